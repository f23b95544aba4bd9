/*
 * Checks the settings block in both directions: buildSettings fills in the values of a program
 * variant, writeBlock turns them into bytes, and readBlock decodes them or names an error and its
 * offset. A block without a movie is the signature "gUfU", a format word, the extent and the value
 * list. One with a movie starts with "fUfU", the movie's length and its bytes, and then goes on in
 * the same way. The first tests pin conversions, offsets and lengths, and the later ones cover
 * round trips, cut blocks and damaged blocks.
 */
#include "controldata/build_settings.h"
#include "controldata/extent.h"
#include "controldata/reader.h"
#include "controldata/writer.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace controldata;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A stand-in movie of the real movie's length; the codec never looks inside it.
Bytes movieOfLength(std::size_t length) {
    // The length must be at least 3, because the signature is copied over the first three bytes
    // without a check.
    Bytes movie(length, 0x5A);
    std::memcpy(movie.data(), "FWS", 3);
    return movie;
}

// The expected block lengths below rest on this number: 8 + 198653 + 12 + 446 = 199119.
constexpr std::size_t kRealMovieLength = 198653;

// Reads four bytes, lowest first: 8, 0, 2, 0 gives 0x00020008. The top byte is made unsigned
// before its shift, since a value of 128 or more would otherwise reach the sign bit of an int. The
// caller must leave four bytes from the offset on.
std::uint32_t u32At(const Bytes& bytes, std::size_t offset) {
    return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
           static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

engine::Result<ControlData> read(const Bytes& bytes) {
    return readBlock(bytes.data(), bytes.size());
}

} // namespace

// An inch is 2540 units, so 860 pixels at 96 per inch are 860 * 2540 / 96 = 22754.17, stored as
// 22754. Each case is also converted back and must give the same pixels; the negative one shows
// that rounding is symmetrical about zero.
TEST(PlayerControlData, ExtentRoundsToTheNearestUnit) {
    struct Case {
        std::int32_t pixels, ppi, himetric;
    };
    const Case cases[] = {
        {860, 96, 22754},  {531, 96, 14049},
        {840, 96, 22225},  {447, 96, 11827}, // 11826.875: rounding, not truncation
        {0, 96, 0},        {96, 96, 2540},
        {860, 120, 18203}, {-447, 96, -11827},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pixelsToHimetric(c.pixels, c.ppi), c.himetric) << c.pixels << " px at " << c.ppi;
        EXPECT_EQ(himetricToPixels(c.himetric, c.ppi), c.pixels) << c.himetric << " at " << c.ppi;
    }
    // A resolution of zero gives 0 instead of a division by zero.
    EXPECT_EQ(pixelsToHimetric(100, 0), 0);
    EXPECT_EQ(pixelsToHimetric(2'000'000'000, 1), 2'147'483'647); // clamped, not wrapped
}

// A movie of 64 bytes is passed in, yet the block has no trace of it: this variant names its movie
// and doesn't carry it.
TEST(PlayerControlData, FileBlockHasNoMovieAndTheSettingsOfTheFileProgram) {
    const Bytes block = writeBlock(buildSettings(BuildVariant::File, movieOfLength(64)));
    ASSERT_EQ(block.size(), 250u);
    EXPECT_EQ(std::string(block.begin(), block.begin() + 4), "gUfU");
    EXPECT_EQ(u32At(block, 4), 768u);
    EXPECT_EQ(u32At(block, 8), 22754u);
    EXPECT_EQ(u32At(block, 12), 14049u);
    // The value list starts at 16 with FlashVars, an empty string of 8 bytes.
    const Bytes emptyString = {8, 0, 2, 0, 0, 0, 0, 0};
    // Type 8 takes two bytes, the length four, and the text two. The length is in bytes and counts
    // the zero terminator, so an empty string has length 2 and not 0.
    EXPECT_EQ(Bytes(block.begin() + 16, block.begin() + 24), emptyString);
    // Value 19, the last 4 bytes: a boolean stored as 1.
    EXPECT_EQ(Bytes(block.end() - 4, block.end()), (Bytes{11, 0, 1, 0}));

    const auto decoded = read(block);
    ASSERT_TRUE(decoded) << decoded.error().describe();
    EXPECT_FALSE(decoded->movie);
    EXPECT_EQ(decoded->value(Setting::Movie).text, u"xxx.swf");
    EXPECT_EQ(decoded->value(Setting::MovieCopy).text, u"xxx.swf");
    EXPECT_FALSE(decoded->value(Setting::EmbedMovie).isTrue());
    EXPECT_TRUE(decoded->value(Setting::SeamlessTabbing).isTrue());
    // True is stored as 1 here and as 0xFFFF for Playing. The decoder keeps the word beside the
    // truth value, because writing the block again must give the same bytes.
    EXPECT_EQ(decoded->value(Setting::SeamlessTabbing).booleanWord, 1);
    EXPECT_EQ(decoded->value(Setting::Playing).booleanWord, 0xFFFF);
    EXPECT_EQ(decoded->value(Setting::Scale).text, u"ShowAll");
    EXPECT_EQ(decoded->value(Setting::WMode).text, u"Transparent");
    EXPECT_EQ(decoded->value(Setting::BGColor).text, u"FFFFFF");
}

TEST(PlayerControlData, EmbeddedBlocksCarryTheMovieBeforeTheValueList) {
    const Bytes movie = movieOfLength(kRealMovieLength);
    struct Case {
        BuildVariant variant;
        std::size_t length;
        std::uint32_t width, height;
    };
    // The two lengths differ by 2: "ExactFit" has one character more than "ShowAll", at two bytes
    // a character.
    for (const Case& c : {Case{BuildVariant::Embedded, 199119, 22754, 14049},
                          Case{BuildVariant::Focus, 199121, 22225, 11827}}) {
        const Bytes block = writeBlock(buildSettings(c.variant, movie));
        ASSERT_EQ(block.size(), c.length);
        EXPECT_EQ(std::string(block.begin(), block.begin() + 4), "fUfU");
        EXPECT_EQ(u32At(block, 4), kRealMovieLength);
        EXPECT_EQ(Bytes(block.begin() + 8, block.begin() + 8 + kRealMovieLength), movie);
        // Signature and length field take 8 bytes before the movie, so the format word and extent
        // that stand at 4, 8 and 12 in a block without a movie follow at 8 + N here.
        const std::size_t header = 8 + kRealMovieLength;
        EXPECT_EQ(u32At(block, header), 768u);
        EXPECT_EQ(u32At(block, header + 4), c.width);
        EXPECT_EQ(u32At(block, header + 8), c.height);
        // The value list at 8 + N + 12 opens with the empty FlashVars.
        EXPECT_EQ(u32At(block, 198673), 0x00020008u);

        const auto decoded = read(block);
        ASSERT_TRUE(decoded) << decoded.error().describe();
        EXPECT_EQ(*decoded->movie, movie);
        EXPECT_TRUE(decoded->value(Setting::EmbedMovie).isTrue());
        EXPECT_EQ(decoded->value(Setting::Movie).text.size(), 60u);
        EXPECT_TRUE(decoded->value(Setting::Movie).text.ends_with(u"/xxx.swf"));
    }
}

TEST(PlayerControlData, FocusBlockDiffersFromEmbeddedOnlyInExtentAndScale) {
    const Bytes movie = movieOfLength(1000);
    ControlData embedded = buildSettings(BuildVariant::Embedded, movie);
    const ControlData focus = buildSettings(BuildVariant::Focus, movie);
    EXPECT_EQ(focus.value(Setting::Scale).text, u"ExactFit");
    EXPECT_EQ(writeBlock(focus).size(), writeBlock(embedded).size() + 2);

    // With extent and scale copied across, the two blocks must be equal byte for byte, so a third
    // difference between the variants would fail here.
    embedded.extent = focus.extent;
    embedded.value(Setting::Scale) = focus.value(Setting::Scale);
    EXPECT_EQ(writeBlock(embedded), writeBlock(focus));
}

TEST(PlayerControlData, AnyNonZeroBooleanReadsTrueAndSurvivesARoundTrip) {
    ControlData block = buildSettings(BuildVariant::File, {});
    // 0x0042 is neither of the usual words for true. It must read as true and come back unchanged,
    // as the comparison of the whole structure at the end requires.
    block.value(Setting::Loop) = TypedValue::boolean(true, 0x0042);
    block.value(Setting::FlashVars) = TypedValue::string(u"a=1&b=\u00e9");
    block.formatWord = 5; // other format words are kept as they are
    const auto decoded = read(writeBlock(block));
    ASSERT_TRUE(decoded) << decoded.error().describe();
    EXPECT_TRUE(decoded->value(Setting::Loop).isTrue());
    EXPECT_EQ(*decoded, block);
}

// Tries each length from nothing to one byte short of the whole. The small movie keeps the loop
// short while the cuts still fall in the header, the movie and the value list.
TEST(PlayerControlData, EveryTruncationIsRejected) {
    const Bytes embedded = writeBlock(buildSettings(BuildVariant::Embedded, movieOfLength(40)));
    for (std::size_t length = 0; length < embedded.size(); ++length) {
        const Bytes cut(embedded.begin(), embedded.begin() + length);
        const auto result = read(cut);
        EXPECT_FALSE(result) << "accepted a block cut to " << length << " bytes";
    }
}

TEST(PlayerControlData, MalformedBlocksAreRejectedWithWhatAndWhere) {
    const Bytes good = writeBlock(buildSettings(BuildVariant::File, {}));
    // Value 5 (Playing) is the first boolean: type at 16 + 4 values of strings.
    const std::size_t playing = 16 + 8 + 2 * (6 + 16) + 6 + 24;
    // The sum is 98: FlashVars takes 8 bytes, the two "xxx.swf" values 6 + 16 each and
    // "Transparent" 6 + 24, where 6 is type and length and the text includes its terminator. If
    // the settings change, this stops the test before the wrong byte is damaged.
    ASSERT_EQ(good[playing], 11);

    // `damage` edits a fresh copy of the good block, `message` need only occur somewhere in the
    // error text, and `offset` must match exactly.
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
        const char* message;
        std::size_t offset;
    };
    // An offset is either the start of the bad value or the place where the bytes ran out. Setting
    // b[21] to 0x10 makes the length 0x10000002: it is even, so it passes the check on odd lengths
    // and fails at 22, where the text starts. The last value has its type at 246 and its word at
    // 248, which is where the shortened block ends too soon.
    const Case cases[] = {
        {"wrong signature", [](Bytes& b) { b[0] = 'h'; }, "unknown signature", 0},
        {"a 20th value",
         [](Bytes& b) {
             b.insert(b.end(), {11, 0, 0, 0});
         },
         "bytes follow", 250},
        {"unknown type number", [&](Bytes& b) { b[playing] = 3; },
         "value 5 (Playing) has the unknown type 3", playing},
        {"string where a boolean belongs", [&](Bytes& b) { b[playing] = 8; },
         "value 5 (Playing) has type 8, expected 11", playing},
        {"odd string length", [](Bytes& b) { b[18] = 3; }, "value 1 (FlashVars): string length 3",
         16},
        {"zero string length", [](Bytes& b) { b[18] = 0; }, "value 1 (FlashVars): string length 0",
         16},
        {"string past the end", [](Bytes& b) { b[21] = 0x10; }, "ends inside the string", 22},
        {"no terminator", [](Bytes& b) { b[22] = 'x'; }, "zero terminator", 16},
        {"short last value", [](Bytes& b) { b.pop_back(); }, "ends inside the boolean", 248},
        {"movie longer than the block",
         [](Bytes& b) {
             // The changed first letter selects the layout with a movie, so the four bytes put in
             // after the signature are read as its length: 0x7FFFFFFF, lowest byte first, far
             // beyond the end of the block.
             b[0] = 'f';
             b.insert(b.begin() + 4, {0xFF, 0xFF, 0xFF, 0x7F});
         },
         "movie length 2147483647", 4},
    };
    for (const Case& c : cases) {
        Bytes bytes = good;
        c.damage(bytes);
        const auto result = read(bytes);
        // Fatal, because there is an error to look into only when the read has failed.
        ASSERT_FALSE(result) << c.name;
        EXPECT_NE(result.error().message.find(c.message), std::string::npos)
            << c.name << ": " << result.error().message;
        EXPECT_EQ(result.error().offset, c.offset) << c.name;
    }
}
