/*
 * Resolves reads, writes and key listings on a clip's script object against the live display.
 * Returning false leaves the name to ordinary properties, as happens for each name once the object
 * is detached or when the machine has no timelines. The order of the tests in a read decides which
 * meaning a name takes.
 */
#include "engine/avm1/clip_object.h"

#include "base/text.h"
#include "engine/avm1/machine.h"
#include "engine/avm1/timelines.h"
#include "swf/clip_properties.h"

namespace avm1 {

bool ClipObject::getSpecial(Machine& vm, StringCell* key, Value& out) {
    Timelines* timelines = vm.timelines();
    if (m_detached || !timelines) return false;
    std::string_view name = key->view();
    if (auto property = swf::clipPropertyNamedIgnoringCase(name)) {
        out = timelines->getProperty(this, int(*property));
        return true;
    }
    if (base::equalsIgnoringCase(name, "_parent")) {
        Object* parent = timelines->parentOf(this);
        if (!parent) return false;
        out = Value(parent);
        return true;
    }
    if (m_accessors && m_accessors->get(vm, *this, name, out)) return true;
    // Own properties win over children of the same name.
    if (findOwn(key)) return false;
    if (Object* child = timelines->childNamed(this, name)) {
        out = Value(child);
        return true;
    }
    return false;
}

void ClipObject::specialKeys(Machine& vm, std::vector<StringCell*>& keys) {
    Timelines* timelines = vm.timelines();
    if (m_detached || !timelines) return;
    // Only children are added; clip properties and accessors stay out of the listing.
    for (const std::string& name : timelines->childNames(this))
        keys.push_back(vm.intern(name));
}

bool ClipObject::setSpecial(Machine& vm, StringCell* key, const Value& value) {
    Timelines* timelines = vm.timelines();
    if (m_detached || !timelines) return false;
    std::string_view name = key->view();
    if (auto property = swf::clipPropertyNamedIgnoringCase(name)) {
        timelines->setProperty(this, int(*property), value);
        return true;
    }
    // Child names are not intercepted, so an ordinary property stored under one hides that child
    // from getSpecial, which looks for own properties first.
    return m_accessors && m_accessors->set(vm, *this, name, value);
}

} // namespace avm1
