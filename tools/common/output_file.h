#pragma once
// Writing a tool's output: a file, or standard output for "-". Every failure is reported, so a
// full disk or a closed output never passes for success.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tools {

// A one-line message naming the file ("FILE: cannot write: No space left on device").
using WriteError = std::optional<std::string>;

// Writes `bytes` to `path`, replacing the file; a file left half-written is removed.
[[nodiscard]] WriteError writeOutputFile(const std::string& path,
                                         std::span<const std::uint8_t> bytes);
[[nodiscard]] WriteError writeOutputFile(const std::string& path, std::string_view text);

// Flushes what went to standard output (through stdio or std::cout) and reports a loss.
[[nodiscard]] WriteError finishStandardOutput();

} // namespace tools
