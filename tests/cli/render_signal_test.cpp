#include <csignal>
#include <cstring>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cli/interrupt_cleanup.h"
#include "cli/output_file.h"
#include "engine/render/grid_renderer.h"
#include "render_test_support.h"

namespace vexmira {
namespace {

// A render long enough to be interrupted part-way: the first progress line
// shows the temporary file is being written.
class RenderInterruptTest : public RenderCommandTest, public ::testing::WithParamInterface<int> {};

TEST_P(RenderInterruptTest, LeavesTheOldFileAndNoTemporaryFile)
{
    const int signal = GetParam();
    const fs::path out = m_dir / "keep.ppm";
    std::ofstream(out) << "precious";
    Child child({"--grid", "6000x6000", "--max-iter", "2000", "--threads", "2", "--progress", "-o", out.string()},
                nullptr, true);
    ASSERT_TRUE(child.Started());
    std::string shown;
    ASSERT_TRUE(child.ReadLine(shown)) << "no progress line";
    ASSERT_EQ(shown.rfind("vexmira-render: ", 0), 0u) << shown;
    ASSERT_NE(shown, "vexmira-render: 100%") << "the render must still be running";
    kill(child.Pid(), signal);
    const std::string rest = child.ReadRest();
    EXPECT_EQ(child.Wait(), 128 + signal);
    EXPECT_NE(rest.find(std::string("vexmira-render: interrupted by SIG") + sigabbrev_np(signal) + "\n"),
              std::string::npos)
        << rest;
    EXPECT_EQ(FileText(out), "precious");
    EXPECT_EQ(FilesInDir(), std::vector<fs::path>{out});
}

INSTANTIATE_TEST_SUITE_P(Signals, RenderInterruptTest, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// The handler itself, in a child of the test: a named temporary file (as
// on file systems without nameless files) is registered, then the signal
// arrives. Every signal from outside that would end the program removes the
// file and ends with 128 + its number; one ignored at start (nohup) stays
// ignored, and the file is then committed.
struct CleanupCase {
    const char* name;
    int signal;
    bool ignoredAtStart;
};

void PrintTo(const CleanupCase& c, std::ostream* os)
{
    *os << c.name;
}

const CleanupCase kCleanups[] = {
    {"sigint", SIGINT, false},   {"sigterm", SIGTERM, false},         {"sighup", SIGHUP, false},
    {"sigquit", SIGQUIT, false}, {"sigusr1", SIGUSR1, false},         {"sigusr2", SIGUSR2, false},
    {"sigalrm", SIGALRM, false}, {"sigxcpu", SIGXCPU, false},         {"sigrtmin", 0, false},
    {"nohup", SIGHUP, true},     {"background_sigint", SIGINT, true},
};

class InterruptCleanupTest : public RenderCommandTest, public ::testing::WithParamInterface<CleanupCase> {};

TEST_P(InterruptCleanupTest, RemovesTheNamedTemporaryFile)
{
    const CleanupCase& c = GetParam();
    const int signal = c.signal == 0 ? SIGRTMIN : c.signal;
    const fs::path out = m_dir / "out.ppm";
    const fs::path errFile = m_dir / "err.txt";
    const pid_t pid = fork();
    if (pid == 0) {
        const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(err, STDERR_FILENO);
        if (c.ignoredAtStart)
            std::signal(signal, SIG_IGN);
        InstallInterruptCleanup();
        std::string error;
        int status = 0;
        auto file = OutputFile::Open(out.string(), error, status, false);
        if (!file || !file->Write("P6\n1 1\n255\nabc", 14))
            _exit(90);
        raise(signal);
        _exit(file->Commit() ? 0 : 91);
    }
    int wstatus = 0;
    ASSERT_EQ(waitpid(pid, &wstatus, 0), pid);
    ASSERT_TRUE(WIFEXITED(wstatus));
    const std::string message = FileText(errFile);
    fs::remove(errFile);
    if (c.ignoredAtStart) {
        EXPECT_EQ(WEXITSTATUS(wstatus), 0) << message;
        EXPECT_EQ(FilesInDir(), std::vector<fs::path>{out});
    } else {
        EXPECT_EQ(WEXITSTATUS(wstatus), 128 + signal);
        EXPECT_EQ(message.rfind("vexmira-render: interrupted by SIG", 0), 0u) << message;
        EXPECT_TRUE(FilesInDir().empty()) << "the temporary file is removed";
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptCleanupTest, ::testing::ValuesIn(kCleanups),
                         [](const auto& info) { return std::string(info.param.name); });

// nohup: a SIGHUP ignored at start does not stop the program.
TEST_F(RenderCommandTest, IgnoredHangupStaysIgnored)
{
    const fs::path out = m_dir / "kept.ppm";
    Child child(
        {"--grid", "1500x1500", "--max-iter", "1000", "--threads", "2", "--progress", "-o", out.string()},
        [] { std::signal(SIGHUP, SIG_IGN); }, true);
    ASSERT_TRUE(child.Started());
    std::string line;
    ASSERT_TRUE(child.ReadLine(line)) << "no progress line";
    kill(child.Pid(), SIGHUP);
    const std::string rest = child.ReadRest();
    EXPECT_EQ(child.Wait(), 0) << rest;
    EXPECT_EQ(FilesInDir(), std::vector<fs::path>{out});
}

// With descriptors 0 to 2 closed, no file takes their place: the progress
// lines go nowhere instead of into the picture.
TEST_F(RenderCommandTest, ClosedStandardDescriptorsKeepThePictureClean)
{
    const fs::path out = m_dir / "clean.ppm";
    Child child(
        {"--grid", "300x200", "--progress", "-o", out.string()},
        [] {
            close(STDIN_FILENO);
            close(STDOUT_FILENO);
            close(STDERR_FILENO);
        },
        false);
    EXPECT_EQ(child.Wait(), 0);
    FractalState s;
    s.m_nWidth = 300;
    s.m_nHeight = 200;
    GridImage grid;
    GridRenderer().Render(s, grid);
    const Ppm ppm = ReadPpm(out);
    ExpectPpmShowsGrid(ppm, grid);
    EXPECT_EQ(fs::file_size(out), ppm.headerBytes + 301u * 201u * 3u);
}

}  // namespace
}  // namespace vexmira
