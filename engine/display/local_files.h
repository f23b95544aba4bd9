#pragma once
// Where the scripts' data loads (XML.load, LoadVars.load) come from: local files only, relative
// paths against the movie's folder, plain paths and "file:" URLs; every other URL scheme fails.

#include "base/result.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

namespace display {

// Reads what a URL names; called away from the thread that runs the movie, so it must not touch
// the player.
using ResourceReader =
    std::function<engine::Result<std::vector<std::uint8_t>>(std::string_view url)>;

// Larger files are refused rather than read: a script's data, not a disk image.
inline constexpr std::uintmax_t kMaxResourceSize = std::uintmax_t(64) << 20;

// Reads files relative to `movieFolder`.
ResourceReader localFileReader(std::filesystem::path movieFolder);

} // namespace display
