#ifndef VEXMIRA_TESTS_ENGINE_IMAGE_SINK_H
#define VEXMIRA_TESTS_ENGINE_IMAGE_SINK_H

#include <cstddef>
#include <cstdint>

#include "engine/core/julia_renderer.h"
#include "engine/render/grid_image.h"

namespace vexmira {

// Paints into a grid image, the last call winning, as a screen would.
// Points never painted keep 0xFFFFFFFF, a value no colour has.
class ImageSink : public PixelSink {
public:
    explicit ImageSink(const FractalState& s)
    {
        image.columns = s.m_nWidth + 1;
        image.rows = s.m_nHeight + 1;
        image.pixels.assign(std::size_t(image.columns) * image.rows, 0xFFFFFFFFu);
    }
    void SetPixel(int i, int j, std::uint32_t colorRef) override
    {
        if (i >= 0 && j >= 0 && i < image.columns && j < image.rows)
            image.pixels[std::size_t(j) * image.columns + i] = colorRef;
    }
    GridImage image;
};

}  // namespace vexmira

#endif
