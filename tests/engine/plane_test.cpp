/*
 * Tests the exact decimal text arithmetic that deep-precision planes are built on, the checker and
 * reader of decimal text, the conversion of a state's floats into a deep plane, and the geometric
 * zoom of a deep plane sequence. The decimal tables are parameterised: each row is a named lambda
 * or text with its expected result, run as its own test. The last two tests build planes and
 * compare their digit strings through the same arithmetic.
 */
#include "engine/view/plane.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/deep/decimal_text.h"
#include "engine/deep/plane_sequence.h"

namespace vexmira {
namespace {

// Exact decimal arithmetic: the rows are the faults of a hand-made decimal
// type (a lost carry, a misplaced point, an exponent off by one, a sign
// dropped, a quotient truncated instead of rounded).
struct DecimalCase {
    const char* name;
    // Kept as a lambda so each row's arithmetic runs only inside its own test, where a thrown
    // exception or a wrong value is reported under that row's name.
    std::function<std::string()> compute;
    const char* expected;
};

void PrintTo(const DecimalCase& c, std::ostream* os)
{
    *os << c.name;
}

using namespace decimal_text;

// The last argument of MulDiv is the exponent of the rounding step for an inexact quotient: 2·1/3
// at 10^-5 rounds to 0.66667, while 1.25e-20·4/5 is exactly 1e-20 and keeps its finer digits.
// Magnitude is the exponent of the leading digit, so 1000e-10 gives -7 and -0.0999 gives -2.
const DecimalCase kDecimalCases[] = {
    {"carry_through_the_point", [] { return Add("0.999", "0.001"); }, "1"},
    {"tiny_added_to_one", [] { return Add("1", "1e-30"); }, "1.000000000000000000000000000001"},
    {"difference_changes_sign", [] { return Subtract("0.25", "1.5e0"); }, "-1.25"},
    {"exponent_and_point_together", [] { return Add("12.5e-3", "-0.0125"); }, "0"},
    {"plus_sign_accepted", [] { return Subtract("+2", "-2E+1"); }, "22"},
    {"half_of_an_odd_last_digit", [] { return Half("-0.3"); }, "-0.15"},
    {"half_deep", [] { return Half("1e-1000"); }, "5e-1001"},
    {"third_rounded_up_at_the_quantum", [] { return MulDiv("2", 1, 3, -5); }, "0.66667"},
    {"third_rounded_down", [] { return MulDiv("-1", 1, 3, -4); }, "-0.3333"},
    {"exact_quotient_keeps_finer_digits", [] { return MulDiv("1.25e-20", 4, 5, -3); }, "1e-20"},
    {"product_by_a_negative", [] { return MulDiv("0.5", -3, 1, 0); }, "-1.5"},
    {"scientific_far_out", [] { return Normalised("0.000000012300e-1000"); }, "1.23e-1008"},
    {"positional_nearby", [] { return Normalised("1200e-2"); }, "12"},
    {"magnitude_of_a_power_of_ten", [] { return std::to_string(Magnitude("1000e-10")); }, "-7"},
    {"magnitude_below_a_power_of_ten", [] { return std::to_string(Magnitude("-0.0999")); }, "-2"},
    {"compare_equal_in_different_forms", [] { return std::to_string(Compare("0.10", "1e-1")); }, "0"},
    {"rounded_half_away_from_zero", [] { return Rounded("-0.125", -2); }, "-0.13"},
    {"rounded_carries_into_a_new_digit", [] { return Rounded("9.96e-1000", -1001); }, "1e-999"},
    {"rounded_keeps_a_coarser_number", [] { return Rounded("1200", -3); }, "1200"},
    {"fixed_pads_and_rounds", [] { return Fixed("-0.4996", 3); }, "-0.500"},
    {"fixed_below_one_and_whole", [] { return Fixed("3.2e-3", 4) + " " + Fixed("12.5", 0); }, "0.0032 13"},
    {"ratio_of_deep_numbers", [] { return std::to_string(Ratio("1e-1000", "4e-1000")); }, "0.250000"},
    {"ratio_of_a_long_mantissa",
     [] { return std::to_string(Ratio("3" + std::string(1000, '0') + "e-2000", "-1.5e-1000")); }, "-2.000000"},
    {"compare_deep_difference", [] { return std::to_string(Compare("0.3", Add("0.3", "1e-5000"))); }, "-1"},
    // A drag's sums may grow longer than a typed number may be; they are
    // read whole, not refused as too long.
    {"longer_than_typed_numbers",
     [] {
         // The sum is "0." followed by kMaxDeepDigits + 10 fraction digits, hence its length;
         // subtracting 0.5 must leave the tiny term, which compares above zero.
         const std::string sum = Add("0.5", "1e-" + std::to_string(kMaxDeepDigits + 10));
         return std::to_string(sum.size()) + " " + std::to_string(Compare(Subtract(sum, "0.5"), "0"));
     },
     "100012 1"},
};

class DecimalTextTest : public ::testing::TestWithParam<DecimalCase> {};

TEST_P(DecimalTextTest, ExactResult)
{
    EXPECT_EQ(GetParam().compute(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, DecimalTextTest, ::testing::ValuesIn(kDecimalCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct CheckCase {
    const char* name;
    std::string text;
    bool good;
};

void PrintTo(const CheckCase& c, std::ostream* os)
{
    *os << c.name;
}

// CheckDecimal returns an empty text for a good number and a message otherwise. In
// one_digit_too_many the 0 before the point counts, so kMaxDeepDigits + 1 digits are refused.
const CheckCase kCheckCases[] = {
    {"plain", "-0.75", true},
    {"exponent", "1e-1000", true},
    {"point_first", ".5E+3", true},
    {"point_last", "5.", true},
    {"longest", std::string(kMaxDeepDigits, '7'), true},
    {"one_digit_too_many", "0." + std::string(kMaxDeepDigits, '7'), false},
    {"deepest_exponent", "1e-" + std::to_string(kMaxDeepExponent), true},
    {"exponent_too_large", "1e-" + std::to_string(kMaxDeepExponent + 1), false},
    {"empty", "", false},
    {"sign_only", "-", false},
    {"point_only", ".", false},
    {"two_points", "1.2.3", false},
    {"two_signs", "+-1", false},
    {"exponent_without_digits", "1e", false},
    {"hexadecimal", "0x1p3", false},
    {"infinity", "inf", false},
    {"space", "1 ", false},
};

class CheckDecimalTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckDecimalTest, AcceptsOnlyNumbersWithinTheLimits)
{
    // The message is streamed on failure so a wrongly refused number shows why.
    EXPECT_EQ(CheckDecimal(GetParam().text).empty(), GetParam().good) << CheckDecimal(GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, CheckDecimalTest, ::testing::ValuesIn(kCheckCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The parts of a number as the reader takes it apart: the value is the
// digits times 10^(exponent - fraction).
struct PartsCase {
    const char* name;
    std::string text;
    DecimalParts parts;
};

void PrintTo(const PartsCase& c, std::ostream* os)
{
    *os << c.name;
}

// Worked through the rule above: -12.5e3 gives 125 × 10^(3 − 1) = 12500, and .05E-2 gives 05 ×
// 10^(−2 − 2) = 0.0005; leading zeros stay in the digits.
const PartsCase kPartsCases[] = {
    {"sign_point_and_exponent", "-12.5e3", {true, "125", 1, 3}},
    {"leading_zeros_kept", "+007", {false, "007", 0, 0}},
    {"point_first", ".05E-2", {false, "05", 2, -2}},
    {"point_last", "5.", {false, "5", 0, 0}},
    {"negative_zero", "-0.0", {true, "00", 1, 0}},
    {"exponent_with_zeros", "1e-0003", {false, "1", 0, -3}},
};

class ReadDecimalTest : public ::testing::TestWithParam<PartsCase> {};

TEST_P(ReadDecimalTest, TakesTheNumberApart)
{
    DecimalParts parts;
    // ReadDecimal returns an empty text on success and fills the parts.
    EXPECT_EQ(ReadDecimal(GetParam().text, parts), "");
    const DecimalParts& expected = GetParam().parts;
    EXPECT_EQ(parts.negative, expected.negative);
    EXPECT_EQ(parts.digits, expected.digits);
    EXPECT_EQ(parts.fraction, expected.fraction);
    EXPECT_EQ(parts.exponent, expected.exponent);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadDecimalTest, ::testing::ValuesIn(kPartsCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A deep plane made from a state's floats holds their exact values, so that
// a switch to the deep precision draws the same window.
TEST(PlaneTest, DeepPlaneOfAStateHoldsTheFloatsExactly)
{
    FractalState state;
    state.m_xMin = -1e-30f;
    const Plane deep = PlaneOf(state, Precision::Deep);
    // These are the exact binary values of 0.36f and 1.8f written out in full, not the shortest
    // texts that would read back to the same floats.
    EXPECT_EQ(deep.digits.cx, "3.6000001430511474609375e-01");
    EXPECT_EQ(deep.digits.xMax, "1.7999999523162841796875e+00");
    for (const std::string* text :
         {&deep.digits.xMin, &deep.digits.xMax, &deep.digits.yMin, &deep.digits.yMax, &deep.digits.cx, &deep.digits.cy})
        EXPECT_TRUE(CheckDecimal(*text).empty()) << *text;
    EXPECT_EQ(std::strtof(deep.digits.xMin.c_str(), nullptr), state.m_xMin);
    // Minus zero keeps its sign, and the smallest subnormal double, 2^-1074, is written in full
    // and reads back as itself.
    EXPECT_EQ(ExactDecimal(-0.0), "-0");
    EXPECT_EQ(ExactDecimal(0x1p-1074).substr(0, 8), "4.940656");
    EXPECT_EQ(std::strtod(ExactDecimal(0x1p-1074).c_str(), nullptr), 0x1p-1074);

    // Converting to single precision rounds each double field to the nearest float.
    const Plane single = ConvertPlane(Plane{0.1, 0.2, 0.3, 0.4, 0.5, 0.6}, Precision::Single);
    EXPECT_EQ(single.xMin, static_cast<double>(0.1f));
    EXPECT_EQ(single.cy, static_cast<double>(0.6f));
}

// A deep zoom from 1e-10 to 1e-300 about a fixed centre: every frame keeps
// the centre, and the width shrinks by the same factor from frame to frame.
TEST(PlaneSequenceTest, DeepFramesZoomGeometricallyAboutTheCentre)
{
    const std::string re = "-0.1234567890123456789";
    const std::string im = "0.75";
    const auto window = [&](const std::string& width) {
        const std::string half = Half(width);
        return DeepPlane({Subtract(re, half), Add(re, half), Subtract(im, half), Add(im, half), "0", "1"});
    };
    // Both windows are square, of the given width about (re, im); the deep fields cx and cy are
    // "0" and "1" in each.
    const Plane start = window("1e-10");
    const Plane target = window("1e-300");
    const int frames = 30;
    const PlaneSequence sequence(start, target, frames);
    EXPECT_TRUE(SameDigits(sequence.Frame(0).digits, start.digits));
    EXPECT_TRUE(SameDigits(sequence.Frame(frames - 1).digits, target.digits));
    // Frame 0 and the last frame are checked above for an exact match; the inner frames must
    // follow the geometric path. With 29 steps from 10^-10 to 10^-300, each step divides the width
    // by 10^10, so frame f has width 10^-(10 + 10f).
    for (int frame = 1; frame < frames - 1; ++frame) {
        const DeepView v = sequence.Frame(frame).digits;
        const std::string width = Subtract(v.xMax, v.xMin);
        const long digitsDeep = 10 + 10 * frame;
        EXPECT_EQ(Magnitude(width), -digitsDeep) << frame << ": " << width.substr(0, 40);
        // 10^-(10 + 10 frame) to about 40 digits.
        EXPECT_LT(Magnitude(Subtract(width, "1e-" + std::to_string(digitsDeep))), -digitsDeep - 40) << frame;
        const std::string centreX = Half(Add(v.xMin, v.xMax));
        const std::string centreY = Half(Add(v.yMin, v.yMax));
        // The centre is recovered as half the sum of the edges and must match the fixed centre to
        // 40 digits below the width.
        EXPECT_LT(Magnitude(Subtract(centreX, re)), -digitsDeep - 40) << frame;
        EXPECT_LT(Magnitude(Subtract(centreY, im)), -digitsDeep - 40) << frame;
        EXPECT_EQ(v.cx, "0");
        EXPECT_EQ(v.cy, "1");
    }
}

}  // namespace
}  // namespace vexmira
