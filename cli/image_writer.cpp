/*
 * Writes a picture as PNG or PPM: Create picks the format from the name's ending, makes a uniquely
 * named temporary file beside the destination and hands it to a subclass. WriteRow unpacks each
 * row of packed colours into bytes for the subclass's PutRow, calling Begin once before the first
 * row; Commit calls Finish, closes the file and renames it over the destination. The first failure
 * is kept as the error text, and every later call returns false.
 */
#include "image_writer.h"

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vexmira {

namespace {

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool EndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

class PpmWriter final : public ImageWriter {
public:
    using ImageWriter::ImageWriter;

protected:
    bool Begin() override { return std::fprintf(m_file, "P6\n%d %d\n255\n", m_width, m_height) > 0; }
    bool PutRow(const std::uint8_t* rgb) override
    {
        const std::size_t bytes = static_cast<std::size_t>(m_width) * 3;
        return std::fwrite(rgb, 1, bytes, m_file) == bytes;
    }
    bool Finish() override { return true; }
};

// libpng reports errors by longjmp; every call into it sits in a function
// that holds no object with a destructor.
class PngWriter final : public ImageWriter {
public:
    using ImageWriter::ImageWriter;
    // Frees whatever Begin managed to create, including after a Begin that failed partway.
    ~PngWriter() override
    {
        if (m_png != nullptr)
            png_destroy_write_struct(&m_png, &m_info);
    }

protected:
    bool Begin() override
    {
        m_png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        if (m_png == nullptr)
            return false;
        m_info = png_create_info_struct(m_png);
        if (m_info == nullptr)
            return false;
        // A libpng error raised later in this function jumps back here with setjmp returning
        // nonzero, so Begin reports failure.
        if (setjmp(png_jmpbuf(m_png)))
            return false;
        png_init_io(m_png, m_file);
        png_set_IHDR(m_png, m_info, static_cast<png_uint_32>(m_width), static_cast<png_uint_32>(m_height), 8,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(m_png, m_info);
        return true;
    }
    bool PutRow(const std::uint8_t* rgb) override
    {
        // The jump point is set again in each function, as the one set in Begin is no longer valid
        // once Begin has returned.
        if (setjmp(png_jmpbuf(m_png)))
            return false;
        png_write_row(m_png, rgb);
        return true;
    }
    bool Finish() override
    {
        if (setjmp(png_jmpbuf(m_png)))
            return false;
        png_write_end(m_png, nullptr);
        return true;
    }

private:
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
};

}  // namespace

bool ImageWriter::FormatFromPath(const std::string& path, Format& format)
{
    // Compared on a lowered copy, so photo.PNG counts as PNG.
    const std::string lower = Lower(path);
    if (EndsWith(lower, ".png")) {
        format = Format::Png;
        return true;
    }
    if (EndsWith(lower, ".ppm")) {
        format = Format::Ppm;
        return true;
    }
    return false;
}

std::unique_ptr<ImageWriter> ImageWriter::Create(const std::string& path, int width, int height, std::string& error)
{
    Format format;
    if (!FormatFromPath(path, format)) {
        error = "cannot tell the image format of '" + path + "': the name must end in .png or .ppm";
        return nullptr;
    }
    // mkstemp replaces the six X in place, so temp then holds the real name.
    std::string temp = path + ".partial-XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        error = "cannot write '" + path + "': " + std::strerror(errno);
        return nullptr;
    }
    // mkstemp makes the file private; give it the mode a plain create would.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    std::FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        error = "cannot write '" + path + "': " + std::strerror(errno);
        close(fd);
        std::remove(temp.c_str());
        return nullptr;
    }
    std::unique_ptr<ImageWriter> writer;
    if (format == Format::Png)
        writer.reset(new PngWriter(path, temp, file, width, height));
    else
        writer.reset(new PpmWriter(path, temp, file, width, height));
    return writer;
}

ImageWriter::ImageWriter(std::string path, std::string tempPath, std::FILE* file, int width, int height)
    : m_path(std::move(path)),
      m_tempPath(std::move(tempPath)),
      m_file(file),
      m_width(width),
      m_height(height),
      m_rowBytes(new std::uint8_t[static_cast<std::size_t>(width) * 3])
{
}

ImageWriter::~ImageWriter()
{
    if (m_file != nullptr)
        std::fclose(m_file);
    // Without a successful Commit the temporary file goes, whether the writer failed or was simply
    // dropped.
    if (!m_committed)
        std::remove(m_tempPath.c_str());
}

bool ImageWriter::Fail(const std::string& what)
{
    // Only the first failure is recorded; errno is read here, so callers clear it beforehand to
    // keep a stale value out of the message.
    if (!m_failed) {
        m_failed = true;
        const int err = errno;
        m_error = "cannot write '" + m_path + "': " + what + (err != 0 ? std::string(": ") + std::strerror(err) : "");
    }
    return false;
}

bool ImageWriter::WriteRow(const std::uint32_t* colours)
{
    if (m_failed)
        return false;
    errno = 0;
    if (!m_begun) {
        m_begun = true;
        if (!Begin())
            return Fail("header");
    }
    // Refused before any bytes are unpacked or written.
    if (m_rowsWritten >= m_height)
        return Fail("too many rows");
    std::uint8_t* out = m_rowBytes.get();
    for (int i = 0; i < m_width; ++i) {
        const std::uint32_t c = colours[i];
        // The lowest byte is red: 0x123456 gives R 0x56, G 0x34, B 0x12.
        out[3 * i] = static_cast<std::uint8_t>(c & 0xFF);
        out[3 * i + 1] = static_cast<std::uint8_t>((c >> 8) & 0xFF);
        out[3 * i + 2] = static_cast<std::uint8_t>((c >> 16) & 0xFF);
    }
    if (!PutRow(out))
        return Fail("write error");
    ++m_rowsWritten;
    return true;
}

bool ImageWriter::Commit()
{
    if (m_failed)
        return false;
    errno = 0;
    if (m_rowsWritten != m_height)
        return Fail("image incomplete");
    if (!Finish())
        return Fail("write error");
    // Cleared before fclose so the destructor never closes the stream again, even when fclose
    // fails.
    std::FILE* file = m_file;
    m_file = nullptr;
    if (std::fclose(file) != 0)
        return Fail("write error");
    if (std::rename(m_tempPath.c_str(), m_path.c_str()) != 0)
        return Fail("rename");
    // Set only after the rename, so a failure at any earlier step leaves the temporary file for
    // the destructor to remove.
    m_committed = true;
    return true;
}

}  // namespace vexmira
