/*
 * Tables that drive option reading. Each OptionRow holds a name, a metavar, the expected form,
 * help text, an optional label, an apply function that reads a value into a ViewReading and, for
 * picture options, a write function that gives the value back for a view text. ReadOptionTokens
 * walks the tokens, finds each row across the output, picture and run tables, and calls apply.
 * Checks that depend on several options (grid against size, window against centre) run after all
 * tokens are read. Plane numbers that fail in one precision leave their message in doubleError or
 * singleError until --precision is known. OptionsUsage builds --help from the same rows.
 */
#include "engine/view/view_options.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <utility>

#include "engine/core/palette.h"
#include "engine/core/palette_file.h"
#include "engine/view/message_text.h"
#include "engine/view/option_values.h"

namespace vexmira {

namespace {

// For example, Range(1, 10) gives "1 to 10".
std::string Range(long least, long most)
{
    return std::to_string(least) + " to " + std::to_string(most);
}

std::string WholeNumber(long least, long most)
{
    return "a whole number from " + Range(least, most);
}

// Writes the same R,G,B form that ReadColour reads, so a colour round-trips.
std::string ColourText(const Rgb& c)
{
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

bool ReadColour(const std::string& text, Rgb& out)
{
    const auto parts = Split(text, ',');
    int c[3];
    // Exactly three parts, each a whole number from 0 to 255.
    if (parts.size() != 3)
        return false;
    for (int n = 0; n < 3; ++n) {
        if (!ReadInt(parts[n], 0, 255, c[n]))
            return false;
    }
    // The values have been checked to be in 0..255, so the uint8 casts are exact. out is only
    // written on success.
    out = Rgb{std::uint8_t(c[0]), std::uint8_t(c[1]), std::uint8_t(c[2])};
    return true;
}

bool ReadGrid(const std::string& text, int& width, int& height, int least, int most)
{
    // "640x480" gives two parts; "640x480x2" or "640" is refused by the count.
    const auto parts = Split(text, 'x');
    return parts.size() == 2 && ReadInt(parts[0], least, most, width) && ReadInt(parts[1], least, most, height);
}

// Mouse coordinates are limited to the int16 range, -32768 to 32767.
constexpr int kMouseLeast = std::numeric_limits<std::int16_t>::min();
constexpr int kMouseMost = std::numeric_limits<std::int16_t>::max();

bool ReadDrag(const std::string& text, DragOption& out)
{
    const auto parts = Split(text, ',');
    int v[6];
    if (parts.size() != 6)
        return false;
    for (int n = 0; n < 6; ++n) {
        // The first two values are the client size and must be at least 1; positions may be
        // negative.
        const bool size = n < 2;
        if (!ReadInt(parts[n], size ? 1 : kMouseLeast, kMouseMost, v[n]))
            return false;
    }
    // The order is CW, CH, then press PX, PY and release RX, RY.
    out = DragOption{ClientSize{v[0], v[1]}, v[2], v[3], v[4], v[5]};
    return true;
}

bool ReadRange(const std::string& text, int lowest, int highest, int& first, int& last)
{
    // Splitting at '-' means a negative bound cannot be written: "-1-3" has three parts. "3-2"
    // fails first <= last.
    const auto parts = Split(text, '-');
    return parts.size() == 2 && ReadInt(parts[0], lowest, highest, first) && ReadInt(parts[1], lowest, highest, last) &&
           first <= last;
}

// B may lie past the end of any sequence: it then stands for the end.
bool ReadFrameRange(const std::string& text, int& first, int& last)
{
    const auto parts = Split(text, '-');
    if (parts.size() != 2 || !ReadInt(parts[0], 1, kMaxFrames, first))
        return false;
    // Only digits are allowed in B, so a sign or other text is refused before ReadInt sees it.
    if (parts[1].empty() || parts[1].find_first_not_of("0123456789") != std::string::npos)
        return false;
    // Beyond the largest sequence (or any integer) it is that sequence's end.
    if (!ReadInt(parts[1], 0, std::numeric_limits<int>::max(), last))
        last = kMaxFrames;
    // "3-99999999999" does not fit an int and becomes kMaxFrames; any larger B is clamped the same
    // way.
    last = std::min(last, kMaxFrames);
    // "1-0" is refused here because last is 0.
    return last >= 1 && first <= last;
}

// Numbers of the plane, read in double and in single precision. A value
// good in double only is an error only if single precision is chosen, and
// one good in neither only if the deep precision is not.
void ReadPlaneNumbers(const char* option, const std::string& expected, const std::string& v, std::size_t count,
                      std::vector<double>& doubles, std::vector<float>& floats, ViewReading& r)
{
    // tiny receives the first number that underflows, so the message can name that number.
    std::string tiny;
    // expected arrives without its closing parenthesis, so the single-precision message can insert
    // "in single precision" before it.
    if (!ReadReals(v, count, doubles, &tiny)) {
        // Perhaps a number of the deep precision: refused at the end if
        // another precision is chosen.
        r.doubleError =
            BadValueBecause(option, v,
                            tiny.empty() ? "expected " + expected + ")"
                                         : EscapedForMessage(tiny) + " underflows to 0 in double precision");
        // Both vectors are emptied, so the caller leaves the state's floats as they were.
        doubles.clear();
        floats.clear();
        return;
    }
    // A value finite in double can still overflow or underflow in float, for example 1e39 or
    // 1e-46; the doubles are kept.
    if (!ReadReals(v, count, floats, &tiny)) {
        r.singleError = std::string(option) + ": bad value '" + EscapedForMessage(v) + "', " +
                        (tiny.empty() ? "expected " + expected + " in single precision)"
                                      : EscapedForMessage(tiny) + " underflows to 0 in single precision");
        floats.clear();
    }
}

// The centre and the sizes of --center/--width/--height and of
// --to-center/--to-width/--to-height, kept as typed until all are read.
template <CentreOptions ViewReading::*Window>
bool ReadCentre(const std::string& v, ViewReading& r)
{
    (r.*Window).centre = v;
    // Only the number of comma-separated parts is checked here; the numbers themselves are read
    // once all options are in.
    return Split(v, ',').size() == 2;
}

template <CentreOptions ViewReading::*Window, std::string CentreOptions::*Size>
bool ReadSize(const std::string& v, ViewReading& r)
{
    (r.*Window).*Size = v;
    // A size is kept as text; only empty text is refused here.
    return !v.empty();
}

template <bool ViewReading::*Flag, bool Value>
bool SetFlag(const std::string&, ViewReading& r)
{
    r.*Flag = Value;
    return true;
}

const std::string kColourForm = "R,G,B from 0 to 255";

constexpr std::pair<const char*, ColouringKind> kColouringNames[] = {
    {"bands", ColouringKind::Bands},
    {"smooth", ColouringKind::Smooth},
    {"distance", ColouringKind::Distance},
};
const std::string kPositive = "a positive number";
const std::string kCentreForm = "RE,IM (two numbers)";
const std::string kWindowForm = "XMIN,XMAX,YMIN,YMAX (four finite numbers)";

template <Rgb FractalState::*Colour>
bool ReadStateColour(const std::string& v, ViewReading& r)
{
    // ReadColour writes only on success, so a bad value leaves the colour unchanged.
    return ReadColour(v, r.state.*Colour);
}

template <Rgb FractalState::*Colour>
std::optional<std::string> WriteColour(const ViewOptions& view)
{
    return ColourText(view.state.*Colour);
}

// Which part of the plane is computed, how finely, in which arithmetic and
// colours. Numbers are read in both precisions; the chosen one is settled
// at the end, because --precision may follow them.
const std::vector<OptionRow>& PictureRows()
{
    // Built once. Row order is the order view texts are written and --help lists them. Rows
    // without a write function never appear in a view text.
    static const std::vector<OptionRow> rows = {
        {"--grid",
         "WxH",
         "WxH with W and H from " + Range(1, kMaxGridSide),
         "logical grid size (default 640x480): (W+1)x(H+1) pixels",
         {},
         [](const std::string& v, ViewReading& r) {
             // Set before the value is read, so the grid-against-size check sees every --grid that
             // was typed.
             r.gridGiven = true;
             return ReadGrid(v, r.state.m_nWidth, r.state.m_nHeight, 1, kMaxGridSide);
         },
         [](const ViewOptions& view) -> std::optional<std::string> {
             return std::to_string(view.state.m_nWidth) + "x" + std::to_string(view.state.m_nHeight);
         }},
        // Pixels rather than grid intervals: W x H pixels are the grid (W-1)x(H-1).
        {"--size",
         "WxH",
         "WxH with W and H from " + Range(2, kMaxGridSide + 1),
         "exactly WxH pixels, the grid (W-1)x(H-1); even sizes for video",
         {},
         [](const std::string& v, ViewReading& r) {
             r.sizeGiven = true;
             int width = 0, height = 0;
             if (!ReadGrid(v, width, height, 2, kMaxGridSide + 1))
                 return false;
             // --size 641x481 gives the grid 640x480, because W pixels span W-1 intervals.
             r.state.m_nWidth = width - 1;
             r.state.m_nHeight = height - 1;
             return true;
         }},
        {"--precision",
         "single|double|deep",
         "single, double or deep",
         "arithmetic (default single); double keeps every digit of\n"
         "--window, --c and --drag and zooms far deeper; deep keeps\n"
         "every digit (up to " +
             std::to_string(kMaxDeepDigits) + " per number) and zooms to any depth",
         {},
         [](const std::string& v, ViewReading& r) {
             if (v == "single")
                 r.precision = Precision::Single;
             else if (v == "double")
                 r.precision = Precision::Double;
             else if (v == "deep")
                 r.precision = Precision::Deep;
             else
                 return false;
             return true;
         },
         [](const ViewOptions& view) -> std::optional<std::string> { return view.precision; }},
        // Written only for the map, so that a Julia set's view text stays as it was.
        {"--set",
         "julia|mandelbrot",
         "julia or mandelbrot",
         "what to draw (default julia): the Julia set of --c, or the\n"
         "Mandelbrot set, the map of the constants C (--c is then not used)",
         {},
         [](const std::string& v, ViewReading& r) {
             // Anything but the two names is a bad value.
             if (v == "julia")
                 r.set = FractalSet::Julia;
             else if (v == "mandelbrot")
                 r.set = FractalSet::Mandelbrot;
             else
                 return false;
             return true;
         },
         [](const ViewOptions& view) -> std::optional<std::string> {
             // A Julia set writes no line, so its view text has no --set.
             if (view.set == FractalSet::Julia)
                 return std::nullopt;
             return std::string("mandelbrot");
         }},
        {"--c",
         "RE,IM",
         "RE,IM (two finite numbers)",
         "the constant C (default 0.36,0.1)",
         {},
         [](const std::string& v, ViewReading& r) {
             // The text is kept whole for the deep precision. The double and float readings are
             // tried beside it.
             r.cText = v;
             std::vector<float> f;
             ReadPlaneNumbers("--c", "RE,IM (two finite numbers", v, 2, r.cDouble, f, r);
             // The state's floats change only when the float reading succeeded.
             if (!f.empty()) {
                 r.state.m_cx = f[0];
                 r.state.m_cy = f[1];
             }
             // Always accepted: failures are held in doubleError or singleError and settled once
             // --precision is known, since it may come later.
             return true;
         },
         [](const ViewOptions& view) -> std::optional<std::string> { return view.numbers.cx + "," + view.numbers.cy; }},
        {"--window",
         "XMIN,XMAX,YMIN,YMAX",
         kWindowForm,
         "plane window (default -1.8,1.8,-1.2,1.2)",
         {},
         [](const std::string& v, ViewReading& r) {
             // The window is handled like --c: text kept, both precisions tried, floats applied
             // only on success.
             r.windowText = v;
             std::vector<float> f;
             ReadPlaneNumbers("--window", "XMIN,XMAX,YMIN,YMAX (four finite numbers", v, 4, r.windowDouble, f, r);
             if (!f.empty()) {
                 r.state.m_xMin = f[0];
                 r.state.m_xMax = f[1];
                 r.state.m_yMin = f[2];
                 r.state.m_yMax = f[3];
             }
             return true;
         },
         [](const ViewOptions& view) -> std::optional<std::string> {
             // Writes the digits kept in numbers, not a rounded double.
             const DeepView& n = view.numbers;
             return n.xMin + "," + n.xMax + "," + n.yMin + "," + n.yMax;
         }},
        {"--center", "RE,IM", kCentreForm,
         "the window of width W (and height H, else 2W/3) centred on\nRE + IM i, instead of --window",
         "--center RE,IM --width W [--height H]", ReadCentre<&ViewReading::centre>},
        {"--width", "W", kPositive, {}, {}, ReadSize<&ViewReading::centre, &CentreOptions::width>},
        {"--height", "H", kPositive, {}, {}, ReadSize<&ViewReading::centre, &CentreOptions::height>},
        {"--drag",
         "CW,CH,PX,PY,RX,RY",
         "CW,CH,PX,PY,RX,RY (whole numbers, CW and CH from 1 to " + std::to_string(kMouseMost) + ", positions from " +
             Range(kMouseLeast, kMouseMost) + ")",
         "zoom as a mouse drag in a CWxCH client area does: press at\n"
         "PX,PY, release at RX,RY; repeatable, applied in order after\n"
         "--window",
         {},
         [](const std::string& v, ViewReading& r) {
             DragOption drag;
             if (!ReadDrag(v, drag))
                 return false;
             // drags and dragTexts grow together, so index k in both is the same --drag.
             r.drags.push_back(drag);
             r.dragTexts.push_back(v);
             return true;
         }},
        {"--colors",
         "256|511",
         "256 or 511",
         "palette size (default 256)",
         {},
         [](const std::string& v, ViewReading& r) {
             // The text test first refuses forms such as "0256", whatever ReadInt would accept;
             // ReadInt then stores the number.
             return (v == "256" || v == "511") && ReadInt(v, 256, 511, r.colours);
         },
         [](const ViewOptions& view) -> std::optional<std::string> { return std::to_string(view.state.m_nColors); }},
        {"--base1",
         "R,G,B",
         kColourForm,
         "base colour 1 (default 128,0,0)",
         {},
         ReadStateColour<&FractalState::m_base1>,
         WriteColour<&FractalState::m_base1>},
        {"--base2",
         "R,G,B",
         kColourForm,
         "base colour 2 (default 0,128,0)",
         {},
         ReadStateColour<&FractalState::m_base2>,
         WriteColour<&FractalState::m_base2>},
        {"--base3",
         "R,G,B",
         kColourForm,
         "base colour 3 (default 0,0,128)",
         {},
         ReadStateColour<&FractalState::m_base3>,
         WriteColour<&FractalState::m_base3>},
        {"--offset",
         "N",
         WholeNumber(0, 255),
         "brightness offset 0..255 (default 0)",
         {},
         [](const std::string& v, ViewReading& r) { return ReadInt(v, 0, 255, r.offset); },
         [](const ViewOptions& view) -> std::optional<std::string> {
             // The value is read into offset but written from m_nSaturation; BuildReadPalette
             // copies offset into m_nSaturation, so the two agree.
             return std::to_string(view.state.m_nSaturation);
         }},
        {"--inside",
         "R,G,B",
         kColourForm,
         "colour of points that never escape (default 255,255,255)",
         {},
         ReadStateColour<&FractalState::m_inside>,
         WriteColour<&FractalState::m_inside>},
        {"--coloring",
         "bands|smooth|distance",
         "bands, smooth or distance",
         "how escaping points take their colours (default bands): the\n"
         "palette's bands by escape step; smooth, the continuous escape\n"
         "count through the palette; distance, the distance to the set,\n"
         "points within a grid step of it in the inside colour",
         {},
         [](const std::string& v, ViewReading& r) {
             for (const auto& [name, kind] : kColouringNames) {
                 if (v == name) {
                     r.state.m_colouring = kind;
                     return true;
                 }
             }
             return false;
         },
         [](const ViewOptions& view) -> std::optional<std::string> {
             // Bands is the default and is not written.
             if (view.state.m_colouring == ColouringKind::Bands)
                 return std::nullopt;
             for (const auto& [name, kind] : kColouringNames) {
                 if (kind == view.state.m_colouring)
                     return std::string(name);
             }
             return std::nullopt;
         }},
        {"--palette",
         "FILE",
         "a file name",
         "the palette from a file instead of the base colours: a Fractint\n"
         ".map (lines of R G B) or a GIMP .ggr gradient; a view text\n"
         "carries its colours as --palette-colors",
         {},
         [](const std::string& v, ViewReading& r) {
             // Only the path is stored here; no file is opened.
             r.palettePath = v;
             return !v.empty();
         }},
        {"--palette-colors",
         "LIST",
         "256 or 511 colours as rrggbb, separated by commas",
         "the palette's colours themselves, rrggbb,rrggbb,... (256 or 511)",
         {},
         [](const std::string& v, ViewReading& r) { return ReadPaletteList(v, r.paletteColours); },
         [](const ViewOptions& view) -> std::optional<std::string> {
             // Only a file palette is written, as its colours inline, so the view text needs no
             // file.
             if (view.state.m_bPaletteFile == 0)
                 return std::nullopt;
             return PaletteListText(view.state);
         }},
        {"--max-iter",
         "N|auto",
         WholeNumber(1, kMaxIterLimit) + ", or auto",
         "iteration limit (default 200; auto in the deep precision).\n"
         "auto: 200 at the default window's width or wider, plus 10 per\n"
         "decimal digit of zoom: 200 + 10 log10(3.6 / (XMAX - XMIN)),\n"
         "at most " +
             std::to_string(kMaxIterLimit) +
             " (about 10,200 at 1e-1000); in a sequence\n"
             "each frame takes its own",
         {},
         [](const std::string& v, ViewReading& r) {
             r.maxIterGiven = true;
             // With auto, m_nMaxIter is left as it was; written views carry the number.
             r.maxIterAuto = v == "auto";
             return r.maxIterAuto || ReadInt(v, 1, kMaxIterLimit, r.state.m_nMaxIter);
         },
         [](const ViewOptions& view) -> std::optional<std::string> { return std::to_string(view.state.m_nMaxIter); }},
        {"--supersample",
         "N",
         WholeNumber(1, kMaxSupersample),
         "N x N samples per pixel, averaged in linear light, " + Range(1, kMaxSupersample) + "\n(default 1)",
         {},
         [](const std::string& v, ViewReading& r) { return ReadInt(v, 1, kMaxSupersample, r.supersample); },
         [](const ViewOptions& view) -> std::optional<std::string> { return std::to_string(view.supersample); }},
        {"--no-strip",
         {},
         {},
         "leave the palette strip out",
         {},
         SetFlag<&ViewReading::strip, false>,
         [](const ViewOptions& view) { return view.strip ? std::nullopt : std::optional<std::string>(""); }},
    };
    return rows;
}

// Where the picture goes and in which format.
const std::vector<OptionRow>& OutputRows()
{
    // No row here has a write function, so none of these options ever enters a view text.
    static const std::vector<OptionRow> rows = {
        {"-o",
         "FILE",
         "a file name",
         "output file, .png, .ppm, .exr or .dzi; - for standard output",
         {},
         [](const std::string& v, ViewReading& r) {
             r.outputPath = v;
             return !v.empty();
         }},
        {"--format",
         "png|ppm|dzi|exr",
         "png, ppm, dzi or exr",
         "image format (needed with -o -; otherwise overrides the extension);\n"
         "dzi: a zoomable pyramid NAME.dzi of 254-pixel PNG tiles in\n"
         "NAME_files/LEVEL/COL_ROW.png, every level computed at its own\n"
         "size, with NAME.html beside it to view it in a web browser;\n"
         "exr: an OpenEXR file with the picture in linear light (R, G, B)\n"
         "and each pixel's escape step N (0 inside), smooth fraction NF\n"
         "(N + NF is the continuous escape count) and distance estimate\n"
         "DE in pixels, to colour it again elsewhere",
         {},
         [](const std::string& v, ViewReading& r) {
             // The name is stored even when refused; returning false turns it into a bad-value
             // error.
             r.formatName = v;
             return v == "png" || v == "ppm" || v == "dzi" || v == "exr";
         }},
    };
    return rows;
}

// A zoom sequence, and how the work is run.
const std::vector<OptionRow>& RunRows()
{
    // These rows are read but have no write functions, so they are not written to view texts.
    static const std::vector<OptionRow> rows = {
        {"--frames", "N", WholeNumber(2, kMaxFrames),
         "a zoom sequence of N pictures (" + Range(2, kMaxFrames) +
             ") from the window\n"
             "to the --to window: NAME-0001.png ... for -o NAME.png, the\n"
             "number padded to at least 4 digits; make a film of them\n"
             "with: ffmpeg -framerate 30 -i NAME-%04d.png -pix_fmt yuv420p\n"
             "film.mp4 (%05d beyond 9999 frames); the frames zoom about the\n"
             "point the zoom leaves in place, so the target stays in view;\n"
             "--to-center RE,IM --to-width W [--to-height H] gives the last\n"
             "window by its centre and size instead",
         "--frames N --to XMIN,XMAX,YMIN,YMAX",
         [](const std::string& v, ViewReading& r) { return ReadInt(v, 2, kMaxFrames, r.frames); }},
        {"--to",
         "XMIN,XMAX,YMIN,YMAX",
         kWindowForm,
         {},
         {},
         [](const std::string& v, ViewReading& r) {
             r.toText = v;
             std::string tiny;
             // --to is read in double only. There is one doubleError, so a later failing option
             // replaces this message.
             if (!ReadReals(v, 4, r.toWindow, &tiny)) {
                 r.toWindow.clear();
                 r.doubleError =
                     BadValueBecause("--to", v,
                                     tiny.empty() ? "expected " + kWindowForm
                                                  : EscapedForMessage(tiny) + " underflows to 0 in double precision");
             }
             return true;
         }},
        {"--to-center", "RE,IM", kCentreForm, {}, {}, ReadCentre<&ViewReading::toCentre>},
        {"--to-c",
         "RE,IM",
         "RE,IM (two finite numbers)",
         "in a sequence of Julia sets, C moves in a straight line from\n"
         "--c to RE + IM i, frame by frame, alone (without --to, the\n"
         "window stays) or together with the zoom",
         {},
         [](const std::string& v, ViewReading& r) {
             r.toCText = v;
             std::string tiny;
             // As with --to, the text is kept and a failed double reading empties toCDouble.
             if (!ReadReals(v, 2, r.toCDouble, &tiny)) {
                 r.toCDouble.clear();
                 // Perhaps a number of the deep precision: refused at the end
                 // if another precision is chosen.
                 r.doubleError =
                     BadValueBecause("--to-c", v,
                                     tiny.empty() ? "expected RE,IM (two finite numbers)"
                                                  : EscapedForMessage(tiny) + " underflows to 0 in double precision");
             }
             return true;
         }},
        {"--to-width", "W", kPositive, {}, {}, ReadSize<&ViewReading::toCentre, &CentreOptions::width>},
        {"--to-height", "H", kPositive, {}, {}, ReadSize<&ViewReading::toCentre, &CentreOptions::height>},
        {"--frame-range",
         "A-B",
         "A-B, whole numbers with 1 <= A <= B",
         "only frames A to B (1-based) of the sequence, with the same\n"
         "names and pixels as in the full run; B past the end is the end",
         {},
         [](const std::string& v, ViewReading& r) {
             r.rangeGiven = true;
             // rangeGiven is set even when the value is refused.
             return ReadFrameRange(v, r.firstFrame, r.lastFrame);
         }},
        {"--rows",
         "A-B",
         "A-B, whole numbers with 0 <= A <= B",
         "only rows A to B of the picture (0 is the top row), with the\n"
         "same pixels as in the full picture; B past the end is the end;\n"
         "vexmira-render --join joins such strips into the full PNG",
         {},
         [](const std::string& v, ViewReading& r) {
             r.rowsGiven = true;
             // Rows are bounded by kMaxGridSide here; a B past the picture's end is handled later.
             return ReadRange(v, 0, kMaxGridSide, r.firstRow, r.lastRow);
         }},
        {"--tiles",
         "A-B",
         "A-B, whole numbers with 0 <= A <= B",
         "with --format dzi: only tiles A to B of the pyramid, counted\n"
         "from 0 through level 0 first, then each level's tiles row by\n"
         "row from the top, each row from the left; B past the end is\n"
         "the end; tiles already written are kept, so a run resumes",
         {},
         [](const std::string& v, ViewReading& r) {
             r.tilesGiven = true;
             return ReadRange(v, 0, kMaxTileNumber, r.firstTile, r.lastTile);
         }},
        {"--threads",
         "N",
         WholeNumber(1, kMaxThreads),
         "worker threads, " + Range(1, kMaxThreads) + " (default: one per usable processor)",
         {},
         [](const std::string& v, ViewReading& r) { return ReadInt(v, 1, kMaxThreads, r.threads); }},
        {"--progress",
         {},
         {},
         "report progress on stderr (always on when stderr is a terminal)",
         {},
         SetFlag<&ViewReading::progress, true>},
        {"--stats",
         {},
         {},
         "print points, samples, iterations, threads and compute time\n(on stderr when the picture goes to standard "
         "output)",
         {},
         SetFlag<&ViewReading::stats, true>},
        {"--stats-format",
         "text|json",
         "text or json",
         "the form of --stats, which it turns on: text (the default),\n"
         "NAME: VALUE lines for the whole run; json, a JSON object on a\n"
         "line of its own for each picture (each frame of a sequence)\n"
         "as it is written: file, frame (in a sequence), points, samples,\n"
         "iterations, threads, compute_ms, and in the deep precision\n"
         "precision_bits, reference_orbit_ms, steps_per_pixel",
         {},
         [](const std::string& v, ViewReading& r) {
             if (v != "text" && v != "json")
                 return false;
             // Either form turns --stats on; json also sets statsJson.
             r.stats = true;
             r.statsJson = v == "json";
             return true;
         }},
        {"--help", {}, {}, "show this text", {}, SetFlag<&ViewReading::help, true>},
        {"-h", {}, {}, {}, {}, SetFlag<&ViewReading::help, true>},
    };
    return rows;
}

// Every table, in the order --help lists them.
std::array<std::span<const OptionRow>, 3> Tables()
{
    // Output, picture, run: the --help order and also the search order of FindOption, where the
    // first matching name wins.
    return {OutputRows(), PictureRows(), RunRows()};
}

const OptionRow* FindOption(const std::string& name)
{
    for (const auto table : Tables()) {
        for (const OptionRow& row : table) {
            if (row.name == name)
                return &row;
        }
    }
    return nullptr;
}

}  // namespace

std::span<const OptionRow> PictureOptionRows()
{
    // The span views the static vector, so it stays valid for the rest of the program.
    return PictureRows();
}

std::span<const OptionRow> RunOptionRows()
{
    return RunRows();
}

std::string ReadOptionTokens(const std::vector<std::string>& tokens, ViewReading& reading)
{
    for (std::size_t n = 0; n < tokens.size(); ++n) {
        std::string arg = tokens[n];
        // --option=value, as GNU tools take it, for long options.
        std::optional<std::string> attached;
        // Only tokens starting with "--" split, and only at the first '='. "--grid=800x600" gives
        // "--grid" and "800x600"; "--palette=a=b" gives the value "a=b"; "-o=x" is looked up whole
        // and is unknown.
        if (const auto equals = arg.find('='); arg.rfind("--", 0) == 0 && equals != std::string::npos) {
            attached = arg.substr(equals + 1);
            arg.erase(equals);
        }
        const OptionRow* row = FindOption(arg);
        if (row == nullptr)
            return "unknown option '" + EscapedForMessage(arg) + "' (see --help)";
        // Names are recorded before their values are checked, so TypedName can name the option the
        // user actually typed.
        reading.typed.push_back(row->name);
        if (row->metavar.empty()) {
            if (attached)
                return EscapedForMessage(arg) + ": takes no value";
            // Flags ignore their value argument.
            row->apply({}, reading);
            continue;
        }
        if (!attached && n + 1 >= tokens.size())
            return EscapedForMessage(arg) + ": missing value, expected " + row->expected;
        // The next token is taken even if it starts with "--": "--grid --size" reads "--size" as
        // the grid and fails there. A repeated option overwrites the earlier value, except --drag,
        // which appends.
        const std::string& value = attached ? *attached : tokens[++n];
        if (!row->apply(value, reading))
            return BadValue(arg, value, row->expected);
    }
    return {};
}

std::vector<std::string> ViewTextArguments(const std::string& text)
{
    std::vector<std::string> args;
    // Split at single spaces; empty pieces, as between two spaces, are dropped.
    for (const std::string& token : Split(text, ' ')) {
        if (!token.empty())
            args.push_back(token);
    }
    return args;
}

std::string TypedName(const ViewReading& reading, std::initializer_list<const char*> names)
{
    // Returns the first of names that was typed, or else the first name. If only --height was
    // typed, the message names --height.
    for (const char* name : names) {
        if (std::find(reading.typed.begin(), reading.typed.end(), name) != reading.typed.end())
            return name;
    }
    return *names.begin();
}

std::string CheckCentreOptions(const ViewReading& reading, const CentreOptions& c, const std::string& windowText,
                               const char* windowName)
{
    if (!c.Given())
        return {};
    // A window given by its corners rules out a centre and width.
    if (!windowText.empty())
        return TypedName(reading, {c.centreName, c.widthName, c.heightName}) + ": give the window either with " +
               windowName + " or with " + c.centreName + " and " + c.widthName + ", not both";
    if (c.centre.empty())
        return TypedName(reading, {c.widthName, c.heightName}) + ": needs the window's centre, give " + c.centreName +
               " RE,IM";
    // Height may be left out; only the centre and width are required.
    if (c.width.empty())
        return std::string(c.centreName) + ": needs the window's width, give " + c.widthName + " W";
    return {};
}

std::string CheckWindowOptions(const ViewReading& reading)
{
    if (reading.gridGiven && reading.sizeGiven)
        return "--size: give either --grid (intervals) or --size (pixels), not both";
    return CheckCentreOptions(reading, reading.centre, reading.windowText, "--window");
}

void BuildReadPalette(const ViewReading& reading, FractalState& state)
{
    // offset and colours are copied into the state so the written --offset and --colors match what
    // was read.
    state.m_nSaturation = reading.offset;
    state.m_nColors = reading.colours;
    state.m_palette[0] = Rgb{0, 0, 0};
    // colours is 256 or 511 after --colors; any value other than 256 takes the 511 branch.
    if (reading.colours == 256)
        BuildPalette256(state, reading.offset);
    else
        BuildPalette511(state, reading.offset);
    // Reset first; SetFilePalette runs only when a --palette-colors list was read.
    state.m_bPaletteFile = 0;
    if (!reading.paletteColours.empty())
        SetFilePalette(state, reading.paletteColours);
}

std::string OptionsUsage()
{
    // Explanations start in column 32; a longer left column takes a line of
    // its own.
    constexpr std::size_t kColumn = 32;
    std::string usage;
    for (const auto table : Tables()) {
        for (const OptionRow& row : table) {
            // Rows with no help, such as --width, --to and -h, are not listed.
            if (row.help.empty())
                continue;
            std::string left = "  " + (!row.label.empty()    ? row.label
                                       : row.metavar.empty() ? row.name
                                                             : row.name + " " + row.metavar);
            // Padding to column 32 leaves at least two spaces. "  --grid WxH" (12 characters) is
            // padded out, while a left part of 31 or more characters gets its own line.
            if (left.size() + 2 > kColumn)
                left += "\n" + std::string(kColumn, ' ');
            else
                left.resize(kColumn, ' ');
            usage += left;
            for (const char c : row.help) {
                usage += c;
                // Each help line after the first is indented to the same column.
                if (c == '\n')
                    usage += std::string(kColumn, ' ');
            }
            usage += '\n';
        }
    }
    return usage;
}

}  // namespace vexmira
