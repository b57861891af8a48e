#include "cli/output_file.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cli/interrupt_cleanup.h"

namespace vexmira {

// Set in a child process only: the next rename interrupts the process with
// SIGTERM instead of renaming, once the file to be renamed exists.
volatile std::sig_atomic_t g_interruptAtRename = 0;

}  // namespace vexmira

// Stands in for the C library's rename in this test program (the output code
// is linked into it); every other caller gets the plain rename.
extern "C" int rename(const char* from, const char* to) noexcept
{
    if (vexmira::g_interruptAtRename != 0) {
        if (access(from, F_OK) != 0)
            _exit(5);
        raise(SIGTERM);
    }
    return renameat(AT_FDCWD, from, AT_FDCWD, to);
}

namespace vexmira {
namespace {

namespace fs = std::filesystem;

// Both kinds of temporary file: nameless (O_TMPFILE) and the named one used
// where the file system has no nameless files.
class OutputFileTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            c = c == '/' ? '-' : c;
        m_dir = fs::temp_directory_path() / ("vexmira-output-" + std::to_string(getpid()) + "-" + name);
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    std::unique_ptr<OutputFile> Open(const fs::path& path)
    {
        m_error.clear();
        m_status = 0;
        return OutputFile::Open(path.string(), m_error, m_status, GetParam());
    }

    std::vector<fs::path> FilesInDir() const
    {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(m_dir))
            files.push_back(entry.path());
        return files;
    }

    static std::string Text(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    fs::path m_dir;
    std::string m_error;
    int m_status = 0;
};

TEST_P(OutputFileTest, FileAppearsOnlyAtCommitWithItsModeKept)
{
    const fs::path out = m_dir / "a.ppm";
    std::ofstream(out) << "old";
    chmod(out.c_str(), 0640);
    auto file = Open(out);
    ASSERT_TRUE(file) << m_error;
    ASSERT_TRUE(file->Write("new", 3));
    EXPECT_EQ(Text(out), "old") << "nothing changes before the commit";
    ASSERT_TRUE(file->Commit()) << file->Error();
    EXPECT_EQ(Text(out), "new");
    struct stat st;
    ASSERT_EQ(stat(out.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    file.reset();
    EXPECT_EQ(FilesInDir(), std::vector<fs::path>{out});
}

TEST_P(OutputFileTest, AbandonedFileLeavesNothing)
{
    const fs::path out = m_dir / "a.png";
    {
        auto file = Open(out);
        ASSERT_TRUE(file) << m_error;
        ASSERT_TRUE(file->Write("partial", 7));
    }
    EXPECT_TRUE(FilesInDir().empty());
}

// The handler as the program installs it, in a child process that is
// interrupted half-way through writing, and again at the rename that gives
// the picture its name: there both kinds of temporary file have a name in
// the folder (the nameless one gets one to replace an existing file), which
// only the handler can remove.
TEST_P(OutputFileTest, InterruptRemovesTheTemporaryFile)
{
    const fs::path out = m_dir / "a.ppm";
    for (const bool atRename : {false, true}) {
        SCOPED_TRACE(atRename ? "interrupted at the rename" : "interrupted while writing");
        std::ofstream(out) << "old";
        const pid_t pid = fork();
        if (pid == 0) {
            InstallInterruptCleanup();
            std::string error;
            int status = 0;
            auto file = OutputFile::Open(out.string(), error, status, GetParam());
            if (!file || !file->Write("partial", 7))
                _exit(3);
            if (atRename) {
                g_interruptAtRename = 1;
                file->Commit();
            } else {
                raise(SIGTERM);
            }
            _exit(4);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
        EXPECT_EQ(Text(out), "old");
        EXPECT_EQ(FilesInDir(), std::vector<fs::path>{out});
    }
}

TEST_P(OutputFileTest, MissingFolderIsAFailureToWrite)
{
    EXPECT_FALSE(Open(m_dir / "none" / "a.png"));
    EXPECT_EQ(m_status, 1);
    EXPECT_NE(m_error.find("No such file or directory"), std::string::npos) << m_error;
}

INSTANTIATE_TEST_SUITE_P(Temporary, OutputFileTest, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "nameless" : "named"); });

}  // namespace
}  // namespace vexmira
