#include "engine/render/colouring.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace vexmira {
namespace {

// A palette whose every entry is told apart by its red byte, and an inside
// colour unlike all of them.
FractalState NumberedPalette(int colours, int maxIter)
{
    FractalState state;
    state.m_nColors = colours;
    state.m_nMaxIter = maxIter;
    for (int n = 0; n < kPaletteEntries; ++n)
        state.m_palette[n] = Rgb{static_cast<std::uint8_t>(n), 7, 9};
    state.m_inside = Rgb{1, 2, 3};
    return state;
}

struct BandCase {
    const char* name;
    int colours;
    int maxIter;
    std::int32_t step;
    int entry;  // the palette entry expected, -1 for the inside colour
};

// The bands are entry (10 * step) mod 256 of a palette of 256 colours and
// (20 * step) mod its size otherwise. Steps past the colour table (limits
// above 65,536) must follow the same rule as those in it.
const BandCase kBands[] = {
    {"inside", 256, 200, 0, -1},
    {"first_step", 256, 200, 1, 10},
    {"wraps_round_the_palette", 256, 200, 26, 4},
    {"the_limit_itself", 256, 200, 200, 208},
    {"sixteen_colours_step_twice_as_far", 16, 200, 1, 4},
    {"sixteen_colours_wrap", 16, 200, 7, 12},
    {"last_step_of_the_table", 256, 100000, 65536, 0},
    {"past_the_table", 256, 100000, 70000, 96},
    {"inside_with_a_limit_past_the_table", 256, 100000, 0, -1},
};

class BandsColouringTest : public ::testing::TestWithParam<BandCase> {};

TEST_P(BandsColouringTest, StepGivesItsBand)
{
    const BandCase& c = GetParam();
    const FractalState state = NumberedPalette(c.colours, c.maxIter);
    const std::uint32_t expected =
        c.entry < 0 ? Rgb{1, 2, 3}.ToColorRef() : Rgb{static_cast<std::uint8_t>(c.entry), 7, 9}.ToColorRef();
    BandsColouring bands;
    bands.Prepare(state);

    // Beside other samples, into an array of its own and over the steps
    // themselves, as the renderer colours them.
    std::vector<std::int32_t> steps{3, c.step, 5};
    std::vector<std::uint32_t> colours(steps.size());
    bands.Colour(SampleRecords{steps.data()}, steps.size(), colours.data());
    EXPECT_EQ(colours[1], expected);
    bands.Colour(SampleRecords{steps.data()}, steps.size(), reinterpret_cast<std::uint32_t*>(steps.data()));
    EXPECT_EQ(static_cast<std::uint32_t>(steps[1]), expected);
    EXPECT_EQ(static_cast<std::uint32_t>(steps[2]), colours[2]);
}

INSTANTIATE_TEST_SUITE_P(Steps, BandsColouringTest, ::testing::ValuesIn(kBands),
                         [](const auto& info) { return std::string(info.param.name); });

// Prepared once for one palette and then for another: the second palette's
// colours, not the first's kept.
TEST(BandsColouringTest, NewPaletteReplacesTheKeptTable)
{
    FractalState state = NumberedPalette(256, 200);
    BandsColouring bands;
    bands.Prepare(state);
    state.m_palette[10] = Rgb{200, 100, 50};
    bands.Prepare(state);
    std::int32_t step = 1;
    std::uint32_t colour = 0;
    bands.Colour(SampleRecords{&step}, 1, &colour);
    EXPECT_EQ(colour, (Rgb{200, 100, 50}.ToColorRef()));
}

}  // namespace
}  // namespace vexmira
