/*
 * Keeps Deshacer and Rehacer as two stacks of whole views and tells when two views are the same.
 * Record pushes the view about to be replaced and empties the redo stack; Undo and Redo share
 * Step, which moves the top of one stack into the live view and pushes the view it replaces onto
 * the other.
 */
#include "view_history.h"

#include <bit>
#include <cstdint>
#include <utility>

#include "engine/view/drag_fields.h"

namespace {

bool SameBits(float a, float b)
{
    // Bit equality: 0.0f and -0.0f differ, and a NaN matches a NaN with the same bits.
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

}  // namespace

bool SameView(const vexmira::FractalState& a, const vexmira::FractalState& b)
{
    return a.m_nMaxIter == b.m_nMaxIter && a.m_palette == b.m_palette && a.m_nColors == b.m_nColors &&
           a.m_nSaturation == b.m_nSaturation && a.m_base1 == b.m_base1 && a.m_base2 == b.m_base2 &&
           a.m_base3 == b.m_base3 && a.m_inside == b.m_inside && a.m_nInside == b.m_nInside &&
           a.m_nWidth == b.m_nWidth && a.m_nHeight == b.m_nHeight && SameBits(a.m_cx, b.m_cx) &&
           SameBits(a.m_cy, b.m_cy) && SameBits(a.m_xMin, b.m_xMin) && SameBits(a.m_xMax, b.m_xMax) &&
           SameBits(a.m_yMin, b.m_yMin) && SameBits(a.m_yMax, b.m_yMax) && a.m_colouring == b.m_colouring &&
           a.m_bPaletteFile == b.m_bPaletteFile;
}

bool SameView(const vexmira::ExplorerView& a, const vexmira::ExplorerView& b)
{
    return SameView(a.state, b.state) && vexmira::SameDeep(a, b);
}

void CViewHistory::Record(const vexmira::ExplorerView& before)
{
    m_undo.push_back(before);
    // After a new change, the views once undone can no longer be reached.
    m_redo.clear();
}

bool CViewHistory::Step(std::vector<vexmira::ExplorerView>& from, std::vector<vexmira::ExplorerView>& to,
                        vexmira::ExplorerView& view)
{
    if (from.empty())
        return false;
    vexmira::ExplorerView restored = std::move(from.back());
    from.pop_back();
    // Pushed before the view is overwritten, so the opposite move returns to exactly this view.
    to.push_back(view);
    // The restored view takes the live view's drag fields, as the header promises.
    vexmira::KeepDrag(restored.state, view.state);
    view = std::move(restored);
    return true;
}

bool CViewHistory::Undo(vexmira::ExplorerView& view)
{
    return Step(m_undo, m_redo, view);
}

bool CViewHistory::Redo(vexmira::ExplorerView& view)
{
    return Step(m_redo, m_undo, view);
}
