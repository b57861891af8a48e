#ifndef VEXMIRA_ENGINE_IMAGE_IMAGE_ENCODER_H
#define VEXMIRA_ENGINE_IMAGE_IMAGE_ENCODER_H

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/image/image_format.h"

namespace vexmira {

// Runs task(0..count-1), on several threads where it can; returns when all
// are done.
using TaskRunner = std::function<void(int count, const std::function<void(int)>& task)>;

// Turns the picture, band by band, into the bytes of a PNG or PPM file. The
// work of a band is split into tasks for the runner, so encoding keeps up
// with computing. Each call gives the bytes that follow those of the call
// before; the first call includes the file's header, the last its end.
class ImageEncoder {
public:
    // A PNG names the program as its "Software" and carries comment, the
    // options that reproduce the picture, as its "Comment"; it is marked as
    // sRGB. A PPM carries the comment as a "#" line of its header.
    static std::unique_ptr<ImageEncoder> Create(ImageFormat format, int width, int height,
                                                const std::string& comment = {});
    virtual ~ImageEncoder() = default;
    ImageEncoder(const ImageEncoder&) = delete;
    ImageEncoder& operator=(const ImageEncoder&) = delete;

    // colours: rows x width packed values R + 256*G + 65536*B, the lowest
    // row of the band first, each row stride values after the one before
    // (0: width, rows side by side). The file starts with the top of the
    // picture, so the band's last row is encoded first. out is replaced.
    // False when memory ran out.
    bool EncodeBand(const std::uint32_t* colours, int rows, const TaskRunner& run, std::vector<std::uint8_t>& out,
                    int stride = 0);

    // Starts another picture of this format and comment, of width x height,
    // keeping the buffers and compressors of the last: many small pictures
    // (the tiles of a pyramid) then cost no fresh memory each.
    void Restart(int width, int height);

protected:
    ImageEncoder(int width, int height) : m_nWidth(width), m_nHeight(height) {}
    virtual bool Encode(const std::uint32_t* colours, int rows, bool first, bool last, const TaskRunner& run,
                        std::vector<std::uint8_t>& out) = 0;
    virtual void Restarted() {}

    int m_nWidth;
    int m_nHeight;
    int m_nStride = 0;  // of the band being encoded

private:
    int m_nRowsDone = 0;
};

}  // namespace vexmira

#endif
