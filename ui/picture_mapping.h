#ifndef VEXMIRA_UI_PICTURE_MAPPING_H
#define VEXMIRA_UI_PICTURE_MAPPING_H

#include <cstdint>

// Where the grid of W x H steps lands on a device whose drawing area is
// cw x ch pixels: grid point (i, j) goes to x = i*cw/W, y = ch - j*ch/H, row 0
// at the bottom. Screen, printer and preview all use this one rule.
//
// Rounding: the offsets i*cw/W and j*ch/H are rounded to the nearest whole
// pixel, halves away from the origin (upwards), computed exactly in integers:
// (2*i*cw + W) / (2*W). Column W therefore lands on x = cw and row 0 on
// y = ch, one past the drawing area.
class PictureMapping {
public:
    PictureMapping(int gridWidth, int gridHeight, int deviceWidth, int deviceHeight)
        : m_nGridWidth(gridWidth), m_nGridHeight(gridHeight), m_nDeviceWidth(deviceWidth), m_nDeviceHeight(deviceHeight)
    {
    }

    // A drawing area or a grid without width or height shows nothing.
    bool IsEmpty() const
    {
        return m_nGridWidth <= 0 || m_nGridHeight <= 0 || m_nDeviceWidth <= 0 || m_nDeviceHeight <= 0;
    }

    int DeviceX(int i) const { return Scale(i, m_nDeviceWidth, m_nGridWidth); }
    int DeviceY(int j) const { return m_nDeviceHeight - Scale(j, m_nDeviceHeight, m_nGridHeight); }

    int GridWidth() const { return m_nGridWidth; }
    int GridHeight() const { return m_nGridHeight; }
    int DeviceWidth() const { return m_nDeviceWidth; }
    int DeviceHeight() const { return m_nDeviceHeight; }

private:
    static int Scale(int n, int device, int grid)
    {
        const std::int64_t twice = 2 * static_cast<std::int64_t>(n) * device + grid;
        return static_cast<int>(twice / (2 * static_cast<std::int64_t>(grid)));
    }

    int m_nGridWidth;
    int m_nGridHeight;
    int m_nDeviceWidth;
    int m_nDeviceHeight;
};

#endif
