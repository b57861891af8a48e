#ifndef VEXMIRA_ENGINE_VIEW_VIEW_OPTIONS_H
#define VEXMIRA_ENGINE_VIEW_VIEW_OPTIONS_H

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/drag_zoom.h"
#include "engine/core/fractal_state.h"
#include "engine/view/plane.h"
#include "engine/view/view_text.h"

namespace vexmira {

inline constexpr int kMaxGridSide = 65536;
inline constexpr int kMaxIterLimit = 1000000;
inline constexpr int kMaxSupersample = 8;
inline constexpr int kMaxThreads = 256;
inline constexpr int kMaxFrames = 1000000;
// Beyond the tile count of the largest pyramid (65537 pixels square: about
// 89,000 tiles).
inline constexpr int kMaxTileNumber = 100000000;

// A window given by its centre and size, as typed.
struct CentreOptions {
    const char* centreName;
    const char* widthName;
    const char* heightName;
    std::string centre;  // RE,IM
    std::string width;
    std::string height;  // empty: two thirds of the width

    bool Given() const { return !centre.empty() || !width.empty() || !height.empty(); }
};

// One zoom drag as the desktop view performs it: client size CW,CH, press at
// PX,PY, release at RX,RY. Mouse positions are 16-bit signed; the press may
// fall outside the client area (it is then ignored, as in the view).
struct DragOption {
    ClientSize client;
    int pressX, pressY, releaseX, releaseY;
};

// What the options said, as far as it is settled before all of them are
// read: the window and C are kept as typed and in both precisions, because
// --precision may follow them; the drags, the palette's inputs and which
// options were given wait for the end too.
struct ViewReading {
    // The picture.
    FractalState state;   // grid, C and window in single precision, colours, limit
    int supersample = 1;  // n x n samples per pixel
    bool strip = true;
    // "--max-iter auto": the limit follows each picture's window; the
    // caller, which knows AutoMaxIter, computes it.
    bool maxIterAuto = false;
    bool maxIterGiven = false;
    int colours = 256;
    int offset = 0;
    Precision precision = Precision::Single;
    FractalSet set = FractalSet::Julia;
    bool gridGiven = false;
    bool sizeGiven = false;
    std::string cText;
    std::string windowText;
    std::vector<double> cDouble;
    std::vector<double> windowDouble;
    std::string singleError;  // a value that is good in double precision only
    std::string doubleError;  // a value that may be good in the deep precision only
    CentreOptions centre{"--center", "--width", "--height", {}, {}, {}};
    std::vector<DragOption> drags;
    std::vector<std::string> dragTexts;
    // --palette names a file for the caller to read (the engine opens no
    // files); --palette-colors gives the colours themselves.
    std::string palettePath;
    std::vector<Rgb> paletteColours;

    // The output and the run, which a view text may carry but which decide
    // nothing of the picture.
    std::string outputPath;  // "-": standard output
    std::string formatName;  // "png", "ppm", "dzi" or empty
    bool help = false;
    bool stats = false;
    bool statsJson = false;  // --stats-format json
    bool progress = false;   // a progress line on stderr even when it is not a terminal
    int threads = 0;         // 0: one per available core
    int frames = 0;          // 0: one picture; otherwise a zoom sequence of this many frames
    std::string toText;
    std::vector<double> toWindow;
    std::string toCText;  // --to-c: C of the last frame, as typed
    std::vector<double> toCDouble;
    CentreOptions toCentre{"--to-center", "--to-width", "--to-height", {}, {}, {}};
    bool rangeGiven = false;
    int firstFrame = 1;  // --frame-range: frames firstFrame..lastFrame (1-based) of frames
    int lastFrame = 0;
    bool rowsGiven = false;
    int firstRow = 0;  // --rows: picture rows firstRow..lastRow, 0 the top
    int lastRow = 0;
    bool tilesGiven = false;
    int firstTile = 0;  // --tiles: tiles firstTile..lastTile of the pyramid, 0-based
    int lastTile = 0;

    // The options given, by the names of their rows, in the order read: a
    // message about options that work together names one the user typed.
    std::vector<std::string> typed;
};

// The first of names, in the order listed, that reading's options gave;
// the first of names when none was given.
std::string TypedName(const ViewReading& reading, std::initializer_list<const char*> names);

// One option: its name, the form of its value (empty for a flag), what an
// error says a good value looks like, its line of --help, how it is read,
// and, for the options of a view text, how the writer gives its value.
struct OptionRow {
    std::string name;
    std::string metavar;
    std::string expected;
    // Lines of --help, broken with '\n'; empty when another row explains it.
    std::string help;
    std::string label;  // the left column of --help when not "name metavar"
    bool (*apply)(const std::string& value, ViewReading& reading);
    // The value in a view text; nothing when the option is not written, an
    // empty text for a flag that is.
    std::optional<std::string> (*write)(const ViewOptions& view) = nullptr;
};

// The options that describe a picture, in the order a view text writes them.
std::span<const OptionRow> PictureOptionRows();
// The output and run options of the renderer.
std::span<const OptionRow> RunOptionRows();

// Reads the tokens of a command line or a view text (picture, output and
// run options, "--option value" or "--option=value"); the first bad one
// gives a one-line error naming the option.
std::string ReadOptionTokens(const std::vector<std::string>& tokens, ViewReading& reading);

// The space-separated tokens of a view text.
std::vector<std::string> ViewTextArguments(const std::string& text);

// What must agree among the window options: --grid or --size, and a window
// by corners or by centre and width.
std::string CheckWindowOptions(const ViewReading& reading);
std::string CheckCentreOptions(const ViewReading& reading, const CentreOptions& c, const std::string& windowText,
                               const char* windowName);

// The palette of state from the colours, base colours and offset read, or
// the palette's own colours (paletteColours) when they were given.
void BuildReadPalette(const ViewReading& reading, FractalState& state);

// The option lines of --help, each option with its value and explanation.
std::string OptionsUsage();

}  // namespace vexmira

#endif
