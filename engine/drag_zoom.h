#ifndef VEXMIRA_ENGINE_DRAG_ZOOM_H
#define VEXMIRA_ENGINE_DRAG_ZOOM_H

#include <string>

#include "fractal_state.h"
#include "julia_renderer.h"
#include "plane.h"

namespace vexmira {

// The size of the view's client area in pixels, read afresh at press and at
// release. Client pixels have their origin at the top left, y downwards.
struct ClientSize {
    int width = 0;
    int height = 0;
};

// The single-precision value of one third: the new window is two thirds as
// high as it is wide, whatever the vertical extent of the drag.
inline constexpr float kOneThird = 0.33333334f;

// Left-button press at client pixel (px, py). Only a point inside the client
// rectangle (0 <= px < width, 0 <= py < height) starts a drag: the drag flag
// is set and the plane point under the cursor recorded. Returns whether the
// press was taken.
bool BeginDragZoom(FractalState& state, ClientSize client, int px, int py);

// Left-button release at client pixel (px, py), which may lie outside the
// client area. Only while a drag is open: the flag is cleared and the window
// becomes the one spanned horizontally by press and release, centred between
// their heights. A release left of the press on the screen gives bit for bit
// the window of the rightward drag from the release point to the press point
// (both points exchanged before the arithmetic runs), so the picture never
// turns upside down; a window that is already reversed stays reversed. A
// release without horizontal movement (its x equal to the press's in single
// precision) only ends the drag and keeps the window. Returns whether the
// window was replaced.
bool EndDragZoom(FractalState& state, ClientSize client, int px, int py);

// The view lost the mouse before the release (another button, a dialog or a
// menu took it, or the focus went elsewhere): the drag ends without zooming,
// so the picture is shown again. Returns whether a drag was open.
bool CancelDragZoom(FractalState& state);

// The drag of the double mode: the press point kept in double, and its
// client pixel.
struct DoubleDrag {
    bool open = false;
    double xStart = 0.0;
    double yStart = 0.0;
    int pressX = 0;
    int pressY = 0;
};

// The press and release steps of the double mode: the same formulas as
// BeginDragZoom and EndDragZoom on the plane's window, every value in double
// (one third is the double 1/3) and nothing rounded to single precision. A
// release left of the press exchanges the two points, and a release at the
// press's x keeps the window, as in single precision.
bool BeginDragZoom(const DoublePlane& plane, DoubleDrag& drag, ClientSize client, int px, int py);
bool EndDragZoom(DoublePlane& plane, DoubleDrag& drag, ClientSize client, int px, int py);

// The drag of the deep precision: the press point as exact decimal text.
struct DeepDrag {
    bool open = false;
    std::string xStart;
    std::string yStart;
};

// The press and release steps of the deep precision, on a deep plane: the
// same rule, computed in decimal. Press and release points are exact but
// for the division of the window by the client size, which is rounded 50
// digits below the window's size; the new window's height is two thirds of
// its width, rounded likewise. A drag to the left is the drag to the right
// from the release to the press. A release at the press's x keeps the
// window.
bool BeginDragZoom(const Plane& plane, DeepDrag& drag, ClientSize client, int px, int py);
bool EndDragZoom(Plane& plane, DeepDrag& drag, ClientSize client, int px, int py);

}  // namespace vexmira

#endif
