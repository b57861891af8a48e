/*
 * Checks how the render command reads its arguments and how it refuses bad ones. Some tests run
 * the whole command through RenderCommandTest's Run and check its exit status, its one line on
 * standard error and that the test folder stays empty. Others call ParseRenderOptions directly,
 * which writes nothing, and compare the ParseResult's options with values worked out by hand.
 * Several tables of cases each feed one parameterised test. Each table's PrintTo and name
 * generator make gtest report a case by its name.
 */
#include "cli/render_options.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/palette.h"
#include "engine/deep/decimal_text.h"
#include "engine/render/grid_renderer.h"
#include "render_test_support.h"

namespace vexmira {
namespace {

// One refused command line: its arguments with placeholders, the exit status it must give, and a
// piece of text its error line must contain.
struct BadInputCase {
    const char* name;
    std::vector<std::string> args;  // "OUT" stands for a path in the test folder
    int status;
    const char* messagePart;
};

// gtest finds this overload by argument-dependent lookup in this namespace and prints only the
// case's name for a failing parameter, not the struct's bytes.
void PrintTo(const BadInputCase& c, std::ostream* os)
{
    *os << c.name;
}

// Adds the table's case as a parameter to RenderCommandTest, which supplies the folder m_dir, Run,
// the captured m_err and FilesInDir.
class RenderBadInputTest : public RenderCommandTest, public ::testing::WithParamInterface<BadInputCase> {};

// Each refusal must give its status, mention its message, print exactly one line of printable
// text, and leave no file behind.
TEST_P(RenderBadInputTest, AnswersWithOneLineAndWritesNothing)
{
    const BadInputCase& c = GetParam();
    std::vector<std::string> args;
    // Placeholders become paths only known at run time. NODIR is a file under folders that do not
    // exist, and DIR is the test folder itself. LONGNAME is a file name of 252 'n's plus ".png",
    // 256 characters in one component, which the table expects to fail with "File name too long".
    for (const std::string& a : c.args) {
        if (a == "OUT")
            args.push_back((m_dir / "out.png").string());
        else if (a == "NODIR")
            args.push_back((m_dir / "no/such/dir/x.png").string());
        else if (a == "DIR")
            args.push_back(m_dir.string());
        else if (a == "LONGNAME")
            args.push_back((m_dir / (std::string(252, 'n') + ".png")).string());
        else
            args.push_back(a);
    }
    // Status 2 means the options were refused and status 1 that writing failed; kBadInputs expects
    // one or the other.
    EXPECT_EQ(Run(args), c.status);
    // Only a substring is checked, so a case may name just the option ("--grid") and still pass
    // whatever detail follows it.
    EXPECT_NE(m_err.find(c.messagePart), std::string::npos) << m_err;
    // The first newline must be the last character, so there is exactly one line. On an empty
    // m_err both sides are npos, so the message check above is what catches a silent failure.
    EXPECT_EQ(m_err.find('\n'), m_err.size() - 1) << "one line: " << m_err;
    // Every byte before the final newline must be at least 0x20 and not DEL. Bytes from 0x80 up
    // pass, so a C1 control sent as UTF-8 is caught only by the table expecting its escaped \xNN
    // text.
    for (std::size_t n = 0; n + 1 < m_err.size(); ++n)
        EXPECT_TRUE(static_cast<unsigned char>(m_err[n]) >= 0x20 && m_err[n] != 0x7F) << "raw control at " << n;
    // Neither a refused option nor a failed write may leave a file, not even a partly written one.
    EXPECT_TRUE(FilesInDir().empty());
}

// Status 2 cases are refused while parsing, and status 1 cases fail while writing. Several cases
// check the quoted value itself, for example "--grid=0x0" quotes only the value after '=', and
// "4\n5" appears as the four characters 4\n5. In deep_number_too_long the quoted value "0,0." plus
// 100000 threes has 4 + 100000 = 100004 characters, which the message shortens and counts. The
// cases in the precision limits name the precision to move up to, single to double and double to
// deep.
const BadInputCase kBadInputs[] = {
    {"unknown_option", {"--colour", "256", "-o", "OUT"}, 2, "unknown option '--colour'"},
    {"missing_output", {"--grid", "64x48"}, 2, "no output file"},
    {"missing_value", {"-o", "OUT", "--grid"}, 2, "--grid: missing value"},
    {"stats_format_unknown", {"--stats-format", "xml", "-o", "OUT"}, 2, "--stats-format: bad value 'xml'"},
    {"grid_malformed", {"--grid", "64by48", "-o", "OUT"}, 2, "--grid: bad value '64by48'"},
    {"grid_zero", {"--grid", "0x48", "-o", "OUT"}, 2, "--grid"},
    {"grid_too_large", {"--grid", "70000x10", "-o", "OUT"}, 2, "--grid"},
    {"grid_trailing", {"--grid", "64x48x2", "-o", "OUT"}, 2, "--grid"},
    {"c_one_number", {"--c", "0.3", "-o", "OUT"}, 2, "--c"},
    {"c_not_finite", {"--c", "nan,0", "-o", "OUT"}, 2, "--c"},
    {"c_overflow", {"--c", "1e39,0", "-o", "OUT"}, 2, "--c"},
    {"c_two_signs", {"--c", "+-1,0", "-o", "OUT"}, 2, "--c: bad value '+-1,0'"},
    {"c_underflows_in_single", {"--c", "1e-46,0", "-o", "OUT"}, 2, "1e-46 underflows to 0 in single precision"},
    {"c_underflows_in_double",
     {"--precision", "double", "--c", "0,1e-400", "-o", "OUT"},
     2,
     "1e-400 underflows to 0 in double precision"},
    {"window_squares_overflow_single",
     {"--window", "-1e20,1e20,-1,1", "-o", "OUT"},
     2,
     "its points overflow when squared in single precision"},
    {"window_squares_overflow_double",
     {"--precision", "double", "--window", "-1e200,1e200,-1e200,1e200", "-o", "OUT"},
     2,
     "its points overflow when squared in double precision"},
    {"to_squares_overflow_double",
     {"--precision", "double", "--frames", "3", "--to", "-1e160,1e160,-1,1", "-o", "OUT"},
     2,
     "--to: bad value"},
    {"equals_value_checked", {"--grid=0x0", "-o", "OUT"}, 2, "--grid: bad value '0x0'"},
    {"equals_on_a_flag", {"--stats=yes", "-o", "OUT"}, 2, "--stats: takes no value"},
    {"size_too_small", {"--size", "1x480", "-o", "OUT"}, 2, "--size: bad value '1x480'"},
    {"size_and_grid", {"--size", "640x480", "--grid", "639x479", "-o", "OUT"}, 2, "either --grid"},
    {"window_three", {"--window", "1,2,3", "-o", "OUT"}, 2, "--window"},
    {"colors_512", {"--colors", "512", "-o", "OUT"}, 2, "--colors"},
    {"base_out_of_range", {"--base2", "0,256,0", "-o", "OUT"}, 2, "--base2"},
    {"inside_negative", {"--inside", "-1,0,0", "-o", "OUT"}, 2, "--inside"},
    {"offset_too_large", {"--offset", "256", "-o", "OUT"}, 2, "--offset"},
    {"max_iter_zero", {"--max-iter", "0", "-o", "OUT"}, 2, "--max-iter"},
    {"drag_five_numbers", {"--drag", "640,480,1,2,3", "-o", "OUT"}, 2, "--drag: bad value '640,480,1,2,3'"},
    {"drag_empty_client", {"--drag", "0,480,1,2,3,4", "-o", "OUT"}, 2, "--drag"},
    {"drag_fraction", {"--drag", "640,480,1.5,2,3,4", "-o", "OUT"}, 2, "--drag"},
    {"drag_beyond_16_bits", {"--drag", "640,480,1,2,3,40000", "-o", "OUT"}, 2, "--drag"},
    {"drag_missing_value", {"-o", "OUT", "--drag"}, 2, "--drag: missing value"},
    {"threads_zero", {"--threads", "0", "-o", "OUT"}, 2, "--threads: bad value '0'"},
    {"threads_too_many", {"--threads", "257", "-o", "OUT"}, 2, "--threads"},
    {"threads_not_a_number", {"--threads", "two", "-o", "OUT"}, 2, "--threads"},
    {"unknown_extension", {"-o", "OUT.jpg"}, 2, "must end in .png, .ppm, .dzi or .exr"},
    {"window_width_overflows",
     {"--window", "-3.4e38,3.4e38,-1,1", "-o", "OUT"},
     2,
     "--window: bad value '-3.4e38,3.4e38,-1,1'"},
    {"window_height_overflows", {"--window", "-1,1,3.4e38,-3.4e38", "-o", "OUT"}, 2, "--window: bad value"},
    {"drag_makes_window_infinite",
     {"--window", "-1e15,1e15,-1,1", "--drag", "1,1,0,0,32767,1", "-o", "OUT"},
     2,
     "--drag: bad value '1,1,0,0,32767,1'"},
    {"format_unknown",
     {"--format", "jpeg", "-o", "OUT"},
     2,
     "--format: bad value 'jpeg', expected png, ppm, dzi or exr"},
    {"stdout_without_format", {"-o", "-"}, 2, "--format png|ppm"},
    // An OpenEXR file's index is filled in last: it needs a file it can seek in.
    {"exr_to_stdout", {"--format", "exr", "-o", "-"}, 2, "-o -: an OpenEXR file ends by filling in its index"},
    {"exr_to_device", {"--format", "exr", "-o", "/dev/null"}, 2, "so it needs a regular file"},
    {"exr_strip", {"--rows", "0-9", "--format", "exr", "-o", "OUT"}, 2, "--rows: strips are joined as PNG only"},
    {"output_is_a_folder", {"--format", "png", "-o", "DIR"}, 2, "is a folder"},
    {"newline_in_argument_is_escaped", {"--grid", "4\n5", "-o", "OUT"}, 2, "--grid: bad value '4\\n5'"},
    {"terminal_escape_is_escaped", {"--gr\x1b[2Jid", "4x4", "-o", "OUT"}, 2, "unknown option '--gr\\x1b[2Jid'"},
    {"c1_control_is_escaped", {"-o", "OUT\xc2\x9b.jpg"}, 2, "\\xc2\\x9b.jpg"},
    {"supersample_zero", {"--supersample", "0", "-o", "OUT"}, 2, "--supersample: bad value '0'"},
    {"supersample_nine", {"--supersample", "9", "-o", "OUT"}, 2, "--supersample: bad value '9'"},
    {"precision_unknown", {"--precision", "quad", "-o", "OUT"}, 2, "--precision: bad value 'quad'"},
    {"window_beyond_single", {"--window", "-1e39,1e39,-1,1", "-o", "OUT"}, 2, "--window: bad value"},
    {"double_window_overflows",
     {"--precision", "double", "--window", "-1.7e308,1.7e308,-1,1", "-o", "OUT"},
     2,
     "--window: bad value"},
    {"frames_one", {"--frames", "1", "--to", "0,1,0,1", "-o", "OUT"}, 2, "--frames: bad value '1'"},
    {"frames_without_to", {"--frames", "5", "-o", "OUT"}, 2, "--frames: a zoom sequence needs its last window"},
    {"to_without_frames", {"--to", "0,1,0,1", "-o", "OUT"}, 2, "--to: only for a zoom sequence"},
    {"to_three_numbers", {"--frames", "5", "--to", "0,1,0", "-o", "OUT"}, 2, "--to: bad value '0,1,0'"},
    {"to_zero_width", {"--frames", "5", "--to", "1,1,0,1", "-o", "OUT"}, 2, "widths of the same sign"},
    {"to_reversed_height", {"--frames", "5", "--to", "0,1,1,0", "-o", "OUT"}, 2, "heights of the same sign"},
    {"to_beyond_single", {"--frames", "5", "--to", "-1e39,1e39,-1,1", "-o", "OUT"}, 2, "--to: bad value"},
    {"frames_to_stdout",
     {"--frames", "5", "--to", "0,1,0,1", "--format", "png", "-o", "-"},
     2,
     "a zoom sequence writes one file per frame"},
    {"range_without_frames", {"--frame-range", "1-2", "-o", "OUT"}, 2, "--frame-range: only for a zoom sequence"},
    {"range_end_zero", {"--frames", "5", "--to", "0,1,0,1", "--frame-range", "2-0", "-o", "OUT"}, 2, "--frame-range"},
    {"range_past_the_end",
     {"--frames", "5", "--to", "0,1,0,1", "--frame-range", "6-8", "-o", "OUT"},
     2,
     "the sequence has only 5 frames"},
    {"range_backwards", {"--frames", "5", "--to", "0,1,0,1", "--frame-range", "3-2", "-o", "OUT"}, 2, "--frame-range"},
    {"range_zero", {"--frames", "5", "--to", "0,1,0,1", "--frame-range", "0-2", "-o", "OUT"}, 2, "--frame-range"},
    {"range_one_number", {"--frames", "5", "--to", "0,1,0,1", "--frame-range", "3", "-o", "OUT"}, 2, "--frame-range"},
    // The deep precision and windows by centre and size.
    {"deep_window_reversed",
     {"--precision", "deep", "--window", "1,0,0,1", "-o", "OUT"},
     2,
     "--window: bad value '1,0,0,1', the window is empty or reversed"},
    {"deep_window_empty_in_other_digits",
     {"--precision", "deep", "--window", "0,1,0.5,5e-1", "-o", "OUT"},
     2,
     "the window is empty or reversed"},
    {"deep_to_reversed",
     {"--precision", "deep", "--frames", "3", "--to", "0,1,1e-1000,0", "-o", "OUT"},
     2,
     "--to: bad value '0,1,1e-1000,0', the window is empty or reversed"},
    {"deep_number_too_long",
     {"--precision", "deep", "--c", "0,0." + std::string(100000, '3'), "-o", "OUT"},
     2,
     "33333... (100004 characters)', expected RE,IM (two numbers): more than 100000 digits"},
    {"deep_number_malformed", {"--precision", "deep", "--c", "0,1e", "-o", "OUT"}, 2, "--c: bad value '0,1e'"},
    {"deep_number_hexadecimal",
     {"--precision", "deep", "--window", "0,0x1,0,1", "-o", "OUT"},
     2,
     "--window: bad value '0,0x1,0,1'"},
    {"deep_too_deep",
     {"--precision", "deep", "--center", "0,0", "--width", "1e-999999", "-o", "OUT"},
     2,
     "too deep to compute"},
    {"centre_with_window",
     {"--center", "0,0", "--width", "1", "--window", "0,1,0,1", "-o", "OUT"},
     2,
     "--center: give the window either with --window or with --center and --width, not both"},
    {"width_zero", {"--center", "0,0", "--width", "0", "-o", "OUT"}, 2, "--width: bad value '0', expected a positive"},
    {"width_negative_deep",
     {"--precision", "deep", "--center", "0,0", "--width", "-1e-1000", "-o", "OUT"},
     2,
     "--width: bad value '-1e-1000', expected a positive number"},
    {"height_zero_double",
     {"--precision", "double", "--center", "0,0", "--width", "1", "--height", "0", "-o", "OUT"},
     2,
     "--height: bad value '0'"},
    {"width_without_centre", {"--width", "1", "-o", "OUT"}, 2, "--width: needs the window's centre"},
    {"centre_without_width", {"--center", "0,0", "-o", "OUT"}, 2, "--center: needs the window's width"},
    {"centre_one_number", {"--center", "0", "--width", "1", "-o", "OUT"}, 2, "--center: bad value '0'"},
    {"to_centre_without_frames",
     {"--to-center", "0,0", "--to-width", "1", "-o", "OUT"},
     2,
     "--to-center: only for a zoom sequence"},
    {"to_width_negative",
     {"--frames", "3", "--to-center", "0,0", "--to-width", "-2", "-o", "OUT"},
     2,
     "--to-width: bad value '-2'"},
    {"max_iter_word", {"--max-iter", "many", "-o", "OUT"}, 2, "--max-iter: bad value 'many', expected a whole number"},
    // Messages name the option typed, and say underflow where that is why.
    {"height_without_centre", {"--height", "1", "-o", "OUT"}, 2, "--height: needs the window's centre"},
    {"to_width_without_frames", {"--to-width", "1", "-o", "OUT"}, 2, "--to-width: only for a zoom sequence"},
    {"width_with_window",
     {"--window", "0,1,0,1", "--width", "1", "-o", "OUT"},
     2,
     "--width: give the window either with --window"},
    {"deep_too_deep_names_the_width",
     {"--precision", "deep", "--center", "0,0", "--width", "1e-999999", "-o", "OUT"},
     2,
     "--width: bad value '1e-999999', the window is too deep to compute"},
    {"deep_drag_too_deep",
     {"--precision", "deep", "--center", "0,0", "--width", "1e-150500", "--drag", "1000,1000,0,0,1,1", "-o", "OUT"},
     2,
     "--drag: bad value '1000,1000,0,0,1,1', the zoom makes the window too deep to compute"},
    {"deep_to_width_too_deep",
     {"--precision", "deep", "--frames", "3", "--to-center", "0,0", "--to-width", "1e-999999", "-o", "OUT"},
     2,
     "--to-width: bad value '1e-999999', the window is too deep to compute"},
    {"centre_too_far_single", {"--center", "1e30,0", "--width", "1", "-o", "OUT"}, 2, "--center: bad value '1e30,0'"},
    {"width_too_large_double",
     {"--precision", "double", "--center", "0,0", "--width", "1e300", "-o", "OUT"},
     2,
     "--width: bad value '1e300', the window is too large"},
    {"width_underflows_in_double",
     {"--precision", "double", "--center", "0,0", "--width", "1e-400", "-o", "OUT"},
     2,
     "--width: bad value '1e-400', 1e-400 underflows to 0 in double precision"},
    {"height_underflows_in_double",
     {"--precision", "double", "--center", "0,0", "--width", "1", "--height", "1e-400", "-o", "OUT"},
     2,
     "--height: bad value '1e-400', 1e-400 underflows to 0 in double precision"},
    {"centre_underflows_in_double",
     {"--precision", "double", "--center", "0,1e-400", "--width", "1", "-o", "OUT"},
     2,
     "--center: bad value '0,1e-400', 1e-400 underflows to 0 in double precision"},
    {"to_width_underflows",
     {"--precision", "double", "--frames", "3", "--to-center", "0,0", "--to-width", "1e-400", "-o", "OUT"},
     2,
     "--to-width: bad value '1e-400', 1e-400 underflows to 0 in double precision"},
    // Windows whose neighbouring grid points are one number in the chosen
    // precision, named with the precision that draws them.
    {"single_width_rounds_to_zero",
     {"--center", "0,0", "--width", "1e-50", "-o", "OUT"},
     2,
     "--width: bad value '1e-50', neighbouring points of the grid coincide in single precision, give --precision "
     "double"},
    {"single_window_rounds_to_one_column",
     {"--window", "0.5,0.5000000001,-1,1", "-o", "OUT"},
     2,
     "--window: bad value '0.5,0.5000000001,-1,1', the window is too small: neighbouring points of the grid coincide "
     "in single precision, give --precision double"},
    {"single_width_beyond_double",
     {"--center", "1,0", "--width", "1e-17", "-o", "OUT"},
     2,
     "--width: bad value '1e-17', neighbouring points of the grid coincide in single precision, give --precision "
     "deep"},
    {"double_columns_coincide",
     {"--precision", "double", "--center", "1,0", "--width", "1e-17", "-o", "OUT"},
     2,
     "--width: bad value '1e-17', neighbouring points of the grid coincide in double precision, give --precision "
     "deep"},
    {"single_sequence_goes_flat",
     {"--grid", "64x48", "--frames", "30", "--window", "-1.8,1.8,-1.0118842845973417,1.0118842845973417", "--to",
      "-0.6130525235953185,-0.6130525225953184,0.9879015790242068,0.9879015795863647", "-o", "OUT"},
     2,
     "frame 20 of 30 is too small: neighbouring points of the grid coincide in single precision, give --precision "
     "double"},
    {"double_sequence_past_double",
     {"--precision", "double", "--grid", "16x12", "--frames", "4", "--frame-range", "3-4", "--to-center", "1,0",
      "--to-width", "4e-16", "-o", "OUT"},
     2,
     "--to-width: bad value '4e-16', frame 4 of 4 is too small: neighbouring points of the grid coincide in double "
     "precision, give --precision deep"},
    // Failures to write: status 1, whatever the step that fails.
    {"unwritable_folder", {"-o", "NODIR"}, 1, "cannot write"},
    {"name_too_long", {"-o", "LONGNAME"}, 1, "File name too long"},
    {"device_full", {"--format", "ppm", "-o", "/dev/full"}, 1, "cannot write '/dev/full': No space left on device"},
};

// The generator uses each case's name as the test's name, so names must be unique and hold only
// letters, digits and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Cases, RenderBadInputTest, ::testing::ValuesIn(kBadInputs),
                         [](const auto& info) { return std::string(info.param.name); });

// Every refusal that starts with an option's name names one the user typed,
// whatever the options given together: combinations of up to three of these
// pieces, each with -o.
TEST(RenderOptionsMessageTest, NamesOnlyOptionsThatWereTyped)
{
    // Twenty pieces, mixing valid and refused values, window forms that clash, and options that
    // need a sequence. With singles, pairs and triples this gives 20 + 190 + 1140 = 1350 argument
    // lists.
    const std::vector<std::vector<std::string>> pieces = {
        {"--window", "0,1,0,1"},   {"--window", "1,0,0,1"}, {"--center", "0,0"},
        {"--center", "1e30,0"},    {"--width", "1"},        {"--width", "1e-400"},
        {"--width", "1e-999999"},  {"--height", "1"},       {"--height", "0"},
        {"--to", "0,1,0,1"},       {"--to-center", "0,0"},  {"--to-width", "1e-30"},
        {"--to-height", "2"},      {"--frames", "3"},       {"--frame-range", "2-9"},
        {"--precision", "double"}, {"--precision", "deep"}, {"--drag", "100,100,0,0,1,1"},
        {"--grid", "8x6"},         {"--size", "8x6"},
    };
    // Counts the lists that were refused with an option's name, so the closing check can show the
    // loop really tested something.
    int refused = 0;
    const auto check = [&](const std::vector<std::size_t>& chosen) {
        // Each list starts with -o so that "no output file" never hides the refusal under test.
        // ParseRenderOptions only parses, so x.png is never written.
        std::vector<std::string> args = {"-o", "x.png"};
        for (std::size_t n : chosen)
            args.insert(args.end(), pieces[n].begin(), pieces[n].end());
        const ParseResult parsed = ParseRenderOptions(args);
        // An empty error means the list was accepted. An error not starting with '-' does not
        // begin with an option's name, so there is nothing to check.
        if (parsed.error.empty() || parsed.error[0] != '-')
            return;
        ++refused;
        // The name is the text before the first ':' or space. For "--width: bad value '1e-400',
        // ..." that is "--width". With neither character present, find_first_of gives npos and the
        // whole message is taken.
        const std::string named = parsed.error.substr(0, parsed.error.find_first_of(": "));
        std::string given;
        for (const std::string& a : args)
            given += a + " ";
        // The name must be one of the arguments exactly as given. A message naming --window for a
        // window given by --center and --width would fail here.
        EXPECT_NE(std::find(args.begin(), args.end(), named), args.end()) << given << "-> " << parsed.error;
    };
    // The indices rise strictly (a < b < c), so each set of pieces is tried once and no piece
    // appears twice in one list.
    for (std::size_t a = 0; a < pieces.size(); ++a) {
        check({a});
        for (std::size_t b = a + 1; b < pieces.size(); ++b) {
            check({a, b});
            for (std::size_t c = b + 1; c < pieces.size(); ++c)
                check({a, b, c});
        }
    }
    // Over 500 of the 1350 lists must be refused; with too few the test would prove little.
    EXPECT_GT(refused, 500) << "the pieces should give many refusals";
}

// A drag in a 640x480 client from (160,120) to (480,360) spans the middle half each way. From the
// default window -1.8..1.8 by -1.2..1.2 this gives -0.9..0.9 by -0.6..0.6, and the written PPM
// must show the grid rendered directly from that window.
TEST_F(RenderCommandTest, DragZoomsThePictureAsTheViewWould)
{
    const fs::path out = m_dir / "zoom.ppm";
    ASSERT_EQ(Run({"--grid", "64x48", "--drag", "640,480,160,120,480,360", "-o", out.string()}), 0) << m_err;
    // Only the grid and window are set, so the comparison holds only if a default FractalState's
    // other fields match the command's defaults.
    FractalState s;
    s.m_nWidth = 64;
    s.m_nHeight = 48;
    s.m_xMin = -0.9f;
    s.m_xMax = 0.9f;
    s.m_yMin = -0.6f;
    s.m_yMax = 0.6f;
    GridImage grid;
    GridRenderer().Render(s, grid);
    ExpectPpmShowsGrid(ReadPpm(out), grid);
}

// A list of --drag (and --window) arguments and the single-precision window the state must hold
// after all of them are applied.
struct DragCase {
    const char* name;
    std::vector<std::string> args;
    float xMin, xMax, yMin, yMax;
};

void PrintTo(const DragCase& c, std::ostream* os)
{
    *os << c.name;
}

// The new height is two thirds of the new width, centred on the drag's middle row. In
// applied_after_window on 0..4 by 0..2, columns 0..50 of 100 give x 0..2. The height is then
// 1.3333, centred on row 25 from the top, y = 2 - 0.25 * 2 = 1.5, giving 0.8333..2.1667. In
// release_outside_counts, columns 160..800 give -0.9..2.7, and the centre at row 360 gives y -0.6,
// so -1.8..0.6.
const DragCase kDragCases[] = {
    {"one_drag", {"--drag", "640,480,160,120,480,360"}, -0.9f, 0.9f, -0.6f, 0.6f},
    {"leftward_zooms_upright", {"--drag", "640,480,480,120,160,360"}, -0.9f, 0.9f, -0.6f, 0.6f},
    // The window option comes later on the line but is applied first.
    {"applied_after_window",
     {"--drag", "100,100,0,0,50,50", "--window", "0,4,0,2"},
     0.0f,
     2.0f,
     0.833333313f,
     2.16666675f},
    {"repeated_in_order",
     {"--drag", "640,480,160,120,480,360", "--drag", "640,480,160,120,480,360"},
     -0.45f,
     0.45f,
     -0.3f,
     0.3f},
    {"press_outside_is_ignored", {"--drag", "640,480,640,0,0,0"}, -1.8f, 1.8f, -1.2f, 1.2f},
    {"release_outside_counts", {"--drag", "640,480,160,120,800,600"}, -0.9f, 2.69999981f, -1.80000007f, 0.6f},
};

// Has no fixture folder: the test only parses and writes nothing.
class RenderDragTest : public ::testing::TestWithParam<DragCase> {};

// The expected floats are compared exactly, so they must be the float results of the parser's own
// arithmetic, such as 2.69999981f.
TEST_P(RenderDragTest, WindowAfterTheDrags)
{
    const DragCase& c = GetParam();
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-o", "x.png"});
    const ParseResult parsed = ParseRenderOptions(args);
    ASSERT_EQ(parsed.error, "");
    const FractalState& s = parsed.options.state;
    EXPECT_EQ(s.m_xMin, c.xMin);
    EXPECT_EQ(s.m_xMax, c.xMax);
    EXPECT_EQ(s.m_yMin, c.yMin);
    EXPECT_EQ(s.m_yMax, c.yMax);
    // Each drag is a press followed by a release, so after parsing no drag may be left pending in
    // the state.
    EXPECT_EQ(s.m_bDragging, 0) << "the picture is drawn, so no drag may stay open";
}

INSTANTIATE_TEST_SUITE_P(Cases, RenderDragTest, ::testing::ValuesIn(kDragCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The double precision must keep digits that a float would lose, both from the text and through a
// drag's arithmetic.
TEST_F(RenderCommandTest, DoublePrecisionKeepsEveryDigitOfWindowCAndDrag)
{
    // 0.1000000000001 and 0.1000000000002 differ by 1e-13, far below a float's step near 0.1, so
    // they survive only as doubles.
    const auto parsed =
        ParseRenderOptions({"--precision", "double", "--window", "0.1000000000001,0.1000000000002,-1e-13,1e-13", "--c",
                            "-0.74364388703,0.13182590421", "-o", "x.png"});
    ASSERT_EQ(parsed.error, "");
    const Plane& plane = parsed.options.plane;
    // Exact equality: the plane must hold the nearest double to each decimal text, the same value
    // the literal gives.
    EXPECT_EQ(plane.xMin, 0.1000000000001);
    EXPECT_EQ(plane.xMax, 0.1000000000002);
    EXPECT_EQ(plane.yMin, -1e-13);
    EXPECT_EQ(plane.cx, -0.74364388703);
    EXPECT_EQ(plane.cy, 0.13182590421);
    EXPECT_EQ(parsed.options.plane.precision, Precision::Double);

    // A drag on a window narrower than a float's step still zooms, by the
    // double formulas: the middle half of a window 1e-13 wide, 5e-14 wide
    // and two thirds of that high about the drag's middle (y = 0). A float
    // step at 0.25 is 3e-8; two of a double's there are 1.1e-16.
    const auto dragged = ParseRenderOptions({"--precision", "double", "--window", "0.25,0.2500000000001,-1e-13,1e-13",
                                             "--drag", "640,480,160,120,480,360", "-o", "x.png"});
    ASSERT_EQ(dragged.error, "");
    // About two double steps near 0.25, enough to absorb rounding in the zoom formulas while far
    // finer than any float step.
    constexpr double kTwoSteps = 1.1e-16;
    // The window 0.25..0.25+1e-13 narrowed to its middle half is 0.25+2.5e-14 to 0.25+7.5e-14. The
    // height is two thirds of 5e-14, so y is ±1.6667e-14 about 0.
    EXPECT_NEAR(dragged.options.plane.xMin, 0.250000000000025, kTwoSteps);
    EXPECT_NEAR(dragged.options.plane.xMax, 0.250000000000075, kTwoSteps);
    EXPECT_NEAR(dragged.options.plane.yMin, -1.6666666666666667e-14, kTwoSteps);
    EXPECT_NEAR(dragged.options.plane.yMax, 1.6666666666666667e-14, kTwoSteps);
}

// Windows by centre and size in every precision, and the deep precision's
// numbers kept digit for digit. Expected values are decimal text; the single
// and double precisions must hold their nearest float or double.
struct WindowCase {
    // Precision the parsed plane must report. The four window edges are decimal text, and an empty
    // edge is skipped by the test.
    const char* name;
    std::vector<std::string> args;
    Precision precision;
    std::string xMin, xMax, yMin, yMax;
    // As given, or for "auto" 200 + 10 log10(3.6 / width), rounded: worked
    // out by hand for each window.
    int maxIter;
};

void PrintTo(const WindowCase& c, std::ostream* os)
{
    *os << c.name;
}

// "0." and 99999 sevens hold 100000 digits counting the leading zero. This is just within the
// limit that the case in kBadInputs with 100000 threes after the point goes past.
const std::string kLongDigits = "0." + std::string(99999, '7');
// 49 digits after the point, far more than a double holds, so only the deep precision can keep
// this centre digit for digit.
const std::string kCentreRe = "0.1234567890123456789012345678901234567890123456789";

// centre_single: centre 0.5,-0.25 and width 3 give x -1..2, and the default height of two thirds,
// 2, gives y -1.25..0.75. For the deep case, half of 3e-1000 and half of the 2e-1000 height are
// added to and taken from the centre in decimal text.
const WindowCase kWindowCases[] = {
    {"centre_single", {"--center", "0.5,-0.25", "--width", "3"}, Precision::Single, "-1", "2", "-1.25", "0.75", 200},
    {"centre_double_with_height",
     {"--precision", "double", "--center", "0.5,0.25", "--width", "0.5", "--height", "0.25"},
     Precision::Double,
     "0.25",
     "0.75",
     "0.125",
     "0.375",
     200},
    {"centre_deep_every_digit",
     {"--precision", "deep", "--center", kCentreRe + ",-0.5", "--width", "3e-1000", "--max-iter", "900"},
     Precision::Deep,
     decimal_text::Subtract(kCentreRe, "1.5e-1000"),
     decimal_text::Add(kCentreRe, "1.5e-1000"),
     decimal_text::Subtract("-0.5", "1e-1000"),
     decimal_text::Add("-0.5", "1e-1000"),
     900},
    {"deep_window_as_typed_with_100000_digits",
     {"--precision", "deep", "--window", kLongDigits + ",0.8,-1e-5000,1e-5000"},
     Precision::Deep,
     kLongDigits,
     "0.8",
     "-1e-5000",
     "1e-5000",
     222},  // width 0.0222...: 200 + 10 log10(162) = 222.1
    {"deep_defaults", {"--precision", "deep"}, Precision::Deep, "-1.8", "1.8", "-1.2", "1.2", 200},
    {"auto_in_double",
     {"--precision", "double", "--max-iter", "auto", "--window", "0,3.6e-10,0,2.4e-10"},
     Precision::Double,
     "0",
     "3.6e-10",
     "0",
     "2.4e-10",
     300},  // ten digits past 3.6
};

// Parses only, so needs no folder fixture.
class RenderWindowTest : public ::testing::TestWithParam<WindowCase> {};

// Checks the precision, the four window edges in that precision's own form, and the iteration
// limit.
TEST_P(RenderWindowTest, WindowAndLimitAsGiven)
{
    const WindowCase& c = GetParam();
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-o", "x.png"});
    const ParseResult parsed = ParseRenderOptions(args);
    ASSERT_EQ(parsed.error, "");
    const Plane& plane = parsed.options.plane;
    ASSERT_EQ(plane.precision, c.precision);
    // Three parallel arrays in the order xMin, xMax, yMin, yMax, so index n means the same edge in
    // each.
    const std::string* expected[] = {&c.xMin, &c.xMax, &c.yMin, &c.yMax};
    const double values[] = {plane.xMin, plane.xMax, plane.yMin, plane.yMax};
    const std::string* digits[] = {&plane.digits.xMin, &plane.digits.xMax, &plane.digits.yMin, &plane.digits.yMax};
    for (int n = 0; n < 4; ++n) {
        // An empty expected edge means that edge is not checked; every case in the table gives all
        // four.
        if (expected[n]->empty())
            continue;
        // Deep edges are compared as text. Double and single edges are compared with strtod or
        // strtof of the expected text, so the plane must hold exactly the nearest double or float.
        if (c.precision == Precision::Deep)
            EXPECT_EQ(*digits[n], *expected[n]) << n;
        else if (c.precision == Precision::Double)
            EXPECT_EQ(values[n], std::strtod(expected[n]->c_str(), nullptr)) << n;
        else
            EXPECT_EQ(values[n], std::strtof(expected[n]->c_str(), nullptr)) << n;
    }
    // In single precision the state that draws the picture must carry the same floats as the
    // plane.
    if (c.precision == Precision::Single) {
        EXPECT_EQ(parsed.options.state.m_xMin, plane.xMin) << "the state draws the single precision's window";
        EXPECT_EQ(parsed.options.state.m_yMax, plane.yMax);
    }
    // The state's limit is the one given, or the "auto" value worked out for the case.
    EXPECT_EQ(parsed.options.state.m_nMaxIter, c.maxIter);
}

INSTANTIATE_TEST_SUITE_P(Cases, RenderWindowTest, ::testing::ValuesIn(kWindowCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The deep window's height is two thirds of its width, rounded 50 digits
// below it; its centre is exact.
TEST(RenderDeepWindowTest, DefaultHeightIsTwoThirdsOfTheWidth)
{
    // No --height and no --max-iter: both come from the deep defaults, the height from the width
    // and the limit from "auto".
    const auto parsed = ParseRenderOptions(
        {"--precision", "deep", "--center", "0.25," + kCentreRe, "--width", "3e-1000", "-o", "x.png"});
    ASSERT_EQ(parsed.error, "");
    const DeepView& v = parsed.options.plane.digits;
    // Half the sum of the y edges gives back the 49-digit centre exactly, so rounding the edges
    // moved them both by the same amount.
    EXPECT_EQ(decimal_text::Half(decimal_text::Add(v.yMin, v.yMax)), kCentreRe);
    // Two thirds of 3e-1000 is exactly 2e-1000 here, so the difference shows no rounding.
    EXPECT_EQ(decimal_text::Subtract(v.yMax, v.yMin), "2e-1000");
    EXPECT_EQ(decimal_text::Subtract(v.xMax, v.xMin), "3e-1000");
    // With "auto" the limit is 200 + 10 log10(3.6 / 3e-1000), about 200 + 10 * 1000.08 = 10200.8,
    // above 10000.
    EXPECT_GT(parsed.options.state.m_nMaxIter, 10000) << "auto: the limit grows with the depth";
}

// A deep drag computed in decimal, with the window kept to every digit.
TEST(RenderDeepWindowTest, LeftDragGivesTheExactDecimalWindow)
{
    // The window is 3e-1000 wide from kCentreRe and 2e-1000 high from 0. Its digits lie far past
    // any double, so the drag must be computed in decimal.
    const std::string window = kCentreRe + "," + decimal_text::Add(kCentreRe, "3e-1000") + ",0,2e-1000";
    const auto parsed = ParseRenderOptions(
        {"--precision", "deep", "--window", window, "--drag", "640,480,480,120,160,360", "-o", "x.png"});
    ASSERT_EQ(parsed.error, "");
    // Columns 160..480 of 640 and, two thirds of that high, about the middle
    // of rows 120 and 360 of 480 (counted from the top): all exact decimals.
    const DeepView& v = parsed.options.plane.digits;
    // Compare checks numeric equality, so the test does not depend on how the parser writes its
    // digits. Columns 160..480 of 640 are a quarter to three quarters of 3e-1000, that is
    // +7.5e-1001 and +2.25e-1000.
    EXPECT_EQ(decimal_text::Compare(v.xMin, decimal_text::Add(kCentreRe, "7.5e-1001")), 0) << v.xMin;
    EXPECT_EQ(decimal_text::Compare(v.xMax, decimal_text::Add(kCentreRe, "2.25e-1000")), 0) << v.xMax;
    // Height two thirds of 1.5e-1000 is 1e-1000. It is centred on row 240 of 480 from the top, y =
    // 2e-1000 - 0.5 * 2e-1000 = 1e-1000, giving 5e-1001..1.5e-1000.
    EXPECT_EQ(decimal_text::Compare(v.yMin, "5e-1001"), 0) << v.yMin;
    EXPECT_EQ(decimal_text::Compare(v.yMax, "1.5e-1000"), 0) << v.yMax;
}

// FrameFileName(name, frame, count) inserts '-' and the number before the last extension of the
// file name. The number is padded to four digits, or to as many as count has: frame 7 of 12345
// becomes 00007.
TEST(FrameFileNameTest, NumberPaddedBeforeTheExtension)
{
    EXPECT_EQ(FrameFileName("zoom.png", 1, 60), "zoom-0001.png");
    // The extension keeps its case, and the folder part is left alone.
    EXPECT_EQ(FrameFileName("out/zoom.PPM", 60, 60), "out/zoom-0060.PPM");
    EXPECT_EQ(FrameFileName("zoom.png", 9999, 9999), "zoom-9999.png");
    EXPECT_EQ(FrameFileName("zoom.png", 7, 12345), "zoom-00007.png");
    // A dot in the folder name is not an extension. A name with no extension gets the number at
    // its end.
    EXPECT_EQ(FrameFileName("a.b/zoom", 3, 5), "a.b/zoom-0003");
    // A name that is only ".png" is not split at its dot, so the number is appended after it.
    EXPECT_EQ(FrameFileName(".png", 3, 5), ".png-0003");
}

// Pairs of argument lists that must give the same options: the GNU form
// --option=value, --size against the grid it stands for, and double mode's
// defaults against typing them.
struct SameOptionsCase {
    // Two argument lists, given and typed, that must parse to the same options.
    const char* name;
    std::vector<std::string> given, typed;
};

void PrintTo(const SameOptionsCase& c, std::ostream* os)
{
    *os << c.name;
}

// --size counts grid points, so 1280x720 is the grid 1279x719. The --to-center case, 0.5 wide and
// 0.25 high about 0.5,0, is the window 0.25..0.75 by -0.125..0.125. A --frame-range end past the
// sequence is clamped to its last frame, even for a number too large for any integer type.
const SameOptionsCase kSameOptions[] = {
    {"equals_form",
     {"--grid=64x48", "--c=-0.8,0.156", "--window=-1,1,-1,1", "--max-iter=50", "--frames=5", "--to=0,0.1,0,0.1",
      "--frame-range=2-3", "--format=png"},
     {"--grid", "64x48", "--c", "-0.8,0.156", "--window", "-1,1,-1,1", "--max-iter", "50", "--frames", "5", "--to",
      "0,0.1,0,0.1", "--frame-range", "2-3", "--format", "png"}},
    {"size_is_grid_plus_one", {"--size", "1280x720"}, {"--grid", "1279x719"}},
    {"double_defaults_are_typed",
     {"--precision", "double"},
     {"--precision", "double", "--c", "0.36,0.1", "--window", "-1.8,1.8,-1.2,1.2"}},
    {"deep_defaults_are_typed",
     {"--precision", "deep"},
     {"--precision", "deep", "--c", "0.36,0.1", "--window", "-1.8,1.8,-1.2,1.2", "--max-iter", "auto"}},
    {"centre_and_size_are_the_window",
     {"--precision", "deep", "--center", "0.5,0", "--width", "3"},
     {"--precision", "deep", "--window", "-1,2,-1,1"}},
    {"to_centre_and_size_are_the_to_window",
     {"--precision", "double", "--frames", "3", "--to-center", "0.5,0", "--to-width", "0.5", "--to-height", "0.25"},
     {"--precision", "double", "--frames", "3", "--to", "0.25,0.75,-0.125,0.125"}},
    {"range_end_clamped",
     {"--frames", "12", "--to", "0,1,0,1", "--frame-range", "11-20"},
     {"--frames", "12", "--to", "0,1,0,1", "--frame-range", "11-12"}},
    {"range_end_past_any_sequence",
     {"--frames", "12", "--to", "0,1,0,1", "--frame-range", "11-99999999999999999999"},
     {"--frames", "12", "--to", "0,1,0,1", "--frame-range", "11-12"}},
};

// Parses only; no run and no folder.
class SameOptionsTest : public ::testing::TestWithParam<SameOptionsCase> {};

TEST_P(SameOptionsTest, GiveTheSamePicture)
{
    // Both lists get the same -o, so any difference comes from the options under test.
    std::vector<std::string> given = GetParam().given, typed = GetParam().typed;
    given.insert(given.end(), {"-o", "x.png"});
    typed.insert(typed.end(), {"-o", "x.png"});
    const ParseResult a = ParseRenderOptions(given);
    const ParseResult b = ParseRenderOptions(typed);
    ASSERT_EQ(a.error, "");
    ASSERT_EQ(b.error, "");
    const RenderOptions& x = a.options;
    const RenderOptions& y = b.options;
    // Compares the state's grid, C, left edge and limit, and the full plane and target with their
    // operator==. The single state is checked only in these fields.
    EXPECT_EQ(x.state.m_nWidth, y.state.m_nWidth);
    EXPECT_EQ(x.state.m_nHeight, y.state.m_nHeight);
    EXPECT_EQ(x.state.m_cx, y.state.m_cx);
    EXPECT_EQ(x.state.m_xMin, y.state.m_xMin);
    EXPECT_EQ(x.state.m_nMaxIter, y.state.m_nMaxIter);
    EXPECT_TRUE(x.plane == y.plane);
    EXPECT_EQ(x.frames, y.frames);
    EXPECT_TRUE(x.target == y.target);
    // A list with "auto" and one with the value it works out to would not match here, since the
    // auto flag is compared too.
    EXPECT_EQ(x.maxIterAuto, y.maxIterAuto);
    EXPECT_EQ(x.firstFrame, y.firstFrame);
    EXPECT_EQ(x.lastFrame, y.lastFrame);
    EXPECT_EQ(x.format, y.format);
}

INSTANTIATE_TEST_SUITE_P(Cases, SameOptionsTest, ::testing::ValuesIn(kSameOptions),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vexmira
