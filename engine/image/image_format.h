#ifndef VEXMIRA_ENGINE_IMAGE_IMAGE_FORMAT_H
#define VEXMIRA_ENGINE_IMAGE_IMAGE_FORMAT_H

namespace vexmira {

enum class ImageFormat { Png, Ppm };

}  // namespace vexmira

#endif
