#ifndef VEXMIRA_ENGINE_DEEP_PLANE_SEQUENCE_H
#define VEXMIRA_ENGINE_DEEP_PLANE_SEQUENCE_H

#include "engine/view/plane.h"
#include "engine/view/zoom_sequence.h"

namespace vexmira {

// The frames of a zoom sequence between two planes of one precision, by the
// one zoom step of every precision: single and double planes in double (the
// single precision's frames are rounded when drawn), deep planes in MPFR at
// a precision beyond the deepest frame's, so that every frame keeps the
// digits its depth needs. C moves in a straight line from the start's to the
// target's (in double, or in decimal for deep planes); the precision and
// the set are the start's. The first and last frames are the two planes
// exactly.
class PlaneSequence {
public:
    // Both planes valid in their precision; a deep pair must not be empty or
    // reversed.
    PlaneSequence(const Plane& start, const Plane& target, int frames);

    int Frames() const { return m_nFrames; }
    // frame counts from 0.
    Plane Frame(int frame) const;

private:
    Plane m_start;
    Plane m_target;
    int m_nFrames;
};

}  // namespace vexmira

#endif
