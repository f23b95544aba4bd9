#pragma once
// One activation of an action block or function body: what the interpreter loop needs beyond the
// operand stack. Private to the machine.

#include "engine/avm1/object.h"

#include <memory>
#include <vector>

namespace avm1 {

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
    // A return is on its way out through finally blocks (see Machine::runTry).
    bool returnPending = false;
    Value pendingReturn;
    Value returnValue;
    std::vector<Value> held; // values set aside while a finally block runs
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
