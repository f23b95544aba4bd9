/*
 * Gives a clock that counts milliseconds from the moment it was made, unaffected by system time
 * changes.
 */
#include "engine/avm1/time_source.h"

#include <chrono>

namespace avm1 {

TimeSource wallClock() {
    const auto started = std::chrono::steady_clock::now();
    return [started] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
            .count();
    };
}

} // namespace avm1
