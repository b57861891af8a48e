#ifndef VEXMIRA_CLI_PNG_READER_H
#define VEXMIRA_CLI_PNG_READER_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <zlib.h>

namespace vexmira {

// Reads a PNG file row by row, in memory for one row and the row above:
// 8 bits per sample RGB without interlacing (what the renderer writes), any
// filter, every chunk's checksum checked. Rows come top first as packed
// colours R + 256*G + 65536*B.
class PngReader {
public:
    PngReader() = default;
    ~PngReader();
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    // Reads the header and the chunks before the image data. False with
    // error set when the file cannot be read or is not such a PNG.
    bool Open(const std::string& path, std::string& error);

    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    // The tEXt chunk "Comment" before the image data; empty when there is none.
    const std::string& Comment() const { return m_strComment; }

    // The next row; false with error set at a fault or past the last row.
    bool ReadRow(std::uint32_t* colours, std::string& error);

private:
    bool Fail(std::string& error, const std::string& why) const;
    bool ReadChunkHeader(std::uint32_t& length, char type[4]);
    bool FinishChunk();
    bool Inflate(std::uint8_t* out, std::size_t size, std::string& error);

    std::FILE* m_pFile = nullptr;
    std::string m_strPath;  // escaped, for messages
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nRowsRead = 0;
    std::string m_strComment;
    z_stream m_stream{};
    bool m_bInflating = false;
    std::uint32_t m_nChunkLeft = 0;  // bytes of the current IDAT chunk not yet read
    uLong m_crc = 0;                 // of the current chunk so far
    std::vector<std::uint8_t> m_input;
    std::vector<std::uint8_t> m_row;    // filter byte and the row's bytes
    std::vector<std::uint8_t> m_above;  // the row before, unfiltered
};

}  // namespace vexmira

#endif
