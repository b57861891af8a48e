#ifndef VEXMIRA_ENGINE_RENDER_GRID_IMAGE_H
#define VEXMIRA_ENGINE_RENDER_GRID_IMAGE_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vexmira {

// The computed picture: one packed colour per logical grid point, stored
// row by row with grid row 0 (the bottom of the picture) first.
struct GridImage {
    int columns = 0;  // W + 1
    int rows = 0;     // H + 1
    std::vector<std::uint32_t> pixels;

    std::uint32_t At(int i, int j) const { return pixels[static_cast<std::size_t>(j) * columns + i]; }
    const std::uint32_t* Row(int j) const { return pixels.data() + static_cast<std::size_t>(j) * columns; }
};

}  // namespace vexmira

#endif
