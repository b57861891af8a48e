/*
 * The one-lane references that every vector kernel's lanes are checked against, and the scalar
 * kernel built from them. The logarithm is the shared log2 driver run with one-lane traits. The
 * palette loop colours one position at a time. The escape records iterate z*z + c with the real
 * part held as a float between steps (or as a double in the Double forms), multiplying up |z|^2
 * for the derivative. EscapeKernelScalar and its Double form walk a band row by row through
 * RunScalar, which runs only the step function unless a norm or derivative is asked for.
 */
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "engine/core/julia_renderer.h"
#include "engine/kernels/escape_kernels.h"
#include "engine/kernels/log2_driver.h"

namespace vexmira {

namespace {

// One lane: the reference the vector kernels' lanes must equal.
struct ScalarLog2 {
    static constexpr std::size_t kLanes = 1;
    using D = double;
    using I = std::uint64_t;
    static D Load(const double* p) { return *p; }
    static void Store(double* p, D x) { *p = x; }
    static D Set(double x) { return x; }
    static D Add(D a, D b) { return a + b; }
    static D Sub(D a, D b) { return a - b; }
    static D Mul(D a, D b) { return a * b; }
    static D Div(D a, D b) { return a / b; }
    static I SetI(std::uint64_t n) { return n; }
    static I AddI(I a, I b) { return a + b; }
    static I SubI(I a, I b) { return a - b; }
    static I OrI(I a, I b) { return a | b; }
    static I ShiftRight52(I a) { return a >> 52; }
    static I ShiftLeft52(I a) { return a << 52; }
    // The raw IEEE-754 bits: shifting right by 52 leaves the sign and exponent fields, and
    // shifting left by 52 puts an exponent back in place.
    static I Bits(D x) { return std::bit_cast<I>(x); }
    static D FromBits(I a) { return std::bit_cast<D>(a); }
    // Accepts only positive, finite, normal doubles. NaN fails both comparisons, and zero,
    // negatives, subnormals and infinity fail one of them, so all of these give 0.
    static unsigned NormalLanes(D x) { return x >= 0x1p-1022 && x <= 0x1.fffffffffffffp+1023 ? 1u : 0u; }
};

}  // namespace

double Log2Reference(double x)
{
    double r = 0.0;
    // With one lane this reads x alone and writes r alone.
    log2_driver::Log2Lanes<ScalarLog2>(&x, &r);
    return r;
}

void Log2Scalar(const double* in, double* out, std::size_t count)
{
    log2_driver::Run<ScalarLog2>(in, out, count);
}

void PaletteScalar(const PaletteTable& table, const double* positions, std::uint32_t* out, std::size_t count)
{
    for (std::size_t p = 0; p < count; ++p)
        out[p] = PaletteColourReference(table, positions[p]);
}

// For example, with steps 3, a product of 16 and log2Step 0, the result is 3 + 0.5 * 4 + 0 = 5.
double DerivativeLog2(double normProduct, int steps, double log2Step)
{
    // |dz_n| = 2^n prod |z_k|, so log2 |dz_n| = n + log2(prod |z_k|^2) / 2.
    return static_cast<double>(steps) + 0.5 * Log2Reference(normProduct) + log2Step;
}

// Returns at the first step k whose |z|^2 exceeds 10000, giving k, that |z|^2 and the derivative.
// With maxIter <= 0 the loop never runs and the value-initialised record comes back.
EscapeRecord EscapeRecordReference(float x0, double y0, float cx, float cy, int maxIter, double log2Step)
{
    float x = x0;
    double y = y0;
    double product = 1.0;
    for (int k = 1; k <= maxIter; ++k) {
        // Squares are taken after widening to double. The vector Step does these same multiplies
        // and adds in the same order; reordering them or fusing them would change the rounding,
        // and the kernels would then differ.
        const double xd = x;
        const double xx = xd * xd;
        const double yy = y * y;
        const double xn = xx - yy + static_cast<double>(cx);
        const double yn = 2.0 * xd * y + static_cast<double>(cy);
        // This is updated before the test, from the state before the step, so an escape at step k
        // has multiplied |z_0|^2 through |z_{k-1}|^2.
        product = product * (xx + yy);
        const double norm = xn * xn + yn * yn;
        if (norm > 10000.0)
            return {k, norm, DerivativeLog2(product, k, log2Step)};
        // The rounding to float comes after the test, so the norm is taken from the unrounded xn.
        x = static_cast<float>(xn);
        y = yn;
    }
    return {};
}

EscapeRecord EscapeRecordReferenceDouble(double x0, double y0, double cx, double cy, int maxIter, double log2Step)
{
    double x = x0;
    double y = y0;
    double product = 1.0;
    for (int k = 1; k <= maxIter; ++k) {
        const double xx = x * x;
        const double yy = y * y;
        const double xn = xx - yy + cx;
        const double yn = 2.0 * x * y + cy;
        product = product * (xx + yy);
        const double norm = xn * xn + yn * yn;
        if (norm > 10000.0)
            return {k, norm, DerivativeLog2(product, k, log2Step)};
        x = xn;
        y = yn;
    }
    return {};
}

// Fills only the step and the norm. The derivative is left as the record's own initial value,
// since the map's derivative is never asked for.
EscapeRecord MapEscapeRecordReference(float cx, double cy, int maxIter)
{
    EscapeRecord r;
    r.step = MapEscapeStepNorm(cx, cy, maxIter, r.norm);
    return r;
}

EscapeRecord MapEscapeRecordReferenceDouble(double cx, double cy, int maxIter)
{
    // A Mandelbrot orbit starts at 0, with the point itself as c. log2Step is 0 and the derivative
    // is then zeroed.
    EscapeRecord r = EscapeRecordReferenceDouble(0.0, 0.0, cx, cy, maxIter, 0.0);
    r.derivativeLog2 = 0.0;
    return r;
}

namespace {

// The step alone stays on the plain loops, which the bands colouring keeps
// as fast as they were; any other field takes the whole record.
template <class Band, class Step, class Record>
void RunScalar(const Band& band, const SampleRecords& out, Step step, Record record)
{
    // If either extra field is asked for, every point takes the full record.
    const bool whole = out.escapeNorm != nullptr || out.derivativeLog2 != nullptr;
    for (int j = 0; j < band.rows; ++j) {
        // Computed in size_t so that rows times columns cannot overflow int.
        const std::size_t rowStart = static_cast<std::size_t>(j) * band.columns;
        for (int i = 0; i < band.columns; ++i) {
            const std::size_t at = rowStart + i;
            if (!whole) {
                // A band keeps one real start per column and one imaginary start per row.
                out.steps[at] = step(band.startX[i], band.startY[j], band.cx, band.cy, band.maxIter);
                continue;
            }
            const EscapeRecord r =
                record(band.startX[i], band.startY[j], band.cx, band.cy, band.maxIter, band.log2Step);
            out.steps[at] = r.step;
            if (out.escapeNorm != nullptr)
                out.escapeNorm[at] = r.norm;
            if (out.derivativeLog2 != nullptr)
                out.derivativeLog2[at] = r.derivativeLog2;
        }
    }
}

}  // namespace

void EscapeKernelScalar(const EscapeBand& band, const SampleRecords& out)
{
    if (band.map) {
        // The map lambdas drop the band's constant and log2Step, because each point serves as its
        // own constant.
        RunScalar(
            band, out,
            [](float x, double y, float, float, int maxIter) { return MapEscapeStepReference(x, y, maxIter); },
            [](float x, double y, float, float, int maxIter, double) {
                return MapEscapeRecordReference(x, y, maxIter);
            });
        return;
    }
    // The reference functions are passed directly, so their parameter types must accept the
    // arguments RunScalar passes.
    RunScalar(band, out, EscapeStepReference, EscapeRecordReference);
}

void EscapeKernelScalarDouble(const EscapeBandDouble& band, const SampleRecords& out)
{
    if (band.map) {
        RunScalar(
            band, out,
            [](double x, double y, double, double, int maxIter) { return MapEscapeStepReferenceDouble(x, y, maxIter); },
            [](double x, double y, double, double, int maxIter, double) {
                return MapEscapeRecordReferenceDouble(x, y, maxIter);
            });
        return;
    }
    RunScalar(band, out, EscapeStepReferenceDouble, EscapeRecordReferenceDouble);
}

}  // namespace vexmira
