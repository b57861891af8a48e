/*
 * Checks whether two double windows can be joined by a zoom and gives its frames through ZoomFrame
 * with DoubleArithmetic; ZoomSequenceFrame checks nothing first.
 */
#include "engine/view/zoom_sequence.h"

#include <cmath>

#include "engine/view/double_arithmetic.h"

namespace vexmira {

namespace {

bool Joinable(double span0, double span1)
{
    // A 0 span gives an infinite or NaN ratio that isfinite refuses. Spans of opposite signs, such
    // as 2 and -1, give a ratio of -0.5, which the last test refuses.
    const double ratio = span1 / span0;
    return span0 != 0.0 && span1 != 0.0 && std::isfinite(ratio) && ratio > 0.0;
}

}  // namespace

std::string CheckZoomSequence(const PlaneWindow& start, const PlaneWindow& target, int frames)
{
    if (frames < 2)
        return "a zoom sequence needs at least 2 frames";
    if (!Joinable(start.xMax - start.xMin, target.xMax - target.xMin))
        return "the start and target windows need widths of the same sign, neither 0";
    if (!Joinable(start.yMax - start.yMin, target.yMax - target.yMin))
        return "the start and target windows need heights of the same sign, neither 0";
    return {};
}

PlaneWindow ZoomSequenceFrame(const PlaneWindow& start, const PlaneWindow& target, int frame, int frames)
{
    return ZoomFrame(DoubleArithmetic{}, start, target, frame, frames);
}

}  // namespace vexmira
