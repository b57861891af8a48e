/*
 * Checks the command-line renderer: RunRender is called in process with its streams captured, and
 * its files are compared pixel by pixel with what GridRenderer draws for the same state. A
 * parameterised table checks that every bad option or failed write gives one escaped line on
 * stderr, the right status and no file. Other cases fork the built executable through Spawn to set
 * file size limits, send signals or read stdout and stderr through pipes. The remaining tests
 * cover drags, file modes, symbolic links, long names, thread count, forced kernels, banded
 * output, progress lines, double precision and zoom sequences. Each test works in its own folder
 * made by the fixture.
 */
#include "cli/render_command.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cli/render_options.h"
#include "engine/drag_zoom.h"
#include "engine/escape_kernels.h"
#include "engine/grid_renderer.h"
#include "engine/palette.h"

namespace vexmira {
namespace {

namespace fs = std::filesystem;

// Each test gets a folder named after the process id and the test, so concurrent test programs and
// consecutive tests never share files.
class RenderCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("vexmira-cli-" + std::to_string(getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Anything left from an earlier run with the same name is wiped, because several tests
        // expect the folder to hold only what the run wrote.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override
    {
        std::error_code ec;
        // The owner gets full permissions back before deletion so remove_all can descend; errors
        // go to ec instead of throwing during teardown.
        fs::permissions(m_dir, fs::perms::owner_all, ec);
        fs::remove_all(m_dir, ec);
    }

    // Runs the command in this process and keeps stdout in m_out and stderr in m_err for the
    // assertions; the return value is the exit status.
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

// The pixels are three bytes each, red first, rows stored from the top of the file downwards.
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
    // Consumes the single whitespace byte after the maximum value; without it the first red byte
    // would be lost and every pixel shifted.
    in.get();
    EXPECT_EQ(magic, "P6");
    EXPECT_EQ(maxValue, 255);
    ppm.rgb.resize(std::size_t(ppm.width) * ppm.height * 3);
    in.read(reinterpret_cast<char*>(ppm.rgb.data()), std::streamsize(ppm.rgb.size()));
    // A short read means the file holds fewer pixel bytes than its header promises.
    EXPECT_EQ(in.gcount(), std::streamsize(ppm.rgb.size()));
    return ppm;
}

// The file's top row is grid row H and its bottom row grid row 0.
void ExpectPpmShowsGrid(const Ppm& ppm, const GridImage& grid)
{
    // A size mismatch stops here, since the indexing below assumes equal sizes.
    ASSERT_EQ(ppm.width, grid.columns);
    ASSERT_EQ(ppm.height, grid.rows);
    std::size_t differing = 0;
    for (int y = 0; y < ppm.height; ++y) {
        for (int i = 0; i < ppm.width; ++i) {
            // Flips vertically: the file's row y is grid row rows-1-y, so file row 0 shows the top
            // grid row.
            const std::uint32_t c = grid.At(i, grid.rows - 1 - y);
            const unsigned char* p = &ppm.rgb[(std::size_t(y) * ppm.width + i) * 3];
            // Counts mismatches instead of failing once per pixel; the packed colour keeps red in
            // bits 0-7, green in 8-15 and blue in 16-23, so 0x302010 must appear as bytes 0x10,
            // 0x20, 0x30.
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
    // The reference picture comes from the default state, the same one the command uses with no
    // options.
    GridRenderer().Render(FractalState(), grid);
    ExpectPpmShowsGrid(ReadPpm(out), grid);
    // The palette strip sits at the lower left corner of the image.
    const Ppm ppm = ReadPpm(out);
    // A 640 by 480 grid has one more point than cells each way, hence 641 by 481 pixels.
    EXPECT_EQ(ppm.width, 641);
    EXPECT_EQ(ppm.height, 481);
    // Only the picture remains in the folder, so the temporary file is gone.
    EXPECT_EQ(FilesInDir().size(), 1u) << "no temporary file left behind";
}

TEST_F(RenderCommandTest, OptionsReachTheStateAndNoStripLeavesTheCornerToTheFractal)
{
    // The extension is matched without regard to case.
    const fs::path out = m_dir / "custom.PPM";
    // The window is given with minimum above maximum on both axes; the expected state below stores
    // the bounds in that same reversed order.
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
    // The palette is rebuilt as the command should build it from --colors 511 and --offset 7.
    BuildPalette511(s, 7);
    GridImage grid;
    // Drawn with false where the default test passes nothing, matching the --no-strip run.
    GridRenderer().Render(s, grid, false);
    ExpectPpmShowsGrid(ReadPpm(out), grid);
    // A 300 by 200 grid has 301 × 201 = 60501 points.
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
    // The first eight bytes must equal the PNG signature.
    EXPECT_EQ(std::string(signature, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

struct BadInputCase {
    const char* name;
    // Arguments also use the placeholders NODIR, DIR and LONGNAME, replaced in the test below.
    std::vector<std::string> args;  // "OUT" stands for a path in the test folder
    int status;
    // Only a substring of the message is required, so cases can check just the option name.
    const char* messagePart;
};

void PrintTo(const BadInputCase& c, std::ostream* os)
{
    *os << c.name;
}

class RenderBadInputTest : public RenderCommandTest, public ::testing::WithParamInterface<BadInputCase> {};

// Any bad argument or failed write must yield the expected status, one printable line on stderr
// and an empty folder.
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
    // The first newline must also be the last byte, so the message is a single line.
    EXPECT_EQ(m_err.find('\n'), m_err.size() - 1) << "one line: " << m_err;
    // Every byte except the final newline is at least 0x20 and not 0x7F, so control characters in
    // arguments must come out escaped, as the escape cases show.
    for (std::size_t n = 0; n + 1 < m_err.size(); ++n)
        EXPECT_TRUE(static_cast<unsigned char>(m_err[n]) >= 0x20 && m_err[n] != 0x7F) << "raw control at " << n;
    // Nothing may be written, not even a temporary file.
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
    {"window_width_overflows",
     {"--window", "-3.4e38,3.4e38,-1,1", "-o", "OUT"},
     2,
     "--window: bad value '-3.4e38,3.4e38,-1,1'"},
    {"window_height_overflows", {"--window", "-1,1,3.4e38,-3.4e38", "-o", "OUT"}, 2, "--window: bad value"},
    {"drag_makes_window_infinite",
     {"--window", "-1e37,1e37,-1,1", "--drag", "1,1,0,0,32767,1", "-o", "OUT"},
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
     {"--frames", "5", "--to", "0,1,0,1", "--frame-range", "4-6", "-o", "OUT"},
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

// Each case runs under its own name, so a failure names the case.
INSTANTIATE_TEST_SUITE_P(Cases, RenderBadInputTest, ::testing::ValuesIn(kBadInputs),
                         [](const auto& info) { return std::string(info.param.name); });

// In a 640 by 480 client the drag from (160,120) to (480,360) covers the middle half both ways, so
// the default window of -1.8..1.8 by -1.2..1.2 becomes -0.9..0.9 by -0.6..0.6, which the reference
// state sets directly.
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

// Only the parser runs here; the bounds are compared exactly as floats, so the expected values
// carry their float rounding.
TEST_P(RenderDragTest, WindowAfterTheDrags)
{
    const DragCase& c = GetParam();
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-o", "x.png"});
    // "x.png" is never written, because nothing is rendered.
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

// Runs the executable with args; before it starts, prepare() runs in the
// child (limits, signal dispositions). Its stderr is readable from errFd
// when asked for, else it goes to errPath.
struct Child {
    // Stays -1 when the pipe or the fork fails.
    pid_t pid = -1;
    // Holds the read end of the stderr pipe, or -1 when stderr goes to a file.
    int errFd = -1;
};

Child Spawn(const std::vector<std::string>& args, const std::function<void()>& prepare, bool pipeErr,
            const fs::path& errPath = "/dev/null")
{
    // With pipeErr the child writes into fds[1] and the parent reads fds[0].
    int fds[2] = {-1, -1};
    if (pipeErr && pipe(fds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        const int err = pipeErr ? fds[1] : open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // stderr is redirected before prepare, so anything prepare sets up already writes to the
        // chosen place.
        dup2(err, STDERR_FILENO);
        // prepare runs in the child just before execv; limits and ignored signal dispositions
        // carry across exec, which is what the tests depend on.
        if (prepare)
            prepare();
        std::vector<char*> argv;
        std::string exe = VEXMIRA_RENDER_EXE;
        argv.push_back(exe.data());
        // execv takes non-const char pointers, so the arguments are copied into strings the child
        // may pass as writable.
        std::vector<std::string> copies = args;
        for (std::string& a : copies)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        // Reached only if execv fails; _exit keeps the child from running the test program's exit
        // handlers and destructors.
        _exit(127);
    }
    // The parent closes its copy of the write end; otherwise ReadAll would never see end of file
    // after the child exits.
    if (pipeErr)
        close(fds[1]);
    return {pid, pipeErr ? fds[0] : -1};
}

int WaitStatus(pid_t pid)
{
    int status = 0;
    waitpid(pid, &status, 0);
    // A death by signal maps to 1000 plus the signal number, apart from any exit status: an
    // unhandled SIGTERM gives 1015, whereas a handler that exits with 128 + 15 gives 143.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

std::string ReadAll(int fd)
{
    std::string text;
    char buffer[4096];
    ssize_t n;
    // Reads until end of file or an error; a read error ends the text early without notice.
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

std::string FileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The file size limit makes the writes fail part-way through the picture,
// after the temporary file was made and filled for a while.
TEST_F(RenderCommandTest, ExistingFileSurvivesAFailedRun)
{
    for (const char* name : {"keep.ppm", "keep.png"}) {
        const fs::path out = m_dir / name;
        std::ofstream(out) << "precious";
        const fs::path errFile = m_dir / "err.txt";
        const Child child = Spawn(
            {"--grid", "2000x1500", "-o", out.string()},
            [] {
                // With SIGXFSZ ignored, passing the size limit makes write fail with EFBIG, "File
                // too large", instead of killing the child.
                signal(SIGXFSZ, SIG_IGN);
                // 200000 bytes is far below a 2000 by 1500 picture, over nine million bytes as
                // PPM, so the writes fail part-way through.
                const rlimit limit{200000, 200000};
                setrlimit(RLIMIT_FSIZE, &limit);
            },
            false, errFile);
        EXPECT_EQ(WaitStatus(child.pid), 1) << name;
        const std::string message = FileText(errFile);
        EXPECT_EQ(message, "vexmira-render: cannot write '" + out.string() + "': File too large\n");
        // The existing file must keep its old contents after the failed write.
        EXPECT_EQ(FileText(out), "precious");
        // The error file is removed first, so the listing can show only the kept picture.
        fs::remove(errFile);
        EXPECT_EQ(FilesInDir(), std::vector<fs::path>{out}) << "no temporary file left behind";
        fs::remove(out);
    }
}

// A render long enough to be interrupted part-way: the first progress line
// shows the temporary file is being written.
class RenderInterruptTest : public RenderCommandTest, public ::testing::WithParamInterface<int> {};

// The signal must arrive while the picture is being written, and the process must then exit with
// 128 plus the signal number after saying which signal stopped it.
TEST_P(RenderInterruptTest, LeavesTheOldFileAndNoTemporaryFile)
{
    const int signal = GetParam();
    const fs::path out = m_dir / "keep.ppm";
    std::ofstream(out) << "precious";
    // A 6000 by 6000 grid at 2000 iterations on two threads lasts long enough for the first
    // progress line to come well before the end.
    const Child child =
        Spawn({"--grid", "6000x6000", "--max-iter", "2000", "--threads", "2", "--progress", "-o", out.string()},
              nullptr, true);
    ASSERT_GT(child.pid, 0);
    std::string shown;
    char c;
    // Reads one byte at a time up to the first newline, so the signal is sent right after that
    // line appears.
    while (read(child.errFd, &c, 1) == 1 && c != '\n')
        shown += c;
    ASSERT_EQ(shown.rfind("vexmira-render: ", 0), 0u) << shown;
    // A first line of 100% would mean the render ended before the signal and the test would prove
    // nothing.
    ASSERT_NE(shown, "vexmira-render: 100%") << "the render must still be running";
    kill(child.pid, signal);
    const std::string rest = ReadAll(child.errFd);
    close(child.errFd);
    // A normal exit with 128 plus the signal shows that a handler ran; death by the signal itself
    // would give 1000 plus the signal.
    EXPECT_EQ(WaitStatus(child.pid), 128 + signal);
    // sigabbrev_np gives the name without its "SIG" prefix, for example "INT" for SIGINT.
    EXPECT_NE(rest.find(std::string("vexmira-render: interrupted by SIG") + sigabbrev_np(signal) + "\n"),
              std::string::npos)
        << rest;
    EXPECT_EQ(FileText(out), "precious");
    EXPECT_EQ(FilesInDir(), std::vector<fs::path>{out});
}

INSTANTIATE_TEST_SUITE_P(Signals, RenderInterruptTest, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// Writing through a link must replace the file the link points to and leave the link itself in
// place.
TEST_F(RenderCommandTest, SymbolicLinkGetsItsTargetReplaced)
{
    fs::create_directories(m_dir / "pictures");
    const fs::path target = m_dir / "pictures" / "julia.png";
    std::ofstream(target) << "old";
    // A relative link, resolved from the link's own folder.
    fs::create_symlink("pictures/julia.png", m_dir / "link.png");
    ASSERT_EQ(Run({"--grid", "64x48", "-o", (m_dir / "link.png").string()}), 0) << m_err;
    EXPECT_TRUE(fs::is_symlink(m_dir / "link.png"));
    // Bytes 1 to 3 of a PNG file are the letters "PNG".
    EXPECT_EQ(FileText(target).substr(1, 3), "PNG");
    // The first entry of the target's folder must be the target itself.
    EXPECT_EQ(fs::directory_iterator(m_dir / "pictures")->path(), target) << "nothing else in the folder";

    // A dangling link names the file to create.
    fs::create_symlink("pictures/new.ppm", m_dir / "dangling.ppm");
    // A link whose target does not exist yet makes the command create that target.
    ASSERT_EQ(Run({"--grid", "64x48", "-o", (m_dir / "dangling.ppm").string()}), 0) << m_err;
    EXPECT_TRUE(fs::is_symlink(m_dir / "dangling.ppm"));
    EXPECT_EQ(FileText(m_dir / "pictures" / "new.ppm").substr(0, 2), "P6");
}

struct ModeCase {
    const char* name;
    bool existing;
    // Used only when existing is true.
    mode_t mode;   // of the existing file
    mode_t umask;  // in effect while rendering
    mode_t expected;
};

void PrintTo(const ModeCase& c, std::ostream* os)
{
    *os << c.name;
}

class RenderModeTest : public RenderCommandTest, public ::testing::WithParamInterface<ModeCase> {};

// A replaced file keeps its own permission bits whatever the umask; a new file gets 0666 masked by
// the umask.
TEST_P(RenderModeTest, ExistingFileKeepsItsPermissionBits)
{
    const ModeCase& c = GetParam();
    const fs::path out = m_dir / "mode.ppm";
    if (c.existing) {
        std::ofstream(out) << "old";
        chmod(out.c_str(), c.mode);
    }
    // The umask belongs to the whole process, so it is set only around the run and restored before
    // any assertion can return.
    const mode_t before = umask(c.umask);
    const int status = Run({"--grid", "16x12", "-o", out.string()});
    umask(before);
    ASSERT_EQ(status, 0) << m_err;
    struct stat st;
    ASSERT_EQ(stat(out.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.expected);
}

// New files: 0666 with umask 022 gives 0644, and with umask 077 gives 0600.
const ModeCase kModeCases[] = {
    {"private_file_stays_private", true, 0600, 022, 0600},
    {"group_writable_file_stays_so", true, 0664, 077, 0664},
    {"new_file_follows_the_umask", false, 0, 022, 0644},
    {"new_file_under_a_strict_umask", false, 0, 077, 0600},
};

INSTANTIATE_TEST_SUITE_P(Cases, RenderModeTest, ::testing::ValuesIn(kModeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The longest names a file system allows, new and replacing an existing file
// (which goes through a temporary name of its own).
TEST_F(RenderCommandTest, LongestValidNameWorks)
{
    // Names of 250 and 255 characters, ".ppm" included, each written twice: first created, then
    // replaced through a temporary name that must also fit.
    for (std::size_t length : {250, 255}) {
        const fs::path out = m_dir / (std::string(length - 4, 'n') + ".ppm");
        for (const char* round : {"new", "replacing"}) {
            ASSERT_EQ(Run({"--grid", "16x12", "-o", out.string()}), 0) << length << " " << round << ": " << m_err;
            EXPECT_EQ(FilesInDir(), std::vector<fs::path>{out});
        }
        fs::remove(out);
    }
}

TEST_F(RenderCommandTest, ThreadsFollowTheAffinityMask)
{
    cpu_set_t saved;
    // The saved mask is restored after the run; the first CPU in it becomes the only one allowed.
    ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
    int first = 0;
    while (!CPU_ISSET(first, &saved))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const int status = Run({"--grid", "16x12", "--stats", "-o", (m_dir / "t.ppm").string()});
    // The mask is restored before the status check, so a failed assertion cannot leave the test
    // program on one CPU.
    sched_setaffinity(0, sizeof saved, &saved);
    ASSERT_EQ(status, 0) << m_err;
    // With one CPU allowed the command must start one thread, as its stats line reports.
    EXPECT_NE(m_out.find("threads: 1\n"), std::string::npos) << m_out;
}

TEST_F(RenderCommandTest, ExecutableRunsAndReportsItsStatus)
{
    const std::string exe = VEXMIRA_RENDER_EXE;
    const fs::path out = m_dir / "exe.png";
    // Through the shell: a render exits 0, an unknown option 2, and --help 0.
    EXPECT_EQ(WEXITSTATUS(std::system((exe + " --grid 32x24 -o '" + out.string() + "'").c_str())), 0);
    EXPECT_TRUE(fs::exists(out));
    EXPECT_EQ(WEXITSTATUS(std::system((exe + " --bogus 2>/dev/null").c_str())), 2);
    EXPECT_EQ(WEXITSTATUS(std::system((exe + " --help >/dev/null").c_str())), 0);
}

// Decodes a whole PNG into the same shape as a PPM, for comparison.
Ppm DecodePng(const std::string& bytes)
{
    // libpng's simplified API; the version field must be set before begin_read.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Ppm ppm;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        ADD_FAILURE() << "not a PNG: " << image.message;
        // An unreadable PNG yields an empty picture, which then fails the size check of the
        // comparison.
        return ppm;
    }
    // Asking for RGB output gives three bytes per pixel in the same layout ReadPpm produces.
    image.format = PNG_FORMAT_RGB;
    ppm.width = static_cast<int>(image.width);
    ppm.height = static_cast<int>(image.height);
    ppm.rgb.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows are tightly packed, matching the buffer sized by
    // PNG_IMAGE_SIZE.
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, ppm.rgb.data(), 0, nullptr)) << image.message;
    png_image_free(&image);
    return ppm;
}

Ppm ReadPng(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return DecodePng(bytes);
}

// The picture goes down a pipe, as to a decoder; stats go to stderr then.
TEST_F(RenderCommandTest, StandardOutputCarriesThePicture)
{
    // One reference picture serves both formats, since only the encoding differs.
    FractalState s;
    s.m_nWidth = 300;
    s.m_nHeight = 200;
    GridImage grid;
    GridRenderer().Render(s, grid);
    for (const char* format : {"png", "ppm"}) {
        // stderr is redirected to a file because stdout carries the picture; the stats must then
        // show up there.
        const std::string command = std::string(VEXMIRA_RENDER_EXE) + " --grid 300x200 --stats --format " + format +
                                    " -o - 2>" + (m_dir / "err.txt").string();
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        const std::string bytes = ReadAll(fileno(pipe));
        EXPECT_EQ(WEXITSTATUS(pclose(pipe)), 0);
        if (std::string(format) == "png") {
            ExpectPpmShowsGrid(DecodePng(bytes), grid);
        } else {
            // The PPM bytes are saved to a file so that ReadPpm can parse them.
            std::ofstream(m_dir / "copy.ppm", std::ios::binary) << bytes;
            ExpectPpmShowsGrid(ReadPpm(m_dir / "copy.ppm"), grid);
        }
        // 301 × 201 points for the 300 by 200 grid.
        EXPECT_NE(FileText(m_dir / "err.txt").find("points: 60501\n"), std::string::npos);
    }
}

// Wide enough that the picture is written in several bands.
const std::vector<std::string> kBandedGrid = {"--grid", "4100x300", "--window", "-0.5,0.5,0.3,-0.3"};

struct BandedCase {
    const char* name;
    int width, height;
};

void PrintTo(const BandedCase& c, std::ostream* os)
{
    *os << c.name;
}

class RenderBandedTest : public RenderCommandTest, public ::testing::WithParamInterface<BandedCase> {};

// Each band is split into pieces deflated apart and joined: the PNG must
// decode to exactly the PPM's pixels across band and piece boundaries.
TEST_P(RenderBandedTest, PictureIsWholeInBothFormatsWhateverTheThreads)
{
    // The reference state mirrors the window the command gets, with yMin above yMax.
    const BandedCase& c = GetParam();
    FractalState s;
    s.m_nWidth = c.width;
    s.m_nHeight = c.height;
    s.m_xMin = -0.5f;
    s.m_xMax = 0.5f;
    s.m_yMin = 0.3f;
    s.m_yMax = -0.3f;
    GridImage grid;
    GridRenderer().Render(s, grid);
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    // Both one and three threads must produce the same pixels in both formats.
    for (const char* threads : {"1", "3"}) {
        for (const char* extension : {".ppm", ".png"}) {
            const fs::path out = m_dir / (std::string("banded-") + threads + extension);
            ASSERT_EQ(Run({"--grid", size, "--window", "-0.5,0.5,0.3,-0.3", "--threads", threads, "-o", out.string()}),
                      0)
                << m_err;
            const Ppm image = std::string(extension) == ".ppm" ? ReadPpm(out) : ReadPng(out);
            ExpectPpmShowsGrid(image, grid);
        }
    }
}

// Bands are cut wide, tall and down to a single cell and a single column.
const BandedCase kBandedCases[] = {
    {"two_wide_bands", 4100, 300},
    {"five_tall_bands", 500, 9000},
    {"one_point", 1, 1},
    {"one_column", 1, 3000},
};

INSTANTIATE_TEST_SUITE_P(Sizes, RenderBandedTest, ::testing::ValuesIn(kBandedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The fourth argument of RunRender makes it behave as on a terminal.
TEST_F(RenderCommandTest, ProgressLineOnlyWhenAskedOrLongOnATerminal)
{
    const std::string out = (m_dir / "p.ppm").string();
    std::ostringstream quietOut, quietErr;
    // A terminal but a render far shorter than the delay: no line.
    ASSERT_EQ(RunRender({"--grid", "64x48", "-o", out}, quietOut, quietErr, true), 0);
    EXPECT_EQ(quietErr.str(), "");
    // Without a terminal and without --progress nothing is printed either.
    ASSERT_EQ(Run({"--grid", "64x48", "-o", out}), 0);
    EXPECT_EQ(m_err, "");

    std::vector<std::string> args = kBandedGrid;
    args.insert(args.end(), {"--progress", "-o", out});
    ASSERT_EQ(Run(args), 0);
    EXPECT_NE(m_err.find("vexmira-render: 100%\n"), std::string::npos) << m_err;
    // Off a terminal each progress line ends with a newline and nothing is overwritten with a
    // carriage return.
    EXPECT_EQ(m_err.find('\r'), std::string::npos) << "no rewriting outside a terminal";

    std::ostringstream terminalOut, terminalErr;
    ASSERT_EQ(RunRender(args, terminalOut, terminalErr, true), 0);
    const std::string shown = terminalErr.str();
    // On a terminal the last line is rewritten in place: "\r", the 16-character prefix
    // "vexmira-render: ", "100%" and "\n" make 22 bytes that must end the output.
    EXPECT_EQ(shown.rfind("\rvexmira-render: 100%\n"), shown.size() - 22) << shown;
}

// Every kernel the processor runs writes the same file; one it cannot run,
// or an unknown name, is refused before anything is written.
TEST_F(RenderCommandTest, KernelForcedThroughTheEnvironment)
{
    const std::string exe = VEXMIRA_RENDER_EXE;
    const fs::path reference = m_dir / "auto.ppm";
    const std::string grid = " --grid 333x177 --window 0.7,-0.7,-0.5,0.5 -o ";
    // The reference is written with the kernel chosen automatically.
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
        // A kernel the processor can run must produce the reference bytes exactly; any other must
        // be refused with status 2, a message naming it and no file.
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
    // An unknown name is refused with status 2 and a line listing the accepted names.
    EXPECT_EQ(WEXITSTATUS(std::system(
                  ("VEXMIRA_KERNEL=mmx " + exe + grid + refused.string() + " 2>" + errFile.string()).c_str())),
              2);
    std::ifstream errIn(errFile);
    std::string line;
    std::getline(errIn, line);
    EXPECT_EQ(line, "vexmira-render: VEXMIRA_KERNEL=mmx: unknown kernel, expected scalar, avx2, avx512 or auto");
    EXPECT_FALSE(fs::exists(refused));
}

// Options whose neutral value must leave today's bytes untouched, on a
// picture with a zoom, a custom C and both strip and inside points.
const std::vector<std::string> kNeutralOptions[] = {
    {"--supersample", "1"},
    {"--precision", "single"},
    {"--supersample", "1", "--precision", "single"},
};

// Each parameter is a set of options added to a fixed picture.
class RenderNeutralOptionTest : public RenderCommandTest,
                                public ::testing::WithParamInterface<std::vector<std::string>> {};

// Each format is rendered twice, with and without the options, and the two files must be
// identical.
TEST_P(RenderNeutralOptionTest, GivesTodaysBytes)
{
    const std::vector<std::string> picture = {
        "--grid", "200x150", "--c", "-0.8,0.156", "--drag", "640,480,100,100,400,300", "--window", "-1.7,1.7,-1.1,1.1"};
    for (const char* name : {"plain.png", "plain.ppm"}) {
        std::vector<std::string> args = picture;
        args.insert(args.end(), {"-o", (m_dir / name).string()});
        ASSERT_EQ(Run(args), 0) << m_err;
        args = picture;
        args.insert(args.end(), GetParam().begin(), GetParam().end());
        args.insert(args.end(), {"-o", (m_dir / ("option-" + std::string(name))).string()});
        ASSERT_EQ(Run(args), 0) << m_err;
        EXPECT_EQ(FileText(m_dir / name), FileText(m_dir / ("option-" + std::string(name)))) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RenderNeutralOptionTest, ::testing::ValuesIn(kNeutralOptions));

TEST_F(RenderCommandTest, SupersamplingSmoothsTheBoundaryOnly)
{
    // The disc of C = 0: inside white, far outside one palette colour.
    const std::vector<std::string> disc = {"--grid", "120x80", "--c", "0,0", "--no-strip", "--max-iter", "50"};
    std::vector<std::string> args = disc;
    args.insert(args.end(), {"-o", (m_dir / "one.ppm").string()});
    ASSERT_EQ(Run(args), 0) << m_err;
    args = disc;
    args.insert(args.end(), {"--supersample", "4", "-o", (m_dir / "four.ppm").string()});
    ASSERT_EQ(Run(args), 0) << m_err;
    const Ppm one = ReadPpm(m_dir / "one.ppm");
    const Ppm four = ReadPpm(m_dir / "four.ppm");
    // Supersampling does not change the picture's size.
    ASSERT_EQ(one.rgb.size(), four.rgb.size());
    // The centre (deep inside) and a corner (far outside) are the same
    // pure colours; some boundary pixels become mixtures found in neither.
    const auto at = [](const Ppm& p, int x, int y) { return &p.rgb[(std::size_t(y) * p.width + x) * 3]; };
    // Pixel (60,40) is the centre of the 121 by 81 picture.
    EXPECT_TRUE(std::equal(at(one, 60, 40), at(one, 60, 40) + 3, at(four, 60, 40)));
    EXPECT_TRUE(std::equal(at(one, 0, 0), at(one, 0, 0) + 3, at(four, 0, 0)));
    // The pictures must differ somewhere, at the boundary pixels.
    EXPECT_NE(one.rgb, four.rgb);
}

// With double precision, bounds and C must keep digits a float would round away.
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
    // C is taken from the parsed result because the command line leaves it at its default.
    DoublePlane expected{0.25, 0.2500000000001, -1e-13, 1e-13, dragged.options.plane.cx, dragged.options.plane.cy};
    DoubleDrag drag;
    ASSERT_TRUE(BeginDragZoom(expected, drag, ClientSize{640, 480}, 160, 120));
    ASSERT_TRUE(EndDragZoom(expected, drag, ClientSize{640, 480}, 480, 360));
    EXPECT_EQ(dragged.options.plane.xMin, expected.xMin);
    EXPECT_EQ(dragged.options.plane.xMax, expected.xMax);
    EXPECT_EQ(dragged.options.plane.yMin, expected.yMin);
    EXPECT_EQ(dragged.options.plane.yMax, expected.yMax);
    // The result must be narrower than the starting width of 1e-13, proving that the drag zoomed.
    EXPECT_LT(expected.xMax - expected.xMin, 1e-13);
}

TEST_F(RenderCommandTest, DoublePrecisionFileMatchesTheDoubleRenderer)
{
    const fs::path out = m_dir / "deep.ppm";
    ASSERT_EQ(Run({"--precision", "double", "--grid", "160x120", "--c", "-0.8,0.156", "--window",
                   "-0.7436438870,-0.7436438860,0.1318259040,0.1318259048", "-o", out.string()}),
              0)
        << m_err;
    FractalState state;
    state.m_nWidth = 160;
    state.m_nHeight = 120;
    GridRenderer renderer;
    // The double plane supplies the window and C; the state only gives the grid size.
    renderer.SetDoublePlane(DoublePlane{-0.7436438870, -0.7436438860, 0.1318259040, 0.1318259048, -0.8, 0.156});
    GridImage grid;
    renderer.Render(state, grid);
    ExpectPpmShowsGrid(ReadPpm(out), grid);
}

TEST(FrameFileNameTest, NumberPaddedBeforeTheExtension)
{
    // The frame number goes before the extension, padded to four digits or to the number of digits
    // in the frame count: 12345 frames give five digits.
    EXPECT_EQ(FrameFileName("zoom.png", 1, 60), "zoom-0001.png");
    EXPECT_EQ(FrameFileName("out/zoom.PPM", 60, 60), "out/zoom-0060.PPM");
    EXPECT_EQ(FrameFileName("zoom.png", 9999, 9999), "zoom-9999.png");
    EXPECT_EQ(FrameFileName("zoom.png", 7, 12345), "zoom-00007.png");
    // A dot in a folder name is not an extension, and a name made only of ".png" is treated as
    // having no extension.
    EXPECT_EQ(FrameFileName("a.b/zoom", 3, 5), "a.b/zoom-0003");
    EXPECT_EQ(FrameFileName(".png", 3, 5), ".png-0003");
}

// A short sequence in both precisions: the full run and a frame range.
class RenderSequenceTest : public RenderCommandTest, public ::testing::WithParamInterface<const char*> {
protected:
    // Six frames from the start window to the target window, in the precision given by the test
    // parameter.
    std::vector<std::string> Sequence(const fs::path& out) const
    {
        return {"--precision", GetParam(),          "--grid",   "48x36", "--c",  "-0.8,0.156",
                "--window",    "-1.6,1.6,-1.2,1.2", "--frames", "6",     "--to", "-0.25,0.15,-0.1,0.2",
                "-o",          out.string()};
    }
};

// The frames must be numbered from 1 to 6, start and end on plain renders of the two windows, and
// a range must reproduce its frames byte for byte.
TEST_P(RenderSequenceTest, FramesNamedInOrderFromStartToTarget)
{
    fs::create_directories(m_dir / "seq");
    ASSERT_EQ(Run(Sequence(m_dir / "seq" / "zoom.ppm")), 0) << m_err;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_dir / "seq"))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"zoom-0001.ppm", "zoom-0002.ppm", "zoom-0003.ppm", "zoom-0004.ppm",
                                               "zoom-0005.ppm", "zoom-0006.ppm"}));

    // First and last frames are plain renders of the start and target windows.
    const std::vector<std::string> single = {"--precision", GetParam(), "--grid", "48x36", "--c", "-0.8,0.156"};
    std::vector<std::string> args = single;
    args.insert(args.end(), {"--window", "-1.6,1.6,-1.2,1.2", "-o", (m_dir / "start.ppm").string()});
    ASSERT_EQ(Run(args), 0) << m_err;
    args = single;
    args.insert(args.end(), {"--window", "-0.25,0.15,-0.1,0.2", "-o", (m_dir / "target.ppm").string()});
    ASSERT_EQ(Run(args), 0) << m_err;
    EXPECT_EQ(FileText(m_dir / "seq" / "zoom-0001.ppm"), FileText(m_dir / "start.ppm"));
    EXPECT_EQ(FileText(m_dir / "seq" / "zoom-0006.ppm"), FileText(m_dir / "target.ppm"));
    // A middle frame must differ from the start, so the sequence really moves.
    EXPECT_NE(FileText(m_dir / "seq" / "zoom-0003.ppm"), FileText(m_dir / "start.ppm"));

    // A range writes only its frames, byte for byte those of the full run.
    fs::create_directories(m_dir / "part");
    args = Sequence(m_dir / "part" / "zoom.ppm");
    args.insert(args.end(), {"--frame-range", "2-4"});
    ASSERT_EQ(Run(args), 0) << m_err;
    names.clear();
    for (const auto& entry : fs::directory_iterator(m_dir / "part"))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names, (std::vector<std::string>{"zoom-0002.ppm", "zoom-0003.ppm", "zoom-0004.ppm"}));
    for (const std::string& name : names)
        EXPECT_EQ(FileText(m_dir / "part" / name), FileText(m_dir / "seq" / name)) << name;
}

INSTANTIATE_TEST_SUITE_P(Precisions, RenderSequenceTest, ::testing::Values("single", "double"));

// Stopping a sequence must leave only whole frames, numbered from 1 without gaps, and no temporary
// file.
TEST_F(RenderCommandTest, InterruptedSequenceLeavesOnlyCompleteFrames)
{
    const int size = 400;
    const Child child =
        Spawn({"--grid", std::to_string(size) + "x" + std::to_string(size), "--max-iter", "3000", "--threads", "2",
               "--frames", "200", "--to", "-0.1,0.1,-0.1,0.1", "--progress", "-o", (m_dir / "zoom.ppm").string()},
              nullptr, true);
    ASSERT_GT(child.pid, 0);
    // Wait until a few frames are done (a line of 10% or more), then stop it.
    std::string line;
    char c;
    while (read(child.errFd, &c, 1) == 1) {
        if (c != '\n') {
            line += c;
            continue;
        }
        // "vexmira-render: 10%" is 19 characters and single-digit lines such as "vexmira-render:
        // 5%" are 18, so the loop stops at the first line of 10% or more.
        if (line != "vexmira-render: 0%" && line.size() >= std::string("vexmira-render: 10%").size())
            break;
        line.clear();
    }
    // If the line is 100% the sequence already finished before the signal.
    ASSERT_NE(line, "vexmira-render: 100%") << "the sequence must still be running";
    kill(child.pid, SIGTERM);
    // stderr is drained so the child is not held up writing to a full pipe before it exits.
    ReadAll(child.errFd);
    close(child.errFd);
    EXPECT_EQ(WaitStatus(child.pid), 128 + SIGTERM);

    const std::vector<fs::path> files = FilesInDir();
    // The line of 10% comes when frame 20 is computed, before it is written.
    EXPECT_GE(files.size(), 19u);
    EXPECT_LT(files.size(), 200u);
    // Each complete frame is a 15-byte header plus 401 × 401 × 3 = 482403 pixel bytes.
    const std::size_t bytes = std::string("P6\n401 401\n255\n").size() + std::size_t(size + 1) * (size + 1) * 3;
    for (std::size_t n = 1; n <= files.size(); ++n) {
        const fs::path frame = m_dir / FrameFileName("zoom.ppm", static_cast<int>(n), 200);
        ASSERT_TRUE(fs::exists(frame)) << "frames in order, no gap and no temporary file: " << frame;
        EXPECT_EQ(fs::file_size(frame), bytes) << frame;
    }
}

// Progress counts over the whole sequence: one-band frames move it by 100/20 = 5% each, so the
// first line is 5% and 100% appears exactly once.
TEST_F(RenderCommandTest, SequenceHasOneProgressLineFromItsFirstFrame)
{
    // 20 one-band frames: progress moves by 5% per frame. The first line
    // comes before 10%, and the count runs once over the whole sequence.
    ASSERT_EQ(Run({"--grid", "16x12", "--frames", "20", "--to", "-0.5,0.5,-0.3,0.3", "--progress", "-o",
                   (m_dir / "p.ppm").string()}),
              0)
        << m_err;
    EXPECT_EQ(m_err.rfind("vexmira-render: 5%\n", 0), 0u) << m_err;
    EXPECT_NE(m_err.find("vexmira-render: 50%\n"), std::string::npos) << m_err;
    const auto last = m_err.find("100%");
    ASSERT_NE(last, std::string::npos) << m_err;
    EXPECT_EQ(m_err.find("100%", last + 1), std::string::npos) << m_err;
    // One file per frame.
    EXPECT_EQ(FilesInDir().size(), 20u);
}

}  // namespace
}  // namespace vexmira
