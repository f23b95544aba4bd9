#pragma once
// Names and paths as scripts use them: variables along the scope chain, the timeline and the
// globals; target paths of either syntax ("/a/b:x", "_root.a.b"). Private to the machine.

#include "engine/avm1/frame.h"
#include "engine/avm1/machine.h"

#include <string_view>

namespace avm1 {

bool isDisplay(Machine& vm, Object* o);
// The parent clip of a display object; null for anything else.
Object* parentOf(Machine& vm, Object* clip);

// Looks a path of either syntax up from the frame's target: "/a/b", "../x", "_level0.a.b",
// "_parent", "this". Undefined when it names nothing.
Value resolvePath(Machine& vm, Frame& frame, std::string_view path);
// The display object a target path names, or null.
Object* resolveTarget(Machine& vm, Frame& frame, const Value& target);
// A variable by name or by path ("a.b.x", "/a:x").
Value getVariable(Machine& vm, Frame& frame, StringCell* name);
void setVariable(Machine& vm, Frame& frame, StringCell* name, const Value& value);

// The object a function frame's locals live on, made now if the call went without one; the
// timeline (or the global object) at top level.
Object* localsOf(Machine& vm, Frame& frame);

// A plain name along the scope chain, the timeline, the special names and the globals. `holder`,
// when asked for, gets the object the name was found on (null when none holds it).
Value lookupVariable(Machine& vm, Frame& frame, StringCell* name, Object** holder = nullptr);
// Where a name lives along the frame's scope chain, the timeline and the globals; null if nowhere.
Object* findVariableHolder(Machine& vm, Frame& frame, StringCell* name);
// Splits "path:var" or "path.var" into its parts; false for a plain name.
bool splitVariablePath(std::string_view text, std::string_view& path, std::string_view& var);

} // namespace avm1
