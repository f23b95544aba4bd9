#pragma once
// The runtime library: each group installs its constructors and prototypes on the machine.

#include "engine/avm1/machine.h"

#include <string_view>
#include <vector>

namespace avm1::builtins {

void installAll(Machine& vm);

void installObject(Machine& vm);
void installFunction(Machine& vm);
void installArray(Machine& vm);
void installString(Machine& vm);
void installNumberAndBoolean(Machine& vm);
void installMath(Machine& vm);
void installDate(Machine& vm);
void installError(Machine& vm);
void installGlobals(Machine& vm);
void installBroadcaster(Machine& vm);

// A constructor bound to `proto` (prototype.constructor and constructor.prototype), installed
// as a global under `name`.
FunctionObject* defineClass(Machine& vm, std::string_view name, Object* proto, NativeFunction call,
                            NativeFunction construct = nullptr);

// The elements 0 .. length - 1 as a plain list, holes as undefined, for the methods that reorder
// or copy a whole array. False (the script stopped) when the copy would pass the heap limit: a
// sparse array's length can promise far more than its storage holds.
[[nodiscard]] bool copyElements(Machine& vm, const ArrayObject* a, std::vector<Value>& out);

// Argument helpers.
double numberArg(Machine& vm, const CallInfo& info, std::size_t i, double fallback);
Object* thisObject(const CallInfo& info);

} // namespace avm1::builtins
