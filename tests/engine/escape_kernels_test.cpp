#include "engine/escape_kernels.h"

#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/grid_renderer.h"
#include "engine/julia_renderer.h"
#include "engine/palette.h"
#include "image_sink.h"

namespace vexmira {
namespace {

struct PictureCase {
    std::string name;
    FractalState state;
};

FractalState Default()
{
    return FractalState();
}

std::vector<PictureCase> Pictures()
{
    std::vector<PictureCase> cases;
    cases.push_back({"default", Default()});

    FractalState large;
    large.m_nWidth = 1024;
    large.m_nHeight = 768;
    cases.push_back({"grid_1024x768", large});

    FractalState reversed;
    std::swap(reversed.m_xMin, reversed.m_xMax);
    std::swap(reversed.m_yMin, reversed.m_yMax);
    cases.push_back({"reversed_window", reversed});

    // A click without movement: dx = dy = 0, every point the same.
    FractalState collapsed;
    collapsed.m_xMin = collapsed.m_xMax = -1.2375f;
    collapsed.m_yMin = collapsed.m_yMax = 0.95f;
    cases.push_back({"collapsed_window", collapsed});

    // The strip clipped to a grid narrower and lower than itself.
    FractalState small;
    small.m_nWidth = 50;
    small.m_nHeight = 9;
    cases.push_back({"grid_smaller_than_strip", small});

    // So deep that neighbouring columns round to the same float: the picture
    // turns into bands.
    FractalState deep;
    deep.m_xMin = -0.4f;
    deep.m_xMax = std::nextafter(std::nextafter(-0.4f, 1.0f), 1.0f);
    deep.m_yMin = 0.6f;
    deep.m_yMax = 0.6f + 2e-7f;
    cases.push_back({"deep_zoom_bands", deep});

    FractalState colours511;
    colours511.m_nColors = 511;
    BuildPalette511(colours511, 30);
    colours511.m_cx = -0.8f;
    colours511.m_cy = 0.156f;
    cases.push_back({"colours511", colours511});

    // Odd sizes leave vectors partly filled and make vectors straddle rows.
    FractalState thin;
    thin.m_nWidth = 1;
    thin.m_nHeight = 999;
    cases.push_back({"two_columns", thin});

    FractalState single;
    single.m_nWidth = 2;
    single.m_nHeight = 1;
    cases.push_back({"six_points", single});

    FractalState nan;
    nan.m_cx = std::nanf("");
    nan.m_nWidth = 37;
    nan.m_nHeight = 21;
    cases.push_back({"not_a_number_constant", nan});

    // The loop limit at its edges: no step at all, and a single one.
    for (int limit : {0, 1}) {
        FractalState s;
        s.m_nMaxIter = limit;
        s.m_nWidth = 45;
        s.m_nHeight = 17;
        cases.push_back({"max_iter_" + std::to_string(limit), s});
    }

    std::mt19937 random(20261215);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_int_distribution<int> side(1, 300);
    std::uniform_int_distribution<int> limit(1, 600);
    for (int n = 0; n < 6; ++n) {
        FractalState s;
        s.m_cx = unit(random);
        s.m_cy = unit(random);
        s.m_xMin = 2.0f * unit(random);
        s.m_xMax = 2.0f * unit(random);
        s.m_yMin = 1.5f * unit(random);
        s.m_yMax = 1.5f * unit(random);
        s.m_nWidth = side(random);
        s.m_nHeight = side(random);
        s.m_nMaxIter = limit(random);
        if (n % 2 == 1) {
            s.m_nColors = 511;
            BuildPalette511(s, n * 40);
        }
        cases.push_back({"random_" + std::to_string(n), s});
    }
    return cases;
}

struct KernelPicture {
    KernelId kernel;
    PictureCase picture;
};

void PrintTo(const KernelPicture& c, std::ostream* os)
{
    *os << KernelFor(c.kernel).name << "_" << c.picture.name;
}

std::vector<KernelPicture> KernelPictures()
{
    std::vector<KernelPicture> cases;
    for (const EscapeKernel& kernel : AllKernels()) {
        for (const PictureCase& picture : Pictures())
            cases.push_back({kernel.id, picture});
    }
    return cases;
}

class KernelPictureTest : public ::testing::TestWithParam<KernelPicture> {
protected:
    void SetUp() override
    {
        if (!KernelRunsHere(GetParam().kernel))
            GTEST_SKIP() << "this processor cannot run the " << KernelFor(GetParam().kernel).name << " kernel";
    }
};

TEST_P(KernelPictureTest, EveryEscapeStepIsTheReferences)
{
    const FractalState& s = GetParam().picture.state;
    const GridSteps steps = ComputeGridSteps(s);
    const int columns = s.m_nWidth + 1;
    const int rows = s.m_nHeight + 1;
    std::vector<float> startX(columns);
    std::vector<double> startY(rows);
    for (int i = 0; i < columns; ++i)
        startX[i] = StartX(s, steps, i);
    for (int j = 0; j < rows; ++j)
        startY[j] = StartY(s, steps, j);
    EscapeBand band;
    band.startX = startX.data();
    band.startY = startY.data();
    band.columns = columns;
    band.rows = rows;
    band.cx = s.m_cx;
    band.cy = s.m_cy;
    band.maxIter = s.m_nMaxIter;
    // One guard value past the end catches a kernel writing too far.
    std::vector<std::int32_t> result(std::size_t(columns) * rows + 1, -7);
    KernelFor(GetParam().kernel).run(band, result.data());

    std::size_t differing = 0;
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < columns; ++i) {
            const int expected = EscapeStepReference(startX[i], startY[j], s.m_cx, s.m_cy, s.m_nMaxIter);
            const int got = result[std::size_t(j) * columns + i];
            if (got != expected && ++differing <= 5)
                ADD_FAILURE() << "point (" << i << ", " << j << "): step " << got << ", reference " << expected;
        }
    }
    EXPECT_EQ(differing, 0u);
    EXPECT_EQ(result.back(), -7);
}

TEST_P(KernelPictureTest, RendererPaintsWhatTheDrawingRoutinePaints)
{
    const FractalState& s = GetParam().picture.state;
    ImageSink reference(s);
    DrawJulia(s, reference);

    GridRenderer renderer;
    renderer.SetKernel(KernelFor(GetParam().kernel));
    GridImage fast;
    renderer.Render(s, fast);
    ASSERT_EQ(fast.columns, reference.image.columns);
    ASSERT_EQ(fast.rows, reference.image.rows);
    std::size_t differing = 0;
    for (std::size_t n = 0; n < fast.pixels.size(); ++n)
        differing += fast.pixels[n] != reference.image.pixels[n];
    EXPECT_EQ(differing, 0u);
}

INSTANTIATE_TEST_SUITE_P(AllKernels, KernelPictureTest, ::testing::ValuesIn(KernelPictures()), [](const auto& info) {
    return std::string(KernelFor(info.param.kernel).name) + "_" + info.param.picture.name;
});

// The double mode: the window and C as doubles, nothing rounded to single.
struct DoublePictureCase {
    std::string name;
    FractalState state;  // grid size, limit and palette
    DoublePlane plane;
};

// A window 1e-10 wide on the edge of the default set, where single precision
// gives bands.
DoublePlane DeepPlane()
{
    DoublePlane plane;
    plane.xMin = -0.21066050786432932;
    plane.xMax = plane.xMin + 1e-10;
    plane.yMin = 0.14044033850955290;
    plane.yMax = plane.yMin + 1e-10 * 2.0 / 3.0;
    // The window lies on the edge of the set of the desktop's C, which is
    // the single-precision rounding of 0.36 + 0.1i.
    plane.cx = 0.36f;
    plane.cy = 0.1f;
    return plane;
}

std::vector<DoublePictureCase> DoublePictures()
{
    std::vector<DoublePictureCase> cases;
    for (const PictureCase& picture : Pictures())
        cases.push_back({picture.name, picture.state, PlaneOf(picture.state)});

    FractalState deep;
    deep.m_nWidth = 300;
    deep.m_nHeight = 200;
    cases.push_back({"window_1e-10_wide", deep, DeepPlane()});

    // Every digit of a double counts, in C too.
    DoublePlane digits;
    digits.cx = -0.7269000000000001;
    digits.cy = 0.1889000000000001;
    digits.xMin = -1.5;
    digits.xMax = 1.5;
    digits.yMin = -1.0;
    digits.yMax = 1.0;
    FractalState odd;
    odd.m_nWidth = 213;
    odd.m_nHeight = 97;
    odd.m_nMaxIter = 500;
    cases.push_back({"full_digit_constant", odd, digits});
    return cases;
}

struct KernelDoublePicture {
    KernelId kernel;
    DoublePictureCase picture;
};

void PrintTo(const KernelDoublePicture& c, std::ostream* os)
{
    *os << KernelFor(c.kernel).name << "_" << c.picture.name;
}

std::vector<KernelDoublePicture> KernelDoublePictures()
{
    std::vector<KernelDoublePicture> cases;
    for (const EscapeKernel& kernel : AllKernels()) {
        for (const DoublePictureCase& picture : DoublePictures())
            cases.push_back({kernel.id, picture});
    }
    return cases;
}

class KernelDoublePictureTest : public ::testing::TestWithParam<KernelDoublePicture> {
protected:
    void SetUp() override
    {
        if (!KernelRunsHere(GetParam().kernel))
            GTEST_SKIP() << "this processor cannot run the " << KernelFor(GetParam().kernel).name << " kernel";
    }
};

TEST_P(KernelDoublePictureTest, EveryEscapeStepIsTheDoubleReferences)
{
    const FractalState& s = GetParam().picture.state;
    const DoublePlane& plane = GetParam().picture.plane;
    const DoubleGridSteps steps = ComputeGridSteps(plane, s.m_nWidth, s.m_nHeight);
    const int columns = s.m_nWidth + 1;
    const int rows = s.m_nHeight + 1;
    std::vector<double> startX(columns);
    std::vector<double> startY(rows);
    for (int i = 0; i < columns; ++i)
        startX[i] = StartX(plane, steps, i);
    for (int j = 0; j < rows; ++j)
        startY[j] = StartY(plane, steps, j);
    const EscapeBandDouble band{startX.data(), startY.data(), columns, rows, plane.cx, plane.cy, s.m_nMaxIter};
    std::vector<std::int32_t> result(std::size_t(columns) * rows + 1, -7);
    KernelFor(GetParam().kernel).runDouble(band, result.data());

    std::size_t differing = 0;
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < columns; ++i) {
            const int expected = EscapeStepReferenceDouble(startX[i], startY[j], plane.cx, plane.cy, s.m_nMaxIter);
            const int got = result[std::size_t(j) * columns + i];
            if (got != expected && ++differing <= 5)
                ADD_FAILURE() << "point (" << i << ", " << j << "): step " << got << ", reference " << expected;
        }
    }
    EXPECT_EQ(differing, 0u);
    EXPECT_EQ(result.back(), -7);
}

TEST_P(KernelDoublePictureTest, RendererPaintsTheDoubleReferencesColours)
{
    const FractalState& s = GetParam().picture.state;
    const DoublePlane& plane = GetParam().picture.plane;
    const DoubleGridSteps steps = ComputeGridSteps(plane, s.m_nWidth, s.m_nHeight);
    const GridSteps colourSteps = ComputeGridSteps(s);
    ImageSink reference(s);
    for (int i = 0; i <= s.m_nWidth; ++i) {
        for (int j = 0; j <= s.m_nHeight; ++j) {
            const int k = EscapeStepReferenceDouble(StartX(plane, steps, i), StartY(plane, steps, j), plane.cx,
                                                    plane.cy, s.m_nMaxIter);
            reference.SetPixel(i, j, PointColour(s, colourSteps, k));
        }
    }
    DrawPaletteStrip(s, reference);

    GridRenderer renderer;
    renderer.SetKernel(KernelFor(GetParam().kernel));
    renderer.SetDoublePlane(plane);
    GridImage fast;
    renderer.Render(s, fast);
    ASSERT_EQ(fast.pixels.size(), reference.image.pixels.size());
    std::size_t differing = 0;
    for (std::size_t n = 0; n < fast.pixels.size(); ++n)
        differing += fast.pixels[n] != reference.image.pixels[n];
    EXPECT_EQ(differing, 0u);
}

INSTANTIATE_TEST_SUITE_P(AllKernels, KernelDoublePictureTest, ::testing::ValuesIn(KernelDoublePictures()),
                         [](const auto& info) {
                             std::string name =
                                 std::string(KernelFor(info.param.kernel).name) + "_" + info.param.picture.name;
                             for (char& c : name) {
                                 if (c == '-')
                                     c = '_';
                             }
                             return name;
                         });

// Where single precision can no longer tell neighbouring grid points apart,
// the double mode still draws the set; without a plane the renderer keeps
// the state's own arithmetic.
TEST(DoubleModeTest, DeepWindowShowsDetailWhereSinglePrecisionGivesBands)
{
    FractalState s;
    s.m_nWidth = 300;
    s.m_nHeight = 200;
    const DoublePlane plane = DeepPlane();
    s.m_xMin = static_cast<float>(plane.xMin);
    s.m_xMax = static_cast<float>(plane.xMax);
    s.m_yMin = static_cast<float>(plane.yMin);
    s.m_yMax = static_cast<float>(plane.yMax);

    GridRenderer renderer;
    GridImage single;
    renderer.Render(s, single, false);
    renderer.SetDoublePlane(plane);
    GridImage precise;
    renderer.Render(s, precise, false);
    renderer.SetDoublePlane(std::nullopt);
    GridImage singleAgain;
    renderer.Render(s, singleAgain, false);
    EXPECT_TRUE(singleAgain.pixels == single.pixels);

    // Columns that differ from their left neighbour somewhere.
    auto distinctColumns = [](const GridImage& image) {
        int distinct = 0;
        for (int i = 1; i < image.columns; ++i) {
            for (int j = 0; j < image.rows; ++j) {
                if (image.At(i, j) != image.At(i - 1, j)) {
                    ++distinct;
                    break;
                }
            }
        }
        return distinct;
    };
    EXPECT_LE(distinctColumns(single), 2);
    EXPECT_GE(distinctColumns(precise), 100);
}

// The same picture whatever the number of threads and however the rows are
// split into calls; the iteration count is the same too.
TEST(GridRendererThreadsTest, ThreadCountsAndBandsGiveTheSamePicture)
{
    FractalState s;
    s.m_nWidth = 1024;
    s.m_nHeight = 768;
    GridRenderer single;
    single.SetThreadCount(1);
    GridImage expected;
    const std::uint64_t expectedIterations = single.Render(s, expected);

    for (int threads : {2, 3, 8}) {
        GridRenderer renderer;
        renderer.SetThreadCount(threads);
        ASSERT_EQ(renderer.ThreadCount(), threads);
        for (int round = 0; round < 2; ++round) {
            GridImage image;
            EXPECT_EQ(renderer.Render(s, image), expectedIterations) << threads << " threads";
            EXPECT_TRUE(image.pixels == expected.pixels) << threads << " threads, round " << round;
        }

        // Bands of rows, as the headless renderer asks for them, top band first.
        std::vector<std::uint32_t> stitched(expected.pixels.size());
        std::uint64_t iterations = 0;
        const int bandRows = 100;
        for (int top = expected.rows; top > 0; top -= bandRows) {
            const int bottom = std::max(0, top - bandRows);
            iterations += renderer.RenderRows(s, bottom, top, stitched.data() + std::size_t(bottom) * expected.columns);
        }
        EXPECT_EQ(iterations, expectedIterations);
        EXPECT_TRUE(stitched == expected.pixels) << threads << " threads in bands";
    }
}

TEST(GridRendererThreadsTest, DefaultThreadCountIsAtLeastOne)
{
    GridRenderer renderer;
    EXPECT_GE(renderer.ThreadCount(), 1);
    renderer.SetThreadCount(3);
    renderer.SetThreadCount(0);
    EXPECT_GE(renderer.ThreadCount(), 1);
}

TEST(GridRendererThreadsTest, IterationCountAddsEscapeStepsAndTheLimitForInsidePoints)
{
    FractalState s;
    s.m_nWidth = 40;
    s.m_nHeight = 30;
    const GridSteps steps = ComputeGridSteps(s);
    std::uint64_t expected = 0;
    for (int j = 0; j <= s.m_nHeight; ++j) {
        for (int i = 0; i <= s.m_nWidth; ++i) {
            const int k = EscapeStepReference(StartX(s, steps, i), StartY(s, steps, j), s.m_cx, s.m_cy, s.m_nMaxIter);
            expected += k == 0 ? s.m_nMaxIter : k;
        }
    }
    GridImage image;
    EXPECT_EQ(GridRenderer().Render(s, image), expected);
}

// The defining numeric rule, pinned by points whose escape step changes if
// the rule is broken (tests/engine/julia_renderer_test.cpp shows the
// alternatives), run through every kernel in several lanes at once.
struct RulePoint {
    const char* name;
    float x0;
    double y0;
    float cx;
    float cy;
    int escapeStep;
};

const RulePoint kRulePoints[] = {
    // Default state, grid point (189, 360): escapes only because the real
    // part is rounded to single precision after each step.
    {"grid_point_189_360", -0.736875057f, 0.60000007972121239, 0.36f, 0.1f, 178},
    // |z1|^2 is exactly 10000, which is not greater: escapes at step 2.
    {"zero_start_c_100", 0.0f, 0.0, 100.0f, 0.0f, 2},
};

class KernelRuleTest : public ::testing::TestWithParam<KernelId> {};

TEST_P(KernelRuleTest, RulePointsEscapeAtTheirStepInEveryLane)
{
    if (!KernelRunsHere(GetParam()))
        GTEST_SKIP() << "this processor cannot run the " << KernelFor(GetParam()).name << " kernel";
    for (const RulePoint& point : kRulePoints) {
        // Two rows of 11: full vectors, a partial one, and one straddling rows.
        const int columns = 11;
        const std::vector<float> startX(columns, point.x0);
        const std::vector<double> startY(2, point.y0);
        EscapeBand band;
        band.startX = startX.data();
        band.startY = startY.data();
        band.columns = columns;
        band.rows = 2;
        band.cx = point.cx;
        band.cy = point.cy;
        band.maxIter = 200;
        std::vector<std::int32_t> result(2 * columns, -7);
        KernelFor(GetParam()).run(band, result.data());
        for (std::size_t n = 0; n < result.size(); ++n)
            EXPECT_EQ(result[n], point.escapeStep) << point.name << ", point " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(AllKernels, KernelRuleTest,
                         ::testing::Values(KernelId::Scalar, KernelId::Avx2, KernelId::Avx512),
                         [](const auto& info) { return std::string(KernelFor(info.param).name); });

struct ChoiceCase {
    const char* name;
    const char* request;
    CpuKernels cpu;
    KernelId expected;
    const char* error;  // the whole message, empty when the request is honoured
};

void PrintTo(const ChoiceCase& c, std::ostream* os)
{
    *os << c.name;
}

constexpr CpuKernels kPlainCpu{false, false};
constexpr CpuKernels kAvx2Cpu{true, false};
constexpr CpuKernels kAvx512Cpu{true, true};

const ChoiceCase kChoices[] = {
    {"unset_takes_the_fastest", nullptr, kAvx512Cpu, KernelId::Avx512, ""},
    {"empty_takes_the_fastest", "", kAvx2Cpu, KernelId::Avx2, ""},
    {"auto_on_a_plain_cpu", "auto", kPlainCpu, KernelId::Scalar, ""},
    {"scalar_beside_faster_ones", "scalar", kAvx512Cpu, KernelId::Scalar, ""},
    {"avx2_beside_avx512", "avx2", kAvx512Cpu, KernelId::Avx2, ""},
    {"avx512_where_it_runs", "avx512", kAvx512Cpu, KernelId::Avx512, ""},
    {"avx512_refused_on_avx2", "avx512", kAvx2Cpu, KernelId::Avx2,
     "VEXMIRA_KERNEL=avx512: this processor cannot run the avx512 kernel (it can run: scalar, avx2)"},
    {"avx2_refused_on_a_plain_cpu", "avx2", kPlainCpu, KernelId::Scalar,
     "VEXMIRA_KERNEL=avx2: this processor cannot run the avx2 kernel (it can run: scalar)"},
    {"unknown", "sse9", kAvx2Cpu, KernelId::Avx2,
     "VEXMIRA_KERNEL=sse9: unknown kernel, expected scalar, avx2, avx512 or auto"},
    {"wrong_case", "AVX2", kAvx512Cpu, KernelId::Avx512,
     "VEXMIRA_KERNEL=AVX2: unknown kernel, expected scalar, avx2, avx512 or auto"},
};

class KernelChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(KernelChoiceTest, HonoursWhatRunsAndRefusesTheRest)
{
    const ChoiceCase& c = GetParam();
    const KernelChoice choice = ChooseKernel(c.request, c.cpu);
    ASSERT_NE(choice.kernel, nullptr);
    EXPECT_EQ(choice.kernel->id, c.expected);
    EXPECT_EQ(choice.error, c.error);
}

INSTANTIATE_TEST_SUITE_P(Requests, KernelChoiceTest, ::testing::ValuesIn(kChoices),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KernelTableTest, ScalarComesFirstAndAlwaysRuns)
{
    ASSERT_FALSE(AllKernels().empty());
    EXPECT_EQ(AllKernels()[0].id, KernelId::Scalar);
    EXPECT_TRUE(KernelRunsHere(KernelId::Scalar));
    // This machine's own choice is always one it runs.
    EXPECT_TRUE(KernelRunsHere(ChooseKernel("avx512").kernel->id));
    // A wider kernel is only offered where the narrower one runs too.
    if (KernelRunsHere(KernelId::Avx512)) {
        EXPECT_TRUE(KernelRunsHere(KernelId::Avx2));
    }
}

}  // namespace
}  // namespace vexmira
