// The component's window in a host widget: activation, the frame clock, painting, input to the
// runtime, the context menu (and a host filter that keeps it shut), Tab out to the host.

#include "component/control_window.h"
#include "component/flash_control.h"
#include "controldata/build_settings.h"
#include "controldata/writer.h"
#include "fake_session.h"
#include "wait_for_movie.h"

#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

using namespace platform;
using control::FlashControl;
using control_test::FakeMovieState;
using control_test::FakeSession;

namespace {

class ControlWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        testApplication();
        m_host = std::make_unique<QWidget>();
        m_host->resize(400, 300);
        m_before = new QLineEdit(m_host.get());
        m_before->setGeometry(0, 250, 50, 20);
        m_after = new QLineEdit(m_host.get());
        m_after->setGeometry(60, 250, 50, 20);

        m_control = FlashControl::create(FakeSession::opener(m_movie));
        auto block =
            controldata::buildSettings(controldata::BuildVariant::Embedded, {'F', 'W', 'S', 50});
        auto stream = createMemoryStream(controldata::writeBlock(block));
        ASSERT_EQ(m_control->load(stream.get()), S_OK);
        ASSERT_EQ(m_control->activateInPlace(handleOf(m_host.get()), {1, 1, 201, 151}), S_OK);
        ASSERT_EQ(m_control->getWindow(&m_window), S_OK);
        // The window sits between the two edits in the host's tab order.
        QWidget::setTabOrder(m_before, widget());
        QWidget::setTabOrder(widget(), m_after);
        m_host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_host.get()));
        m_host->activateWindow();
        ASSERT_TRUE(waitForLoad(*m_control));
        QCoreApplication::processEvents();
        m_movie.calls.clear();
    }
    void TearDown() override {
        if (m_control) m_control->close();
        m_control.reset();
        m_host.reset();
    }

    QWidget* widget() const { return widgetOf(m_window); }

    FakeMovieState m_movie;
    std::unique_ptr<QWidget> m_host;
    QLineEdit* m_before = nullptr;
    QLineEdit* m_after = nullptr;
    ComPtr<FlashControl> m_control;
    HWND m_window = nullptr;
};

// The host's right-button filter, as a host installs it on the player's window.
WNDPROC g_previous = nullptr;
LRESULT swallowRightPress(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_RBUTTONDOWN) return 0;
    return CallWindowProc(g_previous, window, message, wParam, lParam);
}

} // namespace

TEST_F(ControlWindowTest, ActivationMakesAChildWindowThatPlaysAndPaints) {
    EXPECT_EQ(GetParent(m_window), handleOf(m_host.get()));
    EXPECT_TRUE(IsWindowVisible(m_window));
    EXPECT_EQ(widget()->geometry(), QRect(1, 1, 200, 150));
    // Activated again in the same parent: moved, not made anew.
    ASSERT_EQ(m_control->activateInPlace(handleOf(m_host.get()), {2, 2, 102, 52}), S_OK);
    HWND again = nullptr;
    ASSERT_EQ(m_control->getWindow(&again), S_OK);
    EXPECT_EQ(again, m_window);
    EXPECT_EQ(widget()->geometry(), QRect(2, 2, 100, 50));

    // The movie's rate (50 fps here) drives the frame clock: about ten frames in 200 ms, never
    // more than the rate allows (a busy machine may deliver fewer).
    int before = m_movie.advances;
    QTest::qWait(200);
    EXPECT_GE(m_movie.advances - before, 2);
    EXPECT_LE(m_movie.advances - before, 12);

    int draws = m_movie.draws;
    widget()->repaint();
    EXPECT_GT(m_movie.draws, draws);
    EXPECT_EQ(widget()->grab().toImage().pixelColor(0, 0), QColor(Qt::blue));

    ASSERT_EQ(m_control->inPlaceDeactivate(), S_OK);
    EXPECT_FALSE(IsWindow(m_window));
    HWND none = reinterpret_cast<HWND>(1);
    EXPECT_EQ(m_control->getWindow(&none), OLE_E_NOT_INPLACEACTIVE);
    EXPECT_EQ(none, nullptr);
    int advances = m_movie.advances;
    QTest::qWait(60);
    EXPECT_EQ(m_movie.advances, advances);
}

TEST_F(ControlWindowTest, RightPressOpensTheMenuUnlessTheHostSwallowsIt) {
    auto entries = [](QMenu* menu) {
        QStringList texts;
        for (QAction* action : menu->actions())
            if (!action->isSeparator()) texts << action->text();
        return texts;
    };
    control::ControlWindow* window = m_control->window();
    QTest::mousePress(widget(), Qt::RightButton, {}, QPoint(10, 10));
    ASSERT_TRUE(window->openMenu());
    EXPECT_EQ(entries(window->openMenu()),
              QStringList({"Zoom In", "Zoom Out", "Show All", "Low Quality", "Medium Quality",
                           "High Quality", "Play", "Loop", "Rewind", "Forward", "Back",
                           "About Moviehost Player..."}));
    window->openMenu()->close();
    QTest::mouseRelease(widget(), Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_FALSE(window->openMenu()); // the release's menu request does not open it again

    // With Menu false only the about entry is left.
    ASSERT_EQ(m_control->put_Menu(false), S_OK);
    QTest::mousePress(widget(), Qt::RightButton, {}, QPoint(10, 10));
    ASSERT_TRUE(window->openMenu());
    EXPECT_EQ(entries(window->openMenu()), QStringList({"About Moviehost Player..."}));
    window->openMenu()->close();
    QTest::mouseRelease(widget(), Qt::RightButton, {}, QPoint(10, 10));

    // A menu entry acts on the player.
    ASSERT_EQ(m_control->put_Menu(true), S_OK);
    QTest::mousePress(widget(), Qt::RightButton, {}, QPoint(10, 10));
    ASSERT_TRUE(window->openMenu());
    window->openMenu()->actions().at(0)->trigger(); // Zoom In
    EXPECT_DOUBLE_EQ(m_movie.view.zoom, 2);
    window->openMenu()->close();
    QTest::mouseRelease(widget(), Qt::RightButton, {}, QPoint(10, 10));

    // The host's filter keeps it shut: the press never arrives, and the release and the menu
    // request that follows it still reach the player without opening anything.
    g_previous = procedureFromLong(
        SetWindowLongPtr(m_window, GWL_WNDPROC, longFromProcedure(&swallowRightPress)));
    QTest::mouseClick(widget(), Qt::RightButton, {}, QPoint(10, 10));
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->openMenu());
    // The menu key still opens it.
    QTest::keyClick(widget(), Qt::Key_Menu);
    EXPECT_TRUE(window->openMenu());
    window->openMenu()->close();
    SetWindowLongPtr(m_window, GWL_WNDPROC, longFromProcedure(g_previous));
}

TEST_F(ControlWindowTest, KeyboardTextAndClipboard) {
    SetFocus(m_window);
    QTest::keyClicks(widget(), "Hi");
    QKeyEvent accent(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier,
                     QString::fromUtf16(u"\u00e9\U0001F600"));
    QApplication::sendEvent(widget(), &accent);
    EXPECT_EQ(m_movie.text, "Hi\xC3\xA9\xF0\x9F\x98\x80");

    m_movie.calls.clear();
    QTest::keyClick(widget(), Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(widget(), Qt::Key_A, Qt::ControlModifier);
    ASSERT_GE(m_movie.calls.size(), 2u);
    EXPECT_NE(std::find(m_movie.calls.begin(), m_movie.calls.end(), "keyDown 37 shift"),
              m_movie.calls.end());
    EXPECT_EQ(m_movie.calls.back(), "selectAll");
    EXPECT_EQ(m_movie.text, "Hi\xC3\xA9\xF0\x9F\x98\x80"); // Ctrl+A typed nothing

    m_movie.selection = "copied";
    QTest::keyClick(widget(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "copied");
    // Nothing selected (or a password field, which gives nothing): the clipboard keeps its text.
    m_movie.selection.clear();
    QTest::keyClick(widget(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "copied");
    QApplication::clipboard()->setText("pasted");
    QTest::keyClick(widget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(m_movie.text.ends_with("pasted"));
}

TEST_F(ControlWindowTest, TabMovesThroughTheMovieThenOnToTheHost) {
    m_before->setFocus();
    QTest::keyClick(m_before, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), widget());
    EXPECT_EQ(m_movie.focused, 0);          // tabbing in focuses the first object
    QTest::keyClick(widget(), Qt::Key_Tab); // second object
    EXPECT_EQ(QApplication::focusWidget(), widget());
    EXPECT_EQ(m_movie.focused, 1);
    QTest::keyClick(widget(), Qt::Key_Tab); // past the last: back to the host
    EXPECT_EQ(QApplication::focusWidget(), m_after);

    // Without seamless tabbing the focus goes round inside the movie.
    ASSERT_EQ(m_control->put_SeamlessTabbing(false), S_OK);
    SetFocus(m_window);
    m_movie.focused = 1;
    QTest::keyClick(widget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), widget());
    EXPECT_EQ(m_movie.focused, 0);
}

TEST_F(ControlWindowTest, MouseReachesTheRuntimeAndFocusesTheWindow) {
    m_before->setFocus();
    QTest::mouseClick(widget(), Qt::LeftButton, {}, QPoint(30, 40));
    EXPECT_EQ(QApplication::focusWidget(), widget());
    auto has = [&](const std::string& call) {
        return std::find(m_movie.calls.begin(), m_movie.calls.end(), call) != m_movie.calls.end();
    };
    EXPECT_TRUE(has("mouseDown 30,40"));
    EXPECT_TRUE(has("mouseUp"));
    EXPECT_TRUE(has("focusIn"));

    QWheelEvent wheel(QPointF(5, 5), widget()->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 240),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget(), &wheel);
    EXPECT_TRUE(has("wheel 2"));
}

// A script past the time limit (here each frame tick's, while the fake asks) brings the player's
// question over the host's window. While it is open the paused movie gets no frame ticks, no
// input and no host calls, and still paints; No lets the script run, Yes stops it.
TEST_F(ControlWindowTest, ASlowScriptAsksTheUserAndHoldsTheMovieMeanwhile) {
    using control::SlowScriptAnswer;
    struct Seen {
        QString title, text;
        QWidget* parent = nullptr;
        bool yesIsDefault = false;
        int advancesAdded = -1, drawsAdded = 0;
        std::vector<std::string> callsAdded;
        std::string textAdded;
        Status setVariable = S_OK, play = S_OK, movie = S_OK, deactivate = S_OK;
        int openAfterRelease = 0;
    };
    std::vector<Seen> seen;
    ComPtr<FlashControl> released;
    QTimer answerer;
    answerer.setInterval(10);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        Seen now;
        now.title = box->windowTitle();
        now.text = box->text();
        now.parent = box->parentWidget();
        now.yesIsDefault = box->defaultButton() == box->button(QMessageBox::Yes);
        const int advances = m_movie.advances, draws = m_movie.draws;
        const std::size_t calls = m_movie.calls.size();
        SendMessage(m_window, WM_TIMER, 1, 0);
        SendMessage(m_window, WM_LBUTTONDOWN, 0, MAKELPARAM(10, 10));
        SendMessage(m_window, WM_KEYDOWN, 'A', 0);
        SendMessage(m_window, WM_CHAR, 'a', 0);
        widget()->repaint();
        now.advancesAdded = m_movie.advances - advances;
        now.drawsAdded = m_movie.draws - draws;
        now.callsAdded.assign(m_movie.calls.begin() + calls, m_movie.calls.end());
        now.textAdded = m_movie.text;
        now.setVariable = m_control->SetVariable(u"_level0.a", u"1");
        now.play = m_control->Play();
        now.movie = m_control->put_Movie(u"other.swf");
        now.deactivate = m_control->inPlaceDeactivate();
        if (!seen.empty()) {
            // The host lets go of the control while the script is paused inside it.
            m_movie.slowFrames = false;
            released = std::move(m_control);
            released.reset();
            now.openAfterRelease = m_movie.openSessions;
        }
        seen.push_back(now);
        box->button(seen.size() == 1 ? QMessageBox::No : QMessageBox::Yes)->click();
    });
    answerer.start();
    m_movie.slowFrames = true;
    for (int wait = 0; wait < 200 && seen.size() < 2; ++wait)
        QTest::qWait(10);
    answerer.stop();

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(m_movie.answers, (std::vector<SlowScriptAnswer>{SlowScriptAnswer::LetItRun,
                                                              SlowScriptAnswer::StopScript}));
    for (const Seen& question : seen) {
        EXPECT_EQ(question.title, "Moviehost Player");
        EXPECT_EQ(question.text,
                  "A script in this movie is causing the player to run slowly. If it continues "
                  "to run, your computer may become unresponsive. Do you want to abort the "
                  "script?");
        EXPECT_EQ(question.parent, m_host.get());
        EXPECT_TRUE(question.yesIsDefault);
        EXPECT_EQ(question.advancesAdded, 0) << "no frame tick";
        EXPECT_TRUE(question.callsAdded.empty()) << question.callsAdded.front();
        EXPECT_EQ(question.textAdded, "");
        EXPECT_GT(question.drawsAdded, 0) << "the window paints";
        for (Status refused :
             {question.setVariable, question.play, question.movie, question.deactivate})
            EXPECT_EQ(refused, RPC_E_SERVERCALL_RETRYLATER);
    }
    EXPECT_EQ(seen[1].openAfterRelease, 1) << "the paused script's session stays";
    QTest::qWait(50);
    EXPECT_EQ(m_movie.openSessions, 0) << "and goes once the script is over";
}

// The movie opens on a thread of its own; a script of its first frame that passes the time limit
// has its question asked over the host's window all the same, on the host's thread, and waits
// for the answer.
TEST_F(ControlWindowTest, TheFirstFramesSlowScriptIsAskedAboutOnTheHostsThread) {
    using control::SlowScriptAnswer;
    QWidget* parent = nullptr;
    QTimer answerer;
    answerer.setInterval(10);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        parent = box->parentWidget();
        box->button(QMessageBox::No)->click();
    });
    answerer.start();
    m_movie.slowFirstFrame = true;
    auto block =
        controldata::buildSettings(controldata::BuildVariant::Embedded, {'F', 'W', 'S', 9});
    auto stream = createMemoryStream(controldata::writeBlock(block));
    ASSERT_EQ(m_control->load(stream.get()), S_OK);
    ASSERT_TRUE(waitForLoad(*m_control));
    answerer.stop();

    EXPECT_NE(m_movie.openedOn, std::this_thread::get_id());
    EXPECT_EQ(parent, m_host.get());
    EXPECT_EQ(m_movie.answers, std::vector<SlowScriptAnswer>{SlowScriptAnswer::LetItRun});
    EXPECT_EQ(m_movie.rate, 9);
}

// A player let go of while its movie still opens gives that movie up, without waiting for the
// host's loop: the question its first frame asks is answered "stop" with no box, and nothing of
// the movie stays.
TEST_F(ControlWindowTest, AMovieStillOpeningIsGivenUpWithItsPlayer) {
    using control::SlowScriptAnswer;
    ComPtr<FlashControl> other = FlashControl::create(FakeSession::opener(m_movie));
    ASSERT_EQ(other->activateInPlace(handleOf(m_host.get()), {210, 1, 310, 101}), S_OK);
    const int before = m_movie.openSessions;
    m_movie.slowFirstFrame = true;
    auto block =
        controldata::buildSettings(controldata::BuildVariant::Embedded, {'F', 'W', 'S', 9});
    auto stream = createMemoryStream(controldata::writeBlock(block));
    ASSERT_EQ(other->load(stream.get()), S_OK);
    // Given up while the question waits for the host's loop, which does not run meanwhile.
    for (int wait = 0; wait < 10000 && !m_movie.firstFrameAsking; ++wait)
        QThread::msleep(1);
    ASSERT_TRUE(m_movie.firstFrameAsking);
    ASSERT_EQ(other->close(), S_OK);
    other.reset();
    EXPECT_EQ(m_movie.openSessions, before);
    EXPECT_EQ(m_movie.answers, std::vector<SlowScriptAnswer>{SlowScriptAnswer::StopScript});
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(ControlWindowTest, AfterTheQuestionTheMovieTakesInputAndCallsAgain) {
    QTimer answerer;
    answerer.setInterval(10);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            m_movie.slowFrames = false;
            box->button(QMessageBox::Yes)->click();
        }
    });
    answerer.start();
    m_movie.slowFrames = true;
    for (int wait = 0; wait < 200 && m_movie.answers.empty(); ++wait)
        QTest::qWait(10);
    answerer.stop();
    ASSERT_EQ(m_movie.answers.size(), 1u);
    // The player holds the focus, wherever the closed box left it, so the click below is only a
    // click.
    widget()->setFocus();
    QCoreApplication::processEvents();
    m_movie.calls.clear();
    const int advances = m_movie.advances;
    SendMessage(m_window, WM_TIMER, 1, 0);
    SendMessage(m_window, WM_LBUTTONDOWN, 0, MAKELPARAM(10, 10));
    EXPECT_EQ(m_movie.advances, advances + 1);
    EXPECT_EQ(m_control->SetVariable(u"_level0.a", u"1"), S_OK);
    EXPECT_EQ(m_movie.calls,
              (std::vector<std::string>{"mouseDown 10,10", "setVariable _level0.a=1"}));

    // A player without a window has no one to ask: the script is stopped, no box opens.
    ASSERT_EQ(m_control->inPlaceDeactivate(), S_OK);
    ASSERT_TRUE(m_movie.askAboutSlowScript);
    EXPECT_EQ(m_movie.askAboutSlowScript(), control::SlowScriptAnswer::StopScript);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}
