#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/pyramid_layout.h"
#include "render_test_support.h"
#include "tests/case_name.h"

namespace vexmira {
namespace {

// The layout against sizes worked out by hand: levels halve rounding up,
// tiles of 254 pixels share one pixel with each neighbour.
TEST(PyramidLayoutTest, LevelsAndTilesAsDeepZoomCountsThem)
{
    const PyramidLayout layout(600, 300);
    ASSERT_EQ(layout.Levels(), 11);  // 2^10 >= 600
    EXPECT_EQ(layout.LevelAt(0).width, 1);
    EXPECT_EQ(layout.LevelAt(0).height, 1);
    EXPECT_EQ(layout.LevelAt(1).width, 2);
    EXPECT_EQ(layout.LevelAt(1).height, 1);
    EXPECT_EQ(layout.LevelAt(9).width, 300);
    EXPECT_EQ(layout.LevelAt(9).height, 150);
    EXPECT_EQ(layout.LevelAt(10).columns, 3);
    EXPECT_EQ(layout.LevelAt(10).rows, 2);
    // Levels 0-8 one tile each, level 9 two, level 10 six.
    EXPECT_EQ(layout.LevelAt(10).firstTile, 11);
    EXPECT_EQ(layout.TileCount(), 17);
    const PyramidLayout::Rect first = layout.TileRect(10, 0, 0);
    EXPECT_EQ((std::vector<int>{first.x0, first.y0, first.x1, first.y1}), (std::vector<int>{0, 0, 255, 255}));
    const PyramidLayout::Rect middle = layout.TileRect(10, 1, 1);
    EXPECT_EQ((std::vector<int>{middle.x0, middle.y0, middle.x1, middle.y1}), (std::vector<int>{253, 253, 509, 300}));
    const PyramidLayout::Rect last = layout.TileRect(10, 2, 0);
    EXPECT_EQ((std::vector<int>{last.x0, last.x1}), (std::vector<int>{507, 600}));
}

// Each level of a pyramid, its tiles put together without their overlap, is
// the single run of the same view at the level's size (the deepest level
// the full picture): computed at its own size, not shrunk.
struct PyramidCase {
    const char* name;
    std::vector<std::string> view;
    int width, height;
};

class PyramidTest : public RenderCommandTest, public ::testing::WithParamInterface<PyramidCase> {
protected:
    // The level put together from its tiles, as a picture top row first.
    Ppm Flatten(const PyramidLayout& layout, int level) const
    {
        const PyramidLayout::Level& l = layout.LevelAt(level);
        Ppm picture{
            l.width, l.height, std::vector<unsigned char>(static_cast<std::size_t>(l.width) * l.height * 3), 0, {}};
        std::vector<bool> written(static_cast<std::size_t>(l.width) * l.height);
        for (int row = 0; row < l.rows; ++row) {
            for (int column = 0; column < l.columns; ++column) {
                const fs::path path = m_dir / "p_files" / std::to_string(level) /
                                      (std::to_string(column) + "_" + std::to_string(row) + ".png");
                const Ppm tile = ReadPng(path);
                const PyramidLayout::Rect r = layout.TileRect(level, column, row);
                EXPECT_EQ(tile.width, r.x1 - r.x0) << path;
                EXPECT_EQ(tile.height, r.y1 - r.y0) << path;
                for (int y = 0; y < tile.height; ++y) {
                    for (int x = 0; x < tile.width; ++x) {
                        const std::size_t at = static_cast<std::size_t>(r.y0 + y) * l.width + r.x0 + x;
                        const std::size_t from = static_cast<std::size_t>(y) * tile.width + x;
                        // Pixels a tile shares with a neighbour agree.
                        if (written[at]) {
                            EXPECT_EQ(picture.rgb[at * 3], tile.rgb[from * 3]) << path;
                        }
                        written[at] = true;
                        std::copy_n(tile.rgb.begin() + from * 3, 3, picture.rgb.begin() + at * 3);
                    }
                }
            }
        }
        return picture;
    }

    // The single run of the view at width x height pixels; a side of one
    // pixel is the first column or top row of the two-pixel picture.
    Ppm Single(int width, int height)
    {
        std::vector<std::string> args = GetParam().view;
        args.insert(args.end(),
                    {"--size", std::to_string(std::max(width, 2)) + "x" + std::to_string(std::max(height, 2)), "-o",
                     (m_dir / "single.ppm").string()});
        EXPECT_EQ(Run(args), 0) << m_err;
        const Ppm full = ReadPpm(m_dir / "single.ppm");
        Ppm cut{width, height, {}, 0, {}};
        for (int y = 0; y < height; ++y)
            cut.rgb.insert(cut.rgb.end(), full.rgb.begin() + static_cast<std::ptrdiff_t>(y) * full.width * 3,
                           full.rgb.begin() + (static_cast<std::ptrdiff_t>(y) * full.width + width) * 3);
        return cut;
    }
};

TEST_P(PyramidTest, EveryLevelIsTheSingleRunAtItsSize)
{
    const PyramidCase& c = GetParam();
    std::vector<std::string> args = c.view;
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    args.insert(args.end(), {"--size", size, "-o", (m_dir / "p.dzi").string()});
    ASSERT_EQ(Run(args), 0) << m_err;
    const PyramidLayout layout(c.width, c.height);
    for (int level = 0; level < layout.Levels(); ++level) {
        const PyramidLayout::Level& l = layout.LevelAt(level);
        const Ppm flat = Flatten(layout, level);
        const Ppm single = Single(l.width, l.height);
        EXPECT_TRUE(flat.rgb == single.rgb) << "level " << level << " (" << l.width << "x" << l.height << ")";
    }
    const std::string dzi = FileText(m_dir / "p.dzi");
    EXPECT_NE(dzi.find("TileSize=\"254\""), std::string::npos) << dzi;
    EXPECT_NE(dzi.find("Overlap=\"1\""), std::string::npos) << dzi;
    EXPECT_NE(dzi.find("<Size Width=\"" + std::to_string(c.width) + "\" Height=\"" + std::to_string(c.height)),
              std::string::npos)
        << dzi;
    // The page carries its script and the options, and reads the tiles beside it.
    const std::string page = FileText(m_dir / "p.html");
    EXPECT_NE(page.find("//! openseadragon 6.1.1"), std::string::npos);
    EXPECT_NE(page.find("Url: \"p_files/\""), std::string::npos);
    EXPECT_NE(page.find("--window"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Views, PyramidTest,
                         ::testing::Values(PyramidCase{"single", {"--c", "-0.8,0.156"}, 600, 300},
                                           PyramidCase{"double_supersampled",
                                                       {"--precision", "double", "--center", "0.1,0.6", "--width",
                                                        "1e-9", "--supersample", "2"},
                                                       300,
                                                       520},
                                           PyramidCase{"deep",
                                                       {"--precision", "deep", "--c", "-0.8,0.156", "--center",
                                                        "-0.2860360623,0.0144984126", "--width", "3e-60"},
                                                       260,
                                                       255}),
                         CaseName{});

// Tiles shared among runs with --tiles make the pyramid of one run; a run
// finds the tiles already there and leaves them, so a stopped run resumes.
TEST_F(RenderCommandTest, TileRangesMakeTheWholePyramidAndResume)
{
    const std::vector<std::string> view = {"--size", "600x300"};
    const auto run = [&](const fs::path& out, std::vector<std::string> extra) {
        std::vector<std::string> args = view;
        args.insert(args.end(), {"-o", out.string()});
        args.insert(args.end(), extra.begin(), extra.end());
        return Run(args);
    };
    fs::create_directories(m_dir / "whole");
    ASSERT_EQ(run(m_dir / "whole" / "p.dzi", {}), 0) << m_err;
    fs::create_directories(m_dir / "parts");
    for (const char* range : {"12-16", "0-5", "6-11"})
        ASSERT_EQ(run(m_dir / "parts" / "p.dzi", {"--tiles", range}), 0) << m_err;
    // Only tiles 12..: level 10's second to sixth.
    fs::create_directories(m_dir / "some");
    ASSERT_EQ(run(m_dir / "some" / "p.dzi", {"--tiles", "12-100"}), 0) << m_err;
    EXPECT_FALSE(fs::exists(m_dir / "some" / "p_files" / "10" / "0_0.png"));
    EXPECT_TRUE(fs::exists(m_dir / "some" / "p_files" / "10" / "1_0.png"));
    EXPECT_FALSE(fs::exists(m_dir / "some" / "p_files" / "9"));

    std::vector<std::string> whole, parts;
    for (const auto& entry : fs::recursive_directory_iterator(m_dir / "whole")) {
        const fs::path relative = fs::relative(entry.path(), m_dir / "whole");
        if (!entry.is_regular_file())
            continue;
        whole.push_back(relative.string());
        EXPECT_EQ(FileText(entry.path()), FileText(m_dir / "parts" / relative)) << relative;
    }
    EXPECT_EQ(whole.size(), 17u + 2u);

    // A tile already there is kept as it is: a marked tile survives a rerun,
    // and a removed one comes back.
    const fs::path kept = m_dir / "parts" / "p_files" / "10" / "2_1.png";
    const fs::path removed = m_dir / "parts" / "p_files" / "10" / "1_1.png";
    fs::remove(removed);
    {
        std::ofstream(kept, std::ios::app) << "mark";
    }
    ASSERT_EQ(run(m_dir / "parts" / "p.dzi", {}), 0) << m_err;
    EXPECT_EQ(FileText(removed), FileText(m_dir / "whole" / "p_files" / "10" / "1_1.png"));
    EXPECT_NE(FileText(kept).find("mark"), std::string::npos);

    // Another picture under the same name is refused, and nothing changes.
    const std::string before = FileText(removed);
    fs::remove(removed);
    std::vector<std::string> other = {"--size",  "600x300", "--c",
                                      "0.3,0.5", "-o",      (m_dir / "parts" / "p.dzi").string()};
    EXPECT_EQ(Run(other), 1);
    EXPECT_NE(m_err.find("is of another picture"), std::string::npos) << m_err;
    EXPECT_FALSE(fs::exists(removed));

    // A range past the pyramid's end.
    EXPECT_EQ(run(m_dir / "parts" / "p.dzi", {"--tiles", "17-20"}), 2);
    EXPECT_NE(m_err.find("the pyramid has only 17 tiles"), std::string::npos) << m_err;
}

}  // namespace
}  // namespace vexmira
