#include "engine/core/palette_file.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/fractal_state.h"

namespace vexmira {
namespace {

// 256 lines whose entry n is (n, 255 - n, n / 2), each followed by a comment.
std::string NumberedMap(const char* lineEnd = "\n")
{
    std::string text;
    for (int n = 0; n < 256; ++n)
        text += std::to_string(n) + " " + std::to_string(255 - n) + " " + std::to_string(n / 2) + "  entry " +
                std::to_string(n) + lineEnd;
    return text;
}

TEST(MapPaletteTest, LinesAreTheEntries)
{
    for (const char* lineEnd : {"\n", "\r\n"}) {
        std::vector<Rgb> colours;
        ASSERT_EQ(ReadMapPalette(NumberedMap(lineEnd), 256, colours), "");
        ASSERT_EQ(colours.size(), 256u);
        for (int n = 0; n < 256; ++n) {
            ASSERT_EQ(colours[n], (Rgb{std::uint8_t(n), std::uint8_t(255 - n), std::uint8_t(n / 2)})) << "entry " << n;
        }
    }
}

// At 511 colours, entry n sits n * 256 / 511 lines round: entry 2 is
// line 1 and 1/511 of the way to line 2; entry 510 blends line 255 into
// line 0.
TEST(MapPaletteTest, FiveHundredElevenColoursBlendNeighbouringLines)
{
    std::vector<Rgb> colours;
    ASSERT_EQ(ReadMapPalette("0 0 0\n100 200 50\n255 0 255\n", 511, colours), "");
    ASSERT_EQ(colours.size(), 511u);
    EXPECT_EQ(colours[0], (Rgb{0, 0, 0}));
    // 256 / 511 = 0.50098 of the way from line 0 to line 1.
    EXPECT_EQ(colours[1], (Rgb{50, 100, 25}));
    // Line 1 and 1 / 511 of the way to line 2.
    EXPECT_EQ(colours[2], (Rgb{100, 200, 50}));
    EXPECT_EQ(colours[3], (Rgb{178, 99, 153}));
    // Lines past the file's last are black.
    EXPECT_EQ(colours[100], (Rgb{0, 0, 0}));
}

struct BadPalette {
    const char* name;
    std::string text;
    std::string error;
};

const BadPalette kBadMaps[] = {
    {"two_numbers", "1 2 3\n4 5\n", "line 2: expected three whole numbers from 0 to 255 (R G B)"},
    {"beyond_a_byte", "1 2 256\n", "line 1: expected three whole numbers from 0 to 255 (R G B)"},
    {"negative", "1 -2 3\n", "line 1: expected three whole numbers from 0 to 255 (R G B)"},
    {"words", "red green blue\n", "line 1: expected three whole numbers from 0 to 255 (R G B)"},
    {"fraction", "1.5 2 3\n", "line 1: expected three whole numbers from 0 to 255 (R G B)"},
    {"too_many_lines", NumberedMap() + "1 2 3\n", "line 257: a palette has 256 colours at most"},
    {"empty", "", "no colours: expected lines of R G B"},
    {"blank_lines_only", "\n  \n\t\n", "no colours: expected lines of R G B"},
};

class BadMapTest : public ::testing::TestWithParam<BadPalette> {};

TEST_P(BadMapTest, OneLineSaysWhatIsWrongAndNothingChanges)
{
    std::vector<Rgb> colours{Rgb{1, 2, 3}};
    EXPECT_EQ(ReadMapPalette(GetParam().text, 256, colours), GetParam().error);
    EXPECT_EQ(colours, (std::vector<Rgb>{Rgb{1, 2, 3}}));
}

INSTANTIATE_TEST_SUITE_P(Files, BadMapTest, ::testing::ValuesIn(kBadMaps),
                         [](const auto& info) { return std::string(info.param.name); });

// Black to white through every blending type, then red to blue round the
// hue circle both ways, and a plain blend between two colours; each segment
// a tenth of the way. The two trailing numbers of newer files on the last.
const char kEveryBlending[] =
    "GIMP Gradient\r\n"
    "Name: Every blending\r\n"
    "9\r\n"
    "0.000000 0.020000 0.100000 0 0 0 1 1 1 1 1 0 0\r\n"
    "0.100000 0.125000 0.200000 0 0 0 1 1 1 1 1 1 0\r\n"
    "0.200000 0.250000 0.300000 0 0 0 1 1 1 1 1 2 0\r\n"
    "0.300000 0.350000 0.400000 0 0 0 1 1 1 1 1 3 0\r\n"
    "0.400000 0.450000 0.500000 0 0 0 1 1 1 1 1 4 0\r\n"
    "0.500000 0.550000 0.600000 0 0 0 1 1 1 1 1 5 0\r\n"
    "0.600000 0.650000 0.700000 1 0 0 1 0 0 1 1 0 1\r\n"
    "0.700000 0.750000 0.800000 1 0 0 1 0 0 1 1 0 2\r\n"
    "0.800000 0.900000 1.000000 0.2 0.4 0.6 1 0.6 0.4 0.2 0.5 0 0 0 0\r\n";

struct GradientPoint {
    const char* name;
    double t;
    double r, g, b;
};

// Worked out by hand from each type's rule, with pos the place within the
// segment and m its middle's (both 0..1 of the segment):
// linear: pos / m / 2 up to the middle, 1/2 + (pos - m) / (1 - m) / 2 after;
// curved: pos^(log 1/2 / log m); sine: (sin(-pi/2 + pi f) + 1) / 2;
// sphere increasing: sqrt(1 - (f - 1)^2); decreasing: 1 - sqrt(1 - f^2)
// (f the linear factor); step: 0 before the middle, 1 from it.
const GradientPoint kPoints[] = {
    {"linear_before_an_early_middle", 0.01, 0.25, 0.25, 0.25},
    {"linear_after_an_early_middle", 0.06, 0.75, 0.75, 0.75},
    // m = 1/4, pos = 1/2: (1/2)^(1/2).
    {"curved", 0.15, 0.7071067811865476, 0.7071067811865476, 0.7071067811865476},
    // f = 1/4: (1 - sqrt(2) / 2) / 2.
    {"sine", 0.225, 0.14644660940672624, 0.14644660940672624, 0.14644660940672624},
    // sqrt(1 - 9/16).
    {"sphere_increasing", 0.325, 0.6614378277661477, 0.6614378277661477, 0.6614378277661477},
    // 1 - sqrt(1 - 1/16).
    {"sphere_decreasing", 0.425, 0.031754163448145745, 0.031754163448145745, 0.031754163448145745},
    {"step_before_the_middle", 0.54, 0.0, 0.0, 0.0},
    {"step_after_the_middle", 0.56, 1.0, 1.0, 1.0},
    // Hue 0 to 2/3 anticlockwise: half way is 1/3, green.
    {"hue_anticlockwise", 0.65, 0.0, 1.0, 0.0},
    // Clockwise the other way round: 0 back to 2/3 through 5/6, magenta.
    {"hue_clockwise", 0.75, 1.0, 0.0, 1.0},
    {"rgb_half_way", 0.9, 0.4, 0.4, 0.4},
    {"end", 1.0, 0.6, 0.4, 0.2},
};

class GradientTest : public ::testing::TestWithParam<GradientPoint> {};

TEST_P(GradientTest, ColourIsTheTypesRule)
{
    const GradientPoint& p = GetParam();
    double rgb[3] = {-1, -1, -1};
    ASSERT_EQ(GgrColourAt(kEveryBlending, p.t, rgb), "");
    EXPECT_NEAR(rgb[0], p.r, 1e-9);
    EXPECT_NEAR(rgb[1], p.g, 1e-9);
    EXPECT_NEAR(rgb[2], p.b, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Types, GradientTest, ::testing::ValuesIn(kPoints),
                         [](const auto& info) { return std::string(info.param.name); });

// Entry n of the palette is the colour at n / 256, in bytes.
TEST(GradientPaletteTest, EntriesAreTheGradientAtTheirPlace)
{
    std::vector<Rgb> colours;
    ASSERT_EQ(ReadPaletteText(kEveryBlending, 256, colours), "");
    ASSERT_EQ(colours.size(), 256u);
    EXPECT_EQ(colours[0], (Rgb{0, 0, 0}));
    // 0.5 ends the sphere-decreasing segment: white.
    EXPECT_EQ(colours[128], (Rgb{255, 255, 255}));
    // 154 / 256 = 0.6015625, pos 1/64 of the anticlockwise hue segment:
    // hue 1/96, so green is 6/96 of full.
    EXPECT_EQ(colours[154], (Rgb{255, 16, 0}));
}

const BadPalette kBadGradients[] = {
    {"not_a_gradient", "GIMP Palette\nName: x\n", "not a GIMP gradient: the first line must be \"GIMP Gradient\""},
    {"no_count", "GIMP Gradient\nName: x\n", "line 3: expected the number of segments, from 1 to 4096"},
    {"count_zero", "GIMP Gradient\nName: x\n0\n", "line 3: expected the number of segments, from 1 to 4096"},
    {"fewer_segments", "GIMP Gradient\nName: x\n2\n0 0.5 1 0 0 0 1 1 1 1 1 0 0\n",
     "line 5: the file ends before its 2 segments"},
    {"short_segment", "GIMP Gradient\n1\n0 0.5 1 0 0 0 1 1 1 1 0\n",
     "line 3: expected a segment: left middle right, the left and right colours as R G B A from 0 to 1, the "
     "blending type and the colouring type"},
    {"middle_outside", "GIMP Gradient\n1\n0 1.5 1 0 0 0 1 1 1 1 1 0 0\n",
     "line 3: the segment's positions must be 0 <= left <= middle <= right <= 1"},
    {"overlapping", "GIMP Gradient\n2\n0 0.3 0.6 0 0 0 1 1 1 1 1 0 0\n0.5 0.7 1 0 0 0 1 1 1 1 1 0 0\n",
     "line 4: the segment starts before the one above ends"},
    {"blending_six", "GIMP Gradient\n1\n0 0.5 1 0 0 0 1 1 1 1 1 6 0\n", "line 3: the blending type must be 0 to 5"},
    {"colouring_three", "GIMP Gradient\n1\n0 0.5 1 0 0 0 1 1 1 1 1 0 3\n",
     "line 3: the colouring type must be 0, 1 or 2"},
    {"not_a_number", "GIMP Gradient\n1\n0 0.5 1 nan 0 0 1 1 1 1 1 0 0\n",
     "line 3: expected a segment: left middle right, the left and right colours as R G B A from 0 to 1, the "
     "blending type and the colouring type"},
};

class BadGradientTest : public ::testing::TestWithParam<BadPalette> {};

TEST_P(BadGradientTest, OneLineSaysWhatIsWrongAndNothingChanges)
{
    std::vector<Rgb> colours{Rgb{1, 2, 3}};
    EXPECT_EQ(ReadPaletteText(GetParam().text, 256, colours), GetParam().error);
    EXPECT_EQ(colours, (std::vector<Rgb>{Rgb{1, 2, 3}}));
}

INSTANTIATE_TEST_SUITE_P(Files, BadGradientTest, ::testing::ValuesIn(kBadGradients),
                         [](const auto& info) { return std::string(info.param.name); });

// A palette list is the colours as written, and only 256 or 511 of them in
// the exact form are taken.
TEST(PaletteListTest, ReadsBackAndRefusesOtherForms)
{
    FractalState state;
    std::vector<Rgb> colours(256);
    for (int n = 0; n < 256; ++n)
        colours[n] = Rgb{std::uint8_t(n), 0x0F, 0xF0};
    SetFilePalette(state, colours);
    const std::string text = PaletteListText(state);
    EXPECT_EQ(text.substr(0, 14), "000ff0,010ff0,");
    std::vector<Rgb> read;
    ASSERT_TRUE(ReadPaletteList(text, read));
    EXPECT_EQ(read, colours);

    std::string upper = text;
    upper[4] = 'F';
    EXPECT_TRUE(ReadPaletteList(upper, read));
    for (const std::string& bad : {text + ",", text.substr(0, text.size() - 7), "g" + text.substr(1),
                                   text.substr(0, 6) + ";" + text.substr(7), std::string()}) {
        read = {Rgb{1, 2, 3}};
        EXPECT_FALSE(ReadPaletteList(bad, read)) << bad.substr(0, 20);
        EXPECT_EQ(read, (std::vector<Rgb>{Rgb{1, 2, 3}}));
    }
}

}  // namespace
}  // namespace vexmira
