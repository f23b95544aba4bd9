#pragma once
// Reading SWF files (versions 1 to 7, "FWS" or "CWS") into plain data. Every count and length is
// checked against what is left; a tag whose body does not decode is kept as a RawBody.

#include "base/result.h"
#include "swf/movie.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace swf {

// The whole file, or an error naming the tag and byte offset where it went wrong. Byte data in
// the tags (actions, images, sounds) views the file rather than copying it, so the movie keeps
// the file alive: a span is copied once for that, a shared file is kept as it is.
[[nodiscard]] engine::Result<Movie> readMovie(std::span<const std::uint8_t> file);
[[nodiscard]] engine::Result<Movie> readMovie(std::shared_ptr<const std::vector<std::uint8_t>> file);

// What could be read of a damaged file: the header and the tags that were whole, and the error
// that stopped the reading (none for a whole file).
struct PartialMovie {
    Movie movie;
    std::optional<engine::Error> error;
};
PartialMovie readMoviePartially(std::span<const std::uint8_t> file);
PartialMovie readMoviePartially(std::shared_ptr<const std::vector<std::uint8_t>> file);

// One whole tag record (header and body) as the given file version reads it.
[[nodiscard]] engine::Result<Tag> readTag(std::span<const std::uint8_t> record,
                                          std::uint8_t version);

// Decodes one body; fails instead of falling back to RawBody.
[[nodiscard]] engine::Result<TagBody>
decodeTagBody(std::uint16_t code, std::span<const std::uint8_t> body, std::uint8_t version);

// Where each tag record sits, without decoding bodies (sprites are not entered).
struct TagLocation {
    std::uint16_t code = 0;
    bool longHeader = false;
    std::uint32_t offset = 0; // of the record header
    std::uint32_t bodyOffset = 0;
    std::uint32_t length = 0; // of the body
};
[[nodiscard]] engine::Result<std::vector<TagLocation>>
scanTags(std::span<const std::uint8_t> tagData, std::uint32_t baseOffset = 0);

// The largest movie a "CWS" file may inflate to. Real movies of versions up to 7 stay far below
// it; a file that declares more is refused before anything is inflated, so a few megabytes of
// zeros cannot claim gigabytes.
inline constexpr std::uint32_t maxInflatedMovieBytes = std::uint32_t(256) << 20;

// The uncompressed file ("FWS" form) for a "CWS" file, bounded by its declared length (which
// must be at most maxInflatedMovieBytes).
[[nodiscard]] engine::Result<std::vector<std::uint8_t>>
inflateMovie(std::span<const std::uint8_t> file);

} // namespace swf
