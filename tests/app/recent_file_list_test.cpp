/*
 * Tests CRecentFileList with room for four entries. ReadList loads saved entries, Add puts a path
 * first, Remove drops one by index, and GetDisplayName builds the menu text for an entry. Added
 * paths are made absolute and clean and compared case-sensitively; an existing entry moves to the
 * top, and a fifth entry pushes the oldest out. A display name is the bare file name in the
 * current folder, otherwise the full path if it fits in 30 characters, otherwise a shortened form
 * with "...", with & doubled for the menu.
 */
#include "app/recent_file_list.h"

#include <gtest/gtest.h>
#include <QDir>

#include "tests/case_name.h"
#include "tests/qstring_printer.h"

namespace {

struct AddCase {
    const char* name;
    QStringList before;
    QString added;
    QStringList after;
};

void PrintTo(const AddCase& c, std::ostream* out)
{
    *out << c.name;
}

class RecentAddTest : public testing::TestWithParam<AddCase> {};

TEST_P(RecentAddTest, PutsThePathOnTop)
{
    const AddCase& c = GetParam();
    CRecentFileList list(4);
    list.ReadList(c.before);
    list.Add(c.added);
    EXPECT_EQ(list.Entries(), c.after);
}

// Traced on "existing at 3": c moves to the top, a and b each move down one place, and e stays
// last. "other case" shows that mapa.TXT and Mapa.txt are different entries.
INSTANTIATE_TEST_SUITE_P(
    Table, RecentAddTest,
    testing::Values(
        AddCase{"into empty list", {}, "/d/a", {"/d/a"}},
        AddCase{"new path", {"/d/a", "/d/b"}, "/d/c", {"/d/c", "/d/a", "/d/b"}},
        AddCase{"existing at 1 keeps order", {"/d/a", "/d/b", "/d/c"}, "/d/a", {"/d/a", "/d/b", "/d/c"}},
        AddCase{"existing at 3", {"/d/a", "/d/b", "/d/c", "/d/e"}, "/d/c", {"/d/c", "/d/a", "/d/b", "/d/e"}},
        AddCase{"existing at 4", {"/d/a", "/d/b", "/d/c", "/d/e"}, "/d/e", {"/d/e", "/d/a", "/d/b", "/d/c"}},
        AddCase{
            "fifth pushes the oldest out", {"/d/a", "/d/b", "/d/c", "/d/e"}, "/d/f", {"/d/f", "/d/a", "/d/b", "/d/c"}},
        AddCase{"other case is another file",
                {"/d/a", "/d/Mapa.txt"},
                "/d/mapa.TXT",
                {"/d/mapa.TXT", "/d/a", "/d/Mapa.txt"}},
        AddCase{"same case moves up", {"/d/a", "/d/Mapa.txt"}, "/d/Mapa.txt", {"/d/Mapa.txt", "/d/a"}},
        AddCase{"made absolute and clean", {}, "/d/x/../a", {"/d/a"}}),
    CaseName());

TEST(RecentFileListTest, RemoveMovesLaterEntriesUp)
{
    CRecentFileList list(4);
    list.ReadList({"/d/a", "/d/b", "/d/c", "/d/e"});
    // Remove(1) drops the second entry and closes the gap. An index past the count, such as 7,
    // changes nothing, so the count stays 3.
    list.Remove(1);
    EXPECT_EQ(list.Entries(), (QStringList{"/d/a", "/d/c", "/d/e"}));
    // Indexing past the last entry gives an empty QString.
    EXPECT_EQ(list[3], QString());
    list.Remove(7);
    EXPECT_EQ(list.GetCount(), 3);
}

// Empty entries are skipped before the limit of four is applied, so /d/f is the one left out.
TEST(RecentFileListTest, ReadListSkipsEmptyEntriesAndKeepsFour)
{
    CRecentFileList list(4);
    list.ReadList({"", "/d/a", "", "/d/b", "/d/c", "/d/e", "/d/f"});
    EXPECT_EQ(list.Entries(), (QStringList{"/d/a", "/d/b", "/d/c", "/d/e"}));
}

// A relative path is resolved against the process's working directory.
TEST(RecentFileListTest, RelativePathIsMadeAbsolute)
{
    CRecentFileList list(4);
    list.Add(QStringLiteral("dibujo.txt"));
    EXPECT_EQ(list[0], QDir::currentPath() + QStringLiteral("/dibujo.txt"));
}

struct DisplayCase {
    const char* name;
    QString path;
    QString currentDir;
    QString shown;
};

void PrintTo(const DisplayCase& c, std::ostream* out)
{
    *out << c.name;
}

class RecentDisplayTest : public testing::TestWithParam<DisplayCase> {};

TEST_P(RecentDisplayTest, ShowsNameOrShortenedPath)
{
    const DisplayCase& c = GetParam();
    CRecentFileList list(4);
    list.ReadList({c.path});
    // The current folder is passed in, so the result does not depend on the process's own working
    // directory.
    const QString shown = list.GetDisplayName(0, c.currentDir);
    EXPECT_EQ(shown, c.shown);
    // The menu shows at most 30 characters ("&&" shows as one).
    EXPECT_LE(shown.size() - shown.count(QLatin1String("&&")), 30);
}

// Traced on the long-path rows. The first folder plus "..." plus the trailing path parts that fit:
// "/home/.../2026/julia.txt" is 24 characters, and adding /fractales would make 34. When even one
// part does not fit (31 for conjunto-de-julia), the name alone is shown. An over-long name keeps
// its start and end around "...", 16 + 3 + 11 = 30. The ampersand row shortens the 44 characters
// to 30 first, then doubles each &, so no "&&" pair is ever cut.
INSTANTIATE_TEST_SUITE_P(
    Table, RecentDisplayTest,
    testing::Values(DisplayCase{"in current folder", "/home/ana/trabajo/informe-final-2026.txt", "/home/ana/trabajo",
                                "informe-final-2026.txt"},
                    DisplayCase{"current folder with trailing slash", "/home/ana/a.txt", "/home/ana/", "a.txt"},
                    DisplayCase{"short path elsewhere", "/home/ana/a.txt", "/tmp", "/home/ana/a.txt"},
                    DisplayCase{"exactly thirty", "/home/ana/docs/abcdefghijk.txt", "/tmp",
                                "/home/ana/docs/abcdefghijk.txt"},
                    DisplayCase{"long path keeps start and name", "/home/ana/proyectos/fractales/2026/julia.txt",
                                "/tmp", "/home/.../2026/julia.txt"},
                    DisplayCase{"only the name fits after the start", "/home/ana/proyectos/fractales/julia-2026.txt",
                                "/tmp", "/home/.../julia-2026.txt"},
                    DisplayCase{"start and name too long together",
                                "/home/ana/proyectos/fractales/conjunto-de-julia.txt", "/tmp", "conjunto-de-julia.txt"},
                    DisplayCase{"name too long for any start", "/home/ana/un-nombre-de-archivo-muy-largo-de-verdad.txt",
                                "/tmp", "un-nombre-de-arc...-verdad.txt"},
                    DisplayCase{"long name in current folder", "/tmp/un-nombre-de-archivo-muy-largo-de-verdad.txt",
                                "/tmp", "un-nombre-de-arc...-verdad.txt"},
                    DisplayCase{"long name without extension", "/tmp/abcdefghijklmnopqrstuvwxyz0123456789", "/tmp",
                                "abcdefghijklmn...xyz0123456789"},
                    DisplayCase{"long extension is cut too", "/tmp/a.abcdefghijklmnopqrstuvwxyz0123456789", "/tmp",
                                "a.abcdefghijkl...xyz0123456789"},
                    DisplayCase{"ampersand in a long name doubled after shortening",
                                "/tmp/&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&.txt", "/tmp",
                                "&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&...&&&&&&&&&&&&&&.txt"},
                    DisplayCase{"ampersand doubled", "/tmp/a&b.txt", "/home", "/tmp/a&&b.txt"},
                    DisplayCase{"ampersand doubled in current folder", "/tmp/R&D.txt", "/tmp", "R&&D.txt"}),
    CaseName());

// A 10000-character name, inside and outside the current folder, comes out at exactly 30
// characters, keeping both its start and its ending.
TEST(RecentFileListTest, TenThousandCharacterEntryShowsAsThirty)
{
    CRecentFileList list(4);
    list.ReadList({QStringLiteral("/tmp/") + QString(10000, QLatin1Char('x')) + QStringLiteral(".txt")});
    for (const QString& dir : {QStringLiteral("/tmp"), QStringLiteral("/home")}) {
        const QString shown = list.GetDisplayName(0, dir);
        EXPECT_EQ(shown.size(), 30);
        EXPECT_TRUE(shown.startsWith(QStringLiteral("xxx")));
        EXPECT_TRUE(shown.endsWith(QStringLiteral("x.txt")));
        EXPECT_TRUE(shown.contains(QStringLiteral("...")));
    }
}

// For every limit from 8 up to the whole path's length, the result fits the limit and keeps the
// .txt ending.
TEST(AbbreviatePathTest, NeverLongerThanAsked)
{
    const QString path = QStringLiteral("/a/bb/ccc/dddd/eeeee/ffffff/ggggggg/h.txt");
    for (int max = 8; max <= path.size(); ++max) {
        const QString shown = AbbreviatePath(path, max);
        EXPECT_LE(shown.size(), max) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(QStringLiteral(".txt"))) << shown.toStdString();
    }
}

}  // namespace
