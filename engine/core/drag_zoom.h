#ifndef VEXMIRA_ENGINE_CORE_DRAG_ZOOM_H
#define VEXMIRA_ENGINE_CORE_DRAG_ZOOM_H

#include "engine/core/basic_window.h"
#include "engine/core/fractal_state.h"

namespace vexmira {

// The size of the view's client area in pixels, read afresh at press and at
// release. Client pixels have their origin at the top left, y downwards.
struct ClientSize {
    int width = 0;
    int height = 0;
};

// The window of a state, and the state with a window.
BasicWindow<float> WindowEdges(const FractalState& state);
void SetWindowEdges(FractalState& state, const BasicWindow<float>& window);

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

}  // namespace vexmira

#endif
