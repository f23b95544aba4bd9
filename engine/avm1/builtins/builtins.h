#pragma once
// The runtime library: each group installs its constructors and prototypes on the machine.

#include "engine/avm1/machine.h"

#include <string>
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
// XMLNode, XML and LoadVars.
void installXml(Machine& vm);
void installLoadVars(Machine& vm);

// A constructor bound to `proto` (prototype.constructor and constructor.prototype), installed
// as a global under `name`.
FunctionObject* defineClass(Machine& vm, std::string_view name, Object* proto, NativeFunction call,
                            NativeFunction construct = nullptr);

// The elements 0 .. length - 1 as a plain list, holes as undefined, for the methods that reorder
// or copy a whole array. False (the script stopped) when the copy would pass the heap limit: a
// sparse array's length can promise far more than its storage holds.
[[nodiscard]] bool copyElements(Machine& vm, const ArrayObject* a, std::vector<Value>& out);

// escape() and unescape(): %XX for every byte but letters and digits, and back.
std::string escapeText(std::string_view text);
std::string unescapeText(std::string_view text);

// Argument helpers.
double numberArg(Machine& vm, const CallInfo& info, std::size_t i, double fallback);
Object* thisObject(const CallInfo& info);

} // namespace avm1::builtins

namespace avm1 {

// An accessor property made of native getter and setter (setter may be null: read-only), hidden
// from enumeration as built-ins are.
void defineNativeAccessor(Machine& vm, Object* object, std::string_view name, NativeFunction getter,
                          NativeFunction setter);

} // namespace avm1
