/*
 * Copies now's drag flag, drag start point and press position into view; nothing else changes.
 */
#include "engine/view/drag_fields.h"

namespace vexmira {

void KeepDrag(FractalState& view, const FractalState& now)
{
    view.m_bDragging = now.m_bDragging;
    view.m_xStart = now.m_xStart;
    view.m_yStart = now.m_yStart;
    view.m_nPressX = now.m_nPressX;
    view.m_nPressY = now.m_nPressY;
}

}  // namespace vexmira
