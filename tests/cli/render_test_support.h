#ifndef VEXMIRA_TESTS_CLI_RENDER_TEST_SUPPORT_H
#define VEXMIRA_TESTS_CLI_RENDER_TEST_SUPPORT_H

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/types.h>

#include "engine/render/grid_image.h"

namespace vexmira {

namespace fs = std::filesystem;

// A fresh folder per test, and RunRender called in this process.
class RenderCommandTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the command; its stdout and stderr go to m_out and m_err.
    int Run(std::vector<std::string> args);
    std::vector<fs::path> FilesInDir() const;

    fs::path m_dir;
    std::string m_out, m_err;
};

struct Ppm {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    std::size_t headerBytes = 0;  // the file's bytes before the pixels
    std::string comment;          // of the header's "#" line, without "# "
};

Ppm ReadPpm(const fs::path& path);
// Decodes a whole PNG into the same shape as a PPM, for comparison.
Ppm DecodePng(const std::string& bytes);
Ppm ReadPng(const fs::path& path);
std::string FileText(const fs::path& path);
// The text of a PNG's tEXt chunk with this keyword; empty when there is none.
std::string PngText(const std::string& bytes, const std::string& keyword);
// Whether the PNG has a chunk of this type.
bool PngHasChunk(const std::string& bytes, const char* type);

// The file's top row is grid row H and its bottom row grid row 0.
void ExpectPpmShowsGrid(const Ppm& ppm, const GridImage& grid);

// How long a test waits on a child: far beyond a normal run, sanitizers
// included, and short of the test's own timeout, so that a stuck child
// fails its test instead of hanging it.
inline constexpr std::chrono::seconds kChildDeadline{120};
using Deadline = std::chrono::steady_clock::time_point;

// Reads fd to its end. False, with what came so far, when the deadline passes.
bool ReadUntilEnd(int fd, std::string& text, Deadline deadline);

// The executable run with args; before it starts, prepare() runs in the
// child (limits, signal dispositions). Its stderr is readable through
// ReadLine and ReadRest when asked for, else it goes to errPath. A child
// not waited for is killed when this object goes.
class Child {
public:
    Child(const std::vector<std::string>& args, const std::function<void()>& prepare, bool pipeErr,
          const fs::path& errPath = "/dev/null");
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool Started() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }
    // The next line of stderr without its newline; false at its end or when
    // the deadline has passed.
    bool ReadLine(std::string& line);
    // The rest of stderr; a deadline that passes fails the test.
    std::string ReadRest();
    // The exit status, or 1000 + the signal that ended the child; -1 when
    // the deadline passed (the child is then killed).
    int Wait();

private:
    pid_t m_pid = -1;
    int m_errFd = -1;
    std::string m_pending;  // read from the pipe, not yet returned
    Deadline m_deadline;
    bool m_waited = false;
};

}  // namespace vexmira

#endif
