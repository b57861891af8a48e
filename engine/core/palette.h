#ifndef VEXMIRA_ENGINE_CORE_PALETTE_H
#define VEXMIRA_ENGINE_CORE_PALETTE_H

namespace vexmira {

struct FractalState;

// Fill entries 1..255 (resp. 1..510) of state.m_palette from the three base
// colours, adding offset to every component modulo 256. Entry 0 and
// m_nColors are the caller's business.
void BuildPalette256(FractalState& state, int offset);
void BuildPalette511(FractalState& state, int offset);

}  // namespace vexmira

#endif
