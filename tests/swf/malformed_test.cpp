// Damaged and hostile files: each gives a clear error with a byte offset, or a partial movie, and
// never more memory than the input justifies.

#include "swf/reader.h"
#include "swf/writer.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Gives 13 bytes: signature and version (4), length (4), stage rectangle (1), frame rate (2) and
// frame count (2). Tags therefore start at offset 13, and the offsets expected in the tests are
// counted from there. The length is little-endian and defaults to 0, which several tests leave as
// it is. The rate is 8.8 fixed point, so the bytes 00 0C mean 12.
Bytes header(std::uint32_t length = 0) {
    // FWS version 7, stage rect with zero bits (one byte), 12 fps, 1 frame.
    return {'F',
            'W',
            'S',
            7,
            std::uint8_t(length),
            std::uint8_t(length >> 8),
            std::uint8_t(length >> 16),
            std::uint8_t(length >> 24),
            0x00,
            0x00,
            0x0C,
            0x01,
            0x00};
}

// The first argument is a copy on purpose: shared constants such as showFrame can be passed in and
// stay unchanged.
Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The declared length is written as given and never checked against the payload, so a test can
// state a wrong one. The payload must leave out the first 8 header bytes, which are stored
// uncompressed here, while an honest declared length counts them.
Bytes compressed(std::uint32_t declared, const Bytes& payload) {
    Bytes out{'C',
              'W',
              'S',
              7,
              std::uint8_t(declared),
              std::uint8_t(declared >> 8),
              std::uint8_t(declared >> 16),
              std::uint8_t(declared >> 24)};
    // compressBound gives the worst case for the buffer; compress2 then overwrites the size with
    // the bytes really used, and the buffer is cut to that.
    uLongf size = compressBound(static_cast<uLong>(payload.size()));
    Bytes packed(size);
    compress2(packed.data(), &size, payload.data(), static_cast<uLong>(payload.size()), 9);
    packed.resize(size);
    return concat(out, packed);
}

// A short record header is 16 bits, little-endian, holding code * 64 + length: 0x0040 is code 1
// with no body, and 0x0000 is code 0 with no body.
const Bytes showFrame{0x40, 0x00};
const Bytes end{0x00, 0x00};

TEST(SwfMalformed, DamagedFilesNameWhatAndWhere) {
    struct Case {
        const char* name;
        Bytes file;
        const char* message;
        std::size_t offset;
        std::size_t wholeTags;
    };
    // Offset 15 is the 13-byte header plus one ShowFrame, the place where the broken record
    // starts. In the long-tag case 0x00BF is code 2 with length 63, the mark for a 32-bit length
    // that follows; it says 100 bytes and one is there. In the rectangle case 0xF8 asks for 31
    // bits per field, 129 bits in all, and only 16 are present.
    const Case cases[] = {
        {"not a SWF", {'G', 'I', 'F', '8', '9', 'a', 0, 0}, "signature", 0, 0},
        {"shorter than the header", {'F', 'W', 'S'}, "shorter", 0, 0},
        {"compressed below version 6", {'C', 'W', 'S', 5, 8, 0, 0, 0, 0x78, 0x9C}, "need version 6",
         3, 0},
        {"stage rectangle cut off", {'F', 'W', 'S', 7, 0, 0, 0, 0, 0xF8, 0x00}, "header", 8, 0},
        {"tag longer than the file",
         concat(concat(header(), showFrame), {0xBF, 0x00, 0x64, 0, 0, 0, 1}),
         "DefineShape (tag 2) runs past the end", 15, 1},
        {"half a tag header", concat(concat(header(), showFrame), {0x40}), "truncated tag header",
         15, 1},
        {"no End tag", concat(header(), showFrame), "without an End tag", 15, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The strict reader returns an error and no movie; the partial one below returns the same
        // damage as an error next to the tags that were complete before it, here at most the one
        // ShowFrame.
        auto strict = swf::readMovie(c.file);
        ASSERT_FALSE(strict.ok());
        EXPECT_NE(strict.error().message.find(c.message), std::string::npos)
            << strict.error().message;
        EXPECT_EQ(strict.error().offset, c.offset);
        auto partial = swf::readMoviePartially(c.file);
        ASSERT_TRUE(partial.error);
        EXPECT_EQ(partial.movie.tags.size(), c.wholeTags);
    }
}

TEST(SwfMalformed, HostileBodiesStayRawAndTheRestReads) {
    const Bytes bodies[] = {
        {0xBF, 0x0E, 0x05, 0x00, 0x00, 0x00, 0xFF, 0xFF, 'a', 0x00,
         0x00},                                                       // 65535 exports, one there
        {0xC5, 0x02, 0x01, 0x00, 0x00, 0x00, 0x28},                   // text with 40-bit glyphs
        {0x84, 0x02, 0x01, 0x00, 0x03, 0x00},                         // DefineFont, odd offset
        {0x08, 0x09, 0x01, 0x00, 0x01, 0x00, 0x08, 0x00, 0x00, 0x00}, // nested sprite in a sprite
    };
    for (const auto& body : bodies) {
        auto file = concat(concat(concat(header(), body), showFrame), end);
        // Only the low length byte is patched, which is enough because these files are far shorter
        // than 256 bytes.
        file[4] = static_cast<std::uint8_t>(file.size());
        auto movie = swf::readMovie(file);
        ASSERT_TRUE(movie.ok()) << movie.error().describe();
        // The reader must step over the bad body by its declared length, so the ShowFrame and End
        // after it are still found.
        ASSERT_EQ(movie->tags.size(), 3u);
        auto* raw = movie->tags[0].as<swf::RawBody>();
        if (movie->tags[0].code == static_cast<std::uint16_t>(swf::TagCode::DefineSprite)) {
            ASSERT_TRUE(raw) << "the sprite holds a sprite definition";
        } else {
            ASSERT_TRUE(raw);
        }
        // The reason for keeping a body raw is stored with it, so callers can tell a failed decode
        // from a kind that is simply not decoded.
        EXPECT_FALSE(raw->error.empty());
        EXPECT_EQ(swf::writeMovie(*movie).value(), file) << "kept bodies write back unchanged";
    }
}

TEST(SwfMalformed, NestedSpriteDefinitionIsKeptRawInsideItsSprite) {
    // Sprite 1 holding a DefineSprite record (sprite 2 with just End) and End.
    const Bytes inner{0xC6, 0x09, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00};
    Bytes outer{0xCF, 0x09, 0x01, 0x00, 0x01, 0x00};
    // Writes the real body length into the short header: 4 bytes of id and frame count, 8 of the
    // inner record and 2 for End make 14, so the byte becomes 0xCE. 0xC0 holds the two lowest bits
    // of code 39. This works only while the length stays below 63, which marks the long form.
    outer[0] = static_cast<std::uint8_t>(0xC0 | (4 + inner.size() + 2));
    auto sprite = concat(concat(outer, inner), end);
    auto movie = swf::readMovie(concat(concat(header(), sprite), end));
    ASSERT_TRUE(movie.ok()) << movie.error().describe();
    auto* outerSprite = movie->tags[0].as<swf::DefineSprite>();
    ASSERT_TRUE(outerSprite);
    // Only the inner definition is refused. The outer sprite still decodes and keeps two tags, the
    // raw one and its End.
    ASSERT_EQ(outerSprite->tags.size(), 2u);
    EXPECT_TRUE(outerSprite->tags[0].as<swf::RawBody>());
}

TEST(SwfMalformed, CompressionIsBoundedByTheDeclaredLength) {
    Bytes body = concat(concat(header(), showFrame), end);
    Bytes tail(8, 0);
    std::copy(body.begin() + 8, body.end(), tail.begin());
    // Drops the 8 header bytes, because compressed() writes its own in front of the packed data.
    Bytes payload(body.begin() + 8, body.end());
    payload.resize(10 * 1024 * 1024, 0); // a bomb: 10 MB of zeros after the movie

    // The header declares 17 bytes (13 of header, 2 of ShowFrame, 2 of End) while the stream would
    // inflate to 10 MB.
    auto bomb = compressed(static_cast<std::uint32_t>(body.size()), payload);
    ASSERT_LT(bomb.size(), 20000u);
    auto inflated = swf::inflateMovie(bomb);
    ASSERT_TRUE(inflated.ok()) << inflated.error().describe();
    EXPECT_EQ(inflated->size(), body.size()) << "never more than the header declares";
    EXPECT_TRUE(swf::readMovie(bomb).ok());

    // The opposite case: the largest length still allowed is declared, but the stream ends after 9
    // bytes. That must be an error and not a movie padded with zeros.
    auto liar = compressed(swf::maxInflatedMovieBytes, Bytes(body.begin() + 8, body.end()));
    auto read = swf::readMovie(liar);
    ASSERT_FALSE(read.ok());
    EXPECT_NE(read.error().message.find("before the declared length"), std::string::npos);

    // Past the cap nothing is inflated at all, whatever the stream holds.
    auto beyond = compressed(swf::maxInflatedMovieBytes + 1, payload);
    auto refused = swf::inflateMovie(beyond);
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().message.find("passes the limit"), std::string::npos);
    // Offset 4 is where the length field sits, after three signature bytes and the version.
    EXPECT_EQ(refused.error().offset, std::optional<std::size_t>(4));

    auto damaged = compressed(100, Bytes(body.begin() + 8, body.end()));
    // Byte 10 is the first one of deflate data, after the 8-byte file header and the 2-byte zlib
    // header.
    damaged[10] ^= 0xFF;
    EXPECT_FALSE(swf::readMovie(damaged).ok());
}

TEST(SwfMalformed, WriterRefusesWhatCannotBeEncoded) {
    auto tagOf = [](swf::TagCode code, swf::TagBody body) {
        swf::Tag tag;
        tag.code = static_cast<std::uint16_t>(code);
        tag.body = std::move(body);
        return tag;
    };
    swf::DefineShape hugeMove;
    // As a signed number INT32_MAX needs 32 bits, and the 5-bit width field of a move can state at
    // most 31.
    hugeMove.shape.records = {swf::ShapeRecord::moveTo(INT32_MAX, 0)};
    swf::ExportAssets tooMany;
    // The number of exports is stored in 16 bits, so 70000 does not fit; cutting it to its low
    // bits would declare 4464.
    tooMany.assets.resize(70000);
    // The label is built with an explicit length so that its zero byte stays in the string.
    // Strings in the format end at the first zero, so it would be read back as "a".
    const swf::Tag cases[] = {
        tagOf(swf::TagCode::FrameLabel, swf::FrameLabel{std::string("a\0b", 3), false}),
        tagOf(swf::TagCode::DefineShape, hugeMove), tagOf(swf::TagCode::ExportAssets, tooMany),
        tagOf(swf::TagCode::DefineShape, swf::FrameLabel{}), // body of another tag
    };
    for (const auto& tag : cases) {
        Bytes out;
        auto written = swf::writeTag(tag, 7, out);
        EXPECT_FALSE(written.ok()) << swf::tagName(tag.code);
        // EXPECT_FALSE does not stop the test, so this guard keeps error() from being asked of a
        // write that succeeded.
        if (!written.ok()) {
            EXPECT_NE(written.error().message.find(swf::tagName(tag.code)), std::string::npos);
        }
    }
}

} // namespace
