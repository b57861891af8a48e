/*
 * Checks the string table. A prompt splits at its first newline into status-bar text and tooltip,
 * a prompt with no newline gives an empty tooltip, and an unknown number gives two empty strings.
 * LoadString must also keep trailing blanks and %1 fields exactly, and IDR_MAINFRAME must hold
 * seven newline-separated parts.
 */
#include "res/string_table.h"

#include <gtest/gtest.h>

#include "res/resource_ids.h"
#include "tests/case_name.h"
#include "tests/qstring_printer.h"

namespace {

struct PromptCase {
    const char* name;
    int id;
    const char* status;
    const char* tooltip;
};

void PrintTo(const PromptCase& c, std::ostream* out)
{
    *out << c.name;
}

class PromptTest : public testing::TestWithParam<PromptCase> {};

TEST_P(PromptTest, SplitsAtTheFirstNewline)
{
    const PromptCase& c = GetParam();
    EXPECT_EQ(PromptStatusText(c.id), QString::fromUtf8(c.status));
    EXPECT_EQ(PromptTooltip(c.id), QString::fromUtf8(c.tooltip));
}

// The accented row checks that non-ASCII text comes back intact; the indicator row holds a status
// text alone.
INSTANTIATE_TEST_SUITE_P(Prompts, PromptTest,
                         testing::Values(PromptCase{"print", ID_FILE_PRINT, "Imprime el documento activo", "Imprimir"},
                                         PromptCase{"accented", ID_FILE_PRINT_PREVIEW, "Muestra páginas completas",
                                                    "Presentación preliminar"},
                                         PromptCase{"no tooltip", ID_FILE_MRU_FILE3, "Abre este documento", ""},
                                         PromptCase{"indicator", ID_INDICATOR_SCRL, "DESP", ""},
                                         PromptCase{"unknown number", 12345, "", ""}),
                         CaseName());

TEST(StringTableTest, KeepsTrailingBlanksAndTemplateFields)
{
    EXPECT_EQ(LoadString(AFX_IDP_FILE_BAD_SEEK), QString::fromUtf8("Fin de búsqueda en %1 "));
    EXPECT_EQ(LoadString(AFX_IDP_FILE_LOCKING), QString::fromUtf8("Violación de bloqueo al acceder %1. "));
    // Seven parts means exactly six newlines in the main-frame string.
    EXPECT_EQ(LoadString(IDR_MAINFRAME).split(QLatin1Char('\n')).size(), 7);
    EXPECT_EQ(LoadString(AFX_IDS_UNTITLED), QString::fromUtf8("Sin título"));
}

}  // namespace
