#pragma once
// The native stack of the calling thread, for the guard that stops scripts before they run it out.

#include <cstddef>

namespace avm1 {

struct StackBounds {
    const char* lowest = nullptr; // the stack grows down towards this address
    std::size_t size = 0;
};

// The calling thread's stack; empty (null `lowest`) when the system does not tell.
StackBounds currentThreadStack();

} // namespace avm1
