#include "julia_picture.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <utility>

#include "engine/core/julia_renderer.h"
#include "picture_mapping.h"

namespace {

bool SameBits(float a, float b)
{
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

QRgb ToQRgb(std::uint32_t colorRef)
{
    return qRgb(colorRef & 0xFF, (colorRef >> 8) & 0xFF, (colorRef >> 16) & 0xFF);
}

}  // namespace

bool SamePicture(const vexmira::FractalState& a, const vexmira::FractalState& b)
{
    return a.m_nMaxIter == b.m_nMaxIter && a.m_palette == b.m_palette && a.m_nColors == b.m_nColors &&
           a.m_inside == b.m_inside && a.m_nWidth == b.m_nWidth && a.m_nHeight == b.m_nHeight &&
           SameBits(a.m_cx, b.m_cx) && SameBits(a.m_cy, b.m_cy) && SameBits(a.m_xMin, b.m_xMin) &&
           SameBits(a.m_xMax, b.m_xMax) && SameBits(a.m_yMin, b.m_yMin) && SameBits(a.m_yMax, b.m_yMax) &&
           a.m_colouring == b.m_colouring;
}

bool SamePicture(const vexmira::FractalState& a, const vexmira::Plane& aPlane, const vexmira::FractalState& b,
                 const vexmira::Plane& bPlane)
{
    if (!SamePicture(a, b) || aPlane.precision != bPlane.precision)
        return false;
    if (aPlane.precision == vexmira::Precision::Deep)
        return vexmira::SameDigits(aPlane.digits, bPlane.digits);
    if (aPlane.precision == vexmira::Precision::Double)
        return aPlane == bPlane;
    return true;
}

bool CJuliaPicture::IsFor(const vexmira::FractalState& state) const
{
    return IsFor(state, vexmira::PlaneOf(state, vexmira::Precision::Single));
}

bool CJuliaPicture::IsFor(const vexmira::FractalState& state, const vexmira::Plane& plane) const
{
    return m_bComputed && SamePicture(state, plane, m_computedFor, m_computedForPlane);
}

void CJuliaPicture::Adopt(const vexmira::FractalState& state, vexmira::GridImage grid)
{
    Adopt(state, vexmira::PlaneOf(state, vexmira::Precision::Single), std::move(grid));
}

void CJuliaPicture::Adopt(const vexmira::FractalState& state, const vexmira::Plane& plane, vexmira::GridImage grid)
{
    m_grid = std::move(grid);
    m_colours.resize(m_grid.pixels.size());
    std::transform(m_grid.pixels.begin(), m_grid.pixels.end(), m_colours.begin(), ToQRgb);
    m_nStripColumns = std::min(vexmira::PaletteStripColumns(state), m_grid.columns);
    m_nStripRows = std::min(vexmira::kPaletteStripRows, m_grid.rows);
    m_computedFor = state;
    m_computedForPlane = plane;
    m_bComputed = true;
    ++m_nComputeCount;
}

QImage CJuliaPicture::Map(QSize area, Surface surface) const
{
    if (!m_bComputed)
        return QImage();
    const int gridWidth = m_grid.columns - 1;
    const int gridHeight = m_grid.rows - 1;
    const PictureMapping mapping(gridWidth, gridHeight, area.width(), area.height());
    if (mapping.IsEmpty())
        return QImage();

    const bool paper = surface == Surface::Paper;
    const int width = area.width() + (paper ? 1 : 0);
    const int height = area.height() + (paper ? 1 : 0);
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    image.fill(Qt::black);

    // The drawing routine walks columns in the outer loop and rows inside, so
    // of all grid points on one pixel the one with the highest column, then
    // the highest row, is painted last. The palette strip follows the grid and
    // wins wherever one of its points lands; within the strip the column is
    // again the outer loop, and its rows go 0, 11, 1, 12, ..., 10, 21.
    std::vector<int> sourceColumn(width, -1);
    std::vector<int> stripColumn(width, -1);
    std::vector<int> sourceRow(height, -1);
    std::vector<int> stripRow(height, -1);
    for (int i = 0; i <= gridWidth; ++i) {
        const int x = mapping.DeviceX(i);
        if (x < width) {
            sourceColumn[x] = i;
            if (i < m_nStripColumns)
                stripColumn[x] = i;
        }
    }
    for (int j = 0; j <= gridHeight; ++j) {
        const int y = mapping.DeviceY(j);
        if (y >= 0 && y < height)
            sourceRow[y] = j;
    }
    constexpr int kBand = vexmira::kPaletteStripRows / 2;
    for (int r = 0; r < kBand; ++r) {
        for (const int j : {r, r + kBand}) {
            const int y = mapping.DeviceY(j);
            if (j < m_nStripRows && y >= 0 && y < height)
                stripRow[y] = j;
        }
    }
    // On the screen and on paper alike every grid point fills its whole
    // cell: the pixels right of and below the one it lands on, up to the
    // next grid point's pixel. A pixel that no point lands on shows the point
    // (and strip point) of the nearest pixel to its left, or above it; a
    // picture larger than its grid is then no lattice of dots.
    for (int x = 1; x < width; ++x) {
        if (sourceColumn[x] < 0) {
            sourceColumn[x] = sourceColumn[x - 1];
            stripColumn[x] = stripColumn[x - 1];
        }
    }
    for (int y = 1; y < height; ++y) {
        if (sourceRow[y] < 0) {
            sourceRow[y] = sourceRow[y - 1];
            stripRow[y] = stripRow[y - 1];
        }
    }
    const int stripWidth = width;

    for (int y = 0; y < height; ++y) {
        if (sourceRow[y] < 0)
            continue;
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const QRgb* row = m_colours.data() + static_cast<std::size_t>(sourceRow[y]) * m_grid.columns;
        for (int x = 0; x < width; ++x) {
            if (sourceColumn[x] >= 0)
                line[x] = row[sourceColumn[x]];
        }
        if (stripRow[y] < 0)
            continue;
        const QRgb* strip = m_colours.data() + static_cast<std::size_t>(stripRow[y]) * m_grid.columns;
        for (int x = 0; x < stripWidth; ++x) {
            if (stripColumn[x] >= 0)
                line[x] = strip[stripColumn[x]];
        }
    }
    return image;
}
