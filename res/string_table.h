#ifndef VEXMIRA_RES_STRING_TABLE_H
#define VEXMIRA_RES_STRING_TABLE_H

#include <QString>

// The program's texts by number; an unknown number gives an empty string.
QString LoadString(int id);

// A prompt string holds the status-bar text, a newline and the tooltip.
QString PromptStatusText(int id);
QString PromptTooltip(int id);

#endif
