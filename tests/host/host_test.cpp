// The host programs against the player test double. Built once per program variant, with that
// variant's main window class and its form description ("TFORM1").

#include "app/Unit1.h"
#include "framework/application.h"
#include "framework/exceptions.h"
#include "framework/system.h"
#include "platform/window.h"
#include "tests/framework/test_application.h"
#include "tests/host/player_double.h"

#include <QApplication>
#include <QFile>
#include <QWindow>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>

using framework::Application;
using hosttest::BoxWatcher;

namespace {

// Initialised at namespace scope, so the call is made before a test body here runs; the tests need
// the application to exist by then.
const bool kApplication = hosttest::useApplication();

namespace fs = std::filesystem;

// A registry folder holding only the double's registration.
fs::path doubleRegistry() {
    // The process id keeps apart the folders of test programs that run at the same time, since
    // there is one program per variant.
    const fs::path folder =
        fs::temp_directory_path() / ("moviehost-host-test-" + std::to_string(::getpid()));
    // An existing folder is no error here, and the stream below truncates the file, so a second
    // call in the same process just writes the same registration again.
    fs::create_directories(folder);
    // The stream is a temporary: it is closed at the end of this statement, so the registration is
    // complete on disk before the folder is returned.
    std::ofstream(folder / "player-double.component")
        << "clsid={D27CDB6E-AE6D-11CF-96B8-444553540000}\nlibrary=" << PLAYER_DOUBLE_LIBRARY
        << "\n";
    return folder;
}

// Reads the form block the build made for this variant, to compare it with what the player was
// given. If the file can't be opened the result is empty, and the tests then look for "load 0".
std::vector<std::uint8_t> buildBlock() {
    std::ifstream in(std::string(MOVIEHOST_BINARY_DIR) + "/resources/forms/" + PROGRAM_NAME +
                         ".block",
                     std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gives each test a freshly created Form1 together with the test interface of the very player
// object inside it. The player's log already holds the calls made during creation when a test body
// starts, so a test either inspects those or clears the log first.
class Host : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder is written once per process, but the variable is set again for each test,
        // because the startup test of the embedded variant points it elsewhere and then removes
        // it.
        static const fs::path registry = doubleRegistry();
        ::setenv("MOVIEHOST_REGISTRY", registry.c_str(), 1);
        player::registerPlayerClasses();
        Application->CreateForm(Form1);
        ASSERT_NE(Form1, nullptr);
        // Asks the object inside the control for the double's own interface. This fails if
        // something other than the double was loaded, and the test body is then skipped.
        player = Form1->MySWF->OleObject().as<hosttest::IPlayerDouble>();
        ASSERT_TRUE(player);
    }
    void TearDown() override {
        // The fixture's reference goes first, so that it doesn't keep the player alive while the
        // form is being freed or after.
        player.reset();
        framework::Free(Form1);
        // Form1 is a global shared by all tests in the program, so no pointer to the freed form
        // may be left for the next one.
        Form1 = nullptr;
    }

    std::vector<std::string> callsFrom(std::size_t first) const {
        const auto all = player->calls();
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(first, all.size())), all.end()};
    }
    platform::HWND playerWindow() const { return Form1->MySWF->Handle(); }

    platform::ComPtr<hosttest::IPlayerDouble> player;
};

} // namespace

TEST_F(Host, LayoutIsTheDescribedOneWithTheExactClientArea) {
#ifdef MOVIEHOST_VARIANT_FOCUS
    const QSize client(842, 522);
    const int buttons = 5;
#else
    const QSize client(862, 606);
    const int buttons = 4;
#endif
    EXPECT_EQ(Form1->size(), client);
    EXPECT_EQ(Form1->windowTitle(), QStringLiteral("Flash Sample :: Zarvelle"));
    // The bottom panel keeps a height of 73 at the lower edge: with a client height of 606 it
    // starts at 533.
    EXPECT_EQ(Form1->Panel2->geometry(), QRect(0, client.height() - 73, client.width(), 73));
    // The player fills what the bottom panel leaves, less one pixel of bevel on each side: 862 by
    // 606 gives 860 by 531, and 842 by 522 gives 840 by 447.
    EXPECT_EQ(Form1->MySWF->geometry(), QRect(1, 1, client.width() - 2, client.height() - 73 - 2));
    EXPECT_EQ(Form1->Panel1->Caption(), QStringLiteral("Panel1"));
    EXPECT_EQ(Form1->Panel2->findChildren<TButton*>().size(), buttons);
    EXPECT_EQ(Form1->Button2->Caption(), QStringLiteral("Hide TextBoxs"));
    EXPECT_EQ(Form1->Button3->Caption(), QStringLiteral("Show TextBoxs"));
    // Looks the control up by object name, which shows that the name in the description and the
    // class member lead to the same object.
    EXPECT_EQ(Form1->findChild<TShockwaveFlash*>(QStringLiteral("MySWF")), Form1->MySWF);
}

TEST_F(Host, BlockIsLoadedOnceBeforeActivationAndTheFilterSitsInFront) {
    const auto calls = player->calls();
    // The double logs the byte count with each load, so finding this entry also proves that the
    // block arrived with the full length of the build's file.
    const auto load =
        std::find(calls.begin(), calls.end(), "load " + std::to_string(buildBlock().size()));
    const auto activate = std::find(calls.begin(), calls.end(), "activateInPlace");
    ASSERT_NE(load, calls.end());
    ASSERT_NE(activate, calls.end());
    EXPECT_LT(load, activate);
    // Matches on the prefix, so a second load of a different length would be counted too.
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& c) { return c.rfind("load", 0) == 0; }),
              1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "initNew"), 0);
    EXPECT_EQ(player->loadedBlock(), buildBlock());
    // The extent at 96 pixels per inch, told after loading.
#ifdef MOVIEHOST_VARIANT_FOCUS
    const std::string extent = "setExtent 22225 11827";
#else
    // Hundredths of a millimetre, from pixels * 2540 / 96 rounded: 860 gives 22754 and 531 gives
    // 14049. The focus variant's 840 by 447 gives 22225 by 11827.
    const std::string extent = "setExtent 22754 14049";
#endif
    // The search starts at the load entry, so an extent told only before loading would not satisfy
    // it.
    EXPECT_NE(std::find(load, calls.end(), extent), calls.end());
    EXPECT_EQ(platform::GetWindowLongPtr(playerWindow(), platform::GWL_WNDPROC),
              platform::longFromProcedure(PlayerWndProc));
    EXPECT_NE(OldPlayerWndProc, nullptr);
}

TEST_F(Host, ARefusedMoviePutRaisesEOleExceptionWithWhatThePlayerSaid) {
    struct Case {
        platform::ExceptionInfo refusal;
        std::string message, source;
        std::int32_t status;
    };
    // Each row takes away one more piece of what the player says, to show where the host then gets
    // its message and status from.
    const Case cases[] = {
        {{u"Player.Double", u"The movie cannot be shown here.", platform::E_ACCESSDENIED},
         "The movie cannot be shown here.",
         "Player.Double",
         platform::E_ACCESSDENIED},
        // No description: the system's text for the player's status.
        {{u"Player.Double", u"", platform::E_INVALIDARG},
         "The parameter is incorrect",
         "Player.Double",
         platform::E_INVALIDARG},
        // No status either: the dispatch call's own.
        {{u"", u"", platform::S_OK}, "Exception occurred", "", platform::DISP_E_EXCEPTION},
    };
    for (const Case& c : cases) {
        // The refusal stays in force in the double until the next one replaces it.
        player->refuseMovie(c.refusal);
        try {
            Form1->MySWF->SetMovie(QStringLiteral("/tmp/xxx.swf"));
            ADD_FAILURE() << "the put was refused";
        } catch (const framework::EOleException& error) {
            // The exception's own message carries no closing full stop, even where the text is the
            // system's; the error display adds it, as the last part of this test shows.
            EXPECT_EQ(error.message(), c.message);
            EXPECT_EQ(error.source(), c.source);
            EXPECT_EQ(error.status(), c.status);
        }
    }
    // Shown by the standard error display with the full stop it adds.
    BoxWatcher watcher;
    player->refuseMovie({u"Player.Double", u"The movie cannot be shown here", platform::E_FAIL});
    try {
        Form1->MySWF->SetMovie(QStringLiteral("/tmp/xxx.swf"));
    } catch (const framework::Exception& error) {
        Application->ShowException(error);
    }
    ASSERT_EQ(watcher.texts(),
              std::vector<QString>{QStringLiteral("The movie cannot be shown here.")});
}

#ifdef MOVIEHOST_VARIANT_EMBEDDED

namespace {

// Pads to at least four digits, so 0x7B becomes "0x007B" and failed comparisons are easy to read.
std::string hex(platform::UINT message) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", message);
    return text;
}

} // namespace

TEST_F(Host, EachButtonMakesItsTwoCallsUserNameFirst) {
    struct Case {
        // A pointer to member, so the table names a button without needing a form; it is applied
        // to this test's Form1 when the button is clicked.
        TButton* TForm1::*button;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {&TForm1::Button1,
         {"SetVariable _level0.usernameInput.label.text zarvelle",
          "SetVariable _level0.passwordInput.label.text zarvelle"}},
        {&TForm1::Button2,
         {"TSetProperty _level0.usernameInput 7 0", "TSetProperty _level0.passwordInput 7 0"}},
        {&TForm1::Button3,
         {"TSetProperty _level0.usernameInput 7 1", "TSetProperty _level0.passwordInput 7 1"}},
        {&TForm1::Button4,
         {"TSetProperty _level0.usernameInput 6 50", "TSetProperty _level0.passwordInput 6 50"}},
    };
    BoxWatcher watcher;
    for (const Case& c : cases) {
        for (int press = 0; press < 2; ++press) { // no state: a second press repeats the calls
            player->clearCalls();
            (Form1->*c.button)->Click();
            // Comparing whole lists checks the order as well and leaves no room for an extra call.
            EXPECT_EQ(player->calls(), c.calls);
        }
    }
    EXPECT_TRUE(watcher.boxes().empty());
}

TEST_F(Host, ShowMsgOpensThePlainBoxOncePerCommandWhateverTheArgument) {
    struct Case {
        const char16_t* command;
        const char16_t* args;
        bool opens;
    };
    // The command must match exactly: other case, a trailing space or a longer word opens nothing.
    // The last row puts the right word in the argument, where it has no effect.
    const Case cases[] = {
        {u"ShowMsg", u"", true},         {u"ShowMsg", u"anything at all", true},
        {u"showmsg", u"", false},        {u"ShowMsg ", u"", false},
        {u"ShowMsgX", u"", false},       {u"", u"", false},
        {u"SHOWMSG", u"ShowMsg", false},
    };
    for (const Case& c : cases) {
        BoxWatcher watcher;
        // Sends the event through the double's connection point, the same way in which the host
        // hears a real player. The command comes first, then its argument.
        player->fire(platform::flash_dispid::FSCommand,
                     {platform::Variant(c.command), platform::Variant(c.args)});
        ASSERT_EQ(watcher.boxes().size(), c.opens ? 1u : 0u)
            << QString::fromUtf16(c.command).toStdString();
        if (c.opens) {
            EXPECT_EQ(watcher.boxes()[0].text, QStringLiteral("Flash Sample :: Zarvelle Inc."));
            EXPECT_EQ(watcher.boxes()[0].title, Application->Title());
            EXPECT_EQ(watcher.boxes()[0].icon, QMessageBox::NoIcon);
        }
    }
    // The same command twice in a row must give two boxes, so the host may not suppress a repeat.
    BoxWatcher watcher;
    player->fire(platform::flash_dispid::FSCommand,
                 {platform::Variant(u"ShowMsg"), platform::Variant(u"")});
    player->fire(platform::flash_dispid::FSCommand,
                 {platform::Variant(u"ShowMsg"), platform::Variant(u"")});
    EXPECT_EQ(watcher.boxes().size(), 2u);
}

TEST_F(Host, FilterSwallowsOnlyTheRightButtonPressUntilFormDestroy) {
    using namespace platform;
    const HWND window = playerWindow();
    // The right-button press has to stay first, because the expected list below is made by erasing
    // the first element.
    const UINT sent[] = {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, WM_CONTEXTMENU,
                         WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEWHEEL,    WM_KEYDOWN,
                         WM_CHAR,        WM_KEYUP,     WM_MOUSEMOVE};
    // Sends all messages and returns those that reached the player's own window procedure.
    // SendMessage returns only after delivery, so no waiting is needed. Messages outside the list
    // are dropped, as the window may receive others of its own.
    auto deliver = [&] {
        player->clearMessages();
        for (UINT message : sent)
            SendMessage(window, message, 0, MAKELPARAM(5, 5));
        std::vector<std::string> reached;
        for (UINT message : player->messages())
            if (std::find(std::begin(sent), std::end(sent), message) != std::end(sent))
                reached.push_back(hex(message));
        return reached;
    };
    std::vector<std::string> everything;
    for (UINT message : sent)
        everything.push_back(hex(message));
    auto withoutPress = everything;
    withoutPress.erase(withoutPress.begin());

    // Ten of the eleven messages arrive, in the order sent.
    EXPECT_EQ(deliver(), withoutPress);

    // Called directly so that the handler runs while the form and the player window are still
    // alive to be tested.
    Form1->BeforeDestruction(); // FormDestroy puts the old procedure back
    EXPECT_NE(GetWindowLongPtr(window, GWL_WNDPROC), longFromProcedure(PlayerWndProc));
    EXPECT_EQ(deliver(), everything);
}

TEST_F(Host, PlayerKeepsFillingPanel1LessTheBevelAndHearsEachNewExtent) {
    BoxWatcher watcher;
    // Qt holds back resize events for a hidden widget until it is shown, so the form has to be on
    // the screen before the sizes below can take effect at once.
    ASSERT_TRUE(hosttest::showAndWaitForExposure(Form1));
    // The first size is the form's present one and changes nothing. The last leaves Panel1 only 80
    // - 73 = 7 pixels high, so the player gets 98 by 5.
    for (QSize size : {QSize(862, 606), QSize(1000, 700), QSize(400, 300), QSize(100, 80)}) {
        player->clearCalls();
        Form1->resize(size);
        EXPECT_EQ(Form1->MySWF->geometry(), Form1->Panel1->rect().adjusted(1, 1, -1, -1))
            << size.width();
        EXPECT_EQ(Form1->Panel2->geometry(), QRect(0, size.height() - 73, size.width(), 73));
        const int width = Form1->MySWF->Width();
        const int height = Form1->MySWF->Height();
        // Adding 48, half of 96, rounds the division to the nearest unit: a width of 998 gives
        // 2534968 / 96 = 26405.
        const std::string extent = "setExtent " + std::to_string((width * 2540 + 48) / 96) + " " +
                                   std::to_string((height * 2540 + 48) / 96);
        const auto calls = player->calls();
        // No new extent is due where the size did not change. Otherwise only the last call counts,
        // so steps in between are allowed.
        if (size != QSize(862, 606)) {
            EXPECT_EQ(calls.empty() ? "" : calls.back(), extent);
        }
    }
    EXPECT_TRUE(watcher.boxes().empty());
}

TEST_F(Host, MissingPlayerInterfaceAsksAndYesRaises) {
    // Only the query for the player interface is refused; the test interface held by the fixture
    // goes on working.
    player->hidePlayerInterface(true);
    {
        BoxWatcher watcher(QMessageBox::No);
        player->clearCalls();
        Form1->Button1->Click();
        ASSERT_EQ(watcher.boxes().size(), 2u); // asked again for the second call
        EXPECT_EQ(watcher.boxes()[0].title, QStringLiteral("_ASSERTE: "));
        EXPECT_EQ(watcher.boxes()[0].text, QStringLiteral("intf != 0"));
        EXPECT_EQ(watcher.boxes()[0].buttons,
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        EXPECT_TRUE(player->calls().empty());
    }
    {
        BoxWatcher watcher(QMessageBox::Yes);
        // The exception does not come out of Click, so the test can go on and look at both boxes:
        // the question first, then the error.
        Form1->Button2->Click();
        // Yes raises; the handler stops there and the error display shows the exception.
        ASSERT_EQ(watcher.boxes().size(), 2u);
        EXPECT_EQ(watcher.boxes()[1].icon, QMessageBox::Critical);
        EXPECT_EQ(watcher.boxes()[1].text, QStringLiteral("Assertion failed: intf != 0."));
    }
    // With the interface back, a click makes both calls again, so the host must not remember the
    // earlier failure.
    player->hidePlayerInterface(false);
    BoxWatcher watcher;
    player->clearCalls();
    Form1->Button4->Click();
    EXPECT_EQ(player->calls().size(), 2u);
    EXPECT_TRUE(watcher.boxes().empty());
}

// Does not use the fixture, whose SetUp requires a player to be created.
TEST(HostStartup, WithoutThePlayerCreationFailsAndLeavesForm1Empty) {
    const fs::path empty =
        fs::temp_directory_path() / ("moviehost-empty-registry-" + std::to_string(::getpid()));
    fs::create_directories(empty);
    ::setenv("MOVIEHOST_REGISTRY", empty.c_str(), 1);
    player::registerPlayerClasses();
    try {
        Application->CreateForm(Form1);
        ADD_FAILURE() << "created the form without a player";
    } catch (const framework::EOleSysError& error) {
        // The constant is too large for a signed 32-bit number, hence the cast to the signed type
        // of the status.
        EXPECT_EQ(error.status(), static_cast<std::int32_t>(0x80040154));
        EXPECT_EQ(error.message(), "Class not registered");
    }
    // A form whose constructor threw no longer exists, so the global must not point to it.
    EXPECT_EQ(Form1, nullptr);
    ::unsetenv("MOVIEHOST_REGISTRY");
}

#endif

#ifdef MOVIEHOST_VARIANT_FILE

TEST_F(Host, MovieIsAssignedAfterTheBlockAndTheWidthShownAtEveryResize) {
    const auto calls = player->calls();
    const std::string movie = "put Movie " + framework::GetCurrentDir() + "/xxx.swf";
    // The entry includes the byte count, so this variant's block has to be exactly 250 bytes long.
    const auto load = std::find(calls.begin(), calls.end(), "load 250");
    const auto put = std::find(calls.begin(), calls.end(), movie);
    ASSERT_NE(load, calls.end());
    ASSERT_NE(put, calls.end());
    EXPECT_LT(load, put);

    BoxWatcher watcher;
    bool exposedAtBox = false;
    // Notes at the moment a box appears whether the form was already exposed; checking afterwards
    // could not tell the order.
    watcher.onShown([&exposedAtBox] { exposedAtBox = Form1->windowHandle()->isExposed(); });
    Form1->show();
    EXPECT_TRUE(watcher.texts().empty()) << "shown, but not yet on the screen";
    ASSERT_TRUE(hosttest::showAndWaitForExposure(Form1));
    // The number is the player's width: 862 less the two bevel pixels.
    ASSERT_EQ(watcher.texts(), std::vector<QString>{QStringLiteral("860")});
    EXPECT_TRUE(exposedAtBox);
    EXPECT_EQ(watcher.boxes()[0].icon, QMessageBox::NoIcon);
    Form1->resize(700, 500);
    // Only the height changes, yet a box is due again, with the same 700 - 2 = 698.
    Form1->resize(700, 400);
    EXPECT_EQ(watcher.texts(), (std::vector<QString>{QStringLiteral("860"), QStringLiteral("698"),
                                                     QStringLiteral("698")}));
}

// Does not use the fixture, because the current directory has to be set before the form is
// created.
TEST(HostFileStartup, TheMoviePathFollowsTheCurrentDirectoryAndNeverFallsBackToTheRoot) {
    static const fs::path registry = doubleRegistry();
    ::setenv("MOVIEHOST_REGISTRY", registry.c_str(), 1);
    player::registerPlayerClasses();
    const fs::path home = fs::current_path();
    const fs::path deleted =
        fs::temp_directory_path() / ("moviehost-deleted-folder-" + std::to_string(::getpid()));
    struct Case {
        std::function<void()> enter;
        std::string put; // the Movie put the constructor makes
    };
    // The separator is added even when the directory already ends in one, so the root gives two
    // slashes.
    const Case cases[] = {
        {[] { fs::current_path("/"); }, "put Movie //xxx.swf"},
        {[&] { fs::current_path(home); }, "put Movie " + home.string() + "/xxx.swf"},
        // A deleted current directory: no movie at all, not "/xxx.swf".
        {[&] {
             // POSIX systems let a process remove the empty directory it stands in; asking for the
             // current directory fails from then on.
             fs::create_directories(deleted);
             fs::current_path(deleted);
             fs::remove(deleted);
         },
         "put Movie "},
    };
    for (const Case& c : cases) {
        c.enter();
        Application->CreateForm(Form1);
        // Goes back before the first assertion, so that a failure can't leave later tests in
        // another directory.
        fs::current_path(home);
        ASSERT_NE(Form1, nullptr);
        // The log is returned by value, so it outlives the temporary reference to the player, and
        // nothing here holds the player when the form is freed.
        const auto calls = Form1->MySWF->OleObject().as<hosttest::IPlayerDouble>()->calls();
        const auto puts = std::count_if(calls.begin(), calls.end(), [](const std::string& call) {
            return call.rfind("put Movie", 0) == 0;
        });
        EXPECT_EQ(puts, 1);
        // Whole entries are compared, so "put Movie " with nothing after the space matches only an
        // empty path.
        EXPECT_NE(std::find(calls.begin(), calls.end(), c.put), calls.end()) << c.put;
        framework::Free(Form1);
        Form1 = nullptr;
    }
}

#endif

#ifdef MOVIEHOST_VARIANT_FOCUS

TEST_F(Host, ResizeMovesTheFocusToPanel1ThenThePlayer) {
    BoxWatcher watcher;
    Form1->show();
    EXPECT_EQ(Form1->ActiveControl(), nullptr)
        << "no focus move before the window is on the screen";
    ASSERT_TRUE(hosttest::showAndWaitForExposure(Form1));
    EXPECT_EQ(Form1->ActiveControl(), Form1->MySWF);
    EXPECT_TRUE(watcher.boxes().empty());

    Form1->Button5->Click(); // has no handler
    EXPECT_TRUE(watcher.boxes().empty());

    // With Panel1 hidden the first focus step of the resize handler fails, and the resize from 842
    // by 522 makes that handler run.
    Form1->Panel1->SetVisible(false);
    Form1->resize(900, 600);
    ASSERT_EQ(watcher.boxes().size(), 1u);
    EXPECT_EQ(watcher.boxes()[0].text,
              QStringLiteral("Cannot focus a disabled or invisible window."));
    EXPECT_EQ(watcher.boxes()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(watcher.boxes()[0].title, Application->Title());
}

#endif
