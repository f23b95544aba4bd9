#include "engine/avm1/variables.h"

#include "base/text.h"
#include "engine/avm1/interpreter.h"
#include "engine/avm1/timelines.h"

#include <algorithm>

namespace avm1 {

// Accepts null and a machine without timelines; callers rely on a true result to use
// vm.timelines() unchecked.
bool isDisplay(Machine& vm, Object* o) {
    return o && vm.timelines() && vm.timelines()->isDisplayObject(o);
}

Object* parentOf(Machine& vm, Object* clip) {
    return isDisplay(vm, clip) ? vm.timelines()->parentOf(clip) : nullptr;
}

namespace {

// A call without its activation object puts one on its chain before anything could tell: the
// empty object answers only `__proto__` (every object does), and only while no with-object of
// the frame stands before it. A deferred frame's body holds no With action, so none does.
void needActivation(Machine& vm, Frame& frame) {
    frame.activationDeferred = false;
    frame.activation = vm.heap().make<Object>(nullptr, ObjectKind::Activation);
    frame.scope = vm.heap().make<Scope>(frame.activation, frame.scope);
}

void needActivationFor(Machine& vm, Frame& frame, StringCell* key) {
    if (frame.activationDeferred && key == vm.names().proto && frame.withDepth == 0)
        needActivation(vm, frame);
}

} // namespace

// A function call answers with its activation object, made here if it was still deferred; code
// without one uses the target clip, or the global object when there is no target.
Object* localsOf(Machine& vm, Frame& frame) {
    if (frame.activationDeferred) needActivation(vm, frame);
    if (frame.activation) return frame.activation;
    return frame.target ? frame.target : vm.global();
}

Object* findVariableHolder(Machine& vm, Frame& frame, StringCell* name) {
    needActivationFor(vm, frame, name);
    for (Scope* s = frame.scope; s; s = s->parent)
        if (vm.hasMember(s->object, name)) return s->object;
    if (!frame.isFunction() && frame.target && vm.hasMember(frame.target, name))
        return frame.target;
    if (vm.hasMember(vm.global(), name)) return vm.global();
    return nullptr;
}

namespace {

// Names that resolve without a property behind them.
bool specialVariable(Machine& vm, Frame& frame, std::string_view name, Value& out) {
    // Every special name starts with "_" or "this".
    if (name.empty() || (name[0] != '_' && name[0] != 't' && name[0] != 'T')) return false;
    auto is = [&](std::string_view keyword) {
        return vm.caseSensitive() ? name == keyword : base::equalsIgnoringCase(name, keyword);
    };
    if (is("this")) {
        out = frame.isFunction() ? frame.thisValue : Value(frame.target);
        return true;
    }
    if (is("_global") && vm.swfVersion() >= 6) {
        out = Value(vm.global());
        return true;
    }
    if (is("_root")) {
        out = Value(vm.rootOf(frame.target));
        return true;
    }
    if (is("_parent")) {
        // A clip without a parent still counts as found, with an undefined value, so the search
        // does not go on to the global object.
        Object* parent = parentOf(vm, frame.target);
        out = parent ? Value(parent) : Value();
        return true;
    }
    if (name.size() > 6 && (vm.caseSensitive() ? name.starts_with("_level")
                                               : base::startsWithIgnoringCase(name, "_level"))) {
        int level = 0;
        for (char c : name.substr(6)) {
            // Digits only: "_level12" gives 1, then 12, while "_level1a" is not a special name.
            // Stopping above 65535 also keeps the sum far from int overflow.
            if (c < '0' || c > '9') return false;
            level = level * 10 + (c - '0');
            if (level > 0xFFFF) return false;
        }
        Object* clip = vm.timelines() ? vm.timelines()->level(level) : nullptr;
        out = clip ? Value(clip) : Value();
        return true;
    }
    return false;
}

} // namespace

// The first hit wins, so a scope or clip property hides a special name, and a special name hides a
// global property. If given, holder receives the object searched, not the prototype the member may
// sit on. It can be null for a special name too, so null alone does not mean that the lookup
// failed.
Value lookupVariable(Machine& vm, Frame& frame, StringCell* name, Object** holder) {
    StringCell* key = vm.key(name);
    needActivationFor(vm, frame, key);
    Value found;
    auto foundOn = [&](Object* object) {
        if (holder) *holder = object;
        return found;
    };
    for (Scope* s = frame.scope; s; s = s->parent)
        if (vm.findMember(s->object, key, found)) return foundOn(s->object);
    if (!frame.isFunction() && frame.target && vm.findMember(frame.target, key, found))
        return foundOn(frame.target);
    if (specialVariable(vm, frame, name->view(), found)) {
        if (holder) *holder = vm.hasMember(vm.global(), key) ? vm.global() : nullptr;
        return found;
    }
    if (vm.findMember(vm.global(), key, found)) return foundOn(vm.global());
    return foundOn(nullptr);
}

namespace {

// Where a lookup of `key` finds a data property, found again the way lookupVariable goes while
// watching the names of every object passed. Null when the answer cannot be remembered: a
// special name, a clip's own answer or an accessor, an array on the way (its elements are names
// that change without a property) or a function's locals object (made per call, so the answer
// would never be asked again).
struct Way {
    Object* holder = nullptr;
    Object* level = nullptr;
    const Property* property = nullptr;
    bool passesLocals = false; // ended at a function's locals object
};

Way watchWay(Machine& vm, Frame& frame, StringCell* name, StringCell* key) {
    if (key == vm.names().proto) return {};
    Value special;
    std::uint64_t* version = &vm.namesVersion();
    Way way;
    bool ended = false;
    auto pass = [&](Object* start) {
        Object* object = start;
        for (int depth = 0; object && depth < Machine::maxProtoDepth; ++depth) {
            if (object->kind() == ObjectKind::Activation) {
                ended = true;
                way.passesLocals = true;
                return;
            }
            if (object->kind() == ObjectKind::Array ||
                (object->hasSpecials() && object->getSpecial(vm, key, special))) {
                ended = true;
                return;
            }
            object->watchNames(version);
            if (const Property* property = object->findOwn(key)) {
                ended = true;
                if (!property->isAccessor()) way = {start, object, property};
                return;
            }
            object = object->proto();
        }
    };
    for (Scope* s = frame.scope; s && !ended; s = s->parent)
        pass(s->object);
    if (!ended && !frame.isFunction() && frame.target) pass(frame.target);
    if (!ended) {
        if (specialVariable(vm, frame, name->view(), special)) return {};
        pass(vm.global());
    }
    return way;
}

} // namespace

Value lookupAndRemember(Machine& vm, Frame& frame, StringCell* name, Object** holder,
                        NameCache* cache) {
    if (!cache) return lookupVariable(vm, frame, name, holder);
    // A kept answer was tried inline (lookupVariable); a way that keeps none is walked as it is.
    if (cache->kept == NameCache::Kept::PerCall ||
        (cache->kept == NameCache::Kept::NoAnswer && cache->holdsFor(vm, frame, name)))
        return lookupVariable(vm, frame, name, holder);
    Value found = lookupVariable(vm, frame, name, holder);
    // Code that runs once (a class's set-up, say) is not worth watching for: the way is
    // watched from the second run of the action on.
    const bool ranBefore = cache->kept != NameCache::Kept::Nothing;
    cache->kept = NameCache::Kept::Seen;
    if (!ranBefore || vm.unwinding()) return found;
    const Way way = watchWay(vm, frame, name, vm.key(name));
    cache->name = name;
    cache->scope = frame.scope;
    cache->target = frame.target;
    cache->function = frame.isFunction();
    cache->namesVersion = vm.namesVersion();
    cache->childNamesVersion = vm.childNamesVersion();
    if (!way.property) {
        // Watched as far as the way went: the same lookup is not tried again until something
        // on it changes. A locals object on the way is new in every call, so the way would
        // change with every call of a closure: that one is not tried again at all.
        cache->kept = way.passesLocals ? NameCache::Kept::PerCall : NameCache::Kept::NoAnswer;
        return found;
    }
    cache->holder = way.holder;
    cache->level = way.level;
    cache->slot = std::uint32_t(way.property - way.level->properties().data());
    cache->kept = NameCache::Kept::Answer;
    return found;
}

// The last colon decides before dots do: "/a/b:x" gives "/a/b" and "x", and "a.b.c" gives "a.b"
// and "c". With slashes alone, as in "/a/b", the whole text is the path and var is empty. A dot at
// the very end does not split, so "a." stays a plain name.
bool splitVariablePath(std::string_view text, std::string_view& path, std::string_view& var) {
    // Most names are plain: one pass tells, before the searches from either end.
    if (std::none_of(text.begin(), text.end(),
                     [](char c) { return c == ':' || c == '.' || c == '/'; }))
        return false;
    std::size_t colon = text.rfind(':');
    if (colon != std::string_view::npos) {
        path = text.substr(0, colon);
        var = text.substr(colon + 1);
        return true;
    }
    std::size_t dot = text.rfind('.');
    std::size_t slash = text.find('/');
    if (dot != std::string_view::npos && dot > 0 && dot + 1 < text.size()) {
        path = text.substr(0, dot);
        var = text.substr(dot + 1);
        return true;
    }
    if (slash != std::string_view::npos) {
        path = text;
        var = {};
        return true;
    }
    return false;
}

// The first segment is looked up from the frame, as a special name, a child clip or a variable in
// that order; each later one is a member or parent of the object before it. "/a/b" starts at the
// root, takes a, then b. A missing step gives undefined.
Value resolvePath(Machine& vm, Frame& frame, std::string_view path) {
    if (path.empty()) return Value(frame.target);
    Value current;
    bool started = false;
    // One slash makes the slash the only separator, so "a/b.c" has the segments "a" and "b.c".
    char separator = path.find('/') != std::string_view::npos ? '/' : '.';
    if (path[0] == '/') {
        current = Value(vm.rootOf(frame.target));
        started = true;
        path.remove_prefix(1);
    }
    while (!path.empty()) {
        std::size_t cut = path.find(separator);
        std::string_view segment = path.substr(0, cut);
        path = cut == std::string_view::npos ? std::string_view() : path.substr(cut + 1);
        if (segment.empty()) continue;
        if (!started) {
            started = true;
            if (segment == "..") {
                Object* parent = parentOf(vm, frame.target);
                current = parent ? Value(parent) : Value();
            } else if (!specialVariable(vm, frame, segment, current)) {
                StringCell* name = vm.intern(segment);
                Object* child = isDisplay(vm, frame.target)
                                    ? vm.timelines()->childNamed(frame.target, segment)
                                    : nullptr;
                current = child ? Value(child) : lookupVariable(vm, frame, name);
            }
        } else {
            Object* object = current.asObject();
            if (!object) return Value();
            if (segment == ".." || segment == "_parent") {
                Object* parent = parentOf(vm, object);
                current = parent ? Value(parent) : Value();
            } else {
                current = vm.getMember(object, vm.intern(segment));
            }
        }
        if (vm.unwinding()) return Value();
        if (current.isNullish()) return Value();
    }
    return current;
}

// Gives a display object or null. Other primitives are converted to a string and resolved as a
// path; undefined and null are turned away first, or they would be looked up under their printed
// names.
Object* resolveTarget(Machine& vm, Frame& frame, const Value& target) {
    if (target.isObject()) return isDisplay(vm, target.asObject()) ? target.asObject() : nullptr;
    if (target.isNullish()) return nullptr;
    Value found = resolvePath(vm, frame, vm.toString(target)->view());
    Object* object = found.asObject();
    return isDisplay(vm, object) ? object : nullptr;
}

Value getVariable(Machine& vm, Frame& frame, StringCell* name, NameCache* cache) {
    std::string_view path, var;
    if (!name->plainName() && splitVariablePath(name->view(), path, var)) {
        Value holder = resolvePath(vm, frame, path);
        if (var.empty()) return holder;
        Object* object = holder.asObject();
        return object ? vm.getMember(object, vm.intern(var)) : Value();
    }
    return lookupVariable(vm, frame, name, nullptr, cache);
}

void setVariable(Machine& vm, Frame& frame, StringCell* name, const Value& value) {
    std::string_view path, var;
    if (!name->plainName() && splitVariablePath(name->view(), path, var)) {
        if (var.empty()) return;
        Object* object = resolvePath(vm, frame, path).asObject();
        if (object) vm.setMember(object, vm.intern(var), value);
        return;
    }
    StringCell* key = vm.key(name);
    needActivationFor(vm, frame, key);
    Object* fallback = frame.target;
    for (Scope* s = frame.scope; s; s = s->parent) {
        if (vm.hasMember(s->object, key)) {
            vm.setMember(s->object, name, value);
            return;
        }
        // Remembers the outermost object passed. A function that assigns an unknown x on a chain
        // of activation, then clip, creates it on the clip, not among its locals.
        fallback = s->object;
    }
    // Top-level code creates new variables on its target clip instead, whatever the chain ends
    // with.
    if (!frame.isFunction()) fallback = frame.target;
    if (!fallback) fallback = vm.global();
    vm.setMember(fallback, name, value);
}

namespace {

// A top-level frame for a host call, on the machine's frame list so the collector sees it.
template <class Body> auto withHostFrame(Machine& vm, Object* target, Body&& body) {
    // Static and shared by the host calls, because a frame holds a pointer to the shared_ptr
    // itself.
    static const auto emptyCode = std::make_shared<const Code>();
    Frame frame;
    frame.codeOwner = &emptyCode;
    frame.code = emptyCode.get();
    frame.target = frame.originalTarget = target ? target : vm.global();
    frame.thisValue = Value(frame.target);
    frame.stackBase = vm.stack().size();
    vm.beginScript();
    vm.frames().push_back(&frame);
    auto result = body(frame);
    // The list holds the address of a local, so the entry must be gone before this function
    // returns; the truncation then drops whatever the body left on the stack.
    vm.frames().pop_back();
    vm.stack().truncate(frame.stackBase);
    vm.endScript();
    return result;
}

} // namespace

Value getVariableFrom(Machine& vm, Object* target, std::string_view path) {
    return withHostFrame(vm, target,
                         [&](Frame& frame) { return getVariable(vm, frame, vm.intern(path)); });
}

void setVariableFrom(Machine& vm, Object* target, std::string_view path, const Value& value) {
    withHostFrame(vm, target, [&](Frame& frame) {
        setVariable(vm, frame, vm.intern(path), value);
        // withHostFrame keeps the body's result in a variable, which cannot be void, so a dummy is
        // returned.
        return 0;
    });
}

Value resolvePathFrom(Machine& vm, Object* target, std::string_view path) {
    return withHostFrame(vm, target, [&](Frame& frame) { return resolvePath(vm, frame, path); });
}

} // namespace avm1
