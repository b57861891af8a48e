#include "render_options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <span>
#include <system_error>

#include "engine/core/drag_zoom.h"
#include "engine/core/julia_renderer.h"
#include "engine/core/palette.h"
#include "engine/core/window_steps.h"
#include "engine/deep/decimal_arithmetic.h"
#include "engine/deep/decimal_text.h"
#include "engine/deep/deep_renderer.h"
#include "engine/deep/plane_drag.h"
#include "engine/view/double_arithmetic.h"
#include "message_text.h"

namespace vexmira {

namespace {

bool ReadInt(const std::string& text, int minValue, int maxValue, int& out)
{
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || value < minValue || value > maxValue)
        return false;
    out = value;
    return true;
}

// Decimal text straight to single or double precision (correctly rounded,
// every digit given taken into account). Only finite numbers are accepted;
// one sign at most.
enum class NumberRead { Good, Bad, Underflow };

template <typename Real>
NumberRead ReadReal(std::string text, Real& out)
{
    if (!text.empty() && text[0] == '+') {
        text.erase(0, 1);
        if (!text.empty() && (text[0] == '+' || text[0] == '-'))
            return NumberRead::Bad;
    }
    Real value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range && ptr == end) {
        // Out of range either way: a number too close to 0 is not too large.
        const long double wide = std::strtold(text.c_str(), nullptr);
        return std::fabs(wide) < 1 ? NumberRead::Underflow : NumberRead::Bad;
    }
    if (ec != std::errc() || ptr != end || !std::isfinite(value))
        return NumberRead::Bad;
    out = value;
    return NumberRead::Good;
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        const auto pos = text.find(separator, start);
        parts.push_back(text.substr(start, pos - start));
        if (pos == std::string::npos)
            return parts;
        start = pos + 1;
    }
}

// A value as a message shows it: escaped, and cut short when long (a deep
// number may have 100,000 digits).
std::string ValueForMessage(const std::string& value)
{
    constexpr std::size_t kShown = 48;
    if (value.size() <= kShown)
        return EscapedForMessage(value);
    return EscapedForMessage(value.substr(0, kShown)) + "... (" + std::to_string(value.size()) + " characters)";
}

std::string BadValueBecause(const std::string& name, const std::string& value, const std::string& reason)
{
    return EscapedForMessage(name) + ": bad value '" + ValueForMessage(value) + "', " + reason;
}

std::string BadValue(const std::string& name, const std::string& value, const std::string& expected)
{
    return BadValueBecause(name, value, "expected " + expected);
}

// count comma-separated numbers. underflow: the first number that is too
// close to 0 for Real, when that is why the text was refused.
template <typename Real>
bool ReadReals(const std::string& text, std::size_t count, std::vector<Real>& out, std::string* underflow = nullptr)
{
    const auto parts = Split(text, ',');
    if (parts.size() != count)
        return false;
    out.assign(count, Real{});
    for (std::size_t n = 0; n < count; ++n) {
        const NumberRead read = ReadReal(parts[n], out[n]);
        if (read == NumberRead::Underflow && underflow != nullptr)
            *underflow = parts[n];
        if (read != NumberRead::Good)
            return false;
    }
    return true;
}

bool ReadFrameRange(const std::string& text, int& first, int& last)
{
    const auto parts = Split(text, '-');
    return parts.size() == 2 && ReadInt(parts[0], 1, kMaxFrames, first) && ReadInt(parts[1], 1, kMaxFrames, last) &&
           first <= last;
}

bool ReadColour(const std::string& text, Rgb& out)
{
    const auto parts = Split(text, ',');
    int c[3];
    if (parts.size() != 3)
        return false;
    for (int n = 0; n < 3; ++n) {
        if (!ReadInt(parts[n], 0, 255, c[n]))
            return false;
    }
    out = Rgb{std::uint8_t(c[0]), std::uint8_t(c[1]), std::uint8_t(c[2])};
    return true;
}

bool ReadGrid(const std::string& text, int& width, int& height, int least = 1, int most = kMaxGridSide)
{
    const auto parts = Split(text, 'x');
    return parts.size() == 2 && ReadInt(parts[0], least, most, width) && ReadInt(parts[1], least, most, height);
}

// One zoom drag as the desktop view performs it: client size CW,CH, press at
// PX,PY, release at RX,RY. Mouse positions are 16-bit signed; the press may
// fall outside the client area (it is then ignored, as in the view).
struct DragOption {
    ClientSize client;
    int pressX, pressY, releaseX, releaseY;
};

bool ReadDrag(const std::string& text, DragOption& out)
{
    const auto parts = Split(text, ',');
    int v[6];
    if (parts.size() != 6)
        return false;
    for (int n = 0; n < 6; ++n) {
        const bool size = n < 2;
        if (!ReadInt(parts[n], size ? 1 : -32768, 32767, v[n]))
            return false;
    }
    out = DragOption{ClientSize{v[0], v[1]}, v[2], v[3], v[4], v[5]};
    return true;
}

// The format a name's extension stands for, .png or .ppm in any letter case.
bool FormatFromExtension(const std::string& path, ImageFormat& format)
{
    if (path.size() < 4)
        return false;
    std::string tail = path.substr(path.size() - 4);
    for (char& c : tail)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (tail == ".png")
        format = ImageFormat::Png;
    else if (tail == ".ppm")
        format = ImageFormat::Ppm;
    else
        return false;
    return true;
}

// Why a window cannot be computed, or nullptr. Finite corners are not
// enough: a window as wide as the number range has an infinite width, and
// then every step and start value is meaningless; and a point whose square
// overflows turns into inf - inf, which never escapes.
template <typename Real>
bool SquaresAreFinite(Real a, Real b)
{
    return std::isfinite(a * a) && std::isfinite(b * b);
}

const char* WindowProblem(const FractalState& state)
{
    const GridSteps steps = ComputeGridSteps(state);
    if (!(std::isfinite(state.m_xMin) && std::isfinite(state.m_xMax) && std::isfinite(state.m_yMin) &&
          std::isfinite(state.m_yMax) && std::isfinite(steps.dx) && std::isfinite(steps.dy) &&
          std::isfinite(StartX(state, steps, state.m_nWidth)) && std::isfinite(StartY(state, steps, state.m_nHeight))))
        return "its width or height overflows";
    // Only the real part is kept in single precision; the imaginary part's
    // square always fits in double.
    if (!SquaresAreFinite(state.m_xMin, state.m_xMax) ||
        !SquaresAreFinite(StartX(state, steps, state.m_nWidth), state.m_xMin))
        return "its points overflow when squared in single precision";
    return nullptr;
}

const char* WindowProblem(const Plane& plane, int width, int height)
{
    const DoubleGridSteps steps = ComputeGridSteps(plane, width, height);
    if (!(std::isfinite(plane.xMax - plane.xMin) && std::isfinite(plane.yMax - plane.yMin) && std::isfinite(steps.dx) &&
          std::isfinite(steps.dy) && std::isfinite(StartX(plane, steps, width)) &&
          std::isfinite(StartY(plane, steps, height))))
        return "its width or height overflows";
    if (!SquaresAreFinite(plane.xMin, plane.xMax) || !SquaresAreFinite(plane.yMin, plane.yMax) ||
        !SquaresAreFinite(StartX(plane, steps, width), StartY(plane, steps, height)))
        return "its points overflow when squared in double precision";
    return nullptr;
}

int Digits(int n)
{
    int digits = 1;
    while (n >= 10) {
        n /= 10;
        ++digits;
    }
    return digits;
}

}  // namespace

int AutoIterationLimit(const Plane& plane)
{
    const DeepView view =
        plane.precision == Precision::Deep ? plane.digits : ConvertPlane(plane, Precision::Deep).digits;
    return std::clamp(AutoMaxIter(view), 1, kMaxIterLimit);
}

std::string FrameFileName(const std::string& path, int frame, int frames)
{
    const auto slash = path.find_last_of('/');
    auto dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == 0 ||
        (slash != std::string::npos && dot == slash + 1))
        dot = path.size();
    std::string number = std::to_string(frame);
    const int width = std::max(4, Digits(frames));
    if (static_cast<int>(number.size()) < width)
        number.insert(0, static_cast<std::size_t>(width) - number.size(), '0');
    return path.substr(0, dot) + "-" + number + path.substr(dot);
}

std::vector<std::string> ViewTextArguments(const std::string& text)
{
    std::vector<std::string> args;
    for (const std::string& token : Split(text, ' ')) {
        if (!token.empty())
            args.push_back(token);
    }
    return args;
}

const char* RenderUsage()
{
    return "Usage: vexmira-render [options] -o FILE\n"
           "Renders the filled Julia set of z -> z^2 + C to a PNG or PPM file (by extension).\n"
           "\n"
           "  -o FILE                       output file, .png or .ppm; - for standard output\n"
           "  --format png|ppm              image format (needed with -o -; otherwise overrides the extension)\n"
           "  --grid WxH                    logical grid size (default 640x480): (W+1)x(H+1) pixels\n"
           "  --size WxH                    exactly WxH pixels, the grid (W-1)x(H-1); even sizes for video\n"
           "  --c RE,IM                     the constant C (default 0.36,0.1)\n"
           "  --window XMIN,XMAX,YMIN,YMAX  plane window (default -1.8,1.8,-1.2,1.2)\n"
           "  --center RE,IM --width W [--height H]\n"
           "                                the window of width W (and height H, else 2W/3) centred on\n"
           "                                RE + IM i, instead of --window\n"
           "  --drag CW,CH,PX,PY,RX,RY      zoom as a mouse drag in a CWxCH client area does: press at\n"
           "                                PX,PY, release at RX,RY; repeatable, applied in order after\n"
           "                                --window\n"
           "  --colors 256|511              palette size (default 256)\n"
           "  --base1 R,G,B                 base colour 1 (default 128,0,0)\n"
           "  --base2 R,G,B                 base colour 2 (default 0,128,0)\n"
           "  --base3 R,G,B                 base colour 3 (default 0,0,128)\n"
           "  --offset N                    brightness offset 0..255 (default 0)\n"
           "  --inside R,G,B                colour of points that never escape (default 255,255,255)\n"
           "  --max-iter N|auto             iteration limit (default 200; auto in the deep precision).\n"
           "                                auto: 200 at the default window's width or wider, plus 10 per\n"
           "                                decimal digit of zoom: 200 + 10 log10(3.6 / (XMAX - XMIN)),\n"
           "                                at most 1000000 (about 10,200 at 1e-1000); in a sequence\n"
           "                                each frame takes its own\n"
           "  --supersample N               N x N samples per pixel, averaged in linear light, 1 to 8\n"
           "                                (default 1)\n"
           "  --precision single|double|deep\n"
           "                                arithmetic (default single); double keeps every digit of\n"
           "                                --window, --c and --drag and zooms far deeper; deep keeps\n"
           "                                every digit (up to 100000 per number) and zooms to any depth\n"
           "  --frames N --to XMIN,XMAX,YMIN,YMAX\n"
           "                                a zoom sequence of N pictures (2 to 1000000) from the window\n"
           "                                to the --to window: NAME-0001.png ... for -o NAME.png, the\n"
           "                                number padded to at least 4 digits; make a film of them\n"
           "                                with: ffmpeg -framerate 30 -i NAME-%04d.png -pix_fmt yuv420p\n"
           "                                film.mp4 (%05d beyond 9999 frames); the frames zoom about the\n"
           "                                point the zoom leaves in place, so the target stays in view;\n"
           "                                --to-center RE,IM --to-width W [--to-height H] gives the last\n"
           "                                window by its centre and size instead\n"
           "  --frame-range A-B             only frames A to B (1-based) of the sequence, with the same\n"
           "                                names and pixels as in the full run; B past the end is the end\n"
           "  --no-strip                    leave the palette strip out\n"
           "  --threads N                   worker threads, 1 to 256 (default: one per usable processor)\n"
           "  --progress                    report progress on stderr (always on when stderr is a terminal)\n"
           "  --stats                       print points, iterations, threads and compute time (on\n"
           "                                stderr with -o -)\n"
           "  --help                        show this text\n"
           "Options with a value also take the form --option=value.\n"
           "A PNG carries in its Comment text the options that give the same picture again.\n"
           "\n"
           "Exit status: 0 done; 1 the picture could not be written (no file left behind);\n"
           "2 bad arguments; 128 + N when ended by signal N (SIGINT, SIGTERM, SIGHUP, ...),\n"
           "leaving no partial file (a sequence keeps the frames already complete).\n";
}

namespace {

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

// What the arguments said that is settled only once all of them are read: the
// window and C in both precisions, the drags applied to the window, the
// inputs of the palette and which options were given at all.
struct PendingOptions {
    int colours = 256;
    int offset = 0;
    std::vector<DragOption> drags;
    std::vector<std::string> dragTexts;
    std::string windowText;
    bool formatGiven = false;
    std::vector<double> windowDouble;
    std::vector<double> cDouble;
    std::string singleError;  // a value that is good in double precision only
    std::string doubleError;  // a value that may be good in the deep precision only
    std::string toText;
    bool rangeGiven = false;
    Precision precision = Precision::Single;
    std::string cText;
    CentreOptions centre{"--center", "--width", "--height", {}, {}, {}};
    CentreOptions toCentre{"--to-center", "--to-width", "--to-height", {}, {}, {}};
    bool maxIterGiven = false;
    bool gridGiven = false;
    bool sizeGiven = false;
    std::string valueProblem;  // why apply refused a value, when "expected ..." would not say it
};

// Numbers of the plane, read in double and in single precision. A value
// good in double only is an error only if single precision is chosen, and
// one good in neither only if the deep precision is not.
bool ReadPlaneNumbers(const char* option, const std::string& expected, const std::string& v, std::size_t count,
                      std::vector<double>& doubles, std::vector<float>& floats, PendingOptions& p)
{
    std::string tiny;
    if (!ReadReals(v, count, doubles, &tiny)) {
        // Perhaps a number of the deep precision: refused at the end if
        // another precision is chosen.
        p.doubleError =
            BadValueBecause(option, v,
                            tiny.empty() ? "expected " + expected + ")"
                                         : EscapedForMessage(tiny) + " underflows to 0 in double precision");
        doubles.clear();
        floats.clear();
        return true;
    }
    if (!ReadReals(v, count, floats, &tiny)) {
        p.singleError = std::string(option) + ": bad value '" + EscapedForMessage(v) + "', " +
                        (tiny.empty() ? "expected " + expected + " in single precision)"
                                      : EscapedForMessage(tiny) + " underflows to 0 in single precision");
        floats.clear();
    }
    return true;
}

struct ValueOption {
    const char* name;
    const char* expected;  // what the error message says a good value looks like
    bool (*apply)(const std::string& value, RenderOptions& options, PendingOptions& pending);
};

// The centre and the sizes of --center/--width/--height and of
// --to-center/--to-width/--to-height, kept as typed until all are read.
template <CentreOptions PendingOptions::*Window>
bool ReadCentre(const std::string& v, RenderOptions&, PendingOptions& p)
{
    (p.*Window).centre = v;
    return Split(v, ',').size() == 2;
}

template <CentreOptions PendingOptions::*Window, std::string CentreOptions::*Size>
bool ReadSize(const std::string& v, RenderOptions&, PendingOptions& p)
{
    (p.*Window).*Size = v;
    return !v.empty();
}

struct FlagOption {
    const char* name;
    bool RenderOptions::*member;
    bool value;
};

constexpr FlagOption kFlagOptions[] = {
    {"--help", &RenderOptions::help, true},         {"-h", &RenderOptions::help, true},
    {"--no-strip", &RenderOptions::strip, false},   {"--stats", &RenderOptions::stats, true},
    {"--progress", &RenderOptions::progress, true},
};

// Where the picture goes and in which format.
constexpr ValueOption kOutputOptions[] = {
    {"-o", "a file name",
     [](const std::string& v, RenderOptions& r, PendingOptions&) {
         r.outputPath = v;
         return !v.empty();
     }},
    {"--format", "png or ppm",
     [](const std::string& v, RenderOptions& r, PendingOptions& p) {
         p.formatGiven = true;
         if (v == "png")
             r.format = ImageFormat::Png;
         else if (v == "ppm")
             r.format = ImageFormat::Ppm;
         else
             return false;
         return true;
     }},
};

// Which part of the plane is computed, how finely and in which arithmetic.
// Numbers are read in both precisions; the chosen one is settled at the end,
// because --precision may follow them.
constexpr ValueOption kPictureOptions[] = {
    {"--grid", "WxH with W and H from 1 to 65536",
     [](const std::string& v, RenderOptions& r, PendingOptions& p) {
         p.gridGiven = true;
         return ReadGrid(v, r.state.m_nWidth, r.state.m_nHeight);
     }},
    // Pixels rather than grid intervals: W x H pixels are the grid (W-1)x(H-1).
    {"--size", "WxH with W and H from 2 to 65537",
     [](const std::string& v, RenderOptions& r, PendingOptions& p) {
         p.sizeGiven = true;
         int width = 0, height = 0;
         if (!ReadGrid(v, width, height, 2, kMaxGridSide + 1))
             return false;
         r.state.m_nWidth = width - 1;
         r.state.m_nHeight = height - 1;
         return true;
     }},
    {"--c", "RE,IM (two finite numbers)",
     [](const std::string& v, RenderOptions& r, PendingOptions& p) {
         p.cText = v;
         std::vector<float> f;
         if (!ReadPlaneNumbers("--c", "RE,IM (two finite numbers", v, 2, p.cDouble, f, p))
             return false;
         if (f.empty())
             return true;
         r.state.m_cx = f[0];
         r.state.m_cy = f[1];
         return true;
     }},
    {"--window", "XMIN,XMAX,YMIN,YMAX (four finite numbers)",
     [](const std::string& v, RenderOptions& r, PendingOptions& p) {
         p.windowText = v;
         std::vector<float> f;
         if (!ReadPlaneNumbers("--window", "XMIN,XMAX,YMIN,YMAX (four finite numbers", v, 4, p.windowDouble, f, p))
             return false;
         if (f.empty())
             return true;
         r.state.m_xMin = f[0];
         r.state.m_xMax = f[1];
         r.state.m_yMin = f[2];
         r.state.m_yMax = f[3];
         return true;
     }},
    {"--drag", "CW,CH,PX,PY,RX,RY (whole numbers, CW and CH from 1 to 32767, positions from -32768 to 32767)",
     [](const std::string& v, RenderOptions&, PendingOptions& p) {
         DragOption drag;
         if (!ReadDrag(v, drag))
             return false;
         p.drags.push_back(drag);
         p.dragTexts.push_back(v);
         return true;
     }},
    {"--precision", "single, double or deep",
     [](const std::string& v, RenderOptions&, PendingOptions& p) {
         if (v == "single")
             p.precision = Precision::Single;
         else if (v == "double")
             p.precision = Precision::Double;
         else if (v == "deep")
             p.precision = Precision::Deep;
         else
             return false;
         return true;
     }},
    {"--center", "RE,IM (two numbers)", ReadCentre<&PendingOptions::centre>},
    {"--width", "a positive number", ReadSize<&PendingOptions::centre, &CentreOptions::width>},
    {"--height", "a positive number", ReadSize<&PendingOptions::centre, &CentreOptions::height>},
    {"--supersample", "a whole number from 1 to 8",
     [](const std::string& v, RenderOptions& r, PendingOptions&) {
         return ReadInt(v, 1, kMaxSupersample, r.supersample);
     }},
    {"--max-iter", "a whole number from 1 to 1000000, or auto",
     [](const std::string& v, RenderOptions& r, PendingOptions& p) {
         p.maxIterGiven = true;
         r.maxIterAuto = v == "auto";
         return r.maxIterAuto || ReadInt(v, 1, kMaxIterLimit, r.state.m_nMaxIter);
     }},
};

// The palette and the inside colour.
constexpr ValueOption kColourOptions[] = {
    {"--colors", "256 or 511",
     [](const std::string& v, RenderOptions&, PendingOptions& p) {
         return (v == "256" || v == "511") && ReadInt(v, 256, 511, p.colours);
     }},
    {"--base1", "R,G,B from 0 to 255",
     [](const std::string& v, RenderOptions& r, PendingOptions&) { return ReadColour(v, r.state.m_base1); }},
    {"--base2", "R,G,B from 0 to 255",
     [](const std::string& v, RenderOptions& r, PendingOptions&) { return ReadColour(v, r.state.m_base2); }},
    {"--base3", "R,G,B from 0 to 255",
     [](const std::string& v, RenderOptions& r, PendingOptions&) { return ReadColour(v, r.state.m_base3); }},
    {"--offset", "a whole number from 0 to 255",
     [](const std::string& v, RenderOptions&, PendingOptions& p) { return ReadInt(v, 0, 255, p.offset); }},
    {"--inside", "R,G,B from 0 to 255",
     [](const std::string& v, RenderOptions& r, PendingOptions&) { return ReadColour(v, r.state.m_inside); }},
};

// A zoom sequence: its length, its last window and the frames to write.
constexpr ValueOption kSequenceOptions[] = {
    {"--frames", "a whole number from 2 to 1000000",
     [](const std::string& v, RenderOptions& r, PendingOptions&) { return ReadInt(v, 2, kMaxFrames, r.frames); }},
    {"--to", "XMIN,XMAX,YMIN,YMAX (four finite numbers)",
     [](const std::string& v, RenderOptions& r, PendingOptions& p) {
         p.toText = v;
         std::vector<double> d;
         std::string tiny;
         if (!ReadReals(v, 4, d, &tiny)) {
             p.doubleError =
                 BadValueBecause("--to", v,
                                 tiny.empty() ? "expected XMIN,XMAX,YMIN,YMAX (four finite numbers)"
                                              : EscapedForMessage(tiny) + " underflows to 0 in double precision");
             return true;
         }
         r.target = Plane{d[0], d[1], d[2], d[3], 0.0, 0.0};
         return true;
     }},
    {"--to-center", "RE,IM (two numbers)", ReadCentre<&PendingOptions::toCentre>},
    {"--to-width", "a positive number", ReadSize<&PendingOptions::toCentre, &CentreOptions::width>},
    {"--to-height", "a positive number", ReadSize<&PendingOptions::toCentre, &CentreOptions::height>},
    {"--frame-range", "A-B, whole numbers with 1 <= A <= B",
     [](const std::string& v, RenderOptions& r, PendingOptions& p) {
         p.rangeGiven = true;
         return ReadFrameRange(v, r.firstFrame, r.lastFrame);
     }},
};

// How the work is run.
constexpr ValueOption kRunOptions[] = {
    {"--threads", "a whole number from 1 to 256",
     [](const std::string& v, RenderOptions& r, PendingOptions&) { return ReadInt(v, 1, kMaxThreads, r.threads); }},
};

const ValueOption* FindValueOption(const std::string& name)
{
    for (const auto& group :
         {std::span<const ValueOption>(kOutputOptions), std::span<const ValueOption>(kPictureOptions),
          std::span<const ValueOption>(kColourOptions), std::span<const ValueOption>(kSequenceOptions),
          std::span<const ValueOption>(kRunOptions)}) {
        for (const ValueOption& option : group) {
            if (name == option.name)
                return &option;
        }
    }
    return nullptr;
}

const FlagOption* FindFlagOption(const std::string& name)
{
    for (const FlagOption& option : kFlagOptions) {
        if (name == option.name)
            return &option;
    }
    return nullptr;
}

// Reads every argument into options and pending; the first bad one gives the error.
std::string ReadArguments(const std::vector<std::string>& args, RenderOptions& o, PendingOptions& pending)
{
    for (std::size_t n = 0; n < args.size(); ++n) {
        std::string arg = args[n];
        // --option=value, as GNU tools take it, for long options.
        std::optional<std::string> attached;
        if (const auto equals = arg.find('='); arg.rfind("--", 0) == 0 && equals != std::string::npos) {
            attached = arg.substr(equals + 1);
            arg.erase(equals);
        }
        if (const FlagOption* flag = FindFlagOption(arg)) {
            if (attached)
                return EscapedForMessage(arg) + ": takes no value";
            o.*flag->member = flag->value;
        } else if (const ValueOption* option = FindValueOption(arg)) {
            if (!attached && n + 1 >= args.size())
                return EscapedForMessage(arg) + ": missing value, expected " + option->expected;
            const std::string& value = attached ? *attached : args[++n];
            pending.valueProblem.clear();
            if (!option->apply(value, o, pending))
                return pending.valueProblem.empty() ? BadValue(arg, value, option->expected)
                                                    : BadValueBecause(arg, value, pending.valueProblem);
        } else {
            return "unknown option '" + EscapedForMessage(arg) + "' (see --help)";
        }
    }
    return {};
}

std::string FinishOutput(RenderOptions& o, const PendingOptions& pending)
{
    if (o.outputPath.empty())
        return "no output file given: use -o FILE.png or -o FILE.ppm";
    if (o.outputPath == "-") {
        if (!pending.formatGiven)
            return "-o -: the picture goes to standard output, so give its format with --format png|ppm";
    } else if (!pending.formatGiven && !FormatFromExtension(o.outputPath, o.format)) {
        return "cannot tell the image format of '" + EscapedForMessage(o.outputPath) +
               "': the name must end in .png or .ppm, or give --format png|ppm";
    }
    return {};
}

// The sequence options belong together: --to and --frame-range only with --frames.
std::string FinishSequence(RenderOptions& o, const PendingOptions& pending)
{
    const bool targetGiven = !pending.toText.empty() || pending.toCentre.Given();
    if (o.frames == 0 && (targetGiven || pending.rangeGiven))
        return std::string(pending.rangeGiven && !targetGiven ? "--frame-range"
                           : pending.toText.empty()           ? "--to-center"
                                                              : "--to") +
               ": only for a zoom sequence, give its length with --frames N";
    if (o.frames == 0)
        return {};
    if (!targetGiven)
        return "--frames: a zoom sequence needs its last window, give --to XMIN,XMAX,YMIN,YMAX or --to-center RE,IM "
               "--to-width W";
    if (o.outputPath == "-")
        return "-o -: a zoom sequence writes one file per frame, give a file name such as zoom.png";
    if (!pending.rangeGiven) {
        o.firstFrame = 1;
        o.lastFrame = o.frames;
    } else if (o.firstFrame > o.frames) {
        return "--frame-range: bad value '" + std::to_string(o.firstFrame) + "-" + std::to_string(o.lastFrame) +
               "', the sequence has only " + std::to_string(o.frames) + " frames";
    } else {
        // Chunks of a fixed length may run past the end: the last one is cut.
        o.lastFrame = std::min(o.lastFrame, o.frames);
    }
    return {};
}

// A window is given as corners or as centre and size, not both; the size
// needs its centre and the other way round.
std::string CheckCentreOptions(const CentreOptions& c, const std::string& windowText, const char* windowName)
{
    if (!c.Given())
        return {};
    if (!windowText.empty())
        return std::string(c.centreName) + ": give the window either with " + windowName + " or with " + c.centreName +
               " and " + c.widthName + ", not both";
    if (c.centre.empty())
        return std::string(c.widthName) + ": needs the window's centre, give " + c.centreName + " RE,IM";
    if (c.width.empty())
        return std::string(c.centreName) + ": needs the window's width, give " + c.widthName + " W";
    return {};
}

// The corners of a window given by centre and size, in double: the height
// is two thirds of the width unless given.
std::string WindowAroundCentre(const CentreOptions& c, std::vector<double>& window)
{
    std::vector<double> centre;
    double width = 0.0;
    std::optional<double> height;
    if (!ReadReals(c.centre, 2, centre))
        return BadValue(c.centreName, c.centre, "RE,IM (two finite numbers)");
    if (ReadReal(c.width, width) != NumberRead::Good || !(width > 0.0))
        return BadValue(c.widthName, c.width, "a positive number");
    if (!c.height.empty() && (ReadReal(c.height, height.emplace()) != NumberRead::Good || !(*height > 0.0)))
        return BadValue(c.heightName, c.height, "a positive number");
    const PlaneWindow w = WindowAround<DoubleArithmetic>(centre[0], centre[1], width, height);
    window = {w.xMin, w.xMax, w.yMin, w.yMax};
    return {};
}

// The same in the deep precision, exact but for two thirds of the width,
// which is rounded kGuardDigits digits below the width.
std::string DeepWindowAroundCentre(const CentreOptions& c, DeepView& view)
{
    const auto centre = Split(c.centre, ',');
    for (const std::string& part : centre) {
        if (const std::string problem = CheckDecimal(part); !problem.empty())
            return BadValue(c.centreName, c.centre, "RE,IM (two numbers): " + problem);
    }
    if (const std::string problem = CheckDecimal(c.width); !problem.empty())
        return BadValue(c.widthName, c.width, "a positive number: " + problem);
    if (decimal_text::Compare(c.width, "0") <= 0)
        return BadValue(c.widthName, c.width, "a positive number");
    std::optional<DecimalNumber> height;
    if (!c.height.empty()) {
        if (const std::string problem = CheckDecimal(c.height); !problem.empty())
            return BadValue(c.heightName, c.height, "a positive number: " + problem);
        if (decimal_text::Compare(c.height, "0") <= 0)
            return BadValue(c.heightName, c.height, "a positive number");
        height = DecimalNumber(c.height);
    }
    SetWindowEdges(view, WindowAround<DecimalArithmetic>(DecimalNumber(centre[0]), DecimalNumber(centre[1]),
                                                         DecimalNumber(c.width), height));
    return {};
}

// Numbers of the deep precision: count of them, each within the limits.
std::string ReadDeepNumbers(const char* name, const std::string& text, std::size_t count, const char* expected,
                            std::vector<std::string>& numbers)
{
    numbers = Split(text, ',');
    if (numbers.size() != count)
        return BadValue(name, text, expected);
    for (const std::string& number : numbers) {
        if (const std::string problem = CheckDecimal(number); !problem.empty())
            return BadValue(name, text, std::string(expected) + ": " + problem);
    }
    return {};
}

// A deep window must run from left to right and from bottom to top.
bool DeepWindowIsUsable(const DeepView& view)
{
    return decimal_text::Compare(view.xMin, view.xMax) < 0 && decimal_text::Compare(view.yMin, view.yMax) < 0;
}

const char* const kDeepWindowProblem = "the window is empty or reversed: XMIN must be below XMAX and YMIN below YMAX";

// Runs the drags in order, each a press and a release of its own through
// drag(option); after each, problem() says why the window became unusable,
// or is null.
template <class Drag, class Problem>
std::string ApplyDrags(const PendingOptions& pending, Drag drag, Problem problem)
{
    for (std::size_t n = 0; n < pending.drags.size(); ++n) {
        drag(pending.drags[n]);
        if (const char* tooLarge = problem())
            return "--drag: bad value '" + EscapedForMessage(pending.dragTexts[n]) +
                   "', the zoom makes the window too large: " + tooLarge;
    }
    return {};
}

// One drag on a plane with the drag record of its precision.
template <class DragRecord>
void DragPlane(Plane& plane, const DragOption& option)
{
    DragRecord open;
    if (BeginDragZoom(plane, open, option.client, option.pressX, option.pressY))
        EndDragZoom(plane, open, option.client, option.releaseX, option.releaseY);
}

// The window in single precision, with the drags applied in order.
std::string FinishSingleWindow(RenderOptions& o, const PendingOptions& pending)
{
    if (!pending.doubleError.empty())
        return pending.doubleError;
    if (!pending.singleError.empty())
        return pending.singleError;
    if (pending.centre.Given()) {
        std::vector<double> window;
        if (std::string error = WindowAroundCentre(pending.centre, window); !error.empty())
            return error;
        o.state.m_xMin = static_cast<float>(window[0]);
        o.state.m_xMax = static_cast<float>(window[1]);
        o.state.m_yMin = static_cast<float>(window[2]);
        o.state.m_yMax = static_cast<float>(window[3]);
    }
    if (const char* problem = WindowProblem(o.state))
        return "--window: bad value '" + EscapedForMessage(pending.windowText) +
               "', the window is too large: " + problem;
    const auto drag = [&](const DragOption& option) {
        if (BeginDragZoom(o.state, option.client, option.pressX, option.pressY))
            EndDragZoom(o.state, option.client, option.releaseX, option.releaseY);
    };
    if (std::string error = ApplyDrags(pending, drag, [&] { return WindowProblem(o.state); }); !error.empty())
        return error;
    o.plane = PlaneOf(o.state, Precision::Single);
    return {};
}

// The window and C in double precision, every digit as given, with the drags
// applied in order.
std::string FinishDoubleWindow(RenderOptions& o, const PendingOptions& pending)
{
    if (!pending.doubleError.empty())
        return pending.doubleError;
    // Defaults as typed, not as single precision holds them.
    o.plane = Plane{};
    std::vector<double> window = pending.windowDouble;
    if (pending.centre.Given()) {
        if (std::string error = WindowAroundCentre(pending.centre, window); !error.empty())
            return error;
    }
    if (!window.empty()) {
        o.plane.xMin = window[0];
        o.plane.xMax = window[1];
        o.plane.yMin = window[2];
        o.plane.yMax = window[3];
    }
    if (!pending.cDouble.empty()) {
        o.plane.cx = pending.cDouble[0];
        o.plane.cy = pending.cDouble[1];
    }
    const int width = o.state.m_nWidth;
    const int height = o.state.m_nHeight;
    if (const char* problem = WindowProblem(o.plane, width, height))
        return "--window: bad value '" + EscapedForMessage(pending.windowText) +
               "', the window is too large: " + problem;
    return ApplyDrags(
        pending, [&](const DragOption& option) { DragPlane<DoubleDrag>(o.plane, option); },
        [&] { return WindowProblem(o.plane, width, height); });
}

// The window and C in the deep precision, every digit as typed, with the
// drags applied in order, computed in decimal.
std::string FinishDeepWindow(RenderOptions& o, const PendingOptions& pending)
{
    DeepView view{"-1.8", "1.8", "-1.2", "1.2", "0.36", "0.1"};
    std::vector<std::string> numbers;
    if (!pending.cText.empty()) {
        if (std::string error = ReadDeepNumbers("--c", pending.cText, 2, "RE,IM (two numbers)", numbers);
            !error.empty())
            return error;
        view.cx = numbers[0];
        view.cy = numbers[1];
    }
    if (!pending.windowText.empty()) {
        if (std::string error =
                ReadDeepNumbers("--window", pending.windowText, 4, "XMIN,XMAX,YMIN,YMAX (four numbers)", numbers);
            !error.empty())
            return error;
        view.xMin = numbers[0];
        view.xMax = numbers[1];
        view.yMin = numbers[2];
        view.yMax = numbers[3];
        if (!DeepWindowIsUsable(view))
            return BadValueBecause("--window", pending.windowText, kDeepWindowProblem);
    } else if (pending.centre.Given()) {
        if (std::string error = DeepWindowAroundCentre(pending.centre, view); !error.empty())
            return error;
    }
    o.plane = DeepPlane(view);
    // Decimal windows do not overflow: only their depth is checked, once.
    ApplyDrags(
        pending, [&](const DragOption& option) { DragPlane<DeepDrag>(o.plane, option); },
        []() -> const char* { return nullptr; });
    if (WorkingPrecisionBits(o.plane.digits) == 0)
        return "--window: the window is too deep to compute";
    return {};
}

std::string FinishWindow(RenderOptions& o, const PendingOptions& pending)
{
    if (pending.gridGiven && pending.sizeGiven)
        return "--size: give either --grid (intervals) or --size (pixels), not both";
    if (std::string error = CheckCentreOptions(pending.centre, pending.windowText, "--window"); !error.empty())
        return error;
    switch (pending.precision) {
        case Precision::Single:
            return FinishSingleWindow(o, pending);
        case Precision::Double:
            if (std::string error = FinishDoubleWindow(o, pending); !error.empty())
                return error;
            break;
        case Precision::Deep:
            if (std::string error = FinishDeepWindow(o, pending); !error.empty())
                return error;
            break;
    }
    // The state holds the window and C too, as near as single precision can.
    SetWindowAndC(o.state, o.plane);
    return {};
}

// The last window of a sequence, checked against the first.
std::string FinishTarget(RenderOptions& o, const PendingOptions& pending)
{
    if (o.frames == 0)
        return {};
    if (std::string error = CheckCentreOptions(pending.toCentre, pending.toText, "--to"); !error.empty())
        return error;
    const char* name = pending.toText.empty() ? pending.toCentre.centreName : "--to";
    const std::string& text = pending.toText.empty() ? pending.toCentre.centre : pending.toText;
    if (o.plane.precision == Precision::Deep) {
        DeepView view = o.plane.digits;
        std::vector<std::string> numbers;
        if (!pending.toText.empty()) {
            if (std::string error =
                    ReadDeepNumbers("--to", pending.toText, 4, "XMIN,XMAX,YMIN,YMAX (four numbers)", numbers);
                !error.empty())
                return error;
            view.xMin = numbers[0];
            view.xMax = numbers[1];
            view.yMin = numbers[2];
            view.yMax = numbers[3];
        } else if (std::string error = DeepWindowAroundCentre(pending.toCentre, view); !error.empty()) {
            return error;
        }
        if (!DeepWindowIsUsable(view))
            return BadValueBecause(name, text, kDeepWindowProblem);
        o.target = DeepPlane(view);
        if (WorkingPrecisionBits(view) == 0)
            return std::string(name) + ": the window is too deep to compute";
        return {};
    }
    std::vector<double> window;
    if (pending.toCentre.Given()) {
        if (std::string error = WindowAroundCentre(pending.toCentre, window); !error.empty())
            return error;
        o.target = Plane{window[0], window[1], window[2], window[3], 0.0, 0.0};
    }
    o.target.cx = o.plane.cx;
    o.target.cy = o.plane.cy;
    o.target.precision = o.plane.precision;
    const PlaneWindow start{o.plane.xMin, o.plane.xMax, o.plane.yMin, o.plane.yMax};
    const PlaneWindow target{o.target.xMin, o.target.xMax, o.target.yMin, o.target.yMax};
    std::string problem = CheckZoomSequence(start, target, o.frames);
    FractalState last = o.state;
    SetWindowAndC(last, o.target);
    if (problem.empty()) {
        const char* tooLarge = o.plane.precision == Precision::Double
                                   ? WindowProblem(o.target, last.m_nWidth, last.m_nHeight)
                                   : WindowProblem(last);
        if (tooLarge != nullptr)
            problem = std::string("the window is too large: ") + tooLarge;
    }
    if (!problem.empty())
        return BadValueBecause(name, text, problem);
    return {};
}

// The iteration limit of --max-iter auto, the deep precision's default.
void FinishMaxIter(RenderOptions& o, const PendingOptions& pending)
{
    if (o.plane.precision == Precision::Deep && !pending.maxIterGiven)
        o.maxIterAuto = true;
    if (o.maxIterAuto)
        o.state.m_nMaxIter = AutoIterationLimit(o.plane);
}

// The palette is built last, from the final base colours and offset.
void FinishPalette(RenderOptions& o, const PendingOptions& pending)
{
    o.state.m_nSaturation = pending.offset;
    o.state.m_nColors = pending.colours;
    o.state.m_palette[0] = Rgb{0, 0, 0};
    if (pending.colours == 256)
        BuildPalette256(o.state, pending.offset);
    else
        BuildPalette511(o.state, pending.offset);
}

}  // namespace

ParseResult ParseRenderOptions(const std::vector<std::string>& args)
{
    ParseResult result;
    RenderOptions& o = result.options;
    PendingOptions pending;
    result.error = ReadArguments(args, o, pending);
    if (!result.error.empty() || o.help)
        return result;
    for (const auto finish : {FinishOutput, FinishSequence, FinishWindow, FinishTarget}) {
        result.error = finish(o, pending);
        if (!result.error.empty())
            return result;
    }
    FinishMaxIter(o, pending);
    FinishPalette(o, pending);
    return result;
}

}  // namespace vexmira
