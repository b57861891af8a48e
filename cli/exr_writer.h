#ifndef VEXMIRA_CLI_EXR_WRITER_H
#define VEXMIRA_CLI_EXR_WRITER_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/sample_record.h"

namespace vexmira {

class OutputFile;

// Writes a picture band by band as an OpenEXR file with its raw channels, so
// that it can be coloured again elsewhere without computing it:
//   R, G, B  the picture's colours in linear light (half)
//   N        the escape step, 0 for a point that stayed inside (uint)
//   NF       the smooth fraction: N + NF is the continuous escape count nu,
//            NF in (0, 1] for a point that just left the disc; 0 inside (float)
//   DE       the distance estimate to the set in pixels; 0 inside (float);
//            Julia sets only
// The file goes through an OutputFile (a regular file: its index of chunks is
// filled in at the end), with the options that reproduce the picture in its
// "comments". Memory holds two bands, whatever the picture's size.
class ExrWriter {
public:
    // Writes the header; nullptr with error set when that fails. Without
    // distance (the map, whose derivative is not carried) there is no DE.
    static std::unique_ptr<ExrWriter> Open(OutputFile& file, int width, int height, const std::string& comment,
                                           bool distance, std::string& error);
    ~ExrWriter();
    ExrWriter(const ExrWriter&) = delete;
    ExrWriter& operator=(const ExrWriter&) = delete;

    // Converts a band into buffer slot (0 or 1): rows x width colours
    // (R + 256*G + 65536*B) and records (steps, escapeNorm, derivativeLog2,
    // each rows x width), the lowest row first, as the renderer computes
    // them; the bands come top of the picture first.
    void TakeBand(int slot, const std::uint32_t* colours, const SampleRecords& records, int rows);
    // Compresses and writes the band in slot: on another thread than
    // TakeBand of the other slot, if wanted. False when writing failed.
    bool WriteBand(int slot);
    // Writes the index of chunks; false when that or any write failed.
    bool Close();

private:
    class Stream;
    struct Band {
        int firstRow = 0;  // from the top
        int rows = 0;
        std::vector<std::uint16_t> rgb;  // half, three per pixel
        std::vector<std::uint32_t> steps;
        std::vector<float> fraction;
        std::vector<float> distance;
    };
    struct Impl;

    explicit ExrWriter(std::unique_ptr<Impl> impl);

    std::unique_ptr<Impl> m_pImpl;
};

}  // namespace vexmira

#endif
