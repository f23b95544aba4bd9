#pragma once
// What a movie's URL requests may do in its container: "FSCommand:" requests become the
// container's command event unless script access is "never"; nothing else is opened.

#include <optional>
#include <string>

namespace control {

struct FsCommand {
    std::u16string command;
    std::u16string arguments;
};

// The command for a request the container should hear of, or nothing.
std::optional<FsCommand> commandForRequest(const std::string& url, const std::string& target,
                                           const std::u16string& allowScriptAccess);

std::u16string utf16FromUtf8(const std::string& text);
std::string utf8FromUtf16(const std::u16string& text);

} // namespace control
