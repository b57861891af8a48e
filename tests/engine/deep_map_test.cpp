// The deep map (the Mandelbrot set by perturbation with the c-term) against
// direct iteration of each sampled pixel in MPFR.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/deep/deep_map_renderer.h"
#include "engine/deep/map_feature.h"
#include "engine/render/grid_renderer.h"
#include "tests/support/deep_truth.h"

namespace vexmira {
namespace {

using deep_truth::DirectIterator;

bool DeepCasesRun()
{
#if defined(VEXMIRA_DEEP_SHALLOW_ONLY)
    return false;
#else
    return true;
#endif
}

enum class Centre {
    WholeMap,      // the map's usual window, -2.5..1.1 x -1.2..1.2
    I,             // c = i, a Misiurewicz point (0, i, -1 + i, -i, -1 + i, ...)
    NearI,         // a third of the window's width beside it: the boundary, off centre
    Seahorse,      // the Misiurewicz point of preperiod 24 near -0.77568377 + 0.13646737 i, whose
    NearSeahorse,  // orbit lands on the fixed point, which repels weakly: about 60 steps per digit
};

struct MapTruthCase {
    const char* name;
    Centre centre;
    int log10Width;
    int width;
    int height;
    int maxIter;
    std::uint32_t seed;
    int samples;
    bool skipTables = true;
};

// The depths where a double's exponent underflows (1e-300) and far beyond
// (1e-1000), centred on a Misiurewicz point and beside it, so that pixels
// rebase onto the reference's start at different steps; a second point of
// the boundary, slow to escape; and the step-by-step walk without skip
// tables.
const MapTruthCase kCases[] = {
    {"WholeMap", Centre::WholeMap, 0, 160, 120, 300, 1, 60},
    {"IAt1e-30", Centre::I, -30, 320, 240, 3000, 2, 36},
    {"NearIAt1e-30", Centre::NearI, -30, 320, 240, 3000, 3, 36},
    {"SeahorseAt1e-30", Centre::Seahorse, -30, 320, 240, 3000, 4, 36},
    {"NearSeahorseAt1e-100", Centre::NearSeahorse, -100, 320, 240, 14000, 5, 24},
    {"IAt1e-300", Centre::I, -300, 320, 240, 6000, 6, 30},
    {"NearIAt1e-300", Centre::NearI, -300, 320, 240, 6000, 7, 30},
    {"NearIAt1e-300WithoutSkips", Centre::NearI, -300, 160, 120, 6000, 8, 18, false},
    {"IAt1e-1000", Centre::I, -1000, 320, 240, 12000, 9, 24},
    {"NearIAt1e-1000", Centre::NearI, -1000, 320, 240, 12000, 10, 24},
};

DeepView ViewOf(const MapTruthCase& c)
{
    if (c.centre == Centre::WholeMap)
        return {"-2.5", "1.1", "-1.2", "1.2", "0", "0"};
    const int digits = -c.log10Width + 40;
    const long bits = static_cast<long>(digits * 3.4) + 128;
    mpfr_t re, im;
    mpfr_inits2(bits, re, im, static_cast<mpfr_ptr>(nullptr));
    if (c.centre == Centre::I || c.centre == Centre::NearI) {
        mpfr_set_zero(re, 1);
        mpfr_set_ui(im, 1, MPFR_RNDN);
    } else {
        EXPECT_TRUE(deep_truth::MisiurewiczPoint("-0.77568377", "0.13646737", 24, 1, bits, re, im));
    }
    if (c.centre == Centre::NearI || c.centre == Centre::NearSeahorse) {
        mpfr_t offset;
        mpfr_init2(offset, bits);
        mpfr_set_str(offset, ("3e" + std::to_string(c.log10Width - 1)).c_str(), 10, MPFR_RNDN);
        mpfr_add(re, re, offset, MPFR_RNDN);
        mpfr_clear(offset);
    }
    DeepView view = deep_truth::ViewAround(re, im, c.log10Width, "0", "0", static_cast<double>(c.height) / c.width);
    mpfr_clears(re, im, static_cast<mpfr_ptr>(nullptr));
    return view;
}

class DeepMapTruthTest : public ::testing::TestWithParam<MapTruthCase> {};

TEST_P(DeepMapTruthTest, SampledPixelsMatchDirectIteration)
{
    const MapTruthCase& c = GetParam();
    if (c.log10Width < -500 && !DeepCasesRun())
        GTEST_SKIP() << "deep cases are left to the normal build";
    const DeepView view = ViewOf(c);
    DeepMapRenderer renderer;
    renderer.SetSkipTables(c.skipTables);
    std::string error;
    ASSERT_TRUE(renderer.Prepare(view, c.width, c.height, c.maxIter, &error)) << error;

    std::mt19937 random(c.seed);
    const int rows = std::max(1, c.samples / 6);
    DirectIterator truth(view, c.width, c.height, renderer.PrecisionBits() + 256, FractalSet::Mandelbrot);
    std::vector<std::int32_t> row(c.width + 1);
    deep_truth::Comparison comparison(c.maxIter);
    int escaped = 0;
    std::vector<int> distinct;
    for (int r = 0; r < rows; ++r) {
        const int j = std::uniform_int_distribution<int>(0, c.height)(random);
        ASSERT_TRUE(renderer.EscapeSteps(j, j + 1, SampleRecords{row.data()}, nullptr));
        for (int s = 0; s < c.samples / rows; ++s) {
            const int i = std::uniform_int_distribution<int>(0, c.width)(random);
            const int expected = truth.Steps(i, j, c.maxIter);
            escaped += expected != 0;
            distinct.push_back(expected);
            comparison.AddSteps(row[i], expected, i, j);
        }
    }
    EXPECT_TRUE(comparison.Acceptable()) << comparison.Report();
    // A view of one colour would prove little.
    EXPECT_GT(escaped, 0);
    std::sort(distinct.begin(), distinct.end());
    EXPECT_GT(std::unique(distinct.begin(), distinct.end()) - distinct.begin(), 3);
}

INSTANTIATE_TEST_SUITE_P(Views, DeepMapTruthTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<MapTruthCase>& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// The renderer's deep map, supersampled, on the renderer's own threads:
// every pixel of a small picture against the mean of its samples' truth.
TEST(DeepMapTest, RendererDrawsTheMapInTheDeepPrecision)
{
    const MapTruthCase c{"Grid", Centre::I, -20, 24, 16, 2000, 10, 0};
    const DeepView view = ViewOf(c);
    FractalState state;
    state.m_nWidth = c.width;
    state.m_nHeight = c.height;
    state.m_nMaxIter = c.maxIter;
    Plane map = DeepPlane(view);
    map.set = FractalSet::Mandelbrot;
    GridRenderer renderer;
    renderer.SetThreadCount(2);
    GridImage image;
    renderer.Render(state, map, image, false);

    const GridSteps colours = ComputeGridSteps(state);
    DirectIterator truth(view, c.width, c.height, 256, FractalSet::Mandelbrot);
    deep_truth::Comparison comparison(c.maxIter);
    for (int j = 0; j <= c.height; ++j) {
        for (int i = 0; i <= c.width; ++i) {
            comparison.AddStepColour(
                image.pixels[static_cast<std::size_t>(j) * (c.width + 1) + i], truth.Steps(i, j, c.maxIter),
                [&](int step) { return PointColour(state, colours, step); }, i, j);
        }
    }
    EXPECT_TRUE(comparison.Acceptable()) << comparison.Report();

    // The same plane as a Julia set is another picture: the set is part of
    // what the renderer keeps its reference for.
    GridImage julia;
    renderer.Render(state, DeepPlane(view), julia, false);
    EXPECT_NE(julia.pixels, image.pixels);
}

TEST(DeepMapTest, RefusesBadViewsWithAMessage)
{
    DeepMapRenderer renderer;
    std::string error;
    EXPECT_FALSE(renderer.Prepare({"1", "0", "0", "1", "0", "0"}, 10, 10, 100, &error));
    EXPECT_EQ(error, "the window is empty or reversed");
    EXPECT_FALSE(renderer.Prepared());
    EXPECT_FALSE(renderer.Prepare({"0", "1", "0", "1", "0", "0"}, 0, 10, 100, &error));
    EXPECT_FALSE(renderer.Prepare({"0", "1", "x", "1", "0", "0"}, 10, 10, 100, &error));
}

}  // namespace
}  // namespace vexmira

namespace vexmira {
namespace {

struct FeatureCase {
    const char* name;
    const char* cx;
    const char* cy;
    const char* radius;
    int preperiod;
    int period;
    const char* wantX;  // the feature's leading digits
    const char* wantY;
};

// Centres of components (the period-2 disc, the period-3 "rabbit") and
// Misiurewicz points (i, whose orbit lands on the cycle -1 + i, -i after two
// steps), each from a pointer beside it.
const FeatureCase kFeatures[] = {
    {"PeriodTwoCentre", "-0.97", "0.02", "0.1", 0, 2, "-1", "0"},
    {"RabbitCentre", "-0.13", "0.75", "0.05", 0, 3, "-0.12256116687665", "0.74486176661974"},
    {"MisiurewiczI", "0.0004", "1.0003", "0.003", 2, 2, "0", "1"},
};

class MapFeatureTest : public ::testing::TestWithParam<FeatureCase> {};

TEST_P(MapFeatureTest, FindsTheFeatureNearThePointer)
{
    const FeatureCase& c = GetParam();
    const MapFeature feature = FindMapFeature(c.cx, c.cy, c.radius, 1000);
    ASSERT_TRUE(feature.found);
    EXPECT_EQ(feature.preperiod, c.preperiod);
    EXPECT_EQ(feature.period, c.period);
    const auto near = [](const std::string& got, const char* want) {
        return std::fabs(NearestDouble(got) - NearestDouble(want)) < 1e-13;
    };
    EXPECT_TRUE(near(feature.cx, c.wantX)) << feature.cx;
    EXPECT_TRUE(near(feature.cy, c.wantY)) << feature.cy;
}

INSTANTIATE_TEST_SUITE_P(Features, MapFeatureTest, ::testing::ValuesIn(kFeatures),
                         [](const ::testing::TestParamInfo<FeatureCase>& info) { return info.param.name; });

// At depth the feature keeps every digit: the seahorse point found from a
// pointer 1e-40 away agrees with the independent Newton of the tests'
// support to 60 digits.
TEST(MapFeatureTest, DeepFeatureKeepsEveryDigit)
{
    mpfr_t re, im, d;
    mpfr_inits2(400, re, im, d, static_cast<mpfr_ptr>(nullptr));
    ASSERT_TRUE(deep_truth::MisiurewiczPoint("-0.77568377", "0.13646737", 24, 1, 400, re, im));
    const std::string x = deep_truth::Text(re, 80);
    const std::string y = deep_truth::Text(im, 80);
    mpfr_set_str(d, "3e-41", 10, MPFR_RNDN);
    mpfr_add(re, re, d, MPFR_RNDN);
    const MapFeature feature = FindMapFeature(deep_truth::Text(re, 80), y, "1e-40", 100000);
    ASSERT_TRUE(feature.found);
    EXPECT_EQ(feature.preperiod, 24);
    EXPECT_EQ(feature.period, 1);
    mpfr_set_str(re, feature.cx.c_str(), 10, MPFR_RNDN);
    mpfr_set_str(d, x.c_str(), 10, MPFR_RNDN);
    mpfr_sub(d, d, re, MPFR_RNDN);
    EXPECT_LT(std::fabs(mpfr_get_d(d, MPFR_RNDN)), 1e-60) << feature.cx << " against " << x;
    mpfr_clears(re, im, d, static_cast<mpfr_ptr>(nullptr));
}

}  // namespace
}  // namespace vexmira
