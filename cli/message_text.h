#ifndef VEXMIRA_CLI_MESSAGE_TEXT_H
#define VEXMIRA_CLI_MESSAGE_TEXT_H

// The escaping of messages moved to the engine, where the view text's reader
// names bad values too.
#include "engine/view/message_text.h"

#endif
