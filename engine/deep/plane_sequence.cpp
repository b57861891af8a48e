#include "engine/deep/plane_sequence.h"

#include <algorithm>
#include <string>

#include <mpfr.h>

#include "engine/deep/decimal_text.h"

namespace vexmira {

namespace {

// Digits kept below a frame's size, far beyond the working precision's
// margin.
constexpr long kGuardDigits = 50;

class BigReal {
public:
    explicit BigReal(mpfr_prec_t bits) { mpfr_init2(m_value, bits); }
    BigReal(const std::string& text, mpfr_prec_t bits) : BigReal(bits)
    {
        mpfr_set_str(m_value, text.c_str(), 10, MPFR_RNDN);
    }
    ~BigReal() { mpfr_clear(m_value); }
    BigReal(const BigReal&) = delete;
    BigReal& operator=(const BigReal&) = delete;

    mpfr_ptr get() { return m_value; }

    // Decimal text with the digits down to 10^lowest.
    std::string Text(long lowest)
    {
        if (mpfr_zero_p(m_value))
            return "0";
        mpfr_exp_t exponent = 0;
        // The first digit stands for about 10^magnitude.
        const long magnitude = static_cast<long>(mpfr_get_exp(m_value) * 0.30103) + 1;
        const std::size_t digits = static_cast<std::size_t>(std::max(20L, magnitude - lowest + 2));
        char* raw = mpfr_get_str(nullptr, &exponent, 10, digits, m_value, MPFR_RNDN);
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

private:
    mpfr_t m_value;
};

// One axis of the deep zoom, as ZoomSequence's: the ends at fraction t are
// centre -/+ span/2 with span = span0 r^t and the centre moved by the share
// (1 - r^t)/(1 - r) of the way.
void ZoomAxis(const std::string& a0Text, const std::string& b0Text, const std::string& a1Text,
              const std::string& b1Text, long frame, long last, mpfr_prec_t bits, std::string& aText,
              std::string& bText)
{
    BigReal a0(a0Text, bits), b0(b0Text, bits), a1(a1Text, bits), b1(b1Text, bits);
    BigReal span0(bits), span1(bits), logRatio(bits), t(bits), share(bits), scratch(bits);
    BigReal centre0(bits), centre1(bits), span(bits), a(bits), b(bits);
    mpfr_sub(span0.get(), b0.get(), a0.get(), MPFR_RNDN);
    mpfr_sub(span1.get(), b1.get(), a1.get(), MPFR_RNDN);
    mpfr_div(logRatio.get(), span1.get(), span0.get(), MPFR_RNDN);
    mpfr_log(logRatio.get(), logRatio.get(), MPFR_RNDN);
    mpfr_set_si(t.get(), frame, MPFR_RNDN);
    mpfr_div_si(t.get(), t.get(), last, MPFR_RNDN);
    if (mpfr_zero_p(logRatio.get())) {
        mpfr_set(share.get(), t.get(), MPFR_RNDN);
    } else {
        mpfr_mul(share.get(), t.get(), logRatio.get(), MPFR_RNDN);
        mpfr_expm1(share.get(), share.get(), MPFR_RNDN);
        mpfr_expm1(scratch.get(), logRatio.get(), MPFR_RNDN);
        mpfr_div(share.get(), share.get(), scratch.get(), MPFR_RNDN);
    }
    mpfr_add(centre0.get(), a0.get(), b0.get(), MPFR_RNDN);
    mpfr_div_2ui(centre0.get(), centre0.get(), 1, MPFR_RNDN);
    mpfr_add(centre1.get(), a1.get(), b1.get(), MPFR_RNDN);
    mpfr_div_2ui(centre1.get(), centre1.get(), 1, MPFR_RNDN);
    mpfr_sub(scratch.get(), centre1.get(), centre0.get(), MPFR_RNDN);
    mpfr_mul(scratch.get(), scratch.get(), share.get(), MPFR_RNDN);
    mpfr_add(centre0.get(), centre0.get(), scratch.get(), MPFR_RNDN);
    mpfr_mul(span.get(), logRatio.get(), t.get(), MPFR_RNDN);
    mpfr_exp(span.get(), span.get(), MPFR_RNDN);
    mpfr_mul(span.get(), span.get(), span0.get(), MPFR_RNDN);
    mpfr_div_2ui(span.get(), span.get(), 1, MPFR_RNDN);
    mpfr_sub(a.get(), centre0.get(), span.get(), MPFR_RNDN);
    mpfr_add(b.get(), centre0.get(), span.get(), MPFR_RNDN);
    const long lowest = static_cast<long>(mpfr_get_exp(span.get()) * 0.30103) - kGuardDigits;
    aText = a.Text(lowest);
    bText = b.Text(lowest);
}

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
    if (m_start.precision != Precision::Deep) {
        const PlaneWindow w = ZoomSequence({m_start.xMin, m_start.xMax, m_start.yMin, m_start.yMax},
                                           {m_target.xMin, m_target.xMax, m_target.yMin, m_target.yMax}, m_nFrames)
                                  .Window(frame);
        plane.xMin = w.xMin;
        plane.xMax = w.xMax;
        plane.yMin = w.yMin;
        plane.yMax = w.yMax;
        return plane;
    }
    DeepView view = m_start.digits;
    const DeepView& start = m_start.digits;
    const DeepView& target = m_target.digits;
    if (frame >= m_nFrames - 1) {
        view.xMin = target.xMin;
        view.xMax = target.xMax;
        view.yMin = target.yMin;
        view.yMax = target.yMax;
    } else {
        const mpfr_prec_t bits = BitsFor(start, target);
        ZoomAxis(start.xMin, start.xMax, target.xMin, target.xMax, frame, m_nFrames - 1, bits, view.xMin, view.xMax);
        ZoomAxis(start.yMin, start.yMax, target.yMin, target.yMax, frame, m_nFrames - 1, bits, view.yMin, view.yMax);
    }
    return DeepPlane(view);
}

}  // namespace vexmira
