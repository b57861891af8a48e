#ifndef VEXMIRA_ENGINE_VIEW_ZOOM_SEQUENCE_H
#define VEXMIRA_ENGINE_VIEW_ZOOM_SEQUENCE_H

#include <string>

#include "engine/core/window_steps.h"

namespace vexmira {

// A rectangle of the plane in double: the values at grid columns 0 and W and
// rows 0 and H, in either order.
using PlaneWindow = BasicWindow<double>;

// The frames of a zoom from one window to another, computed in double: a
// pure zoom about the fixed point of the similarity that maps the start
// window onto the target, so width and height change by the same factor
// from each frame to the next and the target stays in view in every frame
// where the start holds it. Windows of equal widths give a pan. Each axis
// zooms with its own ratio, so where the two windows differ in shape the
// aspect changes geometrically from the start's to the target's.

// An empty error when the two windows can be joined in frames frames (at
// least 2): widths, and heights, must have the same sign and not be 0.
std::string CheckZoomSequence(const PlaneWindow& start, const PlaneWindow& target, int frames);

// Frame frame (from 0) of frames: the first is the start window and the
// last the target, exactly.
PlaneWindow ZoomSequenceFrame(const PlaneWindow& start, const PlaneWindow& target, int frame, int frames);

}  // namespace vexmira

#endif
