#pragma once
// A movie for the component's input tests, on a 550 by 400 stage shown at its own size:
//   first, second  input fields at 20,20 and 20,80 (200 by 30); `second` takes at most three
//                  digits (maxChars, restrict)
//   secret         a password field at 20,140
//   go             a button at 300,20 (100 by 40): red up, green over, blue down; each release
//                  over it adds one to `releases`
// Tab order by tabIndex: second, first, secret, go. Every focus change appends
// Selection.getFocus() and ";" to `focusTrail`.

#include <cstdint>
#include <vector>

namespace inputmovie {

struct Area {
    int x, y, width, height;
    int centreX() const { return x + width / 2; }
    int centreY() const { return y + height / 2; }
};
inline constexpr Area first{20, 20, 200, 30};
inline constexpr Area second{20, 80, 200, 30};
inline constexpr Area secret{20, 140, 200, 30};
inline constexpr Area go{300, 20, 100, 40};

std::vector<std::uint8_t> build();

} // namespace inputmovie
