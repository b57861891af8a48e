#include "engine/grid_renderer.h"

#include <functional>

#include <gtest/gtest.h>

#include "engine/palette.h"

namespace vexmira {
namespace {

// The renderer keeps the column start values and the colour table from one
// picture to the next; a change to any member they depend on must rebuild
// them, so one renderer must draw every picture as a fresh one does.
struct ChangeCase {
    const char* name;
    std::function<void(FractalState&)> change;
};

void PrintTo(const ChangeCase& c, std::ostream* os)
{
    *os << c.name;
}

class GridRendererReuseTest : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(GridRendererReuseTest, ReusedRendererDrawsAsAFreshOne)
{
    FractalState first;
    first.m_nWidth = 120;
    first.m_nHeight = 90;
    FractalState second = first;
    GetParam().change(second);

    GridRenderer reused;
    reused.SetThreadCount(2);
    GridImage image;
    reused.Render(first, image);
    reused.Render(second, image);
    GridImage expected;
    GridRenderer().Render(second, expected);
    EXPECT_TRUE(image.pixels == expected.pixels);
}

const ChangeCase kChanges[] = {
    {"x_min", [](FractalState& s) { s.m_xMin = -0.5f; }},
    {"x_max", [](FractalState& s) { s.m_xMax = 0.5f; }},
    {"x_min_sign_of_zero",
     [](FractalState& s) {
         s.m_xMin = -0.0f;
         s.m_xMax = 1.0f;
     }},
    {"width", [](FractalState& s) { s.m_nWidth = 100; }},
    {"max_iter", [](FractalState& s) { s.m_nMaxIter = 37; }},
    {"palette", [](FractalState& s) { BuildPalette256(s, 90); }},
    {"colours_511",
     [](FractalState& s) {
         s.m_nColors = 511;
         BuildPalette511(s, 0);
     }},
    {"inside",
     [](FractalState& s) {
         s.m_inside = Rgb{1, 2, 3};
     }},
    {"rows_only", [](FractalState& s) { s.m_yMin = 0.1f; }},
};

INSTANTIATE_TEST_SUITE_P(Changes, GridRendererReuseTest, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vexmira
