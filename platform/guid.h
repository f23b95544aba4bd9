#pragma once
// Class and interface identifiers: 128-bit values written in the braced registry form
// "{D27CDB6E-AE6D-11CF-96B8-444553540000}".

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};

    // Accepts exactly the braced form, hexadecimal digits in either case; anything else is empty.
    static std::optional<Guid> parse(std::string_view text);
    // The braced form with upper-case digits.
    std::string toString() const;

    friend constexpr bool operator==(const Guid&, const Guid&) = default;
};

inline constexpr Guid IID_NULL{};

} // namespace platform
