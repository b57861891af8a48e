#include "engine/deep/deep_renderer.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <mpfr.h>

#include "tests/support/deep_truth.h"

namespace vexmira {
namespace {

using deep_truth::DirectIterator;

// Sanitizer builds leave out the cases 1000 digits deep: direct iteration at
// thousands of bits is several times slower there.
bool DeepCasesRun()
{
#ifdef VEXMIRA_DEEP_SHALLOW_ONLY
    return false;
#else
    return true;
#endif
}

enum class Centre {
    OnSet,           // a point of the Julia set, found by iterating backwards
    PreimageOfZero,  // a point whose orbit reaches 0 after 6 steps (C = i: 0 is on the set)
    DefaultWindow,   // the default window -1.8..1.8 x -1.2..1.2
};

struct TruthCase {
    const char* name;
    const char* cx;
    const char* cy;
    Centre centre;
    int log10Width;
    int width;  // grid columns 0..width
    int height;
    int maxIter;
    std::uint32_t seed;
    int samples;
};

constexpr const char* kRabbitX = "-0.122561166876654";
constexpr const char* kRabbitY = "0.744861766619744";

// The faults each row guards against: a shallow view where perturbation
// must agree with plain iteration; depths where a double's exponent
// underflows (1e-300) and far beyond (1e-1000); a C with interior (the
// rabbit), a dendrite (C = i) and two others; a reference passing through 0
// (squaring doubles the digits that matter there); the benchmark picture.
const TruthCase kCases[] = {
    {"DefaultWindowDefaultC", "0.36", "0.1", Centre::DefaultWindow, 0, 160, 120, 200, 1, 60},
    {"DefaultWindowRabbit", kRabbitX, kRabbitY, Centre::DefaultWindow, 0, 160, 120, 500, 2, 60},
    {"DendriteAt1e-30", "0", "1", Centre::OnSet, -30, 640, 480, 2000, 3, 40},
    {"SanMarcoAt1e-30", "-0.8", "0.156", Centre::OnSet, -30, 640, 480, 4000, 4, 40},
    {"RabbitAt1e-30", kRabbitX, kRabbitY, Centre::OnSet, -30, 640, 480, 2000, 5, 40},
    {"DefaultCAt1e-30", "0.36", "0.1", Centre::OnSet, -30, 640, 480, 2000, 6, 40},
    {"PreimageOfZeroAt1e-30", "0", "1", Centre::PreimageOfZero, -30, 640, 480, 2000, 7, 40},
    {"DendriteAt1e-300", "0", "1", Centre::OnSet, -300, 640, 480, 5000, 8, 30},
    {"SanMarcoAt1e-300", "-0.8", "0.156", Centre::OnSet, -300, 640, 480, 10000, 9, 30},
    {"RabbitAt1e-300", kRabbitX, kRabbitY, Centre::OnSet, -300, 640, 480, 5000, 10, 30},
    {"DefaultCAt1e-300", "0.36", "0.1", Centre::OnSet, -300, 640, 480, 5000, 11, 30},
    {"PreimageOfZeroAt1e-300", "0", "1", Centre::PreimageOfZero, -300, 640, 480, 5000, 12, 30},
    {"DendriteAt1e-1000", "0", "1", Centre::OnSet, -1000, 640, 480, 12000, 13, 24},
    {"RabbitAt1e-1000", kRabbitX, kRabbitY, Centre::OnSet, -1000, 640, 480, 12000, 14, 24},
    {"SanMarcoAt1e-1000", "-0.8", "0.156", Centre::OnSet, -1000, 640, 480, 20000, 15, 24},
    {"DefaultCAt1e-1000", "0.36", "0.1", Centre::OnSet, -1000, 640, 480, 12000, 16, 24},
    {"PreimageOfZeroAt1e-1000", "0", "1", Centre::PreimageOfZero, -1000, 640, 480, 12000, 17, 24},
    {"BenchmarkPictureAt1e-1000", "0", "1", Centre::OnSet, -1000, 1919, 1079, 20000, 18, 24},
};

DeepView ViewOf(const TruthCase& c)
{
    if (c.centre == Centre::DefaultWindow)
        return {"-1.8", "1.8", "-1.2", "1.2", c.cx, c.cy};
    const int digits = -c.log10Width + 40;
    const long bits = static_cast<long>(digits * 3.4) + 128;
    mpfr_t re, im;
    mpfr_inits2(bits, re, im, static_cast<mpfr_ptr>(nullptr));
    if (c.centre == Centre::OnSet) {
        deep_truth::PointOnSet(c.cx, c.cy, digits, c.seed, bits, re, im);
    } else {
        // Six steps back from 0: the orbit of the centre passes through 0
        // at step 6.
        deep_truth::IterateBackwards(c.cx, c.cy, 0.0, 0.0, 6, c.seed, bits, re, im);
    }
    const double ratio = static_cast<double>(c.height) / c.width;
    DeepView view = deep_truth::ViewAround(re, im, c.log10Width, c.cx, c.cy, ratio);
    mpfr_clears(re, im, static_cast<mpfr_ptr>(nullptr));
    return view;
}

class DeepTruthTest : public ::testing::TestWithParam<TruthCase> {};

TEST_P(DeepTruthTest, SampledPixelsMatchDirectIteration)
{
    const TruthCase& c = GetParam();
    if (c.log10Width < -500 && !DeepCasesRun())
        GTEST_SKIP() << "deep cases are left to the normal build";
    const DeepView view = ViewOf(c);
    DeepRenderer renderer;
    std::string error;
    ASSERT_TRUE(renderer.Prepare(view, c.width, c.height, c.maxIter, &error)) << error;

    // Samples on a few rows, so that each rendered row serves several.
    std::mt19937 random(c.seed);
    const int rows = std::max(1, c.samples / 6);
    DirectIterator truth(view, c.width, c.height, 2 * renderer.PrecisionBits() + 256);
    std::vector<std::int32_t> row(c.width + 1);
    deep_truth::Comparison comparison(c.maxIter);
    int escaped = 0;
    for (int r = 0; r < rows; ++r) {
        const int j = std::uniform_int_distribution<int>(0, c.height)(random);
        renderer.EscapeSteps(j, j + 1, row.data(), nullptr);
        const int perRow = c.samples / rows;
        for (int s = 0; s < perRow; ++s) {
            const int i = std::uniform_int_distribution<int>(0, c.width)(random);
            const int expected = truth.Steps(i, j, c.maxIter);
            escaped += expected != 0;
            comparison.AddSteps(row[i], expected, i, j);
        }
    }
    // Fewer than 1000 samples: the comparison allows no near miss, so every
    // sample must be the truth's (and is, in every view here).
    EXPECT_TRUE(comparison.Acceptable()) << comparison.Report();
    // A view full of inside points would prove little.
    EXPECT_GT(escaped, 0);
}

INSTANTIATE_TEST_SUITE_P(Views, DeepTruthTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TruthCase>& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// Grid points between grid points, as supersampling asks for them, against
// direct iteration at the same offsets; and the plain grid is the same
// entry with zero offsets.
TEST(DeepRendererTest, PointsBetweenGridPointsMatchDirectIteration)
{
    const TruthCase c{"Offsets", "0", "1", Centre::OnSet, -300, 320, 240, 5000, 21, 0};
    const DeepView view = ViewOf(c);
    DeepRenderer renderer;
    std::string error;
    ASSERT_TRUE(renderer.Prepare(view, c.width, c.height, c.maxIter, &error)) << error;
    const std::vector<double> fx{-0.375, 0.125, 0.5};
    const std::vector<double> fy{-0.25, 0.25};
    const int rowBegin = 100;
    const int rowEnd = 102;
    const int columns = c.width + 1;
    std::vector<std::int32_t> out(static_cast<std::size_t>(rowEnd - rowBegin) * fy.size() * columns * fx.size(), -1);
    renderer.EscapeStepsAt(rowBegin, rowEnd, fx, fy, out.data(), nullptr);
    DirectIterator truth(view, c.width, c.height, 2 * renderer.PrecisionBits() + 256);
    std::mt19937 random(c.seed);
    deep_truth::Comparison comparison(c.maxIter);
    for (int s = 0; s < 24; ++s) {
        const int j = std::uniform_int_distribution<int>(rowBegin, rowEnd - 1)(random);
        const int b = std::uniform_int_distribution<int>(0, static_cast<int>(fy.size()) - 1)(random);
        const int i = std::uniform_int_distribution<int>(0, c.width)(random);
        const int a = std::uniform_int_distribution<int>(0, static_cast<int>(fx.size()) - 1)(random);
        const std::size_t index =
            ((static_cast<std::size_t>(j - rowBegin) * fy.size() + b) * columns + i) * fx.size() + a;
        comparison.AddSteps(out[index], truth.Steps(i, j, c.maxIter, fx[a], fy[b]), i, j, fx[a], fy[b]);
    }
    EXPECT_TRUE(comparison.Acceptable()) << comparison.Report();

    std::vector<std::int32_t> plain(columns);
    std::vector<std::int32_t> zeroOffsets(columns);
    const double zero[1] = {0.0};
    renderer.EscapeSteps(rowBegin, rowBegin + 1, plain.data(), nullptr);
    renderer.EscapeStepsAt(rowBegin, rowBegin + 1, zero, zero, zeroOffsets.data(), nullptr);
    EXPECT_EQ(plain, zeroOffsets);
}

// Rows computed on several threads at once are those computed one after
// another, and the counts add up.
TEST(DeepRendererTest, ThreadsShareOnePreparedRenderer)
{
    const DeepView view{"-1.8", "1.8", "-1.2", "1.2", kRabbitX, kRabbitY};
    DeepRenderer renderer;
    std::string error;
    ASSERT_TRUE(renderer.Prepare(view, 80, 60, 300, &error)) << error;
    const int columns = 81;
    std::vector<std::int32_t> alone(static_cast<std::size_t>(columns) * 61);
    DeepStats aloneStats;
    renderer.EscapeSteps(0, 61, alone.data(), &aloneStats);

    std::vector<std::int32_t> shared(alone.size(), -1);
    DeepStats halves[2];
    std::thread other([&] { renderer.EscapeSteps(30, 61, shared.data() + 30 * columns, &halves[1]); });
    renderer.EscapeSteps(0, 30, shared.data(), &halves[0]);
    other.join();
    EXPECT_EQ(shared, alone);
    EXPECT_EQ(halves[0].pixels + halves[1].pixels, static_cast<std::uint64_t>(columns) * 61);
    EXPECT_EQ(aloneStats.pixels, static_cast<std::uint64_t>(columns) * 61);
    EXPECT_EQ(halves[0].iterations + halves[1].iterations, aloneStats.iterations);
    EXPECT_EQ(halves[0].steps + halves[1].steps, aloneStats.steps);
    // The rabbit's window has inside points, counted at the limit.
    EXPECT_GT(std::count(alone.begin(), alone.end(), 0), 0);
}

// A small grid of a deep view and its limit.
struct GridCase {
    const char* name;
    DeepView view;
    int width;
    int height;
    int maxIter;
};

// Whole small grids where the numbers leave the range of a double on either
// side: a window far outside the escape disc (squares overflow), orbits
// squared towards 0 until their exponent would wrap around, and a window
// straddling the unit circle of C = 0 (inside points go to 0 by repeated
// squaring, the others escape after about 100 steps).
const GridCase kExtremes[] = {
    {"far outside", {"1e300", "2e300", "0", "1", "0", "1"}, 4, 3, 50},
    {"squared to 0", {"-1e-5000", "1e-5000", "-1e-5000", "1e-5000", "0", "0"}, 4, 4, 60},
    {"near the fixed point 2 of C = -2", {"-1e-5000", "1e-5000", "-1e-5000", "1e-5000", "-2", "0"}, 4, 4, 60},
    {"unit circle",
     {"0.99999999999999999999999999989", "1.00000000000000000000000000009", "-1e-29", "1e-29", "0", "0"},
     6,
     2,
     300},
    {"huge C", {"-1.8", "1.8", "-1.2", "1.2", "1e5", "0"}, 3, 2, 10},
    // Sides whose grid steps lie more than a double's range apart: the
    // narrower side's step still places the points of the middle column
    // (or row), where the wider side's offset is 0.
    {"just wider than a shared exponent reaches", {"-1e302", "1e302", "-1", "1", "0.36", "0.1"}, 2, 12, 100},
    {"far wider than high", {"-1e400", "1e400", "-1", "1", "0.36", "0.1"}, 2, 12, 100},
    {"far higher than wide", {"-1", "1", "-1e400", "1e400", "0.36", "0.1"}, 12, 2, 100},
    {"wide and thin", {"-1e400", "1e400", "0.3", "0.3000000000000000000000000000000000001", "0.36", "0.1"}, 2, 2, 100},
};

TEST(DeepRendererTest, ExtremeViewsMatchDirectIteration)
{
    for (const GridCase& c : kExtremes) {
        DeepRenderer renderer;
        std::string error;
        ASSERT_TRUE(renderer.Prepare(c.view, c.width, c.height, c.maxIter, &error)) << c.name << ": " << error;
        std::vector<std::int32_t> steps(static_cast<std::size_t>(c.width + 1) * (c.height + 1));
        renderer.EscapeSteps(0, c.height + 1, steps.data(), nullptr);
        DirectIterator truth(c.view, c.width, c.height, renderer.PrecisionBits() + 256);
        deep_truth::Comparison comparison(c.maxIter);
        for (int j = 0; j <= c.height; ++j) {
            for (int i = 0; i <= c.width; ++i) {
                comparison.AddSteps(steps[static_cast<std::size_t>(j) * (c.width + 1) + i],
                                    truth.Steps(i, j, c.maxIter), i, j);
            }
        }
        EXPECT_TRUE(comparison.Acceptable()) << c.name << ": " << comparison.Report();
    }
}

// Views lying across the boundary between two escape steps, where |z|^2 of
// the pixels lands on either side of the bailout 10000 by far less than a
// double's rounding: the first two away from the set and near it, the
// others about a point that reaches |z| = 100 exactly after `stepsBack`
// steps (found by iterating backwards from 100), so that the boundary of
// that step passes through the middle of the grid. Every point of the whole
// grid must be the truth's, and the grid must split.
struct BoundaryCase {
    const char* name;
    const char* cx;
    const char* cy;
    const char* centreRe;  // null: stepsBack steps back from 100
    const char* centreIm;
    int stepsBack;
    int log10Width;
    int maxIter;
};

const BoundaryCase kBoundaries[] = {
    {"steps 1 and 2 away from the set", "0.36", "0.1", "9.37508866579226861811590106993",
     "3.43046188770809938621065364385", 0, -20, 200},
    {"near the set of C = i", "0", "1", "1.300242590220365051921612021223817404112",
     "-0.6248105338437796823909428817348676409538", 0, -30, 500},
    {"step 11 at 1e-30", "0.36", "0.1", nullptr, nullptr, 11, -30, 200},
    {"step 61 at 1e-100", "0.36", "0.1", nullptr, nullptr, 61, -100, 200},
    {"step 11 of C = i at 1e-30", "0", "1", nullptr, nullptr, 11, -30, 500},
    {"step 61 of the rabbit at 1e-100", kRabbitX, kRabbitY, nullptr, nullptr, 61, -100, 500},
    // Differences below the range of doubles, held with their own exponent.
    {"step 61 at 1e-400", "0.36", "0.1", nullptr, nullptr, 61, -400, 200},
};

TEST(DeepRendererTest, WindowsAcrossABandBoundarySplitAsTheTruthDoes)
{
    constexpr int kWidth = 41;  // odd, so that no grid point is the centre itself
    constexpr int kHeight = 31;
    for (const BoundaryCase& c : kBoundaries) {
        // The sanitizer builds leave out the row beyond doubles' range, as
        // they leave out the deepest views.
        if (c.log10Width < -300 && !DeepCasesRun())
            continue;
        const long bits = static_cast<long>((-c.log10Width + 60) * 3.4) + 128;
        mpfr_t re, im;
        mpfr_inits2(bits, re, im, static_cast<mpfr_ptr>(nullptr));
        if (c.centreRe != nullptr) {
            mpfr_set_str(re, c.centreRe, 10, MPFR_RNDN);
            mpfr_set_str(im, c.centreIm, 10, MPFR_RNDN);
        } else {
            deep_truth::IterateBackwards(c.cx, c.cy, 100.0, 0.0, c.stepsBack, 1, bits, re, im);
        }
        const DeepView view =
            deep_truth::ViewAround(re, im, c.log10Width, c.cx, c.cy, static_cast<double>(kHeight) / kWidth);
        mpfr_clears(re, im, static_cast<mpfr_ptr>(nullptr));
        DeepRenderer renderer;
        std::string error;
        ASSERT_TRUE(renderer.Prepare(view, kWidth, kHeight, c.maxIter, &error)) << c.name << ": " << error;
        std::vector<std::int32_t> steps(static_cast<std::size_t>(kWidth + 1) * (kHeight + 1));
        renderer.EscapeSteps(0, kHeight + 1, steps.data(), nullptr);
        DirectIterator truth(view, kWidth, kHeight, 2 * renderer.PrecisionBits() + 256);
        int differences = 0;
        std::string first;
        std::map<int, int> counts;
        for (int j = 0; j <= kHeight; ++j) {
            for (int i = 0; i <= kWidth; ++i) {
                const int got = steps[static_cast<std::size_t>(j) * (kWidth + 1) + i];
                const int expected = truth.Steps(i, j, c.maxIter);
                ++counts[expected];
                if (got != expected && differences++ == 0) {
                    first = "point (" + std::to_string(i) + ", " + std::to_string(j) + "): " + std::to_string(got) +
                            " steps, direct iteration " + std::to_string(expected);
                }
            }
        }
        EXPECT_EQ(differences, 0) << c.name << ": first " << first;
        // Both sides of the boundary hold a good part of the grid.
        ASSERT_EQ(counts.size(), 2u) << c.name;
        EXPECT_GT(std::min(counts.begin()->second, counts.rbegin()->second), (kWidth + 1) * (kHeight + 1) / 5)
            << c.name;
    }
}

struct NumberCase {
    const char* text;
    bool accepted;
};

const NumberCase kNumbers[] = {
    {"-0.75", true},
    {"1e-1000", true},
    {".5", true},
    {"5.", true},
    {"+3", true},
    {"1E+5", true},
    {"007", true},
    {"0", true},
    {"", false},
    {"-", false},
    {".", false},
    {"1.2.3", false},
    {"1e", false},
    {"1e+", false},
    {"e5", false},
    {"0x1p3", false},
    {"inf", false},
    {"nan", false},
    {" 1", false},
    {"1 ", false},
    {"--1", false},
    {"1,5", false},
    {"1e1234567890", false},
    {"1e-5x", false},
    {"1d5", false},
};

TEST(DeepNumberTest, AcceptsDecimalTextOnly)
{
    for (const NumberCase& c : kNumbers)
        EXPECT_EQ(CheckDecimal(c.text).empty(), c.accepted) << '"' << c.text << '"';
}

const GridCase kRefusals[] = {
    {"malformed xmin", {"1.2.3", "1", "0", "1", "0", "1"}, 10, 10, 100},
    {"malformed C", {"0", "1", "0", "1", "0", "i"}, 10, 10, 100},
    {"empty window", {"1", "1.000", "0", "1", "0", "1"}, 10, 10, 100},
    {"reversed window", {"0", "1", "1", "0", "0", "1"}, 10, 10, 100},
    {"reversed by one digit 1000 places down",
     {"0", "1", "1e-1000", "0.9999999999999999e-1000", "0", "1"},
     10,
     10,
     100},
    {"too deep", {"0", "1e-1000000", "0", "1e-1000000", "0", "1"}, 10, 10, 100},
    {"no grid", {"0", "1", "0", "1", "0", "1"}, 0, 10, 100},
    {"negative limit", {"0", "1", "0", "1", "0", "1"}, 10, 10, -1},
};

TEST(DeepRendererTest, RefusesBadViewsWithAMessage)
{
    for (const GridCase& c : kRefusals) {
        DeepRenderer renderer;
        std::string error;
        EXPECT_FALSE(renderer.Prepare(c.view, c.width, c.height, c.maxIter, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.name;
        EXPECT_FALSE(renderer.Prepared()) << c.name;
    }
    // A refusal leaves a renderer that was prepared unprepared, not half
    // prepared.
    DeepRenderer renderer;
    std::string error;
    ASSERT_TRUE(renderer.Prepare({"0", "1", "0", "1", "0", "1"}, 10, 10, 100, &error)) << error;
    EXPECT_FALSE(renderer.Prepare(kRefusals[0].view, 10, 10, 100, &error));
    EXPECT_FALSE(renderer.Prepared());
}

// A cancel found while the orbits are computed ends Prepare like a refusal,
// leaving the renderer unprepared even if it held another view; and pixels
// stop early with false.
TEST(DeepRendererTest, CancelLeavesTheRendererUnprepared)
{
    const DeepView view{"-1.8", "1.8", "-1.2", "1.2", kRabbitX, kRabbitY};
    std::atomic<bool> cancel{false};
    DeepRenderer renderer;
    std::string error;
    ASSERT_TRUE(renderer.Prepare(view, 80, 60, 300, &error, &cancel)) << error;
    std::vector<std::int32_t> steps(static_cast<std::size_t>(81) * 61);
    EXPECT_TRUE(renderer.EscapeSteps(0, 61, steps.data(), nullptr, &cancel));

    cancel = true;
    EXPECT_FALSE(renderer.EscapeSteps(0, 61, steps.data(), nullptr, &cancel));
    EXPECT_FALSE(renderer.Prepare(view, 80, 60, 300, &error, &cancel));
    EXPECT_EQ(error, "cancelled");
    EXPECT_FALSE(renderer.Prepared());
}

// The limit grows by 10 per decimal digit of zoom from 200 at the default
// window's width of 3.6; the height does not count.
TEST(DeepRendererTest, AutomaticLimitGrowsWithDepth)
{
    EXPECT_EQ(AutoMaxIter({"-1.8", "1.8", "-1.2", "1.2", "0.36", "0.1"}), 200);
    EXPECT_EQ(AutoMaxIter({"0", "3.6e-100", "0", "3.6e-100", "0", "1"}), 1200);
    EXPECT_EQ(AutoMaxIter({"0", "3.6e-1000", "5", "5.0000000000000000000000000001", "0", "1"}), 10200);
    EXPECT_EQ(AutoMaxIter({"0", "1e-140000", "0", "1e-140000", "0", "1"}), 1000000);
    EXPECT_EQ(AutoMaxIter({"1", "0", "0", "1", "0", "1"}), 200);
}

// A view 1000 digits deep needs about twice its 3,322 bits (a square near
// 0 doubles the digits that matter), and more for a wider grid margin.
TEST(DeepRendererTest, WorkingPrecisionCoversTwiceTheDepth)
{
    const long shallow = WorkingPrecisionBits({"-1.8", "1.8", "-1.2", "1.2", "0.36", "0.1"});
    const long deep = WorkingPrecisionBits({"0", "1e-1000", "0", "1e-1000", "0", "1"});
    EXPECT_GE(shallow, 64);
    EXPECT_LT(shallow, 200);
    EXPECT_GE(deep, 2 * 3322 + 64);
    EXPECT_LT(deep, 2 * 3322 + 400);
    EXPECT_EQ(WorkingPrecisionBits({"0", "x", "0", "1", "0", "1"}), 0);
    // Exact zooms carry more digits than may be typed; the precision's own
    // limit, not the typed one, decides.
    const std::string longEdge = "0.5" + std::string(119999, '0') + "1";
    EXPECT_GT(WorkingPrecisionBits({"0.5", longEdge, "0", "1e-120000", "0", "1"}), 2 * 398600);
}

// The skip tables change the work, never the answer: a deep view drawn with
// them and step by step without them agrees with direct iteration both
// ways, and the tables really are used (fewer moves with them).
TEST(DeepRendererTest, SkipTablesOnAndOffBothMatchDirectIteration)
{
    const TruthCase c{"SkipTables", kRabbitX, kRabbitY, Centre::OnSet, -300, 320, 240, 5000, 23, 36};
    const DeepView view = ViewOf(c);
    DeepRenderer withTables;
    DeepRenderer stepByStep;
    stepByStep.SetSkipTables(false);
    std::string error;
    ASSERT_TRUE(withTables.Prepare(view, c.width, c.height, c.maxIter, &error)) << error;
    ASSERT_TRUE(stepByStep.Prepare(view, c.width, c.height, c.maxIter, &error)) << error;

    std::mt19937 random(c.seed);
    const int rows = 6;
    DirectIterator truth(view, c.width, c.height, 2 * withTables.PrecisionBits() + 256);
    std::vector<std::int32_t> rowWith(c.width + 1);
    std::vector<std::int32_t> rowWithout(c.width + 1);
    DeepStats statsWith;
    DeepStats statsWithout;
    int identicalWith = 0;
    int identicalWithout = 0;
    int total = 0;
    int escaped = 0;
    for (int r = 0; r < rows; ++r) {
        const int j = std::uniform_int_distribution<int>(0, c.height)(random);
        withTables.EscapeSteps(j, j + 1, rowWith.data(), &statsWith);
        stepByStep.EscapeSteps(j, j + 1, rowWithout.data(), &statsWithout);
        for (int s = 0; s < c.samples / rows; ++s) {
            const int i = std::uniform_int_distribution<int>(0, c.width)(random);
            const int expected = truth.Steps(i, j, c.maxIter);
            ++total;
            escaped += expected != 0;
            const auto check = [&](int got, int& identical, const char* name) {
                if (got == expected) {
                    ++identical;
                    return;
                }
                EXPECT_TRUE(expected != 0 && got != 0 && std::abs(got - expected) <= 1)
                    << name << ", point (" << i << ", " << j << "): " << got << " steps, direct iteration " << expected;
            };
            check(rowWith[i], identicalWith, "with the tables");
            check(rowWithout[i], identicalWithout, "without");
        }
    }
    EXPECT_GE(identicalWith * 100, total * 99) << identicalWith << " of " << total << " identical with the tables";
    EXPECT_GE(identicalWithout * 100, total * 99) << identicalWithout << " of " << total << " identical without";
    EXPECT_GT(escaped, 0);
    EXPECT_LT(statsWith.steps, statsWithout.steps) << "the tables skipped no step";
}

// Pixels stopped early as inside (about an attracting cycle, in a Siegel
// disc) are those that walked to the limit stay inside: views across the
// edge of the region a trap is built in, every grid point drawn with the
// traps and without, and the traps really stop some pixels (fewer moves).
// The Siegel discs' C put alpha's multiplier at the golden mean's angle and
// at sqrt(2) - 1's.
TEST(DeepRendererTest, TrapsChangeNoPixel)
{
    struct TrapCase {
        const char* name;
        DeepView view;
        int maxIter;
    };
    const TrapCase cases[] = {
        {"Siegel disc, golden mean, across its edge",
         {"-0.410540870218399", "-0.370540870218399", "-0.601787907346969", "-0.571787907346969", "-0.390540870218399",
          "-0.586787907346969"},
         1000},
        {"Siegel disc, golden mean, whole set",
         {"-1.5", "1.5", "-1.125", "1.125", "-0.390540870218399", "-0.586787907346969"},
         1000},
        {"Siegel disc, sqrt(2) - 1, across its edge",
         {"-0.5673756035063764", "-0.5273756035063764", "0.4619004037566279", "0.4919004037566279",
          "-0.5473756035063764", "0.4769004037566279"},
         1000},
        {"Period-70 bulb, its cycle's gate",
         {"0.4", "0.7", "-0.1125", "0.1125", "0.2520059444792059", "0.00017153720789912091"},
         1000},
        {"Rabbit, whole set", {"-1.5", "1.5", "-1.125", "1.125", kRabbitX, kRabbitY}, 500},
    };
    constexpr int kWidth = 64;
    constexpr int kHeight = 48;
    for (const TrapCase& c : cases) {
        SCOPED_TRACE(c.name);
        DeepRenderer trapped;
        DeepRenderer walked;
        walked.SetTraps(false);
        std::string error;
        ASSERT_TRUE(trapped.Prepare(c.view, kWidth, kHeight, c.maxIter, &error)) << error;
        ASSERT_TRUE(walked.Prepare(c.view, kWidth, kHeight, c.maxIter, &error)) << error;
        std::vector<std::int32_t> withTraps((kWidth + 1) * (kHeight + 1));
        std::vector<std::int32_t> withoutTraps(withTraps.size());
        DeepStats statsWith;
        DeepStats statsWithout;
        trapped.EscapeSteps(0, kHeight + 1, withTraps.data(), &statsWith);
        walked.EscapeSteps(0, kHeight + 1, withoutTraps.data(), &statsWithout);
        int differing = 0;
        for (std::size_t n = 0; n < withTraps.size(); ++n)
            differing += withTraps[n] != withoutTraps[n];
        EXPECT_EQ(differing, 0) << "pixels differ";
        EXPECT_NE(std::count(withTraps.begin(), withTraps.end(), 0), 0) << "no pixel inside";
        EXPECT_NE(std::count(withTraps.begin(), withTraps.end(), 0), static_cast<long>(withTraps.size()))
            << "no pixel escapes";
        EXPECT_LT(statsWith.steps, statsWithout.steps) << "the traps stopped no pixel";
    }
}

}  // namespace
}  // namespace vexmira
