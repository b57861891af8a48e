#ifndef VEXMIRA_UI_VIEW_HISTORY_H
#define VEXMIRA_UI_VIEW_HISTORY_H

#include <vector>

#include "engine/fractal_state.h"

// The steps behind "Deshacer" and "Rehacer": whole fractal states, so that
// going back restores the window, C, palette, inside colour and grid exactly
// and the picture is byte for byte the earlier one.
class CViewHistory {
public:
    // A change is about to replace before: it becomes the step Deshacer
    // returns to, and the steps that could have been redone are dropped.
    void Record(const vexmira::FractalState& before);

    bool CanUndo() const { return !m_undo.empty(); }
    bool CanRedo() const { return !m_redo.empty(); }

    // Replaces state by the step before it (after it, for Redo) and keeps
    // the state left for the way back. The drag fields of state are kept.
    // Returns false, changing nothing, when there is no such step.
    bool Undo(vexmira::FractalState& state);
    bool Redo(vexmira::FractalState& state);

private:
    static bool Step(std::vector<vexmira::FractalState>& from, std::vector<vexmira::FractalState>& to,
                     vexmira::FractalState& state);

    std::vector<vexmira::FractalState> m_undo;
    std::vector<vexmira::FractalState> m_redo;
};

// Whether two states show the same view: everything but the drag fields,
// floats compared bit for bit.
bool SameView(const vexmira::FractalState& a, const vexmira::FractalState& b);

#endif
