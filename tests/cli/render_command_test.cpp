#include "cli/render_command.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cli/render_options.h"
#include "engine/escape_kernels.h"
#include "engine/grid_renderer.h"
#include "engine/palette.h"

namespace vexmira {
namespace {

namespace fs = std::filesystem;

class RenderCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("vexmira-cli-" + std::to_string(getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::permissions(m_dir, fs::perms::owner_all, ec);
        fs::remove_all(m_dir, ec);
    }

    int Run(std::vector<std::string> args)
    {
        std::ostringstream out, err;
        const int status = RunRender(args, out, err);
        m_out = out.str();
        m_err = err.str();
        return status;
    }

    std::vector<fs::path> FilesInDir() const
    {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(m_dir))
            files.push_back(entry.path());
        return files;
    }

    fs::path m_dir;
    std::string m_out, m_err;
};

struct Ppm {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

Ppm ReadPpm(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    Ppm ppm;
    in >> magic >> ppm.width >> ppm.height >> maxValue;
    in.get();
    EXPECT_EQ(magic, "P6");
    EXPECT_EQ(maxValue, 255);
    ppm.rgb.resize(std::size_t(ppm.width) * ppm.height * 3);
    in.read(reinterpret_cast<char*>(ppm.rgb.data()), std::streamsize(ppm.rgb.size()));
    EXPECT_EQ(in.gcount(), std::streamsize(ppm.rgb.size()));
    return ppm;
}

// The file's top row is grid row H and its bottom row grid row 0.
void ExpectPpmShowsGrid(const Ppm& ppm, const GridImage& grid)
{
    ASSERT_EQ(ppm.width, grid.columns);
    ASSERT_EQ(ppm.height, grid.rows);
    std::size_t differing = 0;
    for (int y = 0; y < ppm.height; ++y) {
        for (int i = 0; i < ppm.width; ++i) {
            const std::uint32_t c = grid.At(i, grid.rows - 1 - y);
            const unsigned char* p = &ppm.rgb[(std::size_t(y) * ppm.width + i) * 3];
            differing += p[0] != (c & 0xFF) || p[1] != ((c >> 8) & 0xFF) || p[2] != ((c >> 16) & 0xFF);
        }
    }
    EXPECT_EQ(differing, 0u);
}

TEST_F(RenderCommandTest, DefaultPpmHoldsThePictureTopRowFirst)
{
    const fs::path out = m_dir / "julia.ppm";
    ASSERT_EQ(Run({"-o", out.string()}), 0) << m_err;
    GridImage grid;
    GridRenderer().Render(FractalState(), grid);
    ExpectPpmShowsGrid(ReadPpm(out), grid);
    // The palette strip sits at the lower left corner of the image.
    const Ppm ppm = ReadPpm(out);
    EXPECT_EQ(ppm.width, 641);
    EXPECT_EQ(ppm.height, 481);
    EXPECT_EQ(FilesInDir().size(), 1u) << "no temporary file left behind";
}

TEST_F(RenderCommandTest, OptionsReachTheStateAndNoStripLeavesTheCornerToTheFractal)
{
    const fs::path out = m_dir / "custom.PPM";
    ASSERT_EQ(Run({"--grid",     "300x200", "--c",        "-0.8,0.4", "--window",   "1,-1,0.5,-0.5", "--colors",
                   "511",        "--base1", "10,20,30",   "--offset", "7",          "--inside",      "1,2,3",
                   "--max-iter", "50",      "--no-strip", "-o",       out.string(), "--stats"}),
              0)
        << m_err;
    FractalState s;
    s.m_nWidth = 300;
    s.m_nHeight = 200;
    s.m_cx = -0.8f;
    s.m_cy = 0.4f;
    s.m_xMin = 1.0f;
    s.m_xMax = -1.0f;
    s.m_yMin = 0.5f;
    s.m_yMax = -0.5f;
    s.m_nColors = 511;
    s.m_base1 = Rgb{10, 20, 30};
    s.m_inside = Rgb{1, 2, 3};
    s.m_nMaxIter = 50;
    BuildPalette511(s, 7);
    GridImage grid;
    GridRenderer().Render(s, grid, false);
    ExpectPpmShowsGrid(ReadPpm(out), grid);
    EXPECT_NE(m_out.find("points: 60501"), std::string::npos) << m_out;
    EXPECT_NE(m_out.find("iterations: "), std::string::npos);
}

TEST_F(RenderCommandTest, PngIsWrittenWithThePngSignature)
{
    const fs::path out = m_dir / "julia.png";
    ASSERT_EQ(Run({"--grid", "64x48", "-o", out.string()}), 0) << m_err;
    std::ifstream in(out, std::ios::binary);
    char signature[8] = {};
    in.read(signature, 8);
    EXPECT_EQ(std::string(signature, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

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
    for (const std::string& a : c.args)
        args.push_back(a == "OUT"     ? (m_dir / "out.png").string()
                       : a == "NODIR" ? (m_dir / "no/such/dir/x.png").string()
                                      : a);
    EXPECT_EQ(Run(args), c.status);
    EXPECT_NE(m_err.find(c.messagePart), std::string::npos) << m_err;
    EXPECT_EQ(m_err.find('\n'), m_err.size() - 1) << "one line: " << m_err;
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
    {"unwritable_folder", {"-o", "NODIR"}, 1, "cannot write"},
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
    {"leftward_reverses", {"--drag", "640,480,480,120,160,360"}, 0.9f, -0.9f, 0.6f, -0.6f},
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

TEST_F(RenderCommandTest, ExistingFileSurvivesAFailedRun)
{
    const fs::path out = m_dir / "keep.ppm";
    std::ofstream(out) << "precious";
    EXPECT_EQ(Run({"--grid", "bad", "-o", out.string()}), 2);
    std::ifstream in(out);
    std::string content;
    in >> content;
    EXPECT_EQ(content, "precious");
}

TEST_F(RenderCommandTest, ExecutableRunsAndReportsItsStatus)
{
    const std::string exe = VEXMIRA_RENDER_EXE;
    const fs::path out = m_dir / "exe.png";
    EXPECT_EQ(WEXITSTATUS(std::system((exe + " --grid 32x24 -o '" + out.string() + "'").c_str())), 0);
    EXPECT_TRUE(fs::exists(out));
    EXPECT_EQ(WEXITSTATUS(std::system((exe + " --bogus 2>/dev/null").c_str())), 2);
    EXPECT_EQ(WEXITSTATUS(std::system((exe + " --help >/dev/null").c_str())), 0);
}

// Decodes a whole PNG into the same shape as a PPM, for comparison.
Ppm ReadPng(const fs::path& path)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Ppm ppm;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        ADD_FAILURE() << "not a PNG: " << image.message;
        return ppm;
    }
    image.format = PNG_FORMAT_RGB;
    ppm.width = static_cast<int>(image.width);
    ppm.height = static_cast<int>(image.height);
    ppm.rgb.resize(PNG_IMAGE_SIZE(image));
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, ppm.rgb.data(), 0, nullptr)) << image.message;
    png_image_free(&image);
    return ppm;
}

// Wide enough that the picture is written in several bands.
const std::vector<std::string> kBandedGrid = {"--grid", "4100x300", "--window", "-0.5,0.5,0.3,-0.3"};

FractalState BandedState()
{
    FractalState s;
    s.m_nWidth = 4100;
    s.m_nHeight = 300;
    s.m_xMin = -0.5f;
    s.m_xMax = 0.5f;
    s.m_yMin = 0.3f;
    s.m_yMax = -0.3f;
    return s;
}

TEST_F(RenderCommandTest, BandedPictureIsWholeInBothFormatsWhateverTheThreads)
{
    GridImage grid;
    GridRenderer().Render(BandedState(), grid);
    std::vector<unsigned char> firstPpm;
    for (const char* threads : {"1", "3"}) {
        for (const char* extension : {".ppm", ".png"}) {
            const fs::path out = m_dir / (std::string("banded-") + threads + extension);
            std::vector<std::string> args = kBandedGrid;
            args.insert(args.end(), {"--threads", threads, "-o", out.string()});
            ASSERT_EQ(Run(args), 0) << m_err;
            const Ppm image = std::string(extension) == ".ppm" ? ReadPpm(out) : ReadPng(out);
            ExpectPpmShowsGrid(image, grid);
        }
    }
}

TEST_F(RenderCommandTest, ProgressLineOnlyWhenAskedOrLongOnATerminal)
{
    const std::string out = (m_dir / "p.ppm").string();
    std::ostringstream quietOut, quietErr;
    // A terminal but a render far shorter than the delay: no line.
    ASSERT_EQ(RunRender({"--grid", "64x48", "-o", out}, quietOut, quietErr, true), 0);
    EXPECT_EQ(quietErr.str(), "");
    ASSERT_EQ(Run({"--grid", "64x48", "-o", out}), 0);
    EXPECT_EQ(m_err, "");

    std::vector<std::string> args = kBandedGrid;
    args.insert(args.end(), {"--progress", "-o", out});
    ASSERT_EQ(Run(args), 0);
    EXPECT_NE(m_err.find("vexmira-render: 100%\n"), std::string::npos) << m_err;
    EXPECT_EQ(m_err.find('\r'), std::string::npos) << "no rewriting outside a terminal";

    std::ostringstream terminalOut, terminalErr;
    ASSERT_EQ(RunRender(args, terminalOut, terminalErr, true), 0);
    const std::string shown = terminalErr.str();
    EXPECT_EQ(shown.rfind("\rvexmira-render: 100%\n"), shown.size() - 22) << shown;
}

// Every kernel the processor runs writes the same file; one it cannot run,
// or an unknown name, is refused before anything is written.
TEST_F(RenderCommandTest, KernelForcedThroughTheEnvironment)
{
    const std::string exe = VEXMIRA_RENDER_EXE;
    const fs::path reference = m_dir / "auto.ppm";
    const std::string grid = " --grid 333x177 --window 0.7,-0.7,-0.5,0.5 -o ";
    ASSERT_EQ(WEXITSTATUS(std::system(("VEXMIRA_KERNEL=auto " + exe + grid + reference.string()).c_str())), 0);
    std::ifstream in(reference, std::ios::binary);
    const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    for (const EscapeKernel& kernel : AllKernels()) {
        const fs::path out = m_dir / (std::string(kernel.name) + ".ppm");
        const fs::path errFile = m_dir / "err.txt";
        const std::string command =
            std::string("VEXMIRA_KERNEL=") + kernel.name + " " + exe + grid + out.string() + " 2>" + errFile.string();
        const int status = WEXITSTATUS(std::system(command.c_str()));
        std::ifstream errIn(errFile);
        const std::string errText((std::istreambuf_iterator<char>(errIn)), std::istreambuf_iterator<char>());
        if (KernelRunsHere(kernel.id)) {
            ASSERT_EQ(status, 0) << kernel.name << ": " << errText;
            std::ifstream got(out, std::ios::binary);
            const std::string content((std::istreambuf_iterator<char>(got)), std::istreambuf_iterator<char>());
            EXPECT_TRUE(content == expected) << kernel.name << " wrote a different picture";
        } else {
            EXPECT_EQ(status, 2) << kernel.name;
            EXPECT_NE(errText.find("cannot run the " + std::string(kernel.name) + " kernel"), std::string::npos)
                << errText;
            EXPECT_FALSE(fs::exists(out));
        }
    }

    const fs::path refused = m_dir / "refused.ppm";
    const fs::path errFile = m_dir / "err.txt";
    EXPECT_EQ(WEXITSTATUS(std::system(
                  ("VEXMIRA_KERNEL=mmx " + exe + grid + refused.string() + " 2>" + errFile.string()).c_str())),
              2);
    std::ifstream errIn(errFile);
    std::string line;
    std::getline(errIn, line);
    EXPECT_EQ(line, "vexmira-render: VEXMIRA_KERNEL=mmx: unknown kernel, expected scalar, avx2, avx512 or auto");
    EXPECT_FALSE(fs::exists(refused));
}

}  // namespace
}  // namespace vexmira
