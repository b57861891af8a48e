#include "cli/render_options.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/drag_zoom.h"
#include "engine/grid_renderer.h"
#include "engine/palette.h"
#include "render_test_support.h"

namespace vexmira {
namespace {

struct BadInputCase {
    const char* name;
    std::vector<std::string> args;  // "OUT" stands for a path in the test folder
    int status;
    const char* messagePart;
};

void PrintTo(const BadInputCase& c, std::ostream* os)
{
    *os << c.name;
}

class RenderBadInputTest : public RenderCommandTest, public ::testing::WithParamInterface<BadInputCase> {};

TEST_P(RenderBadInputTest, AnswersWithOneLineAndWritesNothing)
{
    const BadInputCase& c = GetParam();
    std::vector<std::string> args;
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
    EXPECT_EQ(Run(args), c.status);
    EXPECT_NE(m_err.find(c.messagePart), std::string::npos) << m_err;
    EXPECT_EQ(m_err.find('\n'), m_err.size() - 1) << "one line: " << m_err;
    for (std::size_t n = 0; n + 1 < m_err.size(); ++n)
        EXPECT_TRUE(static_cast<unsigned char>(m_err[n]) >= 0x20 && m_err[n] != 0x7F) << "raw control at " << n;
    EXPECT_TRUE(FilesInDir().empty());
}

const BadInputCase kBadInputs[] = {
    {"unknown_option", {"--colour", "256", "-o", "OUT"}, 2, "unknown option '--colour'"},
    {"missing_output", {"--grid", "64x48"}, 2, "no output file"},
    {"missing_value", {"-o", "OUT", "--grid"}, 2, "--grid: missing value"},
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
    {"unknown_extension", {"-o", "OUT.jpg"}, 2, "must end in .png or .ppm"},
    {"window_width_overflows",
     {"--window", "-3.4e38,3.4e38,-1,1", "-o", "OUT"},
     2,
     "--window: bad value '-3.4e38,3.4e38,-1,1'"},
    {"window_height_overflows", {"--window", "-1,1,3.4e38,-3.4e38", "-o", "OUT"}, 2, "--window: bad value"},
    {"drag_makes_window_infinite",
     {"--window", "-1e15,1e15,-1,1", "--drag", "1,1,0,0,32767,1", "-o", "OUT"},
     2,
     "--drag: bad value '1,1,0,0,32767,1'"},
    {"format_unknown", {"--format", "jpeg", "-o", "OUT"}, 2, "--format: bad value 'jpeg', expected png or ppm"},
    {"stdout_without_format", {"-o", "-"}, 2, "--format png|ppm"},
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
    {"range_past_the_end",
     {"--frames", "5", "--to", "0,1,0,1", "--frame-range", "6-8", "-o", "OUT"},
     2,
     "the sequence has only 5 frames"},
    {"range_backwards", {"--frames", "5", "--to", "0,1,0,1", "--frame-range", "3-2", "-o", "OUT"}, 2, "--frame-range"},
    {"range_zero", {"--frames", "5", "--to", "0,1,0,1", "--frame-range", "0-2", "-o", "OUT"}, 2, "--frame-range"},
    {"range_one_number", {"--frames", "5", "--to", "0,1,0,1", "--frame-range", "3", "-o", "OUT"}, 2, "--frame-range"},
    // Failures to write: status 1, whatever the step that fails.
    {"unwritable_folder", {"-o", "NODIR"}, 1, "cannot write"},
    {"name_too_long", {"-o", "LONGNAME"}, 1, "File name too long"},
    {"device_full", {"--format", "ppm", "-o", "/dev/full"}, 1, "cannot write '/dev/full': No space left on device"},
};

INSTANTIATE_TEST_SUITE_P(Cases, RenderBadInputTest, ::testing::ValuesIn(kBadInputs),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderCommandTest, DragZoomsThePictureAsTheViewWould)
{
    const fs::path out = m_dir / "zoom.ppm";
    ASSERT_EQ(Run({"--grid", "64x48", "--drag", "640,480,160,120,480,360", "-o", out.string()}), 0) << m_err;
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

struct DragCase {
    const char* name;
    std::vector<std::string> args;
    float xMin, xMax, yMin, yMax;
};

void PrintTo(const DragCase& c, std::ostream* os)
{
    *os << c.name;
}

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

class RenderDragTest : public ::testing::TestWithParam<DragCase> {};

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
    EXPECT_EQ(s.m_bDragging, 0) << "the picture is drawn, so no drag may stay open";
}

INSTANTIATE_TEST_SUITE_P(Cases, RenderDragTest, ::testing::ValuesIn(kDragCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderCommandTest, DoublePrecisionKeepsEveryDigitOfWindowCAndDrag)
{
    const auto parsed =
        ParseRenderOptions({"--precision", "double", "--window", "0.1000000000001,0.1000000000002,-1e-13,1e-13", "--c",
                            "-0.74364388703,0.13182590421", "-o", "x.png"});
    ASSERT_EQ(parsed.error, "");
    const DoublePlane& plane = parsed.options.plane;
    EXPECT_EQ(plane.xMin, 0.1000000000001);
    EXPECT_EQ(plane.xMax, 0.1000000000002);
    EXPECT_EQ(plane.yMin, -1e-13);
    EXPECT_EQ(plane.cx, -0.74364388703);
    EXPECT_EQ(plane.cy, 0.13182590421);
    EXPECT_TRUE(parsed.options.doublePrecision);

    // A drag on a window narrower than a float's step still zooms, by the
    // double formulas.
    const auto dragged = ParseRenderOptions({"--precision", "double", "--window", "0.25,0.2500000000001,-1e-13,1e-13",
                                             "--drag", "640,480,160,120,480,360", "-o", "x.png"});
    ASSERT_EQ(dragged.error, "");
    DoublePlane expected{0.25, 0.2500000000001, -1e-13, 1e-13, dragged.options.plane.cx, dragged.options.plane.cy};
    DoubleDrag drag;
    ASSERT_TRUE(BeginDragZoom(expected, drag, ClientSize{640, 480}, 160, 120));
    ASSERT_TRUE(EndDragZoom(expected, drag, ClientSize{640, 480}, 480, 360));
    EXPECT_EQ(dragged.options.plane.xMin, expected.xMin);
    EXPECT_EQ(dragged.options.plane.xMax, expected.xMax);
    EXPECT_EQ(dragged.options.plane.yMin, expected.yMin);
    EXPECT_EQ(dragged.options.plane.yMax, expected.yMax);
    EXPECT_LT(expected.xMax - expected.xMin, 1e-13);
}

TEST(FrameFileNameTest, NumberPaddedBeforeTheExtension)
{
    EXPECT_EQ(FrameFileName("zoom.png", 1, 60), "zoom-0001.png");
    EXPECT_EQ(FrameFileName("out/zoom.PPM", 60, 60), "out/zoom-0060.PPM");
    EXPECT_EQ(FrameFileName("zoom.png", 9999, 9999), "zoom-9999.png");
    EXPECT_EQ(FrameFileName("zoom.png", 7, 12345), "zoom-00007.png");
    EXPECT_EQ(FrameFileName("a.b/zoom", 3, 5), "a.b/zoom-0003");
    EXPECT_EQ(FrameFileName(".png", 3, 5), ".png-0003");
}

// Pairs of argument lists that must give the same options: the GNU form
// --option=value, --size against the grid it stands for, and double mode's
// defaults against typing them.
struct SameOptionsCase {
    const char* name;
    std::vector<std::string> given, typed;
};

void PrintTo(const SameOptionsCase& c, std::ostream* os)
{
    *os << c.name;
}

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
    {"range_end_clamped",
     {"--frames", "12", "--to", "0,1,0,1", "--frame-range", "11-20"},
     {"--frames", "12", "--to", "0,1,0,1", "--frame-range", "11-12"}},
};

class SameOptionsTest : public ::testing::TestWithParam<SameOptionsCase> {};

TEST_P(SameOptionsTest, GiveTheSamePicture)
{
    std::vector<std::string> given = GetParam().given, typed = GetParam().typed;
    given.insert(given.end(), {"-o", "x.png"});
    typed.insert(typed.end(), {"-o", "x.png"});
    const ParseResult a = ParseRenderOptions(given);
    const ParseResult b = ParseRenderOptions(typed);
    ASSERT_EQ(a.error, "");
    ASSERT_EQ(b.error, "");
    const RenderOptions& x = a.options;
    const RenderOptions& y = b.options;
    EXPECT_EQ(x.state.m_nWidth, y.state.m_nWidth);
    EXPECT_EQ(x.state.m_nHeight, y.state.m_nHeight);
    EXPECT_EQ(x.state.m_cx, y.state.m_cx);
    EXPECT_EQ(x.state.m_xMin, y.state.m_xMin);
    EXPECT_EQ(x.state.m_nMaxIter, y.state.m_nMaxIter);
    EXPECT_EQ(x.doublePrecision, y.doublePrecision);
    if (x.doublePrecision) {
        EXPECT_EQ(x.plane.cx, y.plane.cx);
        EXPECT_EQ(x.plane.cy, y.plane.cy);
        EXPECT_EQ(x.plane.xMin, y.plane.xMin);
        EXPECT_EQ(x.plane.yMax, y.plane.yMax);
    }
    EXPECT_EQ(x.frames, y.frames);
    EXPECT_EQ(x.target, y.target);
    EXPECT_EQ(x.firstFrame, y.firstFrame);
    EXPECT_EQ(x.lastFrame, y.lastFrame);
    EXPECT_EQ(x.format, y.format);
}

INSTANTIATE_TEST_SUITE_P(Cases, SameOptionsTest, ::testing::ValuesIn(kSameOptions),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vexmira
