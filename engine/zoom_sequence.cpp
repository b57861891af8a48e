/*
 * Gives the frames of a zoom between two double windows. Check says whether a start, a target and
 * a frame count can be joined, and the constructor keeps them unchecked. Window then moves the
 * centre in a straight line while width and height change geometrically.
 */
#include "zoom_sequence.h"

#include <cmath>

namespace vexmira {

namespace {

// The span at fraction t of the way: span0 * (span1 / span0)^t.
double GeometricSpan(double span0, double span1, double t)
{
    // Needs a positive finite ratio, which Check demands, because pow of a negative base at a
    // fractional t is NaN. For spans 4 and 1 at t 0.5 this gives 4 * 0.25^0.5 = 2.
    return span0 * std::pow(span1 / span0, t);
}

double Lerp(double a, double b, double t)
{
    return a + (b - a) * t;
}

bool Joinable(double span0, double span1)
{
    const double ratio = span1 / span0;
    return span0 != 0.0 && span1 != 0.0 && std::isfinite(ratio) && ratio > 0.0;
}

}  // namespace

std::string ZoomSequence::Check(const PlaneWindow& start, const PlaneWindow& target, int frames)
{
    if (frames < 2)
        return "a zoom sequence needs at least 2 frames";
    if (!Joinable(start.xMax - start.xMin, target.xMax - target.xMin))
        return "the start and target windows need widths of the same sign, neither 0";
    if (!Joinable(start.yMax - start.yMin, target.yMax - target.yMin))
        return "the start and target windows need heights of the same sign, neither 0";
    return {};
}

ZoomSequence::ZoomSequence(const PlaneWindow& start, const PlaneWindow& target, int frames)
    : m_start(start), m_target(target), m_nFrames(frames)
{
}

PlaneWindow ZoomSequence::Window(int frame) const
{
    if (frame <= 0)
        return m_start;
    if (frame >= m_nFrames - 1)
        return m_target;
    // With 5 frames, frame 2 gives t 0.5. When there are fewer than 2 frames, the two clamps above
    // catch every frame, so this never divides by 0.
    const double t = static_cast<double>(frame) / (m_nFrames - 1);
    const double width = GeometricSpan(m_start.xMax - m_start.xMin, m_target.xMax - m_target.xMin, t);
    const double height = GeometricSpan(m_start.yMax - m_start.yMin, m_target.yMax - m_target.yMin, t);
    const double centreX = Lerp((m_start.xMin + m_start.xMax) / 2, (m_target.xMin + m_target.xMax) / 2, t);
    const double centreY = Lerp((m_start.yMin + m_start.yMax) / 2, (m_target.yMin + m_target.yMax) / 2, t);
    // A negative width stays negative here, so each frame keeps the start's order of xMin and
    // xMax.
    return {centreX - width / 2, centreX + width / 2, centreY - height / 2, centreY + height / 2};
}

}  // namespace vexmira
