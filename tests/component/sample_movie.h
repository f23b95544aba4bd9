#pragma once
// A small movie for the component's tests: a red box over the top half of a 550 by 400 stage,
// an input field, and a first frame that sets `greeting` to "hi" and sends the command "ShowMsg"
// with "from the movie"; two frames at 24 per second. Frame 1 also sets `calls` to 0, and frame
// 2, labelled "count", adds one to it.

#include <cstdint>
#include <vector>

std::vector<std::uint8_t> sampleMovie();
