#ifndef VEXMIRA_RES_KEY_HELP_H
#define VEXMIRA_RES_KEY_HELP_H

#include <span>

// What "Teclas y ratón..." lists: every key and mouse action of the program,
// one row each. Whoever adds a key or a mouse action adds its row here.
struct KeyHelpRow {
    const char* input;   // UTF-8: the key or mouse action
    const char* action;  // UTF-8: what it does
};

std::span<const KeyHelpRow> KeyHelpRows();

#endif
