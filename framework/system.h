#pragma once
// Queries of the running process.

#include <string>

namespace framework {

// The process's current directory as narrow text, without a trailing separator except at the
// root ("/").
std::string GetCurrentDir();

} // namespace framework
