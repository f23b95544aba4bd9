#pragma once
// Loading data for XML.load and LoadVars.load: the request goes to the display, and on a later
// frame the object's onData runs with the text (undefined when it cannot be had). Meanwhile the
// object stays alive whoever else lets go of it.

#include "engine/avm1/machine.h"

namespace avm1::builtins {

// Starts loading `url` into `target`: `loaded` becomes false and the byte counts start over.
// False, with nothing started, when there is no URL or nothing can load.
bool startDataLoad(Machine& vm, Object* target, const Value& url);

// getBytesLoaded and getBytesTotal: undefined until a load starts.
Value bytesLoaded(Machine& vm, const CallInfo& info);
Value bytesTotal(Machine& vm, const CallInfo& info);

// What onData does unless a script replaces it: undefined data means onLoad(false); otherwise
// `take` reads the text into the object, `loaded` becomes true and onLoad(true) runs.
Value defaultOnData(Machine& vm, const CallInfo& info, void (*take)(Machine&, Object*, const Value&));

// send and sendAndLoad: the player sends nothing anywhere, and says so.
Value refuseToSend(Machine& vm, const CallInfo& info);

} // namespace avm1::builtins
