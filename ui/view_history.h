#ifndef VEXMIRA_UI_VIEW_HISTORY_H
#define VEXMIRA_UI_VIEW_HISTORY_H

#include <vector>

#include "engine/core/fractal_state.h"
#include "engine/explorer/explorer_view.h"

// The steps behind "Deshacer" and "Rehacer": whole views (the fractal state
// and, past single precision's reach, its deep plane), so that going back
// restores the window, C, palette, inside colour, grid and arithmetic
// exactly and the picture is byte for byte the earlier one.
class CViewHistory {
public:
    // A change is about to replace before: it becomes the step Deshacer
    // returns to, and the steps that could have been redone are dropped.
    void Record(const vexmira::ExplorerView& before);

    bool CanUndo() const { return !m_undo.empty(); }
    bool CanRedo() const { return !m_redo.empty(); }

    // Replaces state by the step before it (after it, for Redo) and keeps
    // the state left for the way back. The drag fields of state are kept.
    // Returns false, changing nothing, when there is no such step.
    bool Undo(vexmira::ExplorerView& view);
    bool Redo(vexmira::ExplorerView& view);

private:
    static bool Step(std::vector<vexmira::ExplorerView>& from, std::vector<vexmira::ExplorerView>& to,
                     vexmira::ExplorerView& view);

    std::vector<vexmira::ExplorerView> m_undo;
    std::vector<vexmira::ExplorerView> m_redo;
};

// Whether two states show the same view: everything but the drag fields,
// floats compared bit for bit.
bool SameView(const vexmira::FractalState& a, const vexmira::FractalState& b);
// The same, and the same arithmetic and deep digits.
bool SameView(const vexmira::ExplorerView& a, const vexmira::ExplorerView& b);

#endif
