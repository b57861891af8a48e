#ifndef VEXMIRA_ENGINE_DEEP_DEEP_MAP_RENDERER_H
#define VEXMIRA_ENGINE_DEEP_DEEP_MAP_RENDERER_H

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/core/sample_record.h"
#include "engine/deep/deep_renderer.h"
#include "engine/view/plane.h"

namespace vexmira {

class DeepMapOrbit;

// Escape steps of grid points of a deep view of the Mandelbrot set (the map
// of the constants: each point is its own c, its orbit starts at 0), by
// perturbation around one reference orbit from the window's centre computed
// in MPFR. A pixel c = C + dc follows d' = 2 Z d + d^2 + dc; when it comes
// closer to 0 than to its reference (|Z + d| < |d|), or the reference ends,
// it goes on from the reference's start with d = Z + d, as every orbit of
// the map starts at 0: one reference serves the whole picture. Blocks of
// steps are skipped through tables of merged linear steps d -> A d + B dc,
// and differences are held as mantissa and exponent, so no depth underflows.
// The view's C is not used. The interface is DeepRenderer's.
class DeepMapRenderer {
public:
    DeepMapRenderer();
    ~DeepMapRenderer();
    DeepMapRenderer(const DeepMapRenderer&) = delete;
    DeepMapRenderer& operator=(const DeepMapRenderer&) = delete;

    // As DeepRenderer::Prepare: the view's numbers must be decimals (C's
    // too, though it is not used), the window neither empty nor reversed.
    bool Prepare(const DeepView& view, int width, int height, int maxIter, std::string* error,
                 const std::atomic<bool>* cancel = nullptr, const OrbitProgress* progress = nullptr);

    bool Prepared() const { return m_orbit != nullptr; }
    int MaxIter() const { return m_nMaxIter; }
    long PrecisionBits() const { return m_nBits; }
    double ReferenceSeconds() const { return m_referenceSeconds; }

    // As DeepRenderer's: off takes every step one by one.
    void SetSkipTables(bool on) { m_bSkipTables = on; }

    // As DeepRenderer::EscapeStepsAt (EscapeSteps is fx = fy = {0}).
    bool EscapeStepsAt(int rowBegin, int rowEnd, std::span<const double> fx, std::span<const double> fy,
                       const SampleRecords& out, DeepStats* stats, const std::atomic<bool>* cancel = nullptr) const;
    bool EscapeSteps(int rowBegin, int rowEnd, const SampleRecords& out, DeepStats* stats,
                     const std::atomic<bool>* cancel = nullptr) const;

private:
    template <bool kSkipTables>
    bool Walk(int rowBegin, int rowEnd, std::span<const double> fx, std::span<const double> fy,
              const SampleRecords& out, DeepStats* stats, const std::atomic<bool>* cancel) const;

    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nMaxIter = 0;
    long m_nBits = 0;
    double m_referenceSeconds = 0.0;
    bool m_bSkipTables = true;
    // Offset of grid point (0, 0) from the reference in grid steps, and the
    // grid steps as mantissa * 2^m_stepExp.
    double m_originX = 0.0;
    double m_originY = 0.0;
    double m_stepX = 0.0;
    double m_stepY = 0.0;
    std::int64_t m_stepExp = 0;
    std::unique_ptr<DeepMapOrbit> m_orbit;
};

}  // namespace vexmira

#endif
