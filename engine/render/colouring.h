#ifndef VEXMIRA_ENGINE_RENDER_COLOURING_H
#define VEXMIRA_ENGINE_RENDER_COLOURING_H

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/fractal_state.h"
#include "engine/core/julia_renderer.h"
#include "engine/core/sample_record.h"
#include "engine/kernels/escape_kernels.h"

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

    // The kernel whose logarithms Colour takes (the renderer's): every
    // kernel gives the same bits, so this decides only the speed. The start:
    // StartupKernel().
    void UseKernel(const EscapeKernel& kernel)
    {
        m_log2 = kernel.log2;
        m_palette = kernel.palette;
    }

protected:
    Log2Fn m_log2 = StartupKernel().kernel->log2;
    PaletteFn m_palette = StartupKernel().kernel->palette;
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

// The continuous escape count of a sample that escaped at step (>= 1) with
// |z|^2 = escapeNorm there: nu = step + 1 - log2(log |z| / log R), R = 100
// the escape radius, in (step, step + 1] for a sample that just left the
// disc. Neighbouring samples escaping at neighbouring steps meet at the
// same nu, so colours drawn from it show no band edges.
double SmoothEscapeCount(int step, double escapeNorm);

// The distance estimate |z| ln |z| / |dz/dz0| of an escaped sample, in grid
// steps, from its record (escapeNorm and derivativeLog2), as log2: it is
// finite at any depth where the distance itself would leave a double's
// range. Not a number when the record is not finite.
double Log2Distance(double escapeNorm, double derivativeLog2);

// The palette as a loop of colours that can be read between its entries:
// position f (in entries, any real) blends entries floor(f) and floor(f) + 1
// (the last blending into the first) in proportion, to 1/256 of an entry.
class PaletteLoop {
public:
    void Prepare(const FractalState& state);

    std::uint32_t At(double position) const { return PaletteColourReference(Table(), position); }
    PaletteTable Table() const
    {
        return PaletteTable{m_entries.data(), m_inverseSize, m_fixedSize, static_cast<std::int32_t>(m_fixedLast)};
    }

private:
    // r | g << 20 | b << 40 of each entry and, after the last, the first again.
    std::vector<std::uint64_t> m_entries;
    double m_inverseSize = 1.0;
    double m_fixedSize = 256.0;
    long long m_fixedLast = 255;
};

// The smooth escape count through the palette: colour step * (nu - 1),
// read between entries, so that a sample that just escaped at step k takes
// the bands' colour of step k and the colours run on without edges. The
// inside colour for samples that never escaped.
class SmoothColouring final : public Colouring {
public:
    SampleField Fields() const override { return SampleField::EscapeNorm; }
    void Prepare(const FractalState& state) override;
    void Colour(const SampleRecords& samples, std::size_t count, std::uint32_t* out) const override;

private:
    PaletteLoop m_loop;
    double m_colourStep = 10.0;
    std::uint32_t m_inside = 0;
};

// Distance estimation: samples closer to the set than kInkDistance grid
// steps are drawn in the inside colour, so that the set's filaments show as
// continuous ink at every depth; farther ones take the palette by log2 of
// their distance, kDistanceBands colour steps per doubling.
class DistanceColouring final : public Colouring {
public:
    static constexpr double kInkDistance = 1.0;
    static constexpr double kDistanceBands = 2.0;

    SampleField Fields() const override { return SampleField::EscapeNorm | SampleField::Derivative; }
    void Prepare(const FractalState& state) override;
    void Colour(const SampleRecords& samples, std::size_t count, std::uint32_t* out) const override;

private:
    PaletteLoop m_loop;
    double m_colourStep = 10.0;
    std::uint32_t m_inside = 0;
};

// A new colouring of that kind.
std::unique_ptr<Colouring> MakeColouring(ColouringKind kind);

}  // namespace vexmira

#endif
