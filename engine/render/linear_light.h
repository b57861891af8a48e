#ifndef VEXMIRA_ENGINE_RENDER_LINEAR_LIGHT_H
#define VEXMIRA_ENGINE_RENDER_LINEAR_LIGHT_H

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

    // Sums of linear channels, kept exact: every decoded value is a whole
    // multiple of 2^-65, so that a mean exactly half-way between two bytes
    // is seen as such and goes up, as Encode's rule says. A rounded sum of
    // doubles could fall just below the half-way value.
    using Sum = std::array<unsigned __int128, 3>;

    // The mean of count colours (packed R + 256*G + 65536*B) whose linear
    // channels were summed into sum, as a packed colour.
    std::uint32_t Mean(const Sum& sum, int count) const;
    void Add(std::uint32_t colorRef, Sum& sum) const;

private:
    std::array<double, 256> m_decode;
    // m_upper[v]: the light at which the encoded value reaches v + 0.5, where
    // rounding goes from v to v + 1.
    std::array<double, 255> m_upper;
    // The same values times 2^65, exact.
    std::array<unsigned __int128, 256> m_decodeFixed;
    std::array<unsigned __int128, 255> m_upperFixed;
};

}  // namespace vexmira

#endif
