// The movie running headless in the engine with its script machine: what the host relies on
// (the inputs' texts, visibility and opacity, the "ShowMsg" command) and what the user sees the
// form do (focus display and arrow, tab order, typing, the radio group and the colour list).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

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

} // namespace
