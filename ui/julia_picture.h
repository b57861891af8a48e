#ifndef VEXMIRA_UI_JULIA_PICTURE_H
#define VEXMIRA_UI_JULIA_PICTURE_H

#include <cstdint>
#include <vector>

#include <QImage>
#include <QRgb>
#include <QSize>

#include "engine/core/fractal_state.h"
#include "engine/render/grid_image.h"
#include "engine/view/plane.h"

// Everything the drawing routine reads, apart from the drag flag. Floats are
// compared bit for bit so that a NaN constant does not force a recompute on
// every paint.
bool SamePicture(const vexmira::FractalState& a, const vexmira::FractalState& b);
// The same for a state together with a plane: a single plane follows from
// its state, a deep one is compared digit for digit.
bool SamePicture(const vexmira::FractalState& a, const vexmira::Plane& aPlane, const vexmira::FractalState& b,
                 const vexmira::Plane& bPlane);

// The computed picture of a fractal state, kept until the state changes, and
// its mapping onto a device. Computing costs every grid point's iterations;
// mapping only reads the kept colours, so repaints and resizes are cheap.
class CJuliaPicture {
public:
    // Screen: the area itself only. Paper: one more column and row, so that
    // grid column W and row 0 are kept. On both every grid point fills its
    // cell.
    enum class Surface { Screen, Paper };

    // Whether the kept picture is the one of state, in its own single
    // precision or with the window and C of plane.
    bool IsFor(const vexmira::FractalState& state) const;
    bool IsFor(const vexmira::FractalState& state, const vexmira::Plane& plane) const;

    // Keeps grid, computed elsewhere for state (and plane), as the picture.
    void Adopt(const vexmira::FractalState& state, vexmira::GridImage grid);
    void Adopt(const vexmira::FractalState& state, const vexmira::Plane& plane, vexmira::GridImage grid);

    // The grid as computed, W + 1 x H + 1 colours with the strip; empty
    // before the first picture.
    const vexmira::GridImage& Grid() const { return m_grid; }
    const vexmira::FractalState& ComputedFor() const { return m_computedFor; }
    const vexmira::Plane& ComputedForPlane() const { return m_computedForPlane; }
    bool HasPicture() const { return m_bComputed; }

    // The picture as the drawing routine would paint it point by point onto
    // an area of area.width() x area.height() device pixels, grid row 0 at
    // the bottom and, where several grid points fall on one pixel, the last
    // one painted showing; each pixel that no point lands on takes the point
    // left of it, or above it. A null image for an empty area or before a picture
    // is adopted.
    QImage Map(QSize area, Surface surface) const;

    // How many times the grid has been computed.
    std::uint64_t ComputeCount() const { return m_nComputeCount; }

private:
    vexmira::GridImage m_grid;
    std::vector<QRgb> m_colours;
    vexmira::FractalState m_computedFor;
    vexmira::Plane m_computedForPlane;
    bool m_bComputed = false;
    int m_nStripColumns = 0;
    int m_nStripRows = 0;
    std::uint64_t m_nComputeCount = 0;
};

#endif
