/*
 * Checks that FileErrorText turns an errno value and a path into the Spanish message for that
 * cause. There is one row per errno. Causes that share a message are grouped: a bad path (ENOTDIR,
 * ENAMETOOLONG, EINVAL), access (EACCES, EPERM, EROFS, EISDIR), and a full disk (ENOSPC, EDQUOT).
 * Any other value, even one that is no errno at all, gets the unknown-error text.
 */
#include "app/file_error.h"

#include <cerrno>

#include <gtest/gtest.h>

#include "tests/case_name.h"
#include "tests/qstring_printer.h"

namespace {

// One row: the case name, the errno value, and the expected UTF-8 text.
struct ErrorCase {
    const char* name;
    int errorCode;
    const char* text;
};

void PrintTo(const ErrorCase& c, std::ostream* out)
{
    *out << c.name;
}

class FileErrorTest : public testing::TestWithParam<ErrorCase> {};

TEST_P(FileErrorTest, ChoosesTheTextOfTheCause)
{
    const ErrorCase& c = GetParam();
    // Every row uses the same path, so the rows differ only in the chosen cause.
    EXPECT_EQ(FileErrorText(c.errorCode, QStringLiteral("/datos/x.txt")), QString::fromUtf8(c.text));
}

// The lock row keeps the trailing blank and the missing "a" of its string-table entry, exactly as
// LoadString returns it.
INSTANTIATE_TEST_SUITE_P(
    Table, FileErrorTest,
    testing::Values(
        ErrorCase{"none", 0, "No ha ocurrido ningún error."},
        ErrorCase{"not found", ENOENT, "No se encontró /datos/x.txt."},
        ErrorCase{"not a directory", ENOTDIR, "/datos/x.txt contiene una ruta no válida."},
        ErrorCase{"name too long", ENAMETOOLONG, "/datos/x.txt contiene una ruta no válida."},
        ErrorCase{"invalid name", EINVAL, "/datos/x.txt contiene una ruta no válida."},
        ErrorCase{"too many open", EMFILE, "Imposible abrir /datos/x.txt, hay demasiados archivos abiertos."},
        ErrorCase{"too many open in system", ENFILE, "Imposible abrir /datos/x.txt, hay demasiados archivos abiertos."},
        ErrorCase{"access denied", EACCES, "Acceso denegado a /datos/x.txt."},
        ErrorCase{"not permitted", EPERM, "Acceso denegado a /datos/x.txt."},
        ErrorCase{"read only file system", EROFS, "Acceso denegado a /datos/x.txt."},
        ErrorCase{"a directory", EISDIR, "Acceso denegado a /datos/x.txt."},
        ErrorCase{"busy", ETXTBSY, "Violación de acceso compartido al acceder a /datos/x.txt."},
        ErrorCase{"lock", ENOLCK, "Violación de bloqueo al acceder /datos/x.txt. "},
        ErrorCase{"disk full", ENOSPC, "Disco lleno al acceder a /datos/x.txt."},
        ErrorCase{"quota", EDQUOT, "Disco lleno al acceder a /datos/x.txt."},
        ErrorCase{"hardware", EIO, "Error de E/S de hardware al acceder a /datos/x.txt."},
        ErrorCase{"anything else", EXDEV, "Error desconocido al acceder a /datos/x.txt."},
        ErrorCase{"unknown number", 99999, "Error desconocido al acceder a /datos/x.txt."}),
    CaseName());

// A path holding %1 and %2 must come out as written, not have those fields filled a second time.
TEST(FileErrorTextTest, PathWithPlaceholdersIsPutInAsItIs)
{
    EXPECT_EQ(FileErrorText(ENOENT, QStringLiteral("/tmp/%1%2.txt")),
              QString::fromUtf8("No se encontró /tmp/%1%2.txt."));
}

}  // namespace
