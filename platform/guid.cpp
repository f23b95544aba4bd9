/*
 * Converts a Guid to and from its braced text form. Parsing checks the length and punctuation
 * first, then reads hex fields at fixed offsets, and one bad digit makes the whole result empty.
 */
#include "platform/guid.h"

#include <cstdio>

namespace platform {
namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads `digits` hex digits at `at`; empty when any is not a digit.
std::optional<std::uint32_t> readHex(std::string_view text, std::size_t at, int digits) {
    std::uint32_t value = 0;
    for (int i = 0; i < digits; ++i) {
        int digit = hexDigit(text[at + static_cast<std::size_t>(i)]);
        if (digit < 0) return std::nullopt;
        // Each digit moves the earlier ones up four bits: "1F" gives 1, then 16 + 15 = 31. Eight
        // digits exactly fill the 32 bits.
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    return value;
}

} // namespace

std::optional<Guid> Guid::parse(std::string_view text) {
    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
    if (text.size() != 38 || text.front() != '{' || text.back() != '}') return std::nullopt;
    // The length is known to be 38 here, so these positions and the offsets below stay inside the
    // text.
    for (std::size_t dash : {9u, 14u, 19u, 24u})
        if (text[dash] != '-') return std::nullopt;

    auto d1 = readHex(text, 1, 8);
    auto d2 = readHex(text, 10, 4);
    auto d3 = readHex(text, 15, 4);
    if (!d1 || !d2 || !d3) return std::nullopt;
    Guid guid;
    guid.data1 = *d1;
    guid.data2 = static_cast<std::uint16_t>(*d2);
    guid.data3 = static_cast<std::uint16_t>(*d3);
    // The step from 22 to 25 passes over the dash at 24.
    static constexpr std::size_t byteOffsets[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (std::size_t i = 0; i < 8; ++i) {
        auto byte = readHex(text, byteOffsets[i], 2);
        if (!byte) return std::nullopt;
        guid.data4[i] = static_cast<std::uint8_t>(*byte);
    }
    return guid;
}

std::string Guid::toString() const {
    // The braced form's 38 characters and the terminating null.
    char text[39];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(data1), data2, data3, data4[0], data4[1], data4[2],
                  data4[3], data4[4], data4[5], data4[6], data4[7]);
    return text;
}

} // namespace platform
