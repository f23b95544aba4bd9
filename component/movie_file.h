#pragma once
// Finding and reading the movie a path names: local files only, relative paths against the Base
// setting, then the current directory; bounded in size.

#include "base/result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace control {

// Larger files are refused rather than read.
inline constexpr std::uintmax_t kMaxMovieFileSize = 64u * 1024 * 1024;

// Why `path` cannot name a movie at all, whatever the file system holds: a NUL character (no file
// name holds one) or a broken UTF-16 sequence (no file name converts from it); nullopt when it can.
[[nodiscard]] std::optional<std::string> invalidMovieLocation(std::u16string_view path);

// The folder of the movie file `path` names (resolved as readMovieFile does), as a local path in
// UTF-8; empty when it names no local file.
[[nodiscard]] std::string movieFolder(const std::u16string& path, const std::u16string& base);

// "file://" URLs and plain paths; other URL schemes are refused.
[[nodiscard]] engine::Result<std::vector<std::uint8_t>> readMovieFile(const std::u16string& path,
                                                                      const std::u16string& base);

} // namespace control
