/*
 * Turns the headless renderer's command-line words into settled render options. ParseRenderOptions
 * first reads the tokens into a RenderOptions, which also serves, seen as its ViewReading base, as
 * the record of what was typed. It then runs a fixed chain of finishing steps (output, sequence,
 * first window, last window, pieces, grid points, palette) and stops at the first one that returns
 * a message. Order matters because each step fills fields that later steps read: FinishPieces
 * needs the format from FinishOutput, and FinishGridPoints needs the target and frame range.
 * FrameFileName and RenderUsage serve callers that name the frames of a sequence or print help.
 */
#include "render_options.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>

#include "engine/core/drag_zoom.h"
#include "engine/core/julia_renderer.h"
#include "engine/core/palette_file.h"
#include "engine/core/window_steps.h"
#include "engine/deep/decimal_arithmetic.h"
#include "engine/deep/decimal_text.h"
#include "engine/deep/deep_renderer.h"
#include "engine/deep/plane_drag.h"
#include "engine/deep/plane_sequence.h"
#include "engine/view/double_arithmetic.h"
#include "engine/view/message_text.h"
#include "engine/view/option_values.h"
#include "output_file.h"

namespace vexmira {

namespace {

// The format a name's extension stands for, .png, .ppm, .dzi or .exr in any
// letter case.
bool FormatFromExtension(const std::string& path, ImageFormat& format)
{
    // A name shorter than four characters cannot end in any of the four-character extensions.
    if (path.size() < 4)
        return false;
    // Only the last four characters are compared, lowercased, so "POSTER.PNG" gives Png; on no
    // match the function returns false and leaves format untouched.
    std::string tail = path.substr(path.size() - 4);
    for (char& c : tail)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (tail == ".png")
        format = ImageFormat::Png;
    else if (tail == ".ppm")
        format = ImageFormat::Ppm;
    else if (tail == ".dzi")
        format = ImageFormat::Dzi;
    else if (tail == ".exr")
        format = ImageFormat::Exr;
    else
        return false;
    return true;
}

// Counts the decimal digits of n: 0 and 9 give 1, 1000 gives 4; a negative n gives 1 because the
// loop never runs.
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

// Inserts "-" and the zero-padded frame number before the extension, padded to at least four
// digits or the digit count of frames: "zoom.png", frame 7 of 120 gives "zoom-0007.png", and frame
// 7 of 20000 gives "zoom-00007.png".
std::string FrameFileName(const std::string& path, int frame, int frames)
{
    const auto slash = path.find_last_of('/');
    auto dot = path.find_last_of('.');
    // A dot inside a directory name, at the very start, or straight after a slash does not begin
    // an extension, so the number goes at the end: "out/.cfg" gives "out/.cfg-0001".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == 0 ||
        (slash != std::string::npos && dot == slash + 1))
        dot = path.size();
    std::string number = std::to_string(frame);
    const int width = std::max(4, Digits(frames));
    // A number already as wide as the padding is left as it is.
    if (static_cast<int>(number.size()) < width)
        number.insert(0, static_cast<std::size_t>(width) - number.size(), '0');
    return path.substr(0, dot) + "-" + number + path.substr(dot);
}

std::string RenderUsage()
{
    return "Usage: vexmira-render [options] -o FILE\n"
           "       vexmira-render --join -o FILE.png STRIP.png...\n"
           "Renders the filled Julia set of z -> z^2 + C, or the Mandelbrot set (--set mandelbrot),\n"
           "to a PNG, PPM or OpenEXR file, or a zoomable pyramid of tiles (by extension); --join\n"
           "joins strips written with --rows into the PNG of the whole picture, byte for byte\n"
           "that of a single run.\n"
           "\n" +
           OptionsUsage() +
           "Options with a value also take the form --option=value.\n"
           "A PNG carries in its Comment text the options that give the same picture again.\n"
           "\n"
           "Exit status: 0 done; 1 the picture or standard output could not be written (no\n"
           "file left behind); 2 bad arguments, nothing written; 128 + N when ended by\n"
           "signal N (SIGINT, SIGTERM, SIGHUP, ...), leaving no partial file (a sequence\n"
           "keeps the frames already complete); SIGPIPE and SIGXFSZ are ignored, so that\n"
           "such a write fails with status 1.\n";
}

namespace {

// The options as read, before the window, sequence, limit and palette are
// settled from them; the finishing steps read them from here.
using PendingOptions = ViewReading;

// Settles o.format; a given --format wins over the extension, and any format name other than ppm,
// dzi or exr becomes Png.
std::string FinishOutput(RenderOptions& o, const PendingOptions& pending)
{
    if (o.outputPath.empty())
        return "no output file given: use -o FILE.png or -o FILE.ppm";
    const bool formatGiven = !pending.formatName.empty();
    if (formatGiven)
        o.format = pending.formatName == "ppm"   ? ImageFormat::Ppm
                   : pending.formatName == "dzi" ? ImageFormat::Dzi
                   : pending.formatName == "exr" ? ImageFormat::Exr
                                                 : ImageFormat::Png;
    // Standard output has no name to read an extension from, so the format must be given; it also
    // cannot hold a pyramid's many files or an OpenEXR file's index written back at the start.
    if (o.outputPath == "-") {
        if (!formatGiven)
            return "-o -: the picture goes to standard output, so give its format with --format png|ppm";
        if (o.format == ImageFormat::Dzi)
            return "-o -: a pyramid is many files, give a name such as poster.dzi";
        if (o.format == ImageFormat::Exr)
            return "-o -: an OpenEXR file ends by filling in its index at the start, so it needs a file, "
                   "give a name such as poster.exr";
    } else if (!formatGiven && !FormatFromExtension(o.outputPath, o.format)) {
        return "cannot tell the image format of '" + ShortenedForMessage(o.outputPath) +
               "': the name must end in .png, .ppm, .dzi or .exr, or give --format png|ppm|dzi|exr";
    } else if (o.format == ImageFormat::Exr && OutputFile::IsStream(o.outputPath)) {
        return "-o " + ShortenedForMessage(o.outputPath) +
               ": an OpenEXR file ends by filling in its index at the start, so it needs a regular file";
    }
    return {};
}

// A strip (--rows) or a share of a pyramid's tiles (--tiles): each of one
// picture, and the rows within it.
std::string FinishPieces(RenderOptions& o, const PendingOptions& pending)
{
    // Runs after FinishOutput, so o.format here comes from --format or the extension.
    if (pending.tilesGiven && o.format != ImageFormat::Dzi)
        return "--tiles: only for a pyramid, give --format dzi or a name ending in .dzi";
    if (pending.rowsGiven && o.format == ImageFormat::Dzi)
        return "--rows: not for a pyramid, share its tiles with --tiles A-B";
    if (pending.rowsGiven && o.format == ImageFormat::Exr)
        return "--rows: strips are joined as PNG only, not for --format exr";
    // Strips and pyramids are single pictures, so --frames rules out both.
    if (o.frames != 0 && (pending.rowsGiven || o.format == ImageFormat::Dzi))
        return std::string(pending.rowsGiven ? "--rows" : "--format dzi") +
               ": only for a single picture, not with --frames";
    if (!pending.rowsGiven)
        return {};
    // The height counts grid steps, so the picture has one more row: an m_nHeight of 599 gives 600
    // rows, numbered 0 to 599.
    const int rows = o.state.m_nHeight + 1;
    if (o.firstRow >= rows)
        return "--rows: bad value '" + std::to_string(o.firstRow) + "-" + std::to_string(o.lastRow) +
               "', the picture has only " + std::to_string(rows) + " rows (0 to " + std::to_string(rows - 1) + ")";
    // Only a start past the end is refused; an end past the picture is cut, so --rows 500-699 on
    // 600 rows draws 500-599.
    o.lastRow = std::min(o.lastRow, rows - 1);
    return {};
}

// The sequence options belong together: --to and --frame-range only with --frames.
std::string FinishSequence(RenderOptions& o, const PendingOptions& pending)
{
    // The last frame may be given as a window (corners, or centre and size), as a last C alone, or
    // as both.
    const bool windowGiven = !pending.toText.empty() || pending.toCentre.Given();
    const bool targetGiven = windowGiven || !pending.toCText.empty();
    if (o.frames == 0 && (targetGiven || pending.rangeGiven))
        return TypedName(pending, {"--to", "--to-center", "--to-width", "--to-height", "--to-c", "--frame-range"}) +
               ": only for a zoom sequence, give its length with --frames N";
    if (o.frames == 0)
        return {};
    if (!targetGiven)
        return "--frames: a zoom sequence needs its last window, give --to XMIN,XMAX,YMIN,YMAX or --to-center RE,IM "
               "--to-width W, or its last C with --to-c RE,IM";
    if (o.outputPath == "-")
        return "-o -: a zoom sequence writes one file per frame, give a file name such as zoom.png";
    // Without --frame-range the whole sequence is drawn; frames are numbered from 1.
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

// The window and C of the first frame.
std::string FinishWindow(RenderOptions& o, const ViewReading& pending)
{
    // ReadWindow works on a copy, so o keeps its state and plane unless the window reads without
    // error.
    WindowOfView window{o.state, o.plane};
    if (std::string error = ReadWindow(pending, window); !error.empty())
        return error;
    o.state = window.state;
    o.plane = window.plane;
    // The distance to the map needs the derivative with respect to c, which
    // the escape loops carry for Julia sets only.
    if (o.plane.set == FractalSet::Mandelbrot && o.state.m_colouring == ColouringKind::Distance)
        return "--coloring: distance is drawn for Julia sets only, not with --set mandelbrot (use smooth)";
    return {};
}

// The last window of a sequence, checked against the first.
std::string FinishTarget(RenderOptions& o, const PendingOptions& pending)
{
    // Runs after FinishWindow, so o.plane already holds the first window, its precision and its
    // set.
    if (o.frames == 0)
        return {};
    if (std::string error = CheckCentreOptions(pending, pending.toCentre, pending.toText, "--to"); !error.empty())
        return error;
    const bool toC = !pending.toCText.empty();
    if (toC && o.plane.set != FractalSet::Julia)
        return "--to-c: C moves only in a sequence of Julia sets, not with --set mandelbrot";
    const bool windowGiven = !pending.toText.empty() || pending.toCentre.Given();
    // A window by centre and size is refused by its size, which makes it
    // too deep, too large or too far from the first.
    const char* name = pending.toText.empty() ? pending.toCentre.widthName : "--to";
    const std::string& text = pending.toText.empty() ? pending.toCentre.width : pending.toText;
    if (o.plane.precision == Precision::Deep) {
        // The view starts as the first window's digits, so whatever --to does not give, such as C,
        // carries over.
        DeepView view = o.plane.digits;
        if (!pending.toText.empty()) {
            if (std::string error = ReadDeepCorners("--to", pending.toText, view); !error.empty())
                return error;
        } else if (pending.toCentre.Given()) {
            if (std::string error = DeepWindowAroundCentre(pending.toCentre, view); !error.empty())
                return error;
        }
        if (!DeepWindowIsUsable(view))
            return BadValueBecause(name, text, kDeepWindowProblem);
        if (toC) {
            std::vector<std::string> numbers;
            if (std::string error = ReadDeepNumbers("--to-c", pending.toCText, 2, "RE,IM (two numbers)", numbers);
                !error.empty())
                return error;
            view.cx = numbers[0];
            view.cy = numbers[1];
        }
        o.target = DeepPlane(view);
        o.target.set = o.plane.set;
        // A working precision of zero bits is reported as too deep, blamed on the window option if
        // one was given, else on --to-c.
        if (WorkingPrecisionBits(view) == 0)
            return windowGiven ? BadValueBecause(name, text, kDeepTooDeep)
                               : BadValueBecause("--to-c", pending.toCText, kDeepTooDeep);
        return {};
    }
    // Corners given with --to were already put into o.target by ParseRenderOptions; only the
    // centre form is built here.
    std::vector<double> window;
    if (pending.toCentre.Given()) {
        if (std::string error = WindowAroundCentre(pending.toCentre, window); !error.empty())
            return error;
        o.target = Plane{window[0], window[1], window[2], window[3], 0.0, 0.0};
    } else if (!windowGiven) {
        // C alone moves: every frame keeps the first window.
        SetWindowEdges(o.target, WindowEdges(o.plane));
    }
    // The last C is --to-c when given, else the first frame's C, so a pure zoom keeps C fixed.
    o.target.cx = toC ? pending.toCDouble[0] : o.plane.cx;
    o.target.cy = toC ? pending.toCDouble[1] : o.plane.cy;
    o.target.precision = o.plane.precision;
    o.target.set = o.plane.set;
    // A sequence that moves only C keeps the first window, so there is no zoom to check.
    if (!windowGiven)
        return {};
    const PlaneWindow start{o.plane.xMin, o.plane.xMax, o.plane.yMin, o.plane.yMax};
    const PlaneWindow target{o.target.xMin, o.target.xMax, o.target.yMin, o.target.yMax};
    // First the zoom between the two windows is checked, then the size of the last window: by the
    // plane in double precision, or through the state otherwise.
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

// The colours of --palette's file.
std::string FinishPalette(RenderOptions& o, const PendingOptions& pending)
{
    // Without a palette file this step leaves o.paletteColours as it was.
    if (pending.palettePath.empty())
        return {};
    if (!pending.paletteColours.empty())
        return "--palette: give either a palette file or --palette-colors, not both";
    const std::string name = "--palette: '" + EscapedForMessage(pending.palettePath) + "': ";
    std::ifstream file(pending.palettePath, std::ios::binary);
    if (!file)
        return name + "cannot be read";
    // No palette file comes near this: a bound on what is read.
    constexpr std::size_t kMaxPaletteBytes = 1 << 20;
    // The buffer is one byte longer than the bound, so a full read shows that the file is too
    // large without reading all of it; a shorter file reaches its end, which is not a bad stream,
    // and gcount trims the text to what was read.
    std::string text(kMaxPaletteBytes + 1, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (file.bad())
        return name + "cannot be read";
    text.resize(static_cast<std::size_t>(file.gcount()));
    if (text.size() > kMaxPaletteBytes)
        return name + "too large for a palette file";
    std::vector<Rgb> colours;
    // Parse errors are escaped and prefixed with the option and path; the colours replace
    // o.paletteColours only on success.
    if (std::string error = ReadPaletteText(text, o.colours, colours); !error.empty())
        return name + EscapedForMessage(error);
    o.paletteColours = std::move(colours);
    return {};
}

// Which axis of the grid of a single or double plane (width x height steps,
// either way round) has two neighbouring points that are one number in the plane's precision,
// as the renderer computes them: 'x', 'y', or 0 when every point is apart.
// Such a picture repeats columns or rows, or is flat.
char CoincidingAxis(const Plane& plane, int width, int height)
{
    // Deep planes are never reported here.
    if (plane.precision == Precision::Deep)
        return 0;
    if (plane.precision == Precision::Single) {
        // The corners are rounded to float and the steps computed in float, as a single-precision
        // render does, so collisions from that rounding are caught.
        const auto xMin = static_cast<float>(plane.xMin);
        const auto yMin = static_cast<float>(plane.yMin);
        const GridSteps steps = ComputeGridSteps(xMin, static_cast<float>(plane.xMax), yMin,
                                                 static_cast<float>(plane.yMax), width, height, 256);
        // The loops run to width and height inclusive, covering all width + 1 columns and height +
        // 1 rows of the grid.
        for (int i = 1; i <= width; ++i) {
            if (StartX(xMin, steps, i) == StartX(xMin, steps, i - 1))
                return 'x';
        }
        for (int j = 1; j <= height; ++j) {
            if (StartY(yMin, steps, j) == StartY(yMin, steps, j - 1))
                return 'y';
        }
        return 0;
    }
    const DoubleGridSteps steps = ComputeGridSteps(plane, width, height);
    for (int i = 1; i <= width; ++i) {
        if (StartX(plane, steps, i) == StartX(plane, steps, i - 1))
            return 'x';
    }
    for (int j = 1; j <= height; ++j) {
        if (StartY(plane, steps, j) == StartY(plane, steps, j - 1))
            return 'y';
    }
    return 0;
}

// Why the grid of plane cannot be drawn in its precision, naming the
// precision that would draw it: exact is the window in double as typed (or
// as the sequence computes the frame), before single precision rounds it.
std::string CoincidingPointsProblem(const Plane& plane, const Plane& exact, int width, int height)
{
    // Double is proposed only when the plane is single and the exact window in double keeps every
    // point apart; otherwise, including every double plane, deep is proposed.
    Plane inDouble = exact;
    inDouble.precision = Precision::Double;
    const bool doubleDraws = plane.precision == Precision::Single && CoincidingAxis(inDouble, width, height) == 0;
    return std::string("neighbouring points of the grid coincide in ") +
           (plane.precision == Precision::Single ? "single" : "double") + " precision, give --precision " +
           (doubleDraws ? "double" : "deep");
}

// Every picture to draw, the first window and each frame of a sequence,
// must have its grid points apart in the chosen precision: checked before
// anything is written.
std::string FinishGridPoints(RenderOptions& o, const PendingOptions& pending)
{
    // Deep precision has no such limit, so there is nothing to check.
    if (o.plane.precision == Precision::Deep)
        return {};
    const int width = o.state.m_nWidth;
    const int height = o.state.m_nHeight;
    if (const char axis = CoincidingAxis(o.plane, width, height); axis != 0) {
        Plane exact = o.plane;
        // The message names the window as typed, taken from --window or rebuilt from the centre;
        // if the centre fails to give a window, or drags have moved it, the plane itself is used.
        std::vector<double> window = pending.windowDouble;
        if (pending.centre.Given() && !WindowAroundCentre(pending.centre, window).empty())
            window.clear();
        if (window.size() == 4 && pending.drags.empty())
            exact = Plane{window[0], window[1], window[2], window[3], o.plane.cx, o.plane.cy};
        const std::string reason = CoincidingPointsProblem(o.plane, exact, width, height);
        const CentreOptions& c = pending.centre;
        // The error is blamed on what made the window: the last --drag, then --window, then for
        // rows a given centre height, else the centre width.
        if (!pending.drags.empty())
            return BadValueBecause("--drag", pending.dragTexts.back(),
                                   "the zoom makes the window too small: " + reason);
        if (!pending.windowText.empty() || !c.Given())
            return BadValueBecause("--window", pending.windowText, "the window is too small: " + reason);
        if (axis == 'y' && !c.height.empty())
            return BadValueBecause(c.heightName, c.height, reason);
        return BadValueBecause(c.widthName, c.width, reason);
    }
    if (o.frames == 0)
        return {};
    const char* name = pending.toText.empty() ? pending.toCentre.widthName : "--to";
    const std::string& text = pending.toText.empty() ? pending.toCentre.width : pending.toText;
    const PlaneSequence sequence(o.plane, o.target, o.frames);
    FractalState state = o.state;
    // Only frames inside the chosen range are checked; a single-precision frame is first rounded
    // through a state, as the renderer would see it.
    for (int frame = o.firstFrame; frame <= o.lastFrame; ++frame) {
        const Plane exact = sequence.Frame(frame - 1);
        Plane plane = exact;
        if (plane.precision == Precision::Single) {
            SetWindowAndC(state, exact);
            plane = PlaneOf(state, Precision::Single);
        }
        if (CoincidingAxis(plane, width, height) != 0)
            return BadValueBecause(name, text,
                                   "frame " + std::to_string(frame) + " of " + std::to_string(o.frames) +
                                       " is too small: " + CoincidingPointsProblem(plane, exact, width, height));
    }
    return {};
}

// The iteration limit of --max-iter auto, the deep precision's default.
void FinishMaxIter(RenderOptions& o, const PendingOptions& pending)
{
    // Deep precision uses the automatic limit unless --max-iter was given; the limit is computed
    // from the first window.
    if (o.plane.precision == Precision::Deep && !pending.maxIterGiven)
        o.maxIterAuto = true;
    if (o.maxIterAuto)
        o.state.m_nMaxIter = AutoIterationLimit(o.plane);
}

}  // namespace

// Returns at the first error; with --help it returns straight after reading, with none of the
// finishing steps run.
ParseResult ParseRenderOptions(const std::vector<std::string>& args)
{
    ParseResult result;
    RenderOptions& o = result.options;
    result.error = ReadOptionTokens(args, o);
    if (!result.error.empty() || o.help)
        return result;
    // --to corners read as doubles become the target here; FinishTarget may then replace or
    // complete it.
    if (o.toWindow.size() == 4)
        o.target = Plane{o.toWindow[0], o.toWindow[1], o.toWindow[2], o.toWindow[3], 0.0, 0.0};
    // Each step settles part of o from what o read.
    const PendingOptions& pending = o;
    // Each step takes the same options twice, as the object it settles and as the reading it
    // settles from.
    for (const auto finish :
         {FinishOutput, FinishSequence, FinishWindow, FinishTarget, FinishPieces, FinishGridPoints, FinishPalette}) {
        result.error = finish(o, pending);
        if (!result.error.empty())
            return result;
    }
    FinishMaxIter(o, pending);
    // Runs only after every step has passed, so the palette goes into the state once the options
    // are known to be good.
    BuildReadPalette(pending, o.state);
    return result;
}

}  // namespace vexmira
