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

}  // namespace vexmira

#endif
