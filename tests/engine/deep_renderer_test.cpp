#include "engine/deep_renderer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <mpfr.h>

#include "deep_truth.h"

namespace vexmira {
namespace {

using deep_truth::DirectIterator;

// Sanitizer builds run only the shallow cases: direct iteration at thousands
// of bits is several times slower there.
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
    if (c.log10Width < -100 && !DeepCasesRun())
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
    int identical = 0;
    int total = 0;
    int escaped = 0;
    for (int r = 0; r < rows; ++r) {
        const int j = std::uniform_int_distribution<int>(0, c.height)(random);
        renderer.EscapeSteps(j, j + 1, row.data(), nullptr);
        const int perRow = c.samples / rows;
        for (int s = 0; s < perRow; ++s) {
            const int i = std::uniform_int_distribution<int>(0, c.width)(random);
            const int expected = truth.Steps(i, j, c.maxIter);
            const int got = row[i];
            ++total;
            escaped += expected != 0;
            if (got == expected) {
                ++identical;
                continue;
            }
            EXPECT_TRUE(expected != 0 && got != 0 && std::abs(got - expected) <= 1)
                << "point (" << i << ", " << j << "): " << got << " steps, direct iteration " << expected;
        }
    }
    EXPECT_GE(identical * 100, total * 99) << identical << " of " << total << " identical";
    // A view full of inside points would prove little.
    EXPECT_GT(escaped, 0);
}

INSTANTIATE_TEST_SUITE_P(Views, DeepTruthTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TruthCase>& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
}  // namespace vexmira
