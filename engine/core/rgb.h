#ifndef VEXMIRA_ENGINE_CORE_RGB_H
#define VEXMIRA_ENGINE_CORE_RGB_H

#include <cstdint>

namespace vexmira {

// One colour as three bytes. ToColorRef() gives the packed 32-bit form
// R + 256*G + 65536*B that pixel sinks and image buffers carry.
struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    constexpr std::uint32_t ToColorRef() const
    {
        return std::uint32_t(r) | (std::uint32_t(g) << 8) | (std::uint32_t(b) << 16);
    }
    static constexpr Rgb FromColorRef(std::uint32_t c)
    {
        return Rgb{std::uint8_t(c & 0xFF), std::uint8_t((c >> 8) & 0xFF), std::uint8_t((c >> 16) & 0xFF)};
    }
    friend constexpr bool operator==(const Rgb&, const Rgb&) = default;
};

}  // namespace vexmira

#endif
