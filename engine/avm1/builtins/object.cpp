// Object, Function, ASSetPropFlags.
#include "engine/avm1/builtins/builtins.h"

#include <sstream>

namespace avm1::builtins {

namespace {

// Implements the Object and Function classes, the methods that objects inherit from the Object
// prototype, and the global ASSetPropFlags. The natives check their own arguments and answer false
// or undefined when these do not fit. Names pass through vm.key before a property or watch is
// looked up, so all lookups must use the same route. The install functions expect objectProto and
// functionProto to exist already, and installObject stores the constructor and the class registry
// in the shared builtins.
Value objectCall(Machine& vm, const CallInfo& info) {
    Value v = info.arg(0);
    if (v.isNullish()) return Value(vm.newObject());
    return Value(vm.toObject(v));
}

Value objectConstruct(Machine& vm, const CallInfo& info) {
    Value v = info.arg(0);
    // Keeps the object passed in as this, where the plain call makes a new one.
    if (v.isNullish()) return info.thisValue;
    return Value(vm.toObject(v));
}

Value objectToString(Machine& vm, const CallInfo& info) {
    Object* o = thisObject(info);
    if (o && o->kind() == ObjectKind::Function) return Value(vm.intern("[type Function]"));
    return Value(vm.intern("[object Object]"));
}

Value objectValueOf(Machine&, const CallInfo& info) {
    return info.thisValue;
}

Value hasOwnProperty(Machine& vm, const CallInfo& info) {
    Object* o = thisObject(info);
    if (!o || info.args.empty()) return Value(false);
    return Value(vm.hasOwnMember(o, vm.toString(info.arg(0))));
}

Value isPropertyEnumerable(Machine& vm, const CallInfo& info) {
    Object* o = thisObject(info);
    if (!o || info.args.empty()) return Value(false);
    // An own property decides by its DontEnum flag. Only when there is none is getSpecial asked,
    // and just its yes or no is used; the value it fills in is dropped.
    Property* p = o->findOwn(vm.key(vm.toString(info.arg(0))));
    if (p) return Value(!(p->flags & DontEnum));
    Value special;
    return Value(o->getSpecial(vm, vm.key(vm.toString(info.arg(0))), special));
}

Value isPrototypeOf(Machine&, const CallInfo& info) {
    Object* self = thisObject(info);
    Object* o = info.arg(0).asObject();
    if (!self || !o) return Value(false);
    int depth = 0;
    // Starts at the prototype, so an object does not count as its own prototype. The limit of 256
    // links ends the walk even if the chain loops.
    for (Object* p = o->proto(); p && depth < 256; p = p->proto(), ++depth)
        if (p == self) return Value(true);
    return Value(false);
}

Value addProperty(Machine& vm, const CallInfo& info) {
    Object* o = thisObject(info);
    auto* getter = dynamic_cast<FunctionObject*>(info.arg(1).asObject());
    if (!o || info.args.empty() || !getter) return Value(false);
    StringCell* name = vm.toString(info.arg(0));
    if (name->view().empty()) return Value(false);
    auto* setter = dynamic_cast<FunctionObject*>(info.arg(2).asObject());
    // The setter must be a function or an explicit null, which makes the property read-only in
    // effect; undefined is refused.
    if (!setter && !info.arg(2).isNull()) return Value(false);
    StringCell* interned = vm.intern(name->view());
    StringCell* key = vm.key(interned);
    // A missing property is first defined with an empty value, so that there is an entry to turn
    // into an accessor. An existing one is converted in place.
    if (!o->findOwn(key)) o->define(interned, key, Value());
    Property* p = o->findOwn(key);
    o->makeAccessor(p, getter, setter);
    return Value(true);
}

Value watch(Machine& vm, const CallInfo& info) {
    Object* o = thisObject(info);
    auto* callback = dynamic_cast<FunctionObject*>(info.arg(1).asObject());
    if (!o || !callback) return Value(false);
    StringCell* key = vm.key(vm.toString(info.arg(0)));
    // Assigning by key replaces an earlier watch on the same name. The third argument is stored
    // beside the callback.
    o->watches()[key] = Object::Watch{callback, info.arg(2)};
    return Value(true);
}

Value unwatch(Machine& vm, const CallInfo& info) {
    Object* o = thisObject(info);
    if (!o) return Value(false);
    // erase returns how many entries it removed, so the answer is true only if a watch was there.
    return Value(o->watches().erase(vm.key(vm.toString(info.arg(0)))) > 0);
}

Value registerClass(Machine& vm, const CallInfo& info) {
    if (info.args.size() < 2) return Value(false);
    StringCell* name = vm.toString(info.arg(0));
    vm.setMember(vm.builtins().classRegistry, name, info.arg(1));
    return Value(true);
}

// ASSetPropFlags(object, names, set, clear): names is null (all), an array or a comma list.
Value setPropFlags(Machine& vm, const CallInfo& info) {
    Object* o = info.arg(0).asObject();
    if (!o) return Value();
    // Both masks default to 0, which changes nothing, and & 7 keeps the other flag bits out of a
    // script's reach.
    std::uint8_t set = std::uint8_t(toInt32(numberArg(vm, info, 2, 0)) & 7);
    std::uint8_t clear = std::uint8_t(toInt32(numberArg(vm, info, 3, 0)) & 7);
    // Clearing comes before setting, so a bit in both masks ends up set: flags 1 with clear 1 and
    // set 6 gives 6, and with clear 1 and set 1 stays 1.
    auto apply = [&](Property& p) { p.flags = std::uint8_t((p.flags & ~clear) | set); };
    Value names = info.arg(1);
    if (names.isNull() || names.isUndefined()) {
        // The loop sees properties as const, so each is looked up again by key to get one that can
        // be changed.
        for (const Property& p : o->properties())
            apply(*o->findOwn(p.key));
        return Value();
    }
    std::vector<StringCell*> list;
    if (auto* array = dynamic_cast<ArrayObject*>(names.asObject())) {
        array->forEachStored([&](std::uint32_t, const Value& v) {
            list.push_back(vm.toString(v));
            return vm.work();
        });
    } else {
        std::string text = vm.toStdString(names);
        std::stringstream stream(text);
        std::string item;
        // Items are taken exactly as written between commas: "a, b" names "a" and " b".
        while (std::getline(stream, item, ','))
            list.push_back(vm.intern(item));
    }
    // Names without an own property on the object are skipped; inherited ones are not touched.
    for (StringCell* name : list)
        if (Property* p = o->findOwn(vm.key(name))) apply(*p);
    return Value();
}

// --- Function

Value functionCall(Machine& vm, const CallInfo& info) {
    Value thisArg = info.arg(0);
    // The empty case is separate because subspan(1) on an empty span is undefined.
    std::span<const Value> rest = info.args.empty() ? info.args : info.args.subspan(1);
    return vm.call(info.thisValue, thisArg.isNullish() ? Value() : thisArg, rest);
}

Value functionApply(Machine& vm, const CallInfo& info) {
    Value thisArg = info.arg(0);
    std::vector<Value> args;
    // A second argument that is not an array means a call without arguments. If copying the
    // elements fails, the function is not called at all.
    if (auto* array = dynamic_cast<ArrayObject*>(info.arg(1).asObject()))
        if (!copyElements(vm, array, args)) return Value();
    return vm.call(info.thisValue, thisArg.isNullish() ? Value() : thisArg, args);
}

// Arguments are ignored and no code is compiled; the result is a plain empty object.
Value functionCtor(Machine& vm, const CallInfo&) {
    return Value(vm.newObject());
}

} // namespace

void installObject(Machine& vm) {
    Builtins& b = vm.builtins();
    Object* proto = b.objectProto;
    b.objectCtor = defineClass(vm, "Object", proto, objectCall, objectConstruct);
    vm.defineMethod(proto, "toString", objectToString);
    vm.defineMethod(proto, "toLocaleString", objectToString);
    vm.defineMethod(proto, "valueOf", objectValueOf);
    vm.defineMethod(proto, "hasOwnProperty", hasOwnProperty);
    vm.defineMethod(proto, "isPropertyEnumerable", isPropertyEnumerable);
    vm.defineMethod(proto, "isPrototypeOf", isPrototypeOf);
    vm.defineMethod(proto, "addProperty", addProperty);
    vm.defineMethod(proto, "watch", watch);
    vm.defineMethod(proto, "unwatch", unwatch);
    // Must exist before a script can call registerClass, which writes into it.
    b.classRegistry = vm.newObject();
    vm.defineMethod(b.objectCtor, "registerClass", registerClass);
    vm.defineMethod(vm.global(), "ASSetPropFlags", setPropFlags);
}

void installFunction(Machine& vm) {
    Builtins& b = vm.builtins();
    defineClass(vm, "Function", b.functionProto, functionCtor);
    vm.defineMethod(b.functionProto, "call", functionCall);
    vm.defineMethod(b.functionProto, "apply", functionApply);
}

} // namespace avm1::builtins
