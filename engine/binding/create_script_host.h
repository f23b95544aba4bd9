#pragma once
// The script machine as the display runtime's script host: frame and event actions, the
// ActionScript objects of display objects, listeners, and the host's calls by path.

#include "engine/avm1/machine.h"

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace display {
class Player;
class ScriptHost;
} // namespace display

namespace avm1 {

struct ScriptHostOptions {
    // Receives every trace line; none means trace output is dropped.
    std::function<void(std::string_view)> trace;
    // Overrides of the movie's ScriptLimits (recursion depth, seconds), and an instruction
    // budget per script for fuzzing.
    std::optional<int> recursionLimit;
    std::optional<double> timeoutSeconds;
    std::uint64_t instructionBudget = 0;
    // Overrides of the machine's memory caps (see Limits), for tests and fuzzing.
    std::optional<std::size_t> heapBytes;
    std::optional<std::size_t> maxStringBytes;
    // 0: the movie's own version.
    int swfVersion = 0;
    // Where getTimer and the intervals read the time; none: the wall clock.
    TimeSource clock;
    // Asked when a script passes the time limit (see Machine::Options); none stops the script.
    std::function<TimeLimitAnswer()> onTimeLimit;
};

[[nodiscard]] std::unique_ptr<display::ScriptHost> createScriptHost(display::Player& player,
                                                                    ScriptHostOptions options = {});

// The machine of a host made by createScriptHost (the player's scripts: their heap, timers and
// globals), made now if no script has run yet; null for any other kind of host.
Machine* machineOf(display::ScriptHost& host);

} // namespace avm1
