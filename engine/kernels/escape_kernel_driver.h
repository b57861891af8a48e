#ifndef VEXMIRA_ENGINE_KERNELS_ESCAPE_KERNEL_DRIVER_H
#define VEXMIRA_ENGINE_KERNELS_ESCAPE_KERNEL_DRIVER_H

// The loop shared by every vector kernel: handing out points, keeping several
// vectors in flight, refilling a vector when all its lanes are done and
// writing their escape steps. Each instruction-set file passes its own
// primitives as a traits struct defined in its anonymous namespace, so every
// function here is instantiated once per file, with that file's target flags
// and internal linkage: no copy compiled for one instruction set can end up
// serving another file. For the same reason nothing here calls into the
// standard library.
//
// The step itself is written here once, in the compiler's vector extension
// (the vector types are GCC's, as the intrinsics' own are), so its order of
// operations is that of EscapeStepReference in every kernel. The traits
// struct Isa provides what differs between instruction sets:
//   kVectors, kVectorsDouble
//                         vectors in flight, for either band (measured)
//   Doubles               a vector of doubles, one lane per point
//   Live, Count           which lanes are still inside, and the steps each
//                         lane has taken while inside
//   Narrow(Doubles), Doubles Widen(floats)
//                         the conversions to and from as many floats (the
//                         compiler's own generic ones split the widest
//                         vectors in halves)
//   Live AllInside(), Live InsideFromBits(unsigned bits), Count NoCount()
//   Doubles Keep(Live, Doubles old, Doubles value)
//                         value in the lanes still inside, old elsewhere
//   void Test(Live&, Count&, Doubles sum, Doubles limit)
//                         counts the step of every lane that was inside and
//                         drops the lanes whose sum is greater than the limit
//   bool AnyInside(Live)
//   void StoreSteps(Live, Count, std::int32_t* out)
//                         kLanes escape steps: the count of a lane that left
//                         the disc, 0 for one still inside

#include <cstdint>
#include <utility>

#include "engine/kernels/escape_kernels.h"
#include "engine/kernels/log2_driver.h"

namespace vexmira {
namespace escape_driver {

// The whole loop must be inlined into one function per kernel, or the
// vectors of every lane set would live in memory instead of registers.
#define VEXMIRA_DRIVER_INLINE [[gnu::always_inline]] inline

// Hands out the points of a band row by row, up to one vector at a time.
template <class Band>
struct PointCursor {
    const Band* band;
    long long next;
    long long total;
    int column;
    int row;
};

// Band is EscapeBand (the real part rounded to single precision after each
// step) or EscapeBandDouble (nothing rounded). kMap: the Mandelbrot set,
// each lane's start values its own constant c and its orbit starting at 0;
// the Julia loop's vectors hold no constants of their own. kNorm and
// kDerivative: the records' fields beyond the step are carried, each at the
// cost of a few operations per step, only when they are asked for.
template <class Isa, class Band, bool kMap, bool kNorm, bool kDerivative>
struct Driver {
    using Doubles = typename Isa::Doubles;
    using Floats = decltype(Isa::Narrow(Doubles{}));
    static constexpr int kLanes = sizeof(Doubles) / sizeof(double);

    static constexpr bool kRealPartSingle = sizeof(*Band::startX) == sizeof(float);
    static constexpr int kVectors = kRealPartSingle ? Isa::kVectors : Isa::kVectorsDouble;

    struct Vector {
        Doubles x;   // real part, a single-precision value unless in the double mode
        Doubles y;   // imaginary part
        Doubles yy;  // y*y, which the next step needs and the escape test has just computed
        Doubles cx;  // the map's constants, one per lane (unused for Julia sets)
        Doubles cy;
        typename Isa::Live live;
        typename Isa::Count count;
        Doubles norm;     // |z|^2 when the lane left the disc
        Doubles product;  // of |z|^2 over the steps before that
    };

    struct Constants {
        Doubles cx;
        Doubles cy;
        Doubles limit;
        Doubles two;
    };

    struct Lanes {
        Vector v;
        unsigned valid;   // lanes holding a point, one bit each
        int k;            // the step the next iteration computes
        long long first;  // index of lane 0's point in the band
    };

    VEXMIRA_DRIVER_INLINE static Doubles Broadcast(double value)
    {
        Doubles v;
        for (int lane = 0; lane < kLanes; ++lane)
            v[lane] = value;
        return v;
    }

    VEXMIRA_DRIVER_INLINE static void Start(Vector& v, Doubles x, Doubles y, typename Isa::Live live)
    {
        if constexpr (kMap) {
            v.cx = x;
            v.cy = y;
            x = Doubles{};
            y = Doubles{};
        }
        v.x = x;
        v.y = y;
        v.yy = y * y;
        v.live = live;
        v.count = Isa::NoCount();
        if constexpr (kNorm)
            v.norm = Doubles{};
        if constexpr (kDerivative)
            v.product = Broadcast(1.0);
    }

    // The same operations in the same order as EscapeStepReference (or
    // EscapeStepReferenceDouble), lane by lane: plain multiplies and adds
    // (the engine is built without fused multiply-add, which would round
    // once instead of twice) and the real part rounded to single precision
    // by a round trip through float.
    VEXMIRA_DRIVER_INLINE static void Step(Vector& v, const Constants& c)
    {
        Doubles cx = c.cx;
        Doubles cy = c.cy;
        if constexpr (kMap) {
            cx = v.cx;
            cy = v.cy;
        }
        const Doubles xx = v.x * v.x;
        const Doubles xn = xx - v.yy + cx;
        const Doubles yn = c.two * v.x * v.y + cy;
        const Doubles yy = yn * yn;
        const Doubles sum = xn * xn + yy;
        // The lanes still inside before this step's test: their records
        // follow the step, those of lanes already out stay as they left.
        if constexpr (kDerivative)
            v.product = Isa::Keep(v.live, v.product, v.product * (xx + v.yy));
        if constexpr (kNorm)
            v.norm = Isa::Keep(v.live, v.norm, sum);
        Isa::Test(v.live, v.count, sum, c.limit);
        if constexpr (kRealPartSingle)
            v.x = Isa::Widen(Isa::Narrow(xn));
        else
            v.x = xn;
        v.y = yn;
        v.yy = yy;
    }

    VEXMIRA_DRIVER_INLINE static bool Fill(Lanes& l, PointCursor<Band>& cursor)
    {
        const long long left = cursor.total - cursor.next;
        if (left <= 0) {
            // Stepped along with the others until the band is done: give it
            // harmless values.
            Start(l.v, Doubles{}, Doubles{}, Isa::InsideFromBits(0));
            l.valid = 0;
            return false;
        }
        const int n = left < kLanes ? static_cast<int>(left) : kLanes;
        const Band& band = *cursor.band;
        l.first = cursor.next;
        l.valid = (1u << n) - 1;
        if (n == kLanes && cursor.column + kLanes <= band.columns) {
            Doubles x;
            if constexpr (kRealPartSingle) {
                Floats single;
                __builtin_memcpy(&single, band.startX + cursor.column, sizeof single);
                x = Isa::Widen(single);
            } else {
                __builtin_memcpy(&x, band.startX + cursor.column, sizeof x);
            }
            Start(l.v, x, Broadcast(band.startY[cursor.row]), Isa::AllInside());
            cursor.column += kLanes;
        } else {
            Doubles x{};
            Doubles y{};
            for (int lane = 0; lane < n; ++lane) {
                x[lane] = band.startX[cursor.column];
                y[lane] = band.startY[cursor.row];
                ++cursor.column;
                if (cursor.column == band.columns) {
                    cursor.column = 0;
                    ++cursor.row;
                }
            }
            Start(l.v, x, y, Isa::InsideFromBits(l.valid));
        }
        if (cursor.column == band.columns) {
            cursor.column = 0;
            ++cursor.row;
        }
        cursor.next += n;
        l.k = 1;
        return true;
    }

    VEXMIRA_DRIVER_INLINE static void Flush(const Lanes& l, const SampleRecords& records)
    {
        std::int32_t* out = records.steps + l.first;
        if (l.valid == (1u << kLanes) - 1 && !kNorm && !kDerivative) {
            Isa::StoreSteps(l.v.live, l.v.count, out);
            return;
        }
        std::int32_t values[kLanes];
        Isa::StoreSteps(l.v.live, l.v.count, values);
        double norms[kLanes];
        double products[kLanes];
        if constexpr (kNorm)
            __builtin_memcpy(norms, &l.v.norm, sizeof norms);
        if constexpr (kDerivative)
            __builtin_memcpy(products, &l.v.product, sizeof products);
        for (int lane = 0; lane < kLanes && ((l.valid >> lane) & 1) != 0; ++lane) {
            out[lane] = values[lane];
            const bool escaped = values[lane] != 0;
            if constexpr (kNorm)
                records.escapeNorm[l.first + lane] = escaped ? norms[lane] : 0.0;
            // The product for now: FinishDerivatives takes the logarithms
            // of the whole band at once, a vector at a time.
            if constexpr (kDerivative)
                records.derivativeLog2[l.first + lane] = escaped ? products[lane] : 0.0;
        }
    }

    // Returns 1 when the lanes ran out of points to take.
    VEXMIRA_DRIVER_INLINE static int Service(Lanes& l, PointCursor<Band>& cursor, int maxIter,
                                             const SampleRecords& records)
    {
        if (Isa::AnyInside(l.v.live) && l.k != maxIter) {
            ++l.k;
            return 0;
        }
        if (l.valid == 0)
            return 0;
        Flush(l, records);
        return Fill(l, cursor) ? 0 : 1;
    }

    // Every vector is named by a constant index, so the compiler keeps them
    // in registers.
    template <int... V>
    static void Run(const Band& band, const SampleRecords& records, std::integer_sequence<int, V...>)
    {
        const Constants c{Broadcast(band.cx), Broadcast(band.cy), Broadcast(10000.0), Broadcast(2.0)};
        const int maxIter = band.maxIter;
        PointCursor<Band> cursor{&band, 0, static_cast<long long>(band.columns) * band.rows, 0, 0};
        Lanes lanes[sizeof...(V)];
        int open = (0 + ... + static_cast<int>(Fill(lanes[V], cursor)));
        while (open > 0) {
            (Step(lanes[V].v, c), ...);
            open -= (0 + ... + Service(lanes[V], cursor, maxIter, records));
        }
    }
};

// Turns the products of |z_k|^2 the loop left in the derivative's records
// into DerivativeLog2 of them, with the same operations in the same order.
template <class Log2>
void FinishDerivatives(const SampleRecords& records, long long points, double log2Step)
{
    constexpr long long kChunk = 256;
    double logs[kChunk];
    for (long long first = 0; first < points; first += kChunk) {
        const long long n = points - first < kChunk ? points - first : kChunk;
        const std::int32_t* steps = records.steps + first;
        double* derivative = records.derivativeLog2 + first;
        for (long long p = 0; p < n; ++p)
            logs[p] = steps[p] != 0 ? derivative[p] : 1.0;
        log2_driver::Run<Log2>(logs, logs, static_cast<std::size_t>(n));
        for (long long p = 0; p < n; ++p)
            derivative[p] = steps[p] != 0 ? static_cast<double>(steps[p]) + 0.5 * logs[p] + log2Step : 0.0;
    }
}

template <class Isa, class Log2, class Band, bool kMap, bool kNorm, bool kDerivative>
void RunDriver(const Band& band, const SampleRecords& records)
{
    using Loop = Driver<Isa, Band, kMap, kNorm, kDerivative>;
    Loop::Run(band, records, std::make_integer_sequence<int, Loop::kVectors>());
    if constexpr (kDerivative)
        FinishDerivatives<Log2>(records, static_cast<long long>(band.columns) * band.rows, band.log2Step);
}

// Log2: the traits struct of the file's logarithm (log2_driver.h).
template <class Isa, class Log2, class Band>
void RunEscapeKernel(const Band& band, const SampleRecords& records)
{
    if (band.maxIter <= 0) {
        // No step at all: every point counts as inside, as in the reference.
        const long long points = static_cast<long long>(band.columns) * band.rows;
        for (long long n = 0; n < points; ++n) {
            records.steps[n] = 0;
            if (records.escapeNorm != nullptr)
                records.escapeNorm[n] = 0.0;
            if (records.derivativeLog2 != nullptr)
                records.derivativeLog2[n] = 0.0;
        }
        return;
    }
    const bool norm = records.escapeNorm != nullptr;
    if (band.map) {
        // The map's derivative is taken with respect to c, which this
        // product does not give: its callers never ask for it.
        if (norm)
            RunDriver<Isa, Log2, Band, true, true, false>(band, records);
        else
            RunDriver<Isa, Log2, Band, true, false, false>(band, records);
    } else if (records.derivativeLog2 != nullptr) {
        if (norm)
            RunDriver<Isa, Log2, Band, false, true, true>(band, records);
        else
            RunDriver<Isa, Log2, Band, false, false, true>(band, records);
    } else if (norm) {
        RunDriver<Isa, Log2, Band, false, true, false>(band, records);
    } else {
        RunDriver<Isa, Log2, Band, false, false, false>(band, records);
    }
}

#undef VEXMIRA_DRIVER_INLINE

}  // namespace escape_driver
}  // namespace vexmira

// The two entry points of a kernel file, EscapeKernel<Name> and
// EscapeKernel<Name>Double, for its traits struct Name and its logarithm's
// traits struct Name##Log2.
#define VEXMIRA_ESCAPE_KERNEL_ENTRIES(Name)                                                 \
    void EscapeKernel##Name(const EscapeBand& band, const SampleRecords& out)               \
    {                                                                                       \
        escape_driver::RunEscapeKernel<Name, Name##Log2>(band, out);                        \
    }                                                                                       \
    void EscapeKernel##Name##Double(const EscapeBandDouble& band, const SampleRecords& out) \
    {                                                                                       \
        escape_driver::RunEscapeKernel<Name, Name##Log2>(band, out);                        \
    }

#endif
