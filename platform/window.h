#pragma once
// Native windows on Qt Widgets, in the shape of the other system's window API: an opaque handle,
// numbered messages with the standard numbers and parameter packing, and a replaceable window
// procedure per window, so that a host can subclass a component's window and call the procedure
// it replaced.
//
// Any QWidget has a handle (handleOf), so a host can pass its own panel as a parent; only windows
// made by createNativeWindow have procedures. A handle outlives its widget harmlessly: calls on it
// then fail (return 0 or false). Everything runs on the thread that owns the widgets.

#include <cstdint>

class QPainter;
class QWidget;

namespace platform {

struct HWND__;
using HWND = HWND__*;
using UINT = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using LONG_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using WNDPROC = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

struct POINT {
    int x = 0;
    int y = 0;
};
struct RECT {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Messages, with the standard numbers.
inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;      // wParam SIZE_RESTORED, lParam width | height << 16
inline constexpr UINT WM_SETFOCUS = 0x0007;  // wParam the window that lost the focus
inline constexpr UINT WM_KILLFOCUS = 0x0008; // wParam the window that gets the focus
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_SHOWWINDOW = 0x0018; // wParam 1 shown, 0 hidden
inline constexpr UINT WM_SETCURSOR = 0x0020;
inline constexpr UINT WM_CONTEXTMENU = 0x007B; // wParam the window, lParam screen x | y << 16,
                                               // or -1 when raised from the keyboard
inline constexpr UINT WM_KEYDOWN = 0x0100;     // wParam virtual key, lParam repeat | scan << 16
inline constexpr UINT WM_KEYUP = 0x0101;       //   | previous-state bit 30 | transition bit 31
inline constexpr UINT WM_CHAR = 0x0102;        // wParam one UTF-16 unit
inline constexpr UINT WM_TIMER = 0x0113;       // wParam the timer id
inline constexpr UINT WM_MOUSEMOVE = 0x0200;   // mouse messages: wParam MK_* flags,
inline constexpr UINT WM_LBUTTONDOWN = 0x0201; //   lParam client x | y << 16 (signed 16-bit)
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr UINT WM_MBUTTONUP = 0x0208;
inline constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
inline constexpr UINT WM_MOUSEWHEEL =
    0x020A; // wParam MK_* | delta << 16, lParam screen x | y << 16
inline constexpr UINT WM_MOUSELEAVE = 0x02A3;
inline constexpr UINT WM_USER = 0x0400;

inline constexpr WPARAM MK_LBUTTON = 0x0001;
inline constexpr WPARAM MK_RBUTTON = 0x0002;
inline constexpr WPARAM MK_SHIFT = 0x0004;
inline constexpr WPARAM MK_CONTROL = 0x0008;
inline constexpr WPARAM MK_MBUTTON = 0x0010;
inline constexpr int WHEEL_DELTA = 120;
inline constexpr WPARAM SIZE_RESTORED = 0;

// Virtual keys (letters and digits are their upper-case ASCII codes).
inline constexpr int VK_BACK = 0x08;
inline constexpr int VK_TAB = 0x09;
inline constexpr int VK_RETURN = 0x0D;
inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
inline constexpr int VK_MENU = 0x12;
inline constexpr int VK_PAUSE = 0x13;
inline constexpr int VK_CAPITAL = 0x14;
inline constexpr int VK_ESCAPE = 0x1B;
inline constexpr int VK_SPACE = 0x20;
inline constexpr int VK_PRIOR = 0x21;
inline constexpr int VK_NEXT = 0x22;
inline constexpr int VK_END = 0x23;
inline constexpr int VK_HOME = 0x24;
inline constexpr int VK_LEFT = 0x25;
inline constexpr int VK_UP = 0x26;
inline constexpr int VK_RIGHT = 0x27;
inline constexpr int VK_DOWN = 0x28;
inline constexpr int VK_INSERT = 0x2D;
inline constexpr int VK_DELETE = 0x2E;
inline constexpr int VK_APPS = 0x5D;
inline constexpr int VK_NUMPAD0 = 0x60;
inline constexpr int VK_F1 = 0x70;

// Window long indexes.
inline constexpr int GWL_WNDPROC = -4;
inline constexpr int GWLP_USERDATA = -21;

// ShowWindow commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOW = 5;

enum class Cursor { Arrow, Hand, IBeam };

constexpr LPARAM MAKELPARAM(int low, int high) {
    return static_cast<LPARAM>(
        static_cast<std::int32_t>((static_cast<std::uint32_t>(high & 0xFFFF) << 16) |
                                  static_cast<std::uint32_t>(low & 0xFFFF)));
}
constexpr int GET_X_LPARAM(LPARAM value) {
    return static_cast<std::int16_t>(value & 0xFFFF);
}
constexpr int GET_Y_LPARAM(LPARAM value) {
    return static_cast<std::int16_t>((value >> 16) & 0xFFFF);
}
constexpr int GET_WHEEL_DELTA_WPARAM(WPARAM value) {
    return static_cast<std::int16_t>((value >> 16) & 0xFFFF);
}

// A child window with a procedure, inside `parent` (any widget's handle) at `position` in the
// parent's coordinates, hidden until shown. `procedure` null means DefWindowProc. WM_CREATE is
// sent before this returns. Null when the parent handle names no live widget.
HWND createNativeWindow(HWND parent, const RECT& position, WNDPROC procedure,
                        LONG_PTR userData = 0);

HWND handleOf(QWidget* widget);
QWidget* widgetOf(HWND window);
bool IsWindow(HWND window);

// GWL_WNDPROC and GWLP_USERDATA; the setter returns the previous value. Other indexes, and
// windows without a procedure, read 0 and ignore writes.
LONG_PTR GetWindowLongPtr(HWND window, int index);
LONG_PTR SetWindowLongPtr(HWND window, int index, LONG_PTR value);
inline WNDPROC procedureFromLong(LONG_PTR value) {
    return reinterpret_cast<WNDPROC>(value);
}
inline LONG_PTR longFromProcedure(WNDPROC procedure) {
    return reinterpret_cast<LONG_PTR>(procedure);
}

LRESULT CallWindowProc(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The default handling: WM_RBUTTONUP sends WM_CONTEXTMENU with the screen position; WM_KEYUP of
// VK_APPS sends WM_CONTEXTMENU with -1; WM_KEYDOWN of VK_TAB moves the keyboard focus to the next
// (with Shift, the previous) widget; WM_PAINT validates the window. Everything else returns 0.
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Calls the window's current procedure at once and returns its result; 0 for a dead handle.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Queues the message for the event loop; dropped if the window is gone by then.
bool PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Timers deliver WM_TIMER with the id through the procedure; setting an id again restarts it.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT milliseconds);
bool KillTimer(HWND window, UINT_PTR id);

// Marks the area (null: the whole client area) for a WM_PAINT from the event loop.
bool InvalidateRect(HWND window, const RECT* area);
// Paints now if anything is marked.
bool UpdateWindow(HWND window);

struct PAINTSTRUCT {
    QPainter* painter = nullptr;
    RECT paintArea;
};
// Only while the window handles WM_PAINT: fills `paint` with a painter on the window (clipped to
// the marked area) and returns it; null outside WM_PAINT. EndPaint finishes the painter.
QPainter* BeginPaint(HWND window, PAINTSTRUCT* paint);
bool EndPaint(HWND window, const PAINTSTRUCT* paint);

// Returns the window that had the focus (null when none or not a widget of this process).
HWND SetFocus(HWND window);
HWND GetFocus();
bool MoveWindow(HWND window, int x, int y, int width, int height, bool repaint = true);
bool ShowWindow(HWND window, int command);
bool IsWindowVisible(HWND window);
bool GetClientRect(HWND window, RECT* rect);
bool ClientToScreen(HWND window, POINT* point);
bool ScreenToClient(HWND window, POINT* point);
HWND GetParent(HWND window);
// The cursor shown while the mouse is over the window.
bool SetWindowCursor(HWND window, Cursor cursor);
// How the window last got the keyboard focus, for a window that hands it on inside itself (Tab
// into it focuses its first part, Shift-Tab its last).
enum class FocusCause { Other, Tab, Backtab, Mouse };
FocusCause lastFocusCause(HWND window);
// Whether a key is down now: VK_SHIFT, VK_CONTROL, VK_MENU (high bit set, as the other system).
std::int16_t GetKeyState(int virtualKey);
// Sends WM_DESTROY through the procedure, then deletes the window; the handle dies at once.
bool DestroyWindow(HWND window);

} // namespace platform
