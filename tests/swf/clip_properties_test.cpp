// The clip property list: the numbers are part of the file format (GetProperty / SetProperty and
// the host's property calls carry them), so each is pinned here with its name, version and access.

#include "swf/clip_properties.h"

#include <gtest/gtest.h>

namespace {

using swf::ClipProperty;
using swf::ClipPropertyAccess;

// Row order carries the meaning here: a row's index is the property number, so "_currentframe" is
// 4, "_quality" is 19 and "_ymouse" is 21. A row added in the middle would shift each number after
// it.
TEST(SwfClipProperties, EachNumberKeepsItsNameVersionAndAccess) {
    struct Row {
        const char* name;
        int version;
        bool readOnly;
    };
    const Row expected[] = {
        {"_x", 4, false},
        {"_y", 4, false},
        {"_xscale", 4, false},
        {"_yscale", 4, false},
        {"_currentframe", 4, true},
        {"_totalframes", 4, true},
        {"_alpha", 4, false},
        {"_visible", 4, false},
        {"_width", 4, false},
        {"_height", 4, false},
        {"_rotation", 4, false},
        {"_target", 4, true},
        {"_framesloaded", 4, true},
        {"_name", 4, false},
        {"_droptarget", 4, true},
        {"_url", 4, true},
        {"_highquality", 4, false},
        {"_focusrect", 4, false},
        {"_soundbuftime", 4, false},
        {"_quality", 5, false},
        {"_xmouse", 5, true},
        {"_ymouse", 5, true},
    };
    // This must stop the test on a mismatch, because the loop below indexes the table up to
    // kClipPropertyCount and would read past its end if the count were larger.
    ASSERT_EQ(swf::kClipPropertyCount, int(std::size(expected)));
    for (int index = 0; index < swf::kClipPropertyCount; ++index) {
        const Row& row = expected[index];
        const swf::ClipPropertyInfo* info = swf::clipProperty(index);
        ASSERT_NE(info, nullptr) << index;
        EXPECT_EQ(int(info->property), index);
        EXPECT_EQ(info->name, row.name) << index;
        EXPECT_EQ(info->version, row.version) << row.name;
        EXPECT_EQ(info->access == ClipPropertyAccess::ReadOnly, row.readOnly) << row.name;
    }
    // Valid numbers run from 0 to 21; the neighbour on each side must give null, not a clamped
    // entry.
    EXPECT_EQ(swf::clipProperty(-1), nullptr);
    EXPECT_EQ(swf::clipProperty(swf::kClipPropertyCount), nullptr);
}

TEST(SwfClipProperties, NamesFindTheirPropertyExactlyOrIgnoringAsciiCase) {
    EXPECT_EQ(swf::clipPropertyNamed("_alpha"), ClipProperty::Alpha);
    EXPECT_EQ(swf::clipPropertyNamed("_ymouse"), ClipProperty::YMouse);
    EXPECT_EQ(swf::clipPropertyNamed("_Alpha"), std::nullopt);
    EXPECT_EQ(swf::clipPropertyNamedIgnoringCase("_Alpha"), ClipProperty::Alpha);
    EXPECT_EQ(swf::clipPropertyNamedIgnoringCase("_X"), ClipProperty::X);
    // Near misses: the underscore is required, a trailing space or extra character is not trimmed,
    // and "_parent" is no property here. The last name is a non-ASCII letter in UTF-8 (C3 80),
    // which case folding must leave alone.
    for (std::string_view other : {"", "_", "x", "alpha", "_parent", "_x ", "_alpha2", "_\xC3\x80"})
        EXPECT_EQ(swf::clipPropertyNamedIgnoringCase(other), std::nullopt) << other;
}

} // namespace
