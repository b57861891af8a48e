#ifndef VEXMIRA_TESTS_UI_PICTURE_REFERENCE_H
#define VEXMIRA_TESTS_UI_PICTURE_REFERENCE_H

#include <QImage>
#include <QSize>

#include "engine/core/fractal_state.h"
#include "engine/core/julia_renderer.h"
#include "ui/picture_mapping.h"

// The picture as the literal drawing routine paints it, one SetPixel at a
// time through the device mapping, onto a fresh image of the given size.
inline QImage PaintPointByPoint(const vexmira::FractalState& state, QSize image, QSize area, QRgb background)
{
    class Sink : public vexmira::PixelSink {
    public:
        Sink(QImage& target, PictureMapping mapping) : m_target(target), m_mapping(mapping) {}
        void SetPixel(int i, int j, std::uint32_t c) override
        {
            const int x = m_mapping.DeviceX(i);
            const int y = m_mapping.DeviceY(j);
            if (x >= 0 && y >= 0 && x < m_target.width() && y < m_target.height())
                m_target.setPixel(x, y, qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
        }

    private:
        QImage& m_target;
        PictureMapping m_mapping;
    };
    QImage target(image, QImage::Format_ARGB32_Premultiplied);
    target.fill(background);
    Sink sink(target, PictureMapping(state.m_nWidth, state.m_nHeight, area.width(), area.height()));
    vexmira::DrawJulia(state, sink);
    return target;
}

// The screen and paper picture: painted point by point, then every pixel that
// no grid point landed on takes the colour of its left neighbour, and a row
// that no grid point landed on is the row above it, so each point fills its
// cell. Paper has one more column and row than its area (image).
inline QImage FilledPicture(const vexmira::FractalState& state, QSize client, QSize size = QSize())
{
    constexpr QRgb kUnpainted = qRgba(0, 0, 0, 0);  // every painted point is opaque
    QImage image = PaintPointByPoint(state, size.isValid() ? size : client, client, kUnpainted);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 1; x < image.width(); ++x)
            if (image.pixel(x, y) == kUnpainted)
                image.setPixel(x, y, image.pixel(x - 1, y));
    for (int y = 1; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == kUnpainted)
                image.setPixel(x, y, image.pixel(x, y - 1));
    return image;
}

#endif
