#include <array>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/julia_renderer.h"
#include "engine/render/grid_renderer.h"
#include "engine/render/linear_light.h"

namespace vexmira {
namespace {

TEST(LinearLightTest, EveryByteSurvivesTheRoundTrip)
{
    const LinearLight light;
    for (int v = 0; v < 256; ++v)
        EXPECT_EQ(light.Encode(light.Decode(static_cast<std::uint8_t>(v))), v) << v;
}

struct MeanCase {
    const char* name;
    std::vector<std::pair<std::uint32_t, int>> samples;  // colour, how many
    std::uint32_t mean;
};

// Half black, half full: half the light, which sRGB encodes as 187.5 and
// rounds to 188; a mean of the bytes would give 128. The ties are means
// exactly half-way between two bytes (on the curve's linear part), which go
// up; summed as doubles, 32 equal values come out a little short.
const MeanCase kMeans[] = {
    {"black_and_white", {{0x000000, 1}, {0xFFFFFF, 1}}, 0xBCBCBC},
    {"red_and_blue", {{0x0000FF, 1}, {0xFF0000, 1}}, 0xBC00BC},
    {"same_colour_stays", {{0x2D5400, 1}, {0x2D5400, 1}}, 0x2D5400},
    {"same_colour_of_64_stays", {{0x2D5400, 64}}, 0x2D5400},
    {"tie_of_64_goes_up", {{0x000000, 32}, {0x010101, 32}}, 0x010101},
    {"tie_of_64_in_one_channel", {{0x000000, 48}, {0x000002, 16}}, 0x000001},
    {"tie_of_64_brighter", {{0x0A0A0A, 32}, {0x070707, 32}}, 0x090909},
};

void PrintTo(const MeanCase& c, std::ostream* os)
{
    *os << c.name;
}

class LinearMeanTest : public ::testing::TestWithParam<MeanCase> {};

TEST_P(LinearMeanTest, TwoColoursMeetInLinearLight)
{
    const LinearLight light;
    LinearLight::Sum sum{};
    int count = 0;
    for (const auto& [colour, times] : GetParam().samples) {
        for (int n = 0; n < times; ++n, ++count)
            light.Add(colour, sum);
    }
    EXPECT_EQ(light.Mean(sum, count), GetParam().mean);
}

INSTANTIATE_TEST_SUITE_P(Means, LinearMeanTest, ::testing::ValuesIn(kMeans),
                         [](const auto& info) { return std::string(info.param.name); });

// C = 0 makes the filled set the unit disc: inside points keep the inside
// colour, outside ones escape, and only cells that the circle crosses mix.
class SupersampleDiscTest : public ::testing::Test {
protected:
    SupersampleDiscTest()
    {
        state.m_nWidth = 96;
        state.m_nHeight = 72;
        state.m_cx = 0.0f;
        state.m_cy = 0.0f;
    }

    GridImage Render(int n)
    {
        GridRenderer renderer;
        renderer.SetSupersample(n);
        GridImage image;
        renderer.Render(state, image, false);
        return image;
    }

    FractalState state;
};

TEST_F(SupersampleDiscTest, OnlyCellsOnTheCircleMix)
{
    const GridImage plain = Render(1);
    const GridImage smooth = Render(3);
    const GridSteps steps = ComputeGridSteps(state);
    std::set<std::uint32_t> pure;
    for (int k = 0; k <= state.m_nMaxIter; ++k)
        pure.insert(PointColour(state, steps, k));

    int mixedOnCircle = 0;
    for (int j = 0; j < plain.rows; ++j) {
        for (int i = 0; i < plain.columns; ++i) {
            const double r = std::hypot(StartX(state, steps, i), StartY(state, steps, j));
            const double cell = std::hypot(steps.dx, steps.dy);
            const bool mixed = pure.count(smooth.At(i, j)) == 0;
            if (r < 1.0 - cell) {
                EXPECT_EQ(smooth.At(i, j), state.m_inside.ToColorRef()) << i << ", " << j;
            }
            if (std::abs(r - 1.0) < cell / 2 && mixed)
                ++mixedOnCircle;
        }
    }
    EXPECT_GT(mixedOnCircle, 20);
    // The corners lie far outside, where every sample escapes at one step.
    EXPECT_EQ(smooth.At(0, 0), plain.At(0, 0));
    EXPECT_EQ(smooth.At(plain.columns - 1, plain.rows - 1), plain.At(plain.columns - 1, plain.rows - 1));
}

TEST_F(SupersampleDiscTest, StripStaysUnaveraged)
{
    GridRenderer plain;
    GridRenderer smooth;
    smooth.SetSupersample(4);
    GridImage a, b;
    plain.Render(state, a);
    smooth.Render(state, b);
    const int stripColumns = PaletteStripColumns(state);
    for (int j = 0; j < kPaletteStripRows; ++j) {
        for (int i = 0; i < stripColumns && i < a.columns; ++i)
            ASSERT_EQ(b.At(i, j), a.At(i, j)) << i << ", " << j;
    }
}

}  // namespace
}  // namespace vexmira
