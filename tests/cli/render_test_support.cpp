/*
 * Helpers for tests of the render command. A fixture gives each test a fresh temporary folder and
 * runs RunRender in this process, capturing its two streams. Readers turn PPM and PNG output into
 * one width, height and RGB shape, and a PNG chunk walker finds text and chunk types. Child forks
 * the render executable and sends its stderr to a pipe or a file, with one deadline fixed at
 * construction. ReadLine and ReadRest share the bytes already read through m_pending.
 */
#include "render_test_support.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cli/render_command.h"

namespace vexmira {

void RenderCommandTest::SetUp()
{
    // The process id and test name keep concurrent test processes and tests apart; remove_all
    // first clears anything left under the same name.
    m_dir = fs::temp_directory_path() / ("vexmira-cli-" + std::to_string(getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
}

void RenderCommandTest::TearDown()
{
    std::error_code ec;
    // Owner permissions are restored first so a folder whose permissions were narrowed can still
    // be removed; the error_code overloads keep teardown from throwing.
    fs::permissions(m_dir, fs::perms::owner_all, ec);
    fs::remove_all(m_dir, ec);
}

int RenderCommandTest::Run(std::vector<std::string> args)
{
    std::ostringstream out, err;
    const int status = RunRender(args, out, err);
    m_out = out.str();
    m_err = err.str();
    return status;
}

std::vector<fs::path> RenderCommandTest::FilesInDir() const
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(m_dir))
        files.push_back(entry.path());
    return files;
}

// Whitespace and "#" comment lines before a header field of a PPM; the
// text of the comments, each without its "# ", is added to comment.
void SkipPpmSpace(std::istream& in, std::string& comment)
{
    // Several comment lines are joined with no separator. Each line loses its first two
    // characters, so "# x" adds "x". getline also consumes the line's newline.
    for (;;) {
        const int c = in.peek();
        if (c == '#') {
            std::string line;
            std::getline(in, line);
            comment += line.substr(std::min<std::size_t>(2, line.size()));
        } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            in.get();
        } else {
            return;
        }
    }
}

Ppm ReadPpm(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    Ppm ppm;
    in >> magic;
    SkipPpmSpace(in, ppm.comment);
    in >> ppm.width;
    SkipPpmSpace(in, ppm.comment);
    in >> ppm.height;
    SkipPpmSpace(in, ppm.comment);
    in >> maxValue;
    // Exactly one whitespace byte ends the header. Skipping more could swallow pixel bytes whose
    // value looks like whitespace. tellg then marks where the pixels start.
    in.get();
    ppm.headerBytes = static_cast<std::size_t>(in.tellg());
    EXPECT_EQ(magic, "P6");
    EXPECT_EQ(maxValue, 255);
    // The product is taken in size_t so large images do not overflow int.
    ppm.rgb.resize(std::size_t(ppm.width) * ppm.height * 3);
    in.read(reinterpret_cast<char*>(ppm.rgb.data()), std::streamsize(ppm.rgb.size()));
    EXPECT_EQ(in.gcount(), std::streamsize(ppm.rgb.size()));
    return ppm;
}

void ExpectPpmShowsGrid(const Ppm& ppm, const GridImage& grid)
{
    ASSERT_EQ(ppm.width, grid.columns);
    ASSERT_EQ(ppm.height, grid.rows);
    std::size_t differing = 0;
    for (int y = 0; y < ppm.height; ++y) {
        for (int i = 0; i < ppm.width; ++i) {
            // The file's row y is grid row rows - 1 - y: with 4 rows, file row 0 is grid row 3.
            // The grid colour keeps red in its low byte, then green, then blue.
            const std::uint32_t c = grid.At(i, grid.rows - 1 - y);
            const unsigned char* p = &ppm.rgb[(std::size_t(y) * ppm.width + i) * 3];
            // Each comparison adds 1 when any channel differs, so this counts pixels, not
            // channels.
            differing += p[0] != (c & 0xFF) || p[1] != ((c >> 8) & 0xFF) || p[2] != ((c >> 16) & 0xFF);
        }
    }
    EXPECT_EQ(differing, 0u);
}

Ppm DecodePng(const std::string& bytes)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Ppm ppm;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        ADD_FAILURE() << "not a PNG: " << image.message;
        return ppm;
    }
    // The format is set after begin_read so finish_read converts any source format to packed RGB;
    // a row stride of 0 asks for tightly packed rows.
    image.format = PNG_FORMAT_RGB;
    ppm.width = static_cast<int>(image.width);
    ppm.height = static_cast<int>(image.height);
    ppm.rgb.resize(PNG_IMAGE_SIZE(image));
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

std::string FileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

namespace {

// Calls visit(type, data) for each chunk of a PNG.
template <typename Visit>
void ForEachChunk(const std::string& bytes, Visit visit)
{
    // Chunks start after the 8-byte signature. Each is 4 bytes of length, 4 of type, the data and
    // a 4-byte CRC, hence 12 + length: a 13-byte IHDR at 8 puts the next chunk at 33. A truncated
    // chunk ends the walk, and CRCs are not checked.
    std::size_t at = 8;
    while (at + 12 <= bytes.size()) {
        const auto byte = [&](std::size_t n) {
            return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[n]));
        };
        const std::size_t length = byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
        if (at + 12 + length > bytes.size())
            return;
        visit(bytes.substr(at + 4, 4), bytes.substr(at + 8, length));
        at += 12 + length;
    }
}

}  // namespace

std::string PngText(const std::string& bytes, const std::string& keyword)
{
    std::string text;
    ForEachChunk(bytes, [&](const std::string& type, const std::string& data) {
        // tEXt data is keyword, NUL, text; rfind at 0 is a prefix test. A later matching chunk
        // overwrites an earlier one.
        if (type == "tEXt" && data.rfind(keyword + '\0', 0) == 0)
            text = data.substr(keyword.size() + 1);
    });
    return text;
}

bool PngHasChunk(const std::string& bytes, const char* type)
{
    bool found = false;
    ForEachChunk(bytes, [&](const std::string& t, const std::string&) { found = found || t == type; });
    return found;
}

namespace {

// Waits until fd has something to read (or its end); false at the deadline.
bool WaitReadable(int fd, Deadline deadline)
{
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // The deadline is checked before each poll. Waits are capped at a second so an interrupted
        // poll returns to this check. A hang-up also counts as readable, and read then returns 0.
        if (left.count() <= 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

// One read of what is there; 0 at the end, -1 on error or at the deadline.
ssize_t ReadSome(int fd, std::string& text, Deadline deadline)
{
    if (!WaitReadable(fd, deadline))
        return -1;
    char buffer[4096];
    ssize_t n;
    // Reads interrupted by a signal are retried rather than reported as errors.
    do
        n = read(fd, buffer, sizeof buffer);
    while (n < 0 && errno == EINTR);
    if (n > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    return n;
}

}  // namespace

bool ReadUntilEnd(int fd, std::string& text, Deadline deadline)
{
    for (;;) {
        const ssize_t n = ReadSome(fd, text, deadline);
        if (n == 0)
            return true;
        if (n < 0)
            return false;
    }
}

Child::Child(const std::vector<std::string>& args, const std::function<void()>& prepare, bool pipeErr,
             const fs::path& errPath)
    : m_deadline(std::chrono::steady_clock::now() + kChildDeadline)
{
    int fds[2] = {-1, -1};
    // When the pipe cannot be made, m_pid stays -1 and Started() is false.
    if (pipeErr && pipe(fds) != 0)
        return;
    m_pid = fork();
    if (m_pid == 0) {
        // In the child, stderr goes to the pipe's write end or to errPath, truncated.
        const int err = pipeErr ? fds[1] : open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(err, STDERR_FILENO);
        if (pipeErr)
            close(fds[0]);
        // prepare runs after the redirection, so its output reaches the same place as the
        // executable's.
        if (prepare)
            prepare();
        std::vector<char*> argv;
        std::string exe = VEXMIRA_RENDER_EXE;
        argv.push_back(exe.data());
        // execv needs mutable char*, so the arguments are copied.
        std::vector<std::string> copies = args;
        for (std::string& a : copies)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        // Reached only when exec fails. _exit skips the test framework's exit handlers in the
        // forked copy.
        _exit(127);
    }
    if (pipeErr) {
        // The parent must drop its write end, or reads would never see the end after the child
        // exits.
        close(fds[1]);
        m_errFd = fds[0];
    }
}

Child::~Child()
{
    if (m_pid > 0 && !m_waited) {
        // The child is killed and reaped so no process or zombie outlives the test.
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    if (m_errFd >= 0)
        close(m_errFd);
}

bool Child::ReadLine(std::string& line)
{
    for (;;) {
        const auto end = m_pending.find('\n');
        if (end != std::string::npos) {
            line = m_pending.substr(0, end);
            m_pending.erase(0, end + 1);
            return true;
        }
        // At the end or the deadline, a partial last line stays in m_pending for ReadRest.
        if (m_errFd < 0 || ReadSome(m_errFd, m_pending, m_deadline) <= 0)
            return false;
    }
}

std::string Child::ReadRest()
{
    std::string text = std::move(m_pending);
    // The moved-from string is cleared to leave it definitely empty.
    m_pending.clear();
    if (m_errFd >= 0) {
        EXPECT_TRUE(ReadUntilEnd(m_errFd, text, m_deadline)) << "the child's stderr did not end in time";
    }
    return text;
}

int Child::Wait()
{
    if (m_pid <= 0)
        return -1;
    int status = 0;
    for (;;) {
        // The child is polled every 5 ms so the deadline can be enforced; a blocking waitpid could
        // hang.
        const pid_t done = waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid)
            break;
        if ((done < 0 && errno != EINTR) || std::chrono::steady_clock::now() > m_deadline) {
            ADD_FAILURE() << "the child did not end in time";
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
            m_waited = true;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    m_waited = true;
    // A child ended by signal 9 gives 1009, which never collides with an exit status of 0 to 255.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

}  // namespace vexmira
