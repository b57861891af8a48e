#include "drag_zoom.h"

namespace vexmira {

namespace {

// The linear map from client pixels to the plane, with the window current at
// the moment of the call. The sums are carried in double; the caller decides
// where a value is rounded to single precision.
double PlaneX(const FractalState& state, ClientSize client, int px)
{
    const double span = static_cast<double>(state.m_xMax) - static_cast<double>(state.m_xMin);
    return static_cast<double>(state.m_xMin) + span / client.width * px;
}

double PlaneY(const FractalState& state, ClientSize client, int py)
{
    const double span = static_cast<double>(state.m_yMax) - static_cast<double>(state.m_yMin);
    return static_cast<double>(state.m_yMax) - span / client.height * py;
}

double PlaneX(const DoublePlane& plane, ClientSize client, int px)
{
    return plane.xMin + (plane.xMax - plane.xMin) / client.width * px;
}

double PlaneY(const DoublePlane& plane, ClientSize client, int py)
{
    return plane.yMax - (plane.yMax - plane.yMin) / client.height * py;
}

}  // namespace

bool BeginDragZoom(FractalState& state, ClientSize client, int px, int py)
{
    if (px < 0 || px >= client.width || py < 0 || py >= client.height)
        return false;
    state.m_bDragging = 1;
    state.m_xStart = static_cast<float>(PlaneX(state, client, px));
    state.m_yStart = static_cast<float>(PlaneY(state, client, py));
    return true;
}

bool EndDragZoom(FractalState& state, ClientSize client, int px, int py)
{
    if (state.m_bDragging == 0)
        return false;
    state.m_bDragging = 0;
    // An empty client area (the window shrunk to nothing during the drag)
    // would divide by zero and fill the window with infinities; keep the old
    // window instead.
    if (client.width <= 0 || client.height <= 0)
        return false;

    const double xe = PlaneX(state, client, px);
    // A release on the press's column (a click, or the release of a double
    // click) has no width to zoom to: it would collapse the window to one
    // point that every later drag maps back onto. It ends the drag instead.
    if (static_cast<float>(xe) == state.m_xStart)
        return false;
    const float ye = static_cast<float>(PlaneY(state, client, py));
    const double w = xe - static_cast<double>(state.m_xStart);
    const float hw = static_cast<float>(w * 0.5);
    const float hh = static_cast<float>(static_cast<double>(static_cast<float>(w)) * static_cast<double>(kOneThird));
    const double cx = static_cast<double>(state.m_xStart) + static_cast<double>(hw);
    const double cy = static_cast<double>(ye) + (static_cast<double>(state.m_yStart) - static_cast<double>(ye)) * 0.5;

    state.m_xMin = static_cast<float>(cx - static_cast<double>(hw));
    state.m_xMax = static_cast<float>(cx + static_cast<double>(hw));
    state.m_yMin = static_cast<float>(cy - static_cast<double>(hh));
    state.m_yMax = static_cast<float>(cy + static_cast<double>(hh));
    return true;
}

bool CancelDragZoom(FractalState& state)
{
    const bool open = state.m_bDragging != 0;
    state.m_bDragging = 0;
    return open;
}

bool BeginDragZoom(const DoublePlane& plane, DoubleDrag& drag, ClientSize client, int px, int py)
{
    if (px < 0 || px >= client.width || py < 0 || py >= client.height)
        return false;
    drag.open = true;
    drag.xStart = PlaneX(plane, client, px);
    drag.yStart = PlaneY(plane, client, py);
    return true;
}

bool EndDragZoom(DoublePlane& plane, DoubleDrag& drag, ClientSize client, int px, int py)
{
    if (!drag.open)
        return false;
    drag.open = false;
    if (client.width <= 0 || client.height <= 0)
        return false;
    const double xe = PlaneX(plane, client, px);
    if (xe == drag.xStart)
        return false;
    const double ye = PlaneY(plane, client, py);
    const double w = xe - drag.xStart;
    const double hw = w * 0.5;
    const double hh = w * (1.0 / 3.0);
    const double cx = drag.xStart + hw;
    const double cy = ye + (drag.yStart - ye) * 0.5;
    plane.xMin = cx - hw;
    plane.xMax = cx + hw;
    plane.yMin = cy - hh;
    plane.yMax = cy + hh;
    return true;
}

}  // namespace vexmira
