#ifndef VEXMIRA_ENGINE_RENDER_COLOURING_H
#define VEXMIRA_ENGINE_RENDER_COLOURING_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/fractal_state.h"
#include "engine/core/julia_renderer.h"
#include "engine/core/sample_record.h"

namespace vexmira {

// Turns the records the escape loops leave of each sample into colours.
// GridRenderer asks a colouring which fields it reads, has the loops fill
// those (and the steps, always), and hands it the records a block at a
// time; supersampling then averages the colours of each pixel's samples.
class Colouring {
public:
    virtual ~Colouring() = default;

    // The fields besides the steps that Colour reads.
    virtual SampleField Fields() const = 0;

    // Before each picture, on one thread: what the colours depend on.
    virtual void Prepare(const FractalState& state) = 0;

    // The colours of samples 0..count-1 of samples into out. out may be
    // samples.steps itself: each sample is read before its colour is
    // written. Safe on several threads at once between Prepares.
    virtual void Colour(const SampleRecords& samples, std::size_t count, std::uint32_t* out) const = 0;
};

// The palette's bands: colour (colour step * escape step) mod the palette
// size, the inside colour for samples that never escaped.
class BandsColouring final : public Colouring {
public:
    SampleField Fields() const override { return SampleField::None; }
    void Prepare(const FractalState& state) override;
    void Colour(const SampleRecords& samples, std::size_t count, std::uint32_t* out) const override;

private:
    // The colour of every escape step up to the limit or the table's end
    // (index: step, 0 for inside), and the state it was built from, whose
    // colour members alone matter.
    std::vector<std::uint32_t> m_colourOfStep;
    bool m_bPrepared = false;
    FractalState m_state;
    GridSteps m_steps;
};

}  // namespace vexmira

#endif
