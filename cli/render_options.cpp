#include "render_options.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/drag_zoom.h"
#include "engine/core/julia_renderer.h"
#include "engine/core/window_steps.h"
#include "engine/deep/decimal_arithmetic.h"
#include "engine/deep/decimal_text.h"
#include "engine/deep/deep_renderer.h"
#include "engine/deep/plane_drag.h"
#include "engine/view/double_arithmetic.h"
#include "engine/view/message_text.h"
#include "engine/view/option_values.h"

namespace vexmira {

namespace {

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

std::string RenderUsage()
{
    return "Usage: vexmira-render [options] -o FILE\n"
           "Renders the filled Julia set of z -> z^2 + C to a PNG or PPM file (by extension).\n"
           "\n" +
           OptionsUsage() +
           "Options with a value also take the form --option=value.\n"
           "A PNG carries in its Comment text the options that give the same picture again.\n"
           "\n"
           "Exit status: 0 done; 1 the picture could not be written (no file left behind);\n"
           "2 bad arguments; 128 + N when ended by signal N (SIGINT, SIGTERM, SIGHUP, ...),\n"
           "leaving no partial file (a sequence keeps the frames already complete).\n";
}

namespace {

// The options as read, before the window, sequence, limit and palette are
// settled from them; the finishing steps read them from here.
using PendingOptions = ViewReading;

std::string FinishOutput(RenderOptions& o, const PendingOptions& pending)
{
    if (o.outputPath.empty())
        return "no output file given: use -o FILE.png or -o FILE.ppm";
    const bool formatGiven = !pending.formatName.empty();
    if (formatGiven)
        o.format = pending.formatName == "ppm" ? ImageFormat::Ppm : ImageFormat::Png;
    if (o.outputPath == "-") {
        if (!formatGiven)
            return "-o -: the picture goes to standard output, so give its format with --format png|ppm";
    } else if (!formatGiven && !FormatFromExtension(o.outputPath, o.format)) {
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
    if (std::string error = CheckWindowOptions(pending); !error.empty())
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

}  // namespace

ParseResult ParseRenderOptions(const std::vector<std::string>& args)
{
    ParseResult result;
    RenderOptions& o = result.options;
    result.error = ReadOptionTokens(args, o);
    if (!result.error.empty() || o.help)
        return result;
    if (o.toWindow.size() == 4)
        o.target = Plane{o.toWindow[0], o.toWindow[1], o.toWindow[2], o.toWindow[3], 0.0, 0.0};
    // Each step settles part of o from what o read.
    const PendingOptions& pending = o;
    for (const auto finish : {FinishOutput, FinishSequence, FinishWindow, FinishTarget}) {
        result.error = finish(o, pending);
        if (!result.error.empty())
            return result;
    }
    FinishMaxIter(o, pending);
    BuildReadPalette(pending, o.state);
    return result;
}

}  // namespace vexmira
