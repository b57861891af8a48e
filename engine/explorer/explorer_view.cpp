/*
 * Keeps an explorer view in one of three forms and moves it between them. The first form is plain
 * floats in state. The second is floats plus an exact decimal window, exact, of which they are the
 * rounding. The third is a deep decimal plane, deep, used when single precision cannot give each
 * pixel its own start. Zoom, pan and drag go through Move or ExactMove, which try the float result
 * first and compute in decimal otherwise. SetDeepPlane writes a deep plane's rounding into state,
 * and SettleView then decides again which form applies.
 */
#include "engine/explorer/explorer_view.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "engine/core/julia_renderer.h"
#include "engine/core/view_moves.h"
#include "engine/deep/decimal_text.h"
#include "engine/deep/deep_renderer.h"
#include "engine/deep/view_window.h"

namespace vexmira {

namespace {

// Fractions of a client pixel that a decimal point under the pointer keeps.
constexpr long kSubpixels = 256;
// A deep window reaches at most this far from 0 (10^30): the deep mode is for
// small windows, and a far-away one is a single window that overflowed.
constexpr long kMaxMagnitude = 30;

// Compares bit patterns, so 0 and -0 differ and a NaN matches itself; two floats that are merely
// equal under == need not count as the same.
bool SameBits(float a, float b)
{
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

bool SameWindow(const FractalState& a, const FractalState& b)
{
    return SameBits(a.m_xMin, b.m_xMin) && SameBits(a.m_xMax, b.m_xMax) && SameBits(a.m_yMin, b.m_yMin) &&
           SameBits(a.m_yMax, b.m_yMax);
}

// A deep plane the renderer takes: numbers it reads, a window neither empty
// nor reversed, not too far out and not too deep to compute.
bool DeepUsable(const Plane& plane)
{
    const DeepView& d = plane.digits;
    for (const std::string* n : {&d.xMin, &d.xMax, &d.yMin, &d.yMax, &d.cx, &d.cy}) {
        // A non-empty message from CheckDecimal rejects the number, as does a magnitude above
        // kMaxMagnitude.
        if (!CheckDecimal(*n).empty() || decimal_text::Magnitude(*n) > kMaxMagnitude)
            return false;
    }
    // Both pairs must be strictly ordered, so an empty or reversed window fails, as does one for
    // which WorkingPrecisionBits gives no bits.
    return decimal_text::Compare(d.xMin, d.xMax) < 0 && decimal_text::Compare(d.yMin, d.yMax) < 0 &&
           WorkingPrecisionBits(d) > 0;
}

// Whether C's digits are exactly the values of two floats, so that a
// single picture draws the same C.
bool CHeldByFloats(const Plane& plane)
{
    const DeepView& d = plane.digits;
    // The digits are rounded to the nearest double, then to float, and the float's exact decimal
    // must equal them: 0.5 passes, 0.1 does not.
    return decimal_text::Compare(d.cx, ExactDecimal(static_cast<float>(NearestDouble(d.cx)))) == 0 &&
           decimal_text::Compare(d.cy, ExactDecimal(static_cast<float>(NearestDouble(d.cy)))) == 0;
}

std::string XSpan(const Plane& plane)
{
    return decimal_text::Subtract(plane.digits.xMax, plane.digits.xMin);
}

std::string YSpan(const Plane& plane)
{
    return decimal_text::Subtract(plane.digits.yMax, plane.digits.yMin);
}

// span * pixel / size, pixel in fractions of a pixel.
std::string PixelOffset(const std::string& span, double pixel, int size)
{
    // The pixel is first rounded to 1/256 pixel, so the quotient has integer operands. For
    // example, px 10.5 on a width of 800 gives span * 2688 / 204800, rounded kGuardDigits below
    // the span's magnitude.
    return decimal_text::MulDiv(span, std::lround(pixel * kSubpixels), size * kSubpixels,
                                decimal_text::Magnitude(span) - kGuardDigits);
}

struct DeepPoint {
    std::string x;
    std::string y;
};

DeepPoint DeepPointAt(const Plane& plane, ClientSize client, double px, double py)
{
    // Client y runs downwards, so y is measured down from yMax, while x runs up from xMin.
    return {decimal_text::Add(plane.digits.xMin, PixelOffset(XSpan(plane), px, client.width)),
            decimal_text::Subtract(plane.digits.yMax, PixelOffset(YSpan(plane), py, client.height))};
}

// Every edge of the window mapped by edge(value, isX), rounded to the guard
// digits below the new window's size.
template <class Edge>
void MapWindow(Plane& plane, Edge edge)
{
    // Works on a copy, so plane is replaced only at the end, by a plane rebuilt from the new
    // digits; C's digits pass through unchanged.
    DeepView d = plane.digits;
    d.xMin = edge(d.xMin, true);
    d.xMax = edge(d.xMax, true);
    d.yMin = edge(d.yMin, false);
    d.yMax = edge(d.yMax, false);
    // Each axis is rounded at kGuardDigits below its own new span, so the rounding place follows
    // the window's size as it zooms.
    const long xQuantum = decimal_text::Magnitude(decimal_text::Subtract(d.xMax, d.xMin)) - kGuardDigits;
    const long yQuantum = decimal_text::Magnitude(decimal_text::Subtract(d.yMax, d.yMin)) - kGuardDigits;
    d.xMin = decimal_text::Rounded(d.xMin, xQuantum);
    d.xMax = decimal_text::Rounded(d.xMax, xQuantum);
    d.yMin = decimal_text::Rounded(d.yMin, yQuantum);
    d.yMax = decimal_text::Rounded(d.yMax, yQuantum);
    plane = DeepPlane(d);
}

// Zooming in maps each edge e to (e + p) / 2, and zooming out maps it to 2e - p; both keep p at
// the same fraction of the window. Edges 0 and 1 with p = 0.25 become 0.125 and 0.625 going in,
// and -0.25 and 1.75 going out.
void ZoomPlane(Plane& plane, const DeepPoint& p, bool zoomIn)
{
    // In: the edge halfway to p. Out: p's mirror image through the edge.
    MapWindow(plane, [&](const std::string& e, bool isX) {
        const std::string& centre = isX ? p.x : p.y;
        return zoomIn ? decimal_text::Half(decimal_text::Add(e, centre))
                      : decimal_text::Subtract(decimal_text::Add(e, e), centre);
    });
}

// Runs a move on a single window and, where its result is not resolved, in
// decimal on the window as it stands.
template <class SingleMove, class DeepMove>
bool Move(ExplorerView& view, SingleMove single, DeepMove deep)
{
    Plane plane;
    if (view.deep) {
        plane = *view.deep;
    } else {
        // The single move runs on a copy and is kept only if it succeeds and still resolves.
        // Otherwise the move is done again in decimal from the floats' exact window, so a move
        // that would merge pixels in single precision turns the view deep.
        FractalState moved = view.state;
        if (single(moved) && SingleResolves(moved)) {
            view.state = moved;
            view.exact.reset();
            return true;
        }
        plane = PlaneOf(view.state, Precision::Deep);
        // A float window that decimal cannot take, because it is reversed or far out, leaves the
        // view unchanged.
        if (!DeepUsable(plane))
            return false;
    }
    if (!deep(plane) || !DeepUsable(plane))
        return false;
    // Any exact window belonged to the old floats, so it is dropped before the deep plane is set.
    view.exact.reset();
    SetDeepPlane(view, plane);
    return true;
}

// A zoom or pan: in exact decimal on the exact window, rounded once to
// single precision while that resolves the result; in the deep mode
// otherwise. A window that decimal cannot take (reversed, or far out) moves
// in single precision as before.
template <class SingleMove, class DeepMove>
bool ExactMove(ExplorerView& view, SingleMove single, DeepMove deep)
{
    if (view.deep)
        return Move(view, single, deep);
    // Starting from the held exact window lets repeated moves compound in decimal rather than in
    // the rounded floats.
    Plane plane = view.exact ? *view.exact : PlaneOf(view.state, Precision::Deep);
    if (!DeepUsable(plane))
        return Move(view, single, deep);
    if (!deep(plane) || !DeepUsable(plane))
        return false;
    FractalState moved = view.state;
    SetWindowAndC(moved, plane);
    // Only the window moves, so C keeps the state's floats rather than a rounding of the plane's
    // digits.
    moved.m_cx = view.state.m_cx;
    moved.m_cy = view.state.m_cy;
    if (SingleResolves(moved)) {
        // A move that rounding loses changes nothing, as before.
        if (SameWindow(moved, view.state))
            return false;
        view.state = moved;
        view.exact = plane;
        return true;
    }
    // Single precision no longer resolves the result, so the view turns deep.
    view.exact.reset();
    SetDeepPlane(view, plane);
    return true;
}

}  // namespace

// A window resolves when the client has pixels, its edges and grid steps are finite, and each of
// the width + 1 column starts and height + 1 row starts differs from the next one, so no two
// neighbouring pixels share a start.
bool SingleResolves(const FractalState& state)
{
    if (state.m_nWidth <= 0 || state.m_nHeight <= 0)
        return false;
    for (const float e : {state.m_xMin, state.m_xMax, state.m_yMin, state.m_yMax}) {
        if (!std::isfinite(e))
            return false;
    }
    const GridSteps steps = ComputeGridSteps(state);
    if (!std::isfinite(steps.dx) || !std::isfinite(steps.dy))
        return false;
    for (int i = 0; i < state.m_nWidth; ++i) {
        if (StartX(state, steps, i) == StartX(state, steps, i + 1))
            return false;
    }
    for (int j = 0; j < state.m_nHeight; ++j) {
        if (StartY(state, steps, j) == StartY(state, steps, j + 1))
            return false;
    }
    return true;
}

int PictureMaxIter(const ExplorerView& view)
{
    // Only the default iteration count, and only in the deep mode, is replaced by AutoMaxIter from
    // the digits; any other count is kept.
    if (view.deep && view.state.m_nMaxIter == kExplorerDefaultMaxIter)
        return AutoMaxIter(view.deep->digits);
    return view.state.m_nMaxIter;
}

FractalState PictureState(const ExplorerView& view)
{
    FractalState state = view.state;
    state.m_nMaxIter = PictureMaxIter(view);
    return state;
}

Plane PicturePlane(const ExplorerView& view)
{
    return view.deep ? *view.deep : PlaneOf(view.state, Precision::Single);
}

bool SameDeep(const ExplorerView& a, const ExplorerView& b)
{
    if (a.IsDeep() != b.IsDeep())
        return false;
    return !a.IsDeep() || SameDigits(a.deep->digits, b.deep->digits);
}

void SettleView(ExplorerView& view)
{
    FractalState& state = view.state;
    if (view.exact) {
        // The exact window holds only while the floats are its rounding.
        FractalState rounded = state;
        SetWindowAndC(rounded, *view.exact);
        // exact is also dropped whenever deep is set, because only one of the two is kept at a
        // time.
        if (view.deep || !SameWindow(state, rounded))
            view.exact.reset();
    }
    if (view.deep) {
        // The state's floats are the deep plane's, rounded, unless someone
        // has replaced them.
        FractalState rounded = state;
        SetWindowAndC(rounded, *view.deep);
        // A window that no longer matches the deep plane's rounding was replaced from outside, so
        // the deep plane is dropped.
        if (!SameWindow(state, rounded)) {
            view.deep.reset();
        } else if (!SameBits(state.m_cx, rounded.m_cx) || !SameBits(state.m_cy, rounded.m_cy)) {
            view.exactC = false;
            // Only the part of C that was replaced: the other keeps its
            // digits.
            DeepView digits = view.deep->digits;
            if (!SameBits(state.m_cx, rounded.m_cx))
                digits.cx = ExactDecimal(state.m_cx);
            if (!SameBits(state.m_cy, rounded.m_cy))
                digits.cy = ExactDecimal(state.m_cy);
            const Plane plane = DeepPlane(digits);
            if (DeepUsable(plane))
                view.deep = plane;
            else
                view.deep.reset();
        }
    }
    if (view.deep) {
        // The deep window's floats are the state's: single precision takes
        // over again where it resolves them, unless C has digits that
        // floats do not hold.
        if (SingleResolves(state) && (!view.exactC || CHeldByFloats(*view.deep))) {
            // The deep window stays as the exact one of the floats.
            view.exact = view.deep;
            view.deep.reset();
        }
    } else if (!SingleResolves(state)) {
        // A non-deep window that single precision cannot resolve turns deep if its decimal form is
        // usable; otherwise it stays in floats.
        const Plane plane = PlaneOf(state, Precision::Deep);
        if (DeepUsable(plane))
            view.deep = plane;
    }
    if (!view.deep)
        view.exactC = false;
}

bool SetViewC(ExplorerView& view, const std::string& cx, const std::string& cy)
{
    // Unreadable text or an unchanged C returns false and changes nothing.
    if (!CheckDecimal(cx).empty() || !CheckDecimal(cy).empty())
        return false;
    Plane plane = view.deep ? *view.deep : PlaneOf(view.state, Precision::Deep);
    if (decimal_text::Compare(plane.digits.cx, cx) == 0 && decimal_text::Compare(plane.digits.cy, cy) == 0)
        return false;
    DeepView digits = plane.digits;
    digits.cx = cx;
    digits.cy = cy;
    plane = DeepPlane(digits);
    // Outside the deep mode, a C whose digits are exactly two floats only sets the floats, and the
    // view stays single.
    if (!view.deep && CHeldByFloats(plane)) {
        view.state.m_cx = static_cast<float>(plane.cx);
        view.state.m_cy = static_cast<float>(plane.cy);
        return true;
    }
    if (!DeepUsable(plane))
        return false;
    // Otherwise C's digits need the deep mode. exactC makes SettleView keep that mode even where
    // the window resolves, as long as floats cannot hold C.
    view.exactC = true;
    SetDeepPlane(view, plane);
    return true;
}

void SetTypedC(ExplorerView& view, const std::string& cx, const std::string& cy)
{
    if (!view.deep)
        return;
    // Typed text replaces a part's digits only when it reads as a number that rounds to the float
    // already in state. It adds digits without changing C's float: typed 0.1 is kept when the
    // float is the one nearest 0.1.
    const auto typedFloat = [](const std::string& text, float value) {
        return !text.empty() && CheckDecimal(text).empty() && SameBits(static_cast<float>(NearestDouble(text)), value);
    };
    DeepView digits = view.deep->digits;
    if (typedFloat(cx, view.state.m_cx))
        digits.cx = cx;
    if (typedFloat(cy, view.state.m_cy))
        digits.cy = cy;
    const Plane plane = DeepPlane(digits);
    if (DeepUsable(plane))
        view.deep = plane;
}

// SettleView may leave the deep mode at once if the floats resolve and exactC does not hold it.
void SetDeepPlane(ExplorerView& view, const Plane& plane)
{
    view.deep = plane;
    SetWindowAndC(view.state, plane);
    SettleView(view);
}

bool EndDragZoom(ExplorerView& view, ClientSize client, int px, int py)
{
    if (view.state.m_bDragging == 0)
        return false;
    // The press pixel is read before Move, so the decimal path can replay the press on the deep
    // plane with that same pixel.
    const int pressX = view.state.m_nPressX;
    const int pressY = view.state.m_nPressY;
    const bool moved = Move(
        view, [&](FractalState& state) { return EndDragZoom(state, client, px, py); },
        [&](Plane& plane) {
            DeepDrag drag;
            return BeginDragZoom(plane, drag, client, pressX, pressY) && EndDragZoom(plane, drag, client, px, py);
        });
    // The flag is cleared here too, because the single move ran on a copy that may not have been
    // kept.
    view.state.m_bDragging = 0;
    return moved;
}

bool ZoomView(ExplorerView& view, ClientSize client, double px, double py, bool zoomIn)
{
    if (client.width <= 0 || client.height <= 0)
        return false;
    return ExactMove(
        view, [&](FractalState& state) { return ZoomWindow(state, PlanePointAt(state, client, px, py), zoomIn); },
        [&](Plane& plane) {
            ZoomPlane(plane, DeepPointAt(plane, client, px, py), zoomIn);
            return true;
        });
}

bool ZoomViewAtCentre(ExplorerView& view, bool zoomIn)
{
    return ExactMove(
        view, [&](FractalState& state) { return ZoomWindow(state, WindowCentre(state), zoomIn); },
        [&](Plane& plane) {
            const DeepView& d = plane.digits;
            ZoomPlane(plane,
                      {decimal_text::Half(decimal_text::Add(d.xMin, d.xMax)),
                       decimal_text::Half(decimal_text::Add(d.yMin, d.yMax))},
                      zoomIn);
            return true;
        });
}

bool PanView(ExplorerView& view, int columns, int rows)
{
    if (columns == 0 && rows == 0)
        return false;
    return ExactMove(
        view, [&](FractalState& state) { return PanWindow(state, columns, rows); },
        [&](Plane& plane) {
            const std::string xSpan = XSpan(plane);
            const std::string ySpan = YSpan(plane);
            // Each column or row moves the window by an eighth of its span, so columns = 2 shifts
            // the x edges by span / 4.
            const std::string dx =
                decimal_text::MulDiv(xSpan, columns, 8, decimal_text::Magnitude(xSpan) - kGuardDigits);
            const std::string dy = decimal_text::MulDiv(ySpan, rows, 8, decimal_text::Magnitude(ySpan) - kGuardDigits);
            MapWindow(plane, [&](const std::string& e, bool isX) { return decimal_text::Add(e, isX ? dx : dy); });
            return true;
        });
}

bool GoToCentre(ExplorerView& view, const std::string& centre, const std::string& width)
{
    const std::size_t comma = centre.find(',');
    // centre must be x,y with exactly one comma.
    if (comma == std::string::npos || centre.find(',', comma + 1) != std::string::npos)
        return false;
    const CentreOptions options{"--center", "--width", "--height", centre, width, {}};
    DeepView digits;
    if (!DeepWindowAroundCentre(options, digits).empty())
        return false;
    // Only the window changes: C keeps its deep digits or the exact decimal of its floats.
    digits.cx = view.deep ? view.deep->digits.cx : ExactDecimal(view.state.m_cx);
    digits.cy = view.deep ? view.deep->digits.cy : ExactDecimal(view.state.m_cy);
    const Plane plane = DeepPlane(digits);
    if (!DeepUsable(plane))
        return false;
    FractalState rounded = view.state;
    SetWindowAndC(rounded, plane);
    // A window whose rounding overflows a float is refused, because state must hold finite edges.
    for (const float e : {rounded.m_xMin, rounded.m_xMax, rounded.m_yMin, rounded.m_yMax}) {
        if (!std::isfinite(e))
            return false;
    }
    view.exact.reset();
    SetDeepPlane(view, plane);
    return true;
}

CentreText ViewCentre(const ExplorerView& view)
{
    // Reads deep first, then exact, then the floats' exact window; an unreadable edge gives an
    // empty result.
    const Plane plane = view.deep ? *view.deep : view.exact ? *view.exact : PlaneOf(view.state, Precision::Deep);
    const DeepView& d = plane.digits;
    for (const std::string* n : {&d.xMin, &d.xMax, &d.yMin, &d.yMax}) {
        if (!CheckDecimal(*n).empty())
            return {};
    }
    return {decimal_text::Normalised(decimal_text::Half(decimal_text::Add(d.xMin, d.xMax))) + "," +
                decimal_text::Normalised(decimal_text::Half(decimal_text::Add(d.yMin, d.yMax))),
            decimal_text::Normalised(XSpan(plane))};
}

std::optional<ClientRect> DragRect(const ExplorerView& view, ClientSize client, int px, int py)
{
    if (view.state.m_bDragging == 0 || client.width <= 0 || client.height <= 0)
        return std::nullopt;
    const FractalState& state = view.state;
    if (!view.deep) {
        // Outside the deep mode, the rectangle is the release's actual float result, mapped back
        // to client pixels, whenever that result resolves; it therefore shows the rounding the
        // zoom will really have.
        FractalState probe = state;
        if (EndDragZoom(probe, client, px, py) && SingleResolves(probe)) {
            // The new window mapped back onto the client area with the
            // window of the moment.
            const double xSpan = static_cast<double>(state.m_xMax) - static_cast<double>(state.m_xMin);
            const double ySpan = static_cast<double>(state.m_yMax) - static_cast<double>(state.m_yMin);
            const auto clientX = [&](float x) {
                return (static_cast<double>(x) - static_cast<double>(state.m_xMin)) / xSpan * client.width;
            };
            const auto clientY = [&](float y) {
                return (static_cast<double>(state.m_yMax) - static_cast<double>(y)) / ySpan * client.height;
            };
            return ClientRect{clientX(probe.m_xMin), clientY(probe.m_yMax), clientX(probe.m_xMax),
                              clientY(probe.m_yMin)};
        }
    }
    // In exact arithmetic the new window runs from the press to the release
    // across and is centred between their heights, two thirds as high as
    // wide in the plane: in client pixels, with the plane's aspect.
    if (px == state.m_nPressX)
        return std::nullopt;
    const Plane plane = view.deep ? *view.deep : PlaneOf(state, Precision::Deep);
    const double aspect = decimal_text::Ratio(XSpan(plane), YSpan(plane));
    if (!std::isfinite(aspect))
        return std::nullopt;
    const double left = std::min(px, state.m_nPressX);
    const double right = std::max(px, state.m_nPressX);
    const double middle = (static_cast<double>(state.m_nPressY) + py) / 2.0;
    // The plane width is w = (right - left) * xSpan / width, the half height is w / 3, and in
    // pixels that is w / 3 * height / ySpan. With a 900 by 600 client, aspect 1.5 and a drag 300
    // pixels across, halfHeight is 100.
    const double halfHeight = (right - left) * aspect * client.height / (3.0 * client.width);
    return ClientRect{left, middle - halfHeight, right, middle + halfHeight};
}

std::string WidthText(const ExplorerView& view)
{
    std::string width =
        view.deep ? XSpan(*view.deep)
                  : ExactDecimal(static_cast<double>(view.state.m_xMax) - static_cast<double>(view.state.m_xMin));
    // A reversed window gives a negative span, and only its size is shown.
    if (!width.empty() && width[0] == '-')
        width.erase(0, 1);
    if (!CheckDecimal(width).empty())
        return width;
    if (decimal_text::Compare(width, "0") == 0)
        return "0";
    // Keeps two leading digits. The magnitude is taken again after rounding, because 9.96 becomes
    // 10 and gains a digit.
    width = decimal_text::Rounded(width, decimal_text::Magnitude(width) - 1);
    const long magnitude = decimal_text::Magnitude(width);
    // Magnitudes from -3 to 5 print as plain decimals, and others as mantissa and exponent:
    // 0.00012 gives 1.2e-4, and 3e-20 loses its .0.
    if (magnitude >= -3 && magnitude <= 5)
        return decimal_text::Normalised(width);
    const double mantissa = decimal_text::Ratio(width, "1e" + std::to_string(magnitude));
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", mantissa);
    std::string result = text;
    if (result.size() > 2 && result.compare(result.size() - 2, 2, ".0") == 0)
        result.erase(result.size() - 2);
    return result + "e" + std::to_string(magnitude);
}

std::optional<PointText> PointerPoint(const ExplorerView& view, ClientSize client, double px, double py, int maxDigits,
                                      long maxDecimals)
{
    if (client.width <= 0 || client.height <= 0)
        return std::nullopt;
    const Plane plane = view.deep ? *view.deep : PlaneOf(view.state, Precision::Deep);
    const DeepView& d = plane.digits;
    for (const std::string* n : {&d.xMin, &d.xMax, &d.yMin, &d.yMax}) {
        if (!CheckDecimal(*n).empty())
            return std::nullopt;
    }
    // A zero-width or zero-height window has no distinct point per pixel.
    if (decimal_text::Compare(d.xMin, d.xMax) == 0 || decimal_text::Compare(d.yMin, d.yMax) == 0)
        return std::nullopt;
    const DeepPoint p = DeepPointAt(plane, client, px, py);
    // One more decimal than the position of a grid step's first digit.
    const auto text = [&](const std::string& value, const std::string& span, int steps) -> std::optional<std::string> {
        // One grid step is span / steps, where steps is the state's pixel count and at least 1. A
        // span of 3 over 600 pixels gives 0.005, magnitude -3, so 4 decimals. For x = 1.2345678
        // that is 5 digits, refused only when maxDigits is below 5. maxDecimals caps the decimals
        // printed, but not the count that is checked.
        const std::string step = decimal_text::MulDiv(span, 1, std::max(steps, 1), decimal_text::Magnitude(span) - 5);
        const long decimals = std::max(0L, 1 - decimal_text::Magnitude(step));
        const long leading = std::max(decimal_text::Magnitude(value), -decimals);
        if (leading + decimals + 1 > maxDigits)
            return std::nullopt;
        return decimal_text::Fixed(value, std::min(decimals, std::max(maxDecimals, 0L)));
    };
    const std::optional<std::string> x = text(p.x, XSpan(plane), view.state.m_nWidth);
    const std::optional<std::string> y = text(p.y, YSpan(plane), view.state.m_nHeight);
    if (!x || !y)
        return std::nullopt;
    return PointText{*x, *y};
}

}  // namespace vexmira
