#include "cli/render_command.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "cli/render_options.h"
#include "engine/core/palette.h"
#include "engine/kernels/escape_kernels.h"
#include "engine/render/grid_renderer.h"
#include "engine/view/view_file.h"
#include "render_test_support.h"
#include "tests/one_cpu_affinity.h"
#include "tests/support/deep_truth.h"

namespace vexmira {
namespace {

TEST_F(RenderCommandTest, DefaultPpmHoldsThePictureTopRowFirst)
{
    const fs::path out = m_dir / "julia.ppm";
    ASSERT_EQ(Run({"-o", out.string()}), 0) << m_err;
    GridImage grid;
    GridRenderer().Render(FractalState(), grid);
    ExpectPpmShowsGrid(ReadPpm(out), grid);
    // The palette strip sits at the lower left corner of the image.
    const Ppm ppm = ReadPpm(out);
    EXPECT_EQ(ppm.width, 641);
    EXPECT_EQ(ppm.height, 481);
    EXPECT_EQ(FilesInDir().size(), 1u) << "no temporary file left behind";
}

TEST_F(RenderCommandTest, OptionsReachTheStateAndNoStripLeavesTheCornerToTheFractal)
{
    const fs::path out = m_dir / "custom.PPM";
    ASSERT_EQ(Run({"--grid",     "300x200", "--c",        "-0.8,0.4", "--window",   "1,-1,0.5,-0.5", "--colors",
                   "511",        "--base1", "10,20,30",   "--offset", "7",          "--inside",      "1,2,3",
                   "--max-iter", "50",      "--no-strip", "-o",       out.string(), "--stats"}),
              0)
        << m_err;
    FractalState s;
    s.m_nWidth = 300;
    s.m_nHeight = 200;
    s.m_cx = -0.8f;
    s.m_cy = 0.4f;
    s.m_xMin = 1.0f;
    s.m_xMax = -1.0f;
    s.m_yMin = 0.5f;
    s.m_yMax = -0.5f;
    s.m_nColors = 511;
    s.m_base1 = Rgb{10, 20, 30};
    s.m_inside = Rgb{1, 2, 3};
    s.m_nMaxIter = 50;
    BuildPalette511(s, 7);
    GridImage grid;
    GridRenderer().Render(s, grid, false);
    ExpectPpmShowsGrid(ReadPpm(out), grid);
    EXPECT_NE(m_out.find("points: 60501"), std::string::npos) << m_out;
    EXPECT_NE(m_out.find("iterations: "), std::string::npos);
}

// The lines of text, without their ends.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The whole number after "key": in a line of JSON, -1 when it is not there.
long long JsonWhole(const std::string& line, const std::string& key)
{
    const std::string field = "\"" + key + "\":";
    const std::size_t at = line.find(field);
    return at == std::string::npos ? -1 : std::stoll(line.substr(at + field.size()));
}

// --stats-format json: one object a line for each picture or frame, with
// the same figures as the text; samples counted with supersampling.
TEST_F(RenderCommandTest, StatsAsJsonGiveOneObjectPerFrame)
{
    const std::vector<std::string> sequence = {"--grid",  "32x24",         "--frames", "4",  "--frame-range",
                                               "2-3",     "--to",          "0,1,0,1",  "-o", (m_dir / "s.png").string(),
                                               "--stats", "--supersample", "2"};
    ASSERT_EQ(Run(sequence), 0) << m_err;
    const std::string text = m_out;
    std::vector<std::string> asJson = sequence;
    asJson.insert(asJson.end(), {"--stats-format", "json"});
    ASSERT_EQ(Run(asJson), 0) << m_err;
    const std::vector<std::string> lines = Lines(m_out);
    ASSERT_EQ(lines.size(), 2u) << m_out;
    long long iterations = 0;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        EXPECT_EQ(line.front(), '{');
        EXPECT_EQ(line.back(), '}');
        EXPECT_NE(line.find("\"file\":\"" + (m_dir / ("s-000" + std::to_string(n + 2) + ".png")).string() + "\""),
                  std::string::npos)
            << line;
        EXPECT_EQ(JsonWhole(line, "frame"), static_cast<long long>(n + 2)) << line;
        EXPECT_EQ(JsonWhole(line, "points"), 33 * 25) << line;
        EXPECT_EQ(JsonWhole(line, "samples"), 4 * 33 * 25) << line;
        EXPECT_EQ(JsonWhole(line, "threads"), JsonWhole(lines[0], "threads"));
        EXPECT_NE(line.find("\"compute_ms\":"), std::string::npos) << line;
        EXPECT_EQ(line.find("precision_bits"), std::string::npos) << "deep figures only in the deep precision";
        iterations += JsonWhole(line, "iterations");
    }
    // The frames' iterations add up to the run's.
    EXPECT_NE(text.find("iterations: " + std::to_string(iterations) + "\n"), std::string::npos) << text;

    // One picture, deep, to a name that JSON must escape; the text form
    // once more by name.
    const std::string name = (m_dir / "a\"b\\c.png").string();
    ASSERT_EQ(Run({"--grid", "16x12", "--precision", "deep", "--stats-format=json", "-o", name}), 0) << m_err;
    ASSERT_EQ(Lines(m_out).size(), 1u) << m_out;
    EXPECT_NE(m_out.find("{\"file\":\"" + (m_dir / "a\\\"b\\\\c.png").string() + "\","), std::string::npos) << m_out;
    EXPECT_EQ(JsonWhole(m_out, "frame"), -1) << "no frame outside a sequence";
    EXPECT_GT(JsonWhole(m_out, "precision_bits"), 0) << m_out;
    EXPECT_NE(m_out.find("\"reference_orbit_ms\":"), std::string::npos) << m_out;
    EXPECT_NE(m_out.find("\"steps_per_pixel\":"), std::string::npos) << m_out;
    ASSERT_EQ(Run({"--grid", "16x12", "--stats-format", "text", "-o", name}), 0) << m_err;
    EXPECT_EQ(m_out.rfind("points: 221\nsamples: 221\n", 0), 0u) << m_out;
}

TEST_F(RenderCommandTest, PngIsWrittenWithThePngSignature)
{
    const fs::path out = m_dir / "julia.png";
    ASSERT_EQ(Run({"--grid", "64x48", "-o", out.string()}), 0) << m_err;
    std::ifstream in(out, std::ios::binary);
    char signature[8] = {};
    in.read(signature, 8);
    EXPECT_EQ(std::string(signature, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

// Wide enough that the picture is written in several bands.
const std::vector<std::string> kBandedGrid = {"--grid", "4100x300", "--window", "-0.5,0.5,0.3,-0.3"};

struct BandedCase {
    const char* name;
    int width, height;
};

void PrintTo(const BandedCase& c, std::ostream* os)
{
    *os << c.name;
}

class RenderBandedTest : public RenderCommandTest, public ::testing::WithParamInterface<BandedCase> {};

// Each band is split into pieces deflated apart and joined: the PNG must
// decode to exactly the PPM's pixels across band and piece boundaries.
TEST_P(RenderBandedTest, PictureIsWholeInBothFormatsWhateverTheThreads)
{
    const BandedCase& c = GetParam();
    FractalState s;
    s.m_nWidth = c.width;
    s.m_nHeight = c.height;
    s.m_xMin = -0.5f;
    s.m_xMax = 0.5f;
    s.m_yMin = 0.3f;
    s.m_yMax = -0.3f;
    GridImage grid;
    GridRenderer().Render(s, grid);
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    for (const char* threads : {"1", "3"}) {
        for (const char* extension : {".ppm", ".png"}) {
            const fs::path out = m_dir / (std::string("banded-") + threads + extension);
            ASSERT_EQ(Run({"--grid", size, "--window", "-0.5,0.5,0.3,-0.3", "--threads", threads, "-o", out.string()}),
                      0)
                << m_err;
            const Ppm image = std::string(extension) == ".ppm" ? ReadPpm(out) : ReadPng(out);
            ExpectPpmShowsGrid(image, grid);
        }
    }
}

const BandedCase kBandedCases[] = {
    {"two_wide_bands", 4100, 300},
    {"five_tall_bands", 500, 9000},
    {"one_point", 1, 1},
    {"one_column", 1, 3000},
};

INSTANTIATE_TEST_SUITE_P(Sizes, RenderBandedTest, ::testing::ValuesIn(kBandedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderCommandTest, ProgressLineOnlyWhenAskedOrLongOnATerminal)
{
    const std::string out = (m_dir / "p.ppm").string();
    std::ostringstream quietOut, quietErr;
    // A terminal but a render far shorter than the delay: no line.
    ASSERT_EQ(RunRender({"--grid", "64x48", "-o", out}, quietOut, quietErr, true), 0);
    EXPECT_EQ(quietErr.str(), "");
    ASSERT_EQ(Run({"--grid", "64x48", "-o", out}), 0);
    EXPECT_EQ(m_err, "");

    std::vector<std::string> args = kBandedGrid;
    args.insert(args.end(), {"--progress", "-o", out});
    ASSERT_EQ(Run(args), 0);
    EXPECT_NE(m_err.find("vexmira-render: 100%\n"), std::string::npos) << m_err;
    EXPECT_EQ(m_err.find('\r'), std::string::npos) << "no rewriting outside a terminal";

    std::ostringstream terminalOut, terminalErr;
    ASSERT_EQ(RunRender(args, terminalOut, terminalErr, true), 0);
    const std::string shown = terminalErr.str();
    EXPECT_EQ(shown.rfind("\rvexmira-render: 100%\n"), shown.size() - 22) << shown;
}

TEST_F(RenderCommandTest, ThreadsFollowTheAffinityMask)
{
    int status = 0;
    {
        const OneCpuAffinity pin;
        ASSERT_TRUE(pin.Pinned());
        status = Run({"--grid", "16x12", "--stats", "-o", (m_dir / "t.ppm").string()});
    }
    ASSERT_EQ(status, 0) << m_err;
    EXPECT_NE(m_out.find("threads: 1\n"), std::string::npos) << m_out;
}

// Every kernel the processor runs writes the same file; one it cannot run,
// or an unknown name, is refused before anything is written.
TEST_F(RenderCommandTest, KernelForcedThroughTheEnvironment)
{
    const std::string exe = VEXMIRA_RENDER_EXE;
    const fs::path reference = m_dir / "auto.ppm";
    const std::string grid = " --grid 333x177 --window 0.7,-0.7,-0.5,0.5 -o ";
    ASSERT_EQ(WEXITSTATUS(std::system(("VEXMIRA_KERNEL=auto " + exe + grid + reference.string()).c_str())), 0);
    std::ifstream in(reference, std::ios::binary);
    const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    for (const EscapeKernel& kernel : AllKernels()) {
        const fs::path out = m_dir / (std::string(kernel.name) + ".ppm");
        const fs::path errFile = m_dir / "err.txt";
        const std::string command =
            std::string("VEXMIRA_KERNEL=") + kernel.name + " " + exe + grid + out.string() + " 2>" + errFile.string();
        const int status = WEXITSTATUS(std::system(command.c_str()));
        std::ifstream errIn(errFile);
        const std::string errText((std::istreambuf_iterator<char>(errIn)), std::istreambuf_iterator<char>());
        if (KernelRunsHere(kernel.id)) {
            ASSERT_EQ(status, 0) << kernel.name << ": " << errText;
            std::ifstream got(out, std::ios::binary);
            const std::string content((std::istreambuf_iterator<char>(got)), std::istreambuf_iterator<char>());
            EXPECT_TRUE(content == expected) << kernel.name << " wrote a different picture";
        } else {
            EXPECT_EQ(status, 2) << kernel.name;
            EXPECT_NE(errText.find("cannot run the " + std::string(kernel.name) + " kernel"), std::string::npos)
                << errText;
            EXPECT_FALSE(fs::exists(out));
        }
    }

    const fs::path refused = m_dir / "refused.ppm";
    const fs::path errFile = m_dir / "err.txt";
    EXPECT_EQ(WEXITSTATUS(std::system(
                  ("VEXMIRA_KERNEL=mmx " + exe + grid + refused.string() + " 2>" + errFile.string()).c_str())),
              2);
    std::ifstream errIn(errFile);
    std::string line;
    std::getline(errIn, line);
    EXPECT_EQ(line, "vexmira-render: VEXMIRA_KERNEL=mmx: unknown kernel, expected scalar, avx2, avx512 or auto");
    EXPECT_FALSE(fs::exists(refused));
}

// Options whose neutral value must leave today's bytes untouched, on a
// picture with a zoom, a custom C and both strip and inside points.
const std::vector<std::string> kNeutralOptions[] = {
    {"--supersample", "1"},
    {"--precision", "single"},
    {"--supersample", "1", "--precision", "single"},
};

class RenderNeutralOptionTest : public RenderCommandTest,
                                public ::testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(RenderNeutralOptionTest, GivesTodaysBytes)
{
    const std::vector<std::string> picture = {
        "--grid", "200x150", "--c", "-0.8,0.156", "--drag", "640,480,100,100,400,300", "--window", "-1.7,1.7,-1.1,1.1"};
    for (const char* name : {"plain.png", "plain.ppm"}) {
        std::vector<std::string> args = picture;
        args.insert(args.end(), {"-o", (m_dir / name).string()});
        ASSERT_EQ(Run(args), 0) << m_err;
        args = picture;
        args.insert(args.end(), GetParam().begin(), GetParam().end());
        args.insert(args.end(), {"-o", (m_dir / ("option-" + std::string(name))).string()});
        ASSERT_EQ(Run(args), 0) << m_err;
        EXPECT_EQ(FileText(m_dir / name), FileText(m_dir / ("option-" + std::string(name)))) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RenderNeutralOptionTest, ::testing::ValuesIn(kNeutralOptions));

TEST_F(RenderCommandTest, SupersamplingSmoothsTheBoundaryOnly)
{
    // The disc of C = 0: inside white, far outside one palette colour.
    const std::vector<std::string> disc = {"--grid", "120x80", "--c", "0,0", "--no-strip", "--max-iter", "50"};
    std::vector<std::string> args = disc;
    args.insert(args.end(), {"-o", (m_dir / "one.ppm").string()});
    ASSERT_EQ(Run(args), 0) << m_err;
    args = disc;
    args.insert(args.end(), {"--supersample", "4", "-o", (m_dir / "four.ppm").string()});
    ASSERT_EQ(Run(args), 0) << m_err;
    const Ppm one = ReadPpm(m_dir / "one.ppm");
    const Ppm four = ReadPpm(m_dir / "four.ppm");
    ASSERT_EQ(one.rgb.size(), four.rgb.size());
    // The centre (deep inside) and a corner (far outside) are the same
    // pure colours; some boundary pixels become mixtures found in neither.
    const auto at = [](const Ppm& p, int x, int y) { return &p.rgb[(std::size_t(y) * p.width + x) * 3]; };
    EXPECT_TRUE(std::equal(at(one, 60, 40), at(one, 60, 40) + 3, at(four, 60, 40)));
    EXPECT_TRUE(std::equal(at(one, 0, 0), at(one, 0, 0) + 3, at(four, 0, 0)));
    EXPECT_NE(one.rgb, four.rgb);
}

TEST_F(RenderCommandTest, DoublePrecisionFileMatchesTheDoubleRenderer)
{
    const fs::path out = m_dir / "deep.ppm";
    ASSERT_EQ(Run({"--precision", "double", "--grid", "160x120", "--c", "-0.8,0.156", "--window",
                   "-0.7436438870,-0.7436438860,0.1318259040,0.1318259048", "-o", out.string()}),
              0)
        << m_err;
    FractalState state;
    state.m_nWidth = 160;
    state.m_nHeight = 120;
    GridRenderer renderer;
    renderer.SetPlane(Plane{-0.7436438870, -0.7436438860, 0.1318259040, 0.1318259048, -0.8, 0.156});
    GridImage grid;
    renderer.Render(state, grid);
    ExpectPpmShowsGrid(ReadPpm(out), grid);
}

// The deep precision's file against the truth, direct iteration in MPFR:
// at a shallow window (the default one, the set of C = -0.8 + 0.156i) and
// at 1e-30 around a point of the dendrite of C = i. Every pixel carries the
// colour of the truth's step, but for the rare near miss the comparison
// allows.
struct DeepTruthCase {
    const char* name;
    std::vector<std::string> args;
    DeepView view;
};

void PrintTo(const DeepTruthCase& c, std::ostream* os)
{
    *os << c.name;
}

class RenderDeepTruthTest : public RenderCommandTest, public ::testing::WithParamInterface<DeepTruthCase> {};

TEST_P(RenderDeepTruthTest, FileCarriesTheTruthsColours)
{
    const DeepTruthCase& c = GetParam();
    const fs::path out = m_dir / "deep.ppm";
    std::vector<std::string> args = {"--precision", "deep", "--grid", "64x48", "--no-strip", "-o", out.string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ASSERT_EQ(Run(args), 0) << m_err;
    const ParseResult parsed = ParseRenderOptions(args);
    ASSERT_EQ(parsed.error, "");
    const FractalState& state = parsed.options.state;
    const GridSteps steps = ComputeGridSteps(state);
    const Ppm ppm = ReadPpm(out);
    ASSERT_EQ(ppm.width, 65);
    ASSERT_EQ(ppm.height, 49);
    deep_truth::DirectIterator truth(c.view, 64, 48, 512);
    deep_truth::Comparison comparison(state.m_nMaxIter);
    for (int j = 0; j <= 48; ++j) {
        for (int i = 0; i <= 64; ++i) {
            const unsigned char* p = &ppm.rgb[(static_cast<std::size_t>(48 - j) * 65 + i) * 3];
            const std::uint32_t colour = p[0] | (p[1] << 8) | (p[2] << 16);
            comparison.AddStepColour(
                colour, truth.Steps(i, j, state.m_nMaxIter), [&](int k) { return PointColour(state, steps, k); }, i, j);
        }
    }
    EXPECT_TRUE(comparison.Acceptable()) << comparison.Report();
}

DeepView DendriteView()
{
    mpfr_t re, im;
    mpfr_inits2(400, re, im, static_cast<mpfr_ptr>(nullptr));
    deep_truth::PointOnSet("0", "1", 40, 3, 400, re, im);
    const DeepView view = deep_truth::ViewAround(re, im, -30, "0", "1");
    mpfr_clears(re, im, static_cast<mpfr_ptr>(nullptr));
    return view;
}

const DeepTruthCase kDeepTruthCases[] = {
    {"default_window", {"--c", "-0.8,0.156"}, {"-1.8", "1.8", "-1.2", "1.2", "-0.8", "0.156"}},
    {"dendrite_1e-30",
     {"--c", "0,1", "--window",
      DendriteView().xMin + "," + DendriteView().xMax + "," + DendriteView().yMin + "," + DendriteView().yMax},
     DendriteView()},
};

INSTANTIATE_TEST_SUITE_P(Cases, RenderDeepTruthTest, ::testing::ValuesIn(kDeepTruthCases), [](const auto& info) {
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
});

// The PNG's Comment (and the PPM's "#" line) holds the options that give
// the same picture again: run with exactly that text and -o, the pixels are
// the same, and so is the text. Pictures where a rounded or lost digit would show: double windows
// narrower than a float's step, drags, supersampling, palettes.
const std::vector<std::string> kReproducible[] = {
    {"--grid", "64x48"},
    {"--grid", "80x60", "--c", "-0.8,0.156", "--drag", "640,480,100,100,400,300", "--colors", "511", "--offset", "9",
     "--base2", "1,2,3", "--inside", "0,0,9", "--max-iter", "77", "--no-strip"},
    {"--precision", "double", "--grid", "90x60", "--c", "-0.74364388703,0.13182590421", "--window",
     "0.1000000000001,0.1000000000002,-1e-13,1e-13"},
    {"--precision", "double", "--grid", "90x60", "--drag", "640,480,161,119,479,361", "--drag", "640,480,1,2,300,222",
     "--supersample", "3"},
    {"--grid", "50x40", "--window", "1,-1,0.5,-0.5", "--supersample", "2"},
};

class ReproducibleTest : public RenderCommandTest, public ::testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(ReproducibleTest, CommentGivesTheSamePictureAgain)
{
    std::vector<std::string> args = GetParam();
    args.insert(args.end(), {"-o", (m_dir / "first.png").string()});
    ASSERT_EQ(Run(args), 0) << m_err;
    const std::string first = FileText(m_dir / "first.png");
    EXPECT_EQ(PngText(first, "Software"), "Vexmira 1.0");
    EXPECT_TRUE(PngHasChunk(first, "sRGB"));
    const std::string comment = PngText(first, "Comment");
    ASSERT_FALSE(comment.empty());
    EXPECT_EQ(comment.find_first_of("\"'=\n"), std::string::npos) << comment;

    std::vector<std::string> again = ViewTextArguments(comment);
    again.insert(again.end(), {"-o", (m_dir / "again.png").string()});
    ASSERT_EQ(Run(again), 0) << m_err << " for " << comment;
    const std::string second = FileText(m_dir / "again.png");
    EXPECT_EQ(DecodePng(second).rgb, DecodePng(first).rgb) << comment;
    EXPECT_EQ(PngText(second, "Comment"), comment);

    // The same from the picture itself, byte for byte.
    ASSERT_EQ(Run({"--view", (m_dir / "first.png").string(), "-o", (m_dir / "viewed.png").string()}), 0) << m_err;
    EXPECT_TRUE(FileText(m_dir / "viewed.png") == first) << comment;
    // A PPM carries the same text as a "#" line after its magic number.
    std::vector<std::string> asPpm = GetParam();
    asPpm.insert(asPpm.end(), {"-o", (m_dir / "first.ppm").string()});
    ASSERT_EQ(Run(asPpm), 0) << m_err;
    EXPECT_EQ(FileText(m_dir / "first.ppm").rfind("P6\n# " + comment + "\n", 0), 0u);
    const Ppm ppm = ReadPpm(m_dir / "first.ppm");
    EXPECT_EQ(ppm.comment, comment);
    EXPECT_EQ(ppm.rgb, DecodePng(first).rgb);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReproducibleTest, ::testing::ValuesIn(kReproducible));

// A view file gives its view; options after --view replace the view's own,
// and a file that holds no view, or a line that cannot be read, is refused.
TEST_F(RenderCommandTest, ViewFileGivesTheViewAndLaterOptionsReplaceIt)
{
    FractalState state;
    state.m_nWidth = 60;
    state.m_nHeight = 40;
    state.m_cx = -0.8f;
    state.m_inside = Rgb{0, 0, 9};
    const fs::path view = m_dir / "vista.vxm";
    std::ofstream(view) << ViewFileText(ViewOptionsOf(state, 2, false));
    ASSERT_EQ(Run({"--view", view.string(), "-o", (m_dir / "a.png").string()}), 0) << m_err;
    ASSERT_EQ(Run({"--grid", "60x40", "--c", "-0.8,0.1", "--inside", "0,0,9", "--supersample", "2", "--no-strip", "-o",
                   (m_dir / "b.png").string()}),
              0)
        << m_err;
    EXPECT_TRUE(FileText(m_dir / "a.png") == FileText(m_dir / "b.png"));

    ASSERT_EQ(Run({"--view=" + view.string(), "--size", "33x25", "--center", "0,0", "--width", "1", "-o",
                   (m_dir / "c.png").string()}),
              0)
        << m_err;
    const std::string replaced = PngText(FileText(m_dir / "c.png"), "Comment");
    EXPECT_NE(replaced.find("--grid 32x24 "), std::string::npos) << replaced;
    EXPECT_NE(replaced.find("--window -0.5,0.5,"), std::string::npos) << replaced;
    EXPECT_NE(replaced.find("--inside 0,0,9"), std::string::npos) << replaced;

    std::ofstream(m_dir / "mala.vxm") << "vexmira-view 1\n--grid 60x40\n--c 0,1,2\n";
    std::ofstream(m_dir / "notas.txt") << "nada\n";
    const struct {
        std::string file;
        std::string message;
    } refused[] = {
        {"mala.vxm", "line 3: --c: bad value '0,1,2'"},
        {"notas.txt", "holds no view"},
        {"falta.vxm", "cannot read"},
    };
    for (const auto& r : refused) {
        EXPECT_EQ(Run({"--view", (m_dir / r.file).string(), "-o", (m_dir / "d.png").string()}), 2) << r.file;
        EXPECT_NE(m_err.find(r.message), std::string::npos) << m_err;
        EXPECT_FALSE(fs::exists(m_dir / "d.png"));
    }
}

// A single band of a picture: the progress line still moves many times.
TEST_F(RenderCommandTest, ProgressMovesWithinOneBand)
{
    std::ostringstream out, err;
    ASSERT_EQ(RunRender({"--grid", "1000x1000", "--threads", "1", "--progress", "-o", (m_dir / "p.png").string()}, out,
                        err, true),
              0);
    std::set<std::string> shown;
    std::istringstream lines(err.str());
    std::string line;
    while (std::getline(lines, line, '\r')) {
        if (!line.empty())
            shown.insert(line);
    }
    EXPECT_GE(shown.size(), 10u) << err.str();
}

// The lines of a terminal's progress, each as it was last rewritten.
std::set<std::string> TerminalProgress(const std::vector<std::string>& args)
{
    std::ostringstream out, err;
    EXPECT_EQ(RunRender(args, out, err, true), 0) << err.str();
    std::set<std::string> shown;
    std::istringstream lines(err.str());
    std::string line;
    while (std::getline(lines, line, '\r')) {
        if (!line.empty())
            shown.insert(line.substr(0, line.find_first_of(" \b\n", std::string("vexmira-render:").size() + 1)));
    }
    return shown;
}

// Progress follows the rows the threads finish, not only the steps the
// picture is computed in: a picture of one step (few rows, wide enough to
// keep both threads busy in one go) still moves many times; and a deep
// picture names its reference orbits while they are computed. The step has
// 17 tasks of rows: threads that finish at once may leave the line to one
// of them, so some percents are skipped, never most of them.
TEST_F(RenderCommandTest, ProgressFollowsTheThreadsAndTheReferenceOrbits)
{
    const std::set<std::string> shown =
        TerminalProgress({"--grid", "640x200", "--threads", "2", "--progress", "-o", (m_dir / "p.png").string()});
    EXPECT_GE(shown.size(), 5u) << ::testing::PrintToString(shown);

    std::ostringstream out, err;
    ASSERT_EQ(RunRender({"--grid", "16x12", "--precision", "deep", "--max-iter", "300", "--progress", "-o",
                         (m_dir / "d.png").string()},
                        out, err, false),
              0);
    EXPECT_NE(err.str().find("vexmira-render: 0% (reference orbit 1 of 2: step 0 of 300)\n"), std::string::npos)
        << err.str();
}

// The value of VEXMIRA_KERNEL reaches the message escaped, like an argument.
TEST_F(RenderCommandTest, KernelVariableIsEscapedInItsMessage)
{
    const fs::path errFile = m_dir / "err.txt";
    const std::string command = "VEXMIRA_KERNEL=\"$(printf 'x\\033[2J\\a\\ny')\" " + std::string(VEXMIRA_RENDER_EXE) +
                                " -o " + (m_dir / "k.png").string() + " 2>" + errFile.string();
    EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 2);
    const std::string message = FileText(errFile);
    EXPECT_NE(message.find("VEXMIRA_KERNEL=x\\x1b[2J\\x07\\ny: unknown kernel"), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), message.size() - 1) << message;
}

}  // namespace
}  // namespace vexmira
