// The renderer's map (--set mandelbrot) and films that move C (--to-c).
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/render_options.h"
#include "render_test_support.h"

namespace vexmira {
namespace {

class RenderMapTest : public RenderCommandTest, public ::testing::WithParamInterface<const char*> {};

// The map in every precision, smoothly coloured: its PNG Comment gives the
// same picture again and names the set; the map is not the Julia set of the
// same window.
TEST_P(RenderMapTest, MapCommentGivesTheSamePictureAgain)
{
    const std::string png = (m_dir / "map.png").string();
    ASSERT_EQ(Run({"--set",      "mandelbrot", "--precision",       GetParam(), "--grid",
                   "60x40",      "--center",   "-0.75,0.1",         "--width",  "0.5",
                   "--max-iter", "auto",       "--supersample",     "2",        "--coloring",
                   "smooth",     "--drag",     "60,40,10,10,40,30", "-o",       png}),
              0)
        << m_err;
    const std::string comment = PngText(FileText(png), "Comment");
    EXPECT_NE(comment.find("--set mandelbrot"), std::string::npos) << comment;
    std::vector<std::string> again = ViewTextArguments(comment);
    again.insert(again.end(), {"-o", (m_dir / "again.png").string()});
    ASSERT_EQ(Run(again), 0) << m_err;
    EXPECT_EQ(ReadPng(m_dir / "again.png").rgb, ReadPng(png).rgb);

    // The same options without --set draw the Julia set, whose Comment says
    // nothing of a set.
    std::vector<std::string> julia = ViewTextArguments(comment);
    julia.erase(std::find(julia.begin(), julia.end(), "--set"), std::find(julia.begin(), julia.end(), "--set") + 2);
    julia.insert(julia.end(), {"-o", (m_dir / "julia.png").string()});
    ASSERT_EQ(Run(julia), 0) << m_err;
    EXPECT_NE(ReadPng(m_dir / "julia.png").rgb, ReadPng(png).rgb);
    EXPECT_EQ(PngText(FileText(m_dir / "julia.png"), "Comment").find("--set"), std::string::npos);
}

// A morph film: C moves from --c to --to-c, alone or with a zoom; the first
// and last frames are the plain pictures of the two values of C (and
// windows), the frames between differ from both.
TEST_P(RenderMapTest, MorphFilmEndsOnThePlainPicturesOfBothConstants)
{
    const std::vector<std::string> common = {"--precision", GetParam(), "--grid", "40x30", "--max-iter", "300"};
    struct Film {
        const char* name;
        std::vector<std::string> target;  // besides --to-c
        std::vector<std::string> lastWindow;
    };
    const Film films[] = {
        {"alone", {}, {"--window", "-1.6,1.6,-1.2,1.2"}},
        {"zoom", {"--to", "-0.4,0.4,-0.3,0.3"}, {"--window", "-0.4,0.4,-0.3,0.3"}},
    };
    for (const Film& film : films) {
        SCOPED_TRACE(film.name);
        const fs::path dir = m_dir / film.name;
        fs::create_directories(dir);
        std::vector<std::string> args = common;
        args.insert(args.end(), {"--window", "-1.6,1.6,-1.2,1.2", "--c", "-0.8,0.156", "--to-c", "0.285,0.01",
                                 "--frames", "5", "-o", (dir / "morph.ppm").string()});
        args.insert(args.end(), film.target.begin(), film.target.end());
        ASSERT_EQ(Run(args), 0) << m_err;

        args = common;
        args.insert(args.end(),
                    {"--window", "-1.6,1.6,-1.2,1.2", "--c", "-0.8,0.156", "-o", (dir / "first.ppm").string()});
        ASSERT_EQ(Run(args), 0) << m_err;
        args = common;
        args.insert(args.end(), film.lastWindow.begin(), film.lastWindow.end());
        args.insert(args.end(), {"--c", "0.285,0.01", "-o", (dir / "last.ppm").string()});
        ASSERT_EQ(Run(args), 0) << m_err;
        EXPECT_EQ(FileText(dir / "morph-0001.ppm"), FileText(dir / "first.ppm"));
        EXPECT_EQ(FileText(dir / "morph-0005.ppm"), FileText(dir / "last.ppm"));
        EXPECT_NE(FileText(dir / "morph-0003.ppm"), FileText(dir / "first.ppm"));
        EXPECT_NE(FileText(dir / "morph-0003.ppm"), FileText(dir / "last.ppm"));
    }
}

INSTANTIATE_TEST_SUITE_P(Precisions, RenderMapTest, ::testing::Values("single", "double", "deep"));

// The middle frame's C lies half-way, every digit kept in the deep
// precision; in its Comment.
TEST_F(RenderCommandTest, DeepMorphKeepsEveryDigitOfC)
{
    ASSERT_EQ(Run({"--precision", "deep", "--grid", "8x6", "--c", "0.1000000000000000000000000000001,0", "--to-c",
                   "0.3000000000000000000000000000003,-0.2", "--frames", "3", "-o", (m_dir / "m.png").string()}),
              0)
        << m_err;
    const std::string comment = PngText(FileText(m_dir / "m-0002.png"), "Comment");
    EXPECT_NE(comment.find("--c 0.2000000000000000000000000000002,-0.1 "), std::string::npos) << comment;
}

struct BadCase {
    const char* name;
    std::vector<std::string> args;
    const char* message;
};

const BadCase kBadCases[] = {
    {"unknown set", {"--set", "julia2"}, "--set: bad value 'julia2'"},
    {"to-c without frames", {"--to-c", "0,1"}, "--to-c: only for a zoom sequence"},
    {"to-c with the map", {"--set", "mandelbrot", "--frames", "3", "--to-c", "0,1"}, "--to-c: C moves only"},
    {"to-c not a number", {"--frames", "3", "--to-c", "0,x"}, "--to-c: bad value '0,x'"},
    {"to-c one number", {"--precision", "deep", "--frames", "3", "--to-c", "1"}, "--to-c: bad value '1'"},
    {"distance on the map",
     {"--set", "mandelbrot", "--coloring", "distance"},
     "--coloring: distance is drawn for Julia"},
};

class RenderMapBadTest : public RenderCommandTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(RenderMapBadTest, RefusedWithAMessageAndNoFile)
{
    std::vector<std::string> args = GetParam().args;
    args.insert(args.end(), {"-o", (m_dir / "bad.png").string()});
    EXPECT_EQ(Run(args), 2);
    EXPECT_NE(m_err.find(GetParam().message), std::string::npos) << m_err;
    EXPECT_TRUE(FilesInDir().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, RenderMapBadTest, ::testing::ValuesIn(kBadCases),
                         [](const ::testing::TestParamInfo<BadCase>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

}  // namespace
}  // namespace vexmira
