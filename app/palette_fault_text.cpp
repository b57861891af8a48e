/*
 * Finds the string number for the fault of a PaletteProblem, loads that text and puts the
 * problem's line and number into it where the text has a place for them. No fault gives an empty
 * string before any text is loaded.
 */
#include "palette_fault_text.h"

#include "res/resource_ids.h"
#include "res/string_table.h"

QString PaletteFaultText(const vexmira::PaletteProblem& problem)
{
    using vexmira::PaletteFault;
    int id = 0;
    switch (problem.fault) {
        case PaletteFault::None:
            return {};
        case PaletteFault::MapNotColour:
            id = IDS_PALETTE_MAP_NOT_COLOUR;
            break;
        case PaletteFault::MapTooManyLines:
            id = IDS_PALETTE_MAP_TOO_MANY;
            break;
        case PaletteFault::MapNoColours:
            id = IDS_PALETTE_MAP_NO_COLOURS;
            break;
        case PaletteFault::GgrNotGradient:
            id = IDS_PALETTE_GGR_NOT_GRADIENT;
            break;
        case PaletteFault::GgrNoCount:
            id = IDS_PALETTE_GGR_NO_COUNT;
            break;
        case PaletteFault::GgrEndsEarly:
            id = IDS_PALETTE_GGR_ENDS_EARLY;
            break;
        case PaletteFault::GgrNotSegment:
            id = IDS_PALETTE_GGR_NOT_SEGMENT;
            break;
        case PaletteFault::GgrPositions:
            id = IDS_PALETTE_GGR_POSITIONS;
            break;
        case PaletteFault::GgrOverlap:
            id = IDS_PALETTE_GGR_OVERLAP;
            break;
        case PaletteFault::GgrBlending:
            id = IDS_PALETTE_GGR_BLENDING;
            break;
        case PaletteFault::GgrColouring:
            id = IDS_PALETTE_GGR_COLOURING;
            break;
    }
    QString text = LoadString(id);
    // Texts of a whole-file fault have no place for the line or the number.
    if (text.contains(QLatin1String("%1")))
        text = text.arg(problem.line);
    if (text.contains(QLatin1String("%2")))
        text = text.arg(problem.number);
    return text;
}
