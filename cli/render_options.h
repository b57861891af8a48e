#ifndef VEXMIRA_CLI_RENDER_OPTIONS_H
#define VEXMIRA_CLI_RENDER_OPTIONS_H

#include <string>
#include <vector>

#include "engine/core/fractal_state.h"
#include "engine/core/julia_renderer.h"
#include "engine/deep/view_window.h"
#include "engine/image/image_format.h"
#include "engine/view/plane.h"
#include "engine/view/view_options.h"
#include "engine/view/zoom_sequence.h"

namespace vexmira {

// The options as read (the state: grid, C, window, palette and inside colour
// to render; the output, the run, the sequence), and what they settle
// together once all are read.
struct RenderOptions : ViewReading {
    ImageFormat format = ImageFormat::Png;  // from --format, else from the name's extension
    // The window (of the first frame), C and the precision, every digit
    // kept as the precision holds it; single precision's are also the state's.
    Plane plane{kDefaultXMin, kDefaultXMax, kDefaultYMin, kDefaultYMax, 0.36f, 0.1f, Precision::Single};
    Plane target;  // --to: the window of the last frame, in the plane's precision
};

// The name of frame n (1-based) of a sequence of frames frames written to
// path: NAME-0001.png for zoom.png, the number padded to at least 4 digits.
std::string FrameFileName(const std::string& path, int frame, int frames);

struct ParseResult {
    RenderOptions options;
    std::string error;  // empty when the arguments were good
};

// Reads the renderer's arguments (without the program name): the picture,
// output and run options of the engine's tables (view_options.h), then the
// window, sequence, limit and palette they give together. Every value is
// checked; the first bad one gives a one-line error naming the option.
ParseResult ParseRenderOptions(const std::vector<std::string>& args);

// args with each "--view FILE" replaced by the options of the view that
// FILE holds (a view file, or a PNG's Comment), less those that options
// after it replace; an error names the file and, in a view file, the line.
std::string ExpandViewFiles(const std::vector<std::string>& args, std::vector<std::string>& expanded);

// The text of --help, its options from the tables they are read by.
std::string RenderUsage();

}  // namespace vexmira

#endif
