#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "engine/grid_renderer.h"
#include "render_test_support.h"

namespace vexmira {
namespace {

// The file size limit makes the writes fail part-way through the picture,
// after the temporary file was made and filled for a while.
TEST_F(RenderCommandTest, ExistingFileSurvivesAFailedRun)
{
    for (const char* name : {"keep.ppm", "keep.png"}) {
        const fs::path out = m_dir / name;
        std::ofstream(out) << "precious";
        const fs::path errFile = m_dir / "err.txt";
        Child child(
            {"--grid", "2000x1500", "-o", out.string()},
            [] {
                signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{200000, 200000};
                setrlimit(RLIMIT_FSIZE, &limit);
            },
            false, errFile);
        EXPECT_EQ(child.Wait(), 1) << name;
        const std::string message = FileText(errFile);
        EXPECT_EQ(message, "vexmira-render: cannot write '" + out.string() + "': File too large\n");
        EXPECT_EQ(FileText(out), "precious");
        fs::remove(errFile);
        EXPECT_EQ(FilesInDir(), std::vector<fs::path>{out}) << "no temporary file left behind";
        fs::remove(out);
    }
}

TEST_F(RenderCommandTest, SymbolicLinkGetsItsTargetReplaced)
{
    fs::create_directories(m_dir / "pictures");
    const fs::path target = m_dir / "pictures" / "julia.png";
    std::ofstream(target) << "old";
    // A relative link, resolved from the link's own folder.
    fs::create_symlink("pictures/julia.png", m_dir / "link.png");
    ASSERT_EQ(Run({"--grid", "64x48", "-o", (m_dir / "link.png").string()}), 0) << m_err;
    EXPECT_TRUE(fs::is_symlink(m_dir / "link.png"));
    EXPECT_EQ(FileText(target).substr(1, 3), "PNG");
    EXPECT_EQ(fs::directory_iterator(m_dir / "pictures")->path(), target) << "nothing else in the folder";

    // A dangling link names the file to create.
    fs::create_symlink("pictures/new.ppm", m_dir / "dangling.ppm");
    ASSERT_EQ(Run({"--grid", "64x48", "-o", (m_dir / "dangling.ppm").string()}), 0) << m_err;
    EXPECT_TRUE(fs::is_symlink(m_dir / "dangling.ppm"));
    EXPECT_EQ(FileText(m_dir / "pictures" / "new.ppm").substr(0, 2), "P6");
}

struct ModeCase {
    const char* name;
    bool existing;
    mode_t mode;   // of the existing file
    mode_t umask;  // in effect while rendering
    mode_t expected;
};

void PrintTo(const ModeCase& c, std::ostream* os)
{
    *os << c.name;
}

class RenderModeTest : public RenderCommandTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(RenderModeTest, ExistingFileKeepsItsPermissionBits)
{
    const ModeCase& c = GetParam();
    const fs::path out = m_dir / "mode.ppm";
    if (c.existing) {
        std::ofstream(out) << "old";
        chmod(out.c_str(), c.mode);
    }
    const mode_t before = umask(c.umask);
    const int status = Run({"--grid", "16x12", "-o", out.string()});
    umask(before);
    ASSERT_EQ(status, 0) << m_err;
    struct stat st;
    ASSERT_EQ(stat(out.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.expected);
}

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
    for (std::size_t length : {250, 255}) {
        const fs::path out = m_dir / (std::string(length - 4, 'n') + ".ppm");
        for (const char* round : {"new", "replacing"}) {
            ASSERT_EQ(Run({"--grid", "16x12", "-o", out.string()}), 0) << length << " " << round << ": " << m_err;
            EXPECT_EQ(FilesInDir(), std::vector<fs::path>{out});
        }
        fs::remove(out);
    }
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

// The picture goes down a pipe, as to a decoder; stats go to stderr then.
TEST_F(RenderCommandTest, StandardOutputCarriesThePicture)
{
    FractalState s;
    s.m_nWidth = 300;
    s.m_nHeight = 200;
    GridImage grid;
    GridRenderer().Render(s, grid);
    for (const char* format : {"png", "ppm"}) {
        const std::string command = std::string(VEXMIRA_RENDER_EXE) + " --grid 300x200 --stats --format " + format +
                                    " -o - 2>" + (m_dir / "err.txt").string();
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string bytes;
        EXPECT_TRUE(ReadUntilEnd(fileno(pipe), bytes, std::chrono::steady_clock::now() + kChildDeadline));
        EXPECT_EQ(WEXITSTATUS(pclose(pipe)), 0);
        if (std::string(format) == "png") {
            ExpectPpmShowsGrid(DecodePng(bytes), grid);
        } else {
            std::ofstream(m_dir / "copy.ppm", std::ios::binary) << bytes;
            ExpectPpmShowsGrid(ReadPpm(m_dir / "copy.ppm"), grid);
        }
        EXPECT_NE(FileText(m_dir / "err.txt").find("points: 60501\n"), std::string::npos);
    }
}

}  // namespace
}  // namespace vexmira
