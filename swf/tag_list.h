#pragma once
// The tag loop shared by the movie and its sprites (internal to the SWF library).

#include "base/result.h"
#include "swf/tags.h"

#include <cstdint>
#include <span>
#include <vector>

namespace swf {

// Reads tag records from `data` until an End tag (kept) or the end of the data, appending them to
// `tags`; a body that does not decode becomes a RawBody. Returns the bytes used, or the error
// that stopped the loop (the tags read so far stay in `tags`).
engine::Result<std::size_t> readTagList(std::span<const std::uint8_t> data, std::uint8_t version,
                                        std::size_t baseOffset, bool inSprite,
                                        std::vector<Tag>& tags);

} // namespace swf
