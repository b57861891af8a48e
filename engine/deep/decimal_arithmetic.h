#ifndef VEXMIRA_ENGINE_DEEP_DECIMAL_ARITHMETIC_H
#define VEXMIRA_ENGINE_DEEP_DECIMAL_ARITHMETIC_H

#include <string>
#include <utility>

#include "engine/core/basic_window.h"
#include "engine/deep/decimal_text.h"
#include "engine/view/plane.h"

namespace vexmira {

// Decimal text as a number: sums and differences exact, compared by value
// ("0.10" equals "1e-1").
class DecimalNumber {
public:
    DecimalNumber() = default;
    explicit DecimalNumber(std::string text) : m_text(std::move(text)) {}

    const std::string& Text() const { return m_text; }

    friend DecimalNumber operator+(const DecimalNumber& a, const DecimalNumber& b)
    {
        return DecimalNumber(decimal_text::Add(a.m_text, b.m_text));
    }
    friend DecimalNumber operator-(const DecimalNumber& a, const DecimalNumber& b)
    {
        return DecimalNumber(decimal_text::Subtract(a.m_text, b.m_text));
    }
    friend bool operator==(const DecimalNumber& a, const DecimalNumber& b)
    {
        return decimal_text::Compare(a.m_text, b.m_text) == 0;
    }
    friend bool operator<(const DecimalNumber& a, const DecimalNumber& b)
    {
        return decimal_text::Compare(a.m_text, b.m_text) < 0;
    }

private:
    std::string m_text = "0";
};

// The arithmetic of the window steps in the deep precision: exact decimals,
// but for a division that does not come out, rounded kGuardDigits digits
// below the size of what is divided.
struct DecimalArithmetic {
    using Stored = DecimalNumber;
    using Wide = DecimalNumber;

    static DecimalNumber Widen(const DecimalNumber& value) { return value; }
    static DecimalNumber Round(const DecimalNumber& value) { return value; }
    static DecimalNumber Half(const DecimalNumber& value) { return DecimalNumber(decimal_text::Half(value.Text())); }
    static DecimalNumber Scale(const DecimalNumber& span, long numerator, long denominator)
    {
        return DecimalNumber(decimal_text::MulDiv(span.Text(), numerator, denominator,
                                                  decimal_text::Magnitude(span.Text()) - kGuardDigits));
    }
    static DecimalNumber Third(const DecimalNumber& width) { return Scale(width, 1, 3); }
    static DecimalNumber TwoThirds(const DecimalNumber& width) { return Scale(width, 2, 3); }
};

// The digits of a deep view's window as numbers, and the view with a window.
inline BasicWindow<DecimalNumber> DecimalWindowEdges(const DeepView& view)
{
    return {DecimalNumber(view.xMin), DecimalNumber(view.xMax), DecimalNumber(view.yMin), DecimalNumber(view.yMax)};
}

inline void SetWindowEdges(DeepView& view, const BasicWindow<DecimalNumber>& window)
{
    view.xMin = window.xMin.Text();
    view.xMax = window.xMax.Text();
    view.yMin = window.yMin.Text();
    view.yMax = window.yMax.Text();
}

}  // namespace vexmira

#endif
