#ifndef VEXMIRA_CLI_RENDER_OPTIONS_H
#define VEXMIRA_CLI_RENDER_OPTIONS_H

#include <string>
#include <vector>

#include "engine/fractal_state.h"

namespace vexmira {

inline constexpr int kMaxGridSide = 65536;
inline constexpr int kMaxIterLimit = 1000000;
inline constexpr int kMaxThreads = 256;

enum class ImageFormat { Png, Ppm };

struct RenderOptions {
    FractalState state;                     // grid, C, window, palette and inside colour to render
    std::string outputPath;                 // "-": standard output
    ImageFormat format = ImageFormat::Png;  // from --format, else from the name's extension
    bool strip = true;
    bool stats = false;
    bool progress = false;  // a progress line on stderr even when it is not a terminal
    int threads = 0;        // 0: one per available core
    bool help = false;
};

struct ParseResult {
    RenderOptions options;
    std::string error;  // empty when the arguments were good
};

// Reads the renderer's arguments (without the program name). Every value is
// checked; the first bad one gives a one-line error naming the option.
ParseResult ParseRenderOptions(const std::vector<std::string>& args);

const char* RenderUsage();

}  // namespace vexmira

#endif
