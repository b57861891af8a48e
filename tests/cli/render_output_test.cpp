#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cli/render_command.h"
#include "engine/render/grid_renderer.h"
#include "render_test_support.h"

namespace vexmira {
namespace {

// GCC names the sanitizers with macros, clang through __has_feature.
#if defined(__has_feature)
#define VEXMIRA_HAS_FEATURE(x) __has_feature(x)
#else
#define VEXMIRA_HAS_FEATURE(x) 0
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || VEXMIRA_HAS_FEATURE(address_sanitizer) || \
    VEXMIRA_HAS_FEATURE(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Runs that fail part-way, after the temporary file was made and filled for
// a while: status 1, one line, the old file intact and no temporary file.
struct FailedRunCase {
    const char* name;
    std::vector<std::string> args;  // "OUT" stands for the existing file
    void (*prepare)();              // in the child, before it starts
    const char* messagePart;
    bool needsRealMemory;  // a sanitizer's shadow memory does not fit the limit
};

void PrintTo(const FailedRunCase& c, std::ostream* os)
{
    *os << c.name;
}

void LimitFileSize()
{
    const rlimit limit{200000, 200000};
    setrlimit(RLIMIT_FSIZE, &limit);
}

const FailedRunCase kFailedRuns[] = {
    {"file_size_limit_with_sigxfsz_ignored",
     {"--grid", "2000x1500", "-o", "OUT"},
     [] {
         signal(SIGXFSZ, SIG_IGN);
         LimitFileSize();
     },
     "File too large",
     false},
    {"file_size_limit", {"--grid", "2000x1500", "-o", "OUT"}, LimitFileSize, "File too large", false},
    {"broken_pipe",
     {"--grid", "2000x1500", "--format", "ppm", "-o", "-"},
     [] {
         int fds[2];
         if (pipe(fds) == 0) {
             dup2(fds[1], STDOUT_FILENO);
             close(fds[0]);
             close(fds[1]);
         }
     },
     "cannot write 'standard output': Broken pipe",
     false},
    {"out_of_memory",
     {"--grid", "3000x3000", "--threads", "8", "-o", "OUT"},
     [] {
         const rlimit limit{60000 * 1024, 60000 * 1024};
         setrlimit(RLIMIT_AS, &limit);
     },
     "vexmira-render: ",
     true},
    // The reference orbits of a deep picture, and MPFR's numbers, run out.
    {"out_of_memory_in_deep_mode",
     {"--precision", "deep", "--threads", "1", "--grid", "40x30", "--c", "0,1", "--center", "0.1,0.2", "--width",
      "1e-1000", "-o", "OUT"},
     [] {
         const rlimit limit{16000 * 1024, 16000 * 1024};
         setrlimit(RLIMIT_AS, &limit);
     },
     "vexmira-render: ",
     true},
};

class FailedRunTest : public RenderCommandTest, public ::testing::WithParamInterface<FailedRunCase> {};

TEST_P(FailedRunTest, EndsWithStatusOneAndLeavesTheOldFile)
{
    const FailedRunCase& c = GetParam();
    if (c.needsRealMemory && kSanitized)
        GTEST_SKIP() << "a sanitizer needs more address space than the limit leaves";
    for (const char* name : {"keep.ppm", "keep.png"}) {
        const fs::path out = m_dir / name;
        std::ofstream(out) << "precious";
        std::vector<std::string> args;
        for (const std::string& a : c.args)
            args.push_back(a == "OUT" ? out.string() : a);
        const fs::path errFile = m_dir / "err.txt";
        Child child(args, c.prepare, false, errFile);
        EXPECT_EQ(child.Wait(), 1) << name;
        const std::string message = FileText(errFile);
        EXPECT_NE(message.find(c.messagePart), std::string::npos) << message;
        EXPECT_EQ(message.find('\n'), message.size() - 1) << "one line: " << message;
        EXPECT_EQ(FileText(out), "precious");
        fs::remove(errFile);
        EXPECT_EQ(FilesInDir(), std::vector<fs::path>{out}) << "no temporary file left behind";
        fs::remove(out);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedRunTest, ::testing::ValuesIn(kFailedRuns),
                         [](const auto& info) { return std::string(info.param.name); });

// Outputs refused before anything is written: status 1 and the target as
// it was. Some rows need root, to plant a file or a link of another user.
struct RefusedOutputCase {
    const char* name;
    bool needsRoot;
    // Makes the scene in dir; returns the -o name. target: what must stay.
    fs::path (*setUp)(const fs::path& dir, const fs::path& target);
    const char* messagePart;
};

void PrintTo(const RefusedOutputCase& c, std::ostream* os)
{
    *os << c.name;
}

constexpr uid_t kNobody = 65534;

const RefusedOutputCase kRefusedOutputs[] = {
    {"link_loop", false,
     [](const fs::path& dir, const fs::path&) {
         fs::create_symlink("b.png", dir / "a.png");
         fs::create_symlink("a.png", dir / "b.png");
         return dir / "a.png";
     },
     "too many levels of symbolic links"},
    {"read_only_file", false,
     [](const fs::path&, const fs::path& target) {
         chmod(target.c_str(), 0444);
         return target;
     },
     "Permission denied"},
    // As /tmp is: sticky and writable by all, owned by root. The link
    // belongs to nobody, who planted it to make root replace a private file.
    {"foreign_link_in_sticky_folder", true,
     [](const fs::path& dir, const fs::path& target) {
         const fs::path shared = dir / "shared";
         fs::create_directory(shared);
         chmod(shared.c_str(), 01777);
         fs::create_symlink(target, shared / "x.png");
         if (lchown((shared / "x.png").c_str(), kNobody, kNobody) != 0)
             ADD_FAILURE() << "cannot give the link to nobody";
         return shared / "x.png";
     },
     "symbolic link of another user in a sticky folder"},
};

class RefusedOutputTest : public RenderCommandTest, public ::testing::WithParamInterface<RefusedOutputCase> {};

TEST_P(RefusedOutputTest, LeavesTheTargetAsItWas)
{
    const RefusedOutputCase& c = GetParam();
    const bool root = geteuid() == 0;
    if (c.needsRoot && !root)
        GTEST_SKIP() << "needs root to make a file of another user";
    const fs::path target = m_dir / "private.png";
    std::ofstream(target) << "precious";
    chmod(target.c_str(), 0600);
    const fs::path out = c.setUp(m_dir, target);
    const std::vector<std::string> args = {"--grid", "16x12", "-o", out.string()};
    int status = 0;
    if (root && !c.needsRoot) {
        // Root may write any file; the row is about a user who may not, so
        // it runs as nobody, on a file of nobody's.
        chmod(m_dir.c_str(), 0777);
        ASSERT_EQ(lchown(target.c_str(), kNobody, kNobody), 0);
        const fs::path errFile = m_dir / "err.txt";
        const pid_t pid = fork();
        if (pid == 0) {
            if (setgid(kNobody) != 0 || setuid(kNobody) != 0)
                _exit(99);
            std::ostringstream out, err;
            const int code = RunRender(args, out, err);
            std::ofstream(errFile) << err.str();
            _exit(code);
        }
        int wstatus = 0;
        waitpid(pid, &wstatus, 0);
        status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
        m_err = FileText(errFile);
        fs::remove(errFile);
    } else {
        status = Run(args);
    }
    EXPECT_EQ(status, 1) << m_err;
    EXPECT_NE(m_err.find(c.messagePart), std::string::npos) << m_err;
    EXPECT_EQ(m_err.find('\n'), m_err.size() - 1) << "one line: " << m_err;
    EXPECT_EQ(FileText(target), "precious");
    EXPECT_TRUE(fs::is_symlink(out) || out == target);
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedOutputTest, ::testing::ValuesIn(kRefusedOutputs),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs the command in a child process as user uid (from root), or as the
// user running the test when uid is the effective one.
int RunAs(uid_t uid, const std::vector<std::string>& args, const fs::path& errFile, std::string& err)
{
    const pid_t pid = fork();
    if (pid == 0) {
        // Opened before the user changes, who may not write the test's folder.
        std::ofstream errStream(errFile);
        if (uid != geteuid() && (setgid(uid) != 0 || setuid(uid) != 0))
            _exit(99);
        std::ostringstream out, errText;
        const int code = RunRender(args, out, errText);
        errStream << errText.str() << std::flush;
        _exit(code);
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    err = FileText(errFile);
    fs::remove(errFile);
    return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
}

// A user who is neither root nor nobody.
constexpr uid_t kSomeUser = 12345;

// Another user's file that anyone may write, in a sticky folder: replacing
// it is not permitted and writing it in place is what a hardened kernel
// refuses to a redirection. Refused when the output is opened, before
// anything is computed, with the file as it was.
TEST_F(RenderCommandTest, ForeignFileInAStickyFolderIsRefusedAtOnce)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to make files of two other users";
    const fs::path shared = m_dir / "shared";
    fs::create_directory(shared);
    chmod(m_dir.c_str(), 0755);
    chmod(shared.c_str(), 01777);
    const fs::path target = shared / "x.png";
    std::ofstream(target) << "precious";
    chmod(target.c_str(), 0666);
    ASSERT_EQ(chown(target.c_str(), kNobody, kNobody), 0);
    std::string err;
    const int status = RunAs(kSomeUser, {"--grid", "64x48", "-o", target.string()}, m_dir / "err.txt", err);
    EXPECT_EQ(status, 1) << err;
    EXPECT_NE(err.find("Operation not permitted: a file of another user in a sticky folder"), std::string::npos) << err;
    EXPECT_EQ(FileText(target), "precious");
}

// A file the user may write in a folder the user may not: written in place,
// as a shell's redirection would, and cut to the picture's length.
TEST_F(RenderCommandTest, WritableFileInAReadOnlyFolderIsWrittenInPlace)
{
    const uid_t user = geteuid() == 0 ? kSomeUser : geteuid();
    const fs::path folder = m_dir / "locked";
    fs::create_directory(folder);
    const fs::path target = folder / "x.ppm";
    std::ofstream(target) << std::string(100000, 'x');
    chmod(m_dir.c_str(), 0755);
    ASSERT_EQ(chown(target.c_str(), user, user), 0);
    chmod(folder.c_str(), 0555);
    struct stat before;
    ASSERT_EQ(stat(target.c_str(), &before), 0);
    std::string err;
    const int status = RunAs(user, {"--grid", "16x12", "-o", target.string()}, m_dir / "err.txt", err);
    chmod(folder.c_str(), 0755);
    ASSERT_EQ(status, 0) << err;
    struct stat after;
    ASSERT_EQ(stat(target.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    const Ppm ppm = ReadPpm(target);
    EXPECT_EQ(ppm.width, 17);
    EXPECT_LT(after.st_size, 2000) << "the old bytes beyond the picture are gone";
}

// A link of the user's own in a sticky folder is followed as before.
TEST_F(RenderCommandTest, OwnLinkInAStickyFolderIsFollowed)
{
    const fs::path shared = m_dir / "shared";
    fs::create_directory(shared);
    chmod(shared.c_str(), 01777);
    const fs::path target = m_dir / "mine.png";
    fs::create_symlink(target, shared / "x.png");
    ASSERT_EQ(Run({"--grid", "16x12", "-o", (shared / "x.png").string()}), 0) << m_err;
    EXPECT_EQ(FileText(target).substr(1, 3), "PNG");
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
    {"private_file_stays_private", true, 0600, 022, 0600}, {"group_writable_file_stays_so", true, 0664, 077, 0664},
    {"new_file_follows_the_umask", false, 0, 022, 0644},   {"new_file_under_a_strict_umask", false, 0, 077, 0600},
    {"set_user_id_bit_dropped", true, 04755, 022, 0755},   {"set_group_id_bit_dropped", true, 02775, 022, 0775},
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

// The picture goes down a pipe, as to a decoder, named "-" or by the name
// of standard output; stats go to stderr then.
TEST_F(RenderCommandTest, StandardOutputCarriesThePicture)
{
    FractalState s;
    s.m_nWidth = 300;
    s.m_nHeight = 200;
    GridImage grid;
    GridRenderer().Render(s, grid);
    for (const char* name : {"-", "/dev/stdout"}) {
        for (const char* format : {"png", "ppm"}) {
            const std::string command = std::string(VEXMIRA_RENDER_EXE) + " --grid 300x200 --stats --format " + format +
                                        " -o " + name + " 2>" + (m_dir / "err.txt").string();
            FILE* pipe = popen(command.c_str(), "r");
            ASSERT_NE(pipe, nullptr);
            std::string bytes;
            EXPECT_TRUE(ReadUntilEnd(fileno(pipe), bytes, std::chrono::steady_clock::now() + kChildDeadline));
            EXPECT_EQ(WEXITSTATUS(pclose(pipe)), 0) << name;
            if (std::string(format) == "png") {
                ExpectPpmShowsGrid(DecodePng(bytes), grid);
                EXPECT_EQ(bytes.substr(bytes.size() - 8, 4), "IEND") << name << ": nothing after the picture";
            } else {
                std::ofstream(m_dir / "copy.ppm", std::ios::binary) << bytes;
                ExpectPpmShowsGrid(ReadPpm(m_dir / "copy.ppm"), grid);
            }
            EXPECT_NE(FileText(m_dir / "err.txt").find("points: 60501\n"), std::string::npos) << name;
        }
    }
}

// -o /dev/stdout with standard output redirected to a file: the file the
// shell opened gets the picture in place (not a new file by rename, which
// the statistics would miss), and the statistics go to stderr.
TEST_F(RenderCommandTest, DevStdoutRedirectedToAFileIsWrittenInPlace)
{
    const fs::path out = m_dir / "x.png";
    std::ofstream(out) << "old";
    struct stat before;
    ASSERT_EQ(stat(out.c_str(), &before), 0);
    const fs::path errFile = m_dir / "err.txt";
    const std::string outName = out.string();
    Child child(
        {"--grid", "64x48", "--stats", "--format", "png", "-o", "/dev/stdout"},
        [outName] {
            const int fd = open(outName.c_str(), O_WRONLY | O_TRUNC);
            dup2(fd, STDOUT_FILENO);
        },
        false, errFile);
    ASSERT_EQ(child.Wait(), 0) << FileText(errFile);
    struct stat after;
    ASSERT_EQ(stat(out.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the same file, not a replacement";
    const std::string bytes = FileText(out);
    EXPECT_EQ(DecodePng(bytes).width, 65);
    EXPECT_EQ(bytes.substr(bytes.size() - 8, 4), "IEND") << "nothing after the picture";
    EXPECT_NE(FileText(errFile).find("points: 3185\n"), std::string::npos) << FileText(errFile);
}

// What goes to standard output (help, version, statistics) must arrive
// there: a full disc or a closed pipe gives status 1 and one line.
struct StdoutFailureCase {
    const char* name;
    std::vector<std::string> args;  // "OUT" stands for a file in the test folder
    bool closedPipe;                // else /dev/full
};

void PrintTo(const StdoutFailureCase& c, std::ostream* os)
{
    *os << c.name;
}

const StdoutFailureCase kStdoutFailures[] = {
    {"help_to_a_full_disc", {"--help"}, false},
    {"version_to_a_full_disc", {"--version"}, false},
    {"stats_to_a_full_disc", {"--grid", "64x48", "--stats", "-o", "OUT"}, false},
    {"stats_to_a_closed_pipe", {"--grid", "64x48", "--stats", "-o", "OUT"}, true},
    {"help_to_a_closed_pipe", {"--help"}, true},
};

class StdoutFailureTest : public RenderCommandTest, public ::testing::WithParamInterface<StdoutFailureCase> {};

TEST_P(StdoutFailureTest, EndsWithStatusOne)
{
    const StdoutFailureCase& c = GetParam();
    std::vector<std::string> args;
    for (const std::string& a : c.args)
        args.push_back(a == "OUT" ? (m_dir / "e.png").string() : a);
    const fs::path errFile = m_dir / "err.txt";
    const bool closedPipe = c.closedPipe;
    Child child(
        args,
        [closedPipe] {
            int fds[2];
            if (closedPipe && pipe(fds) == 0) {
                dup2(fds[1], STDOUT_FILENO);
                close(fds[0]);
                close(fds[1]);
            } else if (!closedPipe) {
                dup2(open("/dev/full", O_WRONLY), STDOUT_FILENO);
            }
        },
        false, errFile);
    EXPECT_EQ(child.Wait(), 1);
    const std::string message = FileText(errFile);
    EXPECT_NE(message.find("vexmira-render: cannot write 'standard output': "), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), message.size() - 1) << "one line: " << message;
}

INSTANTIATE_TEST_SUITE_P(Cases, StdoutFailureTest, ::testing::ValuesIn(kStdoutFailures),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vexmira
