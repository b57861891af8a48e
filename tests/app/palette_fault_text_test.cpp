/*
 * Feeds malformed palette texts to vexmira::ReadPalette and checks that PaletteFaultText turns
 * each returned PaletteProblem into its Spanish reason. The line number and any count in the
 * problem must appear in the text, and a failed read must leave the colour list empty. Two formats
 * are covered: a map of R G B lines, and a GIMP Gradient file with a header, an optional Name
 * line, a segment count, and segments of thirteen numbers. A good file gives an empty reason.
 */
#include "app/palette_fault_text.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/case_name.h"
#include "tests/qstring_printer.h"

namespace {

struct BadFile {
    const char* name;
    std::string text;
    std::string reason;  // UTF-8
};

void PrintTo(const BadFile& c, std::ostream* out)
{
    *out << c.name;
}

std::string Lines(int count)
{
    std::string text;
    for (int n = 0; n < count; ++n)
        text += "1 2 3\n";
    return text;
}

// The reason shared by any segment line that does not hold its thirteen numbers; the short-segment
// row has twelve.
const char* const kNotSegment =
    "se esperaba un segmento: izquierda, centro y derecha, los colores izquierdo y derecho como R G B A de 0 a 1, el "
    "tipo de mezcla y el tipo de coloreado";

// Every fault of the reader, each at a line and with a number the reason
// must carry over; the English line of the renderer is the engine's own test.
const BadFile kBadFiles[] = {
    {"map value above 255", "0 0 0\n1 2 256\n", "línea 2: se esperaban tres números enteros de 0 a 255 (R G B)"},
    {"map word", "# fuego\n", "línea 1: se esperaban tres números enteros de 0 a 255 (R G B)"},
    {"map 257 lines", Lines(257), "línea 257: una paleta tiene 256 colores como máximo"},
    {"map empty", "\n  \n", "no tiene colores: se esperaban líneas de R G B"},
    {"gimp palette", "GIMP Palette\nName: x\n",
     "no es un degradado de GIMP: la primera línea debe ser «GIMP Gradient»"},
    {"no count", "GIMP Gradient\nName: x\n", "línea 3: se esperaba el número de segmentos, de 1 a 4096"},
    {"ends early", "GIMP Gradient\nName: x\n2\n0 0.5 1 0 0 0 1 1 1 1 1 0 0\n",
     "línea 5: el archivo termina antes de sus 2 segmentos"},
    {"short segment", "GIMP Gradient\n1\n0 0.5 1 0 0 0 1 1 1 1 0\n", std::string("línea 3: ") + kNotSegment},
    {"middle outside", "GIMP Gradient\n1\n0 1.5 1 0 0 0 1 1 1 1 1 0 0\n",
     "línea 3: las posiciones del segmento deben cumplir 0 <= izquierda <= centro <= derecha <= 1"},
    {"overlapping", "GIMP Gradient\n2\n0 0.3 0.6 0 0 0 1 1 1 1 1 0 0\n0.5 0.7 1 0 0 0 1 1 1 1 1 0 0\n",
     "línea 4: el segmento empieza antes de que termine el anterior"},
    {"blending six", "GIMP Gradient\n1\n0 0.5 1 0 0 0 1 1 1 1 1 6 0\n", "línea 3: el tipo de mezcla debe ir de 0 a 5"},
    {"colouring three", "GIMP Gradient\n1\n0 0.5 1 0 0 0 1 1 1 1 1 0 3\n",
     "línea 3: el tipo de coloreado debe ser 0, 1 o 2"},
};

class PaletteFaultTextTest : public testing::TestWithParam<BadFile> {};

TEST_P(PaletteFaultTextTest, SaysTheReasonInSpanish)
{
    std::vector<vexmira::Rgb> colours;
    // As the last test shows, the second argument is how many colours a good read yields; here
    // only the fault matters.
    const vexmira::PaletteProblem problem = vexmira::ReadPalette(GetParam().text, 256, colours);
    EXPECT_EQ(PaletteFaultText(problem), QString::fromStdString(GetParam().reason));
    EXPECT_TRUE(colours.empty());
}

INSTANTIATE_TEST_SUITE_P(Files, PaletteFaultTextTest, testing::ValuesIn(kBadFiles), CaseName());

// A 256-line map read with 511 asked for yields 511 colours and no problem.
TEST(PaletteFaultTextTest, AGoodFileHasNoReason)
{
    std::vector<vexmira::Rgb> colours;
    EXPECT_EQ(PaletteFaultText(vexmira::ReadPalette(Lines(256), 511, colours)), QString());
    EXPECT_EQ(colours.size(), 511U);
}

}  // namespace
