#ifndef VEXMIRA_CLI_STRIP_JOIN_H
#define VEXMIRA_CLI_STRIP_JOIN_H

#include <iosfwd>
#include <string>
#include <vector>

namespace vexmira {

// "-o FILE STRIP...": joins PNG strips written with --rows, given in any
// order, into the PNG of the whole picture, byte for byte the one a single
// run writes. Each strip's Comment names the picture's options and its
// rows; the strips must be of one picture and cover its rows once each.
// Memory holds one band of the picture. Exit status as RunRender's.
int RunJoin(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace vexmira

#endif
