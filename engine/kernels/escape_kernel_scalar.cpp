#include <cstddef>

#include "engine/core/julia_renderer.h"
#include "engine/kernels/escape_kernels.h"

namespace vexmira {

void EscapeKernelScalar(const EscapeBand& band, const SampleRecords& out)
{
    for (int j = 0; j < band.rows; ++j) {
        std::int32_t* row = out.steps + static_cast<std::size_t>(j) * band.columns;
        for (int i = 0; i < band.columns; ++i) {
            row[i] = band.map ? MapEscapeStepReference(band.startX[i], band.startY[j], band.maxIter)
                              : EscapeStepReference(band.startX[i], band.startY[j], band.cx, band.cy, band.maxIter);
        }
    }
}

void EscapeKernelScalarDouble(const EscapeBandDouble& band, const SampleRecords& out)
{
    for (int j = 0; j < band.rows; ++j) {
        std::int32_t* row = out.steps + static_cast<std::size_t>(j) * band.columns;
        for (int i = 0; i < band.columns; ++i) {
            row[i] = band.map
                         ? MapEscapeStepReferenceDouble(band.startX[i], band.startY[j], band.maxIter)
                         : EscapeStepReferenceDouble(band.startX[i], band.startY[j], band.cx, band.cy, band.maxIter);
        }
    }
}

}  // namespace vexmira
