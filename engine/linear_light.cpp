#include "linear_light.h"

#include <algorithm>
#include <cmath>

namespace vexmira {

namespace {

double SrgbToLinear(double encoded)
{
    return encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
}

}  // namespace

LinearLight::LinearLight()
{
    for (int v = 0; v < 256; ++v)
        m_decode[v] = SrgbToLinear(v / 255.0);
    // Rounding the encoded value to the nearest byte is the same as comparing
    // the light with the light of each half-way value, since the curve rises.
    for (int v = 0; v < 255; ++v)
        m_upper[v] = SrgbToLinear((v + 0.5) / 255.0);
}

std::uint8_t LinearLight::Encode(double light) const
{
    // Counts the half-way values at or below the light, so that light exactly
    // half-way goes to the byte above.
    const auto above = std::upper_bound(m_upper.begin(), m_upper.end(), light);
    return static_cast<std::uint8_t>(above - m_upper.begin());
}

void LinearLight::Add(std::uint32_t colorRef, std::array<double, 3>& sum) const
{
    sum[0] += m_decode[colorRef & 0xFF];
    sum[1] += m_decode[(colorRef >> 8) & 0xFF];
    sum[2] += m_decode[(colorRef >> 16) & 0xFF];
}

std::uint32_t LinearLight::Mean(const std::array<double, 3>& sum, int count) const
{
    const double n = count;
    return std::uint32_t(Encode(sum[0] / n)) | (std::uint32_t(Encode(sum[1] / n)) << 8) |
           (std::uint32_t(Encode(sum[2] / n)) << 16);
}

}  // namespace vexmira
