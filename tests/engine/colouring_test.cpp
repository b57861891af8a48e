#include "engine/render/colouring.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/kernels/escape_kernels.h"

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

// The record of one escaped sample and the colour it must take.
struct RecordCase {
    const char* name;
    ColouringKind kind;
    std::int32_t step;
    double escapeNorm;
    double derivativeLog2;
    int red;  // the colour expected: (red, 7, 9), or -1 for the inside colour
};

// nu = step + 1 - log2(log2 |z|^2 / log2 10000): a sample that just left the
// disc (|z|^2 = 10000) has nu = step + 1 and takes band `step`'s entry,
// 10 * step; one that left it by its square (|z|^2 = 10^8) has nu = step and
// sits a band earlier; between, positions between the entries blend them.
// Distance: log2 d = log2 |z| + log2 ln |z| - derivativeLog2, which for
// |z|^2 = 2^16 is 8 + log2(8 ln 2) - derivativeLog2; below 0 (closer than a
// grid step) the inside colour, above it entry 20 log2 d.
constexpr double kLog2EightLn2 = 2.4712336270551024;  // log2(8 ln 2)

// |z|^2 at the escape that gives nu = step + 1 - f.
double NormFor(double f)
{
    return std::pow(1e4, std::pow(2.0, f));
}

const RecordCase kRecords[] = {
    {"smooth_just_escaped", ColouringKind::Smooth, 2, 1e4, 0.0, 20},
    {"smooth_escaped_by_its_square", ColouringKind::Smooth, 2, 1e8, 0.0, 10},
    {"smooth_half_way", ColouringKind::Smooth, 2, NormFor(0.5), 0.0, 15},
    // Position 17.25: entry 17 (red 17) and entry 18 (red 117) three to one.
    {"smooth_between_entries", ColouringKind::Smooth, 2, NormFor(0.275), 0.0, 42},
    {"smooth_wraps_round", ColouringKind::Smooth, 26, 1e4, 0.0, 4},
    // Position 255.5: the last entry blends into the first, half and half.
    {"smooth_last_into_first", ColouringKind::Smooth, 26, NormFor(0.45), 0.0, 128},
    {"smooth_inside", ColouringKind::Smooth, 0, 0.0, 0.0, -1},
    {"smooth_not_a_number", ColouringKind::Smooth, 3, std::numeric_limits<double>::quiet_NaN(), 0.0, 0},
    {"distance_three_doublings_away", ColouringKind::Distance, 5, 65536.0, 8.0 + kLog2EightLn2 - 3.0, 60},
    {"distance_half_a_doubling_away", ColouringKind::Distance, 5, 65536.0, 8.0 + kLog2EightLn2 - 0.5, 10},
    {"distance_within_a_step_is_ink", ColouringKind::Distance, 5, 65536.0, 8.0 + kLog2EightLn2 + 0.01, -1},
    {"distance_far_within_the_set_is_ink", ColouringKind::Distance, 5, 65536.0, 1e300, -1},
    {"distance_not_a_number_is_ink", ColouringKind::Distance, 5, 65536.0, std::numeric_limits<double>::quiet_NaN(), -1},
    {"distance_inside", ColouringKind::Distance, 0, 0.0, 0.0, -1},
};

class RecordColouringTest : public ::testing::TestWithParam<RecordCase> {};

TEST_P(RecordColouringTest, RecordGivesItsColour)
{
    const RecordCase& c = GetParam();
    FractalState state = NumberedPalette(256, 200);
    state.m_palette[18].r = 117;
    const std::unique_ptr<Colouring> colouring = MakeColouring(c.kind);
    colouring->Prepare(state);
    std::int32_t step = c.step;
    double norm = c.escapeNorm;
    double derivative = c.derivativeLog2;
    std::uint32_t colour = 0;
    colouring->Colour(SampleRecords{&step, &norm, &derivative}, 1, &colour);
    const std::uint32_t expected =
        c.red < 0 ? Rgb{1, 2, 3}.ToColorRef() : Rgb{static_cast<std::uint8_t>(c.red), 7, 9}.ToColorRef();
    EXPECT_EQ(Rgb::FromColorRef(colour).r, Rgb::FromColorRef(expected).r);
    EXPECT_EQ(colour, expected);
}

INSTANTIATE_TEST_SUITE_P(Records, RecordColouringTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

// The kinds ask for the fields they read, and no more.
// What the colourings compute before the palette, a vector at a time in
// every kernel: bit for bit SmoothEscapeCount and Log2Distance of each
// escaped sample, at norms just past the limit, far past it, not finite or
// not a number, in runs of every length up to a vector and beyond.
TEST(ColourValuesTest, EveryKernelGivesTheReferenceValues)
{
    std::mt19937_64 random(37);
    std::uniform_real_distribution<double> exponent(4.0, 300.0);
    std::uniform_real_distribution<double> derivative(-4000.0, 4000.0);
    std::vector<std::int32_t> steps;
    std::vector<double> norms;
    std::vector<double> derivatives;
    const double special[] = {10000.0,
                              10000.000000001,
                              1e8,
                              std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN(),
                              0.0};
    for (int n = 0; n < 1500; ++n) {
        steps.push_back(n % 7 == 0 ? 0 : 1 + static_cast<std::int32_t>(random() % 20000));
        norms.push_back(n < 6 ? special[n] : (steps.back() == 0 ? 0.0 : std::pow(10.0, exponent(random))));
        derivatives.push_back(n == 6 ? std::numeric_limits<double>::quiet_NaN() : derivative(random));
    }
    const double colourStep = 20.0;
    const ColourConstants constants{10000.0, 1.0 / 13.287712379549449, colourStep};
    const auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (const EscapeKernel& kernel : AllKernels()) {
        if (!KernelRunsHere(kernel.id))
            continue;
        SCOPED_TRACE(kernel.name);
        for (const std::size_t count : {steps.size(), std::size_t{1}, std::size_t{3}, std::size_t{13}}) {
            std::vector<double> smooth(count);
            std::vector<double> distance(count);
            kernel.smoothPositions(steps.data(), norms.data(), nullptr, count, constants, smooth.data());
            kernel.distanceLog2(steps.data(), norms.data(), derivatives.data(), count, constants, distance.data());
            for (std::size_t n = 0; n < count; ++n) {
                if (steps[n] == 0)
                    continue;
                const double nu = SmoothEscapeCount(steps[n], norms[n]);
                EXPECT_TRUE(same(smooth[n], colourStep * (nu - 1.0)))
                    << "step " << steps[n] << ", norm " << norms[n] << ": " << smooth[n];
                EXPECT_TRUE(same(distance[n], Log2Distance(norms[n], derivatives[n])))
                    << "norm " << norms[n] << ", derivative " << derivatives[n] << ": " << distance[n];
            }
        }
    }
}

TEST(MakeColouringTest, EachKindAsksForWhatItReads)
{
    EXPECT_EQ(MakeColouring(ColouringKind::Bands)->Fields(), SampleField::None);
    EXPECT_EQ(MakeColouring(ColouringKind::Smooth)->Fields(), SampleField::EscapeNorm);
    EXPECT_EQ(MakeColouring(ColouringKind::Distance)->Fields(), SampleField::EscapeNorm | SampleField::Derivative);
}

}  // namespace
}  // namespace vexmira
