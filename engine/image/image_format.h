#ifndef VEXMIRA_ENGINE_IMAGE_IMAGE_FORMAT_H
#define VEXMIRA_ENGINE_IMAGE_IMAGE_FORMAT_H

namespace vexmira {

// Dzi: a pyramid of PNG tiles, written by the renderer tile by tile. Exr:
// an OpenEXR file with the picture and its raw channels, written by the
// renderer itself (the encoder makes PNG and PPM only).
enum class ImageFormat { Png, Ppm, Dzi, Exr };

}  // namespace vexmira

#endif
