#ifndef VEXMIRA_ENGINE_VIEW_PLANE_H
#define VEXMIRA_ENGINE_VIEW_PLANE_H

#include <string>

#include "engine/core/basic_window.h"
#include "engine/core/fractal_state.h"

namespace vexmira {

// A view of the plane for the deep precision, every number kept as the
// decimal text it was typed in (any length): the window and the constant C.
// Columns 0 and W of the grid are xMin and xMax, rows 0 (bottom) and H are
// yMin and yMax.
struct DeepView {
    std::string xMin;
    std::string xMax;
    std::string yMin;
    std::string yMax;
    std::string cx;
    std::string cy;
};

// The arithmetic a picture is computed in.
//   Single: the desktop program's own. The window and C are floats, the real
//           part is rounded to single precision after every step and the
//           imaginary part is carried in double.
//   Double: the window, C and every step in double.
//   Deep:   every number exact decimal text of any length; the steps are
//           computed at a working precision chosen from the window's depth.
enum class Precision { Single, Double, Deep };

// What a picture shows: the Julia set of its C, or the Mandelbrot set, the
// map of the constants (each point is its own c and its orbit starts at 0;
// the plane's C is not used for its pixels).
enum class FractalSet { Julia, Mandelbrot };

// Whether two deep views hold the same text, digit for digit.
bool SameDigits(const DeepView& a, const DeepView& b);

// The window of the plane and C, in one of the three precisions: the values
// at grid columns 0 and W and rows 0 and H. Single keeps float values in the
// doubles. Deep keeps the true values in digits; its doubles are their
// nearest doubles, for what needs only an approximation (messages, the
// aspect of a window).
struct Plane {
    Plane() = default;
    Plane(double xMin_, double xMax_, double yMin_, double yMax_, double cx_, double cy_,
          Precision precision_ = Precision::Double)
        : xMin(xMin_), xMax(xMax_), yMin(yMin_), yMax(yMax_), cx(cx_), cy(cy_), precision(precision_)
    {
    }

    // The defaults as typed, not as single precision holds them, so that
    // leaving an option out equals typing its default.
    double xMin = -1.8;
    double xMax = 1.8;
    double yMin = -1.2;
    double yMax = 1.2;
    double cx = 0.36;
    double cy = 0.1;
    Precision precision = Precision::Double;
    DeepView digits;
    FractalSet set = FractalSet::Julia;

    // Values compared exactly, a deep plane's digits as text.
    friend bool operator==(const Plane& a, const Plane& b);
};

// The doubles of a plane's window, and the plane with a window of doubles
// (a deep plane's digits stay as they are).
BasicWindow<double> WindowEdges(const Plane& plane);
void SetWindowEdges(Plane& plane, const BasicWindow<double>& window);

// The window and C of a state, every value as the state holds it. A deep
// plane gets the exact decimal value of each float.
Plane PlaneOf(const FractalState& state, Precision precision = Precision::Double);

// A deep plane from its text, the doubles filled from the digits. The text
// must be numbers as CheckDecimal accepts them.
Plane DeepPlane(const DeepView& digits);

// The same plane in another precision: from deep, the nearest doubles; to
// single, every value rounded to single precision; to deep, the exact
// decimal values of the doubles.
Plane ConvertPlane(const Plane& plane, Precision precision);

// The state with the plane's window and C, rounded to single precision as
// the state holds them.
void SetWindowAndC(FractalState& state, const Plane& plane);

// The exact decimal value of a double, in scientific notation with no
// trailing zeros ("3.5999999046325684e-01" for 0.36f).
std::string ExactDecimal(double value);

// Why decimal text is not a number of the deep mode, or empty when it is:
// an optional sign, digits with at most one point and at least one digit,
// an optional exponent (e or E, an optional sign, digits), nothing else.
// At most kMaxDeepDigits digits before the exponent, and an exponent within
// kMaxDeepExponent.
std::string CheckDecimal(const std::string& text);
inline constexpr std::size_t kMaxDeepDigits = 100000;
inline constexpr long kMaxDeepExponent = 1000000;

// A decimal number in its parts: the value is (-1 if negative) times the
// whole number digits, times 10^(exponent - fraction).
struct DecimalParts {
    bool negative = false;
    std::string digits;  // the mantissa's digits, the point left out
    long fraction = 0;   // how many of them stand after the point
    long exponent = 0;
};

// The one reader of decimal text: CheckDecimal's answer, with the number's
// parts in parts. The parts are read whole even where a limit is exceeded.
// Typed text is held to kMaxDeepDigits and kMaxDeepExponent; the numbers
// that exact moves produce may go beyond them (Unlimited), up to an
// exponent below a billion, as far as the deep renderer reaches.
enum class DecimalLimits { Typed, Unlimited };
std::string ReadDecimal(const std::string& text, DecimalParts& parts, DecimalLimits limits = DecimalLimits::Typed);

// The nearest double of a number CheckDecimal accepts (0 or infinity when
// out of the double range, with its sign).
double NearestDouble(const std::string& text);

// The grid of a double plane.
struct DoubleGridSteps {
    double dx = 0.0;
    double dy = 0.0;
};

DoubleGridSteps ComputeGridSteps(const Plane& plane, int width, int height);

inline double StartX(const Plane& plane, const DoubleGridSteps& steps, int i)
{
    return plane.xMin + static_cast<double>(i) * steps.dx;
}

inline double StartY(const Plane& plane, const DoubleGridSteps& steps, int j)
{
    return plane.yMin + static_cast<double>(j) * steps.dy;
}

}  // namespace vexmira

#endif
