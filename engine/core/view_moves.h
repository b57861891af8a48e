#ifndef VEXMIRA_ENGINE_CORE_VIEW_MOVES_H
#define VEXMIRA_ENGINE_CORE_VIEW_MOVES_H

#include "engine/core/drag_zoom.h"
#include "engine/core/fractal_state.h"

namespace vexmira {

// The plane point under client pixel (px, py): the same linear map as the
// drag's press and release, carried in double.
struct PlanePoint {
    double x = 0.0;
    double y = 0.0;
};
PlanePoint PlanePointAt(const FractalState& state, ClientSize client, double px, double py);

// Zooms the window about the plane point p by a factor of 2: in (a window
// half as wide and high) when zoomIn, out otherwise. p keeps its place
// relative to the window, so the point under the pointer stays under it, and
// the window keeps its shape. Each edge is computed in double from p and
// rounded once to single precision. Returns false, leaving the window
// alone, when the result would not be a usable window (an edge not finite,
// or a width or height that collapses to nothing).
bool ZoomWindow(FractalState& state, PlanePoint p, bool zoomIn);

// The centre of the window, about which the keys zoom.
PlanePoint WindowCentre(const FractalState& state);

// Moves the window by eighths of its width (columns, positive to the right
// of the screen) and of its height (rows, positive towards the top of the
// screen). A reversed window moves the same way on the screen. Returns false,
// leaving the window alone, when an edge would not be finite or the move is
// lost to rounding.
bool PanWindow(FractalState& state, int columns, int rows);

}  // namespace vexmira

#endif
