#ifndef VEXMIRA_ENGINE_VIEW_VIEW_FILE_H
#define VEXMIRA_ENGINE_VIEW_VIEW_FILE_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/view/view_text.h"

namespace vexmira {

// A view file: a first line that names the format and its version, then one
// option of the view text per line, in the picture options' table order,
// and a final newline. Whatever the table writes, the file carries.
inline constexpr std::string_view kViewFileMagic = "vexmira-view";
inline constexpr int kViewFileVersion = 1;
// More than any view holds (six numbers of the deep precision's longest).
inline constexpr std::size_t kMaxViewFileBytes = std::size_t(4) << 20;

std::string ViewFileText(const ViewOptions& view);

// What the beginning of a file holds: no view (an empty file, any file that
// is neither a view file nor a PNG with a view in its Comment), a view's
// options, or a view file that cannot be read, with the line at fault.
struct ViewFileReading {
    enum class Kind { NoView, View, Malformed };
    Kind kind = Kind::NoView;
    std::vector<std::string> tokens;  // View: the options, in the file's order
    int line = 0;                     // Malformed: the line (1-based), 0 for the whole file
    std::string lineText;             // Malformed: that line as it reads
    std::string error;                // Malformed: what is wrong, naming the option
};

// bytes: the file's first kMaxViewFileBytes + 1 bytes at most (a PNG's text
// comes before its picture). A view file must be complete.
ViewFileReading ReadViewFile(std::string_view bytes);

// The text of a PNG's "Comment", or "" when it has none; bytes as above.
std::string PngComment(std::string_view bytes);

// The view's tokens without those that a later option replaces: the same
// option, or another way of giving the same thing (--size for --grid, a
// centre and width for --window). The rest of later is read after them.
std::vector<std::string> ViewTokensKeptBefore(const std::vector<std::string>& view,
                                              const std::vector<std::string>& later);

}  // namespace vexmira

#endif
