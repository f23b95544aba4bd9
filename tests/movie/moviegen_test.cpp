// The generator's own failures and the glyph outlines it takes from the font file.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tools/moviegen/glyph_outlines.h"
#include "tools/moviegen/movie_generator.h"

namespace {

// An absolute path, so both tests here need this font installed at exactly this place; the
// measurements expected below belong to this face.
const char* const liberationSans = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";

// Gives each test a source directory of its own holding an empty kit folder, and removes it with
// everything the test wrote.
class MoviegenSources : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = std::filesystem::temp_directory_path() /
              ("moviegen-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir / "kit");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    void write(const std::string& relative, const std::string& text)
    {
        // A file stream does not create directories, so the parent comes first. Opening truncates,
        // which lets a test replace classes.txt step by step, and the temporary stream closes at
        // the end of the statement, before the generator reads the file.
        std::filesystem::create_directories((dir / relative).parent_path());
        std::ofstream(dir / relative) << text;
    }

    // Success gives an empty string, in which no expected fragment is found, so a missing error
    // fails the check just as a wrong message does.
    std::string generateError(const std::string& font = liberationSans)
    {
        const auto movie = moviegen::generateMovie({.sourceDir = dir, .fontPath = font});
        return movie.ok() ? std::string() : movie.error().describe();
    }

    std::filesystem::path dir;
};

TEST_F(MoviegenSources, BadSourcesAndFontsAreClearErrors)
{
    EXPECT_NE(generateError("/nonexistent/font.ttf").find("/nonexistent/font.ttf"), std::string::npos);

    EXPECT_NE(generateError().find("classes.txt"), std::string::npos); // no class list at all

    write("kit/classes.txt", "# only a comment\n");
    EXPECT_NE(generateError().find("names no class"), std::string::npos);

    write("kit/classes.txt", "mx.core.UIObject\nmx/controls/../Label\n");
    write("kit/mx/core/UIObject.as", "class mx.core.UIObject {}\n");
    EXPECT_NE(generateError().find("classes.txt:2: not a class name"), std::string::npos);

    // UIObject.as is still there from the step before, leaving the missing class as the only
    // problem.
    write("kit/classes.txt", "mx.core.UIObject\nmx.controls.Missing\n");
    EXPECT_NE(generateError().find("Missing.as"), std::string::npos);
}

TEST(MoviegenGlyphs, OutlinesAreScaledToTheEmSquareAndStandOnTheBaseline)
{
    const auto font = moviegen::loadFontSubset(liberationSans, "Test", u"O: O");
    ASSERT_TRUE(font.ok()) << font.error().describe();
    // An assertion rather than an expectation, because the lines below index the glyphs directly.
    // The four characters of "O: O" hold O twice, hence three glyphs.
    ASSERT_EQ(font->glyphs.size(), 3u); // distinct characters in code order: space, ':', 'O'
    EXPECT_EQ(font->glyphs[0].code, u' ');
    EXPECT_TRUE(font->glyphs[0].outline.records.empty());
    EXPECT_GT(font->glyphs[0].advance, 200);

    const swf::Glyph& o = font->glyphs[2];
    ASSERT_EQ(o.code, u'O');
    // A capital stands above the baseline: negative y going up, about 0.7 em tall.
    EXPECT_NEAR(o.bounds.yMin, -0.71 * 1024, 30);
    // With 1024 units to the em the top is expected near -727. The margin of 30 also covers the
    // slight dip of a round letter below the baseline.
    EXPECT_NEAR(o.bounds.yMax, 0, 30);
    EXPECT_GT(o.advance, 700);
    EXPECT_LT(o.advance, 900);
    int contours = 0;
    // A contour starts with a move, so style changes without one are not counted.
    for (const swf::ShapeRecord& record : o.outline.records)
        if (record.type == swf::ShapeRecordType::StyleChange && record.has(swf::MoveTo)) ++contours;
    EXPECT_EQ(contours, 2); // the ring and its hole

    // U+E000 is 57344 in decimal, the form in which the message gives the code.
    const auto missing = moviegen::loadFontSubset(liberationSans, "Test", u"\uE000");
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().message.find("no glyph for character 57344"), std::string::npos);
}

} // namespace
