#ifndef VEXMIRA_ENGINE_DEEP_DEEP_REFERENCE_ORBIT_H
#define VEXMIRA_ENGINE_DEEP_DEEP_REFERENCE_ORBIT_H

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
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
//
// An orbit that settles on a cycle is stored up to the end of its first
// turn: later steps read the stored turn. The skip table's level 0 is
// derived from Z where it is read, and its higher levels store the blocks
// that start before the cycle plus one turn of the blocks after it (the
// blocks of 2^k steps repeat once the orbit does, every P / gcd(P, 2^k)).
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

    int Length() const { return m_length; }
    FloatExpComplex Z(int m) const
    {
        const int i = Stored(m);
        if (Wide(i)) [[unlikely]]
            return WideZ(i);
        return float_exp::FromDouble(m_plain[i].re, m_plain[i].im);
    }
    double ZRe(int m) const { return m_plain[Stored(m)].re; }
    double ZIm(int m) const { return m_plain[Stored(m)].im; }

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
    const PlainStep& Plain(int m) const
    {
        if (m < m_cycleStart) [[likely]]
            return m_plain[m];
        return m == m_length - 1 ? m_lastPlain : m_plain[Stored(m)];
    }
    // Z(m) is too close to 0 for its doubles (or is 0): pixels leave the
    // orbit there rather than step from it.
    bool Tiny(int m) const
    {
        const int i = Stored(m);
        if (Wide(i)) [[unlikely]]
            return WideZ(i).exp < kTinyExp;
        return std::max(std::fabs(m_plain[i].re), std::fabs(m_plain[i].im)) < 0x1p-400;
    }
    // Z(m) is too large for products in double (a window far outside the
    // escape disc).
    bool Huge(int m) const
    {
        if (!m_anyHuge) [[likely]]
            return false;
        const int i = Stored(m);
        if (Wide(i)) [[unlikely]]
            return WideZ(i).exp > kHugeExp;
        return std::max(std::fabs(m_plain[i].re), std::fabs(m_plain[i].im)) >= 0x1p401;
    }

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
    // from the start's. Each follows from the one before and Z, and only
    // every kScaleMark-th is kept (and those of a short cycle): scan them
    // in order with FindScale.
    double Log2Scale(int m) const;
    // The first step k (with its Log2Scale) for which found(k, scale) is
    // true, or -1; in one pass however the scales are kept.
    template <class Found>
    int FindScale(Found found) const
    {
        double scale = 0.0;
        for (int k = 0; k < m_length; ++k) {
            if (k == 0)
                scale = m_scaleMarks[0];
            else if (!m_cycleScales.empty() && k >= m_scaleCycleStart)
                scale = m_cycleScales[(k - m_scaleCycleStart) % m_period];
            else
                scale = NextScale(scale, Z(k - 1));
            if (found(k, scale))
                return k;
        }
        return -1;
    }
    // The finest difference that matters one step after one of `scale` at
    // z: |2 z| times it, or its square where z is nearer 0.
    static double NextScale(double scale, const FloatExpComplex& z);
    static double Log2Abs(const FloatExpComplex& z);

    int Levels() const { return static_cast<int>(m_blocks.size()); }
    // Block b of level k, or nothing past the orbit's end.
    std::optional<Skip> SkipAt(int level, int block) const
    {
        if (block >= m_blocks[level].count)
            return std::nullopt;
        if (level == 0)
            return SingleStep(block);
        const Blocks& blocks = m_blocks[level];
        if (blocks.packed)
            return Unpack(m_packed[level][blocks.Stored(block)]);
        return m_skips[level][blocks.Stored(block)];
    }
    // R^2 of block b of level k, as a double (0 below the doubles' range)
    // and whole; 0 where no skip is allowed and past the orbit's end. What
    // a pixel looks at first, before SkipAt for the block it takes.
    double SkipRadius2Double(int level, int block) const
    {
        if (level == 0)
            return block < m_blocks[0].count ? SingleRadius2Double(block) : 0.0;
        const Blocks& blocks = m_blocks[level];
        if (block >= blocks.count)
            return 0.0;
        if (blocks.packed)
            return m_packed[level][blocks.Stored(block)].radius2Double;
        return m_skips[level][blocks.Stored(block)].radius2Double;
    }
    float_exp::FloatExpReal SkipRadius2(int level, int block) const
    {
        if (block >= m_blocks[level].count)
            return {};
        if (level == 0)
            return SingleStep(block).radius2;
        const Blocks& blocks = m_blocks[level];
        if (blocks.packed) {
            const PackedSkip& p = m_packed[level][blocks.Stored(block)];
            return p.radius2 == 0.0 ? float_exp::FloatExpReal{} : float_exp::FloatExpReal{p.radius2, p.radius2Exp};
        }
        return m_skips[level][blocks.Stored(block)].radius2;
    }
    // Level 0's R^2 as a double (0 where step m may not be skipped), which
    // is what a difference in doubles is held against before any longer
    // block is looked for.
    double SingleRadius2Double(int m) const
    {
        const double r = Plain(m).otherBelow;
        return r < std::numeric_limits<double>::infinity() ? r : 0.0;
    }

    // The bytes the orbit holds (its values, records and skip tables).
    std::size_t StoredBytes() const;

    static constexpr std::int64_t kTinyExp = -400;
    static constexpr std::int64_t kHugeExp = 400;
    static constexpr long kMarginBits = 72;
    static constexpr long kPrecisionQuantum = 128;
    static constexpr int kMaxPeriod = 64;

private:
    // Where step m's values are stored: at m before the cycle, in its
    // stored turn after.
    int Stored(int m) const
    {
        if (m < m_cycleStart) [[likely]]
            return m;
        return m_cycleStart + (m - m_cycleStart) % m_period;
    }
    // How the blocks of one level of the skip table are stored: those
    // before `direct` at their index, the others repeating every `period`.
    struct Blocks {
        int count = 0;  // of the whole orbit
        int direct = 0;
        int period = 1;
        bool packed = true;  // held as PackedSkip
        int Stored(int b) const { return b < direct ? b : direct + (b - direct) % period; }
    };
    // A skip in 40 bytes instead of 48: exponents in 32 bits. A level whose
    // exponents do not all fit keeps its skips whole.
    struct PackedSkip {
        double aRe;
        double aIm;
        double radius2;  // mantissa, 0 where no skip is allowed
        double radius2Double;
        std::int32_t aExp;
        std::int32_t radius2Exp;
    };
    static constexpr std::int32_t kPackedZero = std::numeric_limits<std::int32_t>::min();
    static Skip Unpack(const PackedSkip& p)
    {
        const std::int64_t aExp = p.aExp == kPackedZero ? float_exp::kZeroExp : p.aExp;
        if (p.radius2 == 0.0)
            return {{p.aRe, p.aIm, aExp}, {}, p.radius2Double};
        return {{p.aRe, p.aIm, aExp}, {p.radius2, p.radius2Exp}, p.radius2Double};
    }
    // Whether s packs without loss.
    static bool Pack(const Skip& s, PackedSkip& p);
    bool Wide(int i) const { return (m_wide[static_cast<std::size_t>(i) / 64] >> (i % 64)) & 1; }
    FloatExpComplex WideZ(int i) const;
    Skip SingleStep(int m) const;
    void Push(const FloatExpComplex& z, double scale);
    void PushValue(const FloatExpComplex& z);
    // Keeps the first `stored` values only.
    void Truncate(int stored);
    // The stored values end with a turn of a cycle of `period`: more turns
    // are stored up to `limit` values, so that the pixels of pictures with
    // ordinary limits read every step at its own index (the index of a
    // later step takes a division), and the cycle starts at the last.
    void StoreTurns(int period, int limit);
    static constexpr int kDirectSteps = 1 << 14;
    void BuildSkips();
    void KeepRadiusMargin(int m, mpfr_srcptr x, mpfr_srcptr y);
    void Clear();

    int m_length = 0;
    // Steps from m_cycleStart on repeat the m_period stored after it
    // (m_cycleStart is the length where the orbit has no cycle).
    int m_cycleStart = std::numeric_limits<int>::max();
    // Where the scales of a short cycle start to repeat (at or before
    // m_cycleStart).
    int m_scaleCycleStart = std::numeric_limits<int>::max();
    int m_period = 1;
    std::vector<PlainStep> m_plain;
    // A bit for each stored value whose doubles are not exactly its
    // mantissa and exponent, and those values, by stored index.
    std::vector<std::uint64_t> m_wide;
    std::vector<std::pair<int, FloatExpComplex>> m_wideZ;
    bool m_anyHuge = false;   // some value is Huge
    PlainStep m_lastPlain{};  // the last step's record where it lies in the cycle
    // The scales of steps 0, kScaleMark, 2 kScaleMark, ..., and of the
    // stored turn where a short cycle's scales repeat with it.
    static constexpr int kScaleMark = 4096;
    std::vector<double> m_scaleMarks;
    std::vector<double> m_cycleScales;
    std::vector<Blocks> m_blocks;
    std::vector<std::vector<PackedSkip>> m_packed;                 // level 0 empty
    std::vector<std::vector<Skip>> m_skips;                        // level 0 empty
    std::vector<std::pair<int, FloatExpComplex>> m_radiusMargins;  // the margin as its real part
};

}  // namespace vexmira

#endif
