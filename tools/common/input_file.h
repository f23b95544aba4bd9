#pragma once
// Reading one input of a tool whole: a regular file, or standard input for "-". Anything else
// (a folder, a device, a pipe by name) is refused before a byte is read, and no input is read
// past its size limit, so neither /dev/zero nor an endless pipe can exhaust the tool.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// The default limit: far above any movie, form or script a person writes, and far below the
// memory of the machines the tools run on.
inline constexpr std::size_t kMaximumInputSize = std::size_t(256) << 20;

struct InputFile {
    std::vector<std::uint8_t> bytes;
    std::string error; // one line naming the file ("FILE: is a folder"); empty when read

    bool ok() const { return error.empty(); }
};

// An empty input is refused too: no tool has anything to do with one.
[[nodiscard]] InputFile readInputFile(const std::string& path,
                                      std::size_t maximumSize = kMaximumInputSize);

// How the file is called in messages: its path, or "standard input" for "-".
std::string displayName(const std::string& path);

} // namespace tools
