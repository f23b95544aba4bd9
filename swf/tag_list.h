#pragma once
// The tag loop shared by the movie and its sprites (internal to the SWF library).

#include "base/result.h"
#include "swf/tags.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace swf {

// What the tags of one file share while they are read.
struct TagListContext {
    // Keeps the data alive: byte bodies become views into it (none: they are copied).
    const std::shared_ptr<const void>* owner = nullptr;
    std::vector<ShapeRecord>* shapeRecords = nullptr; // scratch for shape records
};

// Reads tag records from `data` until an End tag (kept) or the end of the data, appending them to
// `tags`; a body that does not decode becomes a RawBody. Returns the bytes used, or the error
// that stopped the loop (the tags read so far stay in `tags`).
engine::Result<std::size_t> readTagList(std::span<const std::uint8_t> data, std::uint8_t version,
                                        std::size_t baseOffset, bool inSprite,
                                        std::vector<Tag>& tags,
                                        const TagListContext& context = {});

} // namespace swf
