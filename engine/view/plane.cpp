/*
 * Moves a view of the plane between three arithmetics: floats in FractalState, doubles, and deep
 * decimal text of any length. ReadDecimal is the single parser and checker of deep text,
 * ExactDecimal writes a double's exact value as such text, and NearestDouble rounds text back to a
 * double. PlaneOf and SetWindowAndC carry the window and C between a state and a Plane, and
 * ConvertPlane changes a plane's precision. ComputeGridSteps gives the per-column and per-row
 * steps that StartX and StartY use to place grid points.
 */
#include "engine/view/plane.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace vexmira {

std::string ExactDecimal(double value)
{
    // Zero is handled apart because the trimming below would turn it into "0e+00"; signbit keeps
    // -0 distinct from 0.
    if (value == 0.0)
        return std::signbit(value) ? "-0" : "0";
    // A double's exact decimal expansion has at most 767 significant digits;
    // to_chars with that many is exact, and the zeros after the last
    // nonzero digit are then dropped.
    char buffer[800];
    // Precision 766 after the point is 767 significant digits, enough for any double; the 800-byte
    // buffer also holds the sign, the point and the exponent.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 766);
    std::string text(buffer, result.ptr);
    const auto e = text.find('e');
    std::string mantissa = text.substr(0, e);
    const std::string exponent = text.substr(e);
    // For example, "1.2500…0e+00" becomes "1.25e+00", and 1.0 becomes "1." and then "1e+00".
    while (mantissa.back() == '0')
        mantissa.pop_back();
    if (mantissa.back() == '.')
        mantissa.pop_back();
    return mantissa + exponent;
}

std::string ReadDecimal(const std::string& text, DecimalParts& parts, DecimalLimits limits)
{
    // Reset first so that a failed read leaves no digits or exponent from an earlier call.
    parts = {};
    std::size_t n = 0;
    if (n < text.size() && (text[n] == '-' || text[n] == '+')) {
        parts.negative = text[n] == '-';
        ++n;
    }
    bool point = false;
    for (; n < text.size(); ++n) {
        const char c = text[n];
        if (c >= '0' && c <= '9') {
            parts.digits += c;
            // For "12.345", digits becomes "12345" and fraction becomes 3. ".5" and "5." are both
            // accepted.
            parts.fraction += point ? 1 : 0;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    // A lone sign, a lone point, or text starting with a letter has no digits.
    if (parts.digits.empty())
        return "not a number";
    // Too many digits is the answer whatever follows them; the rest is
    // still read into the parts.
    const std::string tooLong = limits == DecimalLimits::Typed && parts.digits.size() > kMaxDeepDigits
                                    ? "more than " + std::to_string(kMaxDeepDigits) + " digits"
                                    : std::string();
    // Once the digit limit is passed, every later syntax error reports the length instead.
    const std::string notANumber = tooLong.empty() ? std::string("not a number") : tooLong;
    if (n < text.size()) {
        if (text[n] != 'e' && text[n] != 'E')
            return notANumber;
        ++n;
        const bool negative = n < text.size() && text[n] == '-';
        if (n < text.size() && (text[n] == '-' || text[n] == '+'))
            ++n;
        // "1e" and "1e-" have no exponent digits.
        if (n == text.size())
            return notANumber;
        // Beyond the limit the exponent only needs to stay beyond it.
        constexpr long kSaturated = 1'000'000'000'000L;
        for (; n < text.size(); ++n) {
            const char c = text[n];
            if (c < '0' || c > '9')
                return notANumber;
            // Past kSaturated further digits are ignored, so a very long exponent cannot grow
            // without bound but still stays beyond every limit.
            if (parts.exponent <= kSaturated)
                parts.exponent = parts.exponent * 10 + (c - '0');
        }
        if (negative)
            parts.exponent = -parts.exponent;
    }
    if (!tooLong.empty())
        return tooLong;
    // Only the exponent as written is checked, not exponent minus fraction. "1e1000001" fails with
    // "an exponent beyond 1000000" and "1e-1000001" with "beyond -1000000".
    const long maxExponent = limits == DecimalLimits::Typed ? kMaxDeepExponent : 999'999'999L;
    if (parts.exponent > maxExponent || parts.exponent < -maxExponent)
        return std::string("an exponent beyond ") + (parts.exponent < 0 ? "-" : "") + std::to_string(maxExponent);
    return {};
}

std::string CheckDecimal(const std::string& text)
{
    DecimalParts parts;
    // Uses the default Typed limits.
    return ReadDecimal(text, parts);
}

double NearestDouble(const std::string& text)
{
    // strtod rounds correctly however many digits it reads; a '+' is
    // accepted by both.
    return std::strtod(text.c_str(), nullptr);
}

bool SameDigits(const DeepView& a, const DeepView& b)
{
    // Compares text, not values, so "0.5" and "5e-1" count as different.
    return a.xMin == b.xMin && a.xMax == b.xMax && a.yMin == b.yMin && a.yMax == b.yMax && a.cx == b.cx && a.cy == b.cy;
}

bool operator==(const Plane& a, const Plane& b)
{
    return a.xMin == b.xMin && a.xMax == b.xMax && a.yMin == b.yMin && a.yMax == b.yMax && a.cx == b.cx &&
           a.cy == b.cy && a.precision == b.precision && SameDigits(a.digits, b.digits) && a.set == b.set;
}

BasicWindow<double> WindowEdges(const Plane& plane)
{
    return {plane.xMin, plane.xMax, plane.yMin, plane.yMax};
}

void SetWindowEdges(Plane& plane, const BasicWindow<double>& window)
{
    plane.xMin = window.xMin;
    plane.xMax = window.xMax;
    plane.yMin = window.yMin;
    plane.yMax = window.yMax;
}

Plane PlaneOf(const FractalState& state, Precision precision)
{
    // The constructor's precision is Double, so ConvertPlane sees a non-deep source and, when
    // asked for Deep, writes the exact digits of each widened float.
    const Plane plane{state.m_xMin, state.m_xMax, state.m_yMin, state.m_yMax, state.m_cx, state.m_cy};
    return ConvertPlane(plane, precision);
}

Plane DeepPlane(const DeepView& digits)
{
    Plane plane;
    plane.precision = Precision::Deep;
    plane.digits = digits;
    // These doubles only approximate the digits; the digits stay the true values.
    plane.xMin = NearestDouble(digits.xMin);
    plane.xMax = NearestDouble(digits.xMax);
    plane.yMin = NearestDouble(digits.yMin);
    plane.yMax = NearestDouble(digits.yMax);
    plane.cx = NearestDouble(digits.cx);
    plane.cy = NearestDouble(digits.cy);
    return plane;
}

Plane ConvertPlane(const Plane& plane, Precision precision)
{
    Plane result = plane;
    result.precision = precision;
    // Only a deep plane keeps text; the field set is copied unchanged.
    if (precision != Precision::Deep)
        result.digits = {};
    switch (precision) {
        case Precision::Single:
            // Each value is rounded to float and stored back in its double.
            for (double* value : {&result.xMin, &result.xMax, &result.yMin, &result.yMax, &result.cx, &result.cy})
                *value = static_cast<float>(*value);
            break;
        case Precision::Double:
            break;
        case Precision::Deep:
            // A deep plane keeps its own digits. Rewriting them from its doubles would replace the
            // typed text with the nearest doubles.
            if (plane.precision != Precision::Deep) {
                result.digits = {ExactDecimal(plane.xMin), ExactDecimal(plane.xMax), ExactDecimal(plane.yMin),
                                 ExactDecimal(plane.yMax), ExactDecimal(plane.cx),   ExactDecimal(plane.cy)};
            }
            break;
    }
    return result;
}

void SetWindowAndC(FractalState& state, const Plane& plane)
{
    // Only the doubles are used, so a deep plane's extra digits are lost.
    state.m_xMin = static_cast<float>(plane.xMin);
    state.m_xMax = static_cast<float>(plane.xMax);
    state.m_yMin = static_cast<float>(plane.yMin);
    state.m_yMax = static_cast<float>(plane.yMax);
    state.m_cx = static_cast<float>(plane.cx);
    state.m_cy = static_cast<float>(plane.cy);
}

DoubleGridSteps ComputeGridSteps(const Plane& plane, int width, int height)
{
    // Column W then lands at xMax. For the default window at 640x480, dx = 3.6 / 640 = 0.005625
    // and dy = 2.4 / 480 = 0.005.
    return {(plane.xMax - plane.xMin) / static_cast<double>(width),
            (plane.yMax - plane.yMin) / static_cast<double>(height)};
}

}  // namespace vexmira
