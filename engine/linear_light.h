#ifndef VEXMIRA_ENGINE_LINEAR_LIGHT_H
#define VEXMIRA_ENGINE_LINEAR_LIGHT_H

#include <array>
#include <cstdint>

namespace vexmira {

// sRGB bytes to linear light and back, for averaging colours as light adds
// up: a mean taken on the bytes themselves would make every mixed edge too
// dark.
class LinearLight {
public:
    LinearLight();

    double Decode(std::uint8_t value) const { return m_decode[value]; }
    // The byte whose sRGB value is nearest to the encoded light (halves
    // upwards); light outside 0..1 gives 0 or 255.
    std::uint8_t Encode(double light) const;

    // The mean of count colours (packed R + 256*G + 65536*B) whose linear
    // channels were summed into sum, as a packed colour.
    std::uint32_t Mean(const std::array<double, 3>& sum, int count) const;
    void Add(std::uint32_t colorRef, std::array<double, 3>& sum) const;

private:
    std::array<double, 256> m_decode;
    // m_upper[v]: the light at which the encoded value reaches v + 0.5, where
    // rounding goes from v to v + 1.
    std::array<double, 255> m_upper;
};

}  // namespace vexmira

#endif
