/*
 * Turns pointer and key input into new plane windows for the single-precision state. PlanePointAt
 * and WindowCentre give the point to zoom about; ZoomWindow and PanWindow compute each edge in
 * double, round it to float once and pass the result to Store. Store writes the window only when
 * it is usable and differs from the current one, and its result tells the caller whether anything
 * changed.
 */
#include "engine/core/view_moves.h"

#include <cmath>

namespace vexmira {

namespace {

using Window = BasicWindow<float>;

// Width and height must stay non-zero and every edge finite, or the grid
// collapses into one colour that no later move can leave.
bool Usable(const Window& w)
{
    return std::isfinite(w.xMin) && std::isfinite(w.xMax) && std::isfinite(w.yMin) && std::isfinite(w.yMax) &&
           std::isfinite(w.xMax - w.xMin) && std::isfinite(w.yMax - w.yMin) && w.xMin != w.xMax && w.yMin != w.yMax;
}

bool Store(FractalState& state, const Window& w)
{
    if (!Usable(w))
        return false;
    // A window equal to the current one, as when a move is lost to rounding, is reported as no
    // change.
    if (w == WindowEdges(state))
        return false;
    SetWindowEdges(state, w);
    return true;
}

}  // namespace

PlanePoint PlanePointAt(const FractalState& state, ClientSize client, double px, double py)
{
    // Pixel y grows downwards, so y is measured down from yMax; e.g. y from -1 to 1, height 200
    // and py 50 give 1 - 2 / 200 * 50 = 0.5.
    const double xSpan = static_cast<double>(state.m_xMax) - static_cast<double>(state.m_xMin);
    const double ySpan = static_cast<double>(state.m_yMax) - static_cast<double>(state.m_yMin);
    return {static_cast<double>(state.m_xMin) + xSpan / client.width * px,
            static_cast<double>(state.m_yMax) - ySpan / client.height * py};
}

PlanePoint WindowCentre(const FractalState& state)
{
    return {(static_cast<double>(state.m_xMin) + static_cast<double>(state.m_xMax)) * 0.5,
            (static_cast<double>(state.m_yMin) + static_cast<double>(state.m_yMax)) * 0.5};
}

bool ZoomWindow(FractalState& state, PlanePoint p, bool zoomIn)
{
    const double scale = zoomIn ? 0.5 : 2.0;
    const auto edge = [&](float e, double centre) {
        // Each edge keeps its offset from the centre, scaled: x from -2 to 2 zoomed in about 1
        // gives -0.5 to 1.5, with 1 still three quarters across.
        return static_cast<float>(centre + (static_cast<double>(e) - centre) * scale);
    };
    return Store(state,
                 {edge(state.m_xMin, p.x), edge(state.m_xMax, p.x), edge(state.m_yMin, p.y), edge(state.m_yMax, p.y)});
}

bool PanWindow(FractalState& state, int columns, int rows)
{
    // Both edges of an axis move by the same amount, e.g. width 4 and columns -2 move both x edges
    // by -1.
    const double dx = (static_cast<double>(state.m_xMax) - static_cast<double>(state.m_xMin)) / 8.0 * columns;
    const double dy = (static_cast<double>(state.m_yMax) - static_cast<double>(state.m_yMin)) / 8.0 * rows;
    const auto moved = [](float e, double by) { return static_cast<float>(static_cast<double>(e) + by); };
    return Store(state,
                 {moved(state.m_xMin, dx), moved(state.m_xMax, dx), moved(state.m_yMin, dy), moved(state.m_yMax, dy)});
}

}  // namespace vexmira
