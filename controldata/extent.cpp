#include "controldata/extent.h"

#include <algorithm>
#include <limits>

namespace controldata {

namespace {

constexpr std::int64_t kHimetricPerInch = 2540;

// Rounds numerator / denominator to the nearest integer, halves away from zero, and keeps the
// result inside 32 bits (a tiny pixels-per-inch could otherwise overflow it).
std::int32_t roundedQuotient(std::int64_t numerator, std::int64_t denominator) {
    if (denominator <= 0) return 0;
    const std::int64_t half = denominator / 2;
    const std::int64_t quotient =
        numerator >= 0 ? (numerator + half) / denominator : -((-numerator + half) / denominator);
    constexpr std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t highest = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(quotient, lowest, highest));
}

} // namespace

std::int32_t pixelsToHimetric(std::int32_t pixels, std::int32_t pixelsPerInch) {
    return roundedQuotient(std::int64_t{pixels} * kHimetricPerInch, pixelsPerInch);
}

std::int32_t himetricToPixels(std::int32_t himetric, std::int32_t pixelsPerInch) {
    return roundedQuotient(std::int64_t{himetric} * pixelsPerInch, kHimetricPerInch);
}

} // namespace controldata
