#ifndef VEXMIRA_ENGINE_VIEW_VIEW_TEXT_H
#define VEXMIRA_ENGINE_VIEW_VIEW_TEXT_H

#include <string>

#include "engine/core/fractal_state.h"
#include "engine/core/julia_renderer.h"
#include "engine/core/rgb.h"
#include "engine/view/plane.h"

namespace vexmira {

// What decides a picture, as the renderer's options give it. Numbers of the
// plane are text, every digit kept, so that any precision (double, or one
// of any length) fits; the precision's name says how to read them.
struct ViewOptions {
    int gridWidth = 640;
    int gridHeight = 480;
    std::string cx, cy;
    std::string xMin, xMax, yMin, yMax;
    std::string precision = "single";
    int colours = 256;
    Rgb base1, base2, base3;
    int offset = 0;
    Rgb inside;
    int maxIter = 200;
    int supersample = 1;
    bool strip = true;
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
// quotes, no program name, nothing about the output or the run.
std::string ViewText(const ViewOptions& view);

}  // namespace vexmira

#endif
