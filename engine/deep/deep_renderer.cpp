#include "engine/deep/deep_renderer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <optional>

#include <mpfr.h>

#include "engine/deep/deep_float_exp.h"
#include "engine/deep/deep_reference_orbit.h"

namespace vexmira {

namespace {

using namespace float_exp;

// Bits beyond which a view is refused as too deep to compute: about a width
// of 1e-150000. A reference step there takes some milliseconds, so the
// automatic limit's million steps take hours; twice as deep would take days.
constexpr long kMaxWorkingBits = 1'000'000;
// Bits of the grid resolution counted below the window's width: grids up to
// 2^16 points across.
constexpr long kGridBits = 16;
constexpr long kMarginBits = 64;
// The automatic limit stops at the renderer's largest --max-iter.
constexpr int kMaxAutoIter = 1'000'000;
// Log2 of 10.
constexpr double kBitsPerDigit = 3.321928094887362;

// A number's decimal digits as powers of ten: the leading nonzero digit
// stands for 10^lead, the last digit for 10^last.
struct DecimalShape {
    bool zero = true;
    std::int64_t lead = 0;
    std::int64_t last = 0;
};

std::optional<DecimalShape> ShapeOf(const std::string& text)
{
    DecimalParts parts;
    // Exact moves may carry a window beyond what may be typed; the working
    // precision's own limit decides how deep a view can go.
    if (!ReadDecimal(text, parts, DecimalLimits::Unlimited).empty())
        return std::nullopt;
    DecimalShape shape;
    const std::size_t firstNonzero = parts.digits.find_first_not_of('0');
    if (firstNonzero == std::string::npos)
        return shape;
    const auto digits = static_cast<std::int64_t>(parts.digits.size());
    shape.zero = false;
    shape.last = parts.exponent - parts.fraction;
    shape.lead = shape.last + (digits - 1 - static_cast<std::int64_t>(firstNonzero));
    return shape;
}

// MPFR numbers freed on every path.
class MpfrVars {
public:
    explicit MpfrVars(long bits, int count) : m_count(count)
    {
        for (int n = 0; n < m_count; ++n)
            mpfr_init2(m_vars[n], bits);
    }
    ~MpfrVars()
    {
        for (int n = 0; n < m_count; ++n)
            mpfr_clear(m_vars[n]);
    }
    MpfrVars(const MpfrVars&) = delete;
    MpfrVars& operator=(const MpfrVars&) = delete;
    mpfr_ptr operator[](int n) { return m_vars[n]; }

private:
    std::array<mpfr_t, 12> m_vars;
    int m_count;
};

// What a view's text says about its size.
struct ViewShape {
    bool valid = false;
    std::string error;
    long bits = 0;            // the working precision
    double log2Width = 0.0;   // of the x side, xMax - xMin
    double log2Narrow = 0.0;  // of the narrower side
};

// Bits that hold every digit of both numbers exactly enough for their
// difference: the span of their digits plus a margin.
long SpanBits(const DecimalShape& a, const DecimalShape& b)
{
    if (a.zero && b.zero)
        return 64;
    const std::int64_t lead = a.zero ? b.lead : b.zero ? a.lead : std::max(a.lead, b.lead);
    const std::int64_t last = a.zero ? b.last : b.zero ? a.last : std::min(a.last, b.last);
    const double span = static_cast<double>(lead - last + 1);
    return static_cast<long>(std::ceil(span * kBitsPerDigit)) + 64;
}

// Log2 of the side max - min, computed from the exact text; nullopt when
// the side is not positive.
std::optional<double> Log2Side(const std::string& minText, const DecimalShape& minShape, const std::string& maxText,
                               const DecimalShape& maxShape, long maxBits)
{
    const long bits = SpanBits(minShape, maxShape);
    if (bits > maxBits)
        return std::nullopt;
    MpfrVars v(bits, 2);
    mpfr_set_str(v[0], minText.c_str(), 10, MPFR_RNDN);
    mpfr_set_str(v[1], maxText.c_str(), 10, MPFR_RNDN);
    mpfr_sub(v[1], v[1], v[0], MPFR_RNDN);
    if (mpfr_sgn(v[1]) <= 0)
        return std::nullopt;
    long e = 0;
    const double m = mpfr_get_d_2exp(&e, v[1], MPFR_RNDN);
    return static_cast<double>(e) + std::log2(m);
}

ViewShape ShapeOfView(const DeepView& view)
{
    ViewShape result;
    const std::array<const std::string*, 6> texts{&view.xMin, &view.xMax, &view.yMin, &view.yMax, &view.cx, &view.cy};
    constexpr std::array<const char*, 6> kNames{"xmin", "xmax", "ymin", "ymax", "C's real part", "C's imaginary part"};
    std::array<DecimalShape, 6> shapes;
    for (std::size_t n = 0; n < texts.size(); ++n) {
        const std::optional<DecimalShape> shape = ShapeOf(*texts[n]);
        if (!shape) {
            result.error = std::string("not a decimal number: ") + kNames[n];
            return result;
        }
        shapes[n] = *shape;
    }
    // The largest magnitude of any coordinate, as a power of two (at least 1).
    double log2Largest = 0.0;
    for (const DecimalShape& s : shapes) {
        if (!s.zero)
            log2Largest = std::max(log2Largest, static_cast<double>(s.lead + 1) * kBitsPerDigit);
    }
    const long tooMany = kMaxWorkingBits * 4;
    const std::optional<double> w = Log2Side(view.xMin, shapes[0], view.xMax, shapes[1], tooMany);
    const std::optional<double> h = Log2Side(view.yMin, shapes[2], view.yMax, shapes[3], tooMany);
    if (!w || !h) {
        result.error = "the window is empty or reversed";
        return result;
    }
    result.log2Width = *w;
    result.log2Narrow = std::min(*w, *h);
    const double resolution = std::max(0.0, -result.log2Narrow + kGridBits);
    const double bits = std::ceil(log2Largest) + 2.0 * std::ceil(resolution) + kMarginBits;
    if (bits > static_cast<double>(kMaxWorkingBits)) {
        result.error = "the window is too deep to compute";
        return result;
    }
    result.bits = static_cast<long>(bits);
    result.valid = true;
    return result;
}

// A pixel's difference from its reference is held in plain doubles between
// these bounds and as mantissa and exponent outside them. Differences below 2^kSmallExp are held as mantissa and
// exponent: their squares would leave the range of a double.
constexpr std::int64_t kSmallExp = -480;
const double kSmallNorm = std::ldexp(1.0, -960);
// And above 2^kLargeExp, where products would overflow (a window far
// outside the escape disc).
constexpr std::int64_t kLargeExp = 400;
const double kLargeNorm = std::ldexp(1.0, 800);

// |z|^2 within this of the bailout 10000 may lie on the other side of it:
// the doubles of z = Z + d round to a few units of 1e-14, so of |z|^2 to a
// few of 1e-12.
constexpr double kNearBailout = 1e-8;
constexpr double kNearBailoutBelow = 10000.0 - kNearBailout;

bool NearBailout(double norm)
{
    return std::fabs(norm - 10000.0) < kNearBailout;
}

bool InDoubleRange(std::int64_t exp)
{
    return exp >= kSmallExp && exp < kLargeExp;
}

// Exponents further apart than this are not shared by one pair of doubles:
// the smaller part's scale factor would leave the normal range.
constexpr long kSharedExpRange = 1000;

// re * 2^reExp + i im * 2^imExp. A part more than 2^1000 times smaller
// than the other is below the other's rounding and is dropped, unless the
// other is 0.
FloatExpComplex Combine(double re, std::int64_t reExp, double im, std::int64_t imExp)
{
    if (re == 0.0)
        return Normalise(0.0, im, imExp);
    if (im == 0.0)
        return Normalise(re, 0.0, reExp);
    const std::int64_t e = std::max(reExp, imExp);
    const auto scaled = [e](double v, std::int64_t exp) {
        return exp - e < -kSharedExpRange ? 0.0 : v * Pow2(static_cast<int>(exp - e));
    };
    return Normalise(scaled(re, reExp), scaled(im, imExp), e);
}

}  // namespace

int AutoMaxIter(const DeepView& view)
{
    const ViewShape shape = ShapeOfView(view);
    if (!shape.valid)
        return 200;
    constexpr double kLog2DefaultWidth = 1.8479969065549502;  // log2(3.6)
    const double digits = std::max(0.0, (kLog2DefaultWidth - shape.log2Width) / kBitsPerDigit);
    const double limit = 200.0 + 10.0 * digits;
    return limit > kMaxAutoIter ? kMaxAutoIter : static_cast<int>(std::lround(limit));
}

long WorkingPrecisionBits(const DeepView& view)
{
    const ViewShape shape = ShapeOfView(view);
    return shape.valid ? shape.bits : 0;
}

namespace {

using Complex = std::complex<double>;

// The return map f^period of z -> z^2 + c from w, in doubles.
Complex ReturnMap(Complex w, Complex c, int period)
{
    for (int k = 0; k < period; ++k)
        w = w * w + c;
    return w;
}

// A disc about a point w of an attracting cycle that the return map f^p
// takes into itself, so that every orbit entering it stays in the filled
// Julia set. f^p(w + d) - w is analytic in d, so its largest size on the
// disc is taken on the circle, which is checked at many points, with room
// to spare and with neighbouring images close together (the image of the
// circle between two points cannot then wander far). The largest radius
// that passes, halving from `largest`; 0 where none down to 1e-12 does.
double CycleTrapRadius(Complex w, Complex c, int period, double largest)
{
    constexpr int kPoints = 1024;
    for (double r = largest; r > 1e-12; r *= 0.5) {
        bool inside = true;
        Complex previous;
        for (int k = 0; k <= kPoints && inside; ++k) {
            const Complex image = ReturnMap(w + std::polar(r, 2.0 * std::numbers::pi * k / kPoints), c, period) - w;
            inside = std::abs(image) <= 0.8 * r && (k == 0 || std::abs(image - previous) <= 0.05 * r);
            previous = image;
        }
        if (inside)
            return r;
    }
    return 0.0;
}

// The cells of a grid over the square about w of side 2 r that lie wholly
// in the disc of radius 0.9 r about it.
DeepRenderer::Trap DiscTrap(Complex w, double r)
{
    constexpr int kCells = 32;
    DeepRenderer::Trap trap;
    trap.x0 = w.real() - r;
    trap.y0 = w.imag() - r;
    trap.inverseCell = kCells / (2.0 * r);
    trap.side = kCells;
    trap.inside.assign(kCells * kCells, 0);
    const double cell = 2.0 * r / kCells;
    for (int j = 0; j < kCells; ++j) {
        for (int i = 0; i < kCells; ++i) {
            bool all = true;
            for (int corner = 0; corner < 4; ++corner) {
                const double x = trap.x0 + (i + (corner & 1)) * cell - w.real();
                const double y = trap.y0 + (j + (corner >> 1)) * cell - w.imag();
                all = all && x * x + y * y < 0.81 * r * r;
            }
            trap.inside[j * kCells + i] = all ? 1 : 0;
        }
    }
    return trap;
}

// The part of a Siegel disc about alpha that a grid can show to lie in it.
// The disc's boundary lies in the closure of the critical orbit, whose
// points (the computed ones, then more in doubles) are marked on a grid over
// the disc. Cells at least kClear cells from every marked cell that connect
// to alpha's cell through such cells form a connected set about alpha that
// keeps more than a cell's width from every point of the orbit, and so lies
// in the Siegel disc, where orbits turn for ever. Near a parabolic or
// Cremer point the orbit crowds alpha and no cell passes. The finer the
// cells, the closer to the boundary pixels are caught (those turning
// between the boundary and the trap never stop before the limit); the
// orbit's points are as many as keep every cell of the boundary marked.
DeepRenderer::Trap SiegelTrap(const DeepReferenceOrbit& critical, Complex alpha, Complex c)
{
    constexpr int kCells = 1024;
    constexpr int kClear = 3;
    constexpr int kOrbitPoints = 1'000'000;
    const int last = critical.Length() - 1;
    // The orbit is walked twice (to size the grid, then to mark it) rather
    // than kept: the same operations give the same points.
    const auto walk = [&](auto&& visit) {
        for (int k = 0; k <= last; ++k)
            visit(critical.ZRe(k), critical.ZIm(k));
        double x = critical.ZRe(last);
        double y = critical.ZIm(last);
        for (int k = last + 1; k < kOrbitPoints; ++k) {
            const double xy = x * y;
            x = x * x - y * y + c.real();
            y = xy + xy + c.imag();
            if (!visit(x, y))
                return false;
        }
        return true;
    };
    double reach2 = 0.0;
    const bool bounded = walk([&](double x, double y) {
        const double dx = x - alpha.real();
        const double dy = y - alpha.imag();
        reach2 = std::max(reach2, dx * dx + dy * dy);
        return x * x + y * y <= 16.0;
    });
    if (!bounded)
        return {};
    const double reach = 1.01 * std::sqrt(reach2);
    DeepRenderer::Trap trap;
    trap.x0 = alpha.real() - reach;
    trap.y0 = alpha.imag() - reach;
    trap.inverseCell = kCells / (2.0 * reach);
    trap.side = kCells;
    std::vector<std::uint8_t> marked(kCells * kCells, 0);
    walk([&](double x, double y) {
        const int i = std::clamp(static_cast<int>((x - trap.x0) * trap.inverseCell), 0, kCells - 1);
        const int j = std::clamp(static_cast<int>((y - trap.y0) * trap.inverseCell), 0, kCells - 1);
        marked[j * kCells + i] = 1;
        return true;
    });
    // Cells within kClear - 1 cells (chessboard distance) of a marked cell:
    // the marks widened along rows, then along columns.
    std::vector<std::uint8_t> rows(marked);
    for (int j = 0; j < kCells; ++j) {
        std::uint8_t* row = &rows[static_cast<std::size_t>(j) * kCells];
        const std::uint8_t* from = &marked[static_cast<std::size_t>(j) * kCells];
        for (int shift = 1; shift < kClear; ++shift) {
            for (int i = 0; i + shift < kCells; ++i)
                row[i] |= from[i + shift];
            for (int i = shift; i < kCells; ++i)
                row[i] |= from[i - shift];
        }
    }
    std::vector<std::uint8_t>& close = marked;
    std::fill(close.begin(), close.end(), 0);
    for (int j = 0; j < kCells; ++j) {
        std::uint8_t* row = &close[static_cast<std::size_t>(j) * kCells];
        for (int b = std::max(0, j - (kClear - 1)); b <= std::min(kCells - 1, j + kClear - 1); ++b) {
            const std::uint8_t* from = &rows[static_cast<std::size_t>(b) * kCells];
            for (int i = 0; i < kCells; ++i)
                row[i] |= from[i];
        }
    }
    trap.inside.assign(kCells * kCells, 0);
    const int start = (kCells / 2) * kCells + kCells / 2;
    if (close[start] != 0)
        return {};
    std::vector<int> open{start};
    trap.inside[start] = 1;
    while (!open.empty()) {
        const int cell = open.back();
        open.pop_back();
        const int i = cell % kCells;
        const int j = cell / kCells;
        const int next[4][2] = {{i - 1, j}, {i + 1, j}, {i, j - 1}, {i, j + 1}};
        for (const auto& [a, b] : next) {
            if (a < 0 || b < 0 || a >= kCells || b >= kCells)
                continue;
            const int n = b * kCells + a;
            if (trap.inside[n] == 0 && close[n] == 0) {
                trap.inside[n] = 1;
                open.push_back(n);
            }
        }
    }
    return trap;
}

}  // namespace

DeepRenderer::Trap DeepRenderer::FindTrap(const DeepReferenceOrbit& critical, double cx, double cy)
{
    const int last = critical.Length() - 1;
    const Complex c(cx, cy);
    if (last < 1 || critical.ZRe(last) * critical.ZRe(last) + critical.ZIm(last) * critical.ZIm(last) > 16.0)
        return {};
    // An attracting cycle attracts the critical point: the end of its orbit
    // is near the cycle, and a few thousand more steps in doubles settle it.
    Complex w(critical.ZRe(last), critical.ZIm(last));
    for (int k = 0; k < 4000; ++k)
        w = w * w + c;
    constexpr int kLongestCycle = 4096;
    Complex z = w;
    for (int period = 1; period <= kLongestCycle; ++period) {
        z = z * z + c;
        if (std::abs(z - w) > 1e-9)
            continue;
        Complex multiplier = 1.0;
        Complex u = w;
        for (int k = 0; k < period; ++k) {
            multiplier *= 2.0 * u;
            u = u * u + c;
        }
        if (std::abs(multiplier) >= 0.999)
            break;
        const double r = CycleTrapRadius(w, c, period, 0.5);
        if (r > 0.0)
            return DiscTrap(w, r);
        break;
    }
    // A fixed point with a multiplier of size 1 may have a Siegel disc
    // about it.
    const Complex alpha = 0.5 * (1.0 - std::sqrt(1.0 - 4.0 * c));
    if (std::abs(std::abs(2.0 * alpha) - 1.0) < 1e-9)
        return SiegelTrap(critical, alpha, c);
    return {};
}

DeepRenderer::DeepRenderer() = default;
DeepRenderer::~DeepRenderer() = default;

bool DeepRenderer::Prepare(const DeepView& view, int width, int height, int maxIter, std::string* error,
                           const std::atomic<bool>* cancel, const OrbitProgress* progress)
{
    m_main.reset();
    m_critical.reset();
    const auto fail = [error](const std::string& text) {
        if (error)
            *error = text;
        return false;
    };
    if (width < 1 || height < 1)
        return fail("the grid must be at least 1x1");
    if (maxIter < 0)
        return fail("the iteration limit must not be negative");
    const ViewShape shape = ShapeOfView(view);
    if (!shape.valid)
        return fail(shape.error);

    const auto started = std::chrono::steady_clock::now();
    const long bits = shape.bits;
    enum { kXMin, kXMax, kYMin, kYMax, kCx, kCy, kMidX, kMidY, kT, kZero };
    MpfrVars v(bits, 10);
    mpfr_set_str(v[kXMin], view.xMin.c_str(), 10, MPFR_RNDN);
    mpfr_set_str(v[kXMax], view.xMax.c_str(), 10, MPFR_RNDN);
    mpfr_set_str(v[kYMin], view.yMin.c_str(), 10, MPFR_RNDN);
    mpfr_set_str(v[kYMax], view.yMax.c_str(), 10, MPFR_RNDN);
    mpfr_set_str(v[kCx], view.cx.c_str(), 10, MPFR_RNDN);
    mpfr_set_str(v[kCy], view.cy.c_str(), 10, MPFR_RNDN);
    mpfr_add(v[kMidX], v[kXMin], v[kXMax], MPFR_RNDN);
    mpfr_div_2ui(v[kMidX], v[kMidX], 1, MPFR_RNDN);
    mpfr_add(v[kMidY], v[kYMin], v[kYMax], MPFR_RNDN);
    mpfr_div_2ui(v[kMidY], v[kMidY], 1, MPFR_RNDN);
    mpfr_set_zero(v[kZero], 1);

    // Grid steps dx, dy as mantissa * 2^exp with one shared exponent, and the
    // offset of point (0, 0) from the centre in grid steps (about -W/2, -H/2).
    mpfr_sub(v[kT], v[kXMax], v[kXMin], MPFR_RNDN);
    mpfr_div_si(v[kT], v[kT], width, MPFR_RNDN);
    long ex = 0;
    const double mx = mpfr_get_d_2exp(&ex, v[kT], MPFR_RNDN);
    mpfr_sub(v[kT], v[kYMax], v[kYMin], MPFR_RNDN);
    mpfr_div_si(v[kT], v[kT], height, MPFR_RNDN);
    long ey = 0;
    const double my = mpfr_get_d_2exp(&ey, v[kT], MPFR_RNDN);
    const long e = std::max(ex, ey);
    if (std::min(ex, ey) - e < -kSharedExpRange) {
        // A factor of 2^-1000 would lose the narrower side's step, which
        // still matters where the wider side's offset is 0.
        m_stepExpX = ex;
        m_stepExpY = ey;
        m_stepX = mx;
        m_stepY = my;
    } else {
        m_stepExpX = e;
        m_stepExpY = e;
        m_stepX = mx * Pow2(static_cast<int>(ex - e));
        m_stepY = my * Pow2(static_cast<int>(ey - e));
    }
    mpfr_sub(v[kT], v[kXMin], v[kMidX], MPFR_RNDN);
    {
        // (xMin - mid) / dx differs from -W/2 only by the rounding of mid.
        MpfrVars d(bits, 1);
        mpfr_sub(d[0], v[kXMax], v[kXMin], MPFR_RNDN);
        mpfr_div_si(d[0], d[0], width, MPFR_RNDN);
        mpfr_div(v[kT], v[kT], d[0], MPFR_RNDN);
        m_originX = mpfr_get_d(v[kT], MPFR_RNDN);
        mpfr_sub(v[kT], v[kYMin], v[kMidY], MPFR_RNDN);
        mpfr_sub(d[0], v[kYMax], v[kYMin], MPFR_RNDN);
        mpfr_div_si(d[0], d[0], height, MPFR_RNDN);
        mpfr_div(v[kT], v[kT], d[0], MPFR_RNDN);
        m_originY = mpfr_get_d(v[kT], MPFR_RNDN);
    }

    // The orbits hold Z(0)..Z(maxIter) at most: a pixel never needs more.
    const int length = maxIter < std::numeric_limits<int>::max() ? std::max(maxIter + 1, 2) : maxIter;
    auto mainOrbit = std::make_unique<DeepReferenceOrbit>();
    auto criticalOrbit = std::make_unique<DeepReferenceOrbit>();
    // The finest difference from the centre: a grid step, less a few bits
    // for the points between grid points that supersampling asks for.
    const double log2Step = std::min(static_cast<double>(m_stepExpX) + std::log2(std::fabs(m_stepX)),
                                     static_cast<double>(m_stepExpY) + std::log2(std::fabs(m_stepY))) -
                            4.0;
    const auto orbitFailed = [&] {
        return fail(cancel != nullptr && cancel->load(std::memory_order_relaxed)
                        ? "cancelled"
                        : "not enough memory for the reference orbits");
    };
    if (!mainOrbit->Compute(v[kMidX], v[kMidY], v[kCx], v[kCy], bits, log2Step, length, cancel, progress))
        return orbitFailed();
    // Pixels move onto the critical orbit first where the view's image
    // reaches 0 (or where the main orbit ends): its finest difference is a
    // grid step's image there.
    const double log2Across = std::log2(static_cast<double>(std::max(width, height)));
    double log2Rebase = mainOrbit->Log2Scale(mainOrbit->Length() - 1);
    mainOrbit->FindScale([&](int k, double scale) {
        if (mainOrbit->Tiny(k) || DeepReferenceOrbit::Log2Abs(mainOrbit->Z(k)) < scale + log2Across + 2.0) {
            log2Rebase = scale;
            return true;
        }
        return false;
    });
    if (!criticalOrbit->Compute(v[kZero], v[kZero], v[kCx], v[kCy], bits, std::min(log2Rebase, 0.0), length, cancel,
                                progress))
        return orbitFailed();
    m_trap = FindTrap(*criticalOrbit, mpfr_get_d(v[kCx], MPFR_RNDN), mpfr_get_d(v[kCy], MPFR_RNDN));
    mpfr_free_cache();
    m_main = std::move(mainOrbit);
    m_critical = std::move(criticalOrbit);
    m_nWidth = width;
    m_nHeight = height;
    m_nMaxIter = maxIter;
    m_nBits = bits;
    m_referenceSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return true;
}

std::size_t DeepRenderer::OrbitBytes() const
{
    return Prepared() ? m_main->StoredBytes() + m_critical->StoredBytes() : 0;
}

bool DeepRenderer::EscapeSteps(int rowBegin, int rowEnd, std::int32_t* out, DeepStats* stats,
                               const std::atomic<bool>* cancel) const
{
    return EscapeSteps(rowBegin, rowEnd, SampleRecords{out}, stats, cancel);
}

bool DeepRenderer::EscapeSteps(int rowBegin, int rowEnd, const SampleRecords& out, DeepStats* stats,
                               const std::atomic<bool>* cancel) const
{
    static constexpr double kZero[1] = {0.0};
    return EscapeStepsAt(rowBegin, rowEnd, kZero, kZero, out, stats, cancel);
}

bool DeepRenderer::EscapeStepsAt(int rowBegin, int rowEnd, std::span<const double> fx, std::span<const double> fy,
                                 std::int32_t* out, DeepStats* stats, const std::atomic<bool>* cancel) const
{
    return EscapeStepsAt(rowBegin, rowEnd, fx, fy, SampleRecords{out}, stats, cancel);
}

// Where one pixel stands: on which orbit and at which of its steps, how many
// steps it has taken, and its difference from the orbit, as mantissa and
// exponent while small and as doubles above 2^kSmallExp.
struct PixelWalk {
    const DeepReferenceOrbit* orbit;
    int m;
    int n;
    bool small;
    FloatExpComplex delta;
    double dr;
    double di;
    long long index;  // in the records being filled
    // |dz/dz0|^2 as derivative * 2^derivativeExp, the mantissa kept within
    // [2^-32, 2^32]: only carried when the records ask for it.
    double derivative;
    std::int64_t derivativeExp;
    double escapeNorm;  // |z|^2 at the escape
};

namespace {

// The longest block of steps from m that a difference may skip within the
// limit (fits(level, block) tells whether it fits the block), or -1. Where
// the caller knows that the single step fits (kSingleFits), it is not
// looked up.
template <bool kSingleFits, class Fits>
int LongestSkip(const DeepReferenceOrbit& orbit, int m, int stepsLeft, Fits fits)
{
    const int top = orbit.Levels() - 1;
    int level = m == 0 ? top : std::min(std::countr_zero(static_cast<unsigned>(m)), top);
    for (; level >= (kSingleFits ? 1 : 0); --level) {
        if (stepsLeft < (1 << level))
            continue;
        if (fits(level, m >> level))
            return level;
    }
    return kSingleFits ? 0 : -1;
}

// The coefficient of a single step's linear part, 2 Z(m), where the step
// may be skipped (Z(m) is not 0 there).
inline FloatExpComplex TwoZ(const DeepReferenceOrbit& orbit, int m)
{
    const FloatExpComplex z = orbit.Z(m);
    return {z.re, z.im, z.exp + 1};
}

// A difference that may have left the range of doubles (or whose reference
// is too large for products in double), after a skip or a move to another
// orbit: held in doubles from here when it fits, as it is otherwise.
[[gnu::always_inline]] inline void KeepWide(PixelWalk& p, const FloatExpComplex& d, bool hugeReference)
{
    if (InDoubleRange(d.exp) && !hugeReference) {
        p.small = false;
        ToDouble(d, p.dr, p.di);
    } else {
        p.small = true;
        p.delta = d;
    }
}

// Whether (re, im) lies in a cell of the trap.
[[gnu::always_inline]] inline bool InTrap(const DeepRenderer::Trap& trap, double re, double im)
{
    const double x = (re - trap.x0) * trap.inverseCell;
    const double y = (im - trap.y0) * trap.inverseCell;
    const double side = trap.side;
    if (!(x >= 0.0 && y >= 0.0 && x < side && y < side))
        return false;
    return trap.inside[static_cast<std::size_t>(static_cast<int>(y) * trap.side + static_cast<int>(x))] != 0;
}

// The difference type of a pixel while it is small (or its reference
// huge): mantissa and exponent.
struct WideDifference {
    using Delta = FloatExpComplex;
    using Value = FloatExpComplex;  // a pixel's own value Z + d
    using Size = FloatExpReal;      // a squared size

    static Delta Of(const PixelWalk& p) { return p.delta; }
    static Value Plus(const DeepReferenceOrbit& orbit, int m, const Delta& d) { return Add(orbit.Z(m), d); }
    static Size SizeOf(const Delta& d) { return Norm(d); }
    static bool Smaller(const Size& a, const Size& b) { return Less(a, b); }
    static double NormOf(const Value& z)
    {
        double re = 0.0;
        double im = 0.0;
        ToDouble(z, re, im);
        return re * re + im * im;
    }
    static FloatExpReal WideNorm(const Value& z) { return Norm(z); }
    // Differences this small (or references this large) are never looked
    // at for the trap: pixels reach it in doubles.
    static bool Trapped(const Value&, const DeepRenderer::Trap&) { return false; }
    static bool Escaped(const Value& z)
    {
        if (z.exp < 5)
            return false;
        double re = 0.0;
        double im = 0.0;
        ToDouble(z, re, im);
        return re * re + im * im > 10000.0;
    }
    // |z| near 100 has its larger part between 70 and 100.
    static bool NearRadius(const Value& z) { return z.exp == 6 && NearBailout(NormOf(z)); }
    // Anywhere but at the critical orbit's start, whose 0 has no skip.
    static bool MaySkip(const DeepReferenceOrbit& orbit, int m, const Size&, const DeepReferenceOrbit* critical)
    {
        return m != 0 || &orbit != critical;
    }
    static bool Fits(const Size& size, const DeepReferenceOrbit& orbit, int level, int block)
    {
        return Less(size, orbit.SkipRadius2(level, block));
    }
    static constexpr bool kSingleFits = false;
    static FloatExpComplex Wide(const Delta& d) { return d; }
    // d' = 2 Z(m) d + d^2.
    static Delta Step(const DeepReferenceOrbit& orbit, int m, const Delta& d)
    {
        const FloatExpComplex& zm = orbit.Z(m);
        const FloatExpComplex twoZ{zm.re, zm.im, IsZero(zm) ? kZeroExp : zm.exp + 1};
        return Add(Mul(twoZ, d), Sqr(d));
    }
    static void Keep(PixelWalk& p, const Delta& d, bool hugeReference) { KeepWide(p, d, hugeReference); }
};

// The difference type of a pixel in the range of doubles: a pair of them,
// about three times as fast to step.
struct DoubleDifference {
    struct Delta {
        double re;
        double im;
    };
    // The pixel's value with its squared size, which every move needs for
    // the escape test.
    struct Value {
        double re;
        double im;
        double size;
    };
    using Size = double;

    static Delta Of(const PixelWalk& p) { return {p.dr, p.di}; }
    static Value Plus(const DeepReferenceOrbit& orbit, int m, const Delta& d)
    {
        static_assert(DeepReferenceOrbit::kHugeExp <= kLargeExp);
        const double re = orbit.ZRe(m) + d.re;
        const double im = orbit.ZIm(m) + d.im;
        return {re, im, re * re + im * im};
    }
    static Size SizeOf(const Delta& d) { return d.re * d.re + d.im * d.im; }
    static Size SizeOf(const Value& z) { return z.size; }
    static bool Smaller(Size a, Size b) { return a < b; }
    static double NormOf(const Value& z) { return z.size; }
    static FloatExpReal WideNorm(const Value& z) { return {z.size, 0}; }
    static bool Escaped(const Value& z) { return z.size > 10000.0; }
    static bool NearRadius(const Value& z) { return NearBailout(z.size); }
    static bool Trapped(const Value& z, const DeepRenderer::Trap& trap) { return InTrap(trap, z.re, z.im); }
    // A block's radius is never above that of its first step: where the
    // single step may not be skipped, no block may. In doubles that test
    // is cheap enough to save the search for most steps.
    static bool MaySkip(const DeepReferenceOrbit& orbit, int m, Size size, const DeepReferenceOrbit*)
    {
        return size < orbit.SingleRadius2Double(m);
    }
    static bool Fits(Size size, const DeepReferenceOrbit& orbit, int level, int block)
    {
        return size < orbit.SkipRadius2Double(level, block);
    }
    // MaySkip has held the difference against the single step's radius.
    static constexpr bool kSingleFits = true;
    static FloatExpComplex Wide(const Delta& d) { return FromDouble(d.re, d.im); }
    static Delta Step(const DeepReferenceOrbit& orbit, int m, const Delta& d)
    {
        const double ar = orbit.ZRe(m);
        const double ai = orbit.ZIm(m);
        return {2.0 * (ar * d.re - ai * d.im) + (d.re * d.re - d.im * d.im),
                2.0 * (ar * d.im + ai * d.re) + 2.0 * d.re * d.im};
    }
    static void Keep(PixelWalk& p, const Delta& d, bool hugeReference)
    {
        Keep(p, {d.re, d.im, SizeOf(d)}, hugeReference);
    }
    static void Keep(PixelWalk& p, const Value& d, bool hugeReference)
    {
        if (d.size < kSmallNorm || d.size >= kLargeNorm || hugeReference) {
            p.small = true;
            p.delta = FromDouble(d.re, d.im);
        } else {
            p.dr = d.re;
            p.di = d.im;
        }
    }
};

// What every move of a picture's pixels shares.
struct WalkRules {
    const DeepReferenceOrbit* critical;
    int maxIter;
    const DeepRenderer::Trap& trap;
    bool derivative;  // carry |dz/dz0|
};

// The derivative's size squared times factor * 2^factorExp: the size of 2 z
// on a step, of a skip's coefficient on a skip. The mantissa goes back into
// [2^-32, 2^32] when it leaves it, so that no factor a difference of any
// depth brings can take it out of a double's range.
[[gnu::always_inline]] inline void ScaleDerivative(PixelWalk& p, double factor, std::int64_t factorExp)
{
    p.derivative *= factor;
    p.derivativeExp += factorExp;
    if (!(p.derivative >= 0x1p-32 && p.derivative <= 0x1p32) && p.derivative > 0.0 &&
        p.derivative < std::numeric_limits<double>::infinity()) {
        const int e = Exponent(p.derivative);
        p.derivative *= Pow2(-e);
        p.derivativeExp += e;
    }
}

// Whether Z(m) + d lies outside the escape radius, its doubles' |z|^2
// lying within rounding of the bailout: where the reference kept its margin
// there (d then is far finer than Z(m)), the margin decides, and a window
// across the boundary between two escape steps splits as the exact values
// do instead of taking one side whole; elsewhere the doubles' answer
// `rounded` stands. Rare, so kept out of the pixels' loop.
[[gnu::noinline]] bool EscapedByMargin(const DeepReferenceOrbit& orbit, int m, const FloatExpComplex& d, bool rounded)
{
    const FloatExpComplex* margin = orbit.RadiusMargin(m);
    if (margin == nullptr)
        return rounded;
    const FloatExpComplex& zm = orbit.Z(m);
    // 2 Re(conj(Z) d) as the real part of 2 conj(Z) d.
    const FloatExpComplex cross = Mul({zm.re, -zm.im, IsZero(zm) ? kZeroExp : zm.exp + 1}, d);
    const FloatExpReal square = Norm(d);
    const FloatExpComplex excess = Add(Add(*margin, {cross.re, 0.0, cross.exp}), {square.mantissa, 0.0, square.exp});
    return !IsZero(excess) && excess.re > 0.0;
}

template <class Difference>
[[gnu::always_inline]] inline bool EscapedFrom(const DeepReferenceOrbit& orbit, int m,
                                               const typename Difference::Delta& d, const typename Difference::Value& z)
{
    const bool rounded = Difference::Escaped(z);
    if (!Difference::NearRadius(z)) [[likely]]
        return rounded;
    return EscapedByMargin(orbit, m, Difference::Wide(d), rounded);
}

// One move of a pixel whose difference is held as Difference: a step, a
// skip over a block of steps (unless kSkipTables is false), or a move onto
// the critical orbit (which does not count as a step). Returns the escape
// step (1..maxIter), 0 for a pixel that reached the limit inside, or -1 when
// the pixel goes on.
template <class Difference, bool kSkipTables, bool kTrap>
[[gnu::always_inline]] inline int Move(PixelWalk& p, const WalkRules& rules, std::uint64_t& work)
{
    using Delta = typename Difference::Delta;
    const DeepReferenceOrbit& orbit = *p.orbit;
    const int m = p.m;
    const Delta d = Difference::Of(p);
    const typename Difference::Value z = Difference::Plus(orbit, m, d);
    if (p.n > 0 && EscapedFrom<Difference>(orbit, m, d, z)) {
        p.escapeNorm = Difference::NormOf(z);
        return p.n;
    }
    if (kTrap && Difference::Trapped(z, rules.trap))
        return 0;
    if (p.n >= rules.maxIter)
        return 0;
    const typename Difference::Size size = Difference::SizeOf(d);
    // Move onto the critical orbit, whose start 0 makes the difference the
    // pixel's own value: where the pixel is nearer 0 than its reference,
    // where the reference ends, or where the reference is too close to 0 to
    // step from.
    if (&orbit != rules.critical || m != 0) {
        if (m == orbit.Length() - 1 || orbit.Tiny(m) || Difference::Smaller(Difference::SizeOf(z), size)) {
            p.orbit = rules.critical;
            p.m = 0;
            Difference::Keep(p, z, rules.critical->Huge(0));
            return -1;
        }
    }
    ++work;
    if (kSkipTables && Difference::MaySkip(orbit, m, size, rules.critical)) {
        const int level = LongestSkip<Difference::kSingleFits>(
            orbit, m, rules.maxIter - p.n,
            [&size, &orbit](int level, int block) { return Difference::Fits(size, orbit, level, block); });
        if (level >= 0) {
            // A single step's coefficient is 2 Z(m).
            const FloatExpComplex a = level == 0 ? TwoZ(orbit, m) : orbit.SkipAt(level, m >> level)->a;
            if (rules.derivative) {
                const FloatExpReal size = Norm(a);
                ScaleDerivative(p, size.mantissa, size.exp);
            }
            const FloatExpComplex next = Mul(a, Difference::Wide(d));
            p.m += 1 << level;
            p.n += 1 << level;
            KeepWide(p, next, orbit.Huge(p.m));
            return -1;
        }
    }
    if (rules.derivative) {
        // |2 z|^2 = 4 |z|^2.
        const FloatExpReal size = Difference::WideNorm(z);
        ScaleDerivative(p, size.mantissa, size.exp + 2);
    }
    const Delta next = Difference::Step(orbit, m, d);
    ++p.m;
    ++p.n;
    Difference::Keep(p, next, orbit.Huge(p.m));
    return -1;
}

// The move that most moves are, taken on a short path: a plain step in
// doubles. Returns false, having changed nothing, where the pixel needs
// another move (an escape, the limit, a move onto the critical orbit, a
// skip, a special step of its orbit, a difference leaving the range of
// doubles), which Move then takes. The step is the one Move would take,
// operation for operation, so the results do not change.
template <bool kTrap>
[[gnu::always_inline]] inline bool PlainStep(PixelWalk& p, int maxIter, const DeepRenderer::Trap& trap, bool derivative)
{
    const DeepReferenceOrbit::PlainStep& s = p.orbit->Plain(p.m);
    const double dr = p.dr;
    const double di = p.di;
    const double re = s.re + dr;
    const double im = s.im + di;
    const double zSize = re * re + im * im;
    const double dSize = dr * dr + di * di;
    const double nr = 2.0 * (s.re * dr - s.im * di) + (dr * dr - di * di);
    const double ni = 2.0 * (s.re * di + s.im * dr) + 2.0 * dr * di;
    const double nSize = nr * nr + ni * ni;
    const bool other = (p.n > 0 && zSize > kNearBailoutBelow) | (p.n >= maxIter) | (zSize < dSize) |
                       (dSize < s.otherBelow) | (nSize < kSmallNorm) | (nSize >= kLargeNorm);
    if (other || (kTrap && InTrap(trap, re, im)))
        return false;
    if (derivative) {
        // |2 z|^2 = 4 |z|^2, as Move's step.
        ScaleDerivative(p, zSize, 2);
    }
    p.dr = nr;
    p.di = ni;
    ++p.m;
    ++p.n;
    return true;
}

template <bool kSkipTables, bool kTrap>
int Advance(PixelWalk& p, const WalkRules& rules, std::uint64_t& work)
{
    return p.small ? Move<WideDifference, kSkipTables, kTrap>(p, rules, work)
                   : Move<DoubleDifference, kSkipTables, kTrap>(p, rules, work);
}

}  // namespace

bool DeepRenderer::EscapeStepsAt(int rowBegin, int rowEnd, std::span<const double> fx, std::span<const double> fy,
                                 const SampleRecords& out, DeepStats* stats, const std::atomic<bool>* cancel) const
{
    if (!Prepared() || rowEnd <= rowBegin || fx.empty() || fy.empty())
        return true;
    // The switches are looked at once here, not at every step.
    const bool trap = m_bTraps && m_trap.side > 0;
    if (m_bSkipTables)
        return trap ? Walk<true, true>(rowBegin, rowEnd, fx, fy, out, stats, cancel)
                    : Walk<true, false>(rowBegin, rowEnd, fx, fy, out, stats, cancel);
    return trap ? Walk<false, true>(rowBegin, rowEnd, fx, fy, out, stats, cancel)
                : Walk<false, false>(rowBegin, rowEnd, fx, fy, out, stats, cancel);
}

template <bool kSkipTables, bool kTrap>
bool DeepRenderer::Walk(int rowBegin, int rowEnd, std::span<const double> fx, std::span<const double> fy,
                        const SampleRecords& out, DeepStats* stats, const std::atomic<bool>* cancel) const
{
    const WalkRules rules{m_critical.get(), m_nMaxIter, m_trap, out.derivativeLog2 != nullptr};
    // The derivative's records are measured in grid steps: the geometric
    // mean of the two.
    const double log2Step = 0.5 * (static_cast<double>(m_stepExpX) + static_cast<double>(m_stepExpY)) +
                            0.5 * (std::log2(std::fabs(m_stepX)) + std::log2(std::fabs(m_stepY)));
    const long long columns = static_cast<long long>(m_nWidth + 1) * static_cast<long long>(fx.size());
    const long long total = columns * (rowEnd - rowBegin) * static_cast<long long>(fy.size());
    long long next = 0;
    std::uint64_t work = 0;
    std::uint64_t iterations = 0;

    // The start of point `index` of the block, in output order.
    const auto start = [&](long long index, PixelWalk& p) {
        const long long row = index / columns;
        const long long column = index % columns;
        const int j = rowBegin + static_cast<int>(row / static_cast<long long>(fy.size()));
        const double offsetY = fy[static_cast<std::size_t>(row % static_cast<long long>(fy.size()))];
        const int i = static_cast<int>(column / static_cast<long long>(fx.size()));
        const double offsetX = fx[static_cast<std::size_t>(column % static_cast<long long>(fx.size()))];
        const double x = (m_originX + i + offsetX) * m_stepX;
        const double y = (m_originY + j + offsetY) * m_stepY;
        p.orbit = m_main.get();
        p.m = 0;
        p.n = 0;
        p.delta = m_stepExpX == m_stepExpY ? Normalise(x, y, m_stepExpX) : Combine(x, m_stepExpX, y, m_stepExpY);
        p.small = !InDoubleRange(p.delta.exp) || p.orbit->Huge(0);
        if (!p.small)
            ToDouble(p.delta, p.dr, p.di);
        p.index = index;
        p.derivative = 1.0;
        p.derivativeExp = 0;
        p.escapeNorm = 0.0;
    };

    // Four pixels in turn: about a tenth faster than one at a time (measured).
    constexpr int kInFlight = 4;
    PixelWalk walks[kInFlight];
    int open = 0;
    while (open < kInFlight && next < total)
        start(next++, walks[open++]);
    // One pixel near the set may take hundreds of thousands of moves at
    // great depths, so a cancel is looked for every few moves, not only
    // between pixels; rarely enough that the load costs nothing.
    constexpr int kRoundsPerCancelLook = 256;
    int roundsToCancelLook = kRoundsPerCancelLook;
    while (open > 0) {
        if (cancel != nullptr && --roundsToCancelLook == 0) {
            if (cancel->load(std::memory_order_relaxed))
                return false;
            roundsToCancelLook = kRoundsPerCancelLook;
        }
        for (int w = 0; w < open;) {
            // Several pixels advance in turn, so that the processor
            // overlaps their chains of dependent operations.
            if (kSkipTables && !walks[w].small &&
                PlainStep<kTrap>(walks[w], rules.maxIter, rules.trap, rules.derivative)) {
                ++work;
                ++w;
                continue;
            }
            const int k = Advance<kSkipTables, kTrap>(walks[w], rules, work);
            if (k < 0) {
                ++w;
                continue;
            }
            const PixelWalk& done = walks[w];
            out.steps[done.index] = k;
            if (out.escapeNorm != nullptr)
                out.escapeNorm[done.index] = k == 0 ? 0.0 : done.escapeNorm;
            if (out.derivativeLog2 != nullptr) {
                out.derivativeLog2[done.index] =
                    k == 0 ? 0.0
                           : 0.5 * (static_cast<double>(done.derivativeExp) + std::log2(done.derivative)) + log2Step;
            }
            iterations += k == 0 ? static_cast<std::uint64_t>(m_nMaxIter) : static_cast<std::uint64_t>(k);
            if (next < total) {
                start(next++, walks[w]);
                ++w;
            } else {
                walks[w] = walks[--open];
            }
        }
    }
    if (stats) {
        stats->pixels += static_cast<std::uint64_t>(total);
        stats->iterations += iterations;
        stats->steps += work;
    }
    return true;
}

}  // namespace vexmira
