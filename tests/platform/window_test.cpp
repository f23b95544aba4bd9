// Native windows: procedures that can be replaced and chained, and Qt input turned into the
// standard messages (QTest on the offscreen platform).

#include "platform/window.h"

#include <QApplication>
#include <QPainter>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace platform;

namespace {

// Checks that a native window standing on a Qt widget turns Qt input into the standard messages
// and obeys the window functions. The fixture makes a host widget with one window in it, whose
// procedure logs what it receives in a Recorder; a test then sends events or calls functions and
// compares the log. The log is emptied at the end of the set-up, so a test sees just what it
// caused. Tests that install a procedure of their own collect through a static pointer or globals,
// because a plain function pointer carries no state.
struct Message {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    friend bool operator==(const Message&, const Message&) = default;
};

// GoogleTest finds this by argument-dependent lookup and prints a mismatch as hexadecimal fields
// rather than as raw bytes.
std::ostream& operator<<(std::ostream& out, const Message& m) {
    return out << std::hex << "{0x" << m.message << ", 0x" << m.wParam << ", 0x" << m.lParam << "}";
}

// The object behind a window: its plain procedure finds it through GWLP_USERDATA.
struct Recorder {
    std::vector<Message> messages;
    // Set by a test to have WM_PAINT handled by the Recorder instead of the default procedure.
    bool paintWithPainter = false;
    bool gotPainter = false;

    static LRESULT procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        // The user data is the Recorder's address given when the window was created. While it
        // reads as zero, the message goes to the default procedure unrecorded.
        auto* self = reinterpret_cast<Recorder*>(GetWindowLongPtr(window, GWLP_USERDATA));
        if (!self) return DefWindowProc(window, message, wParam, lParam);
        // How often these arrive depends on showing, exposing and layout. Left out, they cannot
        // upset the tests that compare the whole log or its exact size; a test about sizes needs a
        // procedure of its own.
        if (message != WM_PAINT && message != WM_SHOWWINDOW && message != WM_SIZE &&
            message != WM_MOUSELEAVE && message != WM_CREATE)
            self->messages.push_back({message, wParam, lParam});
        if (message == WM_PAINT && self->paintWithPainter) {
            PAINTSTRUCT paint;
            self->gotPainter = BeginPaint(window, &paint) != nullptr;
            // The square covers client pixels 0 to 3 both ways, so a picture of the window must be
            // red at (1, 1).
            if (paint.painter) paint.painter->fillRect(0, 0, 4, 4, Qt::red);
            EndPaint(window, &paint);
            return 0;
        }
        return DefWindowProc(window, message, wParam, lParam);
    }
};

QApplication& application() {
    // QApplication keeps a reference to argc and the argv pointer for its whole life, so all three
    // must be static rather than locals of this call.
    static int argc = 1;
    static char name[] = "platform_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt's own exit-time clean-up must not race a static's destructor.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

class PlatformWindow : public ::testing::Test {
protected:
    void SetUp() override {
        application();
        m_host = std::make_unique<QWidget>();
        m_host->resize(300, 200);
        m_window =
            createNativeWindow(handleOf(m_host.get()), {10, 20, 210, 120}, &Recorder::procedure,
                               reinterpret_cast<LONG_PTR>(&m_recorder));
        // A fatal failure in SetUp keeps the test body from running, so tests can use the handle
        // and the exposed host without checking again.
        ASSERT_TRUE(m_window);
        ShowWindow(m_window, SW_SHOW);
        m_host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_host.get()));
        // Activation and focus come after the wait for exposure: the focus tests start from a host
        // that is on screen, with the focus already in this window.
        m_host->activateWindow();
        SetFocus(m_window);
        // Delivers what showing and focusing left in the queue, so that the clear below removes
        // those messages too.
        QApplication::processEvents();
        m_recorder.messages.clear();
    }

    QWidget* widget() const { return widgetOf(m_window); }

    Recorder m_recorder; // outlives the host, whose window reports WM_DESTROY to it
    std::unique_ptr<QWidget> m_host;
    HWND m_window = nullptr;
};

// A filter in the front of the chain, as a host installs one: swallows right-button presses.
WNDPROC g_previous = nullptr;
// Counts every message that enters the filter, swallowed or not.
int g_filterCalls = 0;
// Needs g_previous to hold the procedure it replaced before a message arrives, since everything
// but the swallowed press is passed on to it.
LRESULT filterProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ++g_filterCalls;
    if (message == WM_RBUTTONDOWN) return 0;
    return CallWindowProc(g_previous, window, message, wParam, lParam);
}

} // namespace

TEST_F(PlatformWindow, ProcedureChainReplaceCallPreviousRestore) {
    EXPECT_EQ(GetWindowLongPtr(m_window, GWL_WNDPROC), longFromProcedure(&Recorder::procedure));
    g_filterCalls = 0;
    // The call returns the procedure it replaces, which is the link the filter needs to continue
    // the chain.
    g_previous = procedureFromLong(
        SetWindowLongPtr(m_window, GWL_WNDPROC, longFromProcedure(&filterProcedure)));
    EXPECT_EQ(g_previous, &Recorder::procedure);

    QTest::mouseClick(widget(), Qt::RightButton, {}, QPoint(5, 6));
    QTest::mouseClick(widget(), Qt::LeftButton, {}, QPoint(7, 8));
    // Two clicks are two presses and two releases, so at least four calls; moves or a menu request
    // may add more.
    EXPECT_GE(g_filterCalls, 4);
    // The press never reached the original procedure; the release did, and with it the menu
    // request from the default procedure.
    std::vector<UINT> seen;
    for (const Message& m : m_recorder.messages)
        if (m.message != WM_MOUSEMOVE) seen.push_back(m.message);
    EXPECT_EQ(seen,
              (std::vector<UINT>{WM_RBUTTONUP, WM_CONTEXTMENU, WM_LBUTTONDOWN, WM_LBUTTONUP}));

    // Putting the old procedure back returns the filter, the one in place until now. From here on
    // its count must stand still and the right press must reach the Recorder.
    EXPECT_EQ(SetWindowLongPtr(m_window, GWL_WNDPROC, longFromProcedure(g_previous)),
              longFromProcedure(&filterProcedure));
    m_recorder.messages.clear();
    int callsBefore = g_filterCalls;
    QTest::mousePress(widget(), Qt::RightButton, {}, QPoint(5, 6));
    EXPECT_EQ(g_filterCalls, callsBefore);
    ASSERT_FALSE(m_recorder.messages.empty());
    EXPECT_EQ(m_recorder.messages.back().message, WM_RBUTTONDOWN);
    // Pairs the press above, so that no button is left held for later tests.
    QTest::mouseRelease(widget(), Qt::RightButton, {}, QPoint(5, 6));
}

TEST_F(PlatformWindow, MouseInputBecomesMessages) {
    // Events as the window system sends them, each with the buttons held after it.
    struct Input {
        QEvent::Type type;
        Qt::MouseButton button;
        // The state after the event: a release no longer lists its own button. Releasing the
        // middle button while the right one stays down therefore gives MK_RBUTTON alone.
        Qt::MouseButtons held;
        Qt::KeyboardModifiers modifiers;
        QPoint at;
    };
    const Input inputs[] = {
        {QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier, {12, 34}},
        {QEvent::MouseButtonRelease, Qt::LeftButton, {}, {}, {12, 34}},
        {QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, Qt::ControlModifier, {3, 4}},
        {QEvent::MouseButtonRelease, Qt::RightButton, {}, Qt::ControlModifier, {3, 4}},
        {QEvent::MouseButtonDblClick, Qt::RightButton, Qt::RightButton, {}, {3, 4}},
        {QEvent::MouseButtonPress,
         Qt::MiddleButton,
         Qt::MiddleButton | Qt::RightButton,
         {},
         {1, 2}},
        {QEvent::MouseButtonRelease, Qt::MiddleButton, Qt::RightButton, {}, {1, 2}},
        {QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, {}, {-3, 2}},
    };
    for (const Input& input : inputs) {
        // Built by hand and sent directly, because a row needs an exact set of held buttons; the
        // button that changed and the buttons held are separate arguments.
        QMouseEvent event(input.type, input.at, widget()->mapToGlobal(input.at), input.button,
                          input.held, input.modifiers);
        QApplication::sendEvent(widget(), &event);
    }
    // Eight inputs give nine messages: the right release is followed by the default procedure's
    // WM_CONTEXTMENU. That one carries the window in wParam and a screen position in lParam, while
    // the button messages use client coordinates.
    const std::vector<Message> expected = {
        {WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(12, 34)},
        {WM_LBUTTONUP, 0, MAKELPARAM(12, 34)},
        {WM_RBUTTONDOWN, MK_RBUTTON | MK_CONTROL, MAKELPARAM(3, 4)},
        {WM_RBUTTONUP, MK_CONTROL, MAKELPARAM(3, 4)},
        {WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_window),
         MAKELPARAM(widget()->mapToGlobal(QPoint(3, 4)).x(),
                    widget()->mapToGlobal(QPoint(3, 4)).y())},
        {WM_RBUTTONDBLCLK, MK_RBUTTON, MAKELPARAM(3, 4)},
        {WM_MBUTTONDOWN, MK_MBUTTON | MK_RBUTTON, MAKELPARAM(1, 2)},
        {WM_MBUTTONUP, MK_RBUTTON, MAKELPARAM(1, 2)},
        {WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(-3, 2)},
    };
    EXPECT_EQ(m_recorder.messages, expected);

    m_recorder.messages.clear();
    QTest::mouseMove(widget(), QPoint(40, 50));
    QApplication::processEvents();
    ASSERT_FALSE(m_recorder.messages.empty());
    // Only the last message is checked, as more than one move may arrive on the way to the point.
    EXPECT_EQ(m_recorder.messages.back().message, WM_MOUSEMOVE);
    EXPECT_EQ(m_recorder.messages.back().lParam, MAKELPARAM(40, 50));

    // Coordinates are signed 16-bit values: a drag to the left of the window reads negative.
    EXPECT_EQ(GET_X_LPARAM(MAKELPARAM(-5, 7)), -5);
    EXPECT_EQ(GET_Y_LPARAM(MAKELPARAM(-5, -7)), -7);
}

TEST_F(PlatformWindow, WheelCarriesDeltaAndScreenPosition) {
    QPoint local(30, 40);
    QPoint global = widget()->mapToGlobal(local);
    // The pixel delta stays empty and the angle delta is one notch towards the user, -120.
    QWheelEvent wheel(local, global, QPoint(), QPoint(0, -WHEEL_DELTA), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget(), &wheel);
    ASSERT_EQ(m_recorder.messages.size(), 1u);
    const Message& m = m_recorder.messages[0];
    EXPECT_EQ(m.message, WM_MOUSEWHEEL);
    // The high word of wParam is the signed delta and the low word the key flags: -120 with Ctrl
    // held is 0xFF880008. Unlike the button messages, lParam holds the screen position.
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(m.wParam), -WHEEL_DELTA);
    EXPECT_EQ(m.wParam & 0xFFFF, MK_CONTROL);
    EXPECT_EQ(m.lParam, MAKELPARAM(global.x(), global.y()));
}

TEST_F(PlatformWindow, KeysBecomeKeyAndCharacterMessages) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        // Zero means that no WM_KEYDOWN or WM_KEYUP is expected, only the characters.
        WPARAM virtualKey;
        // The WM_CHAR units in order, between key down and key up; empty for keys that type
        // nothing.
        std::vector<WPARAM> characters;
    };
    // The virtual key ignores Shift: both "a" and "A" give 'A', and only the character differs.
    // Backtab is likewise VK_TAB with Shift held, and still types a tab.
    const std::vector<Case> cases = {
        {Qt::Key_A, Qt::NoModifier, "a", 'A', {u'a'}},
        {Qt::Key_A, Qt::ShiftModifier, "A", 'A', {u'A'}},
        {Qt::Key_A, Qt::ControlModifier, "a", 'A', {0x01}}, // Ctrl+A gives its control code
        {Qt::Key_7, Qt::NoModifier, "7", '7', {u'7'}},
        {Qt::Key_Backspace, Qt::NoModifier, "\b", VK_BACK, {0x08}},
        {Qt::Key_Delete, Qt::NoModifier, "", VK_DELETE, {}},
        {Qt::Key_Left, Qt::ShiftModifier, "", VK_LEFT, {}},
        {Qt::Key_Home, Qt::NoModifier, "", VK_HOME, {}},
        {Qt::Key_Tab, Qt::NoModifier, "\t", VK_TAB, {u'\t'}},
        {Qt::Key_Backtab, Qt::ShiftModifier, "", VK_TAB, {u'\t'}},
        {Qt::Key_Return, Qt::NoModifier, "\r", VK_RETURN, {u'\r'}},
        // A character outside the basic plane arrives as its two UTF-16 units.
        {Qt::Key_unknown, Qt::NoModifier, QString::fromUtf16(u"\U0001F600"), 0, {0xD83D, 0xDE00}},
        {Qt::Key_unknown, Qt::NoModifier, QString::fromUtf16(u"\u00E9"), 0, {0x00E9}},
    };
    for (const Case& c : cases) {
        m_recorder.messages.clear();
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, c.text);
        QKeyEvent release(QEvent::KeyRelease, c.key, c.modifiers, c.text);
        QApplication::sendEvent(widget(), &press);
        QApplication::sendEvent(widget(), &release);

        std::vector<Message> expected;
        // An lParam of 1 is a repeat count of one with the flag bits clear.
        if (c.virtualKey) expected.push_back({WM_KEYDOWN, c.virtualKey, 1});
        for (WPARAM unit : c.characters)
            expected.push_back({WM_CHAR, unit, 1});
        // A release keeps the repeat count of 1 and sets bits 30 and 31, the key was down and is
        // now going up: 0x40000000 + 0x80000000 + 1 = 0xC0000001.
        if (c.virtualKey)
            expected.push_back({WM_KEYUP, c.virtualKey, static_cast<LPARAM>(0xC0000001u)});
        // The scan code is the platform's; compare the rest of lParam.
        std::vector<Message> actual = m_recorder.messages;
        for (Message& m : actual)
            m.lParam &= ~static_cast<LPARAM>(0x00FF0000);
        EXPECT_EQ(actual, expected) << c.text.toStdString() << " key " << c.key;
    }
    // Tab went to the procedure, and the default procedure kept the focus here: no other widget.
    EXPECT_EQ(GetFocus(), m_window);
}

TEST_F(PlatformWindow, FocusSizeAndDefaultTabHandling) {
    // The host owns this widget and deletes it. It must take focus by Tab and be visible, or the
    // Tab below would have nowhere to go.
    auto* other = new QWidget(m_host.get());
    other->setFocusPolicy(Qt::StrongFocus);
    other->setGeometry(250, 10, 20, 20);
    other->show();
    m_recorder.messages.clear();

    // A Tab the procedure passes on moves the focus, as in any widget.
    QTest::keyClick(widget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), other);
    // Searched for rather than taken by index, because the key's own messages are in the log as
    // well.
    auto killFocus = std::find_if(m_recorder.messages.begin(), m_recorder.messages.end(),
                                  [](const Message& m) { return m.message == WM_KILLFOCUS; });
    ASSERT_NE(killFocus, m_recorder.messages.end());
    // WM_KILLFOCUS names the window that gains the focus.
    EXPECT_EQ(killFocus->wParam, reinterpret_cast<WPARAM>(handleOf(other)));

    m_recorder.messages.clear();
    // SetFocus returns the window that had the focus before.
    EXPECT_EQ(SetFocus(m_window), handleOf(other));
    EXPECT_EQ(GetFocus(), m_window);
    ASSERT_EQ(m_recorder.messages.size(), 1u);
    EXPECT_EQ(m_recorder.messages[0].message, WM_SETFOCUS);

    // Menu key: the default procedure asks for the menu from the keyboard (position -1).
    m_recorder.messages.clear();
    QTest::keyClick(widget(), Qt::Key_Menu);
    // One click of the key logs three messages, the menu request last. Its lParam of -1 says there
    // is no mouse position to unpack.
    ASSERT_EQ(m_recorder.messages.size(), 3u);
    EXPECT_EQ(m_recorder.messages[2],
              (Message{WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_window), -1}));

    RECT client;
    EXPECT_TRUE(MoveWindow(m_window, 5, 5, 120, 80));
    ASSERT_TRUE(GetClientRect(m_window, &client));
    // Client coordinates start at 0, so right and bottom are the width and height, not 125 and 85.
    EXPECT_EQ(client.right, 120);
    EXPECT_EQ(client.bottom, 80);
}

TEST_F(PlatformWindow, SizeMessagesReachTheProcedure) {
    std::vector<Message> sizes;
    static std::vector<Message>* sink = nullptr;
    // Assigned on every run, as the static's initializer runs once only. The lambda can use a
    // static without capturing it, and only a lambda without captures converts to a window
    // procedure.
    sink = &sizes;
    SetWindowLongPtr(m_window, GWL_WNDPROC,
                     longFromProcedure([](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                         if (m == WM_SIZE) sink->push_back({m, wp, lp});
                         return DefWindowProc(w, m, wp, lp);
                     }));
    MoveWindow(m_window, 0, 0, 77, 55);
    ASSERT_FALSE(sizes.empty());
    // Just the last size counts; the move may report others before it.
    EXPECT_EQ(sizes.back(), (Message{WM_SIZE, SIZE_RESTORED, MAKELPARAM(77, 55)}));
}

TEST_F(PlatformWindow, TimersDeliverWmTimerUntilKilled) {
    EXPECT_EQ(SetTimer(m_window, 7, 5), 7u);
    // A 5 ms timer could tick about twelve times in 60 ms; asking for two leaves room for a busy
    // machine.
    QTest::qWait(60);
    int ticks = 0;
    for (const Message& m : m_recorder.messages)
        if (m.message == WM_TIMER) {
            EXPECT_EQ(m.wParam, 7u);
            ++ticks;
        }
    EXPECT_GE(ticks, 2);
    EXPECT_TRUE(KillTimer(m_window, 7));
    // The second call finds no timer 7 any more and says so.
    EXPECT_FALSE(KillTimer(m_window, 7));
    // Drops the ticks already logged, so that a WM_TIMER seen after the wait must have come after
    // the kill.
    m_recorder.messages.clear();
    QTest::qWait(30);
    for (const Message& m : m_recorder.messages)
        EXPECT_NE(m.message, WM_TIMER);
}

TEST_F(PlatformWindow, PaintingOnlyInsideWmPaint) {
    PAINTSTRUCT outside;
    EXPECT_EQ(BeginPaint(m_window, &outside), nullptr);

    m_recorder.paintWithPainter = true;
    EXPECT_TRUE(InvalidateRect(m_window, nullptr));
    // Paints before it returns, so gotPainter can be read on the next statement.
    EXPECT_TRUE(UpdateWindow(m_window));
    EXPECT_TRUE(m_recorder.gotPainter);
    // Grabbing renders the widget afresh through its paint event, so paintWithPainter must still
    // be set here.
    QImage shot = widget()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(1, 1), QColor(Qt::red));
}

TEST_F(PlatformWindow, DestroyedWindowsAndDeadHandles) {
    std::vector<UINT> messages;
    static std::vector<UINT>* sink = nullptr;
    sink = &messages;
    // This procedure logs everything and passes nothing on, so the comparisons below show that
    // WM_DESTROY is the only message, and that it comes once.
    SetWindowLongPtr(m_window, GWL_WNDPROC,
                     longFromProcedure([](HWND, UINT m, WPARAM, LPARAM) -> LRESULT {
                         sink->push_back(m);
                         return 0;
                     }));
    HWND window = m_window;
    EXPECT_TRUE(DestroyWindow(window));
    // Checked before events are processed: the message must arrive during DestroyWindow itself,
    // not with the later delete.
    EXPECT_EQ(messages, std::vector<UINT>{WM_DESTROY});
    EXPECT_FALSE(IsWindow(window));
    // Every call on a dead handle fails quietly.
    EXPECT_EQ(SendMessage(window, WM_USER, 0, 0), 0);
    EXPECT_EQ(GetWindowLongPtr(window, GWL_WNDPROC), 0);
    EXPECT_EQ(SetTimer(window, 1, 10), 0u);
    EXPECT_FALSE(DestroyWindow(window));
    QApplication::processEvents(); // the deferred delete
    EXPECT_EQ(messages, std::vector<UINT>{WM_DESTROY});

    // A window that goes with its parent tells its procedure too, and its handle dies with it.
    messages.clear();
    HWND child = createNativeWindow(handleOf(m_host.get()), {0, 0, 10, 10}, nullptr);
    SetWindowLongPtr(child, GWL_WNDPROC, GetWindowLongPtr(window, GWL_WNDPROC));
    EXPECT_EQ(GetWindowLongPtr(child, GWL_WNDPROC), 0); // read from a dead handle: nothing
    SetWindowLongPtr(child, GWL_WNDPROC,
                     longFromProcedure([](HWND, UINT m, WPARAM, LPARAM) -> LRESULT {
                         sink->push_back(m);
                         return 0;
                     }));
    EXPECT_EQ(GetParent(child), handleOf(m_host.get()));
    // Deleting the host deletes its child window, which has to report while its procedure is still
    // attached.
    m_host.reset();
    EXPECT_EQ(messages, std::vector<UINT>{WM_DESTROY});
    EXPECT_FALSE(IsWindow(child));
    // A dead parent gives no window instead of one without a parent.
    EXPECT_EQ(createNativeWindow(child, {0, 0, 1, 1}, nullptr), nullptr);
}
