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
// Where a plain name led at one action, remembered while nothing it depended on has changed:
// the frame's scope chain and timeline, the own names and prototypes of every object the lookup
// passed, and the children clips find by name. Only a data property is remembered; a name a
// clip answers itself, a getter, an array on the way or a function's locals object are looked
// up every time.
struct NameCache {
    StringCell* name = nullptr;
    Scope* scope = nullptr;
    Object* target = nullptr;
    Object* holder = nullptr; // where the lookup found it: a scope object, timeline or global
    Object* level = nullptr;  // the object on the holder's prototype chain that has it
    std::uint64_t namesVersion = 0;
    std::uint64_t childNamesVersion = 0;
    std::uint32_t slot = 0; // the property's position in the level's table
    bool function = false;
    // Seen: the action ran once, nothing kept. Answer: the holder's slot has the value.
    // NoAnswer: nothing on the way can be remembered (a special name, a clip's own answer, a
    // getter or an array), looked up every time without trying again while the way holds.
    // PerCall: the way passes a function's locals object, which each call makes anew (a
    // closure's variables, say): nothing is remembered for it from any scope, ever.
    enum class Kept : std::uint8_t { Nothing, Seen, Answer, NoAnswer, PerCall };
    Kept kept = Kept::Nothing;

    // Whether what is kept was found for `asked` from where `frame` looks, with nothing on the
    // way changed since.
    bool holdsFor(const Machine& vm, const Frame& frame, const StringCell* asked) const {
        return name == asked && scope == frame.scope && target == frame.target &&
               function == frame.isFunction() && namesVersion == vm.namesVersion() &&
               childNamesVersion == vm.childNamesVersion();
    }
    // The remembered answer for `asked` looked up from `frame`, when there is one and it holds.
    bool answers(const Machine& vm, const Frame& frame, const StringCell* asked, Value& value,
                 Object** foundOn) const {
        if (kept != Kept::Answer || !holdsFor(vm, frame, asked)) return false;
        const std::vector<Property>& properties = level->properties();
        if (slot >= properties.size()) return false;
        if (foundOn) *foundOn = holder;
        value = properties[slot].value;
        return true;
    }
};

// A variable by name or by path ("a.b.x", "/a:x"); a plain name through `cache` when given.
Value getVariable(Machine& vm, Frame& frame, StringCell* name, NameCache* cache = nullptr);
void setVariable(Machine& vm, Frame& frame, StringCell* name, const Value& value);

// The object a function frame's locals live on, made now if the call went without one; the
// timeline (or the global object) at top level.
Object* localsOf(Machine& vm, Frame& frame);

// A plain name along the scope chain, the timeline, the special names and the globals. `holder`,
// when asked for, gets the object the name was found on (null when none holds it).
Value lookupVariable(Machine& vm, Frame& frame, StringCell* name, Object** holder = nullptr);
// The same, answered by `cache` while it holds and remembered in it when it can be.
Value lookupAndRemember(Machine& vm, Frame& frame, StringCell* name, Object** holder,
                        NameCache* cache);
inline Value lookupVariable(Machine& vm, Frame& frame, StringCell* name, Object** holder,
                            NameCache* cache) {
    Value value;
    if (cache && cache->answers(vm, frame, name, value, holder)) return value;
    return lookupAndRemember(vm, frame, name, holder, cache);
}
// Where a name lives along the frame's scope chain, the timeline and the globals; null if nowhere.
Object* findVariableHolder(Machine& vm, Frame& frame, StringCell* name);
// Splits "path:var" or "path.var" into its parts; false for a plain name.
bool splitVariablePath(std::string_view text, std::string_view& path, std::string_view& var);

} // namespace avm1
