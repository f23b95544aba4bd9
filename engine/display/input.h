#pragma once
// Input as the player's window hands it to the runtime. Key codes are the player's virtual key
// codes (those of Key.getCode): 8 Backspace, 9 Tab, 13 Enter, 16 Shift, 17 Control, 18 Alt,
// 27 Escape, 33 PageUp, 34 PageDown, 35 End, 36 Home, 37 Left, 38 Up, 39 Right, 40 Down,
// 45 Insert, 46 Delete, 48-57 digits, 65-90 letters, 112-123 F1-F12.

#include "engine/display/geometry.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace display {

namespace key {
inline constexpr int kBackspace = 8, kTab = 9, kEnter = 13, kShift = 16, kControl = 17, kAlt = 18,
                     kEscape = 27, kSpace = 32, kPageUp = 33, kPageDown = 34, kEnd = 35, kHome = 36,
                     kLeft = 37, kUp = 38, kRight = 39, kDown = 40, kInsert = 45, kDelete = 46;
} // namespace key

struct KeyEvent {
    int code = 0;                // virtual key code as above
    std::uint32_t character = 0; // the character the key gives (Key.getAscii), 0 when none
    bool shift = false;
    bool control = false;
    bool alt = false;
};

enum class Cursor { Arrow, Hand, IBeam };

// What the player's window feeds into a movie. The player's input model (InputModel) is the one
// implementation; the window speaks only to this, so the component's window is tested over a
// stand-in.
class WindowInput {
public:
    virtual ~WindowInput() = default;

    // Points are stage pixels (the window maps its own through the stage view).
    virtual void mouseMove(Point stagePixels) = 0;
    virtual void mouseDown(Point stagePixels) = 0;
    virtual void mouseUp(Point stagePixels) = 0;
    // The pointer left the player's area: roll-outs happen, a drag keeps going.
    virtual void mouseLeave() = 0;
    // Wheel steps (positive away from the user) go to the text field under the mouse or with the
    // focus, and to Mouse listeners.
    virtual void mouseWheel(int steps) = 0;
    virtual void keyDown(const KeyEvent& event) = 0;
    virtual void keyUp(const KeyEvent& event) = 0;
    // Text the keyboard produced (any Unicode), typed into the focused field.
    virtual void textInput(std::string_view utf8) = 0;
    // The player's window gained the keyboard focus. Tabbing in focuses the movie's first stop
    // (Backtab its last) and returns false when the movie has none, so the owner passes the focus
    // on; any other way brings back the object that held the focus when the window lost it.
    enum class FocusEntry { Tab, Backtab, Mouse, Other };
    virtual bool focusIn(FocusEntry entry) = 0;
    // The window lost the keyboard focus: the movie's focus is put aside, so no object looks
    // focused (and scripts see none) while the keyboard works elsewhere.
    virtual void focusOut() = 0;
    // Tab and Shift-Tab: moves the focus to the next object in tab order. Returns false when the
    // move went past the last (or before the first) object; the focus is then cleared so the
    // owner can hand it to the next control.
    virtual bool tabFocus(bool backwards) = 0;
    // Clipboard support for the focused field; copying out of a password field gives nothing.
    virtual std::string copySelection() const = 0;
    virtual std::string cutSelection() = 0;
    virtual void paste(std::string_view utf8) = 0;
    virtual void selectAll() = 0;
    virtual Cursor cursor() const = 0;
};

} // namespace display
