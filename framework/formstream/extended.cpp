/*
 * Converts between double and the ten-byte extended format: a 64-bit little-endian mantissa, then
 * two bytes holding the sign and a biased 15-bit exponent.
 */
#include "framework/formstream/extended.h"

#include <cmath>
#include <limits>

namespace framework::formstream {

namespace {

constexpr int kExponentBias = 16383;
// Serves both as the mask for the exponent bits and as the exponent marking infinity and NaN.
constexpr int kMaximumExponent = 0x7FFF;
constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;

} // namespace

std::array<std::uint8_t, 10> extendedFromDouble(double value) {
    // signbit also sees the sign of -0.0, which a comparison with zero would miss.
    std::uint16_t signAndExponent = std::signbit(value) ? 0x8000 : 0;
    std::uint64_t mantissa = 0;
    if (std::isnan(value)) {
        signAndExponent |= kMaximumExponent;
        mantissa = kIntegerBit | (kIntegerBit >> 1);
    } else if (std::isinf(value)) {
        signAndExponent |= kMaximumExponent;
        mantissa = kIntegerBit;
    } else if (value != 0) {
        int exponent = 0;
        // value = fraction * 2^exponent with 0.5 <= |fraction| < 1; the extended format keeps the
        // integer bit explicitly, so the 64-bit mantissa is |fraction| * 2^64, exact for a double.
        const double fraction = std::frexp(std::fabs(value), &exponent);
        mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
        // The 1 moves the fraction from [0.5, 1) to [1, 2). For 1.0, frexp gives 0.5 and exponent
        // 1, so the field is 16383 and the mantissa 2^63.
        signAndExponent |= static_cast<std::uint16_t>(exponent - 1 + kExponentBias);
    }
    std::array<std::uint8_t, 10> bytes{};
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<std::uint8_t>(mantissa >> (8 * i));
    bytes[8] = static_cast<std::uint8_t>(signAndExponent);
    bytes[9] = static_cast<std::uint8_t>(signAndExponent >> 8);
    return bytes;
}

double doubleFromExtended(const std::array<std::uint8_t, 10>& bytes) {
    std::uint64_t mantissa = 0;
    for (int i = 7; i >= 0; --i)
        mantissa = mantissa << 8 | bytes[i];
    const int signAndExponent = bytes[8] | bytes[9] << 8;
    const bool negative = (signAndExponent & 0x8000) != 0;
    const int exponent = signAndExponent & kMaximumExponent;
    double magnitude = 0;
    // Shifting out the integer bit leaves zero for infinity. Otherwise the mantissa is a whole
    // number, so 63 is taken off the exponent: 2^63 with field 16383 gives 1.0.
    if (exponent == kMaximumExponent)
        magnitude = (mantissa << 1) == 0 ? std::numeric_limits<double>::infinity()
                                         : std::numeric_limits<double>::quiet_NaN();
    else
        magnitude = std::ldexp(static_cast<double>(mantissa), exponent - kExponentBias - 63);
    return negative ? -magnitude : magnitude;
}

} // namespace framework::formstream
