// The input model: button states and their actions, clips acting as buttons, focus, tab order
// and the editing of text fields.

#include "engine/display/button.h"
#include "engine/display/edit_text.h"
#include "engine/display/input_model.h"
#include "engine/display/movie_clip.h"
#include "engine/display/player.h"
#include "engine/display/text_layout.h"
#include "swf/builder.h"
#include "tests/display/recording_script_host.h"

#include <gtest/gtest.h>

using namespace display;
using display_test::marker;

namespace {

std::shared_ptr<const swf::Movie> share(swf::Movie movie) {
    return std::make_shared<const swf::Movie>(std::move(movie));
}

// `size` is in twips, so 1000 makes a square of 50 pixels.
std::uint16_t square(swf::MovieBuilder& movie, swf::Rgba color, std::int32_t size) {
    swf::ShapeBuilder shape;
    shape.setFill0(shape.addSolidFill(color)).rectangle(0, 0, size, size);
    return movie.defineShape(shape);
}

// Flags of 0 give a single-line field that can be selected and typed into; EditReadOnly and
// EditNoSelect take those abilities away. The default size is 100 by 22 pixels.
swf::DefineEditText inputField(std::uint16_t flags, std::int32_t width = 2000) {
    swf::DefineEditText text;
    text.bounds = {0, width, 0, 440};
    text.flags = flags;
    return text;
}

// Gives each test a fresh player whose script host writes what it is asked to do into `log`, so
// that a test can compare the order of events. `log` is declared before `player` and so outlives
// it, which matters because the host the player owns writes there. `host` is a plain pointer to
// that same host, for tests that have to change its answers.
class DisplayInput : public ::testing::Test {
protected:
    std::vector<std::string> log;
    Player player;
    display_test::RecordingScriptHost* host = nullptr;

    // The pointer is taken before ownership moves to the player, and the host is attached before
    // the movie loads. Clearing the log last leaves out what loading recorded, so tests see only
    // what their own input causes.
    void load(swf::Movie movie) {
        auto recording = std::make_unique<display_test::RecordingScriptHost>(log);
        host = recording.get();
        player.attachScriptHost(std::move(recording));
        ASSERT_TRUE(player.load(share(std::move(movie))).ok());
        log.clear();
    }
};

// A button at 100,100 pixels, 50 pixels square: red up, green over, blue down, hit the square.
swf::Movie buttonMovie() {
    swf::MovieBuilder movie;
    // The order of these definitions matters: ids are given from 1 upwards, and the tests know the
    // up, over and down squares as characters 1, 2 and 3.
    const auto up = square(movie, {255, 0, 0}, 1000);
    const auto over = square(movie, {0, 255, 0}, 1000);
    const auto down = square(movie, {0, 0, 255}, 1000);
    std::vector<swf::ButtonRecord> records = {
        {swf::ButtonStateUp, up, 1, {}, {}},
        {swf::ButtonStateOver, over, 1, {}, {}},
        {swf::ButtonStateDown, down, 1, {}, {}},
        {swf::ButtonStateHitTest, up, 1, {}, {}},
    };
    // marker(n) shows up in the log as "button root n", which tells the three actions apart. A
    // condition word holds mouse transitions in its low 9 bits and a key code in the 7 above them,
    // hence the shift by 9 for key 13.
    std::vector<swf::ButtonCondAction> actions = {
        {swf::CondOverDownToOverUp, marker(1)},
        {swf::CondOverUpToOverDown, marker(2)},
        {static_cast<std::uint16_t>(13 << 9), marker(3)}, // Enter pressed
    };
    const auto button = movie.defineButton(records, actions);
    movie.place({.depth = 1,
                 .characterId = button,
                 .name = "go",
                 .matrix = swf::Matrix::translation(2000, 2000)});
    movie.showFrame();
    return movie.build();
}

// Walks the pointer from outside to over, down and released, with positions in pixels: 120,120
// lies inside the square from 100 to 150, and 10,10 outside it.
TEST_F(DisplayInput, ButtonStatesFollowTheMouseAndReleaseInsideRunsItsActions) {
    load(buttonMovie());
    auto* button = static_cast<Button*>(player.root()->childByName("go"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->state(), ButtonState::Up);
    // The first child's character id tells which state's picture is on show: 1 is the up square.
    EXPECT_EQ(button->children().front()->characterId(), 1);

    player.input().mouseMove({10, 10});
    EXPECT_EQ(button->state(), ButtonState::Up);
    EXPECT_EQ(player.input().cursor(), Cursor::Arrow);
    player.input().mouseMove({120, 120});
    EXPECT_EQ(button->state(), ButtonState::Over);
    EXPECT_EQ(button->children().front()->characterId(), 2);
    EXPECT_EQ(player.input().cursor(), Cursor::Hand);
    player.input().mouseDown({120, 120});
    EXPECT_EQ(button->state(), ButtonState::Down);
    EXPECT_EQ(button->children().front()->characterId(), 3);
    player.input().mouseUp({120, 120});
    EXPECT_EQ(button->state(), ButtonState::Over);
    // For one transition the button's own action is logged ahead of the event for its handlers:
    // "button root 2" stands before "event go Press". The actions run on the timeline that holds
    // the button, so they name root and not go.
    const std::vector<std::string> expected = {"event go RollOver", "button root 2",
                                               "event go Press", "button root 1",
                                               "event go Release"};
    EXPECT_EQ(log, expected);
}

// The button that took the press keeps hearing about the mouse until the release, even at 300,300.
// It gets DragOut and ReleaseOutside in place of Release, and marker 1 must not run.
TEST_F(DisplayInput, ReleaseOutsideDoesNotRunTheReleaseActions) {
    load(buttonMovie());
    auto* button = static_cast<Button*>(player.root()->childByName("go"));
    player.input().mouseMove({120, 120});
    player.input().mouseDown({120, 120});
    player.input().mouseMove({300, 300});
    EXPECT_EQ(button->state(), ButtonState::Over); // dragged out while pressed
    player.input().mouseUp({300, 300});
    EXPECT_EQ(button->state(), ButtonState::Up);
    EXPECT_EQ(std::count(log.begin(), log.end(), "button root 1"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "event go DragOut"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "event go ReleaseOutside"), 1);
}

TEST_F(DisplayInput, HiddenButtonsTakeNoMouseAndKeyConditionsFireWithoutFocus) {
    load(buttonMovie());
    auto* button = static_cast<Button*>(player.root()->childByName("go"));
    button->setVisible(false);
    player.input().mouseMove({120, 120});
    player.input().mouseDown({120, 120});
    EXPECT_EQ(button->state(), ButtonState::Up);
    EXPECT_TRUE(log.empty());
    // The button is still hidden and nothing has the focus, yet its key condition runs, and just
    // once.
    player.input().keyDown({key::kEnter, 13});
    EXPECT_EQ(std::count(log.begin(), log.end(), "button root 3"), 1);
}

TEST_F(DisplayInput, ClipsWithButtonHandlersGetPressAndRelease) {
    swf::MovieBuilder movie;
    const auto box = square(movie, {0, 0, 0}, 400);
    swf::TimelineBuilder inner;
    // The square is 20 pixels wide, so the point 5,5 used below falls on the clip.
    inner.place({.depth = 1, .characterId = box}).showFrame();
    const auto sprite = movie.defineSprite(inner);
    movie.place({.depth = 1, .characterId = sprite, .name = "clip"}).showFrame();
    load(movie.build());
    DisplayObject* clip = player.root()->childByName("clip");
    player.input().mouseDown({5, 5});
    EXPECT_TRUE(log.empty()); // no handlers yet: not a button
    player.input().mouseUp({5, 5});
    // Membership in this set is how the recording host answers that a clip has button handlers; it
    // takes the place of a script that assigns them.
    host->buttonLike.insert(clip);
    // RollOver is logged although the pointer hasn't moved since the last release, because the
    // clip counts as a button only from now on.
    player.input().mouseMove({5, 5});
    player.input().mouseDown({5, 5});
    player.input().mouseUp({5, 5});
    const std::vector<std::string> expected = {"event clip RollOver", "event clip Press",
                                               "event clip Release"};
    EXPECT_EQ(log, expected);
}

// Two input fields (the second a password field) and a button-like clip below them.
swf::Movie formMovie() {
    // From the top down the order is name at 0, secret at 50, submit at 100 and label at 150
    // pixels. Depths follow another order, with secret lowest, so a tab order taken from depth
    // would differ from one taken from position. The label can be neither edited nor selected, and
    // Tab passes it by.
    swf::MovieBuilder movie;
    const auto name = movie.defineEditText(inputField(0));
    const auto secret = movie.defineEditText(inputField(swf::EditPassword));
    const auto label = movie.defineEditText(inputField(swf::EditReadOnly | swf::EditNoSelect));
    const auto box = square(movie, {0, 0, 0}, 400);
    swf::TimelineBuilder inner;
    inner.place({.depth = 1, .characterId = box}).showFrame();
    const auto sprite = movie.defineSprite(inner);
    movie.place({.depth = 1,
                 .characterId = secret,
                 .name = "secret",
                 .matrix = swf::Matrix::translation(0, 1000)});
    movie.place({.depth = 2,
                 .characterId = name,
                 .name = "name",
                 .matrix = swf::Matrix::translation(0, 0)});
    movie.place({.depth = 3,
                 .characterId = label,
                 .name = "label",
                 .matrix = swf::Matrix::translation(0, 3000)});
    movie.place({.depth = 4,
                 .characterId = sprite,
                 .name = "submit",
                 .matrix = swf::Matrix::translation(0, 2000)});
    movie.showFrame();
    return movie.build();
}

// The argument tells whether to go backwards. A true result means that the focus went to an object
// in the movie; false means that the end was passed and the focus cleared, so that the surrounding
// program can move on to its next control.
TEST_F(DisplayInput, TabVisitsInputsAndButtonsByPositionThenLeavesThePlayer) {
    load(formMovie());
    MovieClip& root = *player.root();
    host->buttonLike.insert(root.childByName("submit"));
    EXPECT_TRUE(player.input().tabFocus(false));
    EXPECT_EQ(player.input().focus(), root.childByName("name"));
    EXPECT_TRUE(player.input().tabFocus(false));
    EXPECT_EQ(player.input().focus(), root.childByName("secret"));
    EXPECT_TRUE(player.input().tabFocus(false));
    EXPECT_EQ(player.input().focus(), root.childByName("submit"));
    // The rectangle shows here because the focus came to a button-like clip by the keyboard.
    EXPECT_TRUE(player.input().focusRectVisible());
    EXPECT_FALSE(player.input().tabFocus(false));
    EXPECT_EQ(player.input().focus(), nullptr);
    // Going backwards with no focus enters at the far end, so submit comes first.
    EXPECT_TRUE(player.input().tabFocus(true));
    EXPECT_EQ(player.input().focus(), root.childByName("submit"));
    // A tabIndex puts an object ahead of the automatic order.
    root.childByName("secret")->setTabIndex(1);
    // Without a focus the next Tab starts at the front, where secret now stands ahead of name.
    player.input().setFocus(nullptr);
    EXPECT_TRUE(player.input().tabFocus(false));
    EXPECT_EQ(player.input().focus(), root.childByName("secret"));
    // "-" stands for no focus. Name took it from nothing once; the other entries into the movie
    // went to submit and secret.
    EXPECT_EQ(std::count(log.begin(), log.end(), "focus - -> name"), 1);
}

TEST_F(DisplayInput, ClickFocusesAFieldAndTypingEditsIt) {
    load(formMovie());
    auto* name = static_cast<EditText*>(player.root()->childByName("name"));
    // The point 10,10 lies inside the name field, which covers 100 by 22 pixels from the origin.
    player.input().mouseDown({10, 10});
    player.input().mouseUp({10, 10});
    EXPECT_EQ(player.input().focus(), name);
    player.input().textInput("Zarvellé");
    EXPECT_EQ(name->text(), "Zarvellé");
    // Removes é as one character, though it is two bytes in UTF-8, and leaves "Zarvell".
    player.input().keyDown({key::kBackspace});
    player.input().keyDown({key::kHome});
    player.input().textInput("<");
    player.input().keyDown({key::kEnd, 0, true}); // shift: selects to the end
    EXPECT_EQ(player.input().copySelection(), "Zarvell");
    // Typing replaces the selection: "Zarvell" goes, and "!" joins the "<" before it.
    player.input().textInput("!");
    EXPECT_EQ(name->text(), "<!");
    // One event for each edit, not for each character: the typed name, the backspace, "<" and "!".
    // Home and End move the caret and add none.
    EXPECT_EQ(std::count(log.begin(), log.end(), "event name Changed"), 4);
    // A press outside any field takes the focus away.
    player.input().mouseDown({500, 390});
    EXPECT_EQ(player.input().focus(), nullptr);
}

TEST_F(DisplayInput, PasswordFieldsMaskEveryCharacterAndNeverCopy) {
    load(formMovie());
    auto* secret = static_cast<EditText*>(player.root()->childByName("secret"));
    secret->setText("zarvelle");
    EXPECT_EQ(secret->text(), "zarvelle");
    EXPECT_EQ(secret->displayedText(), u"********");
    ASSERT_TRUE(player.input().setFocus(secret));
    // With everything selected, an empty result can't be put down to an empty selection. Cutting
    // must also leave the text as it was, or a cut would lose what can't be pasted back.
    player.input().selectAll();
    EXPECT_EQ(player.input().copySelection(), "");
    EXPECT_EQ(player.input().cutSelection(), "");
    EXPECT_EQ(secret->text(), "zarvelle");
    player.input().textInput("\xF0\x9F\x98\x80"); // one character outside the basic plane
    // The typed character replaced the whole selection. The length counts UTF-16 units, and a
    // character outside the basic plane takes two.
    EXPECT_EQ(secret->length(), 2);
    EXPECT_EQ(secret->displayedText().substr(0, 1), u"*");
}

TEST_F(DisplayInput, ReadOnlyFieldsRefuseTypingAndUnselectableOnesTheFocus) {
    load(formMovie());
    auto* label = static_cast<EditText*>(player.root()->childByName("label"));
    EXPECT_FALSE(player.input().setFocus(label));
    // Lifts one of the label's two bars: it can now take the focus, but it is still read-only, so
    // the typed "x" has no effect.
    label->setSelectable(true);
    EXPECT_TRUE(player.input().setFocus(label));
    player.input().textInput("x");
    EXPECT_EQ(label->text(), "");
}

TEST(DisplayEditing, RestrictAndMaxCharsFilterTypingButNotScripts) {
    Player player;
    EditText field(player, Rect{0, 0, 2000, 400});
    field.setEditable(true);
    struct Case {
        std::string restrict;
        std::string typed;
        std::string kept;
    };
    // An empty set allows everything. Characters after "^" are refused, whether it opens the set
    // or follows a range: "a-z^q" keeps a and z of "aqz". A backslash makes the next character
    // literal, so the fifth digit set's neighbour "\\-0-9" allows a minus sign as well as digits,
    // and the space in "A-Z a-z" is itself allowed.
    const Case cases[] = {
        {"", "a1-B", "a1-B"},   {"0-9", "a1b2", "12"},  {"A-Z a-z", "Ab 9", "Ab "},
        {"^0-9", "a1b2", "ab"}, {"a-z^q", "aqz", "az"}, {"\\-0-9", "-5x", "-5"},
    };
    for (const Case& c : cases) {
        field.setText("");
        field.setRestrict(c.restrict);
        field.typeText(c.typed);
        EXPECT_EQ(field.text(), c.kept) << "restrict " << c.restrict;
    }
    field.setRestrict("");
    field.setText("");
    field.setMaxChars(3);
    field.typeText("abcdef");
    EXPECT_EQ(field.text(), "abc");
    // This is the path scripts take, and it skips the limit of 3: the caret is at the end after
    // typing, so "def" is added to "abc" and six characters stand.
    field.replaceSelection("def");
    EXPECT_EQ(field.text(), "abcdef");
    // Single-line fields drop line breaks from typing; multiline ones keep them as '\r'.
    field.setMaxChars(std::nullopt);
    field.setText("");
    field.typeText("a\nb");
    EXPECT_EQ(field.text(), "ab");
    // From here a typed line feed is kept, but stored as a carriage return, the one line break the
    // text uses.
    field.setMultiline(true);
    field.typeText("\nc");
    EXPECT_EQ(field.text(), "ab\rc");
}

TEST(DisplayEditing, CaretMovesByCharacterWordAndLine) {
    Player player;
    EditText field(player, Rect{0, 0, 4000, 2000});
    field.setEditable(true);
    field.setMultiline(true);
    // Indices used below: "one two" fills 0 to 6, the break is at 7, and "three" fills 8 to 12.
    field.setText("one two\rthree");
    field.moveCaret(CaretMove::Start, false);
    // A word step stops at the start of the next word, so it goes from 0 to 4, past the space.
    field.moveCaret(CaretMove::WordRight, false);
    EXPECT_EQ(field.caretIndex(), 4);
    // The second argument extends the selection. The line ends at 7, before the break, so "two" is
    // selected from 4 to 7.
    field.moveCaret(CaretMove::LineEnd, true);
    EXPECT_EQ(field.selectionBegin(), 4);
    EXPECT_EQ(field.selectionEnd(), 7);
    field.moveCaret(CaretMove::Down, false);
    // Lines count from 0, so 1 is the line that holds "three".
    EXPECT_EQ(field.layout().lineOf(field.caretIndex()), 1);
    field.moveCaret(CaretMove::End, false);
    EXPECT_TRUE(field.deleteBackward());
    EXPECT_EQ(field.text(), "one two\rthre");
    field.moveCaret(CaretMove::Start, false);
    // At the start with nothing selected there is nothing to delete, and the result says so.
    EXPECT_FALSE(field.deleteBackward());
}

} // namespace
