#pragma once
// A movie for the time-limit question: a red box over the top half of a 550 by 400 stage, inside
// a clip named `clipName`, at 12 frames a second, under a first-frame script (source text) and a
// time limit in seconds.

#include <cstdint>
#include <vector>

std::vector<std::uint8_t> slowScriptMovie(const char* frameScript, int timeoutSeconds,
                                          const char* clipName = "box");
