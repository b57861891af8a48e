// Pictures pinned by the hashes of their bytes: the renderer's files in every
// precision, supersampled, after drags and within sequences, and the pictures
// the desktop program computes while it zooms. A change to the engine's
// structure must leave every one of them as it is.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <mpfr.h>

#include "engine/explorer/explorer_view.h"
#include "engine/render/grid_image.h"
#include "engine/render/grid_renderer.h"
#include "render_test_support.h"
#include "tests/case_name.h"
#include "tests/support/deep_truth.h"

namespace vexmira {
namespace {

// FNV-1a, 64 bits, as sixteen hexadecimal digits.
std::string HashText(const void* data, std::size_t size)
{
    std::uint64_t hash = 14695981039346656037ull;
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t n = 0; n < size; ++n) {
        hash ^= bytes[n];
        hash *= 1099511628211ull;
    }
    static const char kDigits[] = "0123456789abcdef";
    std::string text(16, '0');
    for (int n = 15; n >= 0; --n, hash >>= 4)
        text[n] = kDigits[hash & 15];
    return text;
}

std::string FileHash(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_FALSE(bytes.empty()) << path;
    return HashText(bytes.data(), bytes.size());
}

struct RenderCase {
    const char* name;
    std::vector<std::string> args;  // without -o
    const char* output;             // the file name; a sequence's frames are hashed in order
    std::vector<std::string> hashes;
};

const RenderCase kRenderCases[] = {
    {"single_default_ppm", {"--grid", "160x120"}, "a.ppm", {"e02b1742580c4ff0"}},
    {"single_default_png", {"--grid", "160x120"}, "a.png", {"2a043fda095634cb"}},
    {"single_palette_and_inside",
     {"--grid", "150x100", "--c", "-0.8,0.156", "--colors", "511", "--offset", "40", "--base1", "10,200,30", "--inside",
      "0,0,90", "--max-iter", "350"},
     "a.ppm",
     {"379c3cc7cddf67a0"}},
    {"single_two_drags",
     {"--grid", "160x120", "--drag", "640,480,160,120,480,360", "--drag", "640,480,300,200,420,290"},
     "a.ppm",
     {"7073a40ea330db4a"}},
    {"single_supersample_3_size",
     {"--size", "120x80", "--supersample", "3", "--no-strip"},
     "a.ppm",
     {"c0838b2de6f3728f"}},
    {"double_window_and_drag",
     {"--grid", "160x120", "--precision", "double", "--c", "-0.8,0.156", "--window",
      "-0.7436438870,-0.7436438860,0.1318259040,0.1318259048", "--drag", "640,480,100,100,500,400"},
     "a.ppm",
     {"cf397b2396acf010"}},
    {"double_supersample_2",
     {"--grid", "120x90", "--precision", "double", "--supersample", "2"},
     "a.png",
     {"1eb01779c080d022"}},
    {"deep_1e-30",
     {"--grid", "96x72", "--precision", "deep", "--c", "0,1", "--window",
      "1.272457379517124885251797146729497238344901758565601793,1."
      "272457379517124885251797146732497238344901758565601793,"
      "-0.7864059868829100541551877520495978541750415477592086179,-0."
      "7864059868829100541551877520475978541750415477592086179"},
     "a.ppm",
     {"07326e4d7f4e9416"}},
    {"deep_drag_supersample_2",
     {"--grid", "80x60", "--precision", "deep", "--c", "-0.123,0.745", "--window",
      "-0.07821619140811845588438050784886768867601,-0.07821619140811845388438050784886768867601,"
      "-0.9502580836154011233451043822486621211373,-0.9502580836154011218451043822486621211373",
      "--drag", "640,480,220,200,420,280", "--supersample", "2", "--max-iter", "auto"},
     "a.png",
     {"fa87616dab4ea907"}},
    {"deep_center_width",
     {"--grid", "64x48", "--precision", "deep", "--c", "-0.7269,0.1889", "--center",
      "1.199036542732104954744921898865897744857488938764226919,0."
      "04850080113694798608761237598549641299406470909357671958",
      "--width", "3e-33"},
     "a.ppm",
     {"b1222bcc54373bba"}},
    {"single_sequence",
     {"--grid", "64x48", "--frames", "3", "--to", "-0.61,-0.6,0.98,0.9875"},
     "s.ppm",
     {"48ac574218da2d41", "9cdf2212dcca18c6", "a824fa2be1f81054"}},
    {"double_sequence_range",
     {"--grid", "64x48", "--precision", "double", "--frames", "5", "--frame-range", "2-3", "--to",
      "-0.6130525235953185,-0.6130525225953184,0.9879015790242068,0.9879015795863647"},
     "s.ppm",
     {"0324c887d477b83d", "da7e83bf7376bb1a"}},
    {"deep_sequence",
     {"--grid", "48x36", "--precision", "deep", "--c", "0,1", "--frames", "3", "--max-iter", "auto", "--window",
      "-1.8,1.8,-1.2,1.2", "--to",
      "1.272457379517124885251647146730997238344901758565601793,1."
      "272457379517124885251947146730997238344901758565601793,"
      "-0.7864059868829100541553002520485978541750415477592086179,-0."
      "7864059868829100541550752520485978541750415477592086179"},
     "s.png",
     {"c506576239e59e7a", "93e39d7d040d7b77", "ca79d8030e88948d"}},
};

void PrintTo(const RenderCase& c, std::ostream* os)
{
    *os << c.name;
}

class PictureHashTest : public RenderCommandTest, public ::testing::WithParamInterface<RenderCase> {};

TEST_P(PictureHashTest, FilesKeepTheirBytes)
{
    const RenderCase& c = GetParam();
    std::vector<std::string> args = c.args;
    args.push_back("-o");
    args.push_back((m_dir / c.output).string());
    ASSERT_EQ(Run(args), 0) << m_err;
    std::vector<std::string> actual;
    if (c.hashes.size() == 1) {
        actual.push_back(FileHash(m_dir / c.output));
    } else {
        std::vector<fs::path> files = FilesInDir();
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files)
            actual.push_back(FileHash(file));
    }
    EXPECT_EQ(actual, c.hashes);
}

INSTANTIATE_TEST_SUITE_P(Cases, PictureHashTest, ::testing::ValuesIn(kRenderCases), CaseName());

// Deep views 1e-1000 wide, centred on a point of the set, for the values of
// C whose pixels take the most work (the 1080p benchmark's views on a
// coarser grid): pixels recognised inside at an attracting cycle (the
// rabbit, a bulb of period 70) or in a Siegel disc, references continued
// by copying their cycles, and the short path of plain steps must leave
// every pixel as it was. The pixels are hashed, not the file's header.
struct HardDeepCase {
    const char* name;
    const char* cx;
    const char* cy;
    const char* hash;
};

const HardDeepCase kHardDeepCases[] = {
    {"dendrite_i", "0", "1", "71b72ed966820631"},
    {"rabbit", "-0.12256116687665", "0.74486176661974", "54acd31b63bb5ba8"},
    {"c_0_7269", "-0.7269", "0.1889", "3a31de0ee17ebbf8"},
    {"period_70_bulb", "0.2520059444792059", "0.00017153720789912091", "a4818cda34e2d098"},
    {"siegel_disc", "-0.390540870218399", "-0.586787907346969", "662e9f6fd0c7cc67"},
};

void PrintTo(const HardDeepCase& c, std::ostream* os)
{
    *os << c.name;
}

class HardDeepPictureHashTest : public RenderCommandTest, public ::testing::WithParamInterface<HardDeepCase> {};

TEST_P(HardDeepPictureHashTest, PixelsKeepTheirBytes)
{
    const HardDeepCase& c = GetParam();
    constexpr int kDigits = 1000;
    const long bits = static_cast<long>((kDigits + 40) * 3.4) + 128;
    mpfr_t re, im;
    mpfr_inits2(bits, re, im, static_cast<mpfr_ptr>(nullptr));
    deep_truth::PointOnSet(c.cx, c.cy, kDigits + 20, 1, bits, re, im);
    const DeepView view = deep_truth::ViewAround(re, im, -kDigits, c.cx, c.cy, 1079.0 / 1919.0);
    mpfr_clears(re, im, static_cast<mpfr_ptr>(nullptr));
    const fs::path out = m_dir / "a.ppm";
    ASSERT_EQ(Run({"--grid", "191x107", "--precision", "deep", "--c", std::string(c.cx) + "," + c.cy, "--window",
                   view.xMin + "," + view.xMax + "," + view.yMin + "," + view.yMax, "--max-iter", "auto", "--no-strip",
                   "-o", out.string()}),
              0)
        << m_err;
    const Ppm ppm = ReadPpm(out);
    ASSERT_EQ(ppm.rgb.size(), 192u * 108u * 3u);
    EXPECT_EQ(HashText(ppm.rgb.data(), ppm.rgb.size()), c.hash);
}

INSTANTIATE_TEST_SUITE_P(Cases, HardDeepPictureHashTest, ::testing::ValuesIn(kHardDeepCases), CaseName());

std::string PictureHash(GridRenderer& renderer, const ExplorerView& view, GridImage& image)
{
    renderer.Render(PictureState(view), PicturePlane(view), image, false);
    return HashText(image.pixels.data(), image.pixels.size() * sizeof(image.pixels[0]));
}

// The client pixel (y downwards) whose 9x9 neighbourhood holds the most
// colours, away from the edges: where the next zoom keeps detail.
std::pair<int, int> LivelyPixel(const GridImage& image)
{
    int best = -1;
    std::pair<int, int> at{image.columns / 2, image.rows / 2};
    for (int j = 12; j < image.rows - 12; j += 2) {
        for (int i = 12; i < image.columns - 12; i += 2) {
            std::vector<std::uint32_t> seen;
            for (int b = -4; b <= 4; ++b)
                for (int a = -4; a <= 4; ++a)
                    seen.push_back(image.pixels[static_cast<std::size_t>(j + b) * image.columns + (i + a)]);
            std::sort(seen.begin(), seen.end());
            const int count = static_cast<int>(std::unique(seen.begin(), seen.end()) - seen.begin());
            if (count > best) {
                best = count;
                at = {i, image.rows - 1 - j};
            }
        }
    }
    return at;
}

// The desktop program's pictures while it zooms from the default view through
// the switch to exact decimals and back out: a drag of x4 ten times about a
// point of the set, a wheel step and a pan at depth, then zooms out.
TEST(DesktopPictureHash, ZoomInAndOut)
{
    ExplorerView view;
    view.state.m_nWidth = 160;
    view.state.m_nHeight = 120;
    const ClientSize client{160, 120};
    GridRenderer renderer;
    GridImage image;
    std::vector<std::string> hashes;
    hashes.push_back(PictureHash(renderer, view, image));
    for (int n = 0; n < 10; ++n) {
        const auto [x, y] = LivelyPixel(image);
        ASSERT_TRUE(BeginDragZoom(view.state, client, x - 10, y - 5));
        ASSERT_TRUE(EndDragZoom(view, client, x + 10, y + 7)) << n;
        hashes.push_back(PictureHash(renderer, view, image));
    }
    EXPECT_TRUE(view.IsDeep());
    const auto [x, y] = LivelyPixel(image);
    ASSERT_TRUE(ZoomView(view, client, x, y, true));
    hashes.push_back(PictureHash(renderer, view, image));
    ASSERT_TRUE(PanView(view, 1, -1));
    hashes.push_back(PictureHash(renderer, view, image));
    for (int n = 0; n < 14; ++n)
        ZoomViewAtCentre(view, false);
    EXPECT_FALSE(view.IsDeep());
    hashes.push_back(PictureHash(renderer, view, image));
    const std::vector<std::string> expected = {
        "8a5bdef5cc8bf18d", "17f2891f2bc02b73", "15b3f419be5579e5", "1ca3126fe5d2afa1", "ef3c9771faf8c0ba",
        "5b08bad87d89ec2a", "2151f150bd576d73", "f933560357da4a88", "e3503000f07d3b69", "6bae9926da3ec3db",
        "2a970b23054875e8", "01eaf62e35da5bee", "87a970930187781a",
        // The zooms out run on the exact window and round once to single
        // precision, no longer rounding at every step: another last window.
        "a06483331f73a024"};
    EXPECT_EQ(hashes, expected);
}

}  // namespace
}  // namespace vexmira
