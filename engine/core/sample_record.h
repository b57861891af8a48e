#ifndef VEXMIRA_ENGINE_CORE_SAMPLE_RECORD_H
#define VEXMIRA_ENGINE_CORE_SAMPLE_RECORD_H

#include <cstdint>

namespace vexmira {

// The fields of a sample beyond its escape step, one bit each, that a
// colouring may ask of the escape loops.
enum class SampleField : unsigned {
    None = 0,
    EscapeNorm = 1u << 0,  // what smooth colouring reads
    Derivative = 1u << 1,  // what distance estimation reads
};

constexpr SampleField operator|(SampleField a, SampleField b)
{
    return static_cast<SampleField>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

constexpr bool Wants(SampleField fields, SampleField field)
{
    return (static_cast<unsigned>(fields) & static_cast<unsigned>(field)) != 0;
}

// What the escape loops (the kernels in single and double precision, the
// deep renderer) leave of each sample for a colouring to read, held as one
// array per field: sample n of a block is steps[n], escapeNorm[n], ... A
// field nobody asked for has no array (null), so a loop need neither compute
// nor store it, and the bands colouring, which reads the step alone, keeps
// the loops as fast as a bare step count.
//
// Today the loops fill the steps only; the colourings that read the other
// fields bring the loops' code for them, switched on at compile time by
// whether the array is wanted.
struct SampleRecords {
    // 1..maxIter for a sample that left the disc, 0 for one that stayed inside.
    std::int32_t* steps = nullptr;
    // |z|^2 at the escape step (just above the escape limit), for smooth
    // colouring; meaningless for a sample that stayed inside.
    double* escapeNorm = nullptr;
    // dz/dz0 at the escape step, in units of the sample spacing (the
    // derivative times the grid step): within a double's range at every
    // depth, as the derivative alone would not be in deep views. Distance
    // estimation divides |z| log |z| by its size.
    double* derivativeRe = nullptr;
    double* derivativeIm = nullptr;

    // The records from sample `first` on.
    SampleRecords From(long long first) const
    {
        const auto at = [first](auto* p) { return p == nullptr ? p : p + first; };
        return {at(steps), at(escapeNorm), at(derivativeRe), at(derivativeIm)};
    }
};

}  // namespace vexmira

#endif
