#ifndef VEXMIRA_ENGINE_DEEP_MAP_FEATURE_H
#define VEXMIRA_ENGINE_DEEP_MAP_FEATURE_H

#include <string>

namespace vexmira {

// A point of the map (the Mandelbrot set) whose Julia set is a classic
// subject: the centre of a hyperbolic component (the orbit of 0 returns to
// 0 after `period` steps; preperiod 0) or a Misiurewicz point (the orbit
// lands after `preperiod` steps on a repelling cycle of `period`).
struct MapFeature {
    bool found = false;
    int preperiod = 0;
    int period = 0;
    std::string cx;  // decimal text, every digit the search's precision holds
    std::string cy;
};

// The feature nearest c = cx + cy i within about `radius` (decimal text,
// positive; a sensible choice is an eighth of the map's width): the period
// of a component's centre from the first step at which the orbit of a disc
// of that radius around c surrounds 0 (its linear image, by dz/dc), a
// Misiurewicz point's preperiod and period from the first return of the
// orbit near itself in the same sense, then each found by Newton's method in
// MPFR on f^p(0) = 0 or f^(k+p)(0) = f^k(0), at a precision 64 bits beyond
// the radius's depth and C's digits. Orbits are followed for at most maxIter
// steps. Nothing found (found false) when neither settles within twice the
// radius, or the text is not a number.
MapFeature FindMapFeature(const std::string& cx, const std::string& cy, const std::string& radius, int maxIter);

}  // namespace vexmira

#endif
