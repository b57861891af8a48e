#ifndef VEXMIRA_ENGINE_KERNELS_LOG2_DRIVER_H
#define VEXMIRA_ENGINE_KERNELS_LOG2_DRIVER_H

// The logarithm to base 2 that the colourings take of every escaped sample,
// written once over a traits struct of vector primitives: the scalar file
// and each instruction set's file instantiate it with their own, so that
// every lane of every width does the same operations in the same order and
// all give the same bits (the engine is built without contraction).
//
// x = 2^e m with m in [sqrt(1/2), sqrt(2)); log2 m = 2 atanh(f) / ln 2 with
// f = (m - 1) / (m + 1), |f| <= 0.172, summed to f^21: within 1.5 ulp of
// the exact value (4 between 1/2 and 2), exact at powers of two (0 at 1).
// Anything but a positive normal finite number (zero, subnormal, infinite,
// negative, not a number) is left to std::log2, lane by lane: rare, and the
// same in every width.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "engine/kernels/escape_kernels.h"

namespace vexmira::log2_driver {

// 2 / ((2k + 1) ln 2), k = 0..9.
inline constexpr double kCoefficients[] = {
    0x1.71547652b82fep+1, 0x1.ec709dc3a03fdp-1, 0x1.2776c50ef9bfep-1, 0x1.a61762a7aded9p-2, 0x1.484b13d7c02a9p-2,
    0x1.0c9a84994022dp-2, 0x1.c68f568d31760p-3, 0x1.89f3b1694cffep-3, 0x1.5b9ac9b743f0dp-3, 0x1.3703c1f4d0ffep-3,
};

// Moves x's exponent so that the mantissa lands in [sqrt(1/2), sqrt(2)):
// the bits of sqrt(1/2) subtracted, the exponent field's bias added back.
inline constexpr std::uint64_t kReduce = 0x3FF0000000000000 - 0x3FE6A09E667F3BCD;
// A whole number n < 2^52 is the double 2^52 + n with these bits or'ed in.
inline constexpr std::uint64_t kTwoTo52 = 0x4330000000000000;

// V supplies: D (doubles) and I (64-bit integers) of V::kLanes lanes;
// Load, Store, Set, Add, Sub, Mul, Div on D; SetI, AddI, SubI, OrI,
// ShiftRight52 (logical), ShiftLeft52 on I; Bits (D as I), FromBits; and
// NormalLanes(x): bit k set where lane k holds a positive normal finite
// number.
// Inlined into its callers so that the independent logarithms of
// neighbouring vectors overlap.
template <class V>
[[gnu::always_inline]] inline typename V::D Log2Normal(typename V::D x)
{
    using D = typename V::D;
    using I = typename V::I;
    const I bits = V::Bits(x);
    // The biased exponent of x / m, in 1..2046 for normal x.
    const I biased = V::ShiftRight52(V::AddI(bits, V::SetI(kReduce)));
    const D m = V::FromBits(V::SubI(bits, V::ShiftLeft52(V::SubI(biased, V::SetI(1023)))));
    const D one = V::Set(1.0);
    const D f = V::Div(V::Sub(m, one), V::Add(m, one));
    const D s = V::Mul(f, f);
    constexpr int kTerms = static_cast<int>(sizeof(kCoefficients) / sizeof(kCoefficients[0]));
    D sum = V::Set(kCoefficients[kTerms - 1]);
    for (int k = kTerms - 2; k >= 0; --k)
        sum = V::Add(V::Mul(sum, s), V::Set(kCoefficients[k]));
    const D e = V::Sub(V::FromBits(V::OrI(biased, V::SetI(kTwoTo52))), V::Set(0x1p52 + 1023.0));
    return V::Add(e, V::Mul(f, sum));
}

// log2 of V::kLanes numbers from in to out.
template <class V>
void Log2Lanes(const double* in, double* out)
{
    const typename V::D x = V::Load(in);
    const unsigned normal = V::NormalLanes(x);
    if (normal == (1u << V::kLanes) - 1) {
        V::Store(out, Log2Normal<V>(x));
        return;
    }
    // out may be in.
    double saved[V::kLanes];
    V::Store(saved, x);
    V::Store(out, Log2Normal<V>(x));
    for (std::size_t k = 0; k < V::kLanes; ++k) {
        if (((normal >> k) & 1) == 0)
            out[k] = std::log2(saved[k]);
    }
}

// log2 of a vector in registers, the lanes that are not positive normal
// finite numbers as std::log2 gives them.
template <class V>
[[gnu::always_inline]] inline typename V::D Log2Of(typename V::D x)
{
    const unsigned normal = V::NormalLanes(x);
    const typename V::D y = Log2Normal<V>(x);
    if (normal == (1u << V::kLanes) - 1)
        return y;
    double saved[V::kLanes];
    double result[V::kLanes];
    V::Store(saved, x);
    V::Store(result, y);
    for (std::size_t k = 0; k < V::kLanes; ++k) {
        if (((normal >> k) & 1) == 0)
            result[k] = std::log2(saved[k]);
    }
    return V::Load(result);
}

// What the smooth and distance colourings compute of each sample before the
// palette, a vector at a time (besides the above, V supplies Steps, the
// escape steps of V::kLanes samples as doubles, and SelectZero(k, a, b): a
// where k is 0, b elsewhere). A sample inside (step 0) has no norm: the
// escape limit stands in for it, and its value is not used.
// out[p] = scale * ((step + 1 - log2(log2(norm) * inverseLog2Limit)) - 1).
template <class V>
void SmoothPositionsLanes(const std::int32_t* steps, const double* norm, const ColourConstants& c, double* out)
{
    using D = typename V::D;
    const D k = V::Steps(steps);
    const D n = V::SelectZero(k, V::Set(c.limit), V::Load(norm));
    const D l = Log2Of<V>(V::Mul(Log2Of<V>(n), V::Set(c.inverseLog2Limit)));
    const D nu = V::Sub(V::Add(k, V::Set(1.0)), l);
    V::Store(out, V::Mul(V::Set(c.scale), V::Sub(nu, V::Set(1.0))));
}

// out[p] = log2 of the distance estimate: 0.5 L + log2(0.5 L ln 2) - derivative, L = log2 norm.
template <class V>
void DistanceLog2Lanes(const std::int32_t* steps, const double* norm, const double* derivative,
                       const ColourConstants& c, double* out)
{
    using D = typename V::D;
    const D k = V::Steps(steps);
    const D half = V::Set(0.5);
    const D l = Log2Of<V>(V::SelectZero(k, V::Set(c.limit), V::Load(norm)));
    const D g = Log2Of<V>(V::Mul(V::Mul(half, l), V::Set(0.6931471805599453)));
    V::Store(out, V::Sub(V::Add(V::Mul(half, l), g), V::Load(derivative)));
}

// Either of the above over count samples; the last, partial vector through
// buffers padded with samples inside.
template <class V, bool kDistance>
void RunColour(const std::int32_t* steps, const double* norm, const double* derivative, std::size_t count,
               const ColourConstants& c, double* out)
{
    const auto lanes = [&c](const std::int32_t* s, const double* n, const double* d, double* o) {
        if constexpr (kDistance)
            DistanceLog2Lanes<V>(s, n, d, c, o);
        else
            SmoothPositionsLanes<V>(s, n, c, o);
    };
    std::size_t p = 0;
    for (; p + V::kLanes <= count; p += V::kLanes)
        lanes(steps + p, norm + p, kDistance ? derivative + p : nullptr, out + p);
    if (p == count)
        return;
    std::int32_t s[V::kLanes];
    double n[V::kLanes];
    double d[V::kLanes];
    double o[V::kLanes];
    for (std::size_t k = 0; k < V::kLanes; ++k) {
        const bool here = p + k < count;
        s[k] = here ? steps[p + k] : 0;
        n[k] = here ? norm[p + k] : c.limit;
        d[k] = here && kDistance ? derivative[p + k] : 0.0;
    }
    lanes(s, n, d, o);
    for (std::size_t k = 0; p + k < count; ++k)
        out[p + k] = o[k];
}

// out[p] = log2 in[p] for p < count; out may be in.
template <class V>
void Run(const double* in, double* out, std::size_t count)
{
    std::size_t p = 0;
    for (; p + V::kLanes <= count; p += V::kLanes)
        Log2Lanes<V>(in + p, out + p);
    if (p == count)
        return;
    double rest[V::kLanes];
    for (std::size_t k = 0; k < V::kLanes; ++k)
        rest[k] = p + k < count ? in[p + k] : 1.0;
    Log2Lanes<V>(rest, rest);
    for (std::size_t k = 0; p + k < count; ++k)
        out[p + k] = rest[k];
}

}  // namespace vexmira::log2_driver

// A kernel file's two colour-value entries for its logarithm's traits.
#define VEXMIRA_COLOUR_VALUES_ENTRIES(Name, Traits)                                                     \
    void SmoothPositions##Name(const std::int32_t* steps, const double* norm, const double* derivative, \
                               std::size_t count, const ColourConstants& constants, double* out)        \
    {                                                                                                   \
        log2_driver::RunColour<Traits, false>(steps, norm, derivative, count, constants, out);          \
    }                                                                                                   \
    void DistanceLog2##Name(const std::int32_t* steps, const double* norm, const double* derivative,    \
                            std::size_t count, const ColourConstants& constants, double* out)           \
    {                                                                                                   \
        log2_driver::RunColour<Traits, true>(steps, norm, derivative, count, constants, out);           \
    }

#endif
