// Per-instance properties, host calls by path, and text fields' text and layout.

#include "engine/binding/create_script_host.h"
#include "engine/display/edit_text.h"
#include "engine/display/movie_clip.h"
#include "engine/display/player.h"
#include "engine/display/properties.h"
#include "engine/display/script_host.h"
#include "engine/display/text_layout.h"
#include "swf/builder.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace display;

namespace {

// Takes the movie by value and moves it in, so a built movie changes hands without a deep copy;
// the const pointer keeps a player from altering it.
std::shared_ptr<const swf::Movie> share(swf::Movie movie) {
    return std::make_shared<const swf::Movie>(std::move(movie));
}

// The host's view of the movie: a clip `usernameInput` holding a text field `label`.
swf::Movie inputMovie() {
    // Builder coordinates are twips, 20 to a pixel: the field is 100 by 22 pixels.
    swf::MovieBuilder movie;
    swf::DefineEditText field;
    field.bounds = {0, 2000, 0, 440};
    const auto fieldId = movie.defineEditText(field);
    swf::ShapeBuilder frame;
    // The backing rectangle reaches past the field on both sides, 2100 against 40 + 2000 and 500
    // against 40 + 440, so it alone decides the clip's width of 105 pixels.
    frame.setFill0(frame.addSolidFill({200, 200, 200})).rectangle(0, 0, 2100, 500);
    const auto frameId = movie.defineShape(frame);
    swf::TimelineBuilder input;
    input.place({.depth = 1, .characterId = frameId});
    input.place({.depth = 2,
                 .characterId = fieldId,
                 .name = "label",
                 .matrix = swf::Matrix::translation(40, 40)});
    input.showFrame();
    const auto inputId = movie.defineSprite(input);
    movie.place({.depth = 9,
                 .characterId = inputId,
                 .name = "usernameInput",
                 .matrix = swf::Matrix::translation(2016, 3327)});
    movie.showFrame();
    return movie.build();
}

// Host calls go through the script host, as in the player component.
TEST(DisplayProperties, HidingAndFadingAreIndependent) {
    Player player;
    player.attachScriptHost(avm1::createScriptHost(player));
    ASSERT_TRUE(player.load(share(inputMovie())).ok());
    // Clears the redraw request left by loading, so the check after the next call can only see
    // what hiding the clip caused.
    player.markRedrawn();
    // Hide, then fade: still hidden; show again: shown at the faded alpha.
    EXPECT_TRUE(player.setProperty("_level0.usernameInput", 7, "0"));
    EXPECT_TRUE(player.needsRedraw());
    // The clip is hidden at this point, and the call must still succeed and store the value for
    // when it is shown again.
    EXPECT_TRUE(player.setProperty("_level0.usernameInput", 6, "50"));
    DisplayObject* input = player.resolvePath("_level0.usernameInput");
    EXPECT_FALSE(input->visible());
    EXPECT_DOUBLE_EQ(input->alpha(), 50);
    EXPECT_TRUE(player.setProperty("_level0.usernameInput", 7, "1"));
    EXPECT_TRUE(input->visible());
    // Values come back as text in the property's own type: alpha as a plain number, visibility as
    // "true" even though it was set with "1".
    EXPECT_EQ(player.getProperty("_level0.usernameInput", 6), "50");
    EXPECT_EQ(player.getProperty("_level0.usernameInput", 7), "true");
    // Hiding hides everything inside from hit tests.
    input->setVisible(false);
    // The point is in stage twips and lies inside the label, which spans 2056 to 4056 across and
    // 3367 to 3807 down. The label's own visible flag was never touched, so the miss comes from
    // the hidden parent.
    EXPECT_FALSE(player.resolvePath("_level0.usernameInput.label")->hitTest({2100, 3400}, false));
}

TEST(DisplayProperties, HostCallsOnMissingPathsOrBeforeLoadingDoNothing) {
    Player player;
    player.attachScriptHost(avm1::createScriptHost(player));
    // With no movie loaded there is no root to search; both setters must report failure. The same
    // text assignment succeeds at the end of the test, once the movie is there.
    EXPECT_FALSE(player.setVariable("_level0.usernameInput.label.text", "zarvelle"));
    EXPECT_FALSE(player.setProperty("_level0.usernameInput", 7, "0"));
    ASSERT_TRUE(player.load(share(inputMovie())).ok());
    EXPECT_FALSE(player.setProperty("_level0.nothing", 7, "0"));
    EXPECT_FALSE(player.setProperty("_level0.usernameInput", 11, "x")); // _target is read-only
    EXPECT_FALSE(player.setProperty("_level0.usernameInput", 99, "1"));
    // The path is good here; the refusal is about a value that is not a number.
    EXPECT_FALSE(player.setProperty("_level0.usernameInput", 0, "abc"));
    // A missing target gives no value at all, which callers can tell apart from a field holding
    // empty text.
    EXPECT_EQ(player.getVariable("_level0.nothing.text"), std::nullopt);
    EXPECT_TRUE(player.setVariable("_level0.usernameInput.label.text", "zarvelle"));
    EXPECT_EQ(player.getVariable("_level0.usernameInput.label.text"), "zarvelle");
}

TEST(DisplayProperties, PathsInDotAndSlashForm) {
    // No script host is attached: resolving a path is the player's own work and needs no script
    // engine.
    Player player;
    ASSERT_TRUE(player.load(share(inputMovie())).ok());
    DisplayObject* label = player.resolvePath("_level0.usernameInput.label");
    ASSERT_NE(label, nullptr);
    // Each path is compared by object identity, so a path that climbs with _parent or .. and comes
    // down again must end at the very same instance. The last entry has a level number too large
    // for 32 bits and must fail like any other unknown level.
    const std::pair<const char*, DisplayObject*> cases[] = {
        {"/usernameInput/label", label},
        {"usernameInput.label", label},
        {"_root.usernameInput.label", label},
        {"_level0.usernameInput.label._parent.label", label},
        {"/usernameInput/label/..", label->parent()},
        {"_level0", player.root()},
        {"/", player.root()},
        {"_level0.UsernameInput", nullptr}, // version 7 names are case-sensitive
        {"_level3.usernameInput", nullptr},
        {"_level99999999999", nullptr},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(player.resolvePath(path), expected) << path;
    // Whichever form was used for the lookup, an object reports one fixed dotted path and one
    // fixed slash path.
    EXPECT_EQ(label->targetPath(), "_level0.usernameInput.label");
    EXPECT_EQ(label->slashPath(), "/usernameInput/label");
}

TEST(DisplayProperties, ScaleRotationAndSizeRoundTripWithoutDrift) {
    Player player;
    ASSERT_TRUE(player.load(share(inputMovie())).ok());
    DisplayObject& input = *player.resolvePath("usernameInput");
    // 2016 twips divided by 20 is 100.8 pixels.
    EXPECT_NEAR(input.x(), 100.8, 1e-9);
    EXPECT_NEAR(input.width(), 105, 1e-9);
    // Changing the scale between two rotations shows that each setter keeps the other parts.
    // Reading scale and angle back out of a rounded matrix each time would let errors build up.
    input.setRotation(90);
    input.setXScale(50);
    input.setRotation(-30);
    EXPECT_NEAR(input.xScale(), 50, 1e-9);
    EXPECT_NEAR(input.yScale(), 100, 1e-9);
    EXPECT_NEAR(input.rotation(), -30, 1e-9);
    // Angles are brought into the range of -180 to 180: 190 - 360 = -170.
    input.setRotation(190);
    EXPECT_NEAR(input.rotation(), -170, 1e-9);
    // Width is that of the box around the rotated clip, so the angle must be zero before width and
    // x scale can be compared directly.
    input.setRotation(0);
    // The clip is at 50 percent and 52.5 pixels wide. Asking for 210 is measured against the
    // unscaled 105, giving 200 percent.
    input.setWidth(210);
    EXPECT_NEAR(input.xScale(), 200, 1e-9);
    // A zero scale loses the direction in the matrix, not in the property.
    input.setXScale(0);
    input.setXScale(100);
    EXPECT_NEAR(input.width(), 105, 1e-9);
    // Text fields resize their box instead of scaling.
    auto& field = static_cast<EditText&>(*player.resolvePath("usernameInput.label"));
    // 150 pixels become a box of 3000 twips, while the scale stays at 100.
    field.setWidth(150);
    EXPECT_NEAR(field.box().width(), 3000, 1e-9);
    EXPECT_NEAR(field.xScale(), 100, 1e-9);
}

TEST(DisplayProperties, IdleMovieNeedsNoRedrawAndInvisibleChangesDoNotAskForOne) {
    Player player;
    ASSERT_TRUE(player.load(share(inputMovie())).ok());
    // Loading leaves a redraw pending; without this the idle frames could not be judged.
    player.markRedrawn();
    for (int i = 0; i < 3; ++i)
        player.advanceFrame();
    EXPECT_FALSE(player.needsRedraw());
    DisplayObject& input = *player.resolvePath("usernameInput");
    // Writing the value already held is no change and must not cost a redraw.
    input.setX(input.x());
    EXPECT_FALSE(player.needsRedraw());
    // Hiding does need one redraw, to take the clip off the screen.
    input.setVisible(false);
    EXPECT_TRUE(player.needsRedraw());
    player.markRedrawn();
    // Neither the hidden clip's own alpha nor the position of a child inside it can alter the
    // picture, so both leave the flag clear.
    input.setAlpha(20);
    player.resolvePath("usernameInput.label")->setX(30);
    EXPECT_FALSE(player.needsRedraw());
}

TEST(DisplayText, HtmlTagsBecomeFormatsAndComeBackAsHtml) {
    Player player;
    EditText field(player, Rect{0, 0, 4000, 2000});
    // HTML mode is on before the markup is assigned, so the tags are parsed into formats.
    field.setHtml(true);
    field.setHtmlText("<p align=\"center\"><b>Bold</b> &amp; <font color=\"#FF0000\" "
                      "size=\"20\">red</font></p><p>x<br>y</p>");
    // A paragraph boundary and a line break both become a carriage return, and the last paragraph
    // adds none at its end.
    EXPECT_EQ(field.text(), "Bold & red\rx\ry");
    const std::string html = field.htmlText();
    // The markup is rebuilt from the formats, with upper-case names and possibly more attributes
    // than were given, so the test looks for pieces instead of comparing the whole string.
    EXPECT_NE(html.find("<P ALIGN=\"CENTER\">"), std::string::npos) << html;
    EXPECT_NE(html.find("<B>Bold</B>"), std::string::npos) << html;
    EXPECT_NE(html.find("COLOR=\"#FF0000\""), std::string::npos) << html;
    EXPECT_NE(html.find("&amp;"), std::string::npos) << html;
    EXPECT_EQ(field.layout().lines.size(), 3u);
    // Unclosed and unknown tags keep their text.
    field.setHtmlText("<blink>on<b>and <font size=");
    // The tag cut off at the end of the input disappears, but the space before it is text and
    // stays.
    EXPECT_EQ(field.text(), "onand ");
}

TEST(DisplayText, WordWrapBreaksAtSpacesAndMeasuresTheText) {
    Player player;
    EditText field(player, Rect{0, 0, 1200, 4000}); // 60 pixels wide
    field.setText("aaaa bbbb cccc");
    // Without word wrap the text stays on one line even though it is wider than the field, as the
    // width check below confirms.
    ASSERT_EQ(field.layout().lines.size(), 1u);
    const double oneLine = field.textHeight();
    EXPECT_GT(field.textWidth(), 60);
    field.setWordWrap(true);
    field.setMultiline(true);
    EXPECT_GT(field.layout().lines.size(), 1u);
    // Text gets four pixels less than the box, so wrapped lines must fit in 56.
    EXPECT_LE(field.textWidth(), 60 - 4);
    EXPECT_GT(field.textHeight(), oneLine * 1.5);
    // The space at a break must not open the following line. Calling front() relies on each line
    // having at least one run with text in it.
    for (const auto& line : field.layout().lines)
        EXPECT_NE(line.runs.front().text.front(), u' ');
    // A word longer than the line breaks inside it rather than overflowing forever.
    field.setText(std::string(200, 'w'));
    EXPECT_GT(field.layout().lines.size(), 3u);
}

} // namespace
