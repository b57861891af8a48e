#include "engine/core/fractal_state.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace vexmira {
namespace {

// A fresh view's palette, worked out by hand from its base colours (128, 0,
// 0), (0, 128, 0), (0, 0, 128) at offset 0: entry u of a block mixes its two
// colours as (u p + (86 - u) q) / 85; entry 0 and everything past the 255
// entries built stay black.
struct FreshEntryCase {
    const char* name;
    int entry;
    Rgb expected;
};

const FreshEntryCase kFreshEntries[] = {
    {"entry_0_black", 0, {0, 0, 0}},
    {"first_of_base1_to_base2", 1, {1, 128, 0}},
    {"middle_of_base1_to_base2", 43, {64, 64, 0}},
    {"last_of_base1_to_base2", 85, {128, 1, 0}},
    {"first_of_base3_to_base1", 86, {128, 0, 1}},
    {"last_of_base3_to_base1", 170, {1, 0, 128}},
    {"first_of_base2_to_base3", 171, {0, 1, 128}},
    {"last_of_base2_to_base3", 255, {0, 128, 1}},
    {"past_the_256_colours", 256, {0, 0, 0}},
    {"last_entry_of_the_table", kPaletteEntries - 1, {0, 0, 0}},
};

void PrintTo(const FreshEntryCase& c, std::ostream* os)
{
    *os << c.name;
}

class FreshPaletteTest : public ::testing::TestWithParam<FreshEntryCase> {};

TEST_P(FreshPaletteTest, EntryHasTheColourOfTheDefaultBases)
{
    const FreshEntryCase& c = GetParam();
    EXPECT_EQ(FractalState().m_palette[c.entry], c.expected);
}

INSTANTIATE_TEST_SUITE_P(Entries, FreshPaletteTest, ::testing::ValuesIn(kFreshEntries),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RgbTest, ColorRefLayoutIsRedLowBlueHigh)
{
    constexpr Rgb c{0x12, 0x34, 0x56};
    EXPECT_EQ(c.ToColorRef(), 0x563412u);
    EXPECT_EQ(Rgb::FromColorRef(0x563412u), c);
}

}  // namespace
}  // namespace vexmira
