/*
 * Fills a machine with the runtime library and holds the small helpers that the groups share.
 * installAll runs each group's installer once; Date, Error and LoadVars then use defineClass to
 * tie constructor, prototype and global name together.
 */
#include "engine/avm1/builtins/builtins.h"

namespace avm1::builtins {

void installAll(Machine& vm) {
    installObject(vm);
    installFunction(vm);
    installArray(vm);
    installString(vm);
    installNumberAndBoolean(vm);
    installMath(vm);
    installDate(vm);
    installError(vm);
    installGlobals(vm);
    installBroadcaster(vm);
    installXml(vm);
    installLoadVars(vm);
}

FunctionObject* defineClass(Machine& vm, std::string_view name, Object* proto, NativeFunction call,
                            NativeFunction construct) {
    FunctionObject* ctor = vm.newNative(call, construct);
    // DontDelete also keeps scripts from deleting the link to the prototype.
    vm.defineOwn(ctor, "prototype", Value(proto), DontEnum | DontDelete);
    vm.defineOwn(proto, "constructor", Value(ctor), DontEnum);
    vm.defineOwn(vm.global(), name, Value(ctor), DontEnum);
    return ctor;
}

double numberArg(Machine& vm, const CallInfo& info, std::size_t i, double fallback) {
    // An explicit undefined counts as missing, while null is converted like other values.
    if (i >= info.args.size() || info.args[i].isUndefined()) return fallback;
    return vm.toNumber(info.args[i]);
}

Object* thisObject(const CallInfo& info) {
    return info.thisValue.asObject();
}

} // namespace avm1::builtins

namespace avm1 {

void defineNativeAccessor(Machine& vm, Object* object, std::string_view name, NativeFunction getter,
                          NativeFunction setter) {
    StringCell* interned = vm.intern(name);
    StringCell* key = vm.key(interned);
    // The property must exist before it can be turned into an accessor, so it is defined with an
    // undefined value and then found by its key.
    object->define(interned, key, Value(), DontEnum | DontDelete);
    Property* p = object->findOwn(key);
    object->makeAccessor(p, vm.newNative(getter), setter ? vm.newNative(setter) : nullptr);
}

} // namespace avm1
