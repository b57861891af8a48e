// The OpenEXR output read back with OpenEXR's own reader: the picture's
// colours and each pixel's raw channels, against the PNG of the same options
// and the engine's records of the same grid.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <Imath/half.h>
#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfInputFile.h>
#include <OpenEXR/ImfStandardAttributes.h>
#include <gtest/gtest.h>

#include "cli/render_options.h"
#include "engine/render/colouring.h"
#include "engine/render/grid_renderer.h"
#include "render_test_support.h"

namespace vexmira {
namespace {

struct ExrPicture {
    int width = 0, height = 0;
    std::string comment;
    std::vector<std::string> channels;  // name:type, in the file's order
    std::vector<half> r, g, b;
    std::vector<std::uint32_t> n;
    std::vector<float> nf, de;
};

ExrPicture ReadExr(const fs::path& path)
{
    ExrPicture p;
    Imf::InputFile file(path.c_str());
    const Imf::Header& header = file.header();
    const Imath::Box2i window = header.dataWindow();
    p.width = window.max.x - window.min.x + 1;
    p.height = window.max.y - window.min.y + 1;
    if (Imf::hasComments(header))
        p.comment = Imf::comments(header);
    for (auto c = header.channels().begin(); c != header.channels().end(); ++c)
        p.channels.push_back(std::string(c.name()) + ":" + std::to_string(c.channel().type));
    const std::size_t count = static_cast<std::size_t>(p.width) * p.height;
    p.r.resize(count), p.g.resize(count), p.b.resize(count);
    p.n.resize(count), p.nf.resize(count), p.de.resize(count);
    Imf::FrameBuffer frame;
    const auto slice = [&](const char* name, Imf::PixelType type, void* data, std::size_t size) {
        frame.insert(name, Imf::Slice::Make(type, data, window, size, size * p.width));
    };
    slice("R", Imf::HALF, p.r.data(), sizeof(half));
    slice("G", Imf::HALF, p.g.data(), sizeof(half));
    slice("B", Imf::HALF, p.b.data(), sizeof(half));
    slice("N", Imf::UINT, p.n.data(), sizeof(std::uint32_t));
    slice("NF", Imf::FLOAT, p.nf.data(), sizeof(float));
    slice("DE", Imf::FLOAT, p.de.data(), sizeof(float));
    file.setFrameBuffer(frame);
    file.readPixels(window.min.y, window.max.y);
    return p;
}

half Linear(unsigned char v)
{
    const double c = v / 255.0;
    return half(static_cast<float>(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4)));
}

struct ExrCase {
    const char* name;
    std::vector<std::string> args;
};

class ExrOutputTest : public RenderCommandTest, public ::testing::WithParamInterface<ExrCase> {};

// Each pixel of the file: its colour that of the PNG in linear light, and its
// channels the record the renderer keeps of its grid point (file row y is
// grid row H - y), through the colourings' own formulas.
TEST_P(ExrOutputTest, ChannelsAreThePixelsRecords)
{
    std::vector<std::string> args = GetParam().args;
    const fs::path exr = m_dir / "a.exr";
    const fs::path png = m_dir / "a.png";
    std::vector<std::string> exrArgs = args;
    exrArgs.insert(exrArgs.end(), {"-o", exr.string()});
    ASSERT_EQ(Run(exrArgs), 0) << m_err;
    args.insert(args.end(), {"-o", png.string()});
    ASSERT_EQ(Run(args), 0) << m_err;
    const ExrPicture p = ReadExr(exr);
    const Ppm picture = ReadPng(png);
    ASSERT_EQ(p.width, picture.width);
    ASSERT_EQ(p.height, picture.height);
    // Sorted by name, as OpenEXR keeps them: 1 HALF, 0 UINT, 2 FLOAT. The
    // map has no distance channel.
    const bool map = std::find(args.begin(), args.end(), "mandelbrot") != args.end();
    EXPECT_EQ(p.channels, map ? (std::vector<std::string>{"B:1", "G:1", "N:0", "NF:2", "R:1"})
                              : (std::vector<std::string>{"B:1", "DE:2", "G:1", "N:0", "NF:2", "R:1"}));
    // The comment reproduces the picture, as a PNG's.
    EXPECT_EQ(p.comment, PngText(FileText(png), "Comment"));

    const ParseResult parsed = ParseRenderOptions(args);
    ASSERT_EQ(parsed.error, "");
    const RenderOptions& o = parsed.options;
    const int columns = o.state.m_nWidth + 1;
    const int rows = o.state.m_nHeight + 1;
    const std::size_t count = static_cast<std::size_t>(columns) * rows;
    std::vector<std::uint32_t> colours(count);
    std::vector<std::int32_t> steps(count);
    std::vector<double> norm(count), derivative(count);
    GridRenderer renderer;
    renderer.SetSupersample(o.supersample);
    renderer.RenderRows(o.state, o.plane, 0, rows, colours.data(), o.strip,
                        SampleRecords{steps.data(), norm.data(), derivative.data()});
    int escaped = 0;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            SCOPED_TRACE("pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")");
            const std::size_t at = static_cast<std::size_t>(y) * columns + x;
            const std::size_t grid = static_cast<std::size_t>(rows - 1 - y) * columns + x;
            const unsigned char* rgb = &picture.rgb[at * 3];
            ASSERT_EQ(p.r[at].bits(), Linear(rgb[0]).bits());
            ASSERT_EQ(p.g[at].bits(), Linear(rgb[1]).bits());
            ASSERT_EQ(p.b[at].bits(), Linear(rgb[2]).bits());
            ASSERT_EQ(p.n[at], static_cast<std::uint32_t>(steps[grid]));
            if (steps[grid] == 0) {
                ASSERT_EQ(p.nf[at], 0.0f);
                ASSERT_EQ(p.de[at], 0.0f);
                continue;
            }
            ++escaped;
            const double nu = SmoothEscapeCount(steps[grid], norm[grid]);
            ASSERT_EQ(p.nf[at], static_cast<float>(nu - steps[grid]));
            ASSERT_GT(p.nf[at], 0.0f);
            ASSERT_LE(p.nf[at], 1.0f);
            if (map)
                continue;
            ASSERT_EQ(p.de[at], static_cast<float>(std::exp2(Log2Distance(norm[grid], derivative[grid]))));
            ASSERT_GT(p.de[at], 0.0f);
        }
    }
    EXPECT_GT(escaped, columns) << "the picture must show escaping points";
}

// Small grids; the bands picture has more rows than an OpenEXR band of this
// width holds, so that bands are joined in the file's order.
const ExrCase kExrCases[] = {
    {"single_bands", {"--grid", "31x23"}},
    {"single_many_bands", {"--grid", "2047x200", "--no-strip"}},
    {"double_smooth", {"--grid", "40x30", "--precision", "double", "--coloring", "smooth", "--c", "-0.8,0.156"}},
    {"deep_distance",
     {"--grid", "48x36", "--precision", "deep", "--c", "0,1", "--coloring", "distance", "--window",
      "1.272457379517124885251797146729497238344901758565601793,1."
      "272457379517124885251797146732497238344901758565601793,"
      "-0.7864059868829100541551877520495978541750415477592086179,-0."
      "7864059868829100541551877520475978541750415477592086179"}},
    {"supersample_3_distance", {"--grid", "30x20", "--supersample", "3", "--coloring", "distance"}},
    {"supersample_2_smooth_double", {"--grid", "30x20", "--supersample", "2", "--precision", "double"}},
    {"map_deep_smooth",
     {"--set", "mandelbrot", "--grid", "40x30", "--precision", "deep", "--center", "-0.75,0.1", "--width", "0.01",
      "--coloring", "smooth"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ExrOutputTest, ::testing::ValuesIn(kExrCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each frame of a sequence is an OpenEXR file of its own, named as PNG
// frames are, with its own window in its comment.
TEST_F(RenderCommandTest, SequenceWritesAnExrPerFrame)
{
    ASSERT_EQ(Run({"--grid", "24x16", "--frames", "2", "--to", "-0.5,0.5,-0.3,0.3", "--coloring", "smooth", "-o",
                   (m_dir / "zoom.exr").string()}),
              0)
        << m_err;
    const ExrPicture first = ReadExr(m_dir / "zoom-0001.exr");
    const ExrPicture second = ReadExr(m_dir / "zoom-0002.exr");
    EXPECT_EQ(first.width, 25);
    EXPECT_EQ(second.height, 17);
    EXPECT_NE(first.comment, second.comment);
    EXPECT_NE(first.n, second.n);
    EXPECT_EQ(FilesInDir().size(), 2u);
}

}  // namespace
}  // namespace vexmira
