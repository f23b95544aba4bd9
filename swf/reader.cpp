/*
 * Turns the bytes of a SWF file into a Movie, either strictly or keeping whatever was decoded
 * before an error. The shared-pointer form of readMoviePartially does the work and the other entry
 * points go through it: it checks the signature, inflates a "CWS" file into "FWS" form, decodes
 * the header fields and hands the rest to readTagList. Both kinds of file thus share one decoding
 * path, and error offsets after inflation count in uncompressed bytes. The decoded buffer travels
 * along as a shared owner, because tags point into it.
 */
#include "swf/reader.h"

#include "swf/bit_io.h"
#include "swf/record_codec.h"
#include "swf/tag_list.h"

#include <string>
#include <zlib.h>

namespace swf {
namespace {

constexpr std::size_t headerPrefix = 8; // signature, version, file length

struct FileStart {
    Header header;
    std::vector<std::uint8_t> inflated; // the whole file in "FWS" form, for "CWS" files
};

// Indexes the prefix bytes directly, so the size test has to come before anything else.
engine::Result<FileStart> readFileStart(std::span<const std::uint8_t> file) {
    if (file.size() < headerPrefix) return engine::makeError("file shorter than its header", 0);
    bool compressed = file[0] == 'C';
    if ((file[0] != 'F' && !compressed) || file[1] != 'W' || file[2] != 'S')
        return engine::makeError("not a SWF file (signature is not FWS or CWS)", 0);
    // Compression came with version 6; an older version byte on a compressed file is damage,
    // and the writer could not give the file back.
    if (compressed && file[3] < 6) return engine::makeError("compressed files need version 6", 3);
    FileStart start;
    start.header.compressed = compressed;
    start.header.version = file[3];
    // Little-endian, built byte by byte so that host order does not matter: 10 02 00 00 gives
    // 0x210, or 528. Each byte is widened to unsigned first, since shifting a promoted int by 24
    // could reach its sign bit.
    start.header.fileLength = std::uint32_t(file[4]) | std::uint32_t(file[5]) << 8 |
                              std::uint32_t(file[6]) << 16 | std::uint32_t(file[7]) << 24;
    if (compressed) {
        ENGINE_TRY_ASSIGN(start.inflated, inflateMovie(file));
    }
    return start;
}

} // namespace

// On success the result has exactly the declared length: the loop cannot grow past it and a
// shorter result is an error. A declared length of 8 skips the loop and returns the prefix alone.
engine::Result<std::vector<std::uint8_t>> inflateMovie(std::span<const std::uint8_t> file) {
    if (file.size() < headerPrefix || file[0] != 'C')
        return engine::makeError("not a compressed SWF file", 0);
    std::uint32_t declared = std::uint32_t(file[4]) | std::uint32_t(file[5]) << 8 |
                             std::uint32_t(file[6]) << 16 | std::uint32_t(file[7]) << 24;
    if (declared < headerPrefix) return engine::makeError("declared file length is too small", 4);
    if (declared > maxInflatedMovieBytes)
        return engine::makeError(
            "declared file length " + std::to_string(declared) + " passes the limit of " +
                std::to_string(maxInflatedMovieBytes >> 20) + " MB for a compressed movie",
            4);

    // The prefix is not part of the compressed stream, so it is copied, and changing its first
    // byte makes the result an "FWS" file.
    std::vector<std::uint8_t> out(file.begin(), file.begin() + headerPrefix);
    out[0] = 'F';
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return engine::makeError("cannot start decompression");
    stream.next_in = const_cast<Bytef*>(file.data() + headerPrefix);
    stream.avail_in = static_cast<uInt>(file.size() - headerPrefix);
    // Grow with what actually comes out, never past the declared length: a small file cannot
    // make us reserve gigabytes by declaring them.
    std::size_t limit = declared;
    int status = Z_OK;
    while (status == Z_OK && out.size() < limit) {
        // With 100000 bytes declared, the first chunk is 65536 bytes and the second the remaining
        // 34456.
        std::size_t chunk = std::min<std::size_t>(limit - out.size(), 1 << 16);
        std::size_t before = out.size();
        out.resize(before + chunk);
        stream.next_out = out.data() + before;
        stream.avail_out = static_cast<uInt>(chunk);
        status = inflate(&stream, Z_NO_FLUSH);
        // avail_out counts the bytes inflate left unused, so this trims the vector back to real
        // output.
        out.resize(before + (chunk - stream.avail_out));
        if (status == Z_BUF_ERROR && stream.avail_in == 0) break;
    }
    // Ends the stream before the checks so that the error returns below do not leak it; total_in
    // stays readable.
    inflateEnd(&stream);
    // Z_BUF_ERROR passes here because it means the input ran out, which the next test reports as
    // missing data.
    if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
        return engine::makeError("compressed data is damaged", headerPrefix + stream.total_in);
    if (out.size() < declared)
        return engine::makeError("compressed data ends before the declared length",
                                 headerPrefix + stream.total_in);
    return out;
}

PartialMovie readMoviePartially(std::shared_ptr<const std::vector<std::uint8_t>> file) {
    PartialMovie result;
    // A null pointer is treated as an empty file and ends in the "shorter than its header" error.
    if (!file) file = std::make_shared<const std::vector<std::uint8_t>>();
    auto start = readFileStart(*file);
    if (!start.ok()) {
        result.error = start.error();
        return result;
    }
    // From here on a failure still hands back the header fields known so far.
    result.movie.header = start->header;
    // The decoded tags view their byte data in the (inflated) file and share its ownership.
    std::shared_ptr<const void> owner = std::move(file);
    std::span<const std::uint8_t> data;
    if (start->header.compressed) {
        auto inflated =
            std::make_shared<const std::vector<std::uint8_t>>(std::move(start->inflated));
        // The span is taken before the move empties the pointer; the vector itself stays where it
        // is on the heap.
        data = *inflated;
        owner = std::move(inflated);
    } else {
        data = *static_cast<const std::vector<std::uint8_t>*>(owner.get());
    }
    io::Reader in(data);
    in.take(headerPrefix);
    Header& header = result.movie.header;
    header.frameSize = codec::readRect(in);
    header.frameRate = in.u16();
    header.frameCount = in.u16();
    if (!in.ok()) {
        result.error = engine::makeError("header: " + in.error().message, in.error().offset);
        return result;
    }
    // The rectangle has a variable size, so the tags have no fixed start: a 9-byte rectangle puts
    // them at 8 + 9 + 2 + 2 = 21.
    std::size_t tagsAt = in.position();
    std::vector<ShapeRecord> shapeRecords;
    TagListContext context{&owner, &shapeRecords};
    auto read = readTagList(data.subspan(tagsAt), header.version, tagsAt, false,
                            result.movie.tags, context);
    if (!read.ok()) {
        result.error = read.error();
        return result;
    }
    // The tags stay in the result; only the error is added.
    if (result.movie.tags.empty() || result.movie.tags.back().code != 0)
        result.error = engine::makeError("file ends without an End tag", data.size());
    return result;
}

PartialMovie readMoviePartially(std::span<const std::uint8_t> file) {
    return readMoviePartially(
        std::make_shared<const std::vector<std::uint8_t>>(file.begin(), file.end()));
}

// Strict form: an error discards the partly filled movie.
engine::Result<Movie> readMovie(std::shared_ptr<const std::vector<std::uint8_t>> file) {
    auto partial = readMoviePartially(std::move(file));
    if (partial.error) return *partial.error;
    return std::move(partial.movie);
}

engine::Result<Movie> readMovie(std::span<const std::uint8_t> file) {
    auto partial = readMoviePartially(file);
    if (partial.error) return *partial.error;
    return std::move(partial.movie);
}

} // namespace swf
