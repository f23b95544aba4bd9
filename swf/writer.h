#pragma once
// Writing plain data back to SWF bytes: the exact inverse of the reader. Bit widths, count forms
// and header forms recorded by the reader are kept; anything built in code gets the smallest
// encoding.

#include "base/result.h"
#include "swf/movie.h"

#include <cstdint>
#include <vector>

namespace swf {

struct WriteOptions {
    // Ignore recorded encodings (bit widths, long headers of short bodies, extended counts) and
    // write the smallest form everywhere.
    bool canonical = false;
};

// Fails when a value cannot be represented (a count above 65535, a string with a zero byte, ...).
[[nodiscard]] engine::Result<std::vector<std::uint8_t>> writeMovie(const Movie& movie,
                                                                   WriteOptions options = {});

// Appends one tag record (header and body) as the given file version writes it.
[[nodiscard]] engine::Result<void> writeTag(const Tag& tag, std::uint8_t version,
                                            std::vector<std::uint8_t>& out,
                                            WriteOptions options = {});

// Just the body of a tag.
[[nodiscard]] engine::Result<std::vector<std::uint8_t>>
encodeTagBody(const Tag& tag, std::uint8_t version, WriteOptions options = {});

} // namespace swf
