/*
 * Checks the textual form of class identifiers and the wording of status codes, both plain value
 * functions without shared state. Identifiers are printed, parsed back and compared, then a table
 * of near misses shows how strict the parser is. Status codes go through a table that pairs bit
 * patterns with texts, where an empty text means there is no wording to offer.
 */
#include "platform/guid.h"
#include "platform/status.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(PlatformGuid, PrintsAndParsesTheBracedForm) {
    constexpr Guid player{
        0xD27CDB6E, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
    EXPECT_EQ(player.toString(), "{D27CDB6E-AE6D-11CF-96B8-444553540000}");
    EXPECT_EQ(Guid::parse("{D27CDB6E-AE6D-11CF-96B8-444553540000}"), player);
    // Parsing takes either case, while printing gives upper case.
    EXPECT_EQ(Guid::parse("{d27cdb6e-ae6d-11cf-96b8-444553540000}"), player);

    // Small values such as 0x0000000F must be printed with their leading zeros, or the text would
    // come out short and fail to parse.
    const Guid odd{0x0000000F, 0xF000, 0x0001, {0xFF, 0x01, 0x10, 0xAB, 0xCD, 0xEF, 0x00, 0x7F}};
    EXPECT_EQ(Guid::parse(odd.toString()), odd);
}

TEST(PlatformGuid, RejectsEverythingButTheBracedForm) {
    // Three entries keep the correct length of 38 characters (the misplaced digit, the G and the
    // inner blank), so a length check alone would not refuse them.
    for (const char* text : {
             "",
             "D27CDB6E-AE6D-11CF-96B8-444553540000",    // no braces
             "{D27CDB6E-AE6D-11CF-96B8-444553540000",   // no closing brace
             "{D27CDB6E-AE6D-11CF-96B8-4445535400000}", // one digit too many
             "{D27CDB6E-AE6D-11CF-96B8-44455354000}",   // one digit short
             "{D27CDB6EAAE6D-11CF-96B8-444553540000}",  // a digit where a dash belongs
             "{D27CDB6G-AE6D-11CF-96B8-444553540000}",  // not a hex digit
             "{D27CDB6E-AE6D-11CF-96B8-44455354000 }",  // blank inside
             " {D27CDB6E-AE6D-11CF-96B8-444553540000}", // blank outside
         })
        EXPECT_FALSE(Guid::parse(text).has_value()) << text;
}

TEST(PlatformStatus, SystemTextsAndUnknownCodes) {
    struct Case {
        Status status;
        const char* text;
    };
    for (const Case& c : std::initializer_list<Case>{
             {statusFromBits(0x80040154), "Class not registered"},
             {statusFromBits(0x80004002), "No such interface supported"},
             {statusFromBits(0x80004005), "Unspecified error"},
             {statusFromBits(0x80070057), "The parameter is incorrect"},
             {statusFromBits(0x8007000E),
              "Not enough memory resources are available to complete this operation"},
             {statusFromBits(0x80020003), "Member not found"},
             {statusFromBits(0x80041234), ""}, // unknown: the caller words it itself
             {S_OK, ""},
         })
        EXPECT_EQ(statusText(c.status), c.text) << std::hex << c.status;

    EXPECT_TRUE(failed(REGDB_E_CLASSNOTREG));
    // S_FALSE is not zero but still a success, so comparing with S_OK is no test for failure.
    EXPECT_TRUE(succeeded(S_FALSE));
}
