#pragma once
// Pixels of the lossless bitmap tags and the alpha plane of DefineBitsJPEG3, inflated with the
// output bounded by the declared size.

#include "base/result.h"
#include "swf/tags.h"

#include <cstdint>
#include <vector>

namespace swf {

struct Image {
    std::uint16_t width = 0, height = 0;
    std::vector<std::uint32_t> argb; // premultiplied 0xAARRGGBB, rows top to bottom, no padding
};

// `withAlpha` is true for DefineBitsLossless2 (RGBA palette, ARGB pixels).
[[nodiscard]] engine::Result<Image> decodeLossless(const DefineBitsLossless& bitmap,
                                                   bool withAlpha);

// One byte per pixel, `pixelCount` of them.
[[nodiscard]] engine::Result<std::vector<std::uint8_t>>
decodeJpegAlpha(const DefineBitsJPEG3& bitmap, std::size_t pixelCount);

} // namespace swf
