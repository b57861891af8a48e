#ifndef VEXMIRA_ENGINE_VIEW_MESSAGE_TEXT_H
#define VEXMIRA_ENGINE_VIEW_MESSAGE_TEXT_H

#include <string>

namespace vexmira {

// Text from the command line or the file system as it may appear in a
// one-line message: control characters (a newline, a terminal escape), the
// C1 controls and bytes that are not UTF-8 are shown as \n, \t, \\ or \xHH,
// so nothing an argument holds can reach the terminal raw. Printable text,
// accented letters included, stays as it is.
std::string EscapedForMessage(const std::string& text);

// The same, with a text longer than most bytes cut in the middle to about
// most ("/home/me/very...long/name.png"), so that a file name or a variable
// hundreds of bytes long leaves the message readable; both ends stay, as
// they tell which file it is.
std::string ShortenedForMessage(const std::string& text, std::size_t most = 120);

}  // namespace vexmira

#endif
