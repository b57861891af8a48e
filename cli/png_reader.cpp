/*
 * Decodes a PNG one row at a time. Open checks the signature and reads and checksums every chunk
 * before the first IDAT, taking the size from IHDR and a "Comment" tEXt. It then sets up zlib and
 * the row buffers. ReadRow asks Inflate for exactly one filter byte plus three bytes per pixel,
 * undoes the filter against the previous unfiltered row kept in m_above, and packs the pixels.
 * Inflate pulls IDAT bytes in blocks, crossing chunk boundaries by finishing each chunk's checksum
 * and reading the next header. m_crc carries the running checksum of whichever chunk is current,
 * so every read of the file must pass through it in order.
 */
#include "png_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/view/message_text.h"

namespace vexmira {

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// The longest chunk read whole (headers and texts); image data is streamed.
constexpr std::uint32_t kMaxTextChunk = 1u << 24;

// PNG stores lengths and sizes with the most significant byte first: bytes 00 00 01 00 give 256.
std::uint32_t BigEndian(const std::uint8_t* bytes)
{
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 | bytes[3];
}

// The Paeth predictor of the PNG filters.
std::uint8_t Paeth(int a, int b, int c)
{
    // Picks whichever of left (a), above (b) and upper-left (c) is nearest to a + b - c, ties
    // going to a, then b. For a=10, b=20, c=15: p=15, pa=5, pb=5, pc=0, so the result is c, 15.
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return static_cast<std::uint8_t>(a);
    return static_cast<std::uint8_t>(pb <= pc ? b : c);
}

}  // namespace

PngReader::~PngReader()
{
    // The stream holds zlib memory only once inflateInit has succeeded in Open.
    if (m_bInflating)
        inflateEnd(&m_stream);
    if (m_pFile != nullptr)
        std::fclose(m_pFile);
}

bool PngReader::Fail(std::string& error, const std::string& why) const
{
    error = "'" + m_strPath + "': " + why;
    return false;
}

bool PngReader::ReadChunkHeader(std::uint32_t& length, char type[4])
{
    std::uint8_t header[8];
    if (std::fread(header, 1, 8, m_pFile) != 8)
        return false;
    length = BigEndian(header);
    std::memcpy(type, header + 4, 4);
    // A chunk's checksum covers its type and data but not its length, so it starts from the four
    // type bytes.
    m_crc = crc32(0, header + 4, 4);
    // PNG lengths may not exceed 2^31-1, so a larger value counts as damage, like a short read.
    return length <= 0x7FFFFFFFu;
}

// Reads the chunk's checksum and compares it with what was read of it.
bool PngReader::FinishChunk()
{
    std::uint8_t crc[4];
    return std::fread(crc, 1, 4, m_pFile) == 4 && BigEndian(crc) == static_cast<std::uint32_t>(m_crc);
}

bool PngReader::Open(const std::string& path, std::string& error)
{
    m_strPath = ShortenedForMessage(path);
    m_pFile = std::fopen(path.c_str(), "rb");
    if (m_pFile == nullptr)
        return Fail(error, std::strerror(errno));
    std::uint8_t signature[8];
    if (std::fread(signature, 1, 8, m_pFile) != 8 || std::memcmp(signature, kSignature, 8) != 0)
        return Fail(error, "not a PNG file");
    bool headerRead = false;
    for (;;) {
        std::uint32_t length = 0;
        char type[4];
        if (!ReadChunkHeader(length, type))
            return Fail(error, "the file is cut short or damaged");
        // The first IDAT ends the scan with its length left to stream. Its data and checksum are
        // read later by Inflate.
        if (std::memcmp(type, "IDAT", 4) == 0) {
            if (!headerRead)
                return Fail(error, "image data before the header");
            m_nChunkLeft = length;
            break;
        }
        // Only non-IDAT chunks are read whole, so this bound caps the memory one of them can take.
        if (length > kMaxTextChunk)
            return Fail(error, "a chunk is too long");
        std::vector<std::uint8_t> data(length);
        if (length > 0 && std::fread(data.data(), 1, length, m_pFile) != length)
            return Fail(error, "the file is cut short");
        if (length > 0)
            m_crc = crc32(m_crc, data.data(), length);
        if (!FinishChunk())
            return Fail(error, "a chunk's checksum is wrong");
        if (std::memcmp(type, "IHDR", 4) == 0) {
            if (length != 13)
                return Fail(error, "bad header");
            // A width of 2^31 or more turns negative as an int and is refused by the check below.
            m_nWidth = static_cast<int>(BigEndian(data.data()));
            m_nHeight = static_cast<int>(BigEndian(data.data() + 4));
            // 8 bits, RGB, deflate, the standard filters, no interlace.
            if (m_nWidth <= 0 || m_nHeight <= 0 || data[8] != 8 || data[9] != 2 || data[10] != 0 || data[11] != 0 ||
                data[12] != 0)
                return Fail(error, "not an 8-bit RGB picture without interlacing");
            headerRead = true;
        } else if (std::memcmp(type, "tEXt", 4) == 0) {
            // tEXt holds a keyword, a zero byte, then the text. Only the keyword "Comment" is
            // kept, and a later such chunk replaces an earlier one.
            const auto zero = std::find(data.begin(), data.end(), std::uint8_t{0});
            if (zero != data.end() && std::string(data.begin(), zero) == "Comment")
                m_strComment.assign(zero + 1, data.end());
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            // IEND before any IDAT means the file has no pixels.
            return Fail(error, "no image data");
        }
    }
    if (inflateInit(&m_stream) != Z_OK)
        return Fail(error, "out of memory");
    m_bInflating = true;
    // The first row has no row above, so m_above starts as zeros, which is what the filters assume
    // there.
    const std::size_t rowBytes = static_cast<std::size_t>(m_nWidth) * 3;
    m_input.resize(1 << 16);
    m_row.resize(rowBytes + 1);
    m_above.assign(rowBytes, 0);
    return true;
}

// Fills out with the next size bytes of the image data, reading IDAT chunks
// as the stream needs them.
bool PngReader::Inflate(std::uint8_t* out, std::size_t size, std::string& error)
{
    // Z_BUF_ERROR only means no progress with the current buffers, so the loop refills the input
    // and tries again. Z_STREAM_END with output still wanted means the compressed data ended
    // before the image did.
    m_stream.next_out = out;
    m_stream.avail_out = static_cast<uInt>(size);
    while (m_stream.avail_out > 0) {
        if (m_stream.avail_in == 0) {
            // A loop, not an if, so that IDAT chunks of length zero are passed over.
            while (m_nChunkLeft == 0) {
                if (!FinishChunk())
                    return Fail(error, "a chunk's checksum is wrong or the file is cut short");
                char type[4];
                if (!ReadChunkHeader(m_nChunkLeft, type) || std::memcmp(type, "IDAT", 4) != 0)
                    return Fail(error, "the image data ends early");
            }
            // Reads no more than the buffer holds or the chunk has left, so the next chunk's
            // header is never read as data.
            const std::size_t want = std::min<std::size_t>(m_input.size(), m_nChunkLeft);
            if (std::fread(m_input.data(), 1, want, m_pFile) != want)
                return Fail(error, "the file is cut short");
            m_crc = crc32(m_crc, m_input.data(), static_cast<uInt>(want));
            m_nChunkLeft -= static_cast<std::uint32_t>(want);
            m_stream.next_in = m_input.data();
            m_stream.avail_in = static_cast<uInt>(want);
        }
        const int status = inflate(&m_stream, Z_NO_FLUSH);
        if (status == Z_STREAM_END && m_stream.avail_out > 0)
            return Fail(error, "the image data ends early");
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
            return Fail(error, "the image data is damaged");
    }
    return true;
}

bool PngReader::ReadRow(std::uint32_t* colours, std::string& error)
{
    // Without this check, a read past the last row would run into whatever follows the image data.
    if (m_nRowsRead >= m_nHeight)
        return Fail(error, "no more rows");
    if (!Inflate(m_row.data(), m_row.size(), error))
        return false;
    const std::size_t rowBytes = m_row.size() - 1;
    std::uint8_t* row = m_row.data() + 1;
    const std::uint8_t* above = m_above.data();
    // Filters read the byte three to the left (one pixel), already unfiltered.
    switch (m_row[0]) {
        case 0:
            break;
        case 1:
            // Sub: the first pixel's three bytes have no left neighbour, so they are kept as they
            // are.
            for (std::size_t i = 3; i < rowBytes; ++i)
                row[i] = static_cast<std::uint8_t>(row[i] + row[i - 3]);
            break;
        case 2:
            for (std::size_t i = 0; i < rowBytes; ++i)
                row[i] = static_cast<std::uint8_t>(row[i] + above[i]);
            break;
        case 3:
            for (std::size_t i = 0; i < rowBytes; ++i)
                row[i] = static_cast<std::uint8_t>(row[i] + ((i >= 3 ? row[i - 3] : 0) + above[i]) / 2);
            break;
        case 4:
            for (std::size_t i = 0; i < rowBytes; ++i)
                row[i] = static_cast<std::uint8_t>(row[i] +
                                                   Paeth(i >= 3 ? row[i - 3] : 0, above[i], i >= 3 ? above[i - 3] : 0));
            break;
        default:
            return Fail(error, "the image data is damaged (unknown filter)");
    }
    // Red goes in the low byte, matching the R + 256*G + 65536*B packing the header promises.
    for (int x = 0; x < m_nWidth; ++x)
        colours[x] =
            std::uint32_t(row[3 * x]) | std::uint32_t(row[3 * x + 1]) << 8 | std::uint32_t(row[3 * x + 2]) << 16;
    // This row, now unfiltered, becomes the row above for the next call.
    std::memcpy(m_above.data(), row, rowBytes);
    ++m_nRowsRead;
    return true;
}

}  // namespace vexmira
