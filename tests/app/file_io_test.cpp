/*
 * Tests the file helpers on real files in a fresh QTemporaryDir. OpenForReading and ReadFileStart
 * return an errno value, 0 on success. WriteEmptyFile and WriteFileAtomically return a WriteResult
 * holding an error and whether the file was new. StripQuotes cleans a quoted path. The
 * atomic-write tests check four things: the whole file is replaced and keeps its mode, a symlink
 * leads to its target being replaced, a write forced to fail by a lowered file-size limit leaves
 * the old contents, and no temporary file remains in the folder.
 */
#include "app/file_io.h"

#include <cerrno>
#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/vexmira_app.h"
#include "tests/case_name.h"
#include "tests/qstring_printer.h"

namespace {

// Each test gets its own temporary folder, which is removed when the fixture is destroyed.
class FileIoTest : public testing::Test {
protected:
    // Builds a path inside the folder; the file need not exist.
    QString Path(const char* name) const { return m_dir.filePath(QString::fromUtf8(name)); }
    // An ASSERT failure here returns only from Write, not from the calling test.
    void Write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir m_dir;
};

TEST_F(FileIoTest, OpenForReadingReportsTheCause)
{
    Write(Path("lleno.bin"), "datos");
    EXPECT_EQ(OpenForReading(Path("lleno.bin")), 0);
    EXPECT_EQ(OpenForReading(Path("falta")), ENOENT);
    // A path that goes under a regular file gives ENOTDIR.
    EXPECT_EQ(OpenForReading(Path("lleno.bin/debajo")), ENOTDIR);
    EXPECT_EQ(OpenForReading(m_dir.path()), EISDIR);
    // With no writer, a blocking read-only open of a FIFO waits for one, so this check would hang
    // rather than fail if OpenForReading blocked.
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path("tubo")).constData(), 0600), 0);
    EXPECT_EQ(OpenForReading(Path("tubo")), 0) << "a pipe must not block the open";
}

TEST_F(FileIoTest, WriteCreatesAnEmptyFile)
{
    const WriteResult result = WriteEmptyFile(Path("nuevo"));
    EXPECT_EQ(result.error, 0);
    EXPECT_TRUE(result.created);
    EXPECT_EQ(FileSize(Path("nuevo")), 0);
}

TEST_F(FileIoTest, WriteCutsAnExistingFile)
{
    Write(Path("viejo"), "contenido");
    const WriteResult result = WriteEmptyFile(Path("viejo"));
    EXPECT_EQ(result.error, 0);
    // The file already existed, so created is false even though it was cut to zero bytes.
    EXPECT_FALSE(result.created);
    EXPECT_EQ(FileSize(Path("viejo")), 0);
}

TEST_F(FileIoTest, FailedWriteLeavesWhatWasThere)
{
    // A missing parent folder fails with ENOENT and creates nothing. A folder given as the target
    // fails with EISDIR and is left in place.
    EXPECT_EQ(WriteEmptyFile(Path("no/existe")).error, ENOENT);
    EXPECT_FALSE(QFile::exists(Path("no/existe")));
    EXPECT_EQ(WriteEmptyFile(m_dir.path()).error, EISDIR);
    EXPECT_TRUE(QDir(m_dir.path()).exists());
}

struct QuoteCase {
    const char* name;
    const char* given;
    const char* result;
};

void PrintTo(const QuoteCase& c, std::ostream* out)
{
    *out << c.name;
}

class StripQuotesTest : public testing::TestWithParam<QuoteCase> {};

TEST_P(StripQuotesTest, DropsLeadingQuoteAndCutsAtTheLast)
{
    const QuoteCase& c = GetParam();
    EXPECT_EQ(StripQuotes(QString::fromUtf8(c.given)), QString::fromUtf8(c.result));
}

// Traced on the inner-quote row: dropping the leading quote gives /d/x"y".txt", and cutting at the
// last quote gives /d/x"y".txt. Inner quotes therefore survive, text after the last quote is lost,
// and a lone quote gives an empty string.
INSTANTIATE_TEST_SUITE_P(Table, StripQuotesTest,
                         testing::Values(QuoteCase{"plain", "/d/a b.txt", "/d/a b.txt"},
                                         QuoteCase{"quoted", "\"/d/a b.txt\"", "/d/a b.txt"},
                                         QuoteCase{"leading only", "\"/d/a.txt", "/d/a.txt"},
                                         QuoteCase{"trailing only cuts", "/d/a.txt\"", "/d/a.txt"},
                                         QuoteCase{"text after the last quote", "\"/d/a.txt\" extra", "/d/a.txt"},
                                         QuoteCase{"inner quote cut at the last", "\"/d/x\"y\".txt\"", "/d/x\"y\".txt"},
                                         QuoteCase{"empty", "", ""}, QuoteCase{"quote alone", "\"", ""}),
                         CaseName());

}  // namespace

namespace {

// The names in the folder other than the given ones: a temporary file left
// behind shows here.
QStringList Leftovers(const QTemporaryDir& dir, const QStringList& expected)
{
    // Hidden and System are included, so a leftover dot-file or special entry also counts.
    QStringList names =
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : expected)
        names.removeAll(name);
    return names;
}

// Gives "<missing>" instead of an empty array, so a deleted file cannot pass for an emptied one.
QByteArray Content(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Lowers the file size limit for as long as it lives, so that a write past
// it fails (with EFBIG, the signal ignored) as on a full disk.
class FileSizeLimit {
public:
    // The old limit and handler are saved first so the destructor can put them back. Going past
    // RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default; with it ignored, the write
    // fails with EFBIG instead.
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered, so raising it back to the saved value needs no
        // privilege.
        rlimit lowered = m_old;
        lowered.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    // Copying is forbidden because a copy would restore the limit and handler a second time.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

}  // namespace

TEST_F(FileIoTest, AtomicWriteReplacesTheWholeFileAndKeepsItsMode)
{
    const QString path = Path("vista.vxm");
    Write(path, "un contenido anterior bastante largo");
    // A mode set by hand, not the creation default, so a file recreated with default permissions
    // would show up in the check.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    // The old contents are longer than the new ones, so any leftover tail would show up in
    // Content.
    const WriteResult result = WriteFileAtomically(path, "corto\n");
    EXPECT_EQ(result.error, 0);
    EXPECT_FALSE(result.created);
    EXPECT_EQ(Content(path), QByteArray("corto\n"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // 07777 masks out the file-type bits and keeps the permission bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(Leftovers(m_dir, {QStringLiteral("vista.vxm")}), QStringList());
}

TEST_F(FileIoTest, AtomicWriteThroughALinkReplacesItsTarget)
{
    const QString target = Path("destino.vxm");
    Write(target, "viejo");
    // On this platform QFile::link makes a symbolic link.
    ASSERT_TRUE(QFile::link(target, Path("enlace.vxm")));
    EXPECT_EQ(WriteFileAtomically(Path("enlace.vxm"), "nuevo").error, 0);
    EXPECT_EQ(Content(target), QByteArray("nuevo"));
    EXPECT_TRUE(QFileInfo(Path("enlace.vxm")).isSymLink()) << "the link stays a link";
}

TEST_F(FileIoTest, FailedAtomicWriteLeavesTheOldFileWhole)
{
    const QString path = Path("vista.vxm");
    Write(path, "vexmira-view 1\n--grid 640x480\n");
    int error = 0;
    {
        // An 8-byte limit under a 4096-byte write. The block ends the limit before the checks run
        // and before the test's own file operations.
        const FileSizeLimit limit(8);
        error = WriteFileAtomically(path, QByteArray(4096, 'x')).error;
    }
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(Content(path), QByteArray("vexmira-view 1\n--grid 640x480\n"));
    EXPECT_EQ(Leftovers(m_dir, {QStringLiteral("vista.vxm")}), QStringList()) << "no temporary file is left";

    EXPECT_EQ(WriteFileAtomically(Path("falta/vista.vxm"), "x").error, ENOENT);
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path("tubo")).constData(), 0600), 0);
    // POSIX gives ENXIO for a non-blocking write-only open of a FIFO with no reader. Together with
    // the exists check, this shows the pipe is neither replaced nor removed.
    EXPECT_EQ(WriteFileAtomically(Path("tubo"), "x").error, ENXIO) << "a pipe without a reader is no file to replace";
    EXPECT_TRUE(QFileInfo(Path("tubo")).exists());
    EXPECT_EQ(Leftovers(m_dir, {QStringLiteral("vista.vxm"), QStringLiteral("tubo")}), QStringList());
}

TEST_F(FileIoTest, ReadFileStartStopsAtTheLimit)
{
    // Of 200000 bytes, exactly the 70000 asked for are read into the output argument.
    Write(Path("grande"), QByteArray(200000, 'a'));
    QByteArray bytes;
    EXPECT_EQ(ReadFileStart(Path("grande"), 70000, bytes), 0);
    EXPECT_EQ(bytes.size(), 70000);
    // A failed read reports the same errno values as OpenForReading.
    EXPECT_EQ(ReadFileStart(Path("falta"), 10, bytes), ENOENT);
    EXPECT_EQ(ReadFileStart(m_dir.path(), 10, bytes), EISDIR);
}
