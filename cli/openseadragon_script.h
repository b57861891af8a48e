#ifndef VEXMIRA_CLI_OPENSEADRAGON_SCRIPT_H
#define VEXMIRA_CLI_OPENSEADRAGON_SCRIPT_H

namespace vexmira {

// OpenSeadragon's script (third_party/openseadragon, BSD-3-Clause, its
// notice at its start), built into the renderer for the viewer page.
extern const char* const kOpenSeadragonScript;

}  // namespace vexmira

#endif
