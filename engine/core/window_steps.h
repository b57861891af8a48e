#ifndef VEXMIRA_ENGINE_CORE_WINDOW_STEPS_H
#define VEXMIRA_ENGINE_CORE_WINDOW_STEPS_H

#include <optional>

#include "engine/core/basic_window.h"
#include "engine/core/drag_zoom.h"

// The steps that change a window, written once for every precision. Each
// takes an arithmetic policy A that names two number types and the few
// operations that differ between precisions:
//   A::Stored  what the window keeps (float, double, decimal text),
//              compared with ==;
//   A::Wide    what intermediate values are carried in (+, -, *, /);
//   Widen(Stored) -> Wide, Round(Wide) -> Stored: exact for every precision
//               but single, which carries its sums in double and rounds
//               each stored value to float;
//   Half(w), Scale(span, numerator, denominator) = span * numerator /
//               denominator, Third(w) and TwoThirds(w) rounded to Stored;
//   for the zoom sequence also Fraction(frame, last), IsZero, Log, Exp,
//               Expm1, and Edge(value, halfSpan), the rounding of a frame's
//               edge to Stored.
// Where single precision rounds, and in which order the sums run, is part of
// the pictures; the policies keep each precision's own operations bit for bit.

namespace vexmira {

// The press of a drag: the plane point under the press and its pixel.
template <class Stored>
struct DragPress {
    Stored x{};
    Stored y{};
    int pixelX = 0;
    int pixelY = 0;
};

// The linear map from client pixels to the plane, with the window current at
// the moment of the call.
template <class A>
typename A::Wide PlaneXAt(const BasicWindow<typename A::Stored>& w, ClientSize client, int px)
{
    const typename A::Wide span = A::Widen(w.xMax) - A::Widen(w.xMin);
    return A::Widen(w.xMin) + A::Scale(span, px, client.width);
}

template <class A>
typename A::Wide PlaneYAt(const BasicWindow<typename A::Stored>& w, ClientSize client, int py)
{
    const typename A::Wide span = A::Widen(w.yMax) - A::Widen(w.yMin);
    return A::Widen(w.yMax) - A::Scale(span, py, client.height);
}

// A press at client pixel (px, py): taken only inside the client rectangle.
template <class A>
std::optional<DragPress<typename A::Stored>> PressAt(const BasicWindow<typename A::Stored>& w, ClientSize client,
                                                     int px, int py)
{
    if (px < 0 || px >= client.width || py < 0 || py >= client.height)
        return std::nullopt;
    return DragPress<typename A::Stored>{A::Round(PlaneXAt<A>(w, client, px)), A::Round(PlaneYAt<A>(w, client, py)), px,
                                         py};
}

// The release of a drag at client pixel (px, py): the window spanned
// horizontally by press and release, centred between their heights, two
// thirds as high as it is wide. A release left of the press runs as the
// rightward drag from the release to the press, so a window keeps its
// orientation, in each axis. Returns false, leaving the window alone, for an empty client
// area or a release on the press's column.
template <class A>
bool ReleaseAt(BasicWindow<typename A::Stored>& window, const DragPress<typename A::Stored>& press, ClientSize client,
               int px, int py)
{
    using Stored = typename A::Stored;
    using Wide = typename A::Wide;
    // An empty client area (the window shrunk to nothing during the drag)
    // would divide by zero.
    if (client.width <= 0 || client.height <= 0)
        return false;
    // The release becomes the start point, as a press there would have
    // recorded it, and the press becomes the end point.
    Stored xStart = press.x;
    Stored yStart = press.y;
    int ex = px;
    int ey = py;
    if (px < press.pixelX) {
        xStart = A::Round(PlaneXAt<A>(window, client, px));
        yStart = A::Round(PlaneYAt<A>(window, client, py));
        ex = press.pixelX;
        ey = press.pixelY;
    }
    const Wide xe = PlaneXAt<A>(window, client, ex);
    // A release on the press's column (a click, or the release of a double
    // click) has no width to zoom to: it would collapse the window to one
    // point that every later drag maps back onto.
    if (A::Round(xe) == xStart)
        return false;
    const Stored ye = A::Round(PlaneYAt<A>(window, client, ey));
    const Wide w = xe - A::Widen(xStart);
    const Wide hw = A::Widen(A::Round(A::Half(w)));
    // w runs the way the window's x does; the height must run the way its y
    // does, or a window mirrored in one axis only would turn upside down.
    Wide hh = A::Widen(A::Third(w));
    if ((window.xMax < window.xMin) != (window.yMax < window.yMin))
        hh = (w - w) - hh;
    const Wide cx = A::Widen(xStart) + hw;
    const Wide cy = A::Widen(ye) + A::Half(A::Widen(yStart) - A::Widen(ye));
    window = {A::Round(cx - hw), A::Round(cx + hw), A::Round(cy - hh), A::Round(cy + hh)};
    return true;
}

// The window of the given centre, width and height; without a height, two
// thirds of the width.
template <class A>
BasicWindow<typename A::Stored> WindowAround(const typename A::Wide& re, const typename A::Wide& im,
                                             const typename A::Wide& width,
                                             const std::optional<typename A::Wide>& height)
{
    const typename A::Wide halfWidth = A::Half(width);
    const typename A::Wide halfHeight = A::Half(height ? *height : A::Widen(A::TwoThirds(width)));
    return {A::Round(re - halfWidth), A::Round(re + halfWidth), A::Round(im - halfHeight), A::Round(im + halfHeight)};
}

// One axis of a zoom from the interval (a0, b0) to (a1, b1) by the
// similarity x -> P + r (x - P), P its fixed point: at fraction t = frame /
// last each end is P + (x0 - P) r^t, that is x0 + (x1 - x0) g(t) with the
// share g(t) = (1 - r^t) / (1 - r), written with expm1 so that it stays
// exact as r nears 1, where it becomes t (a pan). The centre moves by the
// same share and the span becomes span0 r^t.
template <class A>
void ZoomAxis(const A& arith, const typename A::Stored& a0Stored, const typename A::Stored& b0Stored,
              const typename A::Stored& a1Stored, const typename A::Stored& b1Stored, int frame, int last,
              typename A::Stored& a, typename A::Stored& b)
{
    using Wide = typename A::Wide;
    const Wide a0 = arith.Widen(a0Stored);
    const Wide b0 = arith.Widen(b0Stored);
    const Wide a1 = arith.Widen(a1Stored);
    const Wide b1 = arith.Widen(b1Stored);
    const Wide span0 = b0 - a0;
    const Wide logRatio = arith.Log((b1 - a1) / span0);
    const Wide t = arith.Fraction(frame, last);
    const Wide share = arith.IsZero(logRatio) ? t : arith.Expm1(t * logRatio) / arith.Expm1(logRatio);
    const Wide centre0 = arith.Half(a0) + arith.Half(b0);
    const Wide centre = centre0 + (arith.Half(a1) + arith.Half(b1) - centre0) * share;
    const Wide halfSpan = arith.Half(span0 * arith.Exp(logRatio * t));
    a = arith.Edge(centre - halfSpan, halfSpan);
    b = arith.Edge(centre + halfSpan, halfSpan);
}

// Frame frame (from 0) of frames of the zoom from start to target: the
// first frame is the start window and the last the target, exactly.
template <class A>
BasicWindow<typename A::Stored> ZoomFrame(const A& arith, const BasicWindow<typename A::Stored>& start,
                                          const BasicWindow<typename A::Stored>& target, int frame, int frames)
{
    if (frame <= 0)
        return start;
    if (frame >= frames - 1)
        return target;
    BasicWindow<typename A::Stored> w;
    ZoomAxis(arith, start.xMin, start.xMax, target.xMin, target.xMax, frame, frames - 1, w.xMin, w.xMax);
    ZoomAxis(arith, start.yMin, start.yMax, target.yMin, target.yMax, frame, frames - 1, w.yMin, w.yMax);
    return w;
}

}  // namespace vexmira

#endif
