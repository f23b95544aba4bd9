#pragma once
// The player's own window inside the host: its procedure turns numbered messages into the
// movie's input, paints the movie, steps the frame clock on a timer, and opens the player's
// context menu on a right-button press. Without a movie it shows nothing and its input goes
// nowhere.

#include "component/movie_session.h"
#include "platform/window.h"

#include <QPointer>
#include <functional>

class QMenu;

namespace control {
class MovieAccessibility;
}

namespace control {

enum class MenuCommand {
    ZoomIn,
    ZoomOut,
    ShowAll,
    QualityLow,
    QualityMedium,
    QualityHigh,
    Play,
    Loop,
    Rewind,
    Forward,
    Back,
    About,
};

// What the menu shows of the player's state.
struct MenuState {
    bool full = true; // the Menu setting: false leaves only the about entry
    bool playing = false;
    bool loop = true;
    std::string quality = "High";
};

class ControlWindow {
public:
    struct Callbacks {
        std::function<void(MenuCommand)> menuCommand;
        std::function<MenuState()> menuState;
        // Tab went past the last (forward) or first object of the movie.
        std::function<void(bool forward)> tabOut;
        std::function<void(bool gotFocus)> focusChanged;
    };

    // Null handle() when `parent` names no window.
    ControlWindow(platform::HWND parent, const platform::RECT& position, Callbacks callbacks);
    ~ControlWindow();
    ControlWindow(const ControlWindow&) = delete;
    ControlWindow& operator=(const ControlWindow&) = delete;

    platform::HWND handle() const { return m_handle; }
    // The movie shown, or none; the frame clock runs at its rate. The owner keeps the session
    // alive until it sets another.
    void setSession(MovieSession* session);
    void invalidate();
    // While held, the movie is paused in the middle of a script (its player waits for the
    // user's answer): frame ticks and input do not reach it, so nothing runs inside the paused
    // script; the window still paints what the movie shows.
    void holdMovie(bool held) { m_held = held; }
    // The menu last opened, while it is open.
    QMenu* openMenu() const;
    // The client area's size in pixels: the movie's view.
    QSizeF viewSize() const;

private:
    static platform::LRESULT procedure(platform::HWND window, platform::UINT message,
                                       platform::WPARAM wParam, platform::LPARAM lParam);
    platform::LRESULT handle(platform::UINT message, platform::WPARAM wParam,
                             platform::LPARAM lParam);
    // Steps the movie at this rate (frames per second); 0 stops the clock.
    void setFrameRate(double framesPerSecond);
    // Hands an event to the movie, if there is one, and repaints what it changed.
    template <class Event> void toMovie(Event&& event);
    void paint();
    void onKeyDown(platform::WPARAM virtualKey);
    void onCharacter(char16_t unit);
    void showMenu(platform::POINT screen);
    void updateCursor();

    platform::HWND m_handle = nullptr;
    MovieSession* m_session = nullptr;
    Callbacks m_callbacks;
    char16_t m_highSurrogate = 0;
    bool m_timerRunning = false;
    bool m_held = false;
    QPointer<QMenu> m_menu;
    // The movie as assistive technologies see it; a child of the window, gone with it.
    QPointer<MovieAccessibility> m_accessibility;
};

} // namespace control
