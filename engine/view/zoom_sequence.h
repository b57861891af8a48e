#ifndef VEXMIRA_ENGINE_VIEW_ZOOM_SEQUENCE_H
#define VEXMIRA_ENGINE_VIEW_ZOOM_SEQUENCE_H

#include <string>

namespace vexmira {

// A rectangle of the plane: the values at grid columns 0 and W and rows 0
// and H, in either order.
struct PlaneWindow {
    double xMin = 0.0;
    double xMax = 0.0;
    double yMin = 0.0;
    double yMax = 0.0;
    friend bool operator==(const PlaneWindow&, const PlaneWindow&) = default;
};

// The frames of a zoom from one window to another: a pure zoom about the
// fixed point of the similarity that maps the start window onto the target,
// so width and height change by the same factor from each frame to the next
// and the target stays in view in every frame where the start holds it.
// Windows of equal widths give a pan. Each axis zooms with its own ratio, so
// where the two windows differ in shape the aspect changes geometrically
// from the start's to the target's. The first frame is the start window
// and the last the target, exactly.
class ZoomSequence {
public:
    // An empty error when the two windows can be joined in frames frames
    // (at least 2): widths, and heights, must have the same sign and not be 0.
    static std::string Check(const PlaneWindow& start, const PlaneWindow& target, int frames);

    ZoomSequence(const PlaneWindow& start, const PlaneWindow& target, int frames);

    int Frames() const { return m_nFrames; }
    // frame counts from 0.
    PlaneWindow Window(int frame) const;

private:
    PlaneWindow m_start;
    PlaneWindow m_target;
    int m_nFrames;
};

}  // namespace vexmira

#endif
