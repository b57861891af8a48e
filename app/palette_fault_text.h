#ifndef VEXMIRA_APP_PALETTE_FAULT_TEXT_H
#define VEXMIRA_APP_PALETTE_FAULT_TEXT_H

#include <QString>

#include "engine/core/palette_file.h"

// Why a palette file cannot be used, in the program's Spanish: the reason
// that follows "No se puede usar la paleta %1: ". Empty for no fault.
QString PaletteFaultText(const vexmira::PaletteProblem& problem);

#endif
