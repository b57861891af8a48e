#ifndef VEXMIRA_ENGINE_IMAGE_IMAGE_FORMAT_H
#define VEXMIRA_ENGINE_IMAGE_IMAGE_FORMAT_H

namespace vexmira {

// Dzi: a pyramid of PNG tiles, written by the renderer tile by tile.
enum class ImageFormat { Png, Ppm, Dzi };

}  // namespace vexmira

#endif
