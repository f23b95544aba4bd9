// The movie running headless in the engine with its script machine: what the host relies on
// (the inputs' texts, visibility and opacity, the "ShowMsg" command) and what the user sees the
// form do (focus display and arrow, tab order, typing, the radio group and the colour list).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/avm1/heap.h"
#include "engine/binding/create_script_host.h"
#include "engine/display/display_object.h"
#include "engine/display/edit_text.h"
#include "engine/display/input.h"
#include "engine/display/input_model.h"
#include "engine/display/player.h"
#include "engine/display/script_host.h"
#include "swf/reader.h"
#include "tests/movie/movie_file.h"

namespace {

// Stage points (pixels) inside the placed components.
constexpr display::Point submitButton{150.15, 285.9};
constexpr display::Point singleRadioCircle{289.7, 248.9};
constexpr display::Point multipleRadioCircle{289.7, 269.9};
constexpr display::Point captionLabel{150, 115};

display::Point listRow(int row)
{
    return {360, 126.95 + 1 + 20 * row + 10};
}

class MovieBehaviour : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto read = swf::readMovie(movietest::builtMovieBytes());
        ASSERT_TRUE(read.ok()) << read.error().describe();
        player.setUrlRequestHandler([this](const std::string& url, const std::string& target) {
            requests.emplace_back(url, target);
        });
        player.attachScriptHost(avm1::createScriptHost(player));
        ASSERT_TRUE(player.load(std::make_shared<const swf::Movie>(std::move(read).value())).ok());
        player.advanceFrame();
        player.advanceFrame();
    }

    std::string var(const std::string& path)
    {
        return player.getVariable(path).value_or("<nothing at " + path + ">");
    }
    std::string property(const std::string& target, int index)
    {
        return player.getProperty(target, index).value_or("<nothing at " + target + ">");
    }
    std::u16string shownText(const std::string& fieldPath)
    {
        auto* field = dynamic_cast<display::EditText*>(player.resolvePath(fieldPath));
        return field ? field->displayedText() : u"<no text field>";
    }
    void click(display::Point at)
    {
        player.input().mouseMove(at);
        player.input().mouseDown(at);
        player.input().mouseUp(at);
    }
    void key(int code, bool control = false)
    {
        player.input().keyDown({.code = code, .control = control});
        player.input().keyUp({.code = code, .control = control});
    }

    display::Player player;
    std::vector<std::pair<std::string, std::string>> requests;
};

TEST_F(MovieBehaviour, StartsWithSingleSelectionEmptyInputsAndNothingFocused)
{
    EXPECT_EQ(var("_level0.display.label.text"), "There is no object in focus.");
    EXPECT_EQ(property("_level0.arrow_mc", 0), "0");
    EXPECT_EQ(property("_level0.arrow_mc", 1), "0");
    EXPECT_EQ(var("_level0.radio_single.selected"), "true");
    EXPECT_EQ(var("_level0.radio_multiple.selected"), "false");
    EXPECT_EQ(var("_level0.colorList.multipleSelection"), "false");
    EXPECT_EQ(var("_level0.colorList.labels"), "Green,Blue,Brown,Red,Orange,Purple");
    EXPECT_EQ(var("_level0.usernameInput.label.text"), "");
    EXPECT_EQ(var("_level0.passwordInput.label.text"), "");
    EXPECT_EQ(var("_level0.caption.text"), "Please enter your name");
    EXPECT_EQ(var("_level0.submitButton.label"), "Submit");
    EXPECT_EQ(var("_level0.colorList._accProps.name"), "List of Colors");
    EXPECT_EQ(var("_level0.radio_multiple._accProps.name"), "Mulitple Radio Button");
    EXPECT_EQ(player.input().focus(), nullptr);
    EXPECT_TRUE(requests.empty());
}

TEST_F(MovieBehaviour, EveryComponentStartsWithTheParametersOfItsPlacement)
{
    std::vector<std::pair<std::string, std::string>> expected = {
        {"colorList.labels", "Green,Blue,Brown,Red,Orange,Purple"},
        {"colorList.multipleSelection", "false"},
        {"colorList.rowHeight", "20"},
        {"submitButton.icon", ""},
        {"submitButton.label", "Submit"},
        {"submitButton.labelPlacement", "right"},
        {"submitButton.selected", "false"},
        {"submitButton.toggle", "false"},
        // The main script selects "Single Selection" after the placement's "false".
        {"radio_single.selected", "true"},
        {"radio_multiple.selected", "false"},
    };
    // The focus tracker writes the display's own label every frame, so its "Label" is gone.
    const std::pair<const char*, const char*> labels[] = {
        {"MovieClip44", "Please choose an item:"}, {"caption", "Please enter your name"},
        {"username_label", "First Name:"},         {"password_label", "Last Name:"},
        {"display.label", "There is no object in focus."},
    };
    for (const auto& [label, text] : labels) {
        for (const auto& [parameter, value] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"autoSize", "none"}, {"html", "false"}, {"text", text}})
            expected.emplace_back(std::string(label) + "." + parameter, value);
    }
    for (const auto& [radio, text] : {std::pair{"radio_single", "Single Selection"},
                                      std::pair{"radio_multiple", "Multiple Selection"}}) {
        for (const auto& [parameter, value] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"data", ""}, {"groupName", "radioGroup"}, {"label", text},
                 {"labelPlacement", "right"}})
            expected.emplace_back(std::string(radio) + "." + parameter, value);
    }
    for (const char* input : {"usernameInput", "passwordInput"}) {
        for (const auto& [parameter, value] : std::initializer_list<std::pair<const char*, const char*>>{
                 // An empty restriction is no restriction: the field reads it back as null.
                 {"editable", "true"}, {"text", ""}, {"maxChars", "null"}, {"restrict", "null"}})
            expected.emplace_back(std::string(input) + "." + parameter, value);
    }
    expected.emplace_back("usernameInput.password", "false");
    expected.emplace_back("passwordInput.password", "true");
    // Shared by every component: shown, enabled, no minimum size.
    for (const char* component :
         {"colorList", "MovieClip44", "caption", "username_label", "password_label", "display.label",
          "usernameInput", "passwordInput", "submitButton", "radio_single", "radio_multiple"}) {
        const std::string at = std::string("_level0.") + component;
        EXPECT_EQ(property(at, 7), "true") << component;
        EXPECT_EQ(var(at + ".visible"), "true") << component;
        EXPECT_EQ(var(at + ".enabled"), "true") << component;
        for (const char* parameter : {"minHeight", "minWidth"})
            EXPECT_EQ(var(at + "." + parameter), "0") << component << "." << parameter;
    }
    for (const auto& [path, value] : expected)
        EXPECT_EQ(var("_level0." + path), value) << path;
}

TEST_F(MovieBehaviour, AccessibilityDescriptionsAreTheFormsTable)
{
    struct Expected {
        const char* instance;
        const char* name;        // nullptr: not set
        const char* description; // nullptr: not set
        bool forceSimple, silent;
    };
    const Expected table[] = {
        {"colorList", "List of Colors", "Please pick your favorite color.", false, false},
        {"radio_single", "Single Radio Button", "Click this button to select one color.", true, false},
        {"radio_multiple", "Mulitple Radio Button", "Click this button to select multiple colors.",
         true, false},
        {"usernameInput", "First Name Input Field", "Please type your first name.", true, false},
        {"passwordInput", "Last Name Input Field", "Please type your last name.", true, false},
        {"submitButton", "Submit Button", "Select this button when finished.", true, false},
        {"MovieClip44", nullptr, nullptr, false, true},
        {"caption", nullptr, nullptr, false, true},
        {"username_label", nullptr, nullptr, false, true},
        {"password_label", nullptr, nullptr, false, true},
        {"display", nullptr, nullptr, false, true},
    };
    for (const Expected& e : table) {
        const std::string props = std::string("_level0.") + e.instance + "._accProps";
        SCOPED_TRACE(e.instance);
        // Set members hold their values; members the table leaves empty are not there at all.
        auto expect = [&](const char* member, const char* value) {
            const auto found = player.getVariable(props + "." + member);
            if (value) {
                EXPECT_EQ(found.value_or("<unset>"), value) << member;
            } else {
                EXPECT_TRUE(!found || *found == "undefined" || found->empty()) << member << "=" << *found;
            }
        };
        expect("name", e.name);
        expect("description", e.description);
        expect("forceSimple", e.forceSimple ? "true" : nullptr);
        expect("silent", e.silent ? "true" : nullptr);
        expect("shortcut", nullptr);
    }
    // No other instance has a description.
    for (const char* other : {"arrow_mc", "radioGroup", "usernameInput.label"})
        EXPECT_FALSE(player.getVariable(std::string("_level0.") + other + "._accProps.name"))
            << other;
}

TEST_F(MovieBehaviour, HostWritesMaskedTextAndHidesShowsAndFadesTheInputs)
{
    ASSERT_TRUE(player.setVariable("_level0.usernameInput.label.text", "zarvelle"));
    ASSERT_TRUE(player.setVariable("_level0.passwordInput.label.text", "zarvelle"));
    EXPECT_EQ(shownText("_level0.usernameInput.label"), u"zarvelle");
    EXPECT_EQ(shownText("_level0.passwordInput.label"), u"********");
    EXPECT_EQ(var("_level0.passwordInput.text"), "zarvelle");

    // Hide, then fade while hidden, then show: visibility and opacity stay apart.
    for (const char* input : {"_level0.usernameInput", "_level0.passwordInput"}) {
        SCOPED_TRACE(input);
        ASSERT_TRUE(player.setProperty(input, 7, "0"));
        ASSERT_TRUE(player.setProperty(input, 6, "50"));
        EXPECT_EQ(property(input, 7), "false");
        ASSERT_TRUE(player.setProperty(input, 7, "1"));
        EXPECT_EQ(property(input, 7), "true");
        EXPECT_EQ(property(input, 6), "50");
        EXPECT_EQ(var(std::string(input) + ".label.text"), "zarvelle");
    }
}

TEST_F(MovieBehaviour, EachSubmitClickSendsOneShowMsgWithAnEmptyArgument)
{
    click(captionLabel);
    EXPECT_TRUE(requests.empty());

    click(submitButton);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].first, "FSCommand:ShowMsg");
    EXPECT_EQ(requests[0].second, "");

    player.setVariable("_level0.usernameInput.label.text", "zarvelle");
    click(submitButton);
    EXPECT_EQ(requests.size(), 2u);

    // A press that is released away from the button is no click.
    player.input().mouseMove(submitButton);
    player.input().mouseDown(submitButton);
    player.input().mouseMove(captionLabel);
    player.input().mouseUp(captionLabel);
    EXPECT_EQ(requests.size(), 2u);
}

TEST_F(MovieBehaviour, TabFollowsTheFormAndTheDisplayNamesTheFocusWithTheArrowOnIt)
{
    ASSERT_TRUE(player.input().tabFocus(false));
    player.advanceFrame();
    EXPECT_EQ(var("_level0.display.label.text"), "_level0.usernameInput.label");
    EXPECT_EQ(property("_level0.arrow_mc", 0), "102.8");
    EXPECT_EQ(property("_level0.arrow_mc", 1), "168.35");

    player.input().textInput("Ann");
    EXPECT_EQ(var("_level0.usernameInput.label.text"), "Ann");

    ASSERT_TRUE(player.input().tabFocus(false));
    player.advanceFrame();
    EXPECT_EQ(var("_level0.display.label.text"), "_level0.passwordInput.label");

    ASSERT_TRUE(player.input().tabFocus(false));
    player.advanceFrame();
    EXPECT_EQ(var("_level0.display.label.text"), "_level0.submitButton");
    key(display::key::kSpace);
    EXPECT_EQ(requests.size(), 1u);

    ASSERT_TRUE(player.input().tabFocus(false));
    player.advanceFrame();
    EXPECT_EQ(var("_level0.display.label.text"), "_level0.colorList");
}

TEST_F(MovieBehaviour, FocusLeavingForTheHostBringsBackTheEmptyDisplayAndTheArrowAtTheCorner)
{
    auto expectNoFocus = [this](const char* when) {
        player.advanceFrame();
        EXPECT_EQ(player.input().focus(), nullptr) << when;
        EXPECT_EQ(var("_level0.display.label.text"), "There is no object in focus.") << when;
        EXPECT_EQ(property("_level0.arrow_mc", 0), "0") << when;
        EXPECT_EQ(property("_level0.arrow_mc", 1), "0") << when;
    };
    // Forward past the last object of the form, then backward past the first: each time the
    // focus goes to the host and the movie says so.
    for (bool backwards : {false, true}) {
        SCOPED_TRACE(backwards ? "Shift-Tab" : "Tab");
        player.input().focusIn(display::WindowInput::FocusEntry::Mouse);
        int moves = 0;
        while (player.input().tabFocus(backwards) && moves < 50) {
            ++moves;
            player.advanceFrame();
            EXPECT_NE(var("_level0.display.label.text"), "There is no object in focus.");
        }
        EXPECT_GE(moves, 5); // both inputs, Submit, the list and the radio buttons
        player.input().focusOut();
        expectNoFocus("after leaving");

        // Back from the host: the first object in that direction takes the focus again.
        player.input().focusIn(display::WindowInput::FocusEntry::Mouse);
        ASSERT_TRUE(player.input().tabFocus(backwards));
        player.advanceFrame();
        if (!backwards) {
            EXPECT_EQ(var("_level0.display.label.text"), "_level0.usernameInput.label");
            EXPECT_EQ(property("_level0.arrow_mc", 0), "102.8");
            EXPECT_EQ(property("_level0.arrow_mc", 1), "168.35");
        } else {
            EXPECT_NE(var("_level0.display.label.text"), "There is no object in focus.");
            EXPECT_NE(property("_level0.arrow_mc", 0), "0");
        }
        // Out again by the other way: a script that clears the focus, as a host click does.
        ASSERT_TRUE(player.input().setFocus(nullptr) || player.input().focus() == nullptr);
        expectNoFocus("after clearing");
    }
}

TEST_F(MovieBehaviour, TheRadioGroupSwitchesTheListBetweenOneAndSeveralSelectedColours)
{
    const std::string selectedCount = "_level0.colorList.selectedIndices.length";

    click(listRow(0));
    click(listRow(2));
    EXPECT_EQ(var(selectedCount), "1");

    click(multipleRadioCircle);
    EXPECT_EQ(var("_level0.radio_multiple.selected"), "true");
    EXPECT_EQ(var("_level0.colorList.multipleSelection"), "true");
    player.input().keyDown({.code = display::key::kControl});
    click(listRow(0));
    player.input().keyUp({.code = display::key::kControl});
    EXPECT_EQ(var(selectedCount), "2");

    click(singleRadioCircle);
    EXPECT_EQ(var("_level0.colorList.multipleSelection"), "false");
    EXPECT_EQ(var(selectedCount), "1");
    player.input().keyDown({.code = display::key::kControl});
    click(listRow(1));
    player.input().keyUp({.code = display::key::kControl});
    EXPECT_EQ(var(selectedCount), "1");
    EXPECT_EQ(var("_level0.colorList.selectedItem"), "Blue");

    // The arrow keys move the choice inside the group, with the same effect as a click.
    key(display::key::kDown);
    EXPECT_EQ(var("_level0.radio_single.selected"), "true"); // the list has the focus, not a radio
    click(singleRadioCircle);
    key(display::key::kDown);
    EXPECT_EQ(var("_level0.radio_multiple.selected"), "true");
    EXPECT_EQ(var("_level0.colorList.multipleSelection"), "true");
}

TEST_F(MovieBehaviour, TheListScrollsToItsLastColourFromTheKeyboard)
{
    click(listRow(0));
    key(display::key::kEnd);
    EXPECT_EQ(var("_level0.colorList.selectedItem"), "Purple");
    EXPECT_EQ(var("_level0.colorList.scrollPosition"), "1");
    EXPECT_EQ(var("_level0.colorList.scrollBar_mc._visible"), "true");
    key(display::key::kHome);
    EXPECT_EQ(var("_level0.colorList.selectedItem"), "Green");
    EXPECT_EQ(var("_level0.colorList.scrollPosition"), "0");
}

// The focus display writes its label and moves its arrow at every frame, making script garbage
// each time (activations, scopes, argument arrays). Thousands of frames, with nothing in focus
// and with an input in focus, must leave the heap as the first hundred left it, and the garbage
// between collections must stay a small, fixed amount rather than pile up for minutes.
TEST_F(MovieBehaviour, IdleFramesLeaveTheScriptHeapAsTheyFoundItAndCollectAsTheyGo)
{
    avm1::Machine* machine = avm1::machineOf(player.scriptHost());
    ASSERT_NE(machine, nullptr);
    const avm1::Heap& heap = machine->heap();
    for (bool focused : {false, true}) {
        SCOPED_TRACE(focused ? "an input in focus" : "nothing in focus");
        if (focused) {
            ASSERT_TRUE(player.input().tabFocus(false));
        }
        for (int frame = 0; frame < 100; ++frame)
            player.advanceFrame();
        machine->collectGarbage();
        const std::size_t cells = heap.cellCount();
        const std::size_t names = heap.internedCount();
        const std::size_t live = heap.liveBytesAtCollection();

        std::size_t peak = 0;
        for (int frame = 0; frame < 6000; ++frame) {
            player.advanceFrame();
            peak = std::max(peak, heap.bytes());
        }
        // Six thousand frames make over ten megabytes of garbage; the collector keeps at most
        // about as much again as is live, and never less than half a megabyte.
        EXPECT_LT(peak, 2 * live + (std::size_t(1) << 20));
        EXPECT_EQ(var("_level0.display.label.text"),
                  focused ? "_level0.usernameInput.label" : "There is no object in focus.");

        machine->collectGarbage();
        EXPECT_EQ(heap.cellCount(), cells);
        EXPECT_EQ(heap.internedCount(), names);
        EXPECT_EQ(heap.liveBytesAtCollection(), live);
    }
}

} // namespace
