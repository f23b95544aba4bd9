#include "engine/avm1/clip_object.h"

#include "engine/avm1/machine.h"
#include "engine/avm1/timelines.h"

#include <array>
#include <cctype>

namespace avm1 {

namespace {

constexpr std::array<std::string_view, 22> propertyNames = {
    "_x",           "_y",           "_xscale",       "_yscale",       "_currentframe",
    "_totalframes", "_alpha",       "_visible",      "_width",        "_height",
    "_rotation",    "_target",      "_framesloaded", "_name",         "_droptarget",
    "_url",         "_highquality", "_focusrect",    "_soundbuftime", "_quality",
    "_xmouse",      "_ymouse"};

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

int propertyIndex(std::string_view name) {
    if (name.empty() || name[0] != '_') return -1;
    for (std::size_t i = 0; i < propertyNames.size(); ++i)
        if (equalsIgnoringCase(name, propertyNames[i])) return int(i);
    return -1;
}

std::string_view propertyName(int index) {
    return index >= 0 && index < int(propertyNames.size()) ? propertyNames[std::size_t(index)]
                                                           : std::string_view();
}

bool ClipObject::getSpecial(Machine& vm, StringCell* key, Value& out) {
    Timelines* timelines = vm.timelines();
    if (m_detached || !timelines) return false;
    std::string_view name = key->view();
    if (int index = propertyIndex(name); index >= 0) {
        out = timelines->getProperty(this, index);
        return true;
    }
    if (equalsIgnoringCase(name, "_parent")) {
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

bool ClipObject::setSpecial(Machine& vm, StringCell* key, const Value& value) {
    Timelines* timelines = vm.timelines();
    if (m_detached || !timelines) return false;
    std::string_view name = key->view();
    if (int index = propertyIndex(name); index >= 0) {
        timelines->setProperty(this, index, value);
        return true;
    }
    return m_accessors && m_accessors->set(vm, *this, name, value);
}

} // namespace avm1
