/*
 * Implements a handle-and-message window interface on top of Qt widgets. Calls turn their handle
 * into a widget through one shared table and return a failure value if it is no longer there.
 * Geometry, visibility and focus calls work on any widget, while messages, timers, painting and
 * window longs need a NativeWindow, which nativeOf picks out. Messages go through SendMessage to
 * the window's deliver, and default handling may send further messages by the same route. The
 * table has no lock, so calls must stay on the widgets' thread.
 */
#include "platform/window.h"

#include "platform/native_window_p.h"

#include <QApplication>
#include <QCursor>
#include <QPointer>
#include <QTimer>
#include <unordered_map>

namespace platform {
namespace {

// The window system's table of handles. A handle is a number handed out once; it names its widget
// until the widget is deleted or destroyed through DestroyWindow, and nothing after that.
struct HandleTable {
    // The two maps mirror each other and must change together: handleOf adds to both and forget
    // removes from both. The QPointer turns null by itself when its widget is deleted.
    std::unordered_map<std::uintptr_t, QPointer<QWidget>> widgets;
    std::unordered_map<const QWidget*, std::uintptr_t> handles;
    // Starts above zero so that no widget gets the null handle; values go 0x10, 0x20, 0x30 and are
    // not reused after a widget is forgotten.
    std::uintptr_t next = 0x10;
};

HandleTable& table() {
    static HandleTable instance;
    return instance;
}

// Uses the pointer only as a key and does not dereference it, because this also runs while the
// widget is being destroyed. A second call for the same widget finds nothing and returns, as
// happens when a widget dropped by DestroyWindow is deleted later.
void forget(const QWidget* widget) {
    HandleTable& handles = table();
    auto found = handles.handles.find(widget);
    if (found == handles.handles.end()) return;
    handles.widgets.erase(found->second);
    handles.handles.erase(found);
}

// Null for a dead handle and also for a live widget of another class, such as a host's own panel.
NativeWindow* nativeOf(HWND window) {
    return dynamic_cast<NativeWindow*>(widgetOf(window));
}

// RECT's right and bottom lie one past the last pixel, whereas QRect::right() is left + width - 1,
// so the edges are computed from the size. A QRect at (10, 20) sized 100 by 50 becomes {10, 20,
// 110, 70}, and qrectOf turns that back.
RECT rectOf(const QRect& rect) {
    return {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

QRect qrectOf(const RECT& rect) {
    return QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

} // namespace

// Returns the existing handle or registers the widget on first use, so asking twice gives the same
// value and connects to destroyed only once per registration.
HWND handleOf(QWidget* widget) {
    if (!widget) return nullptr;
    HandleTable& handles = table();
    if (auto found = handles.handles.find(widget); found != handles.handles.end())
        return reinterpret_cast<HWND>(found->second);
    std::uintptr_t handle = handles.next;
    handles.next += 0x10;
    handles.widgets.emplace(handle, widget);
    handles.handles.emplace(widget, handle);
    QObject::connect(widget, &QObject::destroyed, [widget] { forget(widget); });
    return reinterpret_cast<HWND>(handle);
}

QWidget* widgetOf(HWND window) {
    HandleTable& handles = table();
    auto found = handles.widgets.find(reinterpret_cast<std::uintptr_t>(window));
    // The entry can still exist while the widget is being destroyed; the QPointer then gives null,
    // so callers need only one check.
    return found == handles.widgets.end() ? nullptr : found->second.data();
}

bool IsWindow(HWND window) {
    return widgetOf(window) != nullptr;
}

HWND createNativeWindow(HWND parent, const RECT& position, WNDPROC procedure, LONG_PTR userData) {
    QWidget* parentWidget = widgetOf(parent);
    if (!parentWidget) return nullptr;
    auto* window = new NativeWindow(parentWidget, procedure, userData); // owned by its parent
    window->setGeometry(qrectOf(position));
    // Qt does not show an explicitly hidden child along with its parent, so the window stays
    // hidden until ShowWindow.
    window->hide();
    // The handle is registered and the geometry set before WM_CREATE, so the procedure can already
    // use both while handling it.
    HWND handle = handleOf(window);
    window->deliver(WM_CREATE, 0, 0);
    return handle;
}

LONG_PTR GetWindowLongPtr(HWND window, int index) {
    NativeWindow* native = nativeOf(window);
    if (!native) return 0;
    if (index == GWL_WNDPROC) return longFromProcedure(native->procedure());
    if (index == GWLP_USERDATA) return native->userData();
    return 0;
}

LONG_PTR SetWindowLongPtr(HWND window, int index, LONG_PTR value) {
    NativeWindow* native = nativeOf(window);
    if (!native) return 0;
    // Read before the write, so a host that replaces the procedure gets the old one to pass to
    // CallWindowProc.
    LONG_PTR previous = GetWindowLongPtr(window, index);
    if (index == GWL_WNDPROC)
        native->setProcedure(procedureFromLong(value));
    else if (index == GWLP_USERDATA)
        native->setUserData(value);
    return previous;
}

// Runs the given procedure, not the window's current one. A replacement procedure passes messages
// on this way; SendMessage would lead back into the replacement itself.
LRESULT CallWindowProc(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return procedure ? procedure(window, message, wParam, lParam)
                     : DefWindowProc(window, message, wParam, lParam);
}

LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_RBUTTONUP: {
        // The mouse position arrives in client coordinates and the menu message carries screen
        // ones. A click at (5, 7) in a window whose corner is at (100, 200) is sent as (105, 207).
        // SendMessage takes it through the current procedure, so a replacement sees it too.
        POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (!ClientToScreen(window, &at)) return 0;
        SendMessage(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window),
                    MAKELPARAM(at.x, at.y));
        return 0;
    }
    case WM_KEYUP:
        if (wParam == static_cast<WPARAM>(VK_APPS))
            SendMessage(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), -1);
        return 0;
    case WM_KEYDOWN:
        if (wParam == static_cast<WPARAM>(VK_TAB)) {
            if (NativeWindow* native = nativeOf(window))
                native->moveFocusToNeighbour(!(GetKeyState(VK_SHIFT) & 0x8000));
        }
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // EndPaint is called only after a successful BeginPaint, which gives null when there is no
        // window to paint.
        if (BeginPaint(window, &paint)) EndPaint(window, &paint);
        return 0;
    }
    default:
        return 0;
    }
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    NativeWindow* native = nativeOf(window);
    return native ? native->deliver(message, wParam, lParam) : 0;
}

// The queued call keeps the handle and looks it up again through SendMessage. A message is
// therefore also dropped when DestroyWindow has retired the handle but Qt has not yet deleted the
// widget, and it reaches whichever procedure is set at delivery time.
bool PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    NativeWindow* native = nativeOf(window);
    if (!native) return false;
    // The window is the call's context: Qt drops the call if the window is deleted first.
    QMetaObject::invokeMethod(
        native, [window, message, wParam, lParam] { SendMessage(window, message, wParam, lParam); },
        Qt::QueuedConnection);
    return true;
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT milliseconds) {
    NativeWindow* native = nativeOf(window);
    return native ? native->startTimer(id, milliseconds) : 0;
}

bool KillTimer(HWND window, UINT_PTR id) {
    NativeWindow* native = nativeOf(window);
    return native && native->stopTimer(id);
}

bool InvalidateRect(HWND window, const RECT* area) {
    QWidget* widget = widgetOf(window);
    if (!widget) return false;
    if (area)
        widget->update(qrectOf(*area));
    else
        widget->update();
    return true;
}

bool UpdateWindow(HWND window) {
    QWidget* widget = widgetOf(window);
    if (!widget) return false;
    widget->repaint();
    return true;
}

QPainter* BeginPaint(HWND window, PAINTSTRUCT* paint) {
    NativeWindow* native = nativeOf(window);
    return native ? native->beginPaint(paint) : nullptr;
}

bool EndPaint(HWND window, const PAINTSTRUCT*) {
    NativeWindow* native = nativeOf(window);
    return native && native->endPaint();
}

// The focused widget need not be a NativeWindow; it is given a handle here if it had none.
HWND GetFocus() {
    return handleOf(QApplication::focusWidget());
}

HWND SetFocus(HWND window) {
    QWidget* widget = widgetOf(window);
    if (!widget) return nullptr;
    // Must be read before setFocus changes the answer. A null result means either that the window
    // is dead or that nothing had the focus.
    HWND previous = GetFocus();
    widget->setFocus(Qt::OtherFocusReason);
    return previous;
}

bool MoveWindow(HWND window, int x, int y, int width, int height, bool repaint) {
    QWidget* widget = widgetOf(window);
    if (!widget) return false;
    // Negative sizes are clamped to zero. The position is relative to the parent widget.
    widget->setGeometry(x, y, std::max(0, width), std::max(0, height));
    if (repaint) widget->update();
    return true;
}

// Returns whether the window was visible before, not whether the call worked. Every command other
// than SW_HIDE shows it.
bool ShowWindow(HWND window, int command) {
    QWidget* widget = widgetOf(window);
    if (!widget) return false;
    bool wasVisible = widget->isVisible();
    widget->setVisible(command != SW_HIDE);
    return wasVisible;
}

// Qt counts a widget as visible only if its ancestors are too, so a shown child of a hidden parent
// gives false.
bool IsWindowVisible(HWND window) {
    QWidget* widget = widgetOf(window);
    return widget && widget->isVisible();
}

bool GetClientRect(HWND window, RECT* rect) {
    QWidget* widget = widgetOf(window);
    if (!widget || !rect) return false;
    *rect = rectOf(widget->rect());
    return true;
}

bool ClientToScreen(HWND window, POINT* point) {
    QWidget* widget = widgetOf(window);
    if (!widget || !point) return false;
    QPoint global = widget->mapToGlobal(QPoint(point->x, point->y));
    *point = {global.x(), global.y()};
    return true;
}

bool ScreenToClient(HWND window, POINT* point) {
    QWidget* widget = widgetOf(window);
    if (!widget || !point) return false;
    QPoint local = widget->mapFromGlobal(QPoint(point->x, point->y));
    *point = {local.x(), local.y()};
    return true;
}

// Registers the parent if it had no handle yet; null for a dead handle or a widget without a
// parent.
HWND GetParent(HWND window) {
    QWidget* widget = widgetOf(window);
    return widget ? handleOf(widget->parentWidget()) : nullptr;
}

bool SetWindowCursor(HWND window, Cursor cursor) {
    QWidget* widget = widgetOf(window);
    if (!widget) return false;
    switch (cursor) {
    case Cursor::Arrow:
        widget->setCursor(Qt::ArrowCursor);
        break;
    case Cursor::Hand:
        widget->setCursor(Qt::PointingHandCursor);
        break;
    case Cursor::IBeam:
        widget->setCursor(Qt::IBeamCursor);
        break;
    }
    return true;
}

FocusCause lastFocusCause(HWND window) {
    NativeWindow* native = nativeOf(window);
    return native ? native->lastFocusCause() : FocusCause::Other;
}

// Covers only the three modifier keys; other keys read as up. As a signed 16-bit value 0x8000 is
// -32768, so callers may test the high bit or a negative result.
std::int16_t GetKeyState(int virtualKey) {
    Qt::KeyboardModifiers modifiers = currentModifiers();
    bool down = (virtualKey == VK_SHIFT && (modifiers & Qt::ShiftModifier)) ||
                (virtualKey == VK_CONTROL && (modifiers & Qt::ControlModifier)) ||
                (virtualKey == VK_MENU && (modifiers & Qt::AltModifier));
    return down ? static_cast<std::int16_t>(0x8000) : 0;
}

bool DestroyWindow(HWND window) {
    QWidget* widget = widgetOf(window);
    if (!widget) return false;
    // The order matters: the window is told while its handle still resolves, then forget makes the
    // handle dead at once. Deletion waits for the event loop because this may be called from the
    // window's own procedure, whose object must outlive the call.
    if (auto* native = dynamic_cast<NativeWindow*>(widget)) native->destroyWindow();
    forget(widget);
    widget->hide();
    widget->deleteLater();
    return true;
}

} // namespace platform
