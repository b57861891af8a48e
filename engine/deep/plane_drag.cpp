#include "engine/deep/plane_drag.h"

#include <utility>

#include "engine/deep/decimal_text.h"

namespace vexmira {

namespace {

double PlaneX(const DoublePlane& plane, ClientSize client, int px)
{
    return plane.xMin + (plane.xMax - plane.xMin) / client.width * px;
}

double PlaneY(const DoublePlane& plane, ClientSize client, int py)
{
    return plane.yMax - (plane.yMax - plane.yMin) / client.height * py;
}

// Digits kept below a window's size where a division rounds.
constexpr long kDeepGuardDigits = 50;

std::string DeepPlaneX(const Plane& plane, ClientSize client, int px)
{
    const std::string span = decimal_text::Subtract(plane.digits.xMax, plane.digits.xMin);
    const long quantum = decimal_text::Magnitude(span) - kDeepGuardDigits;
    return decimal_text::Add(plane.digits.xMin, decimal_text::MulDiv(span, px, client.width, quantum));
}

std::string DeepPlaneY(const Plane& plane, ClientSize client, int py)
{
    const std::string span = decimal_text::Subtract(plane.digits.yMax, plane.digits.yMin);
    const long quantum = decimal_text::Magnitude(span) - kDeepGuardDigits;
    return decimal_text::Subtract(plane.digits.yMax, decimal_text::MulDiv(span, py, client.height, quantum));
}

}  // namespace

bool BeginDragZoom(const DoublePlane& plane, DoubleDrag& drag, ClientSize client, int px, int py)
{
    if (px < 0 || px >= client.width || py < 0 || py >= client.height)
        return false;
    drag.open = true;
    drag.xStart = PlaneX(plane, client, px);
    drag.yStart = PlaneY(plane, client, py);
    drag.pressX = px;
    drag.pressY = py;
    return true;
}

bool EndDragZoom(DoublePlane& plane, DoubleDrag& drag, ClientSize client, int px, int py)
{
    if (!drag.open)
        return false;
    drag.open = false;
    if (client.width <= 0 || client.height <= 0)
        return false;
    double xStart = drag.xStart;
    double yStart = drag.yStart;
    int ex = px;
    int ey = py;
    if (px < drag.pressX) {
        xStart = PlaneX(plane, client, px);
        yStart = PlaneY(plane, client, py);
        ex = drag.pressX;
        ey = drag.pressY;
    }
    const double xe = PlaneX(plane, client, ex);
    if (xe == xStart)
        return false;
    const double ye = PlaneY(plane, client, ey);
    const double w = xe - xStart;
    const double hw = w * 0.5;
    const double hh = w * (1.0 / 3.0);
    const double cx = xStart + hw;
    const double cy = ye + (yStart - ye) * 0.5;
    plane.xMin = cx - hw;
    plane.xMax = cx + hw;
    plane.yMin = cy - hh;
    plane.yMax = cy + hh;
    return true;
}

bool BeginDragZoom(const Plane& plane, DeepDrag& drag, ClientSize client, int px, int py)
{
    if (px < 0 || px >= client.width || py < 0 || py >= client.height)
        return false;
    drag.open = true;
    drag.xStart = DeepPlaneX(plane, client, px);
    drag.yStart = DeepPlaneY(plane, client, py);
    return true;
}

bool EndDragZoom(Plane& plane, DeepDrag& drag, ClientSize client, int px, int py)
{
    if (!drag.open)
        return false;
    drag.open = false;
    if (client.width <= 0 || client.height <= 0)
        return false;
    std::string xs = drag.xStart;
    std::string ys = drag.yStart;
    std::string xe = DeepPlaneX(plane, client, px);
    std::string ye = DeepPlaneY(plane, client, py);
    const int order = decimal_text::Compare(xe, xs);
    if (order == 0)
        return false;
    if (order < 0) {
        std::swap(xs, xe);
        std::swap(ys, ye);
    }
    const std::string w = decimal_text::Subtract(xe, xs);
    const std::string hh = decimal_text::MulDiv(w, 1, 3, decimal_text::Magnitude(w) - kDeepGuardDigits);
    const std::string cy = decimal_text::Add(ye, decimal_text::Half(decimal_text::Subtract(ys, ye)));
    DeepView digits = plane.digits;
    // The centre plus and minus half the width is exactly the press and the
    // release.
    digits.xMin = xs;
    digits.xMax = xe;
    digits.yMin = decimal_text::Subtract(cy, hh);
    digits.yMax = decimal_text::Add(cy, hh);
    plane = DeepPlane(digits);
    return true;
}

}  // namespace vexmira
