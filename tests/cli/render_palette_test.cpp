// --palette end to end: a file's colours reach the picture and its Comment,
// the Comment gives the picture again without the file, and a bad file
// changes nothing.

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/view/view_options.h"
#include "render_test_support.h"

namespace vexmira {
namespace {

void WriteText(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// 256 lines: entry n is (n, 255 - n, 7), a comment after the first.
std::string RampMap()
{
    std::string text;
    for (int n = 0; n < 256; ++n)
        text += std::to_string(n) + " " + std::to_string(255 - n) + " 7" + (n == 0 ? "  ramp\n" : "\n");
    return text;
}

TEST_F(RenderCommandTest, PaletteFileColoursThePictureAndTheCommentCarriesIt)
{
    const fs::path map = m_dir / "ramp.map";
    WriteText(map, RampMap());
    for (const char* coloring : {"bands", "smooth"}) {
        SCOPED_TRACE(coloring);
        const fs::path first = m_dir / "first.png";
        ASSERT_EQ(Run({"--grid", "40x30", "--no-strip", "--coloring", coloring, "--palette", map.string(), "-o",
                       first.string()}),
                  0)
            << m_err;
        const std::string bytes = FileText(first);
        const std::string comment = PngText(bytes, "Comment");
        EXPECT_NE(comment.find("--palette-colors 00ff07,01fe07,02fd07,"), std::string::npos) << comment;
        EXPECT_EQ(comment.find("ramp.map"), std::string::npos) << "the file itself is not needed again";
        // Every colour of a bands picture is the inside colour or an entry of the ramp.
        const Ppm picture = DecodePng(bytes);
        if (std::string(coloring) == "bands") {
            for (std::size_t p = 0; p < picture.rgb.size(); p += 3) {
                const unsigned char* c = &picture.rgb[p];
                const bool inside = c[0] == 255 && c[1] == 255 && c[2] == 255;
                ASSERT_TRUE(inside || (c[0] + c[1] == 255 && c[2] == 7)) << "pixel " << p / 3;
            }
        }
        fs::remove(map);
        std::vector<std::string> again = ViewTextArguments(comment);
        again.insert(again.end(), {"-o", (m_dir / "again.png").string()});
        ASSERT_EQ(Run(again), 0) << m_err;
        EXPECT_EQ(DecodePng(FileText(m_dir / "again.png")).rgb, picture.rgb);
        WriteText(map, RampMap());
        fs::remove(first);
        fs::remove(m_dir / "again.png");
    }
}

struct BadPaletteCase {
    const char* name;
    const char* text;  // nullptr: no file at all
    const char* messagePart;
};

const BadPaletteCase kBadPalettes[] = {
    {"missing_file", nullptr, "--palette: '"},
    {"map_line_out_of_range", "0 0 0\n1 2 300\n", "line 2"},
    {"ggr_without_segments", "GIMP Gradient\nName: x\n", "--palette: '"},
};

class BadPaletteTest : public RenderCommandTest, public ::testing::WithParamInterface<BadPaletteCase> {};

// One line, status 2, and no picture.
TEST_P(BadPaletteTest, OneLineAndNothingWritten)
{
    const fs::path palette = m_dir / "bad.map";
    if (GetParam().text != nullptr)
        WriteText(palette, GetParam().text);
    const fs::path out = m_dir / "out.png";
    EXPECT_EQ(Run({"--grid", "20x10", "--palette", palette.string(), "-o", out.string()}), 2);
    EXPECT_NE(m_err.find(GetParam().messagePart), std::string::npos) << m_err;
    EXPECT_EQ(m_err.find('\n'), m_err.size() - 1) << m_err;
    EXPECT_FALSE(fs::exists(out));
}

INSTANTIATE_TEST_SUITE_P(Cases, BadPaletteTest, ::testing::ValuesIn(kBadPalettes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vexmira
