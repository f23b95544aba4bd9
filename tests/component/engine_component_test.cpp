// The real component, created through the registry as a host creates it, over a small movie:
// a red box, an input field, and a first frame that sets a variable and sends a command.

#include "controldata/build_settings.h"
#include "controldata/writer.h"
#include "platform/apartment.h"
#include "platform/connection_point.h"
#include "platform/ole_object.h"
#include "platform/player_interface.h"
#include "platform/registry.h"
#include "platform/stream.h"
#include "registered_player.h"
#include "sample_movie.h"
#include "slow_script_movie.h"
#include "wait_for_movie.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace platform;

namespace {

class EventLog final : public IDispatch {
public:
    Status queryInterface(const Guid& iid, void** object) override {
        if (iid == IUnknown::iid || iid == IDispatch::iid) {
            *object = static_cast<IDispatch*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    std::uint32_t addRef() override { return 1; }
    std::uint32_t release() override { return 1; }
    Status invoke(DispId member, InvokeKind, std::span<const Variant> arguments,
                  Variant*, ExceptionInfo*) override {
        std::string line = std::to_string(member);
        for (const Variant& argument : arguments) {
            std::u16string text = argument.toString().value_or(u"?");
            line += " [" + std::string(text.begin(), text.end()) + "]";
        }
        lines.push_back(line);
        return S_OK;
    }
    std::vector<std::string> lines;
};

class ControlEngine : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(createRegisteredPlayer(m_player));
        ComPtr<IConnectionPoint> point;
        ASSERT_EQ(m_player.as<IConnectionPointContainer>()->findConnectionPoint(
                      DIID_IShockwaveFlashEvents, point.put()),
                  S_OK);
        ASSERT_EQ(point->advise(&m_events, &m_cookie), S_OK);
    }
    void TearDown() override {
        if (m_player) m_player.as<IOleObject>()->close();
        m_player.reset();
        uninitializeApartment();
    }

    void loadEmbedded() {
        auto block = controldata::buildSettings(controldata::BuildVariant::Embedded, sampleMovie());
        auto stream = createMemoryStream(controldata::writeBlock(block));
        ASSERT_EQ(m_player.as<IPersistStreamInit>()->load(stream.get()), S_OK);
        ASSERT_TRUE(waitForComplete(*m_player));
    }

    ComPtr<IShockwaveFlash> m_player;
    EventLog m_events;
    std::uint32_t m_cookie = 0;
};

} // namespace

TEST_F(ControlEngine, LoadsTheCarriedMovieAndAnnouncesReadiness) {
    loadEmbedded();
    std::vector<std::string> readiness;
    for (const std::string& line : m_events.lines)
        if (!line.starts_with("150 ")) readiness.push_back(line);
    EXPECT_EQ(readiness,
              (std::vector<std::string>{"-609 [0]", "1958 [100]", "-609 [3]", "-609 [4]"}));
    std::int32_t frames = 0;
    EXPECT_EQ(m_player->get_TotalFrames(&frames), S_OK);
    EXPECT_EQ(frames, 2);
    std::int32_t percent = 0;
    EXPECT_EQ(m_player->PercentLoaded(&percent), S_OK);
    EXPECT_EQ(percent, 100);
}

TEST_F(ControlEngine, PropertiesByPath) {
    loadEmbedded();
    // Visibility (7) and opacity (6) are separate: hiding keeps the opacity, showing keeps it too.
    EXPECT_EQ(m_player->TSetProperty(u"_level0.box", 7, u"0"), S_OK);
    EXPECT_EQ(m_player->TSetProperty(u"_level0.box", 6, u"50"), S_OK);
    std::u16string value;
    EXPECT_EQ(m_player->TGetProperty(u"_level0.box", 7, &value), S_OK);
    EXPECT_EQ(value, u"false"); // the property's own value, as text
    EXPECT_EQ(m_player->TSetProperty(u"_level0.box", 7, u"1"), S_OK);
    EXPECT_EQ(m_player->TGetProperty(u"_level0.box", 6, &value), S_OK);
    EXPECT_EQ(value, u"50");
    EXPECT_EQ(m_player->TSetProperty(u"_level0.nothing", 7, u"0"), E_FAIL);
}

TEST_F(ControlEngine, ScriptsSetVariablesAndSendCommands) {
    loadEmbedded();
    EXPECT_NE(
        std::find(m_events.lines.begin(), m_events.lines.end(), "150 [ShowMsg] [from the movie]"),
        m_events.lines.end());
    std::u16string value;
    EXPECT_EQ(m_player->GetVariable(u"_level0.greeting", &value), S_OK);
    EXPECT_EQ(value, u"hi");
    EXPECT_EQ(m_player->SetVariable(u"_level0.greeting", u"zarvelle"), S_OK);
    EXPECT_EQ(m_player->GetVariable(u"_level0.greeting", &value), S_OK);
    EXPECT_EQ(value, u"zarvelle");
}

TEST_F(ControlEngine, CallFrameAndCallLabelRunAFramesActionsWithoutMovingThePlayhead) {
    loadEmbedded();
    std::u16string calls;
    EXPECT_EQ(m_player->TCallLabel(u"_level0", u"count"), S_OK);
    EXPECT_EQ(m_player->TCallFrame(u"/", 1), S_OK); // frames counted from 0, as TGotoFrame
    EXPECT_EQ(m_player->GetVariable(u"_level0.calls", &calls), S_OK);
    EXPECT_EQ(calls, u"2");
    std::int32_t frame = -1;
    EXPECT_EQ(m_player->CurrentFrame(&frame), S_OK);
    EXPECT_EQ(frame, 0);

    EXPECT_EQ(m_player->TCallFrame(u"_level0", 2), E_FAIL);         // no third frame
    EXPECT_EQ(m_player->TCallFrame(u"_level0", -1), E_FAIL);
    EXPECT_EQ(m_player->TCallLabel(u"_level0", u"nowhere"), E_FAIL); // no such label
    EXPECT_EQ(m_player->TCallFrame(u"_level0.nothing", 1), E_FAIL);
    EXPECT_EQ(m_player->TCallFrame(u"_level0.box", 0), E_FAIL);     // a shape, not a clip
    EXPECT_EQ(m_player->GetVariable(u"_level0.calls", &calls), S_OK);
    EXPECT_EQ(calls, u"2");
}

TEST_F(ControlEngine, DrawsTheMovieInItsWindow) {
    loadEmbedded();
    QWidget host;
    host.resize(560, 420);
    ASSERT_EQ(m_player.as<IOleObject>()->activateInPlace(handleOf(&host), {0, 0, 550, 400}), S_OK);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    HWND window = nullptr;
    ASSERT_EQ(m_player.as<IOleObject>()->getWindow(&window), S_OK);
    // ShowAll at the stage's own size: the box fills the top 200 rows. The block asks for the
    // transparent window mode, so below the box the host shows through; in the opaque window
    // mode the movie's white background is there instead.
    QImage shot = widgetOf(window)->grab().toImage();
    EXPECT_EQ(shot.pixelColor(275, 100), QColor(255, 0, 0));
    QColor hostColour = host.palette().color(QPalette::Window);
    EXPECT_EQ(shot.pixelColor(275, 350), hostColour);
    ASSERT_NE(hostColour, QColor(255, 255, 255));

    ASSERT_EQ(m_player->put_WMode(u"Window"), S_OK);
    shot = widgetOf(window)->grab().toImage();
    EXPECT_EQ(shot.pixelColor(275, 350), QColor(255, 255, 255));
}

// The first frame is drawn on the opening's thread, ahead of the window's first paint. That paint
// shows what drawing in place shows, in either window mode (blending the transparent one over
// the host may round an edge pixel differently); a change made after the frame was drawn ahead
// shows on that paint.
TEST_F(ControlEngine, TheFirstFrameDrawnAheadIsTheFrameDrawnInPlace) {
    auto largestDifference = [](const QImage& a, const QImage& b) {
        int largest = a.size() == b.size() ? 0 : 255;
        for (int y = 0; y < std::min(a.height(), b.height()); ++y)
            for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                largest =
                    std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
            }
        return largest;
    };
    for (const bool transparent : {false, true}) {
        for (const bool changedAfterDrawing : {false, true}) {
            SCOPED_TRACE(std::string(transparent ? "transparent" : "opaque") +
                         (changedAfterDrawing ? ", changed after drawing" : ""));
            ComPtr<IShockwaveFlash> player;
            ASSERT_NO_FATAL_FAILURE(createRegisteredPlayer(player));
            // The window is there before the movie, so the frame is drawn ahead at its size.
            QWidget host;
            host.resize(560, 420);
            ASSERT_EQ(player.as<IOleObject>()->activateInPlace(handleOf(&host), {0, 0, 550, 400}),
                      S_OK);
            auto block =
                controldata::buildSettings(controldata::BuildVariant::Embedded, sampleMovie());
            if (!transparent)
                block.value(controldata::Setting::WMode) =
                    controldata::TypedValue::string(u"Window");
            auto stream = createMemoryStream(controldata::writeBlock(block));
            ASSERT_EQ(player.as<IPersistStreamInit>()->load(stream.get()), S_OK);
            ASSERT_EQ(player->put_Playing(false), S_OK); // no frame tick changes the picture
            ASSERT_TRUE(waitForComplete(*player));
            HWND window = nullptr;
            ASSERT_EQ(player.as<IOleObject>()->getWindow(&window), S_OK);
            if (changedAfterDrawing) {
                ASSERT_EQ(player->TSetProperty(u"_level0.box", 7, u"0"), S_OK);
            }

            const QImage first = widgetOf(window)->grab().toImage();
            // The same quality again: the view is set anew, and drawn in place.
            ASSERT_EQ(player->put_Quality2(u"High"), S_OK);
            const QImage inPlace = widgetOf(window)->grab().toImage();
            EXPECT_LE(largestDifference(first, inPlace), transparent ? 2 : 0);
            const QColor boxColour = first.pixelColor(275, 100);
            EXPECT_EQ(boxColour == QColor(255, 0, 0), !changedAfterDrawing)
                << boxColour.name().toStdString();
            player.as<IOleObject>()->close();
        }
    }
}

TEST_F(ControlEngine, TypingIntoAnInputFieldAndTheClipboard) {
    loadEmbedded();
    QWidget host;
    host.resize(550, 400);
    ASSERT_EQ(m_player.as<IOleObject>()->activateInPlace(handleOf(&host), {0, 0, 550, 400}), S_OK);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    HWND window = nullptr;
    ASSERT_EQ(m_player.as<IOleObject>()->getWindow(&window), S_OK);
    QWidget* player = widgetOf(window);

    // The field lies at 0..210 by 200..230 on the stage, which is shown at its own size.
    QTest::mouseClick(player, Qt::LeftButton, {}, QPoint(100, 215));
    QTest::keyClicks(player, "abc");
    QTest::keyClick(player, Qt::Key_Left);
    QTest::keyClick(player, Qt::Key_Backspace);
    std::u16string text;
    EXPECT_EQ(m_player->GetVariable(u"_level0.field.text", &text), S_OK);
    EXPECT_EQ(text, u"ac");

    QTest::keyClick(player, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(player, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "ac");
    QApplication::clipboard()->setText(QString::fromUtf16(u"\u00e9t\u00e9"));
    QTest::keyClick(player, Qt::Key_V, Qt::ControlModifier); // replaces the selection
    EXPECT_EQ(m_player->GetVariable(u"_level0.field.text", &text), S_OK);
    EXPECT_EQ(text, u"\u00e9t\u00e9");
}

// The engine's time limit, in the component with a window: the real question box, answered as a
// user would (by clicking its buttons), each time it comes.
class SlowScript : public ControlEngine {
protected:
    // Loads `movie` into the player shown in `m_host`, answering the questions in turn with
    // `answers`; returns once the first frame has run.
    void loadAnswering(const std::vector<std::uint8_t>& movie,
                       std::vector<QMessageBox::StandardButton> answers) {
        m_host = std::make_unique<QWidget>();
        m_host->resize(550, 400);
        ASSERT_EQ(
            m_player.as<IOleObject>()->activateInPlace(handleOf(m_host.get()), {0, 0, 550, 400}),
            S_OK);
        m_host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_host.get()));
        QTimer answerer;
        answerer.setInterval(20);
        QObject::connect(&answerer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || m_asked >= answers.size()) return;
            m_texts.push_back(box->text());
            box->button(answers[m_asked++])->click();
        });
        answerer.start();
        auto block = controldata::buildSettings(controldata::BuildVariant::Embedded, movie);
        auto stream = createMemoryStream(controldata::writeBlock(block));
        ASSERT_EQ(m_player.as<IPersistStreamInit>()->load(stream.get()), S_OK);
        std::int32_t frames = 0;
        ASSERT_EQ(m_player->get_TotalFrames(&frames), S_OK); // runs the load and its first frame
        ASSERT_EQ(frames, 1);
    }

    std::unique_ptr<QWidget> m_host;
    std::size_t m_asked = 0;
    QStringList m_texts;
};

TEST_F(SlowScript, NoLetsTheScriptFinishAndAsksAgainEachPeriod) {
    loadAnswering(slowScriptMovie("var t = getTimer(); while (getTimer() - t < 3500) { } "
                                  "var done = 'finished';",
                                  1),
                  {QMessageBox::No, QMessageBox::No, QMessageBox::No, QMessageBox::No});
    // At one second, then a second after each answer (the engine's tests time the periods).
    EXPECT_GE(m_asked, 2u);
    EXPECT_LE(m_asked, 3u);
    ASSERT_FALSE(m_texts.isEmpty());
    EXPECT_TRUE(
        m_texts[0].startsWith("A script in this movie is causing the player to run slowly."));
    std::u16string value;
    EXPECT_EQ(m_player->GetVariable(u"_level0.done", &value), S_OK);
    EXPECT_EQ(value, u"finished");
}

TEST_F(SlowScript, YesStopsAnEndlessScriptAndTheMovieGoesOn) {
    loadAnswering(slowScriptMovie("var before = 'set'; while (true) { } var after = 'set';", 1),
                  {QMessageBox::Yes});
    EXPECT_EQ(m_asked, 1u);
    std::u16string value;
    EXPECT_EQ(m_player->GetVariable(u"_level0.before", &value), S_OK);
    EXPECT_EQ(value, u"set");
    EXPECT_EQ(m_player->GetVariable(u"_level0.after", &value), E_FAIL);
    EXPECT_EQ(m_player->SetVariable(u"_level0.after", u"host"), S_OK);
    // The stage shows what the frame placed, not an empty player.
    HWND window = nullptr;
    ASSERT_EQ(m_player.as<IOleObject>()->getWindow(&window), S_OK);
    QTest::qWait(200); // a few frames of the clock
    EXPECT_EQ(widgetOf(window)->grab().toImage().pixelColor(275, 100), QColor(255, 0, 0));
}
