#ifndef VEXMIRA_ENGINE_VIEW_VIEW_TEXT_H
#define VEXMIRA_ENGINE_VIEW_VIEW_TEXT_H

#include <string>

#include "engine/core/fractal_state.h"
#include "engine/view/plane.h"

namespace vexmira {

// What decides a picture, as the renderer's options give it: the state's
// grid, colours and limit, and the numbers of the plane as text, every
// digit kept, so that any precision (double, or one of any length) fits;
// the precision's name says how to read them.
struct ViewOptions {
    FractalState state;
    DeepView numbers;
    std::string precision = "single";
    int supersample = 1;
    bool strip = true;
    FractalSet set = FractalSet::Julia;
};

// The shortest decimal text that reads back as exactly this number.
std::string ShortestText(float value);
std::string ShortestText(double value);

// The view of a state in single precision, or with the window, C and
// precision of plane (a deep plane's digits as they are).
ViewOptions ViewOptionsOf(const FractalState& state, int supersample, bool strip);
ViewOptions ViewOptionsOf(const FractalState& state, const Plane& plane, int supersample, bool strip);

// One line of space-separated tokens in the form "--option value" that
// gives the same picture again when passed to vexmira-render with -o: no
// quotes, no program name, nothing about the output or the run. The
// options are the picture options' table (view_options.h), in its order.
std::string ViewText(const ViewOptions& view);

}  // namespace vexmira

#endif
