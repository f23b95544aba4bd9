// Case folding of names: ASCII letters meet, every other byte or code point stays itself,
// whatever the process locale says.

#include "base/text.h"

#include <gtest/gtest.h>

namespace {

TEST(BaseText, NamesCompareIgnoringAsciiCaseOnly) {
    struct Case {
        std::string_view a, b;
        bool equal;
    };
    const Case cases[] = {
        {"_Level0", "_level0", true},
        {"FSCommand:", "fscommand:", true},
        {"", "", true},
        {"abc", "abcd", false},
        {"@[`{", "`{@[", false}, // the neighbours of 'A'..'Z' and 'a'..'z' stay apart
        {"\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9", false}, // UTF-8 É and é are different names
        {"\xC9t\xE9", "\xE9t\xE9", false}, // Latin-1 É and é too, whatever the locale
    };
    for (const Case& c : cases) {
        EXPECT_EQ(base::equalsIgnoringCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(base::equalsIgnoringCase(c.b, c.a), c.equal) << c.b << " / " << c.a;
    }
    EXPECT_TRUE(base::startsWithIgnoringCase("FSCOMMAND:quit", "fscommand:"));
    EXPECT_FALSE(base::startsWithIgnoringCase("fscommand", "fscommand:"));
    EXPECT_EQ(base::lowerAscii("MixedCASE \xC3\x89 \xC9"), "mixedcase \xC3\x89 \xC9");
}

TEST(BaseText, CodePointsFoldOnlyInsideAscii) {
    EXPECT_EQ(base::lowerAscii(U'Q'), U'q');
    EXPECT_EQ(base::upperAscii(U'q'), U'Q');
    EXPECT_EQ(base::upperAscii(U'\u00E9'), U'\u00E9');               // é
    EXPECT_EQ(base::lowerAscii(U'\u0130'), U'\u0130');               // İ
    EXPECT_EQ(base::upperAscii(char16_t(0x0131)), char16_t(0x0131)); // ı
    EXPECT_EQ(base::lowerAscii(U'\U0001D400'), U'\U0001D400');
}

} // namespace
