#pragma once
// One activation of an action block or function body: what the interpreter loop needs beyond the
// operand stack. Private to the machine.

#include "engine/avm1/object.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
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

// The registers of the running frames, taken and given back in call order from chunks that
// never move: a frame's registers stay put while deeper calls take more, and a call costs no
// allocation once the chunks exist.
class RegisterStack {
public:
    struct Mark {
        std::size_t chunk = 0, used = 0;
    };
    Mark mark() const { return {m_chunk, m_used}; }
    // `count` undefined values (at most a chunk).
    std::span<Value> take(std::size_t count) {
        if (m_chunks.empty() || m_used + count > chunkSize) [[unlikely]]
            nextChunk();
        Value* values = m_chunks[m_chunk].get() + m_used;
        // Zero bytes are the undefined value (a zero tag and a zero payload).
        static_assert(Value::Type::Undefined == Value::Type{});
        std::memset(static_cast<void*>(values), 0, count * sizeof(Value));
        m_used += count;
        return {values, count};
    }
    void release(Mark mark) {
        m_chunk = mark.chunk;
        m_used = mark.used;
    }

private:
    [[gnu::noinline]] void nextChunk() {
        if (!m_chunks.empty()) ++m_chunk;
        if (m_chunk == m_chunks.size()) m_chunks.push_back(std::make_unique<Value[]>(chunkSize));
        m_used = 0;
    }

    static constexpr std::size_t chunkSize = 4096;
    std::vector<std::unique_ptr<Value[]>> m_chunks;
    std::size_t m_chunk = 0, m_used = 0;
};

struct Frame {
    // The running block, owned by whoever started the frame (a function's script, a run); the
    // owner's pointer is what a function defined here keeps.
    const std::shared_ptr<const Code>* codeOwner = nullptr;
    const Code* code = nullptr;
    ConstantPool* pool = nullptr;
    Scope* scope = nullptr; // with-objects, activation, captured chain; no global
    // Locals of a function call; null at top level, and in a call whose body cannot define
    // locals until a name lookup would see the (empty) object (see needsActivation).
    Object* activation = nullptr;
    bool function = false;
    bool activationDeferred = false;
    Object* target = nullptr; // current timeline (tell-target changes it)
    Object* originalTarget = nullptr;
    Object* home = nullptr; // prototype level the running method was found on (for super)
    Value thisValue;
    FunctionObject* callee = nullptr;
    std::span<Value> registers; // from the machine's register stack
    std::size_t stackBase = 0;
    int withDepth = 0;
    Value returnValue;
    std::vector<TryHandler> handlers; // innermost last
    bool isFunction() const { return function; }
};

// The super object of a method: lookups start above the method's home prototype, a call goes to
// the home's __constructor__, and `this` stays the original object.
class SuperObject final : public Object {
public:
    SuperObject(Object* above, Object* home, Value thisValue)
        : Object(above, ObjectKind::Super)
        , home(home)
        , thisValue(thisValue) {}
    Object* home;
    Value thisValue;
    static SuperObject* from(Object* o) {
        return o && o->kind() == ObjectKind::Super ? static_cast<SuperObject*>(o) : nullptr;
    }
    void trace(Tracer& tracer) override {
        Object::trace(tracer);
        tracer.mark(home);
        if (thisValue.isObject()) tracer.mark(thisValue.asObject());
    }
};

} // namespace avm1
