#include "engine/deep/deep_reference_orbit.h"

#include <cstddef>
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
    {"Rabbit", "-0.122561166876654", "0.744861766619744", 3, 20000},
    {"Period70Bulb", "0.2520059444792059", "0.00017153720789912091", 70, 60000},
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
    // The cycle is stored once, not for every turn: storing every step
    // takes over 100 bytes a step (values, records, scales, skip tables),
    // and the steps before the orbit settles are a tenth of these orbits.
    EXPECT_LT(orbit.StoredBytes(), static_cast<std::size_t>(c.length) * 20);
    mpfr_clears(x, y, cx, cy, xx, yy, xy, static_cast<mpfr_ptr>(nullptr));
    mpfr_free_cache();
}

INSTANTIATE_TEST_SUITE_P(Orbits, DeepReferenceCycleTest, ::testing::ValuesIn(kCycleCases), CaseName());

}  // namespace
}  // namespace vexmira
