/*
 * Builds the movie uncompressed in one byte vector: signature, version, a length left zero, the
 * frame header, then each tag in order. The length is filled in once the size is known, and only
 * then is the buffer compressed if the header asks for it.
 */
#include "swf/writer.h"

#include "swf/bit_io.h"
#include "swf/record_codec.h"

#include <zlib.h>

namespace swf {
namespace {

// The first 8 bytes stay uncompressed, so the length in them still counts the uncompressed file.
engine::Result<std::vector<std::uint8_t>> compress(std::vector<std::uint8_t> file) {
    constexpr std::size_t prefix = 8;
    // Goes into zlib as the room available and comes back as the bytes produced, to which the
    // output is then cut.
    uLongf bound = compressBound(static_cast<uLong>(file.size() - prefix));
    std::vector<std::uint8_t> out(prefix + bound);
    std::copy(file.begin(), file.begin() + prefix, out.begin());
    out[0] = 'C';
    if (compress2(out.data() + prefix, &bound, file.data() + prefix,
                  static_cast<uLong>(file.size() - prefix), Z_BEST_COMPRESSION) != Z_OK)
        return engine::makeError("compression failed");
    out.resize(prefix + bound);
    return out;
}

} // namespace

engine::Result<std::vector<std::uint8_t>> writeMovie(const Movie& movie, WriteOptions options) {
    const Header& header = movie.header;
    if (header.compressed && header.version < 6)
        return engine::makeError("compressed files need version 6");
    std::vector<std::uint8_t> file{'F', 'W', 'S', header.version, 0, 0, 0, 0};
    io::Writer out(file);
    codec::writeRect(out, header.frameSize, options.canonical);
    out.u16(header.frameRate);
    out.u16(header.frameCount);
    if (!out.ok()) return engine::makeError("header: " + out.error().message);
    for (const auto& tag : movie.tags)
        ENGINE_TRY(writeTag(tag, header.version, file, options));
    if (file.size() > 0xFFFFFFFFu) return engine::makeError("movie longer than 4 GB");
    auto length = static_cast<std::uint32_t>(file.size());
    // Low byte first: 0x0102 is stored as 02 01 00 00.
    for (int i = 0; i < 4; ++i)
        file[4 + i] = static_cast<std::uint8_t>(length >> (8 * i));
    if (header.compressed) return compress(std::move(file));
    return file;
}

} // namespace swf
