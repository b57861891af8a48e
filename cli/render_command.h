#ifndef VEXMIRA_CLI_RENDER_COMMAND_H
#define VEXMIRA_CLI_RENDER_COMMAND_H

#include <iosfwd>
#include <string>
#include <vector>

namespace vexmira {

// The whole headless renderer: parses args (without the program name),
// renders and writes the file. Returns the exit status: 0 done, 2 bad
// arguments, 1 the file could not be written. errIsTerminal: err goes to a
// terminal, where long renders show a progress line.
// "--join -o FILE STRIP..." joins strips made with --rows instead.
int RunRender(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool errIsTerminal = false);

}  // namespace vexmira

#endif
