#ifndef VEXMIRA_ENGINE_VIEW_OPTION_VALUES_H
#define VEXMIRA_ENGINE_VIEW_OPTION_VALUES_H

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/fractal_state.h"
#include "engine/view/plane.h"

namespace vexmira {

// The values of options as text: whole numbers within limits, finite
// decimal numbers, lists split at a separator, and the one-line messages
// that refuse a value by naming its option.

bool ReadInt(const std::string& text, int minValue, int maxValue, int& out);

std::vector<std::string> Split(const std::string& text, char separator);

// Decimal text straight to single or double precision (correctly rounded,
// every digit given taken into account). Only finite numbers are accepted;
// one sign at most.
enum class NumberRead { Good, Bad, Underflow };

template <typename Real>
NumberRead ReadReal(std::string text, Real& out)
{
    if (!text.empty() && text[0] == '+') {
        text.erase(0, 1);
        if (!text.empty() && (text[0] == '+' || text[0] == '-'))
            return NumberRead::Bad;
    }
    Real value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range && ptr == end) {
        // Out of range either way: a number too close to 0 is not too large.
        const long double wide = std::strtold(text.c_str(), nullptr);
        return std::fabs(wide) < 1 ? NumberRead::Underflow : NumberRead::Bad;
    }
    if (ec != std::errc() || ptr != end || !std::isfinite(value))
        return NumberRead::Bad;
    out = value;
    return NumberRead::Good;
}

// count comma-separated numbers. underflow: the first number that is too
// close to 0 for Real, when that is why the text was refused.
template <typename Real>
bool ReadReals(const std::string& text, std::size_t count, std::vector<Real>& out, std::string* underflow = nullptr)
{
    const auto parts = Split(text, ',');
    if (parts.size() != count)
        return false;
    out.assign(count, Real{});
    for (std::size_t n = 0; n < count; ++n) {
        const NumberRead read = ReadReal(parts[n], out[n]);
        if (read == NumberRead::Underflow && underflow != nullptr)
            *underflow = parts[n];
        if (read != NumberRead::Good)
            return false;
    }
    return true;
}

// "NAME: bad value 'VALUE', REASON", the value escaped and cut short when
// long (a deep number may have 100,000 digits).
std::string BadValueBecause(const std::string& name, const std::string& value, const std::string& reason);
std::string BadValue(const std::string& name, const std::string& value, const std::string& expected);

// Why a window cannot be computed, or nullptr. Finite corners are not
// enough: a window as wide as the number range has an infinite width, and
// then every step and start value is meaningless; and a point whose square
// overflows turns into inf - inf, which never escapes.
const char* WindowProblem(const FractalState& state);
const char* WindowProblem(const Plane& plane, int width, int height);

}  // namespace vexmira

#endif
