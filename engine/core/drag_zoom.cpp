/*
 * Drag zoom on a FractalState's window in single precision. BeginDragZoom records the plane point
 * and client pixel of the press in the state. EndDragZoom hands them to ReleaseAt together with
 * the release pixel, and writes the new window back. CancelDragZoom only clears the drag flag.
 * m_bDragging links the calls: EndDragZoom does nothing unless a press opened a drag.
 */
#include "engine/core/drag_zoom.h"

#include "engine/core/single_arithmetic.h"
#include "engine/core/window_steps.h"

namespace vexmira {

BasicWindow<float> WindowEdges(const FractalState& state)
{
    return {state.m_xMin, state.m_xMax, state.m_yMin, state.m_yMax};
}

void SetWindowEdges(FractalState& state, const BasicWindow<float>& window)
{
    state.m_xMin = window.xMin;
    state.m_xMax = window.xMax;
    state.m_yMin = window.yMin;
    state.m_yMax = window.yMax;
}

bool BeginDragZoom(FractalState& state, ClientSize client, int px, int py)
{
    const auto press = PressAt<SingleArithmetic>(WindowEdges(state), client, px, py);
    if (!press)
        return false;
    state.m_bDragging = 1;
    state.m_xStart = press->x;
    state.m_yStart = press->y;
    state.m_nPressX = press->pixelX;
    state.m_nPressY = press->pixelY;
    return true;
}

bool EndDragZoom(FractalState& state, ClientSize client, int px, int py)
{
    if (state.m_bDragging == 0)
        return false;
    state.m_bDragging = 0;
    // ReleaseAt works on a copy, so a release without horizontal movement leaves the state's
    // window untouched.
    BasicWindow<float> window = WindowEdges(state);
    if (!ReleaseAt<SingleArithmetic>(window, {state.m_xStart, state.m_yStart, state.m_nPressX, state.m_nPressY}, client,
                                     px, py))
        return false;
    SetWindowEdges(state, window);
    return true;
}

bool CancelDragZoom(FractalState& state)
{
    const bool open = state.m_bDragging != 0;
    state.m_bDragging = 0;
    return open;
}

}  // namespace vexmira
