#include <csignal>
#include <cstring>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace vexmira
