#pragma once
// One activation of an action block or function body: what the interpreter loop needs beyond the
// operand stack. Private to the machine.

#include "engine/avm1/object.h"

#include <memory>
#include <vector>

namespace avm1 {

// What a Try action left behind: where an exception raised inside its try range goes, and the
// return or exception a finally block holds while it runs. A handler lasts until control leaves
// the range of its current part; the bytes in between run as they are laid out.
struct TryHandler {
    enum class Part : std::uint8_t { Try, Catch, Finally };
    enum class Held : std::uint8_t { Nothing, Return, Exception };
    std::uint32_t tryBegin = 0, catchBegin = 0, finallyBegin = 0, finallyEnd = 0;
    bool hasCatch = false, hasFinally = false;
    bool catchInRegister = false;
    std::uint8_t catchRegister = 0;
    StringCell* catchName = nullptr;
    Part part = Part::Try;
    Held held = Held::Nothing;
    Value heldValue;

    bool covers(std::uint32_t pc) const {
        switch (part) {
        case Part::Try:
            return pc >= tryBegin && pc < catchBegin;
        case Part::Catch:
            return pc >= catchBegin && pc < finallyBegin;
        case Part::Finally:
            return pc >= finallyBegin && pc < finallyEnd;
        }
        return false;
    }
};

struct Frame {
    std::shared_ptr<const Code> code;
    ConstantPool* pool = nullptr;
    Scope* scope = nullptr;       // with-objects, activation, captured chain; no global
    Object* activation = nullptr; // locals of a function call; null at top level
    Object* target = nullptr;     // current timeline (tell-target changes it)
    Object* originalTarget = nullptr;
    Object* home = nullptr; // prototype level the running method was found on (for super)
    Value thisValue;
    FunctionObject* callee = nullptr;
    std::vector<Value> registers;
    std::size_t stackBase = 0;
    int withDepth = 0;
    Value returnValue;
    std::vector<TryHandler> handlers; // innermost last
    bool isFunction() const { return activation != nullptr; }
};

// The super object of a method: lookups start above the method's home prototype, a call goes to
// the home's __constructor__, and `this` stays the original object.
class SuperObject final : public Object {
public:
    SuperObject(Object* above, Object* home, Value thisValue)
        : Object(above)
        , home(home)
        , thisValue(thisValue) {}
    Object* home;
    Value thisValue;
    void trace(Tracer& tracer) override {
        Object::trace(tracer);
        tracer.mark(home);
        if (thisValue.isObject()) tracer.mark(thisValue.asObject());
    }
};

} // namespace avm1
