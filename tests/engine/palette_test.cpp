/*
 * Checks the 256- and 511-colour palette builders against a table of single entries mixed from
 * three base colours and an offset. It also checks that a 511 build followed by a 256 build leaves
 * the upper entries alone. Each table row sets the base colours on a fresh FractalState, runs one
 * builder, and compares one entry and entry 0.
 */
#include "engine/core/palette.h"

#include <gtest/gtest.h>

#include "engine/core/fractal_state.h"

namespace vexmira {
namespace {

struct PaletteCase {
    const char* name;
    int colours;
    Rgb base1, base2, base3;
    int offset;
    int entry;
    Rgb expected;
};

constexpr Rgb kB1{128, 0, 0};
constexpr Rgb kB2{0, 128, 0};
constexpr Rgb kB3{0, 0, 128};

// With an offset, each channel of the offset-0 entry moves up by the offset and wraps at 256:
// entry 1 of the 256 palette is {1, 128, 0}, so offset 200 gives {201, 328 mod 256 = 72, 200}.
const PaletteCase kPaletteCases[] = {
    {"p256_entry1", 256, kB1, kB2, kB3, 0, 1, {1, 128, 0}},
    {"p256_entry2", 256, kB1, kB2, kB3, 0, 2, {3, 126, 0}},
    {"p256_entry85", 256, kB1, kB2, kB3, 0, 85, {128, 1, 0}},
    {"p256_entry86", 256, kB1, kB2, kB3, 0, 86, {128, 0, 1}},
    {"p256_entry170", 256, kB1, kB2, kB3, 0, 170, {1, 0, 128}},
    {"p256_entry171", 256, kB1, kB2, kB3, 0, 171, {0, 1, 128}},
    {"p256_entry255", 256, kB1, kB2, kB3, 0, 255, {0, 128, 1}},
    {"p511_entry1", 511, kB1, kB2, kB3, 0, 1, {129, 128, 0}},
    {"p511_entry85", 511, kB1, kB2, kB3, 0, 85, {129, 1, 0}},
    {"p511_entry86", 511, kB1, kB2, kB3, 0, 86, {129, 0, 1}},
    {"p511_entry170", 511, kB1, kB2, kB3, 0, 170, {129, 0, 128}},
    {"p511_entry171", 511, kB1, kB2, kB3, 0, 171, {128, 0, 129}},
    {"p511_entry255", 511, kB1, kB2, kB3, 0, 255, {1, 0, 129}},
    {"p511_entry256", 511, kB1, kB2, kB3, 0, 256, {0, 1, 129}},
    {"p511_entry340", 511, kB1, kB2, kB3, 0, 340, {0, 128, 129}},
    {"p511_entry341", 511, kB1, kB2, kB3, 0, 341, {0, 129, 128}},
    {"p511_entry425", 511, kB1, kB2, kB3, 0, 425, {0, 129, 1}},
    {"p511_entry426", 511, kB1, kB2, kB3, 0, 426, {1, 129, 0}},
    {"p511_entry510", 511, kB1, kB2, kB3, 0, 510, {128, 129, 0}},
    // 85*255 + 1*255 = 21930, /85 = 258, stored as 258 mod 256 = 2.
    {"bright_base_wraps", 256, {255, 255, 255}, {255, 0, 0}, {0, 0, 0}, 0, 85, {2, 255, 255}},
    {"offset_200_wraps", 256, kB1, kB2, kB3, 200, 1, {201, 72, 200}},
    {"p511_offset_100_first", 511, kB1, kB2, kB3, 100, 1, {229, 228, 100}},
    {"p511_offset_100_last", 511, kB1, kB2, kB3, 100, 510, {228, 229, 100}},
};

// Lets a failing row be printed by its name rather than as the bytes of the struct.
void PrintTo(const PaletteCase& c, std::ostream* os)
{
    *os << c.name;
}

class PaletteTest : public ::testing::TestWithParam<PaletteCase> {};

TEST_P(PaletteTest, EntryHasTheMixedColour)
{
    const PaletteCase& c = GetParam();
    FractalState s;
    s.m_base1 = c.base1;
    s.m_base2 = c.base2;
    s.m_base3 = c.base3;
    // Entry 0 is blackened first so the check below shows it stays black whatever the offset.
    s.m_palette[0] = Rgb{0, 0, 0};
    // Any count other than 256 runs the 511-colour builder.
    if (c.colours == 256)
        BuildPalette256(s, c.offset);
    else
        BuildPalette511(s, c.offset);
    EXPECT_EQ(s.m_palette[c.entry], c.expected);
    EXPECT_EQ(s.m_palette[0], (Rgb{0, 0, 0})) << "entry 0 takes no offset";
}

INSTANTIATE_TEST_SUITE_P(Entries, PaletteTest, ::testing::ValuesIn(kPaletteCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PaletteSizeTest, SwitchingBackTo256KeepsTheUpperEntries)
{
    FractalState s;
    // The 511 build fills entries up to 510; the 256 build that follows must leave entry 300 as
    // this build left it.
    BuildPalette511(s, 0);
    const Rgb entry300 = s.m_palette[300];
    BuildPalette256(s, 0);
    EXPECT_EQ(s.m_palette[300], entry300);
    EXPECT_EQ(s.m_palette[511], (Rgb{0, 0, 0})) << "the 511-colour build writes nothing past entry 510";
}

}  // namespace
}  // namespace vexmira
