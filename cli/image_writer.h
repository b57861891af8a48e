#ifndef VEXMIRA_CLI_IMAGE_WRITER_H
#define VEXMIRA_CLI_IMAGE_WRITER_H

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace vexmira {

// Writes an RGB image row by row, top row first, into a temporary file next
// to the destination; Commit() renames it into place, so the destination
// appears whole or not at all. A writer destroyed without a successful
// Commit() removes its temporary file.
class ImageWriter {
public:
    enum class Format { Png, Ppm };

    // The format follows the extension, .png or .ppm (any letter case).
    static bool FormatFromPath(const std::string& path, Format& format);

    ImageWriter(const ImageWriter&) = delete;
    ImageWriter& operator=(const ImageWriter&) = delete;
    virtual ~ImageWriter();

    // Returns nullptr and sets error when the temporary file cannot be made.
    static std::unique_ptr<ImageWriter> Create(const std::string& path, int width, int height, std::string& error);

    // colours: width packed values R + 256*G + 65536*B.
    bool WriteRow(const std::uint32_t* colours);
    bool Commit();
    const std::string& Error() const { return m_error; }

protected:
    ImageWriter(std::string path, std::string tempPath, std::FILE* file, int width, int height);
    virtual bool Begin() = 0;
    virtual bool PutRow(const std::uint8_t* rgb) = 0;
    virtual bool Finish() = 0;
    bool Fail(const std::string& what);

    std::string m_path;
    std::string m_tempPath;
    std::FILE* m_file;
    int m_width;
    int m_height;

private:
    std::unique_ptr<std::uint8_t[]> m_rowBytes;
    int m_rowsWritten = 0;
    bool m_begun = false;
    bool m_committed = false;
    bool m_failed = false;
    std::string m_error;
};

}  // namespace vexmira

#endif
