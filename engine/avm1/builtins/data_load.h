#pragma once
// Loading data for XML.load and LoadVars.load: the request goes to the display, and on a later
// frame the object's onData runs with the text (undefined when it cannot be had). Meanwhile the
// object stays alive whoever else lets go of it.

#include "engine/avm1/machine.h"

namespace avm1::builtins {

// The loading members of a prototype (XML's, LoadVars'): load(url), which starts a load and is
// false when there is no URL or nothing can load; getBytesLoaded and getBytesTotal, undefined
// until a load starts; send, sendAndLoad (refused: the player sends nothing anywhere) and
// addRequestHeader; contentType; an empty onLoad; and onData, which unless a script replaces it
// calls onLoad(false) for undefined data and otherwise has `take` read the text into the object,
// sets `loaded` and calls onLoad(true).
using TakeData = void (*)(Machine& vm, Object* target, const Value& text);
void installLoading(Machine& vm, Object* proto, NativeFunction onData);

// The default onData of a class whose text `take` reads.
Value defaultOnData(Machine& vm, const CallInfo& info, TakeData take);
template <TakeData take> Value onDataTaking(Machine& vm, const CallInfo& info) {
    return defaultOnData(vm, info, take);
}

} // namespace avm1::builtins
