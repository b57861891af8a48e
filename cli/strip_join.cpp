/*
 * Joins PNG strips written with --rows into the PNG of the whole picture. Join makes two passes.
 * The first opens each strip once to read its Comment and size, checks that all strips name one
 * picture, and checks that they tile its rows exactly once. The second reopens the strips in row
 * order, one file at a time, and copies their rows into bands for the PNG encoder. The output is
 * written to an OutputFile that is committed only when every band was written. RunJoin only splits
 * the arguments and turns allocation and thread failures into exit status 1.
 */
#include "strip_join.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <ostream>
#include <system_error>

#include "engine/image/image_encoder.h"
#include "engine/picture/picture_bands.h"
#include "engine/render/worker_pool.h"
#include "engine/view/message_text.h"
#include "engine/view/option_values.h"
#include "engine/view/view_options.h"
#include "output_file.h"
#include "png_reader.h"
#include "render_options.h"

namespace vexmira {

namespace {

// Separates the picture's options from the strip's rows in a strip's Comment.
constexpr const char* kRowsTag = " --rows ";

struct Strip {
    std::string path;
    int firstRow = 0;  // from the top of the picture
    int lastRow = 0;
};

// The picture's options and the strip's rows from a strip's comment.
bool ReadStripComment(const std::string& comment, std::string& picture, Strip& strip)
{
    // The last occurrence counts, so anything before it is the picture's options; a tail "0-99"
    // gives rows 0 to 99.
    const auto tag = comment.rfind(kRowsTag);
    if (tag == std::string::npos)
        return false;
    picture = comment.substr(0, tag);
    // A tail with a negative number splits into more than two parts and is refused.
    const auto parts = Split(comment.substr(tag + std::strlen(kRowsTag)), '-');
    return parts.size() == 2 && ReadInt(parts[0], 0, kMaxGridSide, strip.firstRow) &&
           ReadInt(parts[1], 0, kMaxGridSide, strip.lastRow) && strip.firstRow <= strip.lastRow;
}

int Join(const std::string& outputPath, std::vector<Strip> strips, std::ostream& err)
{
    std::string error;
    std::string picture;
    int columns = 0;
    for (Strip& strip : strips) {
        PngReader reader;
        if (!reader.Open(strip.path, error)) {
            err << "vexmira-render: --join: " << error << '\n';
            return 1;
        }
        const std::string name = "'" + ShortenedForMessage(strip.path) + "'";
        std::string stripPicture;
        if (!ReadStripComment(reader.Comment(), stripPicture, strip)) {
            err << "vexmira-render: --join: " << name << " is not a strip written with --rows\n";
            return 2;
        }
        // The first strip read sets the picture text and the column count that every later strip
        // must match.
        if (picture.empty()) {
            picture = stripPicture;
            columns = reader.Width();
        } else if (stripPicture != picture) {
            // The strips are still in argument order here, so the message names the first strip
            // given.
            err << "vexmira-render: --join: " << name << " is a strip of another picture than '"
                << EscapedForMessage(strips[0].path) << "'\n";
            return 2;
        }
        // A strip for rows 100-199 must be exactly 100 rows high.
        if (reader.Width() != columns || reader.Height() != strip.lastRow - strip.firstRow + 1) {
            err << "vexmira-render: --join: " << name << " is not as large as its rows say\n";
            return 2;
        }
    }
    // The picture's size from its own options, as a single run reads them.
    std::vector<std::string> args = ViewTextArguments(picture);
    args.insert(args.end(), {"-o", "picture.png"});
    const ParseResult parsed = ParseRenderOptions(args);
    // The state's width is the last column's index, so m_nWidth 639 means 640 columns; only the
    // parsed state is used, and nothing is written to picture.png.
    if (!parsed.error.empty() || parsed.options.state.m_nWidth + 1 != columns) {
        err << "vexmira-render: --join: the strips' options do not describe their picture\n";
        return 2;
    }
    const int rows = parsed.options.state.m_nHeight + 1;
    // In row order, each strip must start where the previous one ended. With 100 rows, strips 0-49
    // then 60-99 report "no strip has row 50", and strips 0-49 then 40-99 report "two strips have
    // row 40". A duplicated strip path is caught the same way.
    std::sort(strips.begin(), strips.end(), [](const Strip& a, const Strip& b) { return a.firstRow < b.firstRow; });
    int next = 0;
    for (const Strip& strip : strips) {
        if (strip.firstRow != next) {
            err << "vexmira-render: --join: "
                << (strip.firstRow > next ? "no strip has row " + std::to_string(next)
                                          : "two strips have row " + std::to_string(strip.firstRow))
                << '\n';
            return 2;
        }
        next = strip.lastRow + 1;
    }
    // The last strip must end at the picture's last row.
    if (next != rows) {
        err << "vexmira-render: --join: no strip has row " << next << " (the picture has " << rows << ")\n";
        return 2;
    }

    int status = 0;
    // On failure, Open sets the exit status that is returned.
    auto file = OutputFile::Open(outputPath, error, status);
    if (!file) {
        err << "vexmira-render: " << error << '\n';
        return status;
    }
    // The bands of a single run, computed there and read here: the encoder
    // then splits them into the same pieces.
    WorkerPool pool(AvailableCores());
    const TaskRunner run = [&pool](int count, const std::function<void(int)>& task) { pool.Run(count, task); };
    const auto encoder = ImageEncoder::Create(ImageFormat::Png, columns, rows, picture);
    // A picture shorter than one band is encoded as a single band.
    const int bandRows = std::min(rows, BandRows(columns, ImageFormat::Png));
    std::vector<std::uint32_t> colours(static_cast<std::size_t>(bandRows) * columns);
    std::vector<std::uint8_t> encoded;
    auto strip = strips.begin();
    // Each strip is opened only when its first row is needed, and the next emplace closes the
    // previous one.
    std::optional<PngReader> reader;
    int rowInStrip = 0;
    // For 10 rows and bands of 4, the bands span grid rows 9..6, 5..2 and 1..0, and the last band
    // holds 2 rows.
    for (int top = rows; top > 0; top -= bandRows) {
        const int bottom = std::max(0, top - bandRows);
        // Rows come top first; the band holds its lowest row first.
        for (int gridRow = top - 1; gridRow >= bottom; --gridRow) {
            // The first pass checked that the strip heights sum to the picture's rows, so ++strip
            // stays within the sorted strips.
            if (!reader || rowInStrip > strip->lastRow - strip->firstRow) {
                if (reader)
                    ++strip;
                reader.emplace();
                rowInStrip = 0;
                if (!reader->Open(strip->path, error)) {
                    err << "vexmira-render: --join: " << error << '\n';
                    return 1;
                }
            }
            if (!reader->ReadRow(colours.data() + static_cast<std::size_t>(gridRow - bottom) * columns, error)) {
                err << "vexmira-render: --join: " << error << '\n';
                return 1;
            }
            ++rowInStrip;
        }
        if (!encoder->EncodeBand(colours.data(), top - bottom, run, encoded)) {
            err << "vexmira-render: out of memory while encoding\n";
            return 1;
        }
        // A write failure leaves the loop; the failure is reported through Error below.
        if (!file->Write(encoded.data(), encoded.size()))
            break;
    }
    // The output is committed only when no write failed.
    if (!file->Error().empty() || !file->Commit()) {
        err << "vexmira-render: " << file->Error() << '\n';
        return 1;
    }
    return 0;
}

}  // namespace

// A later -o replaces an earlier one. An -o with no value after it, or any other argument starting
// with '-', is refused.
int RunJoin(const std::vector<std::string>& args, std::ostream&, std::ostream& err)
{
    std::string outputPath;
    std::vector<Strip> strips;
    for (std::size_t n = 0; n < args.size(); ++n) {
        if (args[n] == "-o" && n + 1 < args.size())
            outputPath = args[++n];
        else if (args[n].rfind("-", 0) == 0) {
            err << "vexmira-render: --join: unknown option '" << EscapedForMessage(args[n])
                << "', expected -o FILE.png STRIP.png...\n";
            return 2;
        } else
            strips.push_back({args[n]});
    }
    if (outputPath.empty() || strips.empty()) {
        err << "vexmira-render: --join: give the output and the strips: --join -o FILE.png STRIP.png...\n";
        return 2;
    }
    // A failed allocation, or a worker thread that cannot start, gives exit status 1.
    try {
        return Join(outputPath, std::move(strips), err);
    } catch (const std::bad_alloc&) {
        err << "vexmira-render: out of memory\n";
    } catch (const std::system_error& e) {
        err << "vexmira-render: cannot start a thread: " << e.code().message() << '\n';
    }
    return 1;
}

}  // namespace vexmira
