#include "engine/core/drag_zoom.h"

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

}  // namespace

bool BeginDragZoom(FractalState& state, ClientSize client, int px, int py)
{
    if (px < 0 || px >= client.width || py < 0 || py >= client.height)
        return false;
    state.m_bDragging = 1;
    state.m_xStart = static_cast<float>(PlaneX(state, client, px));
    state.m_yStart = static_cast<float>(PlaneY(state, client, py));
    state.m_nPressX = px;
    state.m_nPressY = py;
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

    // A leftward drag runs as the rightward one from the release to the
    // press: the release becomes the start point, as a press there would
    // have recorded it, and the press becomes the end point.
    float xStart = state.m_xStart;
    float yStart = state.m_yStart;
    int ex = px;
    int ey = py;
    if (px < state.m_nPressX) {
        xStart = static_cast<float>(PlaneX(state, client, px));
        yStart = static_cast<float>(PlaneY(state, client, py));
        ex = state.m_nPressX;
        ey = state.m_nPressY;
    }
    const double xe = PlaneX(state, client, ex);
    // A release on the press's column (a click, or the release of a double
    // click) has no width to zoom to: it would collapse the window to one
    // point that every later drag maps back onto. It ends the drag instead.
    if (static_cast<float>(xe) == xStart)
        return false;
    const float ye = static_cast<float>(PlaneY(state, client, ey));
    const double w = xe - static_cast<double>(xStart);
    const float hw = static_cast<float>(w * 0.5);
    const float hh = static_cast<float>(static_cast<double>(static_cast<float>(w)) * static_cast<double>(kOneThird));
    const double cx = static_cast<double>(xStart) + static_cast<double>(hw);
    const double cy = static_cast<double>(ye) + (static_cast<double>(yStart) - static_cast<double>(ye)) * 0.5;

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

}  // namespace vexmira
