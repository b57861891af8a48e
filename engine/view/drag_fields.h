#ifndef VEXMIRA_ENGINE_VIEW_DRAG_FIELDS_H
#define VEXMIRA_ENGINE_VIEW_DRAG_FIELDS_H

#include "engine/core/fractal_state.h"

namespace vexmira {

// A drag in progress belongs to the moment, not to a view: a view that
// replaces the present one (a step back or forward, a pasted view) takes the
// drag fields of now and keeps every field of its own picture.
void KeepDrag(FractalState& view, const FractalState& now);

}  // namespace vexmira

#endif
