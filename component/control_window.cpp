#include "component/control_window.h"

#include "component/movie_accessibility.h"
#include "component/script_access.h"
#include "engine/display/input.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace control {

using namespace platform;

namespace {

constexpr UINT_PTR kFrameTimer = 1;

display::KeyEvent keyEventFor(WPARAM virtualKey) {
    display::KeyEvent event;
    // The runtime's key codes are the same virtual-key numbers.
    event.code = static_cast<int>(virtualKey);
    event.shift = GetKeyState(VK_SHIFT) & 0x8000;
    event.control = GetKeyState(VK_CONTROL) & 0x8000;
    event.alt = GetKeyState(VK_MENU) & 0x8000;
    return event;
}

} // namespace

ControlWindow::ControlWindow(HWND parent, const RECT& position, Callbacks callbacks)
    : m_callbacks(std::move(callbacks)) {
    m_handle = createNativeWindow(parent, position, &ControlWindow::procedure,
                                  reinterpret_cast<LONG_PTR>(this));
    if (QWidget* widget = widgetOf(m_handle)) m_accessibility = new MovieAccessibility(widget);
}

ControlWindow::~ControlWindow() {
    if (!IsWindow(m_handle)) return;
    // From here on the procedure finds no object: WM_DESTROY and whatever a host's subclass
    // passes on go to the default procedure.
    SetWindowLongPtr(m_handle, GWLP_USERDATA, 0);
    if (m_menu) m_menu->close();
    DestroyWindow(m_handle);
}

void ControlWindow::setSession(MovieSession* session) {
    m_session = session;
    if (session && IsWindow(m_handle)) session->setViewSize(viewSize());
    setFrameRate(session ? session->frameRate() : 0);
    if (m_accessibility) m_accessibility->setSession(session);
    invalidate();
}

template <class Event> void ControlWindow::toMovie(Event&& event) {
    if (!m_session || m_held) return;
    event(*m_session);
    if (m_session->needsRedraw()) invalidate();
}

void ControlWindow::setFrameRate(double framesPerSecond) {
    if (!IsWindow(m_handle)) return;
    if (!(framesPerSecond > 0)) {
        if (m_timerRunning) KillTimer(m_handle, kFrameTimer);
        m_timerRunning = false;
        return;
    }
    // At most 120 frames a second, at least one frame a second.
    double clamped = std::clamp(framesPerSecond, 1.0, 120.0);
    SetTimer(m_handle, kFrameTimer, static_cast<UINT>(std::lround(1000.0 / clamped)));
    m_timerRunning = true;
}

void ControlWindow::invalidate() {
    InvalidateRect(m_handle, nullptr);
    // Whatever changed what is drawn may have changed what a reader is told.
    if (m_accessibility) m_accessibility->refresh();
}

QMenu* ControlWindow::openMenu() const {
    return m_menu && m_menu->isVisible() ? m_menu.data() : nullptr;
}

LRESULT ControlWindow::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<ControlWindow*>(GetWindowLongPtr(window, GWLP_USERDATA));
    if (!self) return DefWindowProc(window, message, wParam, lParam);
    return self->handle(message, wParam, lParam);
}

QSizeF ControlWindow::viewSize() const {
    RECT client;
    if (!GetClientRect(m_handle, &client)) return {};
    return QSizeF(client.right - client.left, client.bottom - client.top);
}

LRESULT ControlWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    QPointF at(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    switch (message) {
    case WM_DESTROY:
        // The window went with its parent before we let go of it.
        m_timerRunning = false;
        m_handle = nullptr;
        return 0;
    case WM_TIMER:
        if (wParam != kFrameTimer) break;
        toMovie([](MovieSession& movie) { movie.advanceFrame(); });
        updateCursor();
        return 0;
    case WM_PAINT:
        paint();
        return 0;
    case WM_SIZE:
        toMovie([&](MovieSession& movie) { movie.setViewSize(viewSize()); });
        invalidate();
        return 0;
    case WM_MOUSEMOVE:
        toMovie(
            [&](MovieSession& movie) { movie.input().mouseMove(movie.toStage(at, viewSize())); });
        updateCursor();
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (m_held) return 0;
        if (GetFocus() != m_handle) SetFocus(m_handle);
        toMovie(
            [&](MovieSession& movie) { movie.input().mouseDown(movie.toStage(at, viewSize())); });
        return 0;
    case WM_LBUTTONUP:
        toMovie([&](MovieSession& movie) { movie.input().mouseUp(movie.toStage(at, viewSize())); });
        updateCursor();
        return 0;
    case WM_MOUSELEAVE:
        toMovie([](MovieSession& movie) { movie.input().mouseLeave(); });
        return 0;
    case WM_MOUSEWHEEL:
        toMovie([&](MovieSession& movie) {
            movie.input().mouseWheel(GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA);
        });
        return 0;
    case WM_RBUTTONDOWN: {
        // The player's menu opens on the press; a host that swallows the press keeps it shut.
        if (m_held) return 0;
        POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(m_handle, &screen);
        showMenu(screen);
        return 0;
    }
    case WM_CONTEXTMENU:
        // From the mouse this follows the release, which must not open the menu a second time
        // (or at all when the press was swallowed); from the keyboard it opens it.
        if (lParam == -1 && !m_held) {
            POINT corner{0, 0};
            ClientToScreen(m_handle, &corner);
            showMenu(corner);
        }
        return 0;
    case WM_KEYDOWN:
        onKeyDown(wParam);
        return 0;
    case WM_KEYUP:
        toMovie([&](MovieSession& movie) { movie.input().keyUp(keyEventFor(wParam)); });
        break; // the default procedure turns the menu key into WM_CONTEXTMENU
    case WM_CHAR:
        onCharacter(static_cast<char16_t>(wParam));
        return 0;
    case WM_SETFOCUS:
        if (m_callbacks.focusChanged) m_callbacks.focusChanged(true);
        if (m_session) {
            // Tabbing in from the host lands on the movie's first object, Shift-Tab on its last;
            // a movie without tab stops hands the focus straight on.
            using Entry = display::WindowInput::FocusEntry;
            // While a paused script waits for the user, the movie only learns that it has the
            // keyboard: moving its focus would run script handlers.
            const FocusCause cause = m_held ? FocusCause::Mouse : lastFocusCause(m_handle);
            const Entry entry = cause == FocusCause::Tab       ? Entry::Tab
                                : cause == FocusCause::Backtab ? Entry::Backtab
                                : cause == FocusCause::Mouse   ? Entry::Mouse
                                                               : Entry::Other;
            const bool holds = m_session->input().focusIn(entry);
            if (!holds && (entry == Entry::Tab || entry == Entry::Backtab) && m_callbacks.tabOut)
                m_callbacks.tabOut(entry == Entry::Tab);
        }
        invalidate();
        return 0;
    case WM_KILLFOCUS:
        if (m_session) m_session->input().focusOut();
        if (m_callbacks.focusChanged) m_callbacks.focusChanged(false);
        invalidate();
        return 0;
    default:
        break;
    }
    return DefWindowProc(m_handle, message, wParam, lParam);
}

void ControlWindow::paint() {
    PAINTSTRUCT paint;
    QPainter* painter = BeginPaint(m_handle, &paint);
    if (!painter) return;
    if (m_session) m_session->draw(*painter, viewSize());
    EndPaint(m_handle, &paint);
}

void ControlWindow::onKeyDown(WPARAM virtualKey) {
    if (m_held) return;
    display::KeyEvent event = keyEventFor(virtualKey);
    if (virtualKey == static_cast<WPARAM>(VK_TAB) && !event.control && !event.alt) {
        // Without a movie there is nothing to tab through: the focus moves on to the host.
        const bool moved = m_session && m_session->input().tabFocus(event.shift);
        if (!moved && m_callbacks.tabOut) m_callbacks.tabOut(!event.shift);
        invalidate();
        return;
    }
    toMovie([&](MovieSession& movie) { movie.input().keyDown(event); });
}

void ControlWindow::onCharacter(char16_t unit) {
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        m_highSurrogate = unit;
        return;
    }
    std::u16string text;
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
        if (!m_highSurrogate) return;
        text = {m_highSurrogate, unit};
    } else {
        text = {unit};
    }
    m_highSurrogate = 0;

    if (!m_session || m_held) return;
    display::WindowInput& input = m_session->input();
    QClipboard* clipboard = QApplication::clipboard();
    switch (unit) {
    case 0x01:
        input.selectAll();
        break; // Ctrl+A
    case 0x03: // Ctrl+C
        if (std::string copied = input.copySelection(); !copied.empty())
            clipboard->setText(QString::fromStdString(copied));
        break;
    case 0x18: // Ctrl+X
        if (std::string cut = input.cutSelection(); !cut.empty())
            clipboard->setText(QString::fromStdString(cut));
        break;
    case 0x16:
        input.paste(clipboard->text().toStdString());
        break; // Ctrl+V
    default:
        // Control characters (Backspace, Tab, Enter, Escape) arrive as keys; the rest is text.
        if (unit < 0x20 || unit == 0x7F) return;
        input.textInput(utf8FromUtf16(text));
    }
    if (m_session->needsRedraw()) invalidate();
}

void ControlWindow::updateCursor() {
    switch (m_session ? m_session->input().cursor() : display::Cursor::Arrow) {
    case display::Cursor::Hand:
        SetWindowCursor(m_handle, Cursor::Hand);
        break;
    case display::Cursor::IBeam:
        SetWindowCursor(m_handle, Cursor::IBeam);
        break;
    case display::Cursor::Arrow:
        SetWindowCursor(m_handle, Cursor::Arrow);
        break;
    }
}

void ControlWindow::showMenu(POINT screen) {
    QWidget* widget = widgetOf(m_handle);
    if (!widget) return;
    if (m_menu) m_menu->deleteLater();
    MenuState state = m_callbacks.menuState ? m_callbacks.menuState() : MenuState{};
    auto* menu = new QMenu(widget); // owned by the window; replaced at the next opening
    menu->setAttribute(Qt::WA_DeleteOnClose);
    auto add = [&](const QString& text, MenuCommand command, std::optional<bool> checked = {}) {
        QAction* action = menu->addAction(text);
        if (checked) {
            action->setCheckable(true);
            action->setChecked(*checked);
        }
        QObject::connect(action, &QAction::triggered, menu, [this, command] {
            if (m_callbacks.menuCommand) m_callbacks.menuCommand(command);
        });
    };
    if (state.full) {
        add(QStringLiteral("Zoom In"), MenuCommand::ZoomIn);
        add(QStringLiteral("Zoom Out"), MenuCommand::ZoomOut);
        add(QStringLiteral("Show All"), MenuCommand::ShowAll);
        menu->addSeparator();
        add(QStringLiteral("Low Quality"), MenuCommand::QualityLow, state.quality == "Low");
        add(QStringLiteral("Medium Quality"), MenuCommand::QualityMedium,
            state.quality == "Medium");
        add(QStringLiteral("High Quality"), MenuCommand::QualityHigh, state.quality == "High");
        menu->addSeparator();
        add(QStringLiteral("Play"), MenuCommand::Play, state.playing);
        add(QStringLiteral("Loop"), MenuCommand::Loop, state.loop);
        menu->addSeparator();
        add(QStringLiteral("Rewind"), MenuCommand::Rewind);
        add(QStringLiteral("Forward"), MenuCommand::Forward);
        add(QStringLiteral("Back"), MenuCommand::Back);
        menu->addSeparator();
    }
    add(QStringLiteral("About Moviehost Player..."), MenuCommand::About);
    m_menu = menu;
    menu->popup(QPoint(screen.x, screen.y));
}

} // namespace control
