#include "engine/deep/view_window.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/window_steps.h"
#include "engine/deep/decimal_arithmetic.h"
#include "engine/deep/decimal_text.h"
#include "engine/deep/deep_renderer.h"
#include "engine/deep/plane_drag.h"
#include "engine/view/double_arithmetic.h"
#include "engine/view/message_text.h"
#include "engine/view/option_values.h"
#include "engine/view/zoom_sequence.h"

namespace vexmira {

// The corners of a window given by centre and size, in double: the height
// is two thirds of the width unless given.
std::string WindowAroundCentre(const CentreOptions& c, std::vector<double>& window)
{
    std::vector<double> centre;
    double width = 0.0;
    std::optional<double> height;
    std::string tiny;
    const auto underflow = [&tiny](const char* name, const std::string& value) {
        return BadValueBecause(name, value, EscapedForMessage(tiny) + " underflows to 0 in double precision");
    };
    if (!ReadReals(c.centre, 2, centre, &tiny))
        return tiny.empty() ? BadValue(c.centreName, c.centre, "RE,IM (two finite numbers)")
                            : underflow(c.centreName, c.centre);
    const auto readSize = [&](const char* name, const std::string& text, double& value) -> std::string {
        const NumberRead read = ReadReal(text, value);
        if (read == NumberRead::Underflow) {
            tiny = text;
            return underflow(name, text);
        }
        if (read != NumberRead::Good || !(value > 0.0))
            return BadValue(name, text, "a positive number");
        return {};
    };
    if (std::string error = readSize(c.widthName, c.width, width); !error.empty())
        return error;
    if (!c.height.empty()) {
        if (std::string error = readSize(c.heightName, c.height, height.emplace()); !error.empty())
            return error;
    }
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

std::string ReadDeepCorners(const char* name, const std::string& text, DeepView& view)
{
    std::vector<std::string> numbers;
    if (std::string error = ReadDeepNumbers(name, text, 4, "XMIN,XMAX,YMIN,YMAX (four numbers)", numbers);
        !error.empty())
        return error;
    view.xMin = numbers[0];
    view.xMax = numbers[1];
    view.yMin = numbers[2];
    view.yMax = numbers[3];
    if (!DeepWindowIsUsable(view))
        return BadValueBecause(name, text, kDeepWindowProblem);
    return {};
}

namespace {

// A message about the window as a whole names the option that gave it, with
// its value: --window, or of the centre and sizes the one to blame, the
// centre when it lies further out than the width reaches.
std::string BadWindow(const ViewReading& r, const std::string& reason)
{
    const CentreOptions& c = r.centre;
    if (!r.windowText.empty() || !c.Given())
        return BadValueBecause("--window", r.windowText, reason);
    std::vector<double> centre;
    double width = 0.0;
    if (ReadReals(c.centre, 2, centre) && ReadReal(c.width, width) == NumberRead::Good &&
        std::max(std::fabs(centre[0]), std::fabs(centre[1])) > width)
        return BadValueBecause(c.centreName, c.centre, reason);
    return BadValueBecause(c.widthName, c.width, reason);
}

// Runs the drags in order, each a press and a release of its own through
// drag(option); after each, problem() says why the window became unusable,
// or is null.
template <class Drag, class Problem>
std::string ApplyDrags(const ViewReading& pending, Drag drag, Problem problem)
{
    for (std::size_t n = 0; n < pending.drags.size(); ++n) {
        drag(pending.drags[n]);
        if (const char* tooLarge = problem()) {
            const std::string what =
                tooLarge == kDeepTooDeep ? std::string("too deep to compute") : std::string("too large: ") + tooLarge;
            return BadValueBecause("--drag", pending.dragTexts[n], "the zoom makes the window " + what);
        }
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
std::string FinishSingleWindow(WindowOfView& o, const ViewReading& pending)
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
        return BadWindow(pending, std::string("the window is too large: ") + problem);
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
std::string FinishDoubleWindow(WindowOfView& o, const ViewReading& pending)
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
        return BadWindow(pending, std::string("the window is too large: ") + problem);
    return ApplyDrags(
        pending, [&](const DragOption& option) { DragPlane<DoubleDrag>(o.plane, option); },
        [&] { return WindowProblem(o.plane, width, height); });
}

// The window and C in the deep precision, every digit as typed, with the
// drags applied in order, computed in decimal.
std::string FinishDeepWindow(WindowOfView& o, const ViewReading& pending)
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
        if (std::string error = ReadDeepCorners("--window", pending.windowText, view); !error.empty())
            return error;
    } else if (pending.centre.Given()) {
        if (std::string error = DeepWindowAroundCentre(pending.centre, view); !error.empty())
            return error;
    }
    o.plane = DeepPlane(view);
    // Decimal windows do not overflow: only their depth is checked, before
    // the drags and after each.
    if (WorkingPrecisionBits(o.plane.digits) == 0)
        return BadWindow(pending, kDeepTooDeep);
    return ApplyDrags(
        pending, [&](const DragOption& option) { DragPlane<DeepDrag>(o.plane, option); },
        [&]() -> const char* { return WorkingPrecisionBits(o.plane.digits) == 0 ? kDeepTooDeep : nullptr; });
}

}  // namespace

std::string ReadWindow(const ViewReading& pending, WindowOfView& o)
{
    if (std::string error = CheckWindowOptions(pending); !error.empty())
        return error;
    switch (pending.precision) {
        case Precision::Single:
            if (std::string error = FinishSingleWindow(o, pending); !error.empty())
                return error;
            o.plane.set = pending.set;
            return {};
        case Precision::Double:
            if (std::string error = FinishDoubleWindow(o, pending); !error.empty())
                return error;
            break;
        case Precision::Deep:
            if (std::string error = FinishDeepWindow(o, pending); !error.empty())
                return error;
            break;
    }
    o.plane.set = pending.set;
    // The state holds the window and C too, as near as single precision can.
    SetWindowAndC(o.state, o.plane);
    return {};
}

int AutoIterationLimit(const Plane& plane)
{
    const DeepView view =
        plane.precision == Precision::Deep ? plane.digits : ConvertPlane(plane, Precision::Deep).digits;
    return std::clamp(AutoMaxIter(view), 1, kMaxIterLimit);
}

}  // namespace vexmira
