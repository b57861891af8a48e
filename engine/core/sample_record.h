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
struct SampleRecords {
    // 1..maxIter for a sample that left the disc, 0 for one that stayed inside.
    std::int32_t* steps = nullptr;
    // |z|^2 at the escape step (just above the escape limit), for smooth
    // colouring; 0 for a sample that stayed inside.
    double* escapeNorm = nullptr;
    // log2 of |dz/dz0| at the escape step times the grid step: the size of
    // the derivative in units of the grid step, as a logarithm so that it
    // stays in a double's range at every depth and any number of steps.
    // Distance estimation divides |z| log |z| by it. Only the size matters:
    // every step multiplies the derivative by a complex factor (2 z, or a
    // skip's coefficient), so the loops carry the product of the factors'
    // sizes. 0 for a sample that stayed inside.
    double* derivativeLog2 = nullptr;

    // The records from sample `first` on.
    SampleRecords From(long long first) const
    {
        const auto at = [first](auto* p) { return p == nullptr ? p : p + first; };
        return {at(steps), at(escapeNorm), at(derivativeLog2)};
    }
};

}  // namespace vexmira

#endif
