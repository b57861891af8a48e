#include "engine/deep/plane_sequence.h"

#include <algorithm>
#include <string>

#include <mpfr.h>

#include "engine/deep/decimal_arithmetic.h"
#include "engine/deep/decimal_text.h"

namespace vexmira {

namespace {

// A number of MPFR at a fixed precision, as a value: the results of its
// operations have the precision of their first operand, rounded to nearest.
class MpfrReal {
public:
    explicit MpfrReal(mpfr_prec_t bits) { mpfr_init2(m_value, bits); }
    MpfrReal(const MpfrReal& other)
    {
        mpfr_init2(m_value, mpfr_get_prec(other.m_value));
        mpfr_set(m_value, other.m_value, MPFR_RNDN);
    }
    MpfrReal& operator=(const MpfrReal&) = delete;
    ~MpfrReal() { mpfr_clear(m_value); }

    mpfr_ptr get() { return m_value; }
    mpfr_srcptr get() const { return m_value; }
    mpfr_prec_t Bits() const { return mpfr_get_prec(m_value); }

    friend MpfrReal operator+(const MpfrReal& a, const MpfrReal& b) { return Apply(mpfr_add, a, b); }
    friend MpfrReal operator-(const MpfrReal& a, const MpfrReal& b) { return Apply(mpfr_sub, a, b); }
    friend MpfrReal operator*(const MpfrReal& a, const MpfrReal& b) { return Apply(mpfr_mul, a, b); }
    friend MpfrReal operator/(const MpfrReal& a, const MpfrReal& b) { return Apply(mpfr_div, a, b); }

private:
    template <class Operation>
    static MpfrReal Apply(Operation operation, const MpfrReal& a, const MpfrReal& b)
    {
        MpfrReal result(a.Bits());
        operation(result.m_value, a.m_value, b.m_value, MPFR_RNDN);
        return result;
    }

    mpfr_t m_value;
};

// The arithmetic of the deep zoom sequence: the frames' edges as decimal
// text, every step in MPFR at a precision beyond the deepest frame's.
struct MpfrArithmetic {
    using Stored = DecimalNumber;
    using Wide = MpfrReal;

    mpfr_prec_t bits;

    MpfrReal Widen(const DecimalNumber& number) const
    {
        MpfrReal value(bits);
        mpfr_set_str(value.get(), number.Text().c_str(), 10, MPFR_RNDN);
        return value;
    }
    MpfrReal Fraction(int frame, int last) const
    {
        MpfrReal t(bits);
        mpfr_set_si(t.get(), frame, MPFR_RNDN);
        mpfr_div_si(t.get(), t.get(), last, MPFR_RNDN);
        return t;
    }
    static bool IsZero(const MpfrReal& value) { return mpfr_zero_p(value.get()) != 0; }
    static MpfrReal Half(const MpfrReal& value) { return Apply(mpfr_div_2ui, value, 1UL); }
    static MpfrReal Log(const MpfrReal& value) { return Apply(mpfr_log, value); }
    static MpfrReal Exp(const MpfrReal& value) { return Apply(mpfr_exp, value); }
    static MpfrReal Expm1(const MpfrReal& value) { return Apply(mpfr_expm1, value); }

    // The edge as decimal text with the digits down to kGuardDigits below
    // the frame's half span.
    static DecimalNumber Edge(const MpfrReal& value, const MpfrReal& halfSpan)
    {
        const long lowest = static_cast<long>(mpfr_get_exp(halfSpan.get()) * 0.30103) - kGuardDigits;
        return DecimalNumber(Text(value, lowest));
    }

private:
    template <class Operation, class... Extra>
    static MpfrReal Apply(Operation operation, const MpfrReal& value, Extra... extra)
    {
        MpfrReal result(value.Bits());
        operation(result.get(), value.get(), extra..., MPFR_RNDN);
        return result;
    }

    // Decimal text with the digits down to 10^lowest.
    static std::string Text(const MpfrReal& value, long lowest)
    {
        if (mpfr_zero_p(value.get()))
            return "0";
        mpfr_exp_t exponent = 0;
        // The first digit stands for about 10^magnitude.
        const long magnitude = static_cast<long>(mpfr_get_exp(value.get()) * 0.30103) + 1;
        const std::size_t digits = static_cast<std::size_t>(std::max(20L, magnitude - lowest + 2));
        char* raw = mpfr_get_str(nullptr, &exponent, 10, digits, value.get(), MPFR_RNDN);
        std::string mantissa(raw);
        mpfr_free_str(raw);
        std::string sign;
        if (mantissa[0] == '-') {
            sign = "-";
            mantissa.erase(0, 1);
        }
        // raw is 0.mantissa * 10^exponent.
        return decimal_text::Normalised(sign + "0." + mantissa + "e" + std::to_string(exponent));
    }
};

// Bits that hold every frame's digits: from the largest coordinate down to
// the guard digits below the narrower of the two windows' sides.
mpfr_prec_t BitsFor(const DeepView& start, const DeepView& target)
{
    using decimal_text::Magnitude;
    using decimal_text::Subtract;
    long top = 0;
    for (const std::string* v :
         {&start.xMin, &start.xMax, &start.yMin, &start.yMax, &target.xMin, &target.xMax, &target.yMin, &target.yMax})
        top = std::max(top, Magnitude(*v));
    long bottom = 0;
    for (const DeepView* w : {&start, &target}) {
        bottom = std::min(bottom, Magnitude(Subtract(w->xMax, w->xMin)));
        bottom = std::min(bottom, Magnitude(Subtract(w->yMax, w->yMin)));
    }
    const long digits = top - bottom + 2 * kGuardDigits;
    return static_cast<mpfr_prec_t>(digits * 3.3219280948873623) + 64;
}

}  // namespace

PlaneSequence::PlaneSequence(const Plane& start, const Plane& target, int frames)
    : m_start(start), m_target(target), m_nFrames(frames)
{
}

Plane PlaneSequence::Frame(int frame) const
{
    Plane plane = m_start;
    if (frame <= 0)
        return plane;
    const int last = m_nFrames - 1;
    if (m_start.precision != Precision::Deep) {
        if (!(WindowEdges(m_start) == WindowEdges(m_target)))
            SetWindowEdges(plane, ZoomSequenceFrame(WindowEdges(m_start), WindowEdges(m_target), frame, m_nFrames));
        // C on the straight line, the last frame's exactly the target's.
        if (m_start.cx != m_target.cx || m_start.cy != m_target.cy) {
            const double t = static_cast<double>(frame) / static_cast<double>(last);
            plane.cx = frame >= last ? m_target.cx : m_start.cx + (m_target.cx - m_start.cx) * t;
            plane.cy = frame >= last ? m_target.cy : m_start.cy + (m_target.cy - m_start.cy) * t;
        }
        return plane;
    }
    const DeepView& start = m_start.digits;
    const DeepView& target = m_target.digits;
    DeepView view = start;
    const DeepView startWindow{start.xMin, start.xMax, start.yMin, start.yMax, {}, {}};
    const DeepView targetWindow{target.xMin, target.xMax, target.yMin, target.yMax, {}, {}};
    if (!SameDigits(startWindow, targetWindow)) {
        SetWindowEdges(view, ZoomFrame(MpfrArithmetic{BitsFor(start, target)}, DecimalWindowEdges(start),
                                       DecimalWindowEdges(target), frame, m_nFrames));
    }
    // C on the straight line in decimal: the start's digits all kept, the
    // move rounded far below its own size, the last frame the target's text.
    const auto along = [&](const std::string& from, const std::string& to) {
        if (frame >= last)
            return to;
        if (decimal_text::Compare(from, to) == 0)
            return from;
        const std::string span = decimal_text::Subtract(to, from);
        return decimal_text::Add(from,
                                 decimal_text::MulDiv(span, frame, last, decimal_text::Magnitude(span) - kGuardDigits));
    };
    view.cx = along(start.cx, target.cx);
    view.cy = along(start.cy, target.cy);
    Plane result = DeepPlane(view);
    result.set = m_start.set;
    return result;
}

}  // namespace vexmira
