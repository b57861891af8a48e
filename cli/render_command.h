#ifndef VEXMIRA_CLI_RENDER_COMMAND_H
#define VEXMIRA_CLI_RENDER_COMMAND_H

#include <iosfwd>
#include <string>
#include <vector>

namespace vexmira {

// The whole headless renderer: parses args (without the program name),
// renders and writes the file. Returns the exit status: 0 done, 2 bad
// arguments, 1 the file could not be written.
int RunRender(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace vexmira

#endif
