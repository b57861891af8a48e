#include <algorithm>
#include <csignal>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/render_options.h"
#include "render_test_support.h"
#include "tests/support/deep_truth.h"

namespace vexmira {
namespace {

// A short sequence in both precisions: the full run and a frame range.
class RenderSequenceTest : public RenderCommandTest, public ::testing::WithParamInterface<const char*> {
protected:
    std::vector<std::string> Sequence(const fs::path& out) const
    {
        return {"--precision", GetParam(),          "--grid",   "48x36", "--c",  "-0.8,0.156",
                "--window",    "-1.6,1.6,-1.2,1.2", "--frames", "6",     "--to", "-0.25,0.15,-0.1,0.2",
                "-o",          out.string()};
    }
};

TEST_P(RenderSequenceTest, FramesNamedInOrderFromStartToTarget)
{
    fs::create_directories(m_dir / "seq");
    ASSERT_EQ(Run(Sequence(m_dir / "seq" / "zoom.ppm")), 0) << m_err;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_dir / "seq"))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"zoom-0001.ppm", "zoom-0002.ppm", "zoom-0003.ppm", "zoom-0004.ppm",
                                               "zoom-0005.ppm", "zoom-0006.ppm"}));

    // First and last frames are plain renders of the start and target windows.
    const std::vector<std::string> single = {"--precision", GetParam(), "--grid", "48x36", "--c", "-0.8,0.156"};
    std::vector<std::string> args = single;
    args.insert(args.end(), {"--window", "-1.6,1.6,-1.2,1.2", "-o", (m_dir / "start.ppm").string()});
    ASSERT_EQ(Run(args), 0) << m_err;
    args = single;
    args.insert(args.end(), {"--window", "-0.25,0.15,-0.1,0.2", "-o", (m_dir / "target.ppm").string()});
    ASSERT_EQ(Run(args), 0) << m_err;
    EXPECT_EQ(FileText(m_dir / "seq" / "zoom-0001.ppm"), FileText(m_dir / "start.ppm"));
    EXPECT_EQ(FileText(m_dir / "seq" / "zoom-0006.ppm"), FileText(m_dir / "target.ppm"));
    EXPECT_NE(FileText(m_dir / "seq" / "zoom-0003.ppm"), FileText(m_dir / "start.ppm"));

    // A range writes only its frames, byte for byte those of the full run.
    fs::create_directories(m_dir / "part");
    args = Sequence(m_dir / "part" / "zoom.ppm");
    args.insert(args.end(), {"--frame-range", "2-4"});
    ASSERT_EQ(Run(args), 0) << m_err;
    names.clear();
    for (const auto& entry : fs::directory_iterator(m_dir / "part"))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names, (std::vector<std::string>{"zoom-0002.ppm", "zoom-0003.ppm", "zoom-0004.ppm"}));
    for (const std::string& name : names)
        EXPECT_EQ(FileText(m_dir / "part" / name), FileText(m_dir / "seq" / name)) << name;
}

INSTANTIATE_TEST_SUITE_P(Precisions, RenderSequenceTest, ::testing::Values("single", "double", "deep"));

// A deep zoom from 1e-10 to 1e-300 around a point of the set: every frame
// is written, the last is the picture of the target window, and each
// frame holds detail (a deep frame that lost its digits would be one flat
// colour). Every frame is byte for byte the picture that a run of its own
// window alone (the options its PNG records) gives: frames must not share
// anything that changes their pixels, such as one reference orbit for all.
TEST_F(RenderCommandTest, DeepSequenceReachesItsTargetWithDetailInEveryFrame)
{
    mpfr_t re, im;
    mpfr_inits2(1200, re, im, static_cast<mpfr_ptr>(nullptr));
    deep_truth::PointOnSet("0", "1", 310, 7, 1200, re, im);
    const std::string centre = deep_truth::Text(re, 330) + "," + deep_truth::Text(im, 330);
    mpfr_clears(re, im, static_cast<mpfr_ptr>(nullptr));

    const std::vector<std::string> common = {"--precision", "deep", "--c", "0,1", "--grid", "40x30", "--no-strip"};
    std::vector<std::string> args = common;
    args.insert(args.end(), {"--center", centre, "--width", "1e-10", "--to-center", centre, "--to-width", "1e-300",
                             "--frames", "4", "-o", (m_dir / "zoom.png").string()});
    ASSERT_EQ(Run(args), 0) << m_err;
    args = common;
    args.insert(args.end(), {"--center", centre, "--width", "1e-300", "-o", (m_dir / "target.png").string()});
    ASSERT_EQ(Run(args), 0) << m_err;
    EXPECT_EQ(FileText(m_dir / "zoom-0004.png"), FileText(m_dir / "target.png"));
    for (const char* name : {"zoom-0001.png", "zoom-0002.png", "zoom-0003.png", "zoom-0004.png"}) {
        const std::string bytes = FileText(m_dir / name);
        const Ppm frame = DecodePng(bytes);
        std::set<std::vector<unsigned char>> colours;
        for (std::size_t n = 0; n + 2 < frame.rgb.size(); n += 3)
            colours.insert({frame.rgb[n], frame.rgb[n + 1], frame.rgb[n + 2]});
        EXPECT_GE(colours.size(), 8u) << name;

        args = ViewTextArguments(PngText(bytes, "Comment"));
        args.insert(args.end(), {"-o", (m_dir / "alone.png").string()});
        ASSERT_EQ(Run(args), 0) << m_err;
        EXPECT_EQ(FileText(m_dir / "alone.png"), bytes) << name << " differs from its window rendered alone";
    }
}

// A frame's name that cannot be written is found before the first frame:
// the status of bad arguments means nothing was written.
TEST_F(RenderCommandTest, SequenceChecksEveryNameBeforeItsFirstFrame)
{
    fs::create_directory(m_dir / "seq-0003.png");
    EXPECT_EQ(Run({"--grid", "16x12", "--frames", "5", "--to", "0,1,0,1", "-o", (m_dir / "seq.png").string()}), 2);
    EXPECT_NE(m_err.find("seq-0003.png': it is a folder"), std::string::npos) << m_err;
    EXPECT_EQ(FilesInDir(), std::vector<fs::path>{m_dir / "seq-0003.png"});
}

TEST_F(RenderCommandTest, InterruptedSequenceLeavesOnlyCompleteFrames)
{
    const int size = 400;
    Child child({"--grid", std::to_string(size) + "x" + std::to_string(size), "--max-iter", "3000", "--threads", "2",
                 "--frames", "200", "--to", "-0.1,0.1,-0.1,0.1", "--progress", "-o", (m_dir / "zoom.ppm").string()},
                nullptr, true);
    ASSERT_TRUE(child.Started());
    // Wait until a few frames are done (a line of 10% or more), then stop it.
    std::string line;
    while (child.ReadLine(line)) {
        if (line != "vexmira-render: 0%" && line.size() >= std::string("vexmira-render: 10%").size())
            break;
    }
    ASSERT_GE(line.size(), std::string("vexmira-render: 10%").size()) << "no progress line of 10% or more: " << line;
    ASSERT_NE(line, "vexmira-render: 100%") << "the sequence must still be running";
    kill(child.Pid(), SIGTERM);
    const std::string rest = child.ReadRest();
    EXPECT_EQ(child.Wait(), 128 + SIGTERM) << rest;

    const std::vector<fs::path> files = FilesInDir();
    // The line of 10% comes when frame 20 is computed, before it is written.
    EXPECT_GE(files.size(), 19u);
    EXPECT_LT(files.size(), 200u);
    const std::size_t pixelBytes = std::size_t(size + 1) * (size + 1) * 3;
    for (std::size_t n = 1; n <= files.size(); ++n) {
        const fs::path frame = m_dir / FrameFileName("zoom.ppm", static_cast<int>(n), 200);
        ASSERT_TRUE(fs::exists(frame)) << "frames in order, no gap and no temporary file: " << frame;
        EXPECT_EQ(fs::file_size(frame), ReadPpm(frame).headerBytes + pixelBytes) << frame;
    }
}

TEST_F(RenderCommandTest, SequenceHasOneProgressLineFromItsFirstFrame)
{
    // 20 one-band frames: progress moves by 5% per frame. The first line
    // comes before 10%, and the count runs once over the whole sequence.
    ASSERT_EQ(Run({"--grid", "16x12", "--frames", "20", "--to", "-0.5,0.5,-0.3,0.3", "--progress", "-o",
                   (m_dir / "p.ppm").string()}),
              0)
        << m_err;
    EXPECT_EQ(m_err.rfind("vexmira-render: 5%\n", 0), 0u) << m_err;
    EXPECT_NE(m_err.find("vexmira-render: 50%\n"), std::string::npos) << m_err;
    const auto last = m_err.find("100%");
    ASSERT_NE(last, std::string::npos) << m_err;
    EXPECT_EQ(m_err.find("100%", last + 1), std::string::npos) << m_err;
    EXPECT_EQ(FilesInDir().size(), 20u);
}

// A zoom from the default window into a point of the set of C = i (found by
// iterating z -> sqrt(z - C) backwards) at a width of 3e-9: every frame's
// window, as its PNG records it, holds the point, and every frame shows
// detail rather than one flat colour far from the set.
TEST_F(RenderCommandTest, ZoomKeepsItsTargetInEveryFrame)
{
    const double x = -0.1270787650923767, y = 0.5753406676136696;
    std::ostringstream to;
    to.precision(17);
    to << x - 1.5e-9 << ',' << x + 1.5e-9 << ',' << y - 1e-9 << ',' << y + 1e-9;
    ASSERT_EQ(Run({"--precision", "double", "--c", "0,1", "--grid", "48x32", "--no-strip", "--frames", "24", "--to",
                   to.str(), "-o", (m_dir / "zoom.png").string()}),
              0)
        << m_err;
    for (int frame = 1; frame <= 24; ++frame) {
        const std::string bytes = FileText(m_dir / FrameFileName("zoom.png", frame, 24));
        const std::vector<std::string> args = ViewTextArguments(PngText(bytes, "Comment"));
        const auto window = std::find(args.begin(), args.end(), "--window");
        ASSERT_NE(window, args.end()) << frame;
        double corners[4];
        ASSERT_EQ(std::sscanf(window[1].c_str(), "%lf,%lf,%lf,%lf", &corners[0], &corners[1], &corners[2], &corners[3]),
                  4);
        EXPECT_TRUE(corners[0] <= x && x <= corners[1] && corners[2] <= y && y <= corners[3]) << "frame " << frame;
        const Ppm picture = DecodePng(bytes);
        std::set<std::vector<unsigned char>> colours;
        for (std::size_t n = 0; n + 2 < picture.rgb.size(); n += 3)
            colours.insert({picture.rgb[n], picture.rgb[n + 1], picture.rgb[n + 2]});
        EXPECT_GE(colours.size(), 5u) << "frame " << frame << " is nearly flat";
    }
}

}  // namespace
}  // namespace vexmira
