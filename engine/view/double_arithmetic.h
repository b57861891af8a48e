#ifndef VEXMIRA_ENGINE_VIEW_DOUBLE_ARITHMETIC_H
#define VEXMIRA_ENGINE_VIEW_DOUBLE_ARITHMETIC_H

#include <cmath>

namespace vexmira {

// The arithmetic of the window steps in double precision: every value kept
// and carried in double, one third the double 1/3.
struct DoubleArithmetic {
    using Stored = double;
    using Wide = double;

    static double Widen(double value) { return value; }
    static double Round(double value) { return value; }
    static double Half(double value) { return value * 0.5; }
    static double Scale(double span, long numerator, long denominator)
    {
        return span / static_cast<double>(denominator) * static_cast<double>(numerator);
    }
    static double Third(double width) { return width * (1.0 / 3.0); }
    static double TwoThirds(double width) { return 2.0 * width / 3.0; }

    static double Fraction(int frame, int last) { return static_cast<double>(frame) / last; }
    static bool IsZero(double value) { return value == 0.0; }
    static double Log(double value) { return std::log(value); }
    static double Exp(double value) { return std::exp(value); }
    static double Expm1(double value) { return std::expm1(value); }
    static double Edge(double value, double /*halfSpan*/) { return value; }
};

}  // namespace vexmira

#endif
