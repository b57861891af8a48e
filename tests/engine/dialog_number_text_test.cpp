/*
 * Checks the dialog number helpers against fixed tables. FloatToDialogText writes a float with six
 * significant digits, and DialogTextToFloat reads a trimmed text back or refuses it. The up-down
 * helpers turn an opening value into a control position and a position into three-decimal text.
 * Each table feeds a parameterised suite named after its cases, and the round-trip tests chain
 * writer into reader so that the two stay consistent.
 */
#include "engine/core/dialog_number_text.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace vexmira {
namespace {

// Both signs of NaN and infinity are used below: the reader must refuse their texts, and the start
// position must stay defined for them.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct FormatCase {
    const char* name;
    float value;
    const char* text;
};

// Failure messages show the case name instead of a byte dump of the struct; gtest finds this
// overload by argument-dependent lookup, so it must stay in the same namespace as the struct.
void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << c.name;
}

// Exponent form begins below 0.0001: 0.0001 stays plain while 0.00001 becomes 1e-05. 1234567 has
// seven digits, so the sixth is rounded, giving 1.23457e+06.
const FormatCase kFormatCases[] = {
    {"cx_default", 0.36f, "0.36"},
    {"cy_default", 0.1f, "0.1"},
    {"modulus_one", 1.0f, "1"},
    {"zero", 0.0f, "0"},
    {"negative", -1.5f, "-1.5"},
    {"six_digits_of_computed_cy", 0.8660254f, "0.866025"},
    {"held_value_of_0_35", 0.35f, "0.35"},
    {"small_turns_to_exponent", 0.00001f, "1e-05"},
    {"smallest_plain", 0.0001f, "0.0001"},
    {"large_turns_to_exponent", 1234567.0f, "1.23457e+06"},
};

class FloatToDialogTextTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FloatToDialogTextTest, SixSignificantDigits)
{
    const FormatCase& c = GetParam();
    EXPECT_EQ(FloatToDialogText(c.value), c.text);
}

// The generator names each instance after its case, so names must stay unique and made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, FloatToDialogTextTest, ::testing::ValuesIn(kFormatCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Any non-finite value must still give some text, and that text must be refused when read back, so
// a non-finite value cannot come back out of the dialog.
TEST(FloatToDialogTextTest, NonFiniteValuesGiveTextsThatDoNotReadBack)
{
    for (const float value : {kNaN, -kNaN, kInf, -kInf}) {
        const std::string text = FloatToDialogText(value);
        EXPECT_FALSE(text.empty());
        EXPECT_FALSE(DialogTextToFloat(text).has_value()) << text;
    }
}

struct ReadCase {
    const char* name;
    std::string text;
    bool accepted;
    float value;  // when accepted
};

void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

// Zero is accepted only from a text whose first non-blank character is 0 ("0", "00.5", "0e5").
// "-0", "+0", ".0" and "1e-400", which underflows even a double, are refused. "1e-50" is a nonzero
// double and so is accepted, then rounded to float 0.
const ReadCase kReadCases[] = {
    {"plain", "0.361", true, 0.361f},
    {"blanks_and_tabs_around", " \t -1.999\t ", true, -1.999f},
    {"zero_with_decimals", "0.000", true, 0.0f},
    {"zero", "0", true, 0.0f},
    {"leading_zeros", "00.5", true, 0.5f},
    {"zero_with_exponent", "0e5", true, 0.0f},
    {"plus_sign", "+2", true, 2.0f},
    {"exponent", "2.5E-1", true, 0.25f},
    {"exponent_with_plus", "1e+3", true, 1000.0f},
    {"point_first", ".5", true, 0.5f},
    {"point_last", "5.", true, 5.0f},
    {"six_digit_text", "0.866025", true, 0.866025f},
    {"rounds_to_single_precision", "0.1000000000001", true, 0.1f},
    // A double that is not zero but a float too small to hold: accepted,
    // rounded to 0.
    {"float_underflow", "1e-50", true, 0.0f},
    // Only the first 31 characters count: the x is the 32nd.
    {"text_cut_after_31_characters", "1                              x", true, 1.0f},
    // The 31st character still counts.
    {"letter_as_31st_character", "0.5" + std::string(27, ' ') + "x", false, 0},
    {"cut_leaves_zero_that_starts_with_0", "0.00000000000000000000000000000001", true, 0.0f},
    {"empty", "", false, 0},
    {"blanks_only", " \t ", false, 0},
    {"word", "abc", false, 0},
    {"inf", "inf", false, 0},
    {"infinity", "-infinity", false, 0},
    {"nan", "nan", false, 0},
    {"minus_nan", "-nan", false, 0},
    {"negative_zero", "-0", false, 0},
    {"plus_zero", "+0", false, 0},
    {"zero_after_point", ".0", false, 0},
    {"lone_sign", "-", false, 0},
    {"lone_point", ".", false, 0},
    {"hexadecimal", "0x10", false, 0},
    {"exponent_without_digits", "1e", false, 0},
    {"two_points", "1.2.3", false, 0},
    {"two_numbers", "1 2", false, 0},
    {"trailing_letter", "0.5x", false, 0},
    {"comma_decimal", "0,5", false, 0},
    {"newline_is_no_blank", "\n0.5", false, 0},
    {"too_large_for_a_float", "1e39", false, 0},
    {"too_large_for_a_double", "1e999", false, 0},
    {"reads_as_zero_without_leading_0", "1e-400", false, 0},
};

class DialogTextToFloatTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(DialogTextToFloatTest, ReadsOrRefuses)
{
    const ReadCase& c = GetParam();
    const auto value = DialogTextToFloat(c.text);
    ASSERT_EQ(value.has_value(), c.accepted) << '"' << c.text << '"';
    if (c.accepted) {
        EXPECT_EQ(*value, c.value);
        // EXPECT_EQ alone would pass -0.0f, since it compares equal to 0.0f; the signbit check
        // pins down that an accepted zero is positive.
        EXPECT_FALSE(std::signbit(*value) && *value == 0.0f) << "a zero accepted is never negative";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DialogTextToFloatTest, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DialogTextRoundTripTest, OpeningTextReadsBackAsTheSixDigitValue)
{
    struct {
        float opened;
        float readBack;
    } const cases[] = {
        {0.36f, 0.36f},           {0.1f, 0.1f},   {1.0f, 1.0f},
        {-1.999f, -1.999f},       {0.35f, 0.35f}, {0.8660254f, 0.866025f},
        {0.12345678f, 0.123457f}, {1e-5f, 1e-5f}, {1234567.0f, 1234570.0f},
    };
    // The reader returns the value of the six-digit text, not the opened float: 0.8660254 comes
    // back as 0.866025 and 1234567 as 1234570.
    for (const auto& c : cases) {
        const auto back = DialogTextToFloat(FloatToDialogText(c.opened));
        ASSERT_TRUE(back.has_value()) << c.opened;
        EXPECT_EQ(*back, c.readBack) << c.opened;
    }
}

struct StartCase {
    const char* name;
    float value;
    int position;
};

void PrintTo(const StartCase& c, std::ostream* os)
{
    *os << c.name;
}

const StartCase kStartCases[] = {
    {"cx_default", 0.36f, 2360},
    {"cy_default", 0.1f, 2100},
    // 0.35f is 0.3499999940...: truncated, not rounded.
    {"truncates_0_35", 0.35f, 2349},
    {"truncates_0_08", 0.08f, 2079},
    // -1.999f is -1.99899995...: truncated toward zero.
    {"truncates_toward_zero", -1.999f, 2},
    {"minus_one_and_a_half", -1.5f, 500},
    {"zero", 0.0f, 2000},
    {"negative_zero", -0.0f, 2000},
    {"upper_end", 2.0f, 4000},
    {"lower_end", -2.0f, 0},
    {"not_a_number", kNaN, 2000},
    {"negative_not_a_number", -kNaN, 2000},
};

class UpDownStartPositionTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(UpDownStartPositionTest, FromTheOpeningValue)
{
    const StartCase& c = GetParam();
    EXPECT_EQ(UpDownStartPosition(c.value), c.position);
}

INSTANTIATE_TEST_SUITE_P(Cases, UpDownStartPositionTest, ::testing::ValuesIn(kStartCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UpDownStartPositionTest, ValuesFarOutsideTheRangeStayDefined)
{
    // 2000 + 100000 = 102000, whose low 16 bits (36464) read as a signed
    // position are -29072; infinities must not reach an undefined conversion.
    EXPECT_EQ(UpDownStartPosition(100.0f), -29072);
    // Infinities and 1e30 overflow any int, so the test only asks that the result lies within a
    // signed 16-bit position rather than naming a value.
    for (const float value : {kInf, -kInf, 1e30f, -1e30f}) {
        const int position = UpDownStartPosition(value);
        EXPECT_TRUE(position >= -32768 && position <= 32767) << value;
    }
}

struct MoveCase {
    const char* name;
    UpDownScale scale;
    int position;
    const char* text;
};

void PrintTo(const MoveCase& c, std::ostream* os)
{
    *os << c.name;
}

// Centred reads a position as (position - 2000) / 1000 and Modulus as position / 1000, both with
// three decimals. So Centred 2361 gives 0.361, 1999 gives -0.001, and Modulus 1001 gives 1.001.
const MoveCase kMoveCases[] = {
    {"cx_one_click_up", UpDownScale::Centred, 2361, "0.361"},
    {"cy_one_click_up", UpDownScale::Centred, 2101, "0.101"},
    {"modulus_one_click_up", UpDownScale::Modulus, 1001, "1.001"},
    {"after_truncated_start_up", UpDownScale::Centred, 2350, "0.350"},
    {"after_truncated_start_down", UpDownScale::Centred, 2348, "0.348"},
    {"centre_has_no_sign", UpDownScale::Centred, 2000, "0.000"},
    {"just_below_centre", UpDownScale::Centred, 1999, "-0.001"},
    {"near_lower_end", UpDownScale::Centred, 1, "-1.999"},
    {"near_lower_end_up", UpDownScale::Centred, 3, "-1.997"},
    {"centred_upper_end", UpDownScale::Centred, 4000, "2.000"},
    {"centred_lower_end", UpDownScale::Centred, 0, "-2.000"},
    {"modulus_zero", UpDownScale::Modulus, 0, "0.000"},
    {"modulus_upper_end", UpDownScale::Modulus, 2000, "2.000"},
};

class UpDownTextTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(UpDownTextTest, ThreeDecimals)
{
    const MoveCase& c = GetParam();
    EXPECT_EQ(UpDownText(c.scale, c.position), c.text);
}

INSTANTIATE_TEST_SUITE_P(Cases, UpDownTextTest, ::testing::ValuesIn(kMoveCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UpDownTextTest, EveryPositionReadsBackAsItsValue)
{
    // Both whole ranges are walked; ASSERT stops at the first mismatch, so a faulty scale reports
    // one position instead of thousands.
    for (const UpDownScale scale : {UpDownScale::Centred, UpDownScale::Modulus}) {
        const UpDownRange range = UpDownRangeOf(scale);
        for (int p = range.lower; p <= range.upper; ++p) {
            const auto back = DialogTextToFloat(UpDownText(scale, p));
            ASSERT_TRUE(back.has_value()) << UpDownText(scale, p);
            // The comparison is against UpDownValue rounded to float, so text and value must agree
            // on the very float the reader produces.
            ASSERT_EQ(*back, static_cast<float>(UpDownValue(scale, p))) << UpDownText(scale, p);
        }
    }
    // Pins the upper ends, so that a change of range cannot pass the walk above unnoticed.
    EXPECT_EQ(UpDownRangeOf(UpDownScale::Centred).upper, 4000);
    EXPECT_EQ(UpDownRangeOf(UpDownScale::Modulus).upper, 2000);
}

}  // namespace
}  // namespace vexmira
