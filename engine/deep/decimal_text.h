#ifndef VEXMIRA_ENGINE_DEEP_DECIMAL_TEXT_H
#define VEXMIRA_ENGINE_DEEP_DECIMAL_TEXT_H

#include <string>

namespace vexmira {

// Exact arithmetic on decimal numbers of any length, as the deep plane holds
// them: text that CheckDecimal accepts in, text of the same kind out. Sums,
// differences, halves and products by whole numbers are exact; a quotient
// that does not come out in whole units of the dividend's last digit is
// rounded (half away from zero) to a multiple of 10^quantum, the only place
// where a digit is lost.
// Digits kept below the size of a window (or of the span being divided)
// wherever a deep window step rounds: far beyond what any grid resolves, and
// few enough to keep the numbers short.
inline constexpr long kGuardDigits = 50;

namespace decimal_text {

// -1, 0 or 1 as a < b, a == b, a > b, exactly ("0.10" equals "1e-1").
int Compare(const std::string& a, const std::string& b);

std::string Add(const std::string& a, const std::string& b);
std::string Subtract(const std::string& a, const std::string& b);
std::string Half(const std::string& a);
// a * numerator / denominator (denominator > 0).
std::string MulDiv(const std::string& a, long numerator, long denominator, long quantum);

// a rounded (half away from zero) to a multiple of 10^quantum; unchanged
// when it has no finer digits.
std::string Rounded(const std::string& a, long quantum);

// a rounded to decimals (>= 0) places and written out positionally with
// exactly that many ("-0.50" for -0.5 and 2), as printf's %.*f would.
std::string Fixed(const std::string& a, long decimals);

// a / b as the nearest double within a few units in the last place, however
// far apart the two are from the range of doubles ("1e-1000" / "3e-1000" is
// a third). Infinite (or NaN for 0 / 0) when b is 0.
double Ratio(const std::string& a, const std::string& b);

// The power of ten of the first nonzero digit (floor(log10|a|)), or a very
// negative number for 0.
long Magnitude(const std::string& a);

// The shortest text of the value: positional for moderate exponents
// ("-0.25", "1200"), scientific otherwise ("1.5e-1000").
std::string Normalised(const std::string& a);

}  // namespace decimal_text

}  // namespace vexmira

#endif
