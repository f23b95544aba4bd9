// The script host inside the real display runtime: host calls by path, fscommand, frame scripts.
#include "compiler/compiler.h"
#include "engine/binding/create_script_host.h"
#include "engine/display/edit_text.h"
#include "engine/display/local_files.h"
#include "engine/display/movie_clip.h"
#include "engine/display/player.h"
#include "engine/display/script_host.h"
#include "swf/builder.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace avm1::test {
namespace {

// Compiles one script to action bytes. A failed compile is recorded with EXPECT, since
// GoogleTest's ASSERT macros only work in functions returning void, and an empty vector comes
// back. The caller's builder chain then carries on with an action block of no bytes, and the test
// still counts as failed.
std::vector<std::uint8_t> compiled(const std::string& source) {
    auto bytes = ascompiler::compileScript({"test.as", source});
    EXPECT_TRUE(bytes.ok()) << (bytes.ok() ? "" : bytes.error().describe());
    return bytes.ok() ? *bytes : std::vector<std::uint8_t>{};
}

// GoogleTest builds a new fixture for every test, so the player, the trace and the requests start
// out fresh. Within one test they persist, even when load() is called twice.
class Avm1Host : public ::testing::Test {
protected:
    // Text fields lay out with Qt's fonts, which need an application object.
    static void SetUpTestSuite() {
        // QGuiApplication keeps a reference to argc and the argv pointer for its whole life, so
        // these are static and outlast this function.
        static int argc = 1;
        static char name[] = "avm1_host_tests";
        static char* argv[] = {name, nullptr};
        // Qt allows one application object per process. The check leaves an existing one alone,
        // and the function-local static keeps ours alive until the process ends.
        if (!QGuiApplication::instance()) static QGuiApplication application(argc, argv);
    }

    // Builds a version 7 movie holding only scripts, connects the player to the fixture's trace
    // and requests, then loads it. The first frame's script runs during the load, so tests read
    // its trace straight afterwards, without advancing a frame. Anything that script depends on,
    // such as the resource reader, must be set before calling this.
    void load(const std::string& frame1, const std::string& frame2 = "") {
        swf::MovieBuilder movie(7);
        movie.doAction(compiled(frame1)).showFrame();
        // An empty second script leaves a one-frame movie. Tests that advance frames pass a second
        // frame that stops there.
        if (!frame2.empty()) movie.doAction(compiled(frame2)).showFrame();
        ScriptHostOptions options;
        options.trace = [this](std::string_view line) { trace.emplace_back(line); };
        // The host has to be attached before the movie is loaded, because the load already runs
        // the first frame's script. A second call within a test attaches a new host to the same
        // player.
        player.attachScriptHost(createScriptHost(player, options));
        // Every URL request is only recorded here, as a pair of URL and target, so a test can
        // inspect it and nothing is fetched.
        player.setUrlRequestHandler([this](const std::string& url, const std::string& target) {
            requests.emplace_back(url, target);
        });
        // ASSERT in a helper returns from the helper alone: after a failed load the calling test
        // still runs on, with the failure recorded.
        ASSERT_TRUE(player.load(std::make_shared<const swf::Movie>(movie.build())).ok());
    }
    display::ScriptHost& host() { return player.scriptHost(); }

    display::Player player;
    std::vector<std::string> trace;
    std::vector<std::pair<std::string, std::string>> requests;
};

// The clip and the field both use depth 1 without clashing, because depths are counted separately
// within each parent. The paths in the tests depend on these names.
const char* kForm = "createEmptyMovieClip('usernameInput', 1);"
                    "usernameInput.createTextField('label', 1, 0, 0, 100, 20);"
                    "usernameInput.label.text = 'start';";

// The last part of the path is a property and the parts before it name the object that owns it.
// The result is checked from both sides, on the display object and by reading the same path back.
TEST_F(Avm1Host, SetVariableByPathWritesTheTextField) {
    load(kForm);
    EXPECT_TRUE(player.setVariable("_level0.usernameInput.label.text", "hello"));
    // The cast yields null both when the path names nothing and when it names something other than
    // a text field. The assertion that follows covers both before the pointer is used.
    auto* field =
        dynamic_cast<display::EditText*>(player.resolvePath("_level0.usernameInput.label"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), "hello");
    EXPECT_EQ(player.getVariable("_level0.usernameInput.label.text"),
              std::optional<std::string>("hello"));
}

// Property 7 is visibility and property 6 is alpha, as the display object's own getters confirm.
// Values cross this interface as strings in both directions.
TEST_F(Avm1Host, SetPropertyByNumberHidesShowsAndFades) {
    load(kForm);
    display::DisplayObject* clip = player.resolvePath("_level0.usernameInput");
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(player.setProperty("_level0.usernameInput", 7, "0"));
    EXPECT_FALSE(clip->visible());
    EXPECT_TRUE(player.setProperty("_level0.usernameInput", 7, "1"));
    EXPECT_TRUE(clip->visible());
    EXPECT_TRUE(player.setProperty("_level0.usernameInput", 6, "50"));
    // Alpha is held as a percentage, so the string "50" becomes 50 and not 0.5.
    EXPECT_DOUBLE_EQ(clip->alpha(), 50);
    EXPECT_EQ(player.getProperty("_level0.usernameInput", 6), std::optional<std::string>("50"));
}

// A path that fails at the clip makes the setters return false and the getter return an empty
// optional. The empty trace shows that the failures also print nothing.
TEST_F(Avm1Host, PathsThatNameNothingAreIgnored) {
    load(kForm);
    EXPECT_FALSE(player.setVariable("_level0.nothing.label.text", "x"));
    EXPECT_FALSE(player.setProperty("_level0.nothing", 7, "0"));
    EXPECT_FALSE(player.getVariable("_level0.nothing.text").has_value());
    EXPECT_TRUE(trace.empty());
}

// The first operand is wrapped in std::string because two plain C strings cannot be joined with +.
// Everything runs in one frame script, so the clip and its field are usable right after the calls
// that create them.
TEST_F(Avm1Host, ScriptsSeeTheDisplay) {
    load(std::string(kForm) +
         "trace(typeof usernameInput); trace(usernameInput._name); "
         "trace(usernameInput.label._parent == usernameInput);"
         "usernameInput._alpha = 25; trace(usernameInput._alpha); trace(usernameInput.getDepth());"
         "trace(targetPath(usernameInput.label));");
    std::vector<std::string> expected = {
        "movieclip", "usernameInput", "true", "25", "1", "_level0.usernameInput.label"};
    EXPECT_EQ(trace, expected);
}

// A name's lookup is remembered per action while nothing on its way changes: a property added
// to or deleted from the timeline or a prototype before the global, and a child clip that
// takes, loses or gives up the name, all show at once, at top level and in a function.
TEST_F(Avm1Host, RememberedNamesFollowEveryChangeOnTheirWay) {
    // The nine rounds run the same two lookups at the same places in the code, which is what lets
    // a stale remembered result show. Each entry reads "in function/at top level". Round 0 finds
    // the global; 1 and 2 add and delete a timeline property; 3 and 4 do so on Object.prototype,
    // which is searched before _global; 5 makes a clip named g; 6 renames it away, 7 renames it
    // back and 8 removes it. A clip is not callable, so it shows as its type, "movieclip".
    load("_global.g = function() { return 'global'; };"
         "function inFunction() { return typeof g == 'function' ? g() : typeof g; }"
         "var c;"
         "function change(k) {"
         "  if (k == 1) _root.g = function() { return 'timeline'; };"
         "  if (k == 2) delete _root.g;"
         "  if (k == 3) Object.prototype.g = function() { return 'prototype'; };"
         "  if (k == 4) delete Object.prototype.g;"
         "  if (k == 5) c = createEmptyMovieClip('g', 1);"
         "  if (k == 6) c._name = 'other';"
         "  if (k == 7) c._name = 'g';"
         "  if (k == 8) c.removeMovieClip();"
         "}"
         "var seen = [];"
         "for (var k = 0; k < 9; k++) {"
         "  change(k); seen.push(inFunction() + '/' + (typeof g == 'function' ? g() : typeof g));"
         "}"
         "trace(seen.join(' '));");
    EXPECT_EQ(trace, std::vector<std::string>{
                         "global/global timeline/timeline global/global prototype/prototype "
                         "global/global movieclip/movieclip global/global movieclip/movieclip "
                         "global/global"});
}

// for..in over a clip lists its own properties, newest first, then its named children from
// the highest depth down; a child a property shadows is listed once.
TEST_F(Avm1Host, EnumeratingAClipListsItsChildren) {
    // The variables `names` and `k` belong to the root timeline, not to the clip, so they do not
    // turn up in the list. The second loop repeats the walk after a removal, to show that the list
    // follows the live children.
    load("var c = createEmptyMovieClip('box', 1);"
         "c.createEmptyMovieClip('low', 3); c.createTextField('field', 7, 0, 0, 10, 10);"
         "c.createEmptyMovieClip('high', 9); c.first = 1; c.second = 2;"
         "var names = []; for (var k in c) names.push(k); trace(names.join(','));"
         "c.high.removeMovieClip();"
         "names = []; for (var k in c) names.push(k); trace(names.join(','));");
    // "second" was set after "first" and so comes before it. The children follow at depths 9, 7
    // and 3, and removing the one at depth 9 takes out only its own name.
    std::vector<std::string> expected = {"second,first,high,field,low", "second,first,field,low"};
    EXPECT_EQ(trace, expected);
}

// A script mask: the masked clip hits only where the mask's fills are, wherever the mask sits
// on the display list; the mask does not hit for its parent; pairings move and end as scripts say.
TEST_F(Avm1Host, ScriptMasksPairOneToOneAndLimitHits) {
    // The mask's square is 20 wide inside a holder at x = 50, so it covers x 50 to 70 and y 0 to
    // 20. The point (60, 10) lies in both the shown square and the mask, while (10, 10) lies only
    // in the shown square. Passing true as hitTest's third argument tests the drawn shape instead
    // of the bounding box.
    load("function square(c, x, y, s) { c.beginFill(0xFF0000); c.moveTo(x, y); c.lineTo(x + s, y);"
         "  c.lineTo(x + s, y + s); c.lineTo(x, y + s); c.endFill(); }"
         "var shown = createEmptyMovieClip('shown', 1); square(shown, 0, 0, 100);"
         "var holder = createEmptyMovieClip('holder', 2); holder._x = 50;"
         "var m = holder.createEmptyMovieClip('m', 1); square(m, 0, 0, 20);"
         "shown.setMask(m);"
         "trace(shown.hitTest(60, 10, true) + ' ' + shown.hitTest(10, 10, true));"
         "trace(holder.hitTest(60, 10, true));"
         "var other = createEmptyMovieClip('other', 3); square(other, 0, 0, 100);"
         "other.setMask(m);"
         "trace(shown.hitTest(10, 10, true) + ' ' + other.hitTest(10, 10, true));"
         "other.setMask(null); trace(other.hitTest(10, 10, true));"
         "other.setMask(m); m.removeMovieClip(); trace(other.hitTest(10, 10, true));");
    // The second line is false because the holder contains nothing but the mask. In the third,
    // giving m to `other` frees `shown`, which hits at (10, 10) again while `other` no longer
    // does. The last two show that setMask(null) and removing the mask clip both end the pairing.
    std::vector<std::string> expected = {"true false", "false", "true false", "true", "true"};
    EXPECT_EQ(trace, expected);
}

// getTextExtent measures as a script-made field with the format over its defaults would lay the
// text out: the field adds its gutters, a wrap width makes the field that wide and the text
// taller.
TEST_F(Avm1Host, TextExtentMatchesAnAutoSizedField) {
    // setNewTextFormat has to come before the text is assigned, since it only affects text set
    // later. The field starts at size zero and autoSize grows it to fit, which gives the
    // measurement that getTextExtent must match. The difference of 4 is a gutter of 2 pixels on
    // each side.
    load("var f = new TextFormat('_sans', 20);"
         "var e = f.getTextExtent('Hello world');"
         "createTextField('t', 1, 0, 0, 0, 0); t.autoSize = 'left'; t.setNewTextFormat(f);"
         "t.text = 'Hello world';"
         "trace(e.textFieldWidth == t._width); trace(e.textFieldHeight == t._height);"
         "trace(e.width == t.textWidth); trace(e.textFieldWidth == e.width + 4);"
         "trace(e.ascent > e.descent && e.descent > 0);"
         "var w = f.getTextExtent('Hello world', 40);"
         "trace(w.textFieldWidth); trace(w.height > e.height); trace(w.width <= 40);"
         "trace(new TextFormat().getTextExtent('abc').width > 0);");
    // Apart from the requested width of 40, only relations between measurements are traced, so the
    // expected values do not depend on which font the machine supplies.
    std::vector<std::string> expected = {"true", "true", "true", "true", "true",
                                         "40",   "true", "true", "true"};
    EXPECT_EQ(trace, expected);
}

// A style sheet keeps copies of its styles, merges a selector named again property by property,
// refuses a malformed text whole, and styles a field's HTML by tag and by class as it is set.
TEST_F(Avm1Host, StyleSheetsParseKeepAndApplyStyles) {
    // The three refused texts each break a different rule: a declaration without a colon, a block
    // without its closing brace and a block without a selector. The style for p is read after
    // them, to show that none left a partial change.
    load("var s = new TextField.StyleSheet();"
         "trace(s.parseCSS('p { color: #FF0000; font-size: 20px } /* c */ .big, h1 {"
         " font-weight: bold; font-size: 30 } .big { font-size: 40px; }'));"
         "trace(s.getStyleNames().sort().join());"
         "var big = s.getStyle('.big'); trace(big.fontWeight + ' ' + big.fontSize);"
         "big.fontSize = '1px'; trace(s.getStyle('.big').fontSize);"
         "trace(s.parseCSS('p { color #00FF00 }')); trace(s.parseCSS('p { color: #00FF00'));"
         "trace(s.parseCSS('{ color: #00FF00 }')); trace(s.getStyle('p').color);"
         "var f = s.transform(s.getStyle('p'));"
         "trace((f instanceof TextFormat) + ' ' + f.color + ' ' + f.size + ' ' + f.bold);"
         "s.setStyle('p', null); trace(s.getStyle('p'));"
         "s.setStyle('EM', {fontStyle: 'italic', textDecoration: 'underline'});"
         "createTextField('t', 1, 0, 0, 300, 100); t.html = true; t.styleSheet = s;"
         "t.htmlText = '<p class=\"big\">A</p><em>B</em>C';"
         "trace(t.htmlText);"
         "s.clear(); trace(s.getStyleNames().length + ' ' + s.getStyle('.big'));");
    // The size is asserted first because the checks below index the trace directly.
    ASSERT_EQ(trace.size(), 12u);
    EXPECT_EQ(trace[0], "true");
    // Sorted by character code, the dot of ".big" comes before the letters.
    EXPECT_EQ(trace[1], ".big,h1,p");
    // The bold weight comes from the rule shared with h1, and the size from the later rule, which
    // replaced 30 and left the weight alone.
    EXPECT_EQ(trace[2], "bold 40px");
    // The script had set the size to 1px on the object getStyle returned. Asking again still gives
    // 40px, so that object was a copy.
    EXPECT_EQ(trace[3], "40px");
    EXPECT_EQ(trace[4], "false");
    EXPECT_EQ(trace[5], "false");
    EXPECT_EQ(trace[6], "false");
    EXPECT_EQ(trace[7], "#FF0000");
    // The colour #FF0000 becomes the number 16711680 and "20px" becomes 20. The style for p sets
    // no weight, so bold stays null in the format.
    EXPECT_EQ(trace[8], "true 16711680 20 null");
    // Setting a style to null removes it. This matters for the HTML below too: the paragraph of
    // class big then takes its look from .big alone, and is black instead of red.
    EXPECT_EQ(trace[9], "null");
    // <p> with class big: bold at 40; <EM> matched in any case: italic, underlined; C plain.
    EXPECT_EQ(trace[10], "<P ALIGN=\"LEFT\"><FONT FACE=\"Times New Roman\" SIZE=\"40\" "
                         "COLOR=\"#000000\"><B>A</B></FONT></P><P ALIGN=\"LEFT\"><FONT "
                         "FACE=\"Times New Roman\" SIZE=\"12\" COLOR=\"#000000\"><I><U>B</U></I>"
                         "</FONT><FONT FACE=\"Times New Roman\" SIZE=\"12\" "
                         "COLOR=\"#000000\">C</FONT></P>");
    EXPECT_EQ(trace[11], "0 null");
}

// A text field's _x and _y are its box's top-left corner: a field auto-sized about its centre
// or its right edge moves its _x as the text grows, and setting _x places the box's corner.
TEST_F(Avm1Host, TextFieldPositionIsTheBoxCorner) {
    // Both zero-width fields grow about a fixed line: the centre stays at x = 100 and the right
    // edge at x = 200. Rounding absorbs fractions in the measured width. The left-aligned field
    // grows rightwards, so its _x stays at 30.
    load("createTextField('c', 1, 100, 10, 0, 0); c.autoSize = 'center'; c.text = 'wide text';"
         "trace(Math.round(c._x + c._width / 2)); c._x = 5; trace(c._x);"
         "createTextField('r', 2, 200, 10, 0, 0); r.autoSize = 'right'; r.text = 'wide text';"
         "trace(Math.round(r._x + r._width)); trace(r._y);"
         "createTextField('l', 3, 30, 10, 0, 0); l.autoSize = 'left'; l.text = 'wide text';"
         "trace(l._x);");
    std::vector<std::string> expected = {"100", "5", "200", "10", "30"};
    EXPECT_EQ(trace, expected);
    auto* centred = dynamic_cast<display::EditText*>(player.resolvePath("_level0.c"));
    ASSERT_NE(centred, nullptr);
    // Native bounds are in twips, 20 to the pixel, so an _x of 5 must put the box's left edge at
    // 100.
    EXPECT_DOUBLE_EQ(centred->boundsIn(nullptr).xMin, 5 * display::kTwipsPerPixel);
}

TEST_F(Avm1Host, ScriptsRemoveTheTextFieldsTheyMade) {
    // `held` still refers to the field after its removal, and removing it a second time must not
    // stop the script. The new field then takes over the same name and depth, and its width of 50,
    // not the old 100, shows that it is really new.
    load(std::string(kForm) +
         "var held = usernameInput.label; usernameInput.label.removeTextField();"
         "trace(typeof usernameInput.label); held.removeTextField();"
         "usernameInput.createTextField('label', 1, 0, 0, 50, 20);"
         "trace(usernameInput.label._width);");
    std::vector<std::string> expected = {"undefined", "50"};
    EXPECT_EQ(trace, expected);
}

TEST_F(Avm1Host, TextFieldsOfTheTimelineStay) {
    // The movie is built by hand because load() makes movies that contain scripts only, and this
    // test needs a field placed by the timeline.
    swf::MovieBuilder movie(7);
    swf::DefineEditText field;
    // Bounds are in twips, so this field is 100 by 20 pixels.
    field.bounds = {0, 2000, 0, 400};
    std::uint16_t id = movie.defineEditText(field);
    // The placement comes before the action in the same frame, and its instance name is what the
    // script uses to reach the field.
    movie.place({.depth = 1, .characterId = id, .name = "placed"})
        .doAction(compiled("placed.removeTextField(); trace(typeof placed);"))
        .showFrame();
    ScriptHostOptions options;
    options.trace = [this](std::string_view line) { trace.emplace_back(line); };
    player.attachScriptHost(createScriptHost(player, options));
    ASSERT_TRUE(player.load(std::make_shared<const swf::Movie>(movie.build())).ok());
    EXPECT_EQ(trace, std::vector<std::string>{"object"});
}

TEST_F(Avm1Host, FscommandReachesThePlayersHook) {
    // fscommand travels the same way as getURL: its command becomes a URL with a prefix and its
    // second argument becomes the target.
    load("fscommand('ShowMsg', ''); getURL('http://example.org/', '_blank');");
    ASSERT_EQ(requests.size(), 2u);
    // "FSCommand:" is ten characters long, so the command itself starts at index 10.
    EXPECT_EQ(requests[0].first.substr(0, 10), "FSCommand:");
    EXPECT_EQ(requests[0].first.substr(10), "ShowMsg");
    EXPECT_EQ(requests[0].second, "");
    EXPECT_EQ(requests[1],
              std::make_pair(std::string("http://example.org/"), std::string("_blank")));
}

TEST_F(Avm1Host, RegisteredClassesConstructAttachedClips) {
    // The exported name links the symbol to the class. Scripts must call registerClass before
    // attachMovie, because the class is applied as the clip is created.
    swf::MovieBuilder movie(7);
    swf::TimelineBuilder empty;
    empty.showFrame();
    std::uint16_t symbol = movie.defineSprite(empty);
    movie.exportAssets(symbol, "WidgetSymbol");
    movie
        .doAction(
            compiled("function Widget() { trace('constructed ' + this._name + ' ' + (this "
                     "instanceof Widget)); }"
                     "Widget.prototype.hello = function() { return 'hi from ' + this._name; };"
                     "Object.registerClass('WidgetSymbol', Widget);"
                     "var w = attachMovie('WidgetSymbol', 'w', 5); trace(w.hello());"
                     "createEmptyMovieClip('plain', 6); trace(typeof plain.hello);"))
        .showFrame();
    ScriptHostOptions options;
    options.trace = [this](std::string_view line) { trace.emplace_back(line); };
    player.attachScriptHost(createScriptHost(player, options));
    ASSERT_TRUE(player.load(std::make_shared<const swf::Movie>(movie.build())).ok());
    // The constructor's line comes first since it runs inside attachMovie, when the clip already
    // has its name. The empty clip comes from no symbol, so it gets none of Widget's methods.
    std::vector<std::string> expected = {"constructed w true", "hi from w", "undefined"};
    EXPECT_EQ(trace, expected);
}

TEST_F(Avm1Host, EventHandlersRunEachFrame) {
    // The second frame stops the playhead. Otherwise the movie would loop to its first frame,
    // whose script sets n back to 0.
    load("var n = 0; createEmptyMovieClip('ticker', 1); ticker.onEnterFrame = function() { n++; "
         "trace('tick ' + n); };",
         "stop();");
    player.advanceFrame();
    player.advanceFrame();
    // At least two lines are required, not exactly two: only the first two ticks and their order
    // are fixed here.
    ASSERT_GE(trace.size(), 2u);
    EXPECT_EQ(trace[0], "tick 1");
    EXPECT_EQ(trace[1], "tick 2");
}

TEST_F(Avm1Host, TimeoutsFireOnALaterFrame) {
    // The interval clears itself on its first call, so it may print only once although two more
    // frames follow. By then `id` has been assigned, because neither callback runs while the
    // script that set it is still running.
    load("setTimeout(function() { trace('timeout'); }, 1); var id = setInterval(function() { "
         "trace('interval'); "
         "clearInterval(id); }, 1);",
         "stop();");
    EXPECT_TRUE(trace.empty());
    // Timers follow real time but are run by advanceFrame, so the test waits well past their 1 ms
    // before each frame.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    player.advanceFrame();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    player.advanceFrame();
    std::vector<std::string> expected = {"timeout", "interval"};
    EXPECT_EQ(trace, expected);
}


// Stage.scaleMode and Stage.align take any case and letter order and read back in one spelling;
// they are the player's layout, which the host's settings share.
TEST_F(Avm1Host, StageLayoutReadsCanonicalAndIsThePlayers) {
    // 'LTR' reads back as "T" and 'lr' as nothing, because left and right cancel each other. An
    // unknown scale mode falls back to showAll. The alignment 'BR' is set before that and must
    // survive both later mode changes, which the native check confirms.
    load("Stage.scaleMode = 'NOSCALE'; Stage.align = 'rt'; trace(Stage.scaleMode + ' ' + Stage.align);"
         "Stage.align = 'bl'; trace(Stage.align); Stage.align = 'LTR'; trace(Stage.align);"
         "Stage.align = 'lr'; trace('[' + Stage.align + ']'); Stage.align = 'BR';"
         "Stage.scaleMode = 'bogus'; trace(Stage.scaleMode); Stage.scaleMode = 'exactfit';"
         "trace(Stage.scaleMode + ' ' + Stage.showMenu); Stage.showMenu = false;");
    std::vector<std::string> expected = {"noScale TR", "BL", "T", "[]", "showAll", "exactFit true"};
    EXPECT_EQ(trace, expected);
    EXPECT_EQ(player.stageLayout().scaleMode, display::ScaleMode::ExactFit);
    EXPECT_EQ(display::stageAlignName(player.stageLayout().align), "BR");
    EXPECT_FALSE(player.showMenu());
    // Cleared so that the last comparison sees only what the second movie prints.
    trace.clear();
    // The layout is now set from the player's side, before a second movie and a new host are
    // loaded. The script reading it back shows that neither resets it.
    player.setStageLayout({display::ScaleMode::NoBorder, display::stageAlignNamed("L")});
    load("trace(Stage.scaleMode + ' ' + Stage.align);");
    EXPECT_EQ(trace, std::vector<std::string>{"noBorder L"});
}

// Stage.width and height are the movie's size, except unscaled, where they are the view's; a
// new view size then tells Stage's listeners, and only then.
TEST_F(Avm1Host, StageSizeFollowsTheViewWhenNotScaled) {
    // No view size has been set while this script runs, so switching to noScale still reports the
    // movie's own 550 by 400.
    load("var l = {onResize: function() { trace('resize ' + Stage.width + 'x' + Stage.height); }};"
         "Stage.addListener(l); trace(Stage.width + 'x' + Stage.height);"
         "Stage.scaleMode = 'noScale'; trace(Stage.width + 'x' + Stage.height);");
    player.setViewSize(800, 600);
    player.setViewSize(800, 600); // no change, no event
    player.setStageLayout({display::ScaleMode::ShowAll, {}});
    player.setViewSize(300, 200); // scaled: the movie keeps its size and hears nothing
    EXPECT_DOUBLE_EQ(player.scriptStageWidth(), 550);
    // Going back to unscaled picks up the 300 by 200 set in the meantime, but it is a change of
    // layout and not of view size. The listener therefore stays quiet and the trace ends with one
    // resize line.
    player.setStageLayout({display::ScaleMode::NoScale, {}});
    EXPECT_DOUBLE_EQ(player.scriptStageWidth(), 300);
    EXPECT_DOUBLE_EQ(player.scriptStageHeight(), 200);
    std::vector<std::string> expected = {"550x400", "550x400", "resize 800x600"};
    EXPECT_EQ(trace, expected);
}

// XML.load and LoadVars.load read files beside the movie on a worker and answer on a later
// frame; a file that is not there gives onLoad(false).
TEST_F(Avm1Host, DataLoadsAnswerOnALaterFrame) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QDir(folder.path()).mkpath("sub");
    // The lambda returns void, so it can use ASSERT, but a failure there leaves only the lambda.
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    // The file is 51 bytes long, counting the three-byte UTF-8 mark at its start. getBytesLoaded
    // must report all 51, although the mark does not become part of the parsed document.
    write("sub/data.xml", "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<r v=\"7\">\n  <i>x</i>\n</r>\n");
    write("vars.txt", "a=1&b=two+words");
    // The reader must be in place before load(), because the first frame's script asks for its
    // files at once.
    player.setResourceReader(display::localFileReader(folder.path().toStdString()));
    // The script's last statement drops its own references to all four objects while their loads
    // are pending, and the handlers must still run. ignoreWhite discards the line breaks and
    // indentation, so the root element has one child.
    load("var x = new XML(); x.ignoreWhite = true;"
         "x.onLoad = function(ok) { trace('xml ' + ok + ' ' + this.firstChild.attributes.v + ' ' +"
         "  this.firstChild.childNodes.length + ' ' + this.loaded + ' ' + this.getBytesLoaded() +"
         "  ' ' + this.xmlDecl); };"
         "trace(x.load('sub/data.xml') + ' ' + x.loaded + ' ' + x.getBytesLoaded());"
         "var y = new XML(); y.onLoad = function(ok) { trace('missing ' + ok + ' ' + this.loaded); };"
         "y.load('sub/nothing.xml');"
         "var w = new XML(); w.onLoad = function(ok) { trace('web ' + ok); };"
         "w.load('http://example.com/x.xml');"
         "var v = new LoadVars(); v.onData = function(text) { trace('vars ' + text); };"
         "v.load('vars.txt'); x = y = v = w = null;",
         "stop();");
    EXPECT_EQ(trace, std::vector<std::string>{"true false 0"}) << "nothing arrives at once";
    // Five lines are the one printed at once plus four answers. The loop ends as soon as they are
    // in, and gives up after 500 frames of at least 2 ms each, so a lost answer fails the test
    // instead of hanging it.
    for (int frame = 0; frame < 500 && trace.size() < 5; ++frame) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        player.advanceFrame();
    }
    // The loads may finish in any order, so both lists are compared in sorted order.
    std::sort(trace.begin(), trace.end());
    std::vector<std::string> expected = {"missing false false", "true false 0",
                                         "vars a=1&b=two+words", "web false",
                                         "xml true 7 1 true 51 <?xml version=\"1.0\"?>"};
    EXPECT_EQ(trace, expected);
}

} // namespace
} // namespace avm1::test
