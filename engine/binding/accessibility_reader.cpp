// What scripts tell assistive technologies: an object's `_accProps` and the answers of a
// component's `_accImpl`, read through the machine.
#include "engine/binding/binding.h"

#include <cmath>

namespace avm1 {

namespace {

// Calls `name` on the implementation with the part number; undefined when it has no such method.
Value ask(Machine& vm, const Value& implementation, std::string_view name, int part) {
    Value method = vm.getMember(implementation, vm.intern(name));
    if (!method.isObject() || method.asObject()->kind() != ObjectKind::Function) return Value();
    Value args[1] = {Value(part)};
    return vm.callFromHost(method, implementation, args);
}

std::optional<std::string> textOf(Machine& vm, const Value& v) {
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    return vm.toStdString(v);
}

std::uint32_t flagsOf(Machine& vm, const Value& v) {
    const double n = vm.toNumber(v);
    return std::isfinite(n) && n >= 0 && n <= 0xFFFFFFFF ? static_cast<std::uint32_t>(n) : 0;
}

display::ScriptAccessibility::Part partOf(Machine& vm, const Value& implementation, int id) {
    display::ScriptAccessibility::Part part;
    part.id = id;
    part.role = static_cast<int>(flagsOf(vm, ask(vm, implementation, "get_accRole", id)));
    part.state = flagsOf(vm, ask(vm, implementation, "get_accState", id));
    part.name = textOf(vm, ask(vm, implementation, "get_accName", id)).value_or("");
    part.value = textOf(vm, ask(vm, implementation, "get_accValue", id)).value_or("");
    part.defaultAction =
        textOf(vm, ask(vm, implementation, "get_accDefaultAction", id)).value_or("");
    return part;
}

} // namespace

display::ScriptAccessibility readAccessibility(Machine& vm, Object* self) {
    display::ScriptAccessibility told;
    Value props = vm.getMember(self, vm.intern("_accProps"));
    if (props.isObject()) {
        told.name = textOf(vm, vm.getMember(props, vm.intern("name")));
        told.description = textOf(vm, vm.getMember(props, vm.intern("description")));
        told.shortcut = textOf(vm, vm.getMember(props, vm.intern("shortcut")));
        told.silent = vm.toBoolean(vm.getMember(props, vm.intern("silent")));
        told.forceSimple = vm.toBoolean(vm.getMember(props, vm.intern("forceSimple")));
    }
    Value implementation = vm.getMember(self, vm.intern("_accImpl"));
    if (implementation.isObject()) {
        told.implementation = partOf(vm, implementation, 0);
        Value ids = ask(vm, implementation, "getChildIdArray", 0);
        if (ids.isObject() && ids.asObject()->kind() == ObjectKind::Array) {
            // A copy: the implementation's answers may run script that changes the array. The
            // ids of a real movie are a handful, so a huge sparse array is read no further.
            std::vector<Value> elements;
            static_cast<ArrayObject*>(ids.asObject())
                ->forEachStored([&](std::uint32_t, const Value& value) {
                    elements.push_back(value);
                    return elements.size() < 1024;
                });
            for (const Value& element : elements) {
                const double id = vm.toNumber(element);
                if (std::isfinite(id) && id >= 1 && id <= 1e6)
                    told.parts.push_back(partOf(vm, implementation, static_cast<int>(id)));
            }
        }
    }
    return told;
}

bool runAccessibleDefaultAction(Machine& vm, Object* self, int part) {
    Value implementation = vm.getMember(self, vm.intern("_accImpl"));
    if (!implementation.isObject()) return false;
    Value method = vm.getMember(implementation, vm.intern("accDoDefaultAction"));
    if (!method.isObject() || method.asObject()->kind() != ObjectKind::Function) return false;
    Value args[1] = {Value(part)};
    vm.callFromHost(method, implementation, args);
    return true;
}

} // namespace avm1
