/*
 * Turns the zlib streams of lossless bitmaps and of a JPEG's separate alpha plane into plain
 * arrays. Both entry points bound the claimed size before they allocate, then let zlib write into
 * a buffer of just that size. Palette and 15-bit images go through a temporary buffer and are
 * unpacked row by row, while 32-bit pixels are inflated into the image itself. Failures come back
 * as engine errors, and no state is kept between calls.
 */
#include "swf/bitmap.h"

#include <span>
#include <zlib.h>

namespace swf {
namespace {

// Inflates exactly `expected` bytes (more is ignored, less is an error), so the output never
// exceeds what the dimensions justify.
engine::Result<void> inflateInto(std::span<const std::uint8_t> data, std::span<std::uint8_t> out) {
    const std::size_t expected = out.size();
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return engine::makeError("cannot start decompression");
    // zlib declares next_in without const by default; inflate reads through it but does not write.
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    // The byte count decides about success, and the status only picks the message: a stream with
    // more data than fits stops without Z_STREAM_END and still counts. Empty output skips inflate,
    // since its pointer may be null.
    int status = expected ? inflate(&stream, Z_FINISH) : Z_STREAM_END;
    std::size_t produced = expected - stream.avail_out;
    inflateEnd(&stream);
    if (produced < expected)
        return engine::makeError(status == Z_DATA_ERROR ? "bitmap data is damaged"
                                                        : "bitmap data is shorter than its size");
    return {};
}

// Deflate cannot expand data by more than about 1032 to 1: a size beyond that is a lie, and
// allocating for it would let a few bytes claim gigabytes.
bool plausible(std::span<const std::uint8_t> data, std::size_t expected) {
    // Integer division leaves slack for small sizes: 1031 / 1032 is 0, so even empty data passes
    // here and inflateInto then reports it.
    return expected / 1032 <= data.size();
}

engine::Result<std::vector<std::uint8_t>> inflateExactly(std::span<const std::uint8_t> data,
                                                         std::size_t expected) {
    if (!plausible(data, expected))
        return engine::makeError("bitmap data is too short for its size");
    std::vector<std::uint8_t> out(expected);
    ENGINE_TRY(inflateInto(data, out));
    return out;
}

std::uint32_t premultiplied(std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return std::uint32_t(a) << 24 | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | b;
}

// Pixel data larger than this is refused: 8192 x 8192 is beyond any bitmap a player up to
// version 7 would show.
constexpr std::size_t maxPixels = std::size_t(8192) * 8192;

} // namespace

engine::Result<Image> decodeLossless(const DefineBitsLossless& bitmap, bool withAlpha) {
    Image image;
    image.width = bitmap.width;
    image.height = bitmap.height;
    std::size_t pixels = std::size_t(bitmap.width) * bitmap.height;
    if (pixels > maxPixels) return engine::makeError("bitmap is too large");
    std::size_t w = bitmap.width, h = bitmap.height;
    // Needed before the resize, which comes ahead of inflateExactly's own check. Each format
    // stores at least one byte per pixel, so the pixel count is a lower bound for the inflated
    // size.
    if (pixels / 1032 > bitmap.zlibData.size())
        return engine::makeError("bitmap data is too short for its size");
    image.argb.resize(pixels);
    switch (bitmap.format) {
    case LosslessFormat::ColorMapped8: {
        // The palette comes first, then the rows, each padded to 4 bytes: 5 pixels take (5 + 3) &
        // ~3 = 8. The count is stored minus one so that one byte can say 256.
        std::size_t colors = std::size_t(bitmap.colorTableSizeMinusOne) + 1;
        std::size_t entry = withAlpha ? 4 : 3;
        std::size_t stride = (w + 3) & ~std::size_t(3);
        ENGINE_TRY_ASSIGN(auto data, inflateExactly(bitmap.zlibData, colors * entry + stride * h));
        for (std::size_t y = 0; y < h; ++y)
            for (std::size_t x = 0; x < w; ++x) {
                std::size_t index = data[colors * entry + y * stride + x];
                std::uint32_t color = 0;
                // An index past the palette gives 0, transparent black; without the test it would
                // read row bytes as a color.
                if (index < colors) {
                    const std::uint8_t* c = &data[index * entry];
                    color = withAlpha ? premultiplied(c[3], c[0], c[1], c[2])
                                      : premultiplied(255, c[0], c[1], c[2]);
                }
                image.argb[y * w + x] = color;
            }
        break;
    }
    case LosslessFormat::Rgb15: {
        if (withAlpha) return engine::makeError("15-bit pixels have no alpha");
        std::size_t stride = (w * 2 + 3) & ~std::size_t(3);
        ENGINE_TRY_ASSIGN(auto data, inflateExactly(bitmap.zlibData, stride * h));
        for (std::size_t y = 0; y < h; ++y)
            for (std::size_t x = 0; x < w; ++x) {
                // High byte first, with 5 bits per channel below an unused top bit.
                unsigned pixel = data[y * stride + x * 2] << 8 | data[y * stride + x * 2 + 1];
                auto channel = [](unsigned v) {
                    // Repeating the top bits at the bottom spreads 0..31 over 0..255: 16 gives 128
                    // | 4 = 132, and 31 gives 248 | 7 = 255.
                    return static_cast<std::uint8_t>(v << 3 | v >> 2);
                };
                image.argb[y * w + x] = premultiplied(
                    255, channel(pixel >> 10 & 31), channel(pixel >> 5 & 31), channel(pixel & 31));
            }
        break;
    }
    case LosslessFormat::Rgb32: {
        // Inflated straight into the pixels and converted in place (each pixel is read before
        // it is written), so a large bitmap needs its memory once.
        auto* bytes = reinterpret_cast<std::uint8_t*>(image.argb.data());
        ENGINE_TRY(inflateInto(bitmap.zlibData, {bytes, pixels * 4}));
        for (std::size_t i = 0; i < pixels; ++i) {
            const std::uint8_t p[4] = {bytes[i * 4], bytes[i * 4 + 1], bytes[i * 4 + 2],
                                       bytes[i * 4 + 3]};
            // Without alpha the first of the four bytes is ignored and the pixel is opaque.
            image.argb[i] = withAlpha ? premultiplied(p[0], p[1], p[2], p[3])
                                      : premultiplied(255, p[1], p[2], p[3]);
        }
        break;
    }
    default:
        return engine::makeError("unknown lossless bitmap format");
    }
    return image;
}

engine::Result<std::vector<std::uint8_t>> decodeJpegAlpha(const DefineBitsJPEG3& bitmap,
                                                          std::size_t pixelCount) {
    if (pixelCount > maxPixels) return engine::makeError("bitmap is too large");
    return inflateExactly(bitmap.alpha, pixelCount);
}

} // namespace swf
