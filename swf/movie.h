#pragma once
// A whole movie: the header and the top-level tags in file order (End included; a sprite's
// own tags sit inside its DefineSprite).

#include "swf/records.h"
#include "swf/tags.h"

#include <cstdint>
#include <vector>

namespace swf {

struct Header {
    bool compressed = false; // "CWS" rather than "FWS"
    std::uint8_t version = 7;
    std::uint32_t fileLength = 0;      // as declared (uncompressed length, header included)
    Rect frameSize;                    // twips
    std::uint16_t frameRate = 12 << 8; // 8.8 fixed point
    std::uint16_t frameCount = 1;

    double framesPerSecond() const { return frameRate / 256.0; }
    friend bool operator==(const Header&, const Header&) = default;
};

struct Movie {
    Header header;
    std::vector<Tag> tags;

    friend bool operator==(const Movie&, const Movie&) = default;
};

} // namespace swf
