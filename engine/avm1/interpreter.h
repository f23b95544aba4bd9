#pragma once
// The bytecode loop and what it needs from the machine; private to the library.

#include "engine/avm1/frame.h"
#include "engine/avm1/machine.h"
#include "engine/avm1/operand_stack.h"

#include <cstdint>

namespace avm1 {

// How a stretch of actions ended.
struct Completion {
    enum Kind : std::uint8_t {
        Normal, // left the range; `exitPc` is where control went
        End,    // an End action or the end of the block
        Return, // the frame's returnValue holds the result
        Throw,  // the machine holds the exception
        Abort,  // a limit stopped every script
    };
    Kind kind = Normal;
    std::uint32_t exitPc = 0;
};

// Runs the actions of `frame` from `begin` while the program counter stays inside
// [begin, end).
Completion execute(Machine& vm, Frame& frame, std::uint32_t begin, std::uint32_t end);

} // namespace avm1

namespace avm1 {

// Variable access by path from the host, outside any running script: `target` is the timeline
// the path is relative to.
Value getVariableFrom(Machine& vm, Object* target, std::string_view path);
void setVariableFrom(Machine& vm, Object* target, std::string_view path, const Value& value);
// The object a path names, from `target`; undefined when it names nothing.
Value resolvePathFrom(Machine& vm, Object* target, std::string_view path);

} // namespace avm1
