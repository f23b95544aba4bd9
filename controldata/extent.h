#pragma once
// Sizes between screen pixels and HIMETRIC units (hundredths of a millimetre), rounded to the
// nearest whole unit: 447 pixels at 96 per inch are 11827, not the truncated 11826.

#include <cstdint>

namespace controldata {

std::int32_t pixelsToHimetric(std::int32_t pixels, std::int32_t pixelsPerInch);
std::int32_t himetricToPixels(std::int32_t himetric, std::int32_t pixelsPerInch);

} // namespace controldata
