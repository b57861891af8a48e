#ifndef VEXMIRA_ENGINE_DECIMAL_TEXT_H
#define VEXMIRA_ENGINE_DECIMAL_TEXT_H

#include <string>

namespace vexmira {

// Exact arithmetic on decimal numbers of any length, as the deep plane holds
// them: text that CheckDecimal accepts in, text of the same kind out. Sums,
// differences, halves and products by whole numbers are exact; a quotient
// that does not come out in whole units of the dividend's last digit is
// rounded (half away from zero) to a multiple of 10^quantum, the only place
// where a digit is lost.
namespace decimal_text {

// -1, 0 or 1 as a < b, a == b, a > b, exactly ("0.10" equals "1e-1").
int Compare(const std::string& a, const std::string& b);

std::string Add(const std::string& a, const std::string& b);
std::string Subtract(const std::string& a, const std::string& b);
std::string Half(const std::string& a);
// a * numerator / denominator (denominator > 0).
std::string MulDiv(const std::string& a, long numerator, long denominator, long quantum);

// The power of ten of the first nonzero digit (floor(log10|a|)), or a very
// negative number for 0.
long Magnitude(const std::string& a);

// The shortest text of the value: positional for moderate exponents
// ("-0.25", "1200"), scientific otherwise ("1.5e-1000").
std::string Normalised(const std::string& a);

}  // namespace decimal_text

}  // namespace vexmira

#endif
