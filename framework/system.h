#pragma once
// Queries of the running process.

#include <string>

namespace framework {

// The process's current directory as narrow text, without a trailing separator except at the
// root ("/"); empty when the system cannot tell it (the directory was deleted).
std::string GetCurrentDir();

} // namespace framework
