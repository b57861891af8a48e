#include "engine/kernels/escape_kernels.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>
#include <random>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/julia_renderer.h"
#include "engine/core/palette.h"
#include "engine/render/grid_renderer.h"
#include "image_sink.h"

namespace vexmira {
namespace {

struct PictureCase {
    std::string name;
    FractalState state;
    Plane plane;  // the double pictures' window and C
};

FractalState Default()
{
    return FractalState();
}

std::vector<PictureCase> Pictures()
{
    std::vector<PictureCase> cases;
    cases.push_back({"default", Default(), {}});

    FractalState large;
    large.m_nWidth = 1024;
    large.m_nHeight = 768;
    cases.push_back({"grid_1024x768", large, {}});

    FractalState reversed;
    std::swap(reversed.m_xMin, reversed.m_xMax);
    std::swap(reversed.m_yMin, reversed.m_yMax);
    cases.push_back({"reversed_window", reversed, {}});

    // A click without movement: dx = dy = 0, every point the same.
    FractalState collapsed;
    collapsed.m_xMin = collapsed.m_xMax = -1.2375f;
    collapsed.m_yMin = collapsed.m_yMax = 0.95f;
    cases.push_back({"collapsed_window", collapsed, {}});

    // The strip clipped to a grid narrower and lower than itself.
    FractalState small;
    small.m_nWidth = 50;
    small.m_nHeight = 9;
    cases.push_back({"grid_smaller_than_strip", small, {}});

    // So deep that neighbouring columns round to the same float: the picture
    // turns into bands.
    FractalState deep;
    deep.m_xMin = -0.4f;
    deep.m_xMax = std::nextafter(std::nextafter(-0.4f, 1.0f), 1.0f);
    deep.m_yMin = 0.6f;
    deep.m_yMax = 0.6f + 2e-7f;
    cases.push_back({"deep_zoom_bands", deep, {}});

    FractalState colours511;
    colours511.m_nColors = 511;
    BuildPalette511(colours511, 30);
    colours511.m_cx = -0.8f;
    colours511.m_cy = 0.156f;
    cases.push_back({"colours511", colours511, {}});

    // Odd sizes leave vectors partly filled and make vectors straddle rows.
    FractalState thin;
    thin.m_nWidth = 1;
    thin.m_nHeight = 999;
    cases.push_back({"two_columns", thin, {}});

    FractalState single;
    single.m_nWidth = 2;
    single.m_nHeight = 1;
    cases.push_back({"six_points", single, {}});

    FractalState nan;
    nan.m_cx = std::nanf("");
    nan.m_nWidth = 37;
    nan.m_nHeight = 21;
    cases.push_back({"not_a_number_constant", nan, {}});

    // The loop limit at its edges: no step at all, and a single one.
    for (int limit : {0, 1}) {
        FractalState s;
        s.m_nMaxIter = limit;
        s.m_nWidth = 45;
        s.m_nHeight = 17;
        cases.push_back({"max_iter_" + std::to_string(limit), s, {}});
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
        cases.push_back({"random_" + std::to_string(n), s, {}});
    }
    return cases;
}

// Empty where the kernel runs here; otherwise why its tests are skipped,
// which the test output shows.
std::string WhyItCannotRunHere(KernelId id)
{
    if (KernelFor(id) == nullptr)
        return std::string("this build has no ") + KernelName(id) + " kernel (vector kernels are built for x86 only)";
    if (!KernelRunsHere(id))
        return std::string("this processor, or its operating system, cannot run the ") + KernelName(id) + " kernel";
    return {};
}

// A window 1e-10 wide on the edge of the default set, where single precision
// gives bands.
Plane DeepPlane()
{
    Plane plane;
    plane.xMin = -0.21066050786432932;
    plane.xMax = plane.xMin + 1e-10;
    plane.yMin = 0.14044033850955290;
    plane.yMax = plane.yMin + 1e-10 * 2.0 / 3.0;
    // The window lies on the edge of the set of C as single precision holds
    // the default, not of the typed 0.36 + 0.1i.
    plane.cx = 0.36f;
    plane.cy = 0.1f;
    return plane;
}

// C just past the cusp at 0.25: near 0 the orbits creep through the narrow
// gap and escape only after about pi / sqrt(1e-9) = 99,000 steps, beyond the
// renderer's table of colours (65,536 + 1 entries).
Plane SlowEscapePlane()
{
    Plane plane;
    plane.cx = 0.25 + 1e-9;
    plane.cy = 0.0;
    plane.xMin = -1e-3;
    plane.xMax = 1e-3;
    plane.yMin = -1e-3;
    plane.yMax = 1e-3;
    return plane;
}

// The double pictures: every single one with its window and C widened, and
// windows only double precision can draw.
std::vector<PictureCase> DoublePictures()
{
    std::vector<PictureCase> cases = Pictures();
    for (PictureCase& picture : cases)
        picture.plane = PlaneOf(picture.state);

    FractalState deep;
    deep.m_nWidth = 300;
    deep.m_nHeight = 200;
    cases.push_back({"window_1e-10_wide", deep, DeepPlane()});

    // Every digit of a double counts, in C too.
    Plane digits;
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

    FractalState slow;
    slow.m_nWidth = 6;
    slow.m_nHeight = 4;
    slow.m_nMaxIter = 200000;
    cases.push_back({"steps_beyond_the_colour_table", slow, SlowEscapePlane()});
    return cases;
}

// Any grid step will do for the derivative's record: the kernels only add it.
constexpr double kLog2Step = -7.25;

// What differs between the precisions, for the tests written once over the
// band type.
template <typename Band>
struct BandTraits;

template <>
struct BandTraits<EscapeBand> {
    using Number = float;
    static constexpr const char* kName = "single";
    static constexpr EscapeKernelFn EscapeKernel::*kRun = &EscapeKernel::run;

    static EscapeBand Make(const PictureCase& p, const std::vector<float>& x, const std::vector<double>& y)
    {
        return {x.data(),     y.data(),     static_cast<int>(x.size()), static_cast<int>(y.size()),
                p.state.m_cx, p.state.m_cy, p.state.m_nMaxIter,         false,
                kLog2Step};
    }
    static void StartValues(const PictureCase& p, std::vector<float>& x, std::vector<double>& y)
    {
        const GridSteps steps = ComputeGridSteps(p.state);
        for (int i = 0; i <= p.state.m_nWidth; ++i)
            x.push_back(StartX(p.state, steps, i));
        for (int j = 0; j <= p.state.m_nHeight; ++j)
            y.push_back(StartY(p.state, steps, j));
    }
    static int Reference(const PictureCase& p, float x, double y)
    {
        return EscapeStepReference(x, y, p.state.m_cx, p.state.m_cy, p.state.m_nMaxIter);
    }
    static EscapeRecord Record(const PictureCase& p, float x, double y)
    {
        return EscapeRecordReference(x, y, p.state.m_cx, p.state.m_cy, p.state.m_nMaxIter, kLog2Step);
    }
    // The drawing routine, which knows no kernels.
    static ImageSink ReferencePicture(const PictureCase& p)
    {
        ImageSink reference(p.state);
        DrawJulia(p.state, reference);
        return reference;
    }
    static void Prepare(const PictureCase&, GridRenderer&) {}
};

template <>
struct BandTraits<EscapeBandDouble> {
    using Number = double;
    static constexpr const char* kName = "double";
    static constexpr EscapeKernelDoubleFn EscapeKernel::*kRun = &EscapeKernel::runDouble;

    static EscapeBandDouble Make(const PictureCase& p, const std::vector<double>& x, const std::vector<double>& y)
    {
        return {x.data(),   y.data(),   static_cast<int>(x.size()), static_cast<int>(y.size()),
                p.plane.cx, p.plane.cy, p.state.m_nMaxIter,         false,
                kLog2Step};
    }
    static void StartValues(const PictureCase& p, std::vector<double>& x, std::vector<double>& y)
    {
        const DoubleGridSteps steps = ComputeGridSteps(p.plane, p.state.m_nWidth, p.state.m_nHeight);
        for (int i = 0; i <= p.state.m_nWidth; ++i)
            x.push_back(StartX(p.plane, steps, i));
        for (int j = 0; j <= p.state.m_nHeight; ++j)
            y.push_back(StartY(p.plane, steps, j));
    }
    static int Reference(const PictureCase& p, double x, double y)
    {
        return EscapeStepReferenceDouble(x, y, p.plane.cx, p.plane.cy, p.state.m_nMaxIter);
    }
    static EscapeRecord Record(const PictureCase& p, double x, double y)
    {
        return EscapeRecordReferenceDouble(x, y, p.plane.cx, p.plane.cy, p.state.m_nMaxIter, kLog2Step);
    }
    // The double reference, point by point, in the palette's colours.
    static ImageSink ReferencePicture(const PictureCase& p)
    {
        std::vector<double> x, y;
        StartValues(p, x, y);
        const GridSteps colourSteps = ComputeGridSteps(p.state);
        ImageSink reference(p.state);
        for (int i = 0; i <= p.state.m_nWidth; ++i) {
            for (int j = 0; j <= p.state.m_nHeight; ++j)
                reference.SetPixel(i, j, PointColour(p.state, colourSteps, Reference(p, x[i], y[j])));
        }
        DrawPaletteStrip(p.state, reference);
        return reference;
    }
    static void Prepare(const PictureCase& p, GridRenderer& renderer) { renderer.SetPlane(p.plane); }
};

template <typename Band>
void ExpectEveryEscapeStepIsTheReferences(const EscapeKernel& kernel, const PictureCase& p)
{
    using Traits = BandTraits<Band>;
    std::vector<typename Traits::Number> startX;
    std::vector<double> startY;
    Traits::StartValues(p, startX, startY);
    const Band band = Traits::Make(p, startX, startY);
    // One guard value past the end catches a kernel writing too far.
    std::vector<std::int32_t> result(startX.size() * startY.size() + 1, -7);
    (kernel.*Traits::kRun)(band, SampleRecords{result.data()});

    std::size_t differing = 0;
    for (std::size_t j = 0; j < startY.size(); ++j) {
        for (std::size_t i = 0; i < startX.size(); ++i) {
            const int expected = Traits::Reference(p, startX[i], startY[j]);
            const int got = result[j * startX.size() + i];
            if (got != expected && ++differing <= 5)
                ADD_FAILURE() << "point (" << i << ", " << j << "): step " << got << ", reference " << expected;
        }
    }
    EXPECT_EQ(differing, 0u);
    EXPECT_EQ(result.back(), -7);
}

bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// With the fields of smooth colouring and distance estimation asked for,
// every record is the reference's bit for bit, the step too (carrying the
// fields must not disturb it), and only the fields asked for are written.
template <typename Band>
void ExpectEveryRecordIsTheReferences(const EscapeKernel& kernel, const PictureCase& p)
{
    using Traits = BandTraits<Band>;
    std::vector<typename Traits::Number> startX;
    std::vector<double> startY;
    Traits::StartValues(p, startX, startY);
    const Band band = Traits::Make(p, startX, startY);
    const std::size_t points = startX.size() * startY.size();
    std::vector<EscapeRecord> reference;
    reference.reserve(points);
    for (std::size_t j = 0; j < startY.size(); ++j) {
        for (std::size_t i = 0; i < startX.size(); ++i)
            reference.push_back(Traits::Record(p, startX[i], startY[j]));
    }
    struct Fields {
        bool norm;
        bool derivative;
    };
    // The large pictures add nothing the smaller ones lack but time.
    const std::vector<Fields> asked = points > 100000 ? std::vector<Fields>{{true, true}}
                                                      : std::vector<Fields>{{true, true}, {true, false}, {false, true}};
    for (const Fields f : asked) {
        std::vector<std::int32_t> steps(points + 1, -7);
        std::vector<double> norms(points + 1, -7.0);
        std::vector<double> derivatives(points + 1, -7.0);
        (kernel.*Traits::kRun)(band, SampleRecords{steps.data(), f.norm ? norms.data() : nullptr,
                                                   f.derivative ? derivatives.data() : nullptr});
        std::size_t differing = 0;
        for (std::size_t j = 0; j < startY.size(); ++j) {
            for (std::size_t i = 0; i < startX.size(); ++i) {
                const std::size_t at = j * startX.size() + i;
                const EscapeRecord& r = reference[at];
                const bool same = steps[at] == r.step && (!f.norm || SameBits(norms[at], r.norm)) &&
                                  (!f.derivative || SameBits(derivatives[at], r.derivativeLog2));
                if (!same && ++differing <= 5) {
                    ADD_FAILURE() << "point (" << i << ", " << j << "): step " << steps[at] << " norm " << norms[at]
                                  << " derivative " << derivatives[at] << ", reference " << r.step << " " << r.norm
                                  << " " << r.derivativeLog2;
                }
            }
        }
        EXPECT_EQ(differing, 0u) << "norm " << f.norm << " derivative " << f.derivative;
        EXPECT_EQ(steps.back(), -7);
        EXPECT_EQ(norms.back(), -7.0);
        EXPECT_EQ(derivatives.back(), -7.0);
        if (!f.norm) {
            EXPECT_EQ(norms.front(), -7.0);
        }
        if (!f.derivative) {
            EXPECT_EQ(derivatives.front(), -7.0);
        }
    }
}

template <typename Band>
void ExpectRendererPaintsTheReferencePicture(const EscapeKernel& kernel, const PictureCase& p)
{
    using Traits = BandTraits<Band>;
    const ImageSink reference = Traits::ReferencePicture(p);
    GridRenderer renderer;
    renderer.SetKernel(kernel);
    Traits::Prepare(p, renderer);
    GridImage fast;
    renderer.Render(p.state, fast);
    ASSERT_EQ(fast.columns, reference.image.columns);
    ASSERT_EQ(fast.rows, reference.image.rows);
    std::size_t differing = 0;
    for (std::size_t n = 0; n < fast.pixels.size(); ++n)
        differing += fast.pixels[n] != reference.image.pixels[n];
    EXPECT_EQ(differing, 0u);
}

enum class Precision { Single, Double };

struct KernelPicture {
    KernelId kernel;
    Precision precision;
    PictureCase picture;
};

std::string CaseName(const KernelPicture& c)
{
    std::string name =
        std::string(KernelName(c.kernel)) + "_" +
        (c.precision == Precision::Single ? BandTraits<EscapeBand>::kName : BandTraits<EscapeBandDouble>::kName) + "_" +
        c.picture.name;
    for (char& ch : name) {
        if (ch == '-')
            ch = '_';
    }
    return name;
}

void PrintTo(const KernelPicture& c, std::ostream* os)
{
    *os << CaseName(c);
}

// Every kernel the program knows of, built here or not: one that cannot run
// says so instead of vanishing from the list.
std::vector<KernelPicture> KernelPictures()
{
    std::vector<KernelPicture> cases;
    for (const KernelId kernel : kKernelIds) {
        for (const PictureCase& picture : Pictures())
            cases.push_back({kernel, Precision::Single, picture});
        for (const PictureCase& picture : DoublePictures())
            cases.push_back({kernel, Precision::Double, picture});
    }
    return cases;
}

class KernelPictureTest : public ::testing::TestWithParam<KernelPicture> {
protected:
    void SetUp() override
    {
        const std::string why = WhyItCannotRunHere(GetParam().kernel);
        if (!why.empty())
            GTEST_SKIP() << why;
    }
    const EscapeKernel& Kernel() const { return *KernelFor(GetParam().kernel); }
};

TEST_P(KernelPictureTest, EveryEscapeStepIsTheReferences)
{
    if (GetParam().precision == Precision::Single)
        ExpectEveryEscapeStepIsTheReferences<EscapeBand>(Kernel(), GetParam().picture);
    else
        ExpectEveryEscapeStepIsTheReferences<EscapeBandDouble>(Kernel(), GetParam().picture);
}

TEST_P(KernelPictureTest, EveryRecordIsTheReferences)
{
    const FractalState& state = GetParam().picture.state;
    if (state.m_nWidth >= 1024)
        GTEST_SKIP() << "the default grid covers the same ground";
    // The scalar kernel's records are the reference's own: its way of
    // filling the arrays is seen on the smaller pictures.
    if (GetParam().kernel == KernelId::Scalar && state.m_nWidth * state.m_nHeight > 100000)
        GTEST_SKIP() << "the scalar kernel's records are the reference's";
    if (GetParam().precision == Precision::Single)
        ExpectEveryRecordIsTheReferences<EscapeBand>(Kernel(), GetParam().picture);
    else
        ExpectEveryRecordIsTheReferences<EscapeBandDouble>(Kernel(), GetParam().picture);
}

TEST_P(KernelPictureTest, RendererPaintsTheReferencePicture)
{
    if (GetParam().precision == Precision::Single)
        ExpectRendererPaintsTheReferencePicture<EscapeBand>(Kernel(), GetParam().picture);
    else
        ExpectRendererPaintsTheReferencePicture<EscapeBandDouble>(Kernel(), GetParam().picture);
}

INSTANTIATE_TEST_SUITE_P(AllKernels, KernelPictureTest, ::testing::ValuesIn(KernelPictures()),
                         [](const auto& info) { return CaseName(info.param); });

// The slow-escape picture really reaches past the colour table, so that its
// rows above test the colours computed beside the table.
TEST(ColourTableTest, SlowEscapePictureHasStepsBeyondTheTable)
{
    const PictureCase slow = DoublePictures().back();
    ASSERT_EQ(slow.name, "steps_beyond_the_colour_table");
    const int centre = EscapeStepReferenceDouble(0.0, 0.0, slow.plane.cx, slow.plane.cy, slow.state.m_nMaxIter);
    EXPECT_GT(centre, 65536 + 1);
    EXPECT_LT(centre, slow.state.m_nMaxIter);
}

// Where single precision can no longer tell neighbouring grid points apart,
// the double mode still draws the set; without a plane the renderer keeps
// the state's own arithmetic.
TEST(DoubleModeTest, DeepWindowShowsDetailWhereSinglePrecisionGivesBands)
{
    FractalState s;
    s.m_nWidth = 300;
    s.m_nHeight = 200;
    const Plane plane = DeepPlane();
    s.m_xMin = static_cast<float>(plane.xMin);
    s.m_xMax = static_cast<float>(plane.xMax);
    s.m_yMin = static_cast<float>(plane.yMin);
    s.m_yMax = static_cast<float>(plane.yMax);

    GridRenderer renderer;
    GridImage single;
    renderer.Render(s, single, false);
    renderer.SetPlane(plane);
    GridImage precise;
    renderer.Render(s, precise, false);
    renderer.SetPlane(std::nullopt);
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
// split into calls, in both precisions, with and without supersampling; the
// iteration count is the same too.
struct SplitCase {
    const char* name;
    int supersample;
    std::optional<Plane> plane;
};

void PrintTo(const SplitCase& c, std::ostream* os)
{
    *os << c.name;
}

class GridRendererSplitTest : public ::testing::TestWithParam<SplitCase> {
protected:
    void Configure(GridRenderer& renderer) const
    {
        renderer.SetSupersample(GetParam().supersample);
        renderer.SetPlane(GetParam().plane);
    }
};

TEST_P(GridRendererSplitTest, ThreadCountsAndBandsGiveTheSamePicture)
{
    FractalState s;
    s.m_nWidth = GetParam().supersample == 1 ? 1024 : 320;
    s.m_nHeight = GetParam().supersample == 1 ? 768 : 240;
    GridRenderer single;
    single.SetThreadCount(1);
    Configure(single);
    GridImage expected;
    const std::uint64_t expectedIterations = single.Render(s, expected);

    for (int threads : {2, 3, 8}) {
        GridRenderer renderer;
        renderer.SetThreadCount(threads);
        Configure(renderer);
        ASSERT_EQ(renderer.ThreadCount(), threads);
        for (int round = 0; round < 2; ++round) {
            GridImage image;
            EXPECT_EQ(renderer.Render(s, image), expectedIterations) << threads << " threads";
            EXPECT_TRUE(image.pixels == expected.pixels) << threads << " threads, round " << round;
        }

        // Bands of rows, as the headless renderer asks for them, top band first.
        std::vector<std::uint32_t> stitched(expected.pixels.size());
        std::uint64_t iterations = 0;
        const int bandRows = 37;
        for (int top = expected.rows; top > 0; top -= bandRows) {
            const int bottom = std::max(0, top - bandRows);
            iterations += renderer.RenderRows(s, bottom, top, stitched.data() + std::size_t(bottom) * expected.columns);
        }
        EXPECT_EQ(iterations, expectedIterations);
        EXPECT_TRUE(stitched == expected.pixels) << threads << " threads in bands";
    }
}

// One renderer switched between plain and supersampled pictures keeps
// nothing of the other kind: each picture is the one a fresh renderer makes.
TEST_P(GridRendererSplitTest, RendererReusedAcrossSupersamplingGivesFreshPictures)
{
    FractalState s;
    s.m_nWidth = 160;
    s.m_nHeight = 120;
    auto fresh = [&](int supersample) {
        GridRenderer renderer;
        renderer.SetPlane(GetParam().plane);
        renderer.SetSupersample(supersample);
        GridImage image;
        renderer.Render(s, image);
        return image.pixels;
    };
    const int n = GetParam().supersample == 1 ? 3 : GetParam().supersample;
    const std::vector<std::uint32_t> plain = fresh(1);
    const std::vector<std::uint32_t> smooth = fresh(n);
    ASSERT_FALSE(plain == smooth) << "the fixture must tell the two apart";

    GridRenderer reused;
    reused.SetPlane(GetParam().plane);
    for (int supersample : {1, n, 1, n}) {
        reused.SetSupersample(supersample);
        GridImage image;
        reused.Render(s, image);
        EXPECT_TRUE(image.pixels == (supersample == 1 ? plain : smooth)) << "supersample " << supersample;
    }
}

const SplitCase kSplits[] = {
    {"single", 1, std::nullopt},
    {"double", 1, PlaneOf(FractalState())},
    {"single_supersampled", 3, std::nullopt},
    {"double_supersampled", 3, PlaneOf(FractalState())},
    {"double_supersampled_deep_window", 2, DeepPlane()},
};

INSTANTIATE_TEST_SUITE_P(Modes, GridRendererSplitTest, ::testing::ValuesIn(kSplits),
                         [](const auto& info) { return std::string(info.param.name); });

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
    const std::string why = WhyItCannotRunHere(GetParam());
    if (!why.empty())
        GTEST_SKIP() << why;
    for (const RulePoint& point : kRulePoints) {
        // Two rows of 11: full vectors, a partial one, and one straddling rows.
        const int columns = 11;
        const std::vector<float> startX(columns, point.x0);
        const std::vector<double> startY(2, point.y0);
        const EscapeBand band{startX.data(), startY.data(), columns, 2, point.cx, point.cy, 200};
        std::vector<std::int32_t> result(2 * columns, -7);
        KernelFor(GetParam())->run(band, SampleRecords{result.data()});
        for (std::size_t n = 0; n < result.size(); ++n)
            EXPECT_EQ(result[n], point.escapeStep) << point.name << ", point " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(AllKernels, KernelRuleTest, ::testing::ValuesIn(kKernelIds),
                         [](const auto& info) { return std::string(KernelName(info.param)); });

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

// The registers as processors and operating systems report them, and what
// each lets run.
struct CpuidCase {
    const char* name;
    CpuidRegisters registers;
    CpuKernels expected;
};

void PrintTo(const CpuidCase& c, std::ostream* os)
{
    *os << c.name;
}

constexpr std::uint32_t kOsxsave = 1u << 27;
constexpr std::uint32_t kAvx = 1u << 28;
constexpr std::uint32_t kAvx2 = 1u << 5;
constexpr std::uint32_t kAvx512F = 1u << 16;
constexpr std::uint32_t kAvx512Vl = 1u << 31;
constexpr std::uint32_t kAvx512 = kAvx2 | kAvx512F | kAvx512Vl;
constexpr std::uint64_t kYmmState = 0x7;   // x87, SSE, AVX
constexpr std::uint64_t kZmmState = 0xE7;  // and the mask registers, both ZMM halves

const CpuidCase kCpuids[] = {
    {"nothing", {}, {false, false}},
    {"no_avx", {13, kOsxsave, 0, 0x3}, {false, false}},
    {"avx_without_avx2", {13, kOsxsave | kAvx, 0, kYmmState}, {false, false}},
    {"avx2", {13, kOsxsave | kAvx, kAvx2, kYmmState}, {true, false}},
    {"avx2_bit_without_the_avx_bit", {13, kOsxsave, kAvx2, kYmmState}, {false, false}},
    {"avx2_without_os_support", {13, kAvx, kAvx2, kYmmState}, {false, false}},
    {"avx2_with_the_ymm_state_unsaved", {13, kOsxsave | kAvx, kAvx2, 0x3}, {false, false}},
    {"avx512", {13, kOsxsave | kAvx, kAvx512, kZmmState}, {true, true}},
    {"avx512_without_the_zmm_state", {13, kOsxsave | kAvx, kAvx512, kYmmState}, {true, false}},
    {"avx512_without_the_upper_zmm_registers", {13, kOsxsave | kAvx, kAvx512, 0x67}, {true, false}},
    {"avx512_without_the_mask_registers", {13, kOsxsave | kAvx, kAvx512, 0xC7}, {true, false}},
    {"avx512_without_vl", {13, kOsxsave | kAvx, kAvx2 | kAvx512F, kZmmState}, {true, false}},
    {"avx512_without_avx2", {13, kOsxsave | kAvx, kAvx512F | kAvx512Vl, kZmmState}, {false, false}},
    {"avx512_without_os_support", {13, kAvx, kAvx512, kZmmState}, {false, false}},
    // Leaf 7 beyond the highest leaf: its registers hold another leaf's values.
    {"leaf_7_not_reported", {6, kOsxsave | kAvx, kAvx512, kZmmState}, {false, false}},
};

class CpuidTest : public ::testing::TestWithParam<CpuidCase> {};

TEST_P(CpuidTest, KernelsFollowTheInstructionsAndTheSavedRegisters)
{
    const CpuKernels got = KernelsFromCpuid(GetParam().registers);
    EXPECT_EQ(got.avx2, GetParam().expected.avx2);
    EXPECT_EQ(got.avx512, GetParam().expected.avx512);
}

INSTANTIATE_TEST_SUITE_P(Registers, CpuidTest, ::testing::ValuesIn(kCpuids),
                         [](const auto& info) { return std::string(info.param.name); });

// The kernel's own reading of this machine against Linux's, which checks
// the same instruction bits and register state on its own: a wrong leaf,
// bit or XCR0 mask shows here.
TEST(CpuidTest, ThisMachineAgreesWithTheKernelsFlags)
{
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line) && line.rfind("flags", 0) != 0) {
    }
    if (line.empty())
        GTEST_SKIP() << "no processor flags in /proc/cpuinfo on this system";
    std::set<std::string> flags;
    std::istringstream words(line.substr(line.find(':') + 1));
    for (std::string word; words >> word;)
        flags.insert(word);
    const bool avx2 = flags.count("avx2") != 0 && flags.count("avx") != 0;
    EXPECT_EQ(ThisCpu().avx2, avx2);
    EXPECT_EQ(ThisCpu().avx512, avx2 && flags.count("avx512f") != 0 && flags.count("avx512vl") != 0);
}

// Scalar first, narrowest to widest after it: FastestKernel takes the last
// that runs.
TEST(KernelTableTest, BuiltKernelsInOrderAndFoundByTheirNames)
{
    const std::span<const EscapeKernel> kernels = AllKernels();
    ASSERT_FALSE(kernels.empty());
    EXPECT_EQ(kernels[0].id, KernelId::Scalar);
    for (std::size_t n = 0; n < kernels.size(); ++n) {
        EXPECT_STREQ(kernels[n].name, KernelName(kernels[n].id));
        EXPECT_EQ(KernelFor(kernels[n].id), &kernels[n]);
        if (n > 0) {
            EXPECT_GT(static_cast<int>(kernels[n].id), static_cast<int>(kernels[n - 1].id));
        }
    }
    EXPECT_EQ(FastestKernel(CpuKernels{true, true}).id, kernels.back().id);
}

}  // namespace
}  // namespace vexmira

namespace vexmira {
namespace {

// The logarithm the colourings and the derivative's records take: within
// 1.5 units in the last place of the exact value (4 between 1/2 and 2, where
// the value itself is small; long double's log2 is
// exact enough to tell), exact at powers of two, std::log2's own value off
// the positive normal numbers; and every kernel gives its bits exactly, for
// any count (tails shorter than a vector included) and in place.
// The palette read between entries: hand-computed colours of a four-entry
// loop pin the reference, and every kernel gives the reference's colour at
// ordinary, negative, huge and not-a-number positions, for a palette of 256
// and of 511 entries, in runs of every length up to a vector and beyond.
TEST(PaletteReadTest, ReferenceBlendsNeighboursAndEveryKernelGivesItsBits)
{
    const auto entry = [](std::uint64_t r, std::uint64_t g, std::uint64_t b) { return r | (g << 20) | (b << 40); };
    const std::uint64_t four[] = {entry(0, 0, 0), entry(255, 0, 0), entry(0, 255, 0), entry(0, 0, 255), entry(0, 0, 0)};
    const PaletteTable small{four, 0.25, 1024.0, 1023};
    EXPECT_EQ(PaletteColourReference(small, 1.0), 0x0000FFU);
    EXPECT_EQ(PaletteColourReference(small, 1.5), 0x008080U);
    EXPECT_EQ(PaletteColourReference(small, 2.25), 0x40BF00U);  // 255 * 3/4 and 255 / 4, rounded
    EXPECT_EQ(PaletteColourReference(small, -0.5), 0x800000U);  // between the last entry and the first
    EXPECT_EQ(PaletteColourReference(small, 9.0), 0x0000FFU);   // two loops on
    EXPECT_EQ(PaletteColourReference(small, std::numeric_limits<double>::quiet_NaN()), 0U);
    EXPECT_EQ(PaletteColourReference(small, 1e300), 0U);

    std::mt19937_64 random(31);
    std::vector<double> positions = {0.0,
                                     -0.0,
                                     255.999,
                                     256.0,
                                     -1e-300,
                                     1e-300,
                                     0x1p52,
                                     -0x1p52,
                                     0x1p49 - 0.5,
                                     std::numeric_limits<double>::infinity(),
                                     -std::numeric_limits<double>::infinity(),
                                     std::numeric_limits<double>::quiet_NaN()};
    std::uniform_real_distribution<double> spread(-3000.0, 3000.0);
    for (int n = 0; n < 2000; ++n)
        positions.push_back(n % 3 == 0 ? std::floor(spread(random)) + (n % 256) / 256.0 : spread(random));
    for (const int size : {256, 511}) {
        std::vector<std::uint64_t> entries(static_cast<std::size_t>(size) + 1);
        for (std::uint64_t& e : entries)
            e = entry(random() & 255, random() & 255, random() & 255);
        entries[static_cast<std::size_t>(size)] = entries[0];
        const PaletteTable table{entries.data(), 1.0 / size, 256.0 * size, 256 * size - 1};
        std::vector<std::uint32_t> reference(positions.size());
        for (std::size_t n = 0; n < positions.size(); ++n)
            reference[n] = PaletteColourReference(table, positions[n]);
        for (const EscapeKernel& kernel : AllKernels()) {
            if (!KernelRunsHere(kernel.id))
                continue;
            SCOPED_TRACE(std::string(kernel.name) + ", " + std::to_string(size) + " entries");
            for (const std::size_t count : {positions.size(), std::size_t{1}, std::size_t{3}, std::size_t{13}}) {
                std::vector<std::uint32_t> out(count);
                kernel.palette(table, positions.data(), out.data(), count);
                for (std::size_t n = 0; n < count; ++n)
                    ASSERT_EQ(out[n], reference[n]) << "at " << positions[n];
            }
        }
    }
}

TEST(Log2Test, ReferenceIsCloseAndEveryKernelGivesItsBits)
{
    std::vector<double> values = {1.0,
                                  2.0,
                                  0.5,
                                  1e4,
                                  1e8,
                                  3.0,
                                  0.7071067811865476,
                                  1.4142135623730951,
                                  1e-300,
                                  1e300,
                                  0x1p-1022,
                                  0x1.fffffffffffffp+1023,
                                  0.0,
                                  -0.0,
                                  -1.0,
                                  0x1p-1074,
                                  0x1p-1030,
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN()};
    std::mt19937_64 random(29);
    std::uniform_real_distribution<double> exponent(-1000.0, 1000.0);
    std::uniform_real_distribution<double> near(0.5, 2.0);
    for (int n = 0; n < 4000; ++n)
        values.push_back(n % 2 == 0 ? std::exp2(exponent(random)) : near(random));
    for (int e = -1022; e <= 1023; e += 7)
        EXPECT_EQ(Log2Reference(std::ldexp(1.0, e)), static_cast<double>(e));
    std::vector<double> reference(values.size());
    for (std::size_t n = 0; n < values.size(); ++n) {
        const double x = values[n];
        reference[n] = Log2Reference(x);
        if (!(x >= 0x1p-1022 && x <= 0x1.fffffffffffffp+1023)) {
            const double expected = std::log2(x);
            EXPECT_TRUE(std::memcmp(&reference[n], &expected, sizeof expected) == 0) << x;
            continue;
        }
        const long double exact = std::log2(static_cast<long double>(x));
        const double ulp =
            std::nextafter(std::fabs(static_cast<double>(exact)), 1e300) - std::fabs(static_cast<double>(exact));
        EXPECT_LE(std::fabs(static_cast<long double>(reference[n]) - exact), (x >= 0.5 && x <= 2.0 ? 4.0L : 1.5L) * ulp)
            << x;
    }
    for (const EscapeKernel& kernel : AllKernels()) {
        if (!KernelRunsHere(kernel.id))
            continue;
        SCOPED_TRACE(kernel.name);
        for (const std::size_t count : {values.size(), std::size_t{1}, std::size_t{3}, std::size_t{13}}) {
            std::vector<double> out(count);
            kernel.log2(values.data(), out.data(), count);
            std::vector<double> inPlace(values.begin(), values.begin() + static_cast<long>(count));
            kernel.log2(inPlace.data(), inPlace.data(), count);
            for (std::size_t n = 0; n < count; ++n) {
                EXPECT_TRUE(std::memcmp(&out[n], &reference[n], sizeof(double)) == 0)
                    << "log2 " << values[n] << ": " << out[n] << ", reference " << reference[n];
                EXPECT_TRUE(std::memcmp(&inPlace[n], &reference[n], sizeof(double)) == 0) << values[n];
            }
        }
    }
}

}  // namespace
}  // namespace vexmira
