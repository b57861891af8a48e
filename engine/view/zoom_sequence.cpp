#include "engine/view/zoom_sequence.h"

#include <cmath>

namespace vexmira {

namespace {

// The share g(t) of the way from the start to the target at fraction t of a
// zoom by the ratio r = e^logRatio: (1 - r^t) / (1 - r), written with expm1
// so that it stays exact as r nears 1, where it becomes t (a pan).
double ZoomShare(double logRatio, double t)
{
    if (logRatio == 0.0)
        return t;
    return std::expm1(t * logRatio) / std::expm1(logRatio);
}

// One axis of the zoom: the interval (a0, b0) moves to (a1, b1) by the
// similarity x -> P + r (x - P), P its fixed point; at fraction t each end is
// P + (x0 - P) r^t, that is x0 + (x1 - x0) g(t). The centre moves by the same
// share and the span becomes span0 r^t.
void ZoomAxis(double a0, double b0, double a1, double b1, double t, double& a, double& b)
{
    const double span0 = b0 - a0;
    const double logRatio = std::log((b1 - a1) / span0);
    const double share = ZoomShare(logRatio, t);
    const double centre0 = a0 / 2 + b0 / 2;
    const double centre = centre0 + (a1 / 2 + b1 / 2 - centre0) * share;
    const double span = span0 * std::exp(logRatio * t);
    a = centre - span / 2;
    b = centre + span / 2;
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
    const double t = static_cast<double>(frame) / (m_nFrames - 1);
    PlaneWindow w;
    ZoomAxis(m_start.xMin, m_start.xMax, m_target.xMin, m_target.xMax, t, w.xMin, w.xMax);
    ZoomAxis(m_start.yMin, m_start.yMax, m_target.yMin, m_target.yMax, t, w.yMin, w.yMax);
    return w;
}

}  // namespace vexmira
