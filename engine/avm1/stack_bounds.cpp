#include "engine/avm1/stack_bounds.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

// Set by the C library at start-up: the top of the main thread's stack, just below the
// program's arguments and environment.
extern "C" void* __libc_stack_end;

namespace avm1 {

namespace {

// The main thread's stack is the process stack: it ends at __libc_stack_end (plus the
// arguments and environment above it) and may grow down to the stack limit. Asking the thread
// library instead reads the whole memory map, which costs far more than the script it guards.
StackBounds mainThreadStack() {
    rlimit limit{};
    if (getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return {};
    const char* top = static_cast<const char*>(__libc_stack_end);
    const char* here = static_cast<const char*>(__builtin_frame_address(0));
    // The stack in use lies below its top; anything else means the top is not what we think.
    if (!top || here >= top || std::size_t(top - here) >= limit.rlim_cur) return {};
    // The arguments and environment above the top count against the same limit: the stack ends
    // just past the last environment string (the program's path and a terminator follow it).
    const char* end = top;
    for (char** variable = environ; variable && *variable; ++variable) {
        const char* text = *variable;
        if (text > top && std::size_t(text - top) < limit.rlim_cur)
            end = std::max(end, text + std::strlen(text) + 1);
    }
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    end += page + 4096; // the program's path, rounded up to the page the stack ends on
    end = reinterpret_cast<const char*>((reinterpret_cast<std::uintptr_t>(end) + page - 1) & ~(page - 1));
    return {end - limit.rlim_cur, std::size_t(limit.rlim_cur)};
}

StackBounds askThreadLibrary() {
    StackBounds bounds;
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) return bounds;
    void* lowest = nullptr;
    std::size_t size = 0;
    if (pthread_attr_getstack(&attributes, &lowest, &size) == 0 && lowest && size)
        bounds = {static_cast<const char*>(lowest), size};
    pthread_attr_destroy(&attributes);
    return bounds;
}

} // namespace

StackBounds currentThreadStack() {
    if (getpid() == gettid()) {
        StackBounds bounds = mainThreadStack();
        if (bounds.lowest) return bounds;
    }
    return askThreadLibrary();
}

} // namespace avm1
