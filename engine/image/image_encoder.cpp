#include "engine/image/image_encoder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <string>

#include <zlib.h>

namespace vexmira {

namespace {

// Bytes of pixel data per PNG task: enough that a fresh deflate dictionary
// at each task's start costs little, small enough that every thread gets
// work. A PPM task only copies bytes, so its tasks are small: the threads
// then end a band together.
constexpr std::size_t kPngBytesPerTask = std::size_t(512) << 10;
constexpr std::size_t kPpmBytesPerTask = std::size_t(64) << 10;

int RowsPerTask(std::size_t rowBytes, std::size_t bytesPerTask)
{
    return static_cast<int>(std::max<std::size_t>(1, bytesPerTask / rowBytes));
}

// Four colours make twelve bytes R,G,B,R,G,B..., handled as three
// little-endian words instead of twelve single bytes.
constexpr bool kWordsWork = std::endian::native == std::endian::little;

void PackFour(const std::uint32_t* c, std::uint32_t words[3])
{
    words[0] = (c[0] & 0xFFFFFF) | c[1] << 24;
    words[1] = (c[1] >> 8 & 0xFFFF) | c[2] << 16;
    words[2] = (c[2] >> 16 & 0xFF) | c[3] << 8;
}

// a - b in each of the four bytes, modulo 256, with no borrow between them.
std::uint32_t SubtractBytes(std::uint32_t a, std::uint32_t b)
{
    return ((a | 0x80808080u) - (b & 0x7F7F7F7Fu)) ^ ((a ^ ~b) & 0x80808080u);
}

void ColoursToRgb(const std::uint32_t* colours, int count, std::uint8_t* out)
{
    int i = 0;
    if constexpr (kWordsWork) {
        for (; i + 4 <= count; i += 4, out += 12) {
            std::uint32_t words[3];
            PackFour(colours + i, words);
            std::memcpy(out, words, 12);
        }
    }
    for (; i < count; ++i, out += 3) {
        const std::uint32_t c = colours[i];
        out[0] = static_cast<std::uint8_t>(c);
        out[1] = static_cast<std::uint8_t>(c >> 8);
        out[2] = static_cast<std::uint8_t>(c >> 16);
    }
}

// The Up filter of a row: each byte minus the byte above it, modulo 256.
void UpFilter(const std::uint32_t* row, const std::uint32_t* above, int count, std::uint8_t* out)
{
    int i = 0;
    if constexpr (kWordsWork) {
        for (; i + 4 <= count; i += 4, out += 12) {
            std::uint32_t words[3], up[3];
            PackFour(row + i, words);
            PackFour(above + i, up);
            for (int n = 0; n < 3; ++n)
                words[n] = SubtractBytes(words[n], up[n]);
            std::memcpy(out, words, 12);
        }
    }
    for (; i < count; ++i, out += 3) {
        const std::uint32_t c = row[i], a = above[i];
        // Each byte's difference depends only on the bytes below it.
        out[0] = static_cast<std::uint8_t>(c - a);
        out[1] = static_cast<std::uint8_t>((c >> 8) - (a >> 8));
        out[2] = static_cast<std::uint8_t>((c >> 16) - (a >> 16));
    }
}

// A PPM carries the comment as a "#" line after the magic number: one line,
// so any line break in it becomes a space.
class PpmEncoder final : public ImageEncoder {
public:
    PpmEncoder(int width, int height, std::string comment)
        : ImageEncoder(width, height), m_strComment(std::move(comment))
    {
        std::replace(m_strComment.begin(), m_strComment.end(), '\n', ' ');
        std::replace(m_strComment.begin(), m_strComment.end(), '\r', ' ');
    }

protected:
    bool Encode(const std::uint32_t* colours, int rows, bool first, bool, const TaskRunner& run,
                std::vector<std::uint8_t>& out) override
    {
        std::string header;
        if (first) {
            header = "P6\n";
            if (!m_strComment.empty())
                header += "# " + m_strComment + "\n";
            header += std::to_string(m_nWidth) + " " + std::to_string(m_nHeight) + "\n255\n";
        }
        const std::size_t headerBytes = header.size();
        const std::size_t rowBytes = static_cast<std::size_t>(m_nWidth) * 3;
        out.resize(headerBytes + rowBytes * rows);
        std::memcpy(out.data(), header.data(), headerBytes);
        std::uint8_t* pixels = out.data() + headerBytes;
        const int rowsPerTask = RowsPerTask(rowBytes, kPpmBytesPerTask);
        run((rows + rowsPerTask - 1) / rowsPerTask, [&](int task) {
            const int end = std::min(rows, (task + 1) * rowsPerTask);
            for (int r = task * rowsPerTask; r < end; ++r)
                ColoursToRgb(colours + static_cast<std::size_t>(rows - 1 - r) * m_nStride, m_nWidth,
                             pixels + rowBytes * r);
        });
        return true;
    }

private:
    std::string m_strComment;
};

void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    const std::uint8_t bytes[4] = {std::uint8_t(value >> 24), std::uint8_t(value >> 16), std::uint8_t(value >> 8),
                                   std::uint8_t(value)};
    out.insert(out.end(), bytes, bytes + 4);
}

void PutChunk(std::vector<std::uint8_t>& out, const char* type, const std::uint8_t* data, std::size_t size)
{
    PutBigEndian(out, static_cast<std::uint32_t>(size));
    out.insert(out.end(), type, type + 4);
    if (size > 0)
        out.insert(out.end(), data, data + size);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    // A null buffer would restart the checksum instead of adding nothing.
    if (size > 0)
        crc = crc32_z(crc, data, size);
    PutBigEndian(out, static_cast<std::uint32_t>(crc));
}

// The image data is one zlib stream, made of pieces deflated independently,
// one per task and each in its own IDAT chunk: every piece starts with an
// empty dictionary and ends byte-aligned (a sync flush), so the pieces join
// into one valid stream, and adler32_combine joins their checksums. The
// stream's two-byte header and four-byte checksum go in IDAT chunks of their
// own. Every row uses the Up filter, and deflate looks for runs only
// (Z_RLE): the picture's large areas of one colour become long runs of
// zeros, at a fraction of the cost of libpng's adaptive filter search and
// deflate's string matching, and smaller than either alone.
class PngEncoder final : public ImageEncoder {
public:
    PngEncoder(int width, int height, std::string comment)
        : ImageEncoder(width, height), m_strComment(std::move(comment))
    {
    }

protected:
    bool Encode(const std::uint32_t* colours, int rows, bool first, bool last, const TaskRunner& run,
                std::vector<std::uint8_t>& out) override
    {
        out.clear();
        if (first)
            PutHeader(out);
        const std::size_t rowBytes = 1 + static_cast<std::size_t>(m_nWidth) * 3;
        const int rowsPerTask = RowsPerTask(rowBytes, kPngBytesPerTask);
        const int tasks = (rows + rowsPerTask - 1) / rowsPerTask;
        // Every buffer and deflate stream the tasks use is made here: tasks
        // run on the pool's threads, where running out of memory could not
        // be reported.
        while (m_pieces.size() < static_cast<std::size_t>(tasks)) {
            auto piece = std::make_unique<Piece>();
            if (!piece->Start())
                return false;
            m_pieces.push_back(std::move(piece));
        }
        for (int task = 0; task < tasks; ++task) {
            Piece& piece = *m_pieces[task];
            const int begin = task * rowsPerTask;
            piece.rawBytes = rowBytes * (std::min(rows, begin + rowsPerTask) - begin);
            if (piece.filtered.size() < piece.rawBytes)
                piece.filtered.resize(piece.rawBytes);
            // Room for the worst case plus the empty block a sync flush adds.
            const std::size_t bound = deflateBound(&piece.stream, piece.rawBytes) + 16;
            if (piece.deflated.size() < bound)
                piece.deflated.resize(bound);
        }
        run(tasks, [&](int task) {
            const int begin = task * rowsPerTask;
            const int end = std::min(rows, begin + rowsPerTask);
            Deflate(colours, rows, begin, end, last && end == rows, *m_pieces[task]);
        });
        // The band's lowest row is the row above the next band's first.
        m_rowAbove.assign(colours, colours + m_nWidth);
        for (int task = 0; task < tasks; ++task) {
            const Piece& piece = *m_pieces[task];
            if (!piece.ok)
                return false;
            m_adler = adler32_combine(m_adler, piece.adler, static_cast<z_off_t>(piece.rawBytes));
            PutChunk(out, "IDAT", piece.deflated.data(), piece.deflatedBytes);
        }
        if (last) {
            std::vector<std::uint8_t> checksum;
            PutBigEndian(checksum, static_cast<std::uint32_t>(m_adler));
            PutChunk(out, "IDAT", checksum.data(), checksum.size());
            PutChunk(out, "IEND", nullptr, 0);
        }
        return true;
    }

    void Restarted() override
    {
        m_rowAbove.clear();
        m_adler = 1;
    }

private:
    // One task's share of a band. The deflate stream is made once and reset
    // for each band; zlib keeps a pointer to it, so a piece never moves.
    struct Piece {
        Piece() = default;
        Piece(const Piece&) = delete;
        Piece& operator=(const Piece&) = delete;
        ~Piece()
        {
            if (started)
                deflateEnd(&stream);
        }

        bool Start()
        {
            stream.zalloc = [](voidpf, uInt items, uInt size) -> voidpf {
                return ::operator new(std::size_t(items) * size, std::nothrow);
            };
            stream.zfree = [](voidpf, voidpf address) { ::operator delete(address); };
            started = deflateInit2(&stream, kLevel, Z_DEFLATED, -15, 8, kStrategy) == Z_OK;
            return started;
        }

        z_stream stream{};
        bool started = false;
        std::vector<std::uint8_t> filtered;
        std::vector<std::uint8_t> deflated;
        std::size_t rawBytes = 0;
        std::size_t deflatedBytes = 0;
        uLong adler = 1;
        bool ok = false;
    };

    void PutHeader(std::vector<std::uint8_t>& out) const
    {
        static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        out.insert(out.end(), kSignature, kSignature + 8);
        std::vector<std::uint8_t> header;
        PutBigEndian(header, static_cast<std::uint32_t>(m_nWidth));
        PutBigEndian(header, static_cast<std::uint32_t>(m_nHeight));
        // 8 bits per sample, RGB, deflate, adaptive filtering, no interlace.
        header.insert(header.end(), {8, 2, 0, 0, 0});
        PutChunk(out, "IHDR", header.data(), header.size());
        // The colours are sRGB values; rendering intent 0, perceptual.
        const std::uint8_t intent = 0;
        PutChunk(out, "sRGB", &intent, 1);
        PutText(out, "Software", "Vexmira 1.0");
        if (!m_strComment.empty())
            PutText(out, "Comment", m_strComment);
        // zlib header: deflate with a 32 KiB window, check bits included.
        const std::uint8_t zlibHeader[2] = {0x78, 0x01};
        PutChunk(out, "IDAT", zlibHeader, 2);
    }

    // A tEXt chunk: the keyword, a zero byte, then the text (plain ASCII here).
    static void PutText(std::vector<std::uint8_t>& out, const char* keyword, const std::string& text)
    {
        std::vector<std::uint8_t> data(keyword, keyword + std::strlen(keyword));
        data.push_back(0);
        data.insert(data.end(), text.begin(), text.end());
        PutChunk(out, "tEXt", data.data(), data.size());
    }

    // Runs as a task: it allocates nothing, the piece's buffers are ready.
    void Deflate(const std::uint32_t* colours, int rows, int begin, int end, bool finish, Piece& piece) const
    {
        const std::size_t rowBytes = 1 + static_cast<std::size_t>(m_nWidth) * 3;
        for (int r = begin; r < end; ++r) {
            const std::uint32_t* row = colours + static_cast<std::size_t>(rows - 1 - r) * m_nStride;
            // The row above: the next one up in the band, or the last one of
            // the band before; the top row of the picture has none.
            const std::uint32_t* above = r > 0 ? row + m_nStride : m_rowAbove.empty() ? nullptr : m_rowAbove.data();
            std::uint8_t* filtered = piece.filtered.data() + rowBytes * (r - begin);
            filtered[0] = above != nullptr ? 2 : 0;  // Up, or None
            if (above != nullptr)
                UpFilter(row, above, m_nWidth, filtered + 1);
            else
                ColoursToRgb(row, m_nWidth, filtered + 1);
        }
        piece.adler = adler32_z(1, piece.filtered.data(), piece.rawBytes);

        z_stream& stream = piece.stream;
        piece.ok = false;
        if (deflateReset(&stream) != Z_OK)
            return;
        stream.next_in = piece.filtered.data();
        stream.avail_in = static_cast<uInt>(piece.rawBytes);
        stream.next_out = piece.deflated.data();
        stream.avail_out = static_cast<uInt>(piece.deflated.size());
        const int status = deflate(&stream, finish ? Z_FINISH : Z_SYNC_FLUSH);
        piece.ok = (finish ? status == Z_STREAM_END : status == Z_OK) && stream.avail_in == 0 && stream.avail_out > 0;
        piece.deflatedBytes = piece.deflated.size() - stream.avail_out;
    }

    static constexpr int kLevel = 1;
    static constexpr int kStrategy = Z_RLE;

    std::string m_strComment;
    std::vector<std::unique_ptr<Piece>> m_pieces;
    std::vector<std::uint32_t> m_rowAbove;
    uLong m_adler = 1;
};

}  // namespace

std::unique_ptr<ImageEncoder> ImageEncoder::Create(ImageFormat format, int width, int height,
                                                   const std::string& comment)
{
    if (format == ImageFormat::Png)
        return std::make_unique<PngEncoder>(width, height, comment);
    return std::make_unique<PpmEncoder>(width, height, comment);
}

void ImageEncoder::Restart(int width, int height)
{
    m_nWidth = width;
    m_nHeight = height;
    m_nRowsDone = 0;
    Restarted();
}

bool ImageEncoder::EncodeBand(const std::uint32_t* colours, int rows, const TaskRunner& run,
                              std::vector<std::uint8_t>& out, int stride)
{
    m_nStride = stride > 0 ? stride : m_nWidth;
    const bool first = m_nRowsDone == 0;
    m_nRowsDone += rows;
    try {
        return Encode(colours, rows, first, m_nRowsDone >= m_nHeight, run, out);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace vexmira
