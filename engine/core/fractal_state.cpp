/*
 * Gives palette entry 0 black, then builds the 256-colour palette on the default state.
 */
#include "engine/core/fractal_state.h"

#include "engine/core/palette.h"

namespace vexmira {

FractalState::FractalState()
{
    m_palette[0] = Rgb{0, 0, 0};
    BuildPalette256(*this, 0);
}

}  // namespace vexmira
