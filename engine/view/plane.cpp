#include "engine/view/plane.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace vexmira {

std::string ExactDecimal(double value)
{
    if (value == 0.0)
        return std::signbit(value) ? "-0" : "0";
    // A double's exact decimal expansion has at most 767 significant digits;
    // to_chars with that many is exact, and the zeros after the last
    // nonzero digit are then dropped.
    char buffer[800];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 766);
    std::string text(buffer, result.ptr);
    const auto e = text.find('e');
    std::string mantissa = text.substr(0, e);
    const std::string exponent = text.substr(e);
    while (mantissa.back() == '0')
        mantissa.pop_back();
    if (mantissa.back() == '.')
        mantissa.pop_back();
    return mantissa + exponent;
}

std::string CheckDecimal(const std::string& text)
{
    std::size_t n = 0;
    if (n < text.size() && (text[n] == '-' || text[n] == '+'))
        ++n;
    std::size_t digits = 0;
    bool point = false;
    for (; n < text.size(); ++n) {
        const char c = text[n];
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.' && !point)
            point = true;
        else
            break;
    }
    if (digits == 0)
        return "not a number";
    if (digits > kMaxDeepDigits)
        return "more than " + std::to_string(kMaxDeepDigits) + " digits";
    if (n == text.size())
        return {};
    if (text[n] != 'e' && text[n] != 'E')
        return "not a number";
    ++n;
    const bool negative = n < text.size() && text[n] == '-';
    if (n < text.size() && (text[n] == '-' || text[n] == '+'))
        ++n;
    if (n == text.size())
        return "not a number";
    long exponent = 0;
    for (; n < text.size(); ++n) {
        const char c = text[n];
        if (c < '0' || c > '9')
            return "not a number";
        if (exponent <= kMaxDeepExponent)
            exponent = exponent * 10 + (c - '0');
    }
    if (exponent > kMaxDeepExponent)
        return std::string("an exponent beyond ") + (negative ? "-" : "") + std::to_string(kMaxDeepExponent);
    return {};
}

double NearestDouble(const std::string& text)
{
    // strtod rounds correctly however many digits it reads; a '+' is
    // accepted by both.
    return std::strtod(text.c_str(), nullptr);
}

bool SameDigits(const DeepView& a, const DeepView& b)
{
    return a.xMin == b.xMin && a.xMax == b.xMax && a.yMin == b.yMin && a.yMax == b.yMax && a.cx == b.cx && a.cy == b.cy;
}

bool operator==(const Plane& a, const Plane& b)
{
    return a.xMin == b.xMin && a.xMax == b.xMax && a.yMin == b.yMin && a.yMax == b.yMax && a.cx == b.cx &&
           a.cy == b.cy && a.precision == b.precision && SameDigits(a.digits, b.digits);
}

Plane PlaneOf(const FractalState& state, Precision precision)
{
    const Plane plane{state.m_xMin, state.m_xMax, state.m_yMin, state.m_yMax, state.m_cx, state.m_cy};
    return ConvertPlane(plane, precision);
}

Plane DeepPlane(const DeepView& digits)
{
    Plane plane;
    plane.precision = Precision::Deep;
    plane.digits = digits;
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
    if (precision != Precision::Deep)
        result.digits = {};
    switch (precision) {
        case Precision::Single:
            for (double* value : {&result.xMin, &result.xMax, &result.yMin, &result.yMax, &result.cx, &result.cy})
                *value = static_cast<float>(*value);
            break;
        case Precision::Double:
            break;
        case Precision::Deep:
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
    state.m_xMin = static_cast<float>(plane.xMin);
    state.m_xMax = static_cast<float>(plane.xMax);
    state.m_yMin = static_cast<float>(plane.yMin);
    state.m_yMax = static_cast<float>(plane.yMax);
    state.m_cx = static_cast<float>(plane.cx);
    state.m_cy = static_cast<float>(plane.cy);
}

DoubleGridSteps ComputeGridSteps(const Plane& plane, int width, int height)
{
    return {(plane.xMax - plane.xMin) / static_cast<double>(width),
            (plane.yMax - plane.yMin) / static_cast<double>(height)};
}

}  // namespace vexmira
