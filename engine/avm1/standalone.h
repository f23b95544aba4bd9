#pragma once
// Runs the scripts of a movie's main timeline without a display: a single root clip with a frame
// clock, trace output collected. For tests and tools (the compiler's and the movie's), where
// "source in, trace out" is all that matters.

#include "engine/avm1/machine.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace swf {
struct Movie;
}

namespace avm1 {

struct StandaloneOptions {
    int swfVersion = 0; // 0: the movie's own version
    Limits limits;
    int maxFrames = 10;
};

struct StandaloneRun {
    std::vector<std::string> trace;                            // every trace line, in order
    std::vector<std::pair<std::string, std::string>> commands; // fscommand (command, argument)
    int framesRun = 0;
    bool quit = false; // the movie sent fscommand "quit"
};

// Plays the main timeline's frames (DoInitAction and DoAction of each) until the movie sends
// fscommand "quit" or `maxFrames` have run.
StandaloneRun runMovieScripts(const swf::Movie& movie, const StandaloneOptions& options = {});

// Runs one action block on a fresh machine as frame 1 of an empty movie.
StandaloneRun runActionBlock(std::span<const std::uint8_t> actions, int swfVersion = 7);

} // namespace avm1
