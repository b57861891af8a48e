#include "app/file_io.h"

#include <cerrno>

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

class FileIoTest : public testing::Test {
protected:
    QString Path(const char* name) const { return m_dir.filePath(QString::fromUtf8(name)); }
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
    EXPECT_EQ(OpenForReading(Path("lleno.bin/debajo")), ENOTDIR);
    EXPECT_EQ(OpenForReading(m_dir.path()), EISDIR);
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
    EXPECT_FALSE(result.created);
    EXPECT_EQ(FileSize(Path("viejo")), 0);
}

TEST_F(FileIoTest, FailedWriteLeavesWhatWasThere)
{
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
