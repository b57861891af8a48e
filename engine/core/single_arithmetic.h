#ifndef VEXMIRA_ENGINE_CORE_SINGLE_ARITHMETIC_H
#define VEXMIRA_ENGINE_CORE_SINGLE_ARITHMETIC_H

#include "engine/core/drag_zoom.h"

namespace vexmira {

// The arithmetic of the window steps in single precision: the window is kept
// in float, every sum is carried in double and each value the window keeps
// is rounded to float once.
struct SingleArithmetic {
    using Stored = float;
    using Wide = double;

    static double Widen(float value) { return static_cast<double>(value); }
    static float Round(double value) { return static_cast<float>(value); }
    static double Half(double value) { return value * 0.5; }
    static double Scale(double span, long numerator, long denominator)
    {
        return span / static_cast<double>(denominator) * static_cast<double>(numerator);
    }
    // A third of the width as single precision holds both.
    static float Third(double width)
    {
        return static_cast<float>(static_cast<double>(static_cast<float>(width)) * static_cast<double>(kOneThird));
    }
};

}  // namespace vexmira

#endif
