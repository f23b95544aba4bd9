#include "framework/system.h"

#include <filesystem>
#include <system_error>

namespace framework {

std::string GetCurrentDir() {
    std::error_code error;
    std::string directory = std::filesystem::current_path(error).string();
    // A directory that was deleted, or lies out of the process's reach, has no path to give.
    if (error || directory.empty() || directory.front() != '/') return {};
    // The root is the only directory whose name ends in a separator.
    while (directory.size() > 1 && directory.back() == '/')
        directory.pop_back();
    return directory;
}

} // namespace framework
