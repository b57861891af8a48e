/*
 * Implements the press and release of a drag zoom twice: once on the plane's window in double, and
 * once on a deep plane's decimal digits. A press stores the point under the pixel in the drag
 * record if PressAt accepts it. A release needs an open record, closes it, and lets ReleaseAt
 * rebuild the window from the stored press and the release pixel.
 */
#include "engine/deep/plane_drag.h"

#include "engine/core/window_steps.h"
#include "engine/deep/decimal_arithmetic.h"
#include "engine/view/double_arithmetic.h"

namespace vexmira {

bool BeginDragZoom(const Plane& plane, DoubleDrag& drag, ClientSize client, int px, int py)
{
    const auto press = PressAt<DoubleArithmetic>(WindowEdges(plane), client, px, py);
    if (!press)
        return false;
    drag = {true, press->x, press->y, press->pixelX, press->pixelY};
    return true;
}

bool EndDragZoom(Plane& plane, DoubleDrag& drag, ClientSize client, int px, int py)
{
    if (!drag.open)
        return false;
    // Closed before ReleaseAt, so a refused release still ends the drag and a second release
    // returns false.
    drag.open = false;
    BasicWindow<double> window = WindowEdges(plane);
    if (!ReleaseAt<DoubleArithmetic>(window, {drag.xStart, drag.yStart, drag.pressX, drag.pressY}, client, px, py))
        return false;
    // The window is written back only when ReleaseAt succeeds, so a refused drag leaves the plane
    // unchanged.
    SetWindowEdges(plane, window);
    return true;
}

bool BeginDragZoom(const Plane& plane, DeepDrag& drag, ClientSize client, int px, int py)
{
    const auto press = PressAt<DecimalArithmetic>(DecimalWindowEdges(plane.digits), client, px, py);
    if (!press)
        return false;
    // The press point is kept as exact text and parsed back into DecimalNumber at release, so no
    // digit is lost in between.
    drag = {true, press->x.Text(), press->y.Text(), press->pixelX, press->pixelY};
    return true;
}

bool EndDragZoom(Plane& plane, DeepDrag& drag, ClientSize client, int px, int py)
{
    if (!drag.open)
        return false;
    drag.open = false;
    BasicWindow<DecimalNumber> window = DecimalWindowEdges(plane.digits);
    const DragPress<DecimalNumber> press{DecimalNumber(drag.xStart), DecimalNumber(drag.yStart), drag.pressX,
                                         drag.pressY};
    if (!ReleaseAt<DecimalArithmetic>(window, press, client, px, py))
        return false;
    DeepView digits = plane.digits;
    SetWindowEdges(digits, window);
    plane = DeepPlane(digits);
    return true;
}

}  // namespace vexmira
