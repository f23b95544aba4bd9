#pragma once
// The player opens movies in the background: these run the event loop, as a host's loop runs,
// until the movie being opened has taken its place. False when it does not within ten seconds.

#include "component/flash_control.h"
#include "platform/player_interface.h"

#include <QTest>

// Until the control's pending movie is in place, or found unreadable.
inline bool waitForLoad(control::FlashControl& control) {
    return QTest::qWaitFor([&] { return !control.loadPending(); }, 10000);
}

// Until a player known only by its interface reports its movie complete.
inline bool waitForComplete(platform::IShockwaveFlash& player) {
    return QTest::qWaitFor(
        [&] {
            std::int32_t state = 0;
            return player.get_ReadyState(&state) == platform::S_OK && state == 4;
        },
        10000);
}
