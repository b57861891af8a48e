/*
 * Writes a picture to an OpenEXR file one band of rows at a time. TakeBand turns a band of packed
 * sRGB colours and escape records into linear half RGB, an N step channel, an NF fraction channel
 * and an optional DE distance channel, flipping the rows as it goes. WriteBand passes a taken band
 * to OpenEXR, which writes through Stream into the OutputFile. Open must come first, and bands
 * must be taken and written in file order. Close destroys OpenEXR's file so it writes its chunk
 * index, then reports whether any write failed.
 */
#include "exr_writer.h"

#include <array>
#include <cmath>
#include <exception>
#include <stdexcept>

#include <Imath/half.h>
#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfIO.h>
#include <OpenEXR/ImfOutputFile.h>
#include <OpenEXR/ImfStandardAttributes.h>
#include <OpenEXR/ImfStringAttribute.h>

#include "engine/render/colouring.h"
#include "output_file.h"

namespace vexmira {

namespace {

// The linear light of each 8-bit sRGB value, as a half's bits.
std::array<std::uint16_t, 256> LinearHalves()
{
    std::array<std::uint16_t, 256> table{};
    for (int v = 0; v < 256; ++v) {
        const double c = v / 255.0;
        // The sRGB decoding curve: a linear segment up to 0.04045, a 2.4 power above it. For
        // example, v = 255 gives c = 1, which maps to 1.0.
        const double linear = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        table[v] = half(static_cast<float>(linear)).bits();
    }
    return table;
}

}  // namespace

// OpenEXR's output through the atomic output file. Writes after a seek
// backwards (the index of chunks) go in place; a failed write throws, as
// OpenEXR expects, and is remembered, as its destructor swallows them.
class ExrWriter::Stream final : public Imf::OStream {
public:
    explicit Stream(OutputFile& file) : Imf::OStream("exr"), m_file(file) {}

    void write(const char c[], int n) override
    {
        const auto size = static_cast<std::size_t>(n);
        // A position equal to Written() appends. A position behind it means OpenEXR has sought
        // back, so the bytes overwrite the file in place.
        const bool ok = m_position == m_file.Written() ? m_file.Write(c, size) : m_file.WriteAt(c, size, m_position);
        if (!ok) {
            m_bFailed = true;
            throw std::runtime_error(m_file.Error());
        }
        // The position advances only after a successful write, since a failure throws first.
        m_position += size;
    }
    std::uint64_t tellp() override { return m_position; }
    // Seeking only moves the position; the next write decides between appending and writing in
    // place.
    void seekp(std::uint64_t pos) override { m_position = pos; }

    bool Failed() const { return m_bFailed; }

private:
    OutputFile& m_file;
    std::uint64_t m_position = 0;
    bool m_bFailed = false;
};

struct ExrWriter::Impl {
    explicit Impl(OutputFile& file) : stream(file) {}

    Stream stream;
    std::unique_ptr<Imf::OutputFile> exr;
    int width = 0;
    int height = 0;
    // Counts the rows handed to TakeBand so far, which places each new band in the file.
    int rowsTaken = 0;
    bool distance = true;  // the DE channel
    // Set by WriteBand once OpenEXR throws. After that, every later WriteBand returns false
    // without writing.
    bool failed = false;
    Band bands[2];
};

ExrWriter::ExrWriter(std::unique_ptr<Impl> impl) : m_pImpl(std::move(impl)) {}

ExrWriter::~ExrWriter() = default;

std::unique_ptr<ExrWriter> ExrWriter::Open(OutputFile& file, int width, int height, const std::string& comment,
                                           bool distance, std::string& error)
{
    auto impl = std::make_unique<Impl>(file);
    impl->width = width;
    impl->height = height;
    impl->distance = distance;
    try {
        Imf::Header header(width, height, 1.0f, Imath::V2f(0, 0), 1.0f, Imf::INCREASING_Y, Imf::ZIP_COMPRESSION);
        for (const char* name : {"R", "G", "B"})
            header.channels().insert(name, Imf::Channel(Imf::HALF));
        header.channels().insert("N", Imf::Channel(Imf::UINT));
        header.channels().insert("NF", Imf::Channel(Imf::FLOAT));
        if (distance)
            header.channels().insert("DE", Imf::Channel(Imf::FLOAT));
        Imf::addComments(header, comment);
        header.insert("software", Imf::StringAttribute("vexmira-render"));
        impl->exr = std::make_unique<Imf::OutputFile>(impl->stream, header, 0);
    } catch (const std::exception& e) {
        // Prefers the output file's own message, because Stream::write throws with it. Falls back
        // to OpenEXR's message when the file has none.
        error = file.Error().empty() ? std::string("cannot write the OpenEXR file: ") + e.what() : file.Error();
        return nullptr;
    }
    return std::unique_ptr<ExrWriter>(new ExrWriter(std::move(impl)));
}

void ExrWriter::TakeBand(int slot, const std::uint32_t* colours, const SampleRecords& records, int rows)
{
    static const std::array<std::uint16_t, 256> kLinear = LinearHalves();
    Impl& impl = *m_pImpl;
    Band& band = impl.bands[slot];
    const std::size_t width = static_cast<std::size_t>(impl.width);
    const std::size_t count = width * static_cast<std::size_t>(rows);
    // The first row comes from the running total, so the bands must be taken in the order they
    // appear in the file.
    band.firstRow = impl.rowsTaken;
    band.rows = rows;
    impl.rowsTaken += rows;
    band.rgb.resize(count * 3);
    band.steps.resize(count);
    band.fraction.resize(count);
    band.distance.resize(impl.distance ? count : 0);
    // The band's last row is the file's first of it.
    for (int r = 0; r < rows; ++r) {
        // Flips the rows within the band. For example, with rows = 4, file row r = 0 reads band
        // row 3 and r = 3 reads band row 0.
        const std::size_t from = static_cast<std::size_t>(rows - 1 - r) * width;
        const std::size_t to = static_cast<std::size_t>(r) * width;
        for (std::size_t i = 0; i < width; ++i) {
            const std::uint32_t c = colours[from + i];
            std::uint16_t* rgb = &band.rgb[(to + i) * 3];
            // Red is the lowest byte of the packed colour, then green, then blue. Each byte goes
            // through the linear table.
            rgb[0] = kLinear[c & 0xFF];
            rgb[1] = kLinear[(c >> 8) & 0xFF];
            rgb[2] = kLinear[(c >> 16) & 0xFF];
            const int step = records.steps[from + i];
            band.steps[to + i] = static_cast<std::uint32_t>(step);
            // A step of 0 gets zeros in NF and DE, and the smoothing and distance formulas are
            // skipped.
            if (step == 0) {
                band.fraction[to + i] = 0.0f;
                if (impl.distance)
                    band.distance[to + i] = 0.0f;
                continue;
            }
            const double norm = records.escapeNorm[from + i];
            // NF keeps only the fractional part: the smooth count minus the integer step.
            band.fraction[to + i] = static_cast<float>(SmoothEscapeCount(step, norm) - step);
            if (impl.distance) {
                band.distance[to + i] =
                    static_cast<float>(std::exp2(Log2Distance(norm, records.derivativeLog2[from + i])));
            }
        }
    }
}

bool ExrWriter::WriteBand(int slot)
{
    Impl& impl = *m_pImpl;
    if (impl.failed)
        return false;
    Band& band = impl.bands[slot];
    const std::size_t width = static_cast<std::size_t>(impl.width);
    // The slices address the file's rows firstRow.. of the band.
    const Imath::Box2i window(Imath::V2i(0, band.firstRow), Imath::V2i(impl.width - 1, band.firstRow + band.rows - 1));
    try {
        Imf::FrameBuffer frame;
        const char* names[] = {"R", "G", "B"};
        for (int c = 0; c < 3; ++c)
            frame.insert(names[c], Imf::Slice::Make(Imf::HALF, band.rgb.data() + c, window, 3 * sizeof(std::uint16_t),
                                                    3 * sizeof(std::uint16_t) * width));
        frame.insert("N", Imf::Slice::Make(Imf::UINT, band.steps.data(), window, sizeof(std::uint32_t),
                                           sizeof(std::uint32_t) * width));
        frame.insert("NF",
                     Imf::Slice::Make(Imf::FLOAT, band.fraction.data(), window, sizeof(float), sizeof(float) * width));
        if (impl.distance) {
            frame.insert(
                "DE", Imf::Slice::Make(Imf::FLOAT, band.distance.data(), window, sizeof(float), sizeof(float) * width));
        }
        impl.exr->setFrameBuffer(frame);
        // OpenEXR writes band.rows rows from its current scanline onward, so the band's firstRow
        // must match that scanline.
        impl.exr->writePixels(band.rows);
    } catch (const std::exception&) {
        // The exception is turned into the failed flag, so callers see only the returned bool.
        impl.failed = true;
    }
    return !impl.failed;
}

bool ExrWriter::Close()
{
    Impl& impl = *m_pImpl;
    // The index of chunks is written when OpenEXR's file goes.
    impl.exr.reset();
    // Both flags are checked, because writes made while OpenEXR's file is destroyed can fail
    // without any exception reaching this code.
    return !impl.failed && !impl.stream.Failed();
}

}  // namespace vexmira
