#include "engine/deep/deep_reference_orbit.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <ostream>

#include <gtest/gtest.h>
#include <mpfr.h>

#include "tests/case_name.h"

namespace vexmira {
namespace {

struct CycleCase {
    const char* name;
    const char* cx;
    const char* cy;
    int period;
    int length;
};

void PrintTo(const CycleCase& c, std::ostream* os)
{
    *os << c.name;
}

// Critical orbits that settle bit for bit on an attracting cycle, which the
// orbit continues by copying: a short one (period 3) and one longer than the
// ring of recent values (period 70, found by the saved value that moves
// forward at powers of two).
const CycleCase kCycleCases[] = {
    {"Rabbit", "-0.122561166876654", "0.744861766619744", 3, 100000},
    {"Period70Bulb", "0.2520059444792059", "0.00017153720789912091", 70, 100000},
};

class DeepReferenceCycleTest : public ::testing::TestWithParam<CycleCase> {};

// With a finest difference far below the precision, every step runs at the
// full 256 bits, so plain iteration at 256 bits is the truth for every value,
// copied or computed.
TEST_P(DeepReferenceCycleTest, CopiedCycleEqualsIteration)
{
    const CycleCase& c = GetParam();
    constexpr long kBits = 256;
    mpfr_t x, y, cx, cy, xx, yy, xy;
    mpfr_inits2(kBits, x, y, cx, cy, xx, yy, xy, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_str(cx, c.cx, 10, MPFR_RNDN);
    mpfr_set_str(cy, c.cy, 10, MPFR_RNDN);
    mpfr_set_zero(x, 1);
    mpfr_set_zero(y, 1);
    DeepReferenceOrbit orbit;
    ASSERT_TRUE(orbit.Compute(x, y, cx, cy, kBits, -100000.0, c.length));
    ASSERT_EQ(orbit.Length(), c.length);
    int differences = 0;
    int first = -1;
    for (int k = 0; k < c.length; ++k) {
        if (mpfr_get_d(x, MPFR_RNDN) != orbit.ZRe(k) || mpfr_get_d(y, MPFR_RNDN) != orbit.ZIm(k)) {
            if (first < 0)
                first = k;
            ++differences;
        }
        mpfr_add(xx, x, y, MPFR_RNDN);
        mpfr_sub(yy, x, y, MPFR_RNDN);
        mpfr_mul(xy, x, y, MPFR_RNDN);
        mpfr_mul(x, xx, yy, MPFR_RNDN);
        mpfr_add(x, x, cx, MPFR_RNDN);
        mpfr_mul_2ui(y, xy, 1, MPFR_RNDN);
        mpfr_add(y, y, cy, MPFR_RNDN);
    }
    EXPECT_EQ(differences, 0) << "first at step " << first;
    // The orbit really is on its cycle at the end: the copy is what was tested.
    const int last = c.length - 1;
    EXPECT_EQ(orbit.ZRe(last), orbit.ZRe(last - c.period));
    EXPECT_EQ(orbit.ZIm(last), orbit.ZIm(last - c.period));
    // The last value ends every pixel's walk on this orbit, though the same
    // value one turn earlier does not.
    EXPECT_EQ(orbit.Plain(last).otherBelow, std::numeric_limits<double>::infinity());
    EXPECT_LT(orbit.Plain(last - c.period).otherBelow, std::numeric_limits<double>::infinity());
    // The scales read one at a time are those read in order (kept at
    // intervals and worked out between them, or repeated with the cycle).
    int scaleDifferences = 0;
    orbit.FindScale([&](int k, double scale) {
        scaleDifferences += k % 97 == 0 && orbit.Log2Scale(k) != scale;
        return false;
    });
    EXPECT_EQ(scaleDifferences, 0);
    // The cycle is not stored for every turn: storing every step takes
    // about 60 bytes a step (values, records, skip tables), and the steps
    // before the orbit settles and the turns stored at their own index are
    // a fifth of these orbits.
    EXPECT_LT(orbit.StoredBytes(), static_cast<std::size_t>(c.length) * 24);
    mpfr_clears(x, y, cx, cy, xx, yy, xy, static_cast<mpfr_ptr>(nullptr));
    mpfr_free_cache();
}

INSTANTIATE_TEST_SUITE_P(Orbits, DeepReferenceCycleTest, ::testing::ValuesIn(kCycleCases), CaseName());

// Values are kept as doubles where these hold them exactly, and aside
// otherwise: each start must come back bit for bit as its mantissa and
// exponent, wherever it lies.
TEST(DeepReferenceOrbitTest, ValuesOutsideTheDoublesComeBackWhole)
{
    struct Start {
        const char* name;
        const char* re;
        const char* im;
        bool tiny;
    };
    const Start starts[] = {
        {"plain", "0.5", "-0.25", false},
        {"zero", "0", "0", true},
        {"far below doubles", "1e-1000", "-3e-1000", true},
        // Its imaginary part alone falls below the normal doubles.
        {"one part subnormal", "1.1e-9", "1.3e-310", false},
        {"one part just normal", "1.7e-10", "1.9e-307", false},
    };
    mpfr_t x, y, zero;
    mpfr_inits2(256, x, y, zero, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_zero(zero, 1);
    for (const Start& s : starts) {
        SCOPED_TRACE(s.name);
        mpfr_set_str(x, s.re, 10, MPFR_RNDN);
        mpfr_set_str(y, s.im, 10, MPFR_RNDN);
        DeepReferenceOrbit orbit;
        ASSERT_TRUE(orbit.Compute(x, y, zero, zero, 256, -900.0, 2));
        const FloatExpComplex want = FromMpfr(x, y);
        const FloatExpComplex got = orbit.Z(0);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(got.re), std::bit_cast<std::uint64_t>(want.re));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(got.im), std::bit_cast<std::uint64_t>(want.im));
        EXPECT_EQ(got.exp, want.exp);
        EXPECT_EQ(orbit.Tiny(0), s.tiny);
    }
    mpfr_clears(x, y, zero, static_cast<mpfr_ptr>(nullptr));
    mpfr_free_cache();
}

}  // namespace
}  // namespace vexmira
