/*
 * Tests the text form of a view. ViewText of ViewOptionsOf is split by ViewTextArguments and read
 * by ReadOptionTokens into a ViewReading, which must give back the precision, each number as the
 * text written, every picture field, the supersample and the strip. Bad texts must be refused with
 * the exact message naming the option. Colouring and a file palette travel with the text, while
 * "auto" limits, numbers beyond double and output or run options are recorded in the reading and
 * leave the picture alone. The --help text must list each explained option with the limits the
 * reader enforces.
 */
#include "engine/view/view_options.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/palette_file.h"
#include "engine/view/view_text.h"
#include "tests/case_name.h"

namespace vexmira {
namespace {

// A view written as text and read back: every option of the picture must
// come back as it was written.
struct RoundTripCase {
    const char* name;
    Precision precision;
    DeepView numbers;                     // window and C, each the shortest text of its float or double
    // Applied to a default FractalState before writing; Unchanged keeps the defaults.
    void (*change)(FractalState& state);  // the picture fields that differ from the defaults
    // Written and expected back as given; the defaults here are the plain view.
    int supersample = 1;
    bool strip = true;
};

// 1000 digits after the point, far past what a double holds; xMax appends one digit, so the window
// is 4e-1000 wide.
const std::string kDeepX = "0.1" + std::string(999, '2');
const std::string kDeepC = "-0.75" + std::string(996, '1');
// The window -1.8 to 1.8 by -1.2 to 1.2 with C = 0.36 + 0.1i, shared by the cases that test
// options other than the numbers.
const DeepView kDefaultNumbers{"-1.8", "1.8", "-1.2", "1.2", "0.36", "0.1"};

void Unchanged(FractalState&) {}

// "double_digits_beyond_single" holds thirteen significant digits that a float would lose;
// "explicit_limit_in_double" also uses supersample 8, the most the reader takes.
const RoundTripCase kRoundTrips[] = {
    {"single",
     Precision::Single,
     {"-0.5", "0.25", "0.1", "0.6", "-0.8", "0.156"},
     [](FractalState& s) {
         s.m_nWidth = 800;
         s.m_nHeight = 600;
     }},
    {"double_digits_beyond_single",
     Precision::Double,
     {"0.1000000000001", "0.1000000000002", "-1e-13", "1e-13", "-0.74364388703", "0.13182590421"},
     Unchanged},
    {"deep_1000_digits",
     Precision::Deep,
     {kDeepX, kDeepX + "4", "-1e-1000", "1e-1000", kDeepC, "0.1"},
     [](FractalState& s) { s.m_nMaxIter = 10200; }},
    {"supersampled", Precision::Single, kDefaultNumbers, Unchanged, 3},
    {"without_strip", Precision::Single, kDefaultNumbers, Unchanged, 1, false},
    {"palette_and_inside_colour", Precision::Single, kDefaultNumbers,
     [](FractalState& s) {
         s.m_nColors = 511;
         s.m_nSaturation = 17;
         s.m_base1 = Rgb{9, 200, 31};
         s.m_base2 = Rgb{1, 2, 3};
         s.m_base3 = Rgb{255, 254, 253};
         s.m_inside = Rgb{0, 0, 0};
     }},
    {"explicit_limit_in_double", Precision::Double, kDefaultNumbers, [](FractalState& s) { s.m_nMaxIter = 54321; }, 8},
};

double Double(const std::string& text)
{
    // No end pointer is asked for: every case's number is valid text, and strtod gives its nearest
    // double.
    return std::strtod(text.c_str(), nullptr);
}

// The plane a case's numbers stand for: their nearest doubles, rounded to
// single precision for a single view, or the digits themselves.
Plane CasePlane(const RoundTripCase& c)
{
    const DeepView& n = c.numbers;
    // Deep keeps the digits as text, so no rounding takes place.
    if (c.precision == Precision::Deep)
        return DeepPlane(n);
    const Plane plane{Double(n.xMin), Double(n.xMax), Double(n.yMin), Double(n.yMax), Double(n.cx), Double(n.cy)};
    // Rounded to floats so the comparison with the read state's floats below is exact.
    return c.precision == Precision::Single ? ConvertPlane(plane, Precision::Single) : plane;
}

void PrintTo(const RoundTripCase& c, std::ostream* os)
{
    *os << c.name;
}

class ViewTextRoundTripTest : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(ViewTextRoundTripTest, ReadsBackWhatWasWritten)
{
    const RoundTripCase& c = GetParam();
    FractalState written;
    // Only the fields the case names differ from the defaults; the rest must come back as
    // defaults.
    c.change(written);
    const Plane plane = CasePlane(c);
    const std::string text = ViewText(ViewOptionsOf(written, plane, c.supersample, c.strip));
    ViewReading r;
    // An empty string means the text was read; otherwise it holds the refusal, and the text is
    // printed to show what was written.
    ASSERT_EQ(ReadOptionTokens(ViewTextArguments(text), r), "") << text;

    const DeepView& n = c.numbers;
    EXPECT_EQ(r.precision, c.precision);
    // The reading keeps the texts as given, so equality with the case's strings proves each number
    // was written in its shortest text.
    EXPECT_EQ(r.cText, n.cx + "," + n.cy);
    EXPECT_EQ(r.windowText, n.xMin + "," + n.xMax + "," + n.yMin + "," + n.yMax);
    if (c.precision == Precision::Single) {
        EXPECT_TRUE(PlaneOf(r.state, Precision::Single) == plane) << "the state holds the same floats";
    }
    if (c.precision == Precision::Double) {
        // The reading holds the double values in vectors; at() fails the test at once if one is
        // missing.
        const Plane read{r.windowDouble.at(0), r.windowDouble.at(1), r.windowDouble.at(2),
                         r.windowDouble.at(3), r.cDouble.at(0),      r.cDouble.at(1)};
        EXPECT_TRUE(read == plane) << "every double as written";
    }
    EXPECT_EQ(r.state.m_nWidth, written.m_nWidth);
    EXPECT_EQ(r.state.m_nHeight, written.m_nHeight);
    // Colour count and offset are compared from the reading's own fields, the offset against
    // m_nSaturation.
    EXPECT_EQ(r.colours, written.m_nColors);
    EXPECT_EQ(r.offset, written.m_nSaturation);
    EXPECT_EQ(r.state.m_base1, written.m_base1);
    EXPECT_EQ(r.state.m_base2, written.m_base2);
    EXPECT_EQ(r.state.m_base3, written.m_base3);
    EXPECT_EQ(r.state.m_inside, written.m_inside);
    EXPECT_EQ(r.state.m_nMaxIter, written.m_nMaxIter);
    // A written view always states its limit as a number, never as "auto".
    EXPECT_FALSE(r.maxIterAuto) << "a written limit is a number";
    EXPECT_EQ(r.supersample, c.supersample);
    EXPECT_EQ(r.strip, c.strip);
    EXPECT_EQ(r.outputPath, "") << "a view text says nothing of the output";
}

INSTANTIATE_TEST_SUITE_P(Views, ViewTextRoundTripTest, ::testing::ValuesIn(kRoundTrips), CaseName());

// Texts that are not a view, each refused with the message the renderer
// gives, naming the option.
struct BadTextCase {
    // Case name, used by CaseName for the test's name.
    const char* name;
    std::string text;
    // The full message expected, compared character for character.
    std::string message;
};

// The grid takes sides from 1 to 65536 and --size from 2 to 65537; a value attached with "=" is
// checked the same way; run options such as --threads, --coloring and --palette-colors are refused
// too; and a control character appears as \x1b in the message.
const BadTextCase kBadTexts[] = {
    {"grid_zero", "--grid 0x48", "--grid: bad value '0x48', expected WxH with W and H from 1 to 65536"},
    {"grid_three_sides_attached", "--grid=64x48x2",
     "--grid: bad value '64x48x2', expected WxH with W and H from 1 to 65536"},
    {"size_of_one_pixel", "--size 1x480", "--size: bad value '1x480', expected WxH with W and H from 2 to 65537"},
    {"colours_300", "--colors 300", "--colors: bad value '300', expected 256 or 511"},
    {"base_two_numbers", "--base1 1,2", "--base1: bad value '1,2', expected R,G,B from 0 to 255"},
    {"inside_beyond_a_byte", "--inside 0,0,256", "--inside: bad value '0,0,256', expected R,G,B from 0 to 255"},
    {"offset_256", "--offset 256", "--offset: bad value '256', expected a whole number from 0 to 255"},
    {"limit_zero", "--max-iter 0", "--max-iter: bad value '0', expected a whole number from 1 to 1000000, or auto"},
    {"limit_past_the_most", "--max-iter 1000001",
     "--max-iter: bad value '1000001', expected a whole number from 1 to 1000000, or auto"},
    {"supersample_nine", "--supersample 9", "--supersample: bad value '9', expected a whole number from 1 to 8"},
    {"precision_quad", "--precision quad", "--precision: bad value 'quad', expected single, double or deep"},
    {"drag_five_numbers", "--drag 640,480,1,2,3",
     "--drag: bad value '640,480,1,2,3', expected CW,CH,PX,PY,RX,RY (whole numbers, CW and CH from 1 to 32767, "
     "positions from -32768 to 32767)"},
    {"centre_one_number", "--center 0", "--center: bad value '0', expected RE,IM (two numbers)"},
    {"window_without_value", "--c 0,0 --window",
     "--window: missing value, expected XMIN,XMAX,YMIN,YMAX (four finite numbers)"},
    {"strip_flag_with_value", "--no-strip=yes", "--no-strip: takes no value"},
    {"unknown_option", "--window 0,1,0,1 --sabor fresa", "unknown option '--sabor' (see --help)"},
    {"threads_zero", "--threads 0", "--threads: bad value '0', expected a whole number from 1 to 256"},
    {"coloring_unknown", "--coloring rainbow", "--coloring: bad value 'rainbow', expected bands, smooth or distance"},
    {"palette_colors_too_few", "--palette-colors 000000,ffffff",
     "--palette-colors: bad value '000000,ffffff', expected 256 or 511 colours as rrggbb, separated by commas"},
    {"control_character_escaped",
     "--grid 4\x1b"
     "5",
     "--grid: bad value '4\\x1b5', expected WxH with W and H from 1 "
     "to 65536"},
};

void PrintTo(const BadTextCase& c, std::ostream* os)
{
    *os << c.name;
}

class ViewTextRefusalTest : public ::testing::TestWithParam<BadTextCase> {};

TEST_P(ViewTextRefusalTest, NamesTheOption)
{
    ViewReading r;
    // A refused text returns only its message, for the first bad option.
    EXPECT_EQ(ReadOptionTokens(ViewTextArguments(GetParam().text), r), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Texts, ViewTextRefusalTest, ::testing::ValuesIn(kBadTexts), CaseName());

// The colouring and a palette of the file's own colours travel with the
// view text, so that a Comment or a pasted view gives the picture without
// the file; the bands and a palette from base colours add nothing to it.
TEST(ViewTextColouringTest, ColouringAndPaletteColoursReadBack)
{
    FractalState written;
    // A default state writes neither colouring nor palette options, keeping plain view texts
    // short.
    EXPECT_EQ(ViewText(ViewOptionsOf(written, 1, true)).find("--coloring"), std::string::npos);
    EXPECT_EQ(ViewText(ViewOptionsOf(written, 1, true)).find("--palette"), std::string::npos);

    // Both palette sizes the reader accepts.
    for (const int colours : {256, 511}) {
        std::vector<Rgb> palette(static_cast<std::size_t>(colours));
        // The byte cast keeps red at n modulo 256: entry 300 gives Rgb{44, 211, 0xAB}.
        for (int n = 0; n < colours; ++n)
            palette[n] = Rgb{static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(255 - n % 256), 0xAB};
        SetFilePalette(written, palette);
        written.m_colouring = ColouringKind::Distance;
        const std::string text = ViewText(ViewOptionsOf(written, 1, true));
        EXPECT_NE(text.find("--coloring distance"), std::string::npos) << text;
        ViewReading r;
        ASSERT_EQ(ReadOptionTokens(ViewTextArguments(text), r), "");
        FractalState read = r.state;
        // The palette is rebuilt from the reading into a copy of its state before the entries are
        // compared.
        BuildReadPalette(r, read);
        EXPECT_EQ(read.m_colouring, ColouringKind::Distance);
        EXPECT_EQ(read.m_bPaletteFile, 1);
        EXPECT_EQ(read.m_nColors, colours);
        for (int n = 0; n < colours; ++n)
            ASSERT_EQ(read.m_palette[n], palette[n]) << "entry " << n;
    }
}

// "auto" is left to the caller, which can compute the limit of a window.
TEST(ViewTextReadTest, AutoLimitIsRecordedNotComputed)
{
    ViewReading r;
    // A window 1e-30 wide, where a computed limit would differ from the stored one.
    ASSERT_EQ(ReadOptionTokens(ViewTextArguments("--window 0,1e-30,0,1e-30 --max-iter auto"), r), "");
    EXPECT_TRUE(r.maxIterAuto);
    EXPECT_TRUE(r.maxIterGiven);
    // Neither flag changes the state's limit, which stays at 200.
    EXPECT_EQ(r.state.m_nMaxIter, 200) << "the limit itself is untouched";
}

// A number that only the deep precision holds is kept as text, and its
// error, naming the option, waits until the precision is known.
TEST(ViewTextReadTest, NumbersBeyondDoubleWaitForThePrecision)
{
    ViewReading r;
    // 1e-400 lies below the smallest double, which is near 4.9e-324, so it can only be held as
    // deep text.
    ASSERT_EQ(ReadOptionTokens(ViewTextArguments("--c 0,1e-400 --precision deep"), r), "");
    EXPECT_EQ(r.cText, "0,1e-400");
    // The double error is kept, not returned, and only matters if the precision turns out single
    // or double.
    EXPECT_EQ(r.doubleError, "--c: bad value '0,1e-400', 1e-400 underflows to 0 in double precision");
    EXPECT_EQ(r.precision, Precision::Deep);
}

// Options of the output and the run, which a copied command line may carry,
// leave the picture as it is.
TEST(ViewTextReadTest, OutputAndRunOptionsLeaveThePictureAlone)
{
    ViewReading r;
    // Each of these is accepted with no error, though none of them belongs to the picture.
    ASSERT_EQ(ReadOptionTokens(ViewTextArguments("-o x.png --threads 3 --frames 10 --to 0,1,0,1 --stats --progress "
                                                 "--format ppm --frame-range 2-3"),
                               r),
              "");
    const FractalState untouched;
    EXPECT_EQ(r.state.m_xMin, untouched.m_xMin);
    EXPECT_EQ(r.state.m_xMax, untouched.m_xMax);
    EXPECT_EQ(r.state.m_nWidth, untouched.m_nWidth);
    EXPECT_EQ(r.windowText, "");
    // The frame count and the --to window are still recorded for the run.
    EXPECT_EQ(r.frames, 10);
    EXPECT_EQ(r.toWindow, (std::vector<double>{0, 1, 0, 1}));
}

// Every option with an explanation appears in --help with its value's form,
// and the limits in the explanations are the limits the reader keeps.
TEST(OptionsUsageTest, ListsEveryExplainedOptionWithItsLimits)
{
    const std::string usage = OptionsUsage();
    for (const auto& rows : {PictureOptionRows(), RunOptionRows()}) {
        for (const OptionRow& row : rows) {
            if (row.help.empty())
                continue;
            // Options are listed indented by two spaces; rows without help are left out of the
            // check.
            EXPECT_NE(usage.find("  " + row.name), std::string::npos) << row.name;
        }
    }
    // The limits quoted in the help text.
    for (const char* text : {"1 to 8", "at most 1000000", "2 to 1000000", "1 to 256", "up to 100000 per number"})
        EXPECT_NE(usage.find(text), std::string::npos) << text;
    ViewReading r;
    // The top values of these limits must be accepted, so --help and the reader agree.
    EXPECT_EQ(ReadOptionTokens({"--supersample", "8", "--max-iter", "1000000", "--threads", "256"}, r), "");
}

}  // namespace
}  // namespace vexmira
