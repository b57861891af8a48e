#include "engine/render/linear_light.h"

#include <algorithm>
#include <cmath>

namespace vexmira {

namespace {

double SrgbToLinear(double encoded)
{
    return encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
}

// Every value of the tables lies in [2^-13, 1] or is 0, so its last bit is
// worth at least 2^-65 and scaling by 2^65 leaves a whole number.
constexpr int kFixedBits = 65;

unsigned __int128 Fixed(double value)
{
    return static_cast<unsigned __int128>(std::ldexp(value, kFixedBits));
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
    for (int v = 0; v < 256; ++v)
        m_decodeFixed[v] = Fixed(m_decode[v]);
    for (int v = 0; v < 255; ++v)
        m_upperFixed[v] = Fixed(m_upper[v]);
}

std::uint8_t LinearLight::Encode(double light) const
{
    // Counts the half-way values at or below the light, so that light exactly
    // half-way goes to the byte above.
    const auto above = std::upper_bound(m_upper.begin(), m_upper.end(), light);
    return static_cast<std::uint8_t>(above - m_upper.begin());
}

void LinearLight::Add(std::uint32_t colorRef, Sum& sum) const
{
    sum[0] += m_decodeFixed[colorRef & 0xFF];
    sum[1] += m_decodeFixed[(colorRef >> 8) & 0xFF];
    sum[2] += m_decodeFixed[(colorRef >> 16) & 0xFF];
}

std::uint32_t LinearLight::Mean(const Sum& sum, int count) const
{
    // The byte is the number of half-way values at or below the mean,
    // compared as sum >= count * half-way value, exactly.
    const auto n = static_cast<unsigned __int128>(count);
    const auto encode = [&](unsigned __int128 channel) {
        const auto above = std::partition_point(m_upperFixed.begin(), m_upperFixed.end(),
                                                [&](unsigned __int128 upper) { return n * upper <= channel; });
        return static_cast<std::uint32_t>(above - m_upperFixed.begin());
    };
    return encode(sum[0]) | (encode(sum[1]) << 8) | (encode(sum[2]) << 16);
}

}  // namespace vexmira
