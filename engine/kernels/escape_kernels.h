#ifndef VEXMIRA_ENGINE_KERNELS_ESCAPE_KERNELS_H
#define VEXMIRA_ENGINE_KERNELS_ESCAPE_KERNELS_H

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/core/sample_record.h"

namespace vexmira {

// A block of grid points for a kernel: every column start value crossed with
// every row start value, taken row by row.
struct EscapeBand {
    const float* startX = nullptr;   // `columns` values
    const double* startY = nullptr;  // `rows` values
    int columns = 0;
    int rows = 0;
    float cx = 0.0f;
    float cy = 0.0f;
    int maxIter = 0;
    // The Mandelbrot set instead: each point is its own constant c (its
    // start values) and its orbit starts at 0; cx and cy are not read.
    bool map = false;
    // Log2 of the grid step, which the derivative's record is measured in.
    double log2Step = 0.0;
};

// The same for the double mode: start values, C and every step in double,
// nothing rounded to single precision.
struct EscapeBandDouble {
    const double* startX = nullptr;  // `columns` values
    const double* startY = nullptr;  // `rows` values
    int columns = 0;
    int rows = 0;
    double cx = 0.0;
    double cy = 0.0;
    int maxIter = 0;
    bool map = false;  // as in EscapeBand
    double log2Step = 0.0;
};

// Writes the record of every point of the band to out, row by row: its
// escape step as EscapeStepReference, or EscapeStepReferenceDouble for the
// double mode, gives it (0 for a point that stays inside), and the fields
// whose arrays out holds, as EscapeRecordReference(Double) gives them; for a
// band of the map, as MapEscapeStepReference and MapEscapeStepReferenceDouble
// do (the map's bands never ask for the derivative).
using EscapeKernelFn = void (*)(const EscapeBand& band, const SampleRecords& out);
using EscapeKernelDoubleFn = void (*)(const EscapeBandDouble& band, const SampleRecords& out);

// out[p] = Log2Reference(in[p]) for p < count, bit for bit; out may be in.
// The colourings take two logarithms of every escaped sample, more than the
// rest of their work: the vector kernels take them a vector at a time.
using Log2Fn = void (*)(const double* in, double* out, std::size_t count);

// The palette as a loop of colours read between its entries (the smooth
// and distance colourings' palette): entries[k] = r | g << 20 | b << 40 of
// entry k for k = 0..n, entry n being entry 0 again; inverseSize = 1 / n,
// fixedSize = 256 n, fixedLast = 256 n - 1.
struct PaletteTable {
    const std::uint64_t* entries = nullptr;
    double inverseSize = 1.0;
    double fixedSize = 256.0;
    std::int32_t fixedLast = 255;
};

// The colour at position (in entries, any real): entries floor(position) and
// the next (mod n) blended in proportion, to 1/256 of an entry; position 0
// for anything not a number, infinite or beyond 2^50 loops.
inline std::uint32_t PaletteColourReference(const PaletteTable& table, double position)
{
    // The position as a fraction of the loop, in 0..1.
    double loops = position * table.inverseSize;
    if (!(loops > -0x1p50 && loops < 0x1p50))
        loops = 0.0;
    double whole = static_cast<double>(static_cast<long long>(loops));
    whole -= whole > loops ? 1.0 : 0.0;
    long long fixed = static_cast<long long>((loops - whole) * table.fixedSize);  // 1/256 of entries
    fixed = fixed < table.fixedLast ? fixed : table.fixedLast;
    const std::size_t k = static_cast<std::size_t>(fixed >> 8);
    const std::uint64_t t = static_cast<std::uint64_t>(fixed & 255);
    constexpr std::uint64_t kHalf = (std::uint64_t{128} << 40) | (std::uint64_t{128} << 20) | 128;
    // The three channels blended at once, each in a 20-bit field.
    const std::uint64_t c = (table.entries[k] * (256 - t) + table.entries[k + 1] * t + kHalf) >> 8;
    return static_cast<std::uint32_t>((c & 0xFF) | ((c >> 12) & 0xFF00) | ((c >> 24) & 0xFF0000));
}

// out[p] = PaletteColourReference(table, positions[p]) for p < count, bit
// for bit: after the logarithms, the palette read is the colourings' largest
// cost, and the vector kernels read it a vector at a time.
using PaletteFn = void (*)(const PaletteTable& table, const double* positions, std::uint32_t* out, std::size_t count);

// log2 x within 1.5 units in the last place (4 for x between 1/2 and 2,
// where log2 x is small), exact at powers of two (and 0
// at 1); std::log2's own value for anything but a positive normal finite x.
double Log2Reference(double x);

// The derivative's record from what the loops carry: the product of |z|^2
// over the steps before the escape, the escape step and the band's log2Step.
// Kept out of line: the vector kernels' files call it without compiling it
// for their own instruction set.
double DerivativeLog2(double normProduct, int steps, double log2Step);

// One point's whole record, as every kernel must write it: the escape step,
// |z|^2 at the escape and DerivativeLog2 (both 0 for a point inside). The
// derivative's size is carried as the product of |z_k|^2 over the steps
// before the escape, each taken after the step that made z_k (the real part
// rounded to single precision in the single mode), multiplied in order
// from 1.
struct EscapeRecord {
    int step = 0;
    double norm = 0.0;
    double derivativeLog2 = 0.0;
};
EscapeRecord EscapeRecordReference(float x0, double y0, float cx, float cy, int maxIter, double log2Step);
EscapeRecord EscapeRecordReferenceDouble(double x0, double y0, double cx, double cy, int maxIter, double log2Step);
// The map's records: the step and |z|^2 at escape (no derivative).
EscapeRecord MapEscapeRecordReference(float cx, double cy, int maxIter);
EscapeRecord MapEscapeRecordReferenceDouble(double cx, double cy, int maxIter);

enum class KernelId { Scalar, Avx2, Avx512 };

// Every kernel the program knows of, narrowest first; a build holds only
// those its processor family can compile (AllKernels).
constexpr KernelId kKernelIds[] = {KernelId::Scalar, KernelId::Avx2, KernelId::Avx512};

// As VEXMIRA_KERNEL spells it.
const char* KernelName(KernelId id);

struct EscapeKernel {
    KernelId id;
    const char* name;  // KernelName(id)
    EscapeKernelFn run;
    EscapeKernelDoubleFn runDouble;
    Log2Fn log2;
    PaletteFn palette;
};

// Every kernel is bit for bit the scalar reference; they differ only in speed.
// The vector ones exist only in x86 builds.
void EscapeKernelScalar(const EscapeBand& band, const SampleRecords& out);
void EscapeKernelScalarDouble(const EscapeBandDouble& band, const SampleRecords& out);
void EscapeKernelAvx2(const EscapeBand& band, const SampleRecords& out);
void EscapeKernelAvx2Double(const EscapeBandDouble& band, const SampleRecords& out);
void EscapeKernelAvx512(const EscapeBand& band, const SampleRecords& out);
void EscapeKernelAvx512Double(const EscapeBandDouble& band, const SampleRecords& out);
void Log2Scalar(const double* in, double* out, std::size_t count);
void Log2Avx2(const double* in, double* out, std::size_t count);
void Log2Avx512(const double* in, double* out, std::size_t count);
void PaletteScalar(const PaletteTable& table, const double* positions, std::uint32_t* out, std::size_t count);
void PaletteAvx2(const PaletteTable& table, const double* positions, std::uint32_t* out, std::size_t count);
void PaletteAvx512(const PaletteTable& table, const double* positions, std::uint32_t* out, std::size_t count);

// The kernels this build holds, scalar first and the widest last.
std::span<const EscapeKernel> AllKernels();
// nullptr for a kernel this build does not hold.
const EscapeKernel* KernelFor(KernelId id);

// The vector kernels a processor runs; the scalar one runs everywhere.
struct CpuKernels {
    bool avx2 = false;
    bool avx512 = false;
};

// What CPUID and XGETBV report, as far as the choice needs it.
struct CpuidRegisters {
    std::uint32_t maxLeaf = 0;   // leaf 0, EAX: the highest standard leaf
    std::uint32_t leaf1Ecx = 0;  // leaf 1, ECX: AVX, OSXSAVE
    std::uint32_t leaf7Ebx = 0;  // leaf 7 sub-leaf 0, EBX: AVX2, AVX-512 F and VL
    std::uint64_t xcr0 = 0;      // XCR0, only meaningful where OSXSAVE is set
};

// The instructions alone are not enough: the operating system must also save
// the YMM registers (and for AVX-512 the ZMM halves and mask registers) on a
// context switch, which XCR0 tells.
CpuKernels KernelsFromCpuid(const CpuidRegisters& registers);

// What this processor, and the operating system's saving of the wide
// registers, lets run.
const CpuKernels& ThisCpu();
// False too for a kernel this build does not hold.
bool KernelRuns(KernelId id, const CpuKernels& cpu);
bool KernelRunsHere(KernelId id);
const EscapeKernel& FastestKernel(const CpuKernels& cpu = ThisCpu());

struct KernelChoice {
    const EscapeKernel* kernel = nullptr;  // never null: the fastest one when the request was refused
    std::string error;                     // empty when the request was honoured
};

// name: "scalar", "avx2", "avx512", "auto", or null/empty for auto. A kernel
// the processor cannot run, or an unknown name, is refused with a message.
KernelChoice ChooseKernel(const char* name, const CpuKernels& cpu = ThisCpu());

// The choice made once per process from the VEXMIRA_KERNEL environment
// variable; renderers start with it.
const KernelChoice& StartupKernel();

}  // namespace vexmira

#endif
