#pragma once
// The script object of a display object (movie clip, button, text field): the clip properties
// (_x, _alpha, ..., named without regard to case) and children by instance name are live views
// of the display through Timelines; everything else is an ordinary property.

#include "engine/avm1/object.h"

#include <string_view>

namespace avm1 {

class ClipObject final : public Object {
public:
    ClipObject(Object* proto, ObjectKind kind)
        : Object(proto, kind, WithSpecials{}) {}

    bool getSpecial(Machine& vm, StringCell* key, Value& out) override;
    bool setSpecial(Machine& vm, StringCell* key, const Value& value) override;
    void specialKeys(Machine& vm, std::vector<StringCell*>& keys) override;

    // The display object behind it left the display list: the object keeps its properties but
    // no longer reaches the display.
    void detach() { m_detached = true; }
    bool detached() const { return m_detached; }

    // Extra read-only or read-write properties of one kind of display object (text fields'
    // `text`, clips' `_lockroot`), handled by the binding.
    struct Accessors {
        virtual ~Accessors() = default;
        virtual bool get(Machine& vm, ClipObject& self, std::string_view name, Value& out) = 0;
        virtual bool set(Machine& vm, ClipObject& self, std::string_view name,
                         const Value& value) = 0;
    };
    void setAccessors(Accessors* accessors) { m_accessors = accessors; }

private:
    bool m_detached = false;
    Accessors* m_accessors = nullptr;
};

} // namespace avm1
