/*
 * Turns the Qt events of a widget into numbered window messages. The event handlers pack each
 * event into wParam and lParam and pass it to deliver, which calls the window's procedure, or
 * DefWindowProc when there is none. Mouse button, move, wheel and key handlers first record the
 * modifiers in file-wide state, which currentModifiers reads while the message is handled.
 * Painting works only during a paint event: paintEvent holds the event so that beginPaint, called
 * from WM_PAINT, can open a painter. After destroyWindow has run, deliver drops further messages.
 */
#include "platform/native_window_p.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimerEvent>
#include <QWheelEvent>

namespace platform {
namespace {

Qt::KeyboardModifiers g_lastModifiers;
bool g_haveModifiers = false;

void noteModifiers(Qt::KeyboardModifiers modifiers) {
    g_lastModifiers = modifiers;
    g_haveModifiers = true;
}

// Alt has no flag here, so a procedure that needs it must ask for the key state instead.
WPARAM mouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    WPARAM flags = 0;
    if (buttons & Qt::LeftButton) flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton) flags |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) flags |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier) flags |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier) flags |= MK_CONTROL;
    return flags;
}

LPARAM keyData(const QKeyEvent* event, bool release) {
    std::uint32_t data = 1; // repeat count
    // The scan code goes in bits 16 to 23, bit 30 says the key was already down, and bit 31 marks
    // a release. For scan code 0x1E the first press gives 0x001E0001, a repeat 0x401E0001 and the
    // release 0xC01E0001.
    data |= (event->nativeScanCode() & 0xFF) << 16;
    if (release || event->isAutoRepeat()) data |= 1u << 30;
    if (release) data |= 1u << 31;
    return static_cast<LPARAM>(data); // the 32 bits zero-extended, as on 64-bit Windows
}

// Control and a letter gives the letter's control code, as the other system's keyboard does.
char16_t charFor(char16_t unit, Qt::KeyboardModifiers modifiers) {
    // Control with Alt is left alone because that pair can stand for AltGr, which types ordinary
    // characters. With Control only, 'c' (0x63) and 'C' (0x43) both become 3.
    bool controlOnly = (modifiers & Qt::ControlModifier) && !(modifiers & Qt::AltModifier);
    if (controlOnly && ((unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z')))
        return static_cast<char16_t>(unit & 0x1F);
    return unit;
}

} // namespace

Qt::KeyboardModifiers currentModifiers() {
    // Before the first recorded input there is nothing to report, so Qt's own state is used.
    return g_haveModifiers ? g_lastModifiers : QGuiApplication::keyboardModifiers();
}

// Gives 0 for a key with no counterpart; the key handlers then send no key message, though a press
// may still send its characters. The modifiers matter only for digits, where they tell the keypad
// from the main row.
int virtualKeyFromQt(int key, Qt::KeyboardModifiers modifiers) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return (modifiers & Qt::KeypadModifier) ? VK_NUMPAD0 + (key - Qt::Key_0)
                                                : '0' + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Tab:
    // Qt reports Shift and Tab as Backtab; both are the same key to the procedure, which tells
    // them apart by the Shift state.
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    case Qt::Key_Pause:
        return VK_PAUSE;
    case Qt::Key_CapsLock:
        return VK_CAPITAL;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Menu:
        return VK_APPS;
    // From here on, the paired cases are the plain and shifted symbols of one key on a US
    // keyboard, so both give the same code.
    case Qt::Key_Semicolon:
    case Qt::Key_Colon:
        return 0xBA;
    case Qt::Key_Equal:
    case Qt::Key_Plus:
        return 0xBB;
    case Qt::Key_Comma:
    case Qt::Key_Less:
        return 0xBC;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        return 0xBD;
    case Qt::Key_Period:
    case Qt::Key_Greater:
        return 0xBE;
    case Qt::Key_Slash:
    case Qt::Key_Question:
        return 0xBF;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde:
        return 0xC0;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft:
        return 0xDB;
    case Qt::Key_Backslash:
    case Qt::Key_Bar:
        return 0xDC;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
        return 0xDD;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl:
        return 0xDE;
    default:
        return 0;
    }
}

NativeWindow::NativeWindow(QWidget* parent, WNDPROC procedure, LONG_PTR userData)
    : QWidget(parent)
    , m_procedure(procedure)
    , m_userData(userData) {
    // Without tracking, Qt reports moves only while a button is held, and WM_MOUSEMOVE would not
    // arrive for plain hovering.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

NativeWindow::~NativeWindow() {
    destroyWindow();
}

LRESULT NativeWindow::deliver(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_destroyed && message != WM_DESTROY) return 0;
    HWND self = handleOf(this);
    return m_procedure ? m_procedure(self, message, wParam, lParam)
                       : DefWindowProc(self, message, wParam, lParam);
}

void NativeWindow::destroyWindow() {
    if (m_destroyed) return;
    for (const auto& [id, qtId] : m_timers)
        QObject::killTimer(qtId);
    m_timers.clear();
    deliver(WM_DESTROY, 0, 0);
    // Set only after the message, so that messages sent while the procedure handles WM_DESTROY
    // still reach it.
    m_destroyed = true;
}

UINT_PTR NativeWindow::startTimer(UINT_PTR id, UINT milliseconds) {
    if (m_destroyed) return 0;
    // Starting a timer under an id already in use replaces the old one; otherwise its Qt timer
    // would keep running with no entry to stop it by.
    stopTimer(id);
    // Qt takes a signed interval, so larger values are capped at the greatest int instead of
    // turning negative.
    int qtId = QObject::startTimer(static_cast<int>(std::min<UINT>(milliseconds, 0x7FFFFFFF)),
                                   Qt::PreciseTimer);
    if (qtId == 0) return 0;
    m_timers[id] = qtId;
    return id == 0 ? 1 : id;
}

bool NativeWindow::stopTimer(UINT_PTR id) {
    auto found = m_timers.find(id);
    if (found == m_timers.end()) return false;
    QObject::killTimer(found->second);
    m_timers.erase(found);
    return true;
}

QPainter* NativeWindow::beginPaint(PAINTSTRUCT* paint) {
    // Refused outside a paint event and while an earlier painter is still open, since Qt allows
    // one active painter on a widget at a time.
    if (!m_paintEvent || m_painter || !paint) return nullptr;
    m_painter = std::make_unique<QPainter>(this);
    QRect area = m_paintEvent->rect();
    m_painter->setClipRegion(m_paintEvent->region());
    paint->painter = m_painter.get();
    // The right and bottom edges lie one past the last pixel. QRect::right() would be one short:
    // for left 10 and width 20 it gives 29, where 30 is needed.
    paint->paintArea = {area.left(), area.top(), area.left() + area.width(),
                        area.top() + area.height()};
    return m_painter.get();
}

bool NativeWindow::endPaint() {
    if (!m_painter) return false;
    m_painter->end();
    m_painter.reset();
    return true;
}

bool NativeWindow::event(QEvent* event) {
    // Tab belongs to the procedure like any key (QWidget would move the focus before
    // keyPressEvent); DefWindowProc moves it when the procedure lets the key through.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QWidget::event(event);
}

void NativeWindow::sendMouse(UINT message, QMouseEvent* event) {
    noteModifiers(event->modifiers());
    QPoint at = event->position().toPoint();
    // Qt's buttons() gives the state after the event, so a press includes its own button and a
    // release no longer does.
    deliver(message, mouseKeyFlags(event->buttons(), event->modifiers()),
            MAKELPARAM(at.x(), at.y()));
}

void NativeWindow::mousePressEvent(QMouseEvent* event) {
    switch (event->button()) {
    case Qt::LeftButton:
        sendMouse(WM_LBUTTONDOWN, event);
        break;
    case Qt::RightButton:
        sendMouse(WM_RBUTTONDOWN, event);
        break;
    case Qt::MiddleButton:
        sendMouse(WM_MBUTTONDOWN, event);
        break;
    default:
        break;
    }
}

void NativeWindow::mouseReleaseEvent(QMouseEvent* event) {
    switch (event->button()) {
    case Qt::LeftButton:
        sendMouse(WM_LBUTTONUP, event);
        break;
    case Qt::RightButton:
        sendMouse(WM_RBUTTONUP, event);
        break;
    case Qt::MiddleButton:
        sendMouse(WM_MBUTTONUP, event);
        break;
    default:
        break;
    }
}

// QWidget's own handler would pass this on to mousePressEvent. Here the second click sends the
// double-click message and no button-down message.
void NativeWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    switch (event->button()) {
    case Qt::LeftButton:
        sendMouse(WM_LBUTTONDBLCLK, event);
        break;
    case Qt::RightButton:
        sendMouse(WM_RBUTTONDBLCLK, event);
        break;
    case Qt::MiddleButton:
        sendMouse(WM_MBUTTONDBLCLK, event);
        break;
    default:
        break;
    }
}

void NativeWindow::mouseMoveEvent(QMouseEvent* event) {
    sendMouse(WM_MOUSEMOVE, event);
}

void NativeWindow::wheelEvent(QWheelEvent* event) {
    noteModifiers(event->modifiers());
    int delta = event->angleDelta().y();
    // A purely horizontal scroll has no vertical delta and sends no message.
    if (delta == 0) return;
    QPoint screen = event->globalPosition().toPoint();
    WPARAM flags = mouseKeyFlags(event->buttons(), event->modifiers());
    // The signed delta goes in the high word. The 16-bit cast keeps a negative one from spreading
    // into the upper bits: -120 becomes 0xFF88, and with MK_CONTROL the result is 0xFF880008.
    WPARAM packed =
        (static_cast<WPARAM>(static_cast<std::uint16_t>(delta)) << 16) | (flags & 0xFFFF);
    // Wheel messages carry screen coordinates, unlike the other mouse messages, which use the
    // widget's own.
    deliver(WM_MOUSEWHEEL, packed, MAKELPARAM(screen.x(), screen.y()));
    event->accept();
}

void NativeWindow::leaveEvent(QEvent*) {
    deliver(WM_MOUSELEAVE, 0, 0);
}

void NativeWindow::keyPressEvent(QKeyEvent* event) {
    noteModifiers(event->modifiers());
    int virtualKey = virtualKeyFromQt(event->key(), event->modifiers());
    if (virtualKey != 0)
        deliver(WM_KEYDOWN, static_cast<WPARAM>(virtualKey), keyData(event, false));
    // The character messages follow the key, whatever the procedure did with it, as the other
    // system's message loop translates keys before they are dispatched.
    QString text = event->text();
    // Backtab may arrive without text; the tab is supplied so that Shift and Tab also produce a
    // WM_CHAR.
    if (text.isEmpty() && event->key() == Qt::Key_Backtab) text = QStringLiteral("\t");
    // One message for each UTF-16 unit, so a character outside the basic plane arrives as two,
    // high surrogate first.
    for (QChar unit : text)
        deliver(WM_CHAR, charFor(unit.unicode(), event->modifiers()), keyData(event, false));
    event->accept();
}

void NativeWindow::keyReleaseEvent(QKeyEvent* event) {
    noteModifiers(event->modifiers());
    if (event->isAutoRepeat()) return; // a held key repeats its WM_KEYDOWN only
    int virtualKey = virtualKeyFromQt(event->key(), event->modifiers());
    if (virtualKey != 0) deliver(WM_KEYUP, static_cast<WPARAM>(virtualKey), keyData(event, true));
    event->accept();
}

void NativeWindow::focusInEvent(QFocusEvent* event) {
    // The cause is stored before WM_SETFOCUS goes out, so the procedure can already read it
    // through lastFocusCause while handling the message.
    switch (event->reason()) {
    case Qt::TabFocusReason:
        m_focusCause = FocusCause::Tab;
        break;
    case Qt::BacktabFocusReason:
        m_focusCause = FocusCause::Backtab;
        break;
    case Qt::MouseFocusReason:
        m_focusCause = FocusCause::Mouse;
        break;
    default:
        m_focusCause = FocusCause::Other;
        break;
    }
    deliver(WM_SETFOCUS, 0, 0);
}

void NativeWindow::focusOutEvent(QFocusEvent*) {
    deliver(WM_KILLFOCUS, reinterpret_cast<WPARAM>(GetFocus()), 0);
}

void NativeWindow::resizeEvent(QResizeEvent*) {
    deliver(WM_SIZE, SIZE_RESTORED, MAKELPARAM(width(), height()));
}

void NativeWindow::paintEvent(QPaintEvent* event) {
    m_paintEvent = event;
    deliver(WM_PAINT, 0, 0);
    // Closes a painter the procedure left open, because Qt requires it to end before the paint
    // event returns; does nothing when endPaint was already called. Clearing the event afterwards
    // makes a later beginPaint fail instead of using a dead pointer.
    endPaint();
    m_paintEvent = nullptr;
}

void NativeWindow::timerEvent(QTimerEvent* event) {
    // The map runs from the procedure's id to Qt's, so the entry is found by searching the values.
    for (const auto& [id, qtId] : m_timers) {
        if (qtId == event->timerId()) {
            deliver(WM_TIMER, id, 0);
            // Must leave the loop at once: the procedure may have stopped this timer or destroyed
            // the window, which erases map entries and invalidates the iterator.
            return;
        }
    }
    // Timers not started through startTimer here are left to QWidget.
    QWidget::timerEvent(event);
}

void NativeWindow::showEvent(QShowEvent*) {
    deliver(WM_SHOWWINDOW, 1, 0);
}
void NativeWindow::hideEvent(QHideEvent*) {
    deliver(WM_SHOWWINDOW, 0, 0);
}

// The procedure decides about menus: DefWindowProc raises WM_CONTEXTMENU from the right-button
// release and the menu key, so Qt's own request is taken and dropped here.
void NativeWindow::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
}

} // namespace platform
