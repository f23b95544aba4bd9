#pragma once
// Input as the player's window hands it to the runtime. Key codes are the player's virtual key
// codes (those of Key.getCode): 8 Backspace, 9 Tab, 13 Enter, 16 Shift, 17 Control, 18 Alt,
// 27 Escape, 33 PageUp, 34 PageDown, 35 End, 36 Home, 37 Left, 38 Up, 39 Right, 40 Down,
// 45 Insert, 46 Delete, 48-57 digits, 65-90 letters, 112-123 F1-F12.

#include <cstdint>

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

} // namespace display
