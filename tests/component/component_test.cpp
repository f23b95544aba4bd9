// The component's own behaviour over stand-in movie sessions: settings from the three kinds of
// block, readiness events, host calls, the movie's commands and the script-access rule.

#include "component/flash_control.h"
#include "controldata/build_settings.h"
#include "controldata/reader.h"
#include "controldata/writer.h"
#include "fake_session.h"
#include "wait_for_movie.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace platform;
using control::FlashControl;
using control_test::FakeMovieState;
using control_test::FakeSession;

namespace {

// An event sink that turns each call into one line of text: the member number, then each argument
// in brackets. The event 150 with the arguments "ShowMsg" and "" becomes "150 [ShowMsg] []". Tests
// compare the whole list, which checks the number and order of the events as well as their
// content.
class EventLog final : public SingleInterfaceObject<IDispatch> {
public:
    static ComPtr<EventLog> create() { return ComPtr<EventLog>::adopt(new EventLog); }
    Status invoke(DispId member, InvokeKind, std::span<const Variant> arguments,
                  Variant*, ExceptionInfo*) override {
        std::string line = std::to_string(member);
        for (const Variant& argument : arguments) {
            // An argument with no text form is logged as "?", so the line still shows its
            // position.
            std::u16string text = argument.toString().value_or(u"?");
            // Each UTF-16 unit is narrowed to one char, which keeps ASCII text only. An expected
            // line with other characters would not compare reliably.
            line += " [" + std::string(text.begin(), text.end()) + "]";
        }
        // The line is stored before either hook runs. A callback can therefore look at
        // lines.back() to see which event it is handling, and a handler told to throw still leaves
        // a trace of the call.
        lines.push_back(line);
        if (whileHandling) whileHandling();
        if (throwFromHandler) throw std::runtime_error("handler failed");
        return S_OK;
    }
    std::vector<std::string> lines;
    bool throwFromHandler = false;
    std::function<void()> whileHandling;

private:
};

// Writes `bytes` to the file `name` in `folder`; its path.
QString writeFile(const QTemporaryDir& folder, const QString& name, const QByteArray& bytes) {
    // The local QFile closes when the function returns, so the bytes are on disk before a caller
    // hands the path to the control. A failed open is reported but does not stop the test.
    QFile file(folder.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
    file.write(bytes);
    return file.fileName();
}

// The fourth byte carries the rate and serves as the movie's identity: tests pass different values
// and then see from the rate or the bytes which movie was loaded.
std::vector<std::uint8_t> fakeMovie(std::uint8_t rate = 12) {
    return {'F', 'W', 'S', rate, 1, 2, 3};
}

// Each test gets a new control over a fake session, with the event log already connected. The
// tests act on the control as a host would, then check both ends: m_movie for what reached the
// movie and m_events for what the host heard.
class ControlComponent : public ::testing::Test {
protected:
    void SetUp() override {
        testApplication();
        m_control = FlashControl::create(FakeSession::opener(m_movie));
        ComPtr<IConnectionPoint> point;
        ASSERT_EQ(m_control->findConnectionPoint(DIID_IShockwaveFlashEvents, point.put()), S_OK);
        // Connected before a test loads anything, so the log also holds the first readiness event.
        // Connecting later would break the tests that compare the full sequence.
        ASSERT_EQ(point->advise(m_events.get(), &m_cookie), S_OK);
    }

    // Goes through the real byte format: the block is written to bytes and the control reads them
    // from a stream. The status is returned rather than checked, so the caller decides how to
    // assert it.
    Status loadBlock(const controldata::ControlData& block) {
        auto stream = createMemoryStream(controldata::writeBlock(block));
        return m_control->load(stream.get());
    }

    // Takes a pointer to one of the text getters, so one helper serves them all. A failing getter
    // is reported, and the test goes on with whatever text it left.
    std::u16string text(Status (FlashControl::*getter)(std::u16string*)) {
        std::u16string value;
        EXPECT_EQ((m_control.get()->*getter)(&value), S_OK);
        return value;
    }

    // Declared before the control and so destroyed after it, because the session opener given to
    // the control works on this state.
    FakeMovieState m_movie;
    ComPtr<FlashControl> m_control;
    ComPtr<EventLog> m_events = EventLog::create();
    std::uint32_t m_cookie = 0;
};

// Event lines in the form EventLog writes. A load that succeeds gives these four in this order;
// one that finds no movie stops after the first.
const std::string readyLoading = "-609 [0]";
const std::string progressDone = "1958 [100]";
const std::string readyInteractive = "-609 [3]";
const std::string readyComplete = "-609 [4]";

} // namespace

TEST_F(ControlComponent, EmbeddedBlockAppliesEverySettingAndShowsTheCarriedMovie) {
    // The rate 24 differs from the helper's default of 12, so the later byte comparison cannot
    // pass with a default movie.
    auto block = controldata::buildSettings(controldata::BuildVariant::Focus, fakeMovie(24));
    ASSERT_EQ(loadBlock(block), S_OK);

    EXPECT_EQ(text(&FlashControl::get_Movie), controldata::kEmbeddedMoviePath);
    EXPECT_EQ(text(&FlashControl::get_WMode), u"Transparent");
    EXPECT_EQ(text(&FlashControl::get_Quality2), u"High");
    EXPECT_EQ(text(&FlashControl::get_AllowScriptAccess), u"always");
    EXPECT_EQ(text(&FlashControl::get_Scale), u"ExactFit");
    EXPECT_EQ(text(&FlashControl::get_BGColor), u"FFFFFF");
    EXPECT_EQ(text(&FlashControl::get_FlashVars), u"");
    bool flag = false;
    EXPECT_EQ(m_control->get_EmbedMovie(&flag), S_OK);
    EXPECT_TRUE(flag);
    EXPECT_EQ(m_control->get_SeamlessTabbing(&flag), S_OK);
    EXPECT_TRUE(flag); // stored as 0x0001
    EXPECT_EQ(m_control->get_DeviceFont(&flag), S_OK);
    EXPECT_FALSE(flag);
    SIZEL extent;
    EXPECT_EQ(m_control->getExtent(&extent), S_OK);
    EXPECT_EQ(extent.cx, 22225);
    EXPECT_EQ(extent.cy, 11827);

    // The carried movie, never the stored path (which names nothing here); the movie takes its
    // place on a later turn of the event loop, so a sink connected after Load still hears every
    // step.
    EXPECT_EQ(m_events->lines, std::vector<std::string>{readyLoading});
    ASSERT_TRUE(waitForLoad(*m_control));
    EXPECT_EQ(m_movie.loadedBytes, fakeMovie(24));
    // The movie is shown as the block says.
    EXPECT_EQ(m_movie.view.scale, "ExactFit");
    EXPECT_EQ(m_movie.view.windowMode, "Transparent");
    // The setting is the text "FFFFFF", while the view holds a number, so this also checks the
    // conversion from hexadecimal text.
    EXPECT_EQ(m_movie.view.background, 0xFFFFFFu);
    EXPECT_EQ(m_events->lines, (std::vector<std::string>{readyLoading, progressDone,
                                                         readyInteractive, readyComplete}));
    std::int32_t state = 0;
    EXPECT_EQ(m_control->get_ReadyState(&state), S_OK);
    EXPECT_EQ(state, 4);
}

TEST_F(ControlComponent, FileBlockLoadsThePathAndALaterMoviePutReplacesIt) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The rate byte tells the two files apart: 0x0f is read back as 15 and 0x1e as 30.
    writeFile(folder, "xxx.swf", "FWS\x0f");
    const QString other = writeFile(folder, "other.swf", "FWS\x1e");

    // The block's relative path is taken against Base.
    auto block = controldata::buildSettings(controldata::BuildVariant::File, {});
    // Base has to be set before loadBlock writes the block out; changing it afterwards would not
    // reach the control.
    block.value(controldata::Setting::Base) =
        controldata::TypedValue::string(folder.path().toStdU16String());
    ASSERT_EQ(loadBlock(block), S_OK);
    ASSERT_TRUE(waitForLoad(*m_control));
    EXPECT_EQ(m_movie.rate, 15);
    EXPECT_EQ(m_events->lines.back(), readyComplete);

    // Dispatch by number, as the host puts Movie (102).
    m_events->lines.clear();
    const Variant path[] = {Variant(other.toStdU16String())};
    ASSERT_EQ(m_control->invoke(102, InvokeKind::PropertyPut, path, nullptr, nullptr), S_OK);
    ASSERT_TRUE(waitForLoad(*m_control));
    EXPECT_EQ(m_movie.rate, 30);
    EXPECT_EQ(m_events->lines, (std::vector<std::string>{readyLoading, progressDone,
                                                         readyInteractive, readyComplete}));
}

// A movie named while the one before is still opening replaces it: only the later one takes its
// place, and the host hears one load.
TEST_F(ControlComponent, AMovieNamedWhileAnotherOpensReplacesIt) {
    QTemporaryDir folder;
    const QString later = writeFile(folder, "later.swf", "FWS\x1e");
    ASSERT_EQ(
        loadBlock(controldata::buildSettings(controldata::BuildVariant::Embedded, fakeMovie(24))),
        S_OK);
    // The embedded movie has not been waited for, so its load is still pending here. The rate 30
    // shows that the file won over the embedded 24, the single open session that no other was left
    // behind, and the single loading line that the replacement was not announced as a second load.
    ASSERT_EQ(m_control->put_Movie(later.toStdU16String()), S_OK);
    ASSERT_TRUE(waitForLoad(*m_control));
    EXPECT_EQ(m_movie.rate, 30);
    EXPECT_EQ(m_movie.openSessions, 1);
    EXPECT_EQ(m_events->lines, (std::vector<std::string>{readyLoading, progressDone,
                                                         readyInteractive, readyComplete}));
}

TEST_F(ControlComponent, MoviePathsThatNameNothingShowNothingAndRaiseNothing) {
    QTemporaryDir folder;
    writeFile(folder, "notes.txt", "hello");

    // The paths cover a missing file, a file that is no movie, a folder, a web address and an
    // overlong name. The log is not cleared between passes, so the one loading line expected each
    // time also shows that a further put, made while the control is still in the loading state,
    // does not repeat the event.
    for (const QString& path :
         {folder.filePath("missing.swf"), folder.filePath("notes.txt"), folder.path(),
          QStringLiteral("http://example.com/xxx.swf"), QString(10000, QLatin1Char('x'))}) {
        EXPECT_EQ(m_control->put_Movie(path.toStdU16String()), S_OK);
        ASSERT_TRUE(waitForLoad(*m_control));
        EXPECT_FALSE(m_movie.loaded()) << path.left(40).toStdString();
        // Loading began once and never completes; nothing else is reported.
        EXPECT_EQ(m_events->lines, std::vector<std::string>{readyLoading});
        // Starts at a value the control would not report, so reading 0 proves that the call wrote
        // its result.
        std::int32_t percent = -1;
        EXPECT_EQ(m_control->PercentLoaded(&percent), S_OK);
        EXPECT_EQ(percent, 0);
        // Calls before any movie: defined failures, no crash.
        EXPECT_EQ(m_control->SetVariable(u"_level0.a", u"b"), E_FAIL);
        // The old text must be gone after the failure: a failing GetVariable empties the output
        // instead of leaving the caller's value in place.
        std::u16string value = u"stale";
        EXPECT_EQ(m_control->GetVariable(u"_level0.a", &value), E_FAIL);
        EXPECT_EQ(value, u"");
        // With no movie not even frame 0 is in range, so this is an argument error and not the
        // general failure the variable calls give.
        EXPECT_EQ(m_control->GotoFrame(0), E_INVALIDARG);
    }
}

TEST_F(ControlComponent, AMoviePutThatCannotNameAFileIsRefusedWithTheReasonThroughDispatch) {
    // A known value to fall back on: each refused put below must leave this path unchanged.
    ASSERT_EQ(m_control->put_Movie(u"kept.swf"), S_OK);
    struct Case {
        std::u16string path;
        std::u16string reason;
    };
    // The explicit length 7 keeps the NUL and the "b" after it; without it the string would end at
    // the NUL and be the ordinary path "a.swf". The other two hold half a surrogate pair, first a
    // high half followed by a dot, then a low half alone.
    const Case cases[] = {
        {std::u16string(u"a.swf\0b", 7), u"The movie path holds a NUL character."},
        {u"a\xD800.swf", u"The movie path is not valid UTF-16 text."},
        {u"\xDC00", u"The movie path is not valid UTF-16 text."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m_control->put_Movie(c.path), E_INVALIDARG);
        const Variant path[] = {Variant(c.path)};
        ExceptionInfo exception;
        // Through dispatch the same refusal takes another form: the status becomes
        // DISP_E_EXCEPTION, and the member's own E_INVALIDARG moves into the exception's code
        // beside the reason.
        EXPECT_EQ(m_control->invoke(102, InvokeKind::PropertyPut, path, nullptr, &exception),
                  DISP_E_EXCEPTION);
        EXPECT_EQ(exception.description, c.reason);
        EXPECT_EQ(exception.source, u"ShockwaveFlash.ShockwaveFlash");
        EXPECT_EQ(exception.code, E_INVALIDARG);
        // Without room for the description the caller hears the member's own status.
        EXPECT_EQ(m_control->invoke(102, InvokeKind::PropertyPut, path, nullptr, nullptr),
                  E_INVALIDARG);
        EXPECT_EQ(text(&FlashControl::get_Movie), u"kept.swf");
    }
    // A surrogate pair is text like any other; a later call hears no stale description.
    const Variant pair[] = {Variant(std::u16string(u"\xD83D\xDE00.swf"))};
    ExceptionInfo exception;
    EXPECT_EQ(m_control->invoke(102, InvokeKind::PropertyPut, pair, nullptr, &exception), S_OK);
    EXPECT_TRUE(exception.description.empty());
}

TEST_F(ControlComponent, RejectedBlocksChangeNothing) {
    // NoBorder is not the default, so a rejected load that reset the settings or applied part of a
    // block would show in the final check.
    ASSERT_EQ(m_control->put_Scale(u"NoBorder"), S_OK);
    auto good =
        controldata::writeBlock(controldata::buildSettings(controldata::BuildVariant::File, {}));
    std::vector<std::vector<std::uint8_t>> bad = {
        {},
        {'g', 'U', 'f', 'U'},
        std::vector<std::uint8_t>(good.begin(), good.end() - 1), // truncated
    };
    // Length is checked in both directions: one byte too many is refused just as one too few is.
    auto longer = good;
    longer.push_back(0);
    bad.push_back(longer); // a byte after value 19
    for (const auto& bytes : bad) {
        auto stream = createMemoryStream(bytes);
        EXPECT_TRUE(failed(m_control->load(stream.get())));
    }
    EXPECT_EQ(text(&FlashControl::get_Scale), u"NoBorder");
    // Not even the loading state was announced, so a block is judged in full before the control
    // acts on it.
    EXPECT_TRUE(m_events->lines.empty());
}

TEST_F(ControlComponent, SaveThenLoadKeepsTheSettings) {
    ASSERT_EQ(
        loadBlock(controldata::buildSettings(controldata::BuildVariant::Embedded, fakeMovie())),
        S_OK);
    ASSERT_EQ(m_control->put_SAlign(u"TL"), S_OK);
    // By COM convention S_OK means there are unsaved changes and S_FALSE that there are none. The
    // true passed to save asks for the mark to be cleared, which the second check confirms.
    EXPECT_EQ(m_control->isDirty(), S_OK);
    auto saved = createMemoryStream();
    ASSERT_EQ(m_control->save(saved.get(), true), S_OK);
    EXPECT_EQ(m_control->isDirty(), S_FALSE);

    // The copy gets its own movie state, so the bytes found there can only have come through the
    // saved stream.
    FakeMovieState otherMovie;
    auto copy = FlashControl::create(FakeSession::opener(otherMovie));
    // A new stream over the saved bytes, so reading does not depend on the position that writing
    // left in the first one.
    auto reread = createMemoryStream(memoryStreamBytes(saved.get()));
    ASSERT_EQ(copy->load(reread.get()), S_OK);
    std::u16string align;
    EXPECT_EQ(copy->get_SAlign(&align), S_OK);
    EXPECT_EQ(align, u"TL");
    copy->finishPendingLoad();
    EXPECT_EQ(otherMovie.loadedBytes, fakeMovie());
}

// The movie's Stage settings and the host's Scale, SAlign and Menu are one state: what the
// scripts set, the host reads and saves; what the host sets reaches the movie without coming
// back as the scripts' change.
TEST_F(ControlComponent, TheScriptsStageSettingsAreTheHostsSettings) {
    ASSERT_EQ(
        loadBlock(controldata::buildSettings(controldata::BuildVariant::Embedded, fakeMovie())),
        S_OK);
    m_control->finishPendingLoad();
    ASSERT_TRUE(m_movie.stageSettingsChanged);
    EXPECT_GT(m_movie.view.size.width(), 0) << "the movie knows its view's size from the start";
    // Plays the part of a script that changes scale, alignment and menu, by calling the callback
    // the control installed in the movie.
    m_movie.stageSettingsChanged({"NoScale", "TL", false});
    EXPECT_EQ(text(&FlashControl::get_Scale), u"NoScale");
    EXPECT_EQ(text(&FlashControl::get_SAlign), u"TL");
    bool menu = true;
    EXPECT_EQ(m_control->get_Menu(&menu), S_OK);
    EXPECT_FALSE(menu);
    EXPECT_EQ(m_control->isDirty(), S_OK);
    auto saved = createMemoryStream();
    ASSERT_EQ(m_control->save(saved.get(), true), S_OK);
    const std::vector<std::uint8_t> bytes = memoryStreamBytes(saved.get());
    const auto block = controldata::readBlock(bytes.data(), bytes.size());
    ASSERT_TRUE(block);
    EXPECT_EQ(block->value(controldata::Setting::Scale).text, u"NoScale");
    EXPECT_EQ(block->value(controldata::Setting::SAlign).text, u"TL");

    // The lower-case spelling is deliberate: the text reaches the view and comes back as given,
    // not rewritten as "ExactFit".
    ASSERT_EQ(m_control->put_Scale(u"exactfit"), S_OK);
    EXPECT_EQ(m_movie.view.scale, "exactfit");
    // The put of Scale passes the whole view on again, and the menu the script switched off must
    // stay off in it.
    EXPECT_TRUE(m_movie.view.menu == false);
    EXPECT_EQ(text(&FlashControl::get_Scale), u"exactfit");
}

// Each text of the block is its setting's name and each flag the opposite of the player's
// default, so a value that lands in the wrong setting shows, and so does one saved to a wrong slot.
TEST_F(ControlComponent, EverySettingOfABlockReachesItsPropertyAndIsSavedAgain) {
    using controldata::Setting;
    controldata::ControlData block = controldata::defaultBlock();
    block.movie = fakeMovie();
    block.extent = {1234, 567};
    // Slots are walked by index, so a setting added to the block is covered without a change here.
    // Values that are neither text nor flag keep their defaults.
    for (std::size_t slot = 0; slot < controldata::kValueCount; ++slot) {
        const auto setting = static_cast<Setting>(slot);
        controldata::TypedValue& value = block.value(setting);
        const std::string name = controldata::settingName(setting);
        if (value.type == controldata::ValueType::String)
            value = controldata::TypedValue::string(std::u16string(name.begin(), name.end()));
        else if (value.type == controldata::ValueType::Boolean)
            value = controldata::storedFlag(setting, !value.isTrue());
    }
    const std::vector<std::uint8_t> bytes = controldata::writeBlock(block);
    auto stream = createMemoryStream(bytes);
    ASSERT_EQ(m_control->load(stream.get()), S_OK);

    auto get = [&](DispId member) {
        Variant value;
        EXPECT_EQ(m_control->invoke(member, InvokeKind::PropertyGet, {}, &value, nullptr), S_OK) << member;
        return value;
    };
// Adjacent literals join, so for Scale the expected value is u"Scale", the same name the loop
// stored in that slot.
#define EXPECT_TEXT(Name, ...) EXPECT_EQ(get(flash_dispid::Name), Variant(u"" #Name)) << #Name;
// The parentheses make the negation apply to the whole default expression. The result matches the
// flipped flag stored above.
#define EXPECT_FLAG(Name, id, member, fallback, ...)                                               \
    EXPECT_EQ(get(flash_dispid::Name), Variant(!(fallback))) << #Name;
    PLAYER_SETTINGS(EXPECT_TEXT, EXPECT_FLAG, PLAYER_SETTING_SKIP, PLAYER_SETTING_SKIP)
#undef EXPECT_TEXT
#undef EXPECT_FLAG

    auto saved = createMemoryStream();
    ASSERT_EQ(m_control->save(saved.get(), false), S_OK);
    // Comparing all the bytes also covers what the getters above do not ask for, such as the
    // extent and the carried movie.
    EXPECT_EQ(memoryStreamBytes(saved.get()), bytes);
}

TEST_F(ControlComponent, InitNewGivesThePlayersDefaults) {
    ASSERT_EQ(m_control->put_Scale(u"NoBorder"), S_OK);
    ASSERT_EQ(m_control->initNew(), S_OK);
    EXPECT_EQ(text(&FlashControl::get_Scale), u"ShowAll");
    EXPECT_EQ(text(&FlashControl::get_Movie), u"");
    EXPECT_EQ(text(&FlashControl::get_Quality2), u"High");
    std::int32_t state = 0;
    EXPECT_EQ(m_control->get_ReadyState(&state), S_OK);
    // With no movie named there is nothing to wait for, so a new control counts as complete at
    // once.
    EXPECT_EQ(state, 4);
}

TEST_F(ControlComponent, HostCallsReachTheMovie) {
    ASSERT_EQ(
        loadBlock(controldata::buildSettings(controldata::BuildVariant::Embedded, fakeMovie())),
        S_OK);
    // A host call needs the movie, so it does not wait for the event loop.
    EXPECT_EQ(m_control->SetVariable(u"_level0.usernameInput.label.text", u"zarvelle"), S_OK);
    EXPECT_EQ(m_control->TSetProperty(u"_level0.passwordInput", 7, u"0"), S_OK);
    // The movie refuses this target and the host sees E_FAIL. The call is still in the list below,
    // so the refusal came from the movie and not from a check in front of it.
    EXPECT_EQ(m_control->TSetProperty(u"nowhere", 6, u"50"), E_FAIL);
    EXPECT_EQ(m_movie.calls, (std::vector<std::string>{
                                 "setVariable _level0.usernameInput.label.text=zarvelle",
                                 "setProperty _level0.passwordInput 7=0",
                                 "setProperty nowhere 6=50",
                             }));
    // Texts travel as UTF-8 inside the engine and UTF-16 outside.
    m_movie.calls.clear();
    // One character of each awkward kind: U+00E9 is one UTF-16 unit and two UTF-8 bytes, C3 A9;
    // U+1F600 is two units and four bytes, F0 9F 98 80. Converting unit by unit would break the
    // second.
    EXPECT_EQ(m_control->SetVariable(u"_level0.t", u"\u00e9\U0001F600"), S_OK);
    EXPECT_EQ(m_movie.calls[0], "setVariable _level0.t=\xC3\xA9\xF0\x9F\x98\x80");

    std::u16string value;
    EXPECT_EQ(m_control->TGetProperty(u"_level0", 6, &value), S_OK);
    EXPECT_EQ(value, u"60");
    EXPECT_EQ(m_control->GotoFrame(3), S_OK);
    std::int32_t frame = 0;
    EXPECT_EQ(m_control->CurrentFrame(&frame), S_OK);
    EXPECT_EQ(frame, 3);
    EXPECT_EQ(m_control->GotoFrame(10), E_INVALIDARG); // past the last frame
    EXPECT_EQ(m_control->put_Playing(false), S_OK);
    bool playing = true;
    EXPECT_EQ(m_control->IsPlaying(&playing), S_OK);
    EXPECT_FALSE(playing);
}

TEST_F(ControlComponent, MovieCommandsBecomeEventsUnlessScriptAccessIsNever) {
    ASSERT_EQ(
        loadBlock(controldata::buildSettings(controldata::BuildVariant::Embedded, fakeMovie())),
        S_OK);
    m_control->finishPendingLoad();
    m_events->lines.clear();
    ASSERT_TRUE(m_movie.urlHandler);

    // The prefix matches in either case, the text after the colon becomes the first argument and
    // the target the second, so "fscommand:quit" with "now" gives "150 [quit] [now]". An empty
    // command is still an event.
    m_movie.urlHandler("FSCommand:ShowMsg", "");
    m_movie.urlHandler("fscommand:quit", "now");
    m_movie.urlHandler("http://example.com/", "_blank"); // opens nothing
    m_movie.urlHandler("FSCommand:", "");
    EXPECT_EQ(m_events->lines,
              (std::vector<std::string>{"150 [ShowMsg] []", "150 [quit] [now]", "150 [] []"}));

    // A handler that fails does not stop the player.
    m_events->lines.clear();
    m_events->throwFromHandler = true;
    m_movie.urlHandler("FSCommand:ShowMsg", "");
    m_events->throwFromHandler = false;
    // The one line proves that the handler was called, and reaching this check proves that its
    // exception did not escape through the movie's call.
    EXPECT_EQ(m_events->lines.size(), 1u);

    // Set while the movie is already running: the rule is applied to each command as it comes, not
    // fixed at load time.
    ASSERT_EQ(m_control->put_AllowScriptAccess(u"never"), S_OK);
    m_events->lines.clear();
    m_movie.urlHandler("FSCommand:ShowMsg", "");
    EXPECT_TRUE(m_events->lines.empty());
}

TEST_F(ControlComponent, ACommandOfTheFirstFrameFindsTheMovieInPlace) {
    m_movie.firstFrameRequest = "FSCommand:hello";
    std::int32_t percentSeen = -1;
    // Calls back into the control from inside the event. Only command events are sampled;
    // otherwise the later progress and readiness events would overwrite the value this test is
    // about.
    m_events->whileHandling = [&] {
        if (m_events->lines.back().starts_with("150")) m_control->PercentLoaded(&percentSeen);
    };
    ASSERT_EQ(
        loadBlock(controldata::buildSettings(controldata::BuildVariant::Embedded, fakeMovie())),
        S_OK);
    m_control->finishPendingLoad();
    // The command arrives before the progress and completion events, yet the percentage read
    // during it is already 100.
    EXPECT_EQ(m_events->lines, (std::vector<std::string>{readyLoading, "150 [hello] []",
                                                         progressDone, readyInteractive,
                                                         readyComplete}));
    EXPECT_EQ(percentSeen, 100);
}

TEST_F(ControlComponent, ZoomAndPanReachTheView) {
    ASSERT_EQ(
        loadBlock(controldata::buildSettings(controldata::BuildVariant::Embedded, fakeMovie())),
        S_OK);
    m_control->finishPendingLoad();
    // The argument is a percentage that works inversely: 50 gives a magnification of 100 / 50 = 2.
    ASSERT_EQ(m_control->Zoom(50), S_OK);
    EXPECT_DOUBLE_EQ(m_movie.view.zoom, 2);
    // At magnification 2 the offsets are halved, so 10 and 20 arrive as 5 and 10.
    ASSERT_EQ(m_control->Pan(10, 20, 0), S_OK);
    EXPECT_DOUBLE_EQ(m_movie.view.panX, 5);
    EXPECT_DOUBLE_EQ(m_movie.view.panY, 10);
    // Zero is the reset: it restores magnification 1 and drops the pan, whereas a negative value
    // is refused.
    ASSERT_EQ(m_control->Zoom(0), S_OK);
    EXPECT_DOUBLE_EQ(m_movie.view.zoom, 1);
    EXPECT_DOUBLE_EQ(m_movie.view.panX, 0);
    EXPECT_EQ(m_control->Zoom(-1), E_INVALIDARG);
    EXPECT_EQ(m_control->Pan(0, 0, 2), E_INVALIDARG);
}

TEST_F(ControlComponent, InterfacesAndLifetime) {
    ComPtr<IShockwaveFlash> player = m_control.as<IShockwaveFlash>();
    ComPtr<IPersistStreamInit> persist = m_control.as<IPersistStreamInit>();
    ComPtr<IOleObject> ole = m_control.as<IOleObject>();
    EXPECT_TRUE(player && persist && ole);
    // Every interface is one object.
    EXPECT_EQ(player.as<IUnknown>(), ole.as<IUnknown>());
    EXPECT_FALSE(m_control.as<IStream>());
    Guid clsid;
    EXPECT_EQ(persist->getClassId(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_ShockwaveFlash);
    ComPtr<IConnectionPoint> none;
    EXPECT_EQ(m_control->findConnectionPoint(IDispatch::iid, none.put()), CONNECT_E_NOCONNECTION);

    // Released with a load still queued: the queued load dies with it.
    ASSERT_EQ(
        loadBlock(controldata::buildSettings(controldata::BuildVariant::Embedded, fakeMovie())),
        S_OK);
    ASSERT_EQ(ole->close(), S_OK);
    // Every pointer the test holds has to go, m_control included, or the object would live on and
    // the queued load could still run.
    player.reset();
    persist.reset();
    ole.reset();
    m_control.reset();
    // Gives the queued load its chance to run. m_movie belongs to the fixture, so it can still be
    // asked after the control has been released.
    QCoreApplication::processEvents();
    EXPECT_FALSE(m_movie.loaded());
}
