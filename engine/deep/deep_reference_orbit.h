#ifndef VEXMIRA_ENGINE_DEEP_DEEP_REFERENCE_ORBIT_H
#define VEXMIRA_ENGINE_DEEP_DEEP_REFERENCE_ORBIT_H

#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include <mpfr.h>

#include "engine/deep/deep_float_exp.h"

namespace vexmira {

// re + i im as a mantissa-and-exponent number, each part rounded to the
// nearest double's mantissa.
FloatExpComplex FromMpfr(mpfr_srcptr re, mpfr_srcptr im);

// One orbit Z(0), Z(1), ... of z -> z^2 + C, computed in MPFR and kept as
// mantissa-and-exponent numbers (plus plain doubles for the steps where
// they are exact enough), with the table of merged linear steps that lets a
// pixel near the orbit skip blocks of steps.
//
// A pixel z = Z(m) + d follows d' = 2 Z(m) d + d^2. A single step's radius
// is R = 2^-53 |Z(m)|: while |d| < R, |d^2| < 2^-53 |Z(m)| |d|, which is
// 2^-54 of the linear term |2 Z(m) d|, and l steps act as d -> A d with A the
// product of 2 Z over those steps. Level k of the table holds these maps for
// the aligned blocks of 2^k steps [b 2^k, (b + 1) 2^k): merging x then y
// gives A = A_y A_x and R = min(R_x, R_y / |A_x|).
class DeepReferenceOrbit {
public:
    struct Skip {
        FloatExpComplex a;
        float_exp::FloatExpReal radius2;  // R^2; mantissa 0 where no skip is allowed
        double radius2Double;             // R^2 as a double, 0 below its range
    };

    // Iterates from start with constant c until |Z|^2 > 10000 or until
    // maxLength values are stored (maxLength >= 2). log2Scale is log2 of the
    // finest difference from the start that matters (a pixel spacing); the
    // precision of every step follows from it, never above `bits`. An orbit
    // that repeats itself bit for bit (an attracting cycle, a preperiodic
    // C) is completed by copying. Returns false if memory runs out, or if
    // *cancel (when not null) is found true, which is looked at before every
    // step; the orbit is then left empty. (*progress)(k), when progress is
    // not null, follows the storing of every Z(k) that was iterated (not
    // those copied from a cycle).
    bool Compute(mpfr_srcptr startRe, mpfr_srcptr startIm, mpfr_srcptr cRe, mpfr_srcptr cIm, long bits,
                 double log2Scale, int maxLength, const std::atomic<bool>* cancel = nullptr,
                 const std::function<void(int)>* progress = nullptr);

    int Length() const { return static_cast<int>(m_z.size()); }
    const FloatExpComplex& Z(int m) const { return m_z[m]; }
    double ZRe(int m) const { return m_plain[m].re; }
    double ZIm(int m) const { return m_plain[m].im; }

    // What a step in doubles from Z(m) reads, together: Z(m), and the
    // squared size of a difference below which the pixel may skip from m
    // instead (the single step's radius), +infinity where a move other than
    // a plain step must be looked for (at the orbit's last value, at a Z(m)
    // too close to 0 and before a Z(m + 1) too large for doubles).
    struct PlainStep {
        double re;
        double im;
        double otherBelow;
    };
    const PlainStep* PlainSteps() const { return m_plain.data(); }
    // Z(m) is too close to 0 for its doubles (or is 0): pixels leave the
    // orbit there rather than step from it.
    bool Tiny(int m) const { return m_z[m].exp < kTinyExp; }
    // Z(m) is too large for products in double (a window far outside the
    // escape disc).
    bool Huge(int m) const { return m_z[m].exp > kHugeExp; }

    // |Z(m)|^2 - 10000 from the MPFR value, for the steps where |Z(m)| is
    // 50 or more (at most the orbit's last two: the next value escapes);
    // null at the others. A pixel z = Z(m) + d whose |z|^2 lies within
    // rounding of the bailout 10000 is decided from it, as |z|^2 - 10000 =
    // margin + 2 Re(conj(Z(m)) d) + |d|^2, where d is far finer than the
    // doubles of Z(m) + d.
    const FloatExpComplex* RadiusMargin(int m) const
    {
        for (const auto& [step, margin] : m_radiusMargins) {
            if (step == m)
                return &margin;
        }
        return nullptr;
    }

    // Log2 of the finest difference that matters at step m, as followed
    // from the start's.
    double Log2Scale(int m) const { return m_log2Scale[m]; }
    static double Log2Abs(const FloatExpComplex& z);

    int Levels() const { return static_cast<int>(m_skips.size()); }
    // Block b of level k, or null past the orbit's end.
    const Skip* SkipAt(int level, int block) const
    {
        const std::vector<Skip>& l = m_skips[level];
        return block < static_cast<int>(l.size()) ? &l[block] : nullptr;
    }

    static constexpr std::int64_t kTinyExp = -400;
    static constexpr std::int64_t kHugeExp = 400;
    static constexpr long kMarginBits = 72;
    static constexpr long kPrecisionQuantum = 128;
    static constexpr int kMaxPeriod = 64;

private:
    void BuildSkips();
    void KeepRadiusMargin(int m, mpfr_srcptr x, mpfr_srcptr y);
    void Clear();

    std::vector<FloatExpComplex> m_z;
    std::vector<PlainStep> m_plain;
    std::vector<double> m_log2Scale;
    std::vector<std::vector<Skip>> m_skips;
    std::vector<std::pair<int, FloatExpComplex>> m_radiusMargins;  // the margin as its real part
};

}  // namespace vexmira

#endif
