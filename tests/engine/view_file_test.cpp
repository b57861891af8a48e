/*
 * Tests view files through the text the renderer writes and the reader that takes it back.
 * ViewFileText must start with the format line, put one option per line and read back through
 * ReadViewFile as exactly the tokens that ViewTextArguments gives for the same view. Malformed
 * files come back as Malformed with the faulty line, its message and no tokens. Inputs that hold
 * no view, including PNGs whose Comment is something else, come back as NoView, and a PNG whose
 * Comment is a view text reads as that view. ViewTokensKeptBefore is checked for dropping the
 * view's options that later ones replace.
 */
#include "engine/view/view_file.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/image/image_encoder.h"
#include "engine/view/view_options.h"
#include "tests/case_name.h"

namespace vexmira {
namespace {

using Kind = ViewFileReading::Kind;

// Joins with one space between tokens and none at either end, so {"--c", "0,1"} gives "--c 0,1"
// and an empty list gives an empty string; token lists are then compared as view texts.
std::string Joined(const std::vector<std::string>& tokens)
{
    std::string text;
    for (const std::string& token : tokens)
        text += (text.empty() ? "" : " ") + token;
    return text;
}

// A view in each precision, written to a file and read back: the file holds
// the view text, every digit of it, one option per line.
struct FileRoundTripCase {
    const char* name;
    ViewOptions view;
};

// xMin has 5001 digits after the point and xMax differs from it only by one more digit, the y
// bounds lie far beyond double range, and C's real part has 3002 digits, so only deep precision
// can hold the view; the limit of 10200 makes the file carry a changed limit too.
ViewOptions DeepOptions()
{
    FractalState state;
    state.m_nMaxIter = 10200;
    const std::string x = "0.1" + std::string(5000, '7');
    return ViewOptionsOf(state, DeepPlane({x, x + "3", "-1e-1000", "1e-1000", "-0.75" + std::string(3000, '1'), "1"}),
                         1, true);
}

// Changes the colour count, inside colour and grid, then asks for supersample 4 with the strip
// off.
ViewOptions ChangedSingle()
{
    FractalState state;
    state.m_nColors = 511;
    state.m_inside = Rgb{0, 0, 0};
    state.m_nWidth = 1024;
    state.m_nHeight = 768;
    return ViewOptionsOf(state, 4, false);
}

// The double case differs from its neighbour only at the thirteenth digit, past what a float
// keeps.
const FileRoundTripCase kFileRoundTrips[] = {
    {"single_default", ViewOptionsOf(FractalState{}, 1, true)},
    {"single_changed_supersampled_without_strip", ChangedSingle()},
    {"double", ViewOptionsOf(FractalState{},
                             Plane{0.1000000000001, 0.1000000000002, -1e-13, 1e-13, -0.74364388703, 0.13182590421,
                                   Precision::Double},
                             1, true)},
    {"deep_5000_digits", DeepOptions()},
};

void PrintTo(const FileRoundTripCase& c, std::ostream* os)
{
    *os << c.name;
}

class ViewFileRoundTripTest : public ::testing::TestWithParam<FileRoundTripCase> {};

TEST_P(ViewFileRoundTripTest, KeepsEveryOptionAndDigit)
{
    const std::string text = ViewFileText(GetParam().view);
    // rfind at position 0 tests only the start; the format line with its version must come first.
    ASSERT_EQ(text.rfind("vexmira-view 1\n", 0), 0u) << "the first line names the format and its version";
    // A final newline also keeps the loop below away from npos: its last find lands on size - 1,
    // where at + 1 equals size and the loop stops.
    ASSERT_EQ(text.back(), '\n');
    std::size_t lines = 0;
    // Each newline followed by more text begins a line after the first, and such a line must open
    // with "--".
    for (std::size_t at = text.find('\n'); at + 1 < text.size(); at = text.find('\n', at + 1)) {
        EXPECT_EQ(text.compare(at + 1, 2, "--"), 0) << "each line after the first starts with an option";
        ++lines;
    }
    // Values stay on their option's line, so the lines are counted against the tokens that start
    // with "--".
    const std::vector<std::string> expected = ViewTextArguments(ViewText(GetParam().view));
    std::size_t options = 0;
    for (const std::string& token : expected)
        options += token.rfind("--", 0) == 0;
    EXPECT_EQ(lines, options) << "one option per line";

    const ViewFileReading read = ReadViewFile(text);
    ASSERT_EQ(read.kind, Kind::View) << read.error;
    EXPECT_EQ(read.tokens, expected) << "the file reads back as the view text itself";
}

INSTANTIATE_TEST_SUITE_P(Views, ViewFileRoundTripTest, ::testing::ValuesIn(kFileRoundTrips), CaseName());

// Files that start as view files but cannot be read: the line at fault is
// named, with what is wrong there.
struct MalformedCase {
    // Case name, used by CaseName for the test's name.
    const char* name;
    std::string bytes;
    // Line named by the reader, counted from 1 with blank lines included; 0 when no single line is
    // at fault.
    int line;
    std::string error;
    // Spaces appended when the case runs: a file of megabytes held in the
    // table would be copied at every start of the test program.
    std::size_t spaces = 0;
};

// The valid first line that most malformed cases start from.
const std::string kHead = "vexmira-view 1\n";

const MalformedCase kMalformed[] = {
    {"newer_version", "vexmira-view 2\n--grid 640x480\n", 1, "version 2 is not known"},
    {"magic_without_version", "vexmira-view\n--grid 640x480\n", 1, "the first line must be \"vexmira-view 1\""},
    {"bad_grid", kHead + "--grid 640x480\n--grid 10x\n", 3,
     "--grid: bad value '10x', expected WxH with W and H from 1 to 65536"},
    {"two_options_on_a_line", kHead + "--grid 640x480 --c 0,1\n", 2, "one option per line"},
    {"flag_with_a_value", kHead + "--no-strip yes\n", 2, "one option per line"},
    {"run_option", kHead + "--threads 4\n", 2, "'--threads' is not an option of a view"},
    {"output_option", kHead + "-o x.png\n", 2, "'-o' is not an option of a view"},
    {"unknown_word", kHead + "\n\nventana 1,2\n", 4, "'ventana' is not an option of a view"},
    {"value_missing_at_the_end", kHead + "--c", 2, "--c: missing value, expected RE,IM (two finite numbers)"},
    {"value_read_later_with_a_control_character", kHead + "--center 0,0\n--height 1\r\r\n", 3,
     "'1\\x0d' is not a value"},
    {"option_for_a_value", kHead + "--center 0,0\n--height --width\n", 3, "'--width' is not a value"},
    {"control_character",
     kHead + "--colors 2\x01"
             "56\n",
     2, "--colors: bad value '2\\x0156', expected 256 or 511"},
    {"three_numbers_for_c", kHead + "--c 0,1,2\n", 2, "--c: bad value '0,1,2', expected RE,IM (two finite numbers)"},
    {"window_word", kHead + "--precision deep\n--window 0,1,0,uno\n", 3,
     "--window: bad value '0,1,0,uno', expected XMIN,XMAX,YMIN,YMAX (four finite numbers)"},
    {"too_large", kHead, 0, "the file is larger than a view can be", kMaxViewFileBytes},
};

void PrintTo(const MalformedCase& c, std::ostream* os)
{
    *os << c.name;
}

class ViewFileMalformedTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(ViewFileMalformedTest, NamesTheLine)
{
    std::string bytes = GetParam().bytes;
    // Padding made here rather than in the table, as the field's comment says.
    bytes.append(GetParam().spaces, ' ');
    const ViewFileReading read = ReadViewFile(bytes);
    EXPECT_EQ(read.kind, Kind::Malformed);
    EXPECT_EQ(read.line, GetParam().line);
    EXPECT_EQ(read.error, GetParam().error);
    // A refused file gives no tokens at all, not the ones read before the fault.
    EXPECT_TRUE(read.tokens.empty());
}

INSTANTIATE_TEST_SUITE_P(Files, ViewFileMalformedTest, ::testing::ValuesIn(kMalformed), CaseName());

// A PNG of the renderer's, its Comment written by the encoder.
std::string Png(const std::string& comment)
{
    // A 2 by 2 PNG, so the only text it can carry is the Comment given.
    auto encoder = ImageEncoder::Create(ImageFormat::Png, 2, 2, comment);
    const std::uint32_t colours[4] = {0, 0xFF, 0xFF00, 0xFF0000};
    std::vector<std::uint8_t> bytes;
    // Runs each task in order on the calling thread, so encoding needs no pool.
    const TaskRunner inline_ = [](int count, const std::function<void(int)>& task) {
        for (int n = 0; n < count; ++n)
            task(n);
    };
    EXPECT_TRUE(encoder->EncodeBand(colours, 2, inline_, bytes));
    return std::string(bytes.begin(), bytes.end());
}

// Empty input, plain text, a first line that only begins like the magic word, the bare PNG
// signature, and PNGs without a comment or with a comment that is no readable view all give
// NoView.
TEST(ViewFileReadTest, FilesWithoutAViewHoldNone)
{
    for (const std::string& bytes :
         {std::string(), std::string("plano de la casa\n"), std::string("vexmira-viewer\n"),
          std::string("\x89PNG\r\n\x1a\n", 8), Png({}), Png("una foto de vacaciones"), Png("--grid 2x2 -o salida.png"),
          // Read as a whole, this C waits for the precision; on
          // its own line of a view file it is no number at all.
          Png("--grid 64x48 --c -0.8,0.'56 --window -1.8,1.8,-1.2,1.2"),
          // A Comment with a line break or a NUL: the program writes one line.
          Png("--grid 64x48 --c 0,1 --width 1\n--c"), Png(std::string("--grid 64x48 --width 1\0x", 24)),
          // An option where a value belongs.
          Png("--grid 64x48 --c 0,1 --center 0,0 --height --width 1")}) {
        const ViewFileReading read = ReadViewFile(bytes);
        EXPECT_EQ(read.kind, Kind::NoView) << bytes.substr(0, 40);
        EXPECT_TRUE(read.tokens.empty());
    }
}

// A view text of thousands of digits goes into the Comment and comes back whole, both through
// PngComment and as the tokens of ReadViewFile.
TEST(ViewFileReadTest, ReadsThePngComment)
{
    const std::string text = ViewText(DeepOptions());
    const std::string png = Png(text);
    EXPECT_EQ(PngComment(png), text);
    const ViewFileReading read = ReadViewFile(png);
    ASSERT_EQ(read.kind, Kind::View);
    EXPECT_EQ(Joined(read.tokens), text);
    // Sixty bytes end inside the file, so the Comment chunk is incomplete and yields an empty
    // string.
    EXPECT_EQ(PngComment(png.substr(0, 60)), "") << "a cut chunk is no comment";
}

TEST(ViewFileReadTest, WindowsLineEndsAndBlankLinesRead)
{
    // CR LF ends and blank lines are skipped, and "--c=0,1" stays one token with its value
    // attached.
    const ViewFileReading read = ReadViewFile("vexmira-view 1\r\n\r\n--grid 800x600\r\n--no-strip\r\n--c=0,1\r\n");
    ASSERT_EQ(read.kind, Kind::View) << read.error;
    EXPECT_EQ(read.tokens, (std::vector<std::string>{"--grid", "800x600", "--no-strip", "--c=0,1"}));
}

// Options given after --view replace the view's own: the same option, or
// another way of giving the same thing.
TEST(ViewFileReadTest, LaterOptionsReplaceTheViews)
{
    // A deep view that gives every option the cases below replace.
    const std::vector<std::string> view = {"--grid",   "640x480", "--precision", "deep",       "--c", "0,1",
                                           "--window", "0,1,0,1", "--no-strip",  "--max-iter", "500"};
    // Each later list with the view text left once the replaced options are dropped: "-o" changes
    // nothing of the picture, "--size" drops "--grid", "--center" with "--width" drop "--window",
    // and "--max-iter auto" and "--no-strip" drop their own kind even when the later value
    // differs.
    struct {
        std::vector<std::string> later;
        std::string kept;
    } const cases[] = {
        {{}, Joined(view)},
        {{"-o", "x.png"}, Joined(view)},
        {{"--size", "4000x3000"}, "--precision deep --c 0,1 --window 0,1,0,1 --no-strip --max-iter 500"},
        {{"--center=0,0", "--width", "1e-5"}, "--grid 640x480 --precision deep --c 0,1 --no-strip --max-iter 500"},
        {{"--max-iter", "auto", "--no-strip"}, "--grid 640x480 --precision deep --c 0,1 --window 0,1,0,1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Joined(ViewTokensKeptBefore(view, c.later)), c.kept) << Joined(c.later);
}

}  // namespace
}  // namespace vexmira
