#pragma once
// The widget behind a window with a procedure: turns Qt's input, focus, size, paint and timer
// events into numbered messages and sends them through the window's current procedure.

#include "platform/window.h"

#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>

class QPainter;

namespace platform {

class NativeWindow final : public QWidget {
public:
    NativeWindow(QWidget* parent, WNDPROC procedure, LONG_PTR userData);
    ~NativeWindow() override;

    WNDPROC procedure() const { return m_procedure; }
    void setProcedure(WNDPROC procedure) { m_procedure = procedure; }
    LONG_PTR userData() const { return m_userData; }
    void setUserData(LONG_PTR value) { m_userData = value; }

    LRESULT deliver(UINT message, WPARAM wParam, LPARAM lParam);

    UINT_PTR startTimer(UINT_PTR id, UINT milliseconds);
    bool stopTimer(UINT_PTR id);

    QPainter* beginPaint(PAINTSTRUCT* paint);
    bool endPaint();
    // Moves the focus on as Tab and Shift-Tab do in any widget.
    void moveFocusToNeighbour(bool forward) { focusNextPrevChild(forward); }
    FocusCause lastFocusCause() const { return m_focusCause; }

    // Sends WM_DESTROY once (from DestroyWindow or, failing that, from the destructor) and stops
    // the timers; the window takes no further messages afterwards.
    void destroyWindow();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void sendMouse(UINT message, QMouseEvent* event);

    WNDPROC m_procedure;
    LONG_PTR m_userData;
    bool m_destroyed = false;
    FocusCause m_focusCause = FocusCause::Other;
    std::map<UINT_PTR, int> m_timers; // the procedure's id to Qt's timer id
    QPaintEvent* m_paintEvent = nullptr;
    std::unique_ptr<QPainter> m_painter;
};

// Keyboard modifiers of the input being delivered, so GetKeyState answers for the message at hand
// even when the input was synthesised.
Qt::KeyboardModifiers currentModifiers();

int virtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers);

} // namespace platform
