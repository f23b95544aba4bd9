#include "engine/avm1/interpreter.h"

#include "base/text.h"
#include "engine/avm1/decoded_block.h"
#include "engine/avm1/timelines.h"
#include "engine/avm1/variables.h"
#include "swf/action_table.h"
#include "swf/clip_properties.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <random>

namespace avm1 {

namespace {

using Op = swf::ActionCode;

// The operand stack seen from one frame: pops below the frame's base give undefined, as the
// player does with a short stack. A push onto a full stack is dropped and stops the scripts; the
// loop sees that after the action.
class Stack {
public:
    Stack(Machine& vm, std::size_t base)
        : Stack(vm, base, vm.stack().top()) {}
    // On a copy of the top that the caller hands back to the machine's stack: for an action
    // that takes its operands before it runs any script, so the pops stay in registers. Until
    // then the values popped stay below the machine's top, where the collector sees them.
    Stack(Machine& vm, std::size_t base, Value*& top)
        : m_vm(vm)
        , m_top(top)
        , m_floor(vm.stack().begin() + base)
        , m_end(vm.stack().end()) {}
    [[gnu::always_inline]] void push(const Value& v) {
        if (m_top == m_end) [[unlikely]] {
            overflow();
            return;
        }
        new (m_top++) Value(v);
    }
    [[gnu::always_inline]] Value pop() {
        if (m_top <= m_floor) return Value();
        return *--m_top;
    }
    Value& top() {
        if (m_top <= m_floor) push(Value());
        if (m_top <= m_floor) return m_scratch; // full: the scripts are stopping
        return m_top[-1];
    }
    std::size_t size() const { return m_top > m_floor ? std::size_t(m_top - m_floor) : 0; }
    // Pops `count` values (at most size()) into `out`, the top first.
    void popInto(Value* out, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i)
            out[i] = m_top[-1 - std::ptrdiff_t(i)];
        m_top -= count;
    }

private:
    [[gnu::noinline]] void overflow() {
        m_vm.abort("Error: a script filled the operand stack and was stopped.");
    }
    Machine& m_vm;
    Value*& m_top;
    Value* const m_floor;
    Value* const m_end;
    Value m_scratch;
};

// A count popped from the stack, bounded by what the stack holds.
[[gnu::always_inline]] inline std::size_t popCount(Machine& vm, Stack& stack) {
    Value count = stack.pop();
    double n = count.isNumber() ? count.asNumber() : vm.toNumber(count);
    if (!(n > 0)) return 0;
    const std::size_t available = stack.size();
    return n < double(available) ? std::size_t(n) : available;
}

std::vector<Value> popArgs(Machine& vm, Stack& stack) {
    std::size_t count = popCount(vm, stack);
    std::vector<Value> args(count);
    for (std::size_t i = 0; i < count; ++i)
        args[i] = stack.pop();
    return args;
}

// The arguments of a call, popped first to last; the usual few need no allocation.
class PoppedArgs {
public:
    [[gnu::always_inline]] PoppedArgs(Machine& vm, Stack& stack)
        : m_count(popCount(vm, stack)) {
        Value* out = m_inline;
        if (m_count > inlineCount) {
            m_spill.resize(m_count);
            out = m_spill.data();
        }
        stack.popInto(out, m_count);
        m_data = out;
    }
    PoppedArgs(const PoppedArgs&) = delete;
    PoppedArgs& operator=(const PoppedArgs&) = delete;
    operator std::span<const Value>() const { return {m_data, m_count}; }

private:
    static constexpr std::size_t inlineCount = 8;
    std::size_t m_count;
    union {
        Value m_inline[inlineCount]; // written before they are read: no need to clear them
    };
    std::vector<Value> m_spill;
    const Value* m_data = nullptr;
};

// Conversions with the common case inline.
double numberOf(Machine& vm, const Value& v) {
    return v.isNumber() ? v.asNumber() : vm.toNumber(v);
}
bool booleanOf(Machine& vm, const Value& v) {
    return v.isBoolean() ? v.asBoolean() : vm.toBoolean(v);
}
StringCell* stringOf(Machine& vm, const Value& v) {
    return v.isString() ? v.asString() : vm.toString(v);
}

// a < b, numbers compared inline: undefined when either is NaN.
[[gnu::always_inline]] inline Value lessThan(Machine& vm, const Value& a, const Value& b) {
    if (a.isNumber() && b.isNumber()) {
        double x = a.asNumber(), y = b.asNumber();
        if (std::isnan(x) || std::isnan(y)) return Value();
        return Value(x < y);
    }
    return vm.lessThan(a, b);
}

// b % a, as fmod gives it. Whole numbers below 2^53 divide exactly as integers, several times
// faster than the library's general case; a zero remainder keeps the dividend's sign.
[[gnu::always_inline]] inline double remainderOf(double b, double a) {
    // The usual case, positive whole numbers below 2^31, in the processor's faster 32-bit
    // division; a positive dividend leaves a positive zero.
    constexpr double small = 2147483648.0; // 2^31
    if (b > 0 && b < small && a > 0 && a < small) {
        const auto small_b = static_cast<std::uint32_t>(b), small_a = static_cast<std::uint32_t>(a);
        if (double(small_b) == b && double(small_a) == a) return double(small_b % small_a);
    }
    constexpr double exact = 9007199254740992.0; // 2^53
    if (std::fabs(b) < exact && std::fabs(a) < exact && a != 0) {
        const auto whole_b = static_cast<std::int64_t>(b), whole_a = static_cast<std::int64_t>(a);
        if (double(whole_b) == b && double(whole_a) == a) {
            const std::int64_t r = whole_b % whole_a;
            return r == 0 ? (std::signbit(b) ? -0.0 : 0.0) : double(r);
        }
    }
    return std::fmod(b, a);
}

Value resultOf(bool b, int version) {
    return version <= 4 ? Value(b ? 1.0 : 0.0) : Value(b);
}

// The number of GetProperty / SetProperty comes as any number; a fraction truncates to the
// property below it, and nothing past the last property is reached.
bool isClipPropertyNumber(double n) {
    return n >= 0 && n <= swf::kClipPropertyCount - 1;
}

} // namespace

namespace {

// Whether a DefineFunction2 body can run without its activation object until a lookup of
// `__proto__` asks for it: `this`, `arguments` and `super` go to registers or nowhere, every
// parameter lives in a register, and no byte of the body could be an action that puts a name
// on the activation (a local, a named function, a catch variable) or keeps the scope chain (a
// function, a with-block). Bytes are checked, not decoded actions, so a jump into the middle of
// an action cannot reach one unchecked.
bool needsActivation(const FunctionObject::Script& script, const std::uint8_t* bytes) {
    constexpr std::uint16_t covered[][2] = {{0x0001, 0x0002}, {0x0004, 0x0008}, {0x0010, 0x0020}};
    if (!script.isFunction2) return true;
    for (const auto& pair : covered)
        if (!(script.flags & (pair[0] | pair[1]))) return true;
    for (const FunctionObject::Parameter& parameter : *script.parameters)
        if (parameter.reg == 0) return true;
    for (std::uint32_t pc = script.begin; pc < script.end; ++pc) {
        switch (static_cast<Op>(bytes[pc])) {
        case Op::DefineLocal:
        case Op::DefineLocal2:
        case Op::DefineFunction:
        case Op::DefineFunction2:
        case Op::Try:
        case Op::With:
            return true;
        default:
            break;
        }
    }
    return false;
}

// Reads what a DefineFunction action makes the same every time: names, parameters, flags and
// the body's range.
void readFunctionTemplate(Machine& vm, const Frame& frame, Payload& p, bool version2,
                          std::uint32_t bodyBegin, FunctionTemplate& made) {
    FunctionObject::Script& script = made.script;
    std::string_view name = p.string();
    std::uint16_t count = p.u16();
    if (version2) {
        script.registerCount = p.u8();
        script.flags = p.u16();
    }
    auto parameters = std::make_shared<std::vector<FunctionObject::Parameter>>();
    for (std::uint16_t i = 0; i < count && !p.atEnd(); ++i) {
        std::uint8_t reg = version2 ? p.u8() : 0;
        parameters->push_back({vm.intern(p.string()), reg});
    }
    script.parameters = std::move(parameters);
    std::uint16_t codeSize = p.u16();
    made.bodyEnd =
        std::min<std::uint32_t>(bodyBegin + codeSize, std::uint32_t(frame.code->bytes.size()));
    script.begin = bodyBegin;
    script.end = made.bodyEnd;
    script.name = vm.intern(name);
    script.isFunction2 = version2;
    script.needsActivation = needsActivation(script, frame.code->bytes.data());
    constexpr std::uint16_t preloadsButThis = 0x0004 | 0x0010 | 0x0040 | 0x0080 | 0x0100;
    script.registersOnly = !script.needsActivation && !(script.flags & preloadsButThis);
    made.made = true;
}

FunctionObject* defineFunction(Machine& vm, Frame& frame, const FunctionTemplate& made) {
    FunctionObject::Script script = made.script;
    script.code = *frame.codeOwner;
    script.pool = frame.pool;
    script.target = frame.target;
    // Closures see the chain they were made in; top-level code adds its timeline.
    if (frame.activationDeferred) localsOf(vm, frame);
    script.scope =
        frame.isFunction() ? frame.scope : vm.heap().make<Scope>(frame.target, frame.scope);
    return vm.newScriptFunction(std::move(script));
}

// The value a Push item stands for now: registers and pool constants are read as it runs.
template <PushItem::Kind kind>
[[gnu::always_inline]] inline Value itemValue(const Frame& frame, const PushItem& item) {
    if constexpr (kind == PushItem::Kind::Value) {
        return item.value;
    } else if constexpr (kind == PushItem::Kind::Register) {
        return item.index < frame.registers.size() ? frame.registers[item.index] : Value();
    } else {
        // A constant outside the pool, or before any pool, is undefined.
        return frame.pool && item.index < frame.pool->strings.size()
                   ? Value(frame.pool->strings[item.index])
                   : Value();
    }
}

// Pushes the values of a decoded Push record onto `stack` (anything with push()).
template <typename Sink>
void pushValues(const Frame& frame, Sink& stack, std::span<const PushItem> items) {
    for (const PushItem& item : items) {
        switch (item.kind) {
        case PushItem::Kind::Value:
            stack.push(itemValue<PushItem::Kind::Value>(frame, item));
            break;
        case PushItem::Kind::Register:
            stack.push(itemValue<PushItem::Kind::Register>(frame, item));
            break;
        case PushItem::Kind::Constant:
            stack.push(itemValue<PushItem::Kind::Constant>(frame, item));
            break;
        }
    }
}

// A Push record by its form: one or two values without a loop or a test of their kinds.
template <typename Sink>
[[gnu::always_inline]] inline void pushRecord(const Frame& frame, Sink& stack, int form,
                                              const PushItem* items) {
    using K = PushItem::Kind;
    constexpr K V = K::Value, R = K::Register, C = K::Constant;
#define AVM1_PUSH_ONE(a)                                                                           \
    case pushFormOf(int(a)):                                                                       \
        stack.push(itemValue<a>(frame, items[0]));                                                 \
        return;
#define AVM1_PUSH_TWO(a, b)                                                                        \
    case pushFormOf(int(a), int(b)):                                                               \
        stack.push(itemValue<a>(frame, items[0]));                                                 \
        stack.push(itemValue<b>(frame, items[1]));                                                 \
        return;
    switch (form) {
        AVM1_PUSH_ONE(V)
        AVM1_PUSH_ONE(R)
        AVM1_PUSH_ONE(C)
        AVM1_PUSH_TWO(V, V)
        AVM1_PUSH_TWO(V, R)
        AVM1_PUSH_TWO(V, C)
        AVM1_PUSH_TWO(R, V)
        AVM1_PUSH_TWO(R, R)
        AVM1_PUSH_TWO(R, C)
        AVM1_PUSH_TWO(C, V)
        AVM1_PUSH_TWO(C, R)
        AVM1_PUSH_TWO(C, C)
    }
#undef AVM1_PUSH_ONE
#undef AVM1_PUSH_TWO
}

// A member read by a script. An object that defines `__resolve` answers for the members it lacks:
// the function gets the name and its result stands for the member (libraries build proxies on it).
// What `__resolve` answers for a member the object lacks (undefined without one).
Value resolveMissingMember(Machine& vm, Object* o, StringCell* name) {
    StringCell* resolveName = vm.names().resolve;
    if (vm.key(name) == vm.key(resolveName)) return Value();
    Value resolver = vm.getMember(o, resolveName);
    if (vm.unwinding() || !asFunction(resolver)) return Value();
    Value args[1] = {Value(name)};
    return vm.call(resolver, Value(o), args);
}

Value getScriptMember(Machine& vm, const Value& object, StringCell* name) {
    Object* o = object.asObject();
    if (!o) return vm.getMember(object, name);
    Value found;
    if (vm.findMember(o, name, found) || vm.unwinding()) return found;
    return resolveMissingMember(vm, o, name);
}

// The array behind `object` and the element index `name` stands for, when the name is a number
// that prints as an index: such an element is reached without making the name's text.
[[gnu::always_inline]] inline ArrayObject* arrayElement(const Value& object, const Value& name,
                                                       std::uint32_t& index) {
    Object* o = object.asObject();
    if (!o || o->kind() != ObjectKind::Array || !name.isNumber()) return nullptr;
    const double n = name.asNumber();
    if (!(n >= 0 && n < double(ArrayObject::maxLength))) return nullptr;
    const auto whole = std::uint32_t(n); // in range: whole numbers convert exactly
    if (double(whole) != n) return nullptr;
    index = whole;
    return static_cast<ArrayObject*>(o);
}

// The own data property of a plain object (one without specials) that `name` names, when the
// name is a lookup key as it is (interned, and the movie minds case): found where the action
// found it last, or looked up and remembered. Null for anything the general lookup must see.
[[gnu::always_inline]] inline Property* ownDataMember(Machine& vm, Object* o, const Value& name,
                                                     std::uint32_t& slot) {
    if (!o || o->hasSpecials() || !name.isString()) return nullptr;
    StringCell* key = name.asString();
    if (!key->interned() || !vm.caseSensitive() || key == vm.names().proto) return nullptr;
    Property* property = o->ownAt(slot, key);
    if (!property) {
        property = o->findOwn(key);
        if (!property) return nullptr;
        slot = o->slotOf(property);
    }
    return property->isAccessor() ? nullptr : property;
}

// GetMember: an element of an array is its own property before anything else.
Value getMemberOf(Machine& vm, const Value& object, const Value& name, std::uint32_t& slot) {
    if (const Property* own = ownDataMember(vm, object.asObject(), name, slot)) return own->value;
    std::uint32_t index;
    if (ArrayObject* array = arrayElement(object, name, index); array && array->has(index))
        return array->at(index);
    return getScriptMember(vm, object, stringOf(vm, name));
}

// SetMember: an unwatched array stores an element directly, and so does an unwatched object
// that has the member as a data property.
void setMemberOf(Machine& vm, const Value& object, const Value& name, const Value& value,
                 std::uint32_t& slot) {
    Object* o = object.asObject();
    if (o && !o->hasWatches()) {
        if (Property* own = ownDataMember(vm, o, name, slot)) {
            if (!(own->flags & ReadOnly)) own->value = value;
            return;
        }
    }
    std::uint32_t index;
    if (ArrayObject* array = arrayElement(object, name, index); array && !array->hasWatches()) {
        array->put(vm, index, value);
        return;
    }
    StringCell* key = stringOf(vm, name);
    if (o) vm.setMember(o, key, value);
}

// Calls `object[name](args)`, or `object(args)` when the name is empty.
Value callMethod(Machine& vm, Frame& frame, const Value& objectValue, const Value& nameValue,
                 std::span<const Value> args) {
    (void)frame;
    bool noName =
        nameValue.isUndefined() || (nameValue.isString() && nameValue.asString()->view().empty());
    Object* object = objectValue.asObject();
    if (auto* super = SuperObject::from(object)) {
        if (noName) {
            // super(...): the constructor of the class above.
            Value ctor = vm.getMember(super->home, vm.names().constructorSlot);
            return vm.constructSuper(ctor, super->thisValue, args);
        }
        StringCell* name = stringOf(vm, nameValue);
        StringCell* key = vm.key(name);
        // The method's home is the prototype it is found on above the current one.
        Object* home = object->proto();
        for (int depth = 0; home && depth < 256 && !home->findOwn(key); ++depth)
            home = home->proto();
        Value method = vm.getMember(object, name);
        vm.setNextHome(home);
        return vm.call(method, super->thisValue, args);
    }
    if (noName) return vm.callFromScript(objectValue, Value(), args);
    // An element of an array called as a method (a list of callbacks) is found without making
    // the index's text; like every member an array answers itself, it has no home.
    std::uint32_t index;
    if (const ArrayObject* array = arrayElement(objectValue, nameValue, index)) {
        if (const Value* element = array->denseAt(index)) {
            const Value method = *element;
            vm.setNextHome(nullptr);
            return vm.callFromScript(method, objectValue, args);
        }
    }
    StringCell* name = stringOf(vm, nameValue);
    if (vm.unwinding()) return Value();
    if (!object) {
        Value method = getScriptMember(vm, objectValue, name);
        if (vm.unwinding()) return Value();
        return vm.callFromScript(method, Value(vm.toObject(objectValue)), args);
    }
    // One walk finds the method and the level it is on (the method's home); a member an array
    // or a clip answers itself has none.
    Value method;
    Object* home = nullptr;
    bool found = vm.findMember(object, name, method, &home);
    if (vm.unwinding()) return Value();
    if (!found) method = resolveMissingMember(vm, object, name);
    if (vm.unwinding()) return Value();
    vm.setNextHome(home);
    return vm.callFromScript(method, objectValue, args);
}

// A frame number from a script's number: NaN is no frame (0), the rest clamped to what an int
// holds, since converting a double out of range is undefined.
int frameNumberOf(double n) {
    if (std::isnan(n)) return 0;
    return int(std::clamp(n, double(std::numeric_limits<int>::min()),
                          double(std::numeric_limits<int>::max())));
}

bool frameLoaded(Machine& vm, Frame& frame, const Value& frameValue) {
    Timelines* timelines = vm.timelines();
    Object* clip = isDisplay(vm, frame.target) ? frame.target : nullptr;
    if (!timelines || !clip) return true;
    int number = 0;
    if (frameValue.isString()) {
        std::string_view text = frameValue.asString()->view();
        number = timelines->frameOfLabel(clip, text);
        if (number == 0) number = frameNumberOf(vm.toNumber(frameValue));
    } else {
        number = frameNumberOf(vm.toNumber(frameValue));
    }
    int loaded = timelines->framesLoaded(clip);
    // Once the whole timeline is in, every frame counts as loaded, even past the last one.
    int total = frameNumberOf(vm.toNumber(timelines->getProperty(clip, 5)));
    return number <= loaded || loaded >= total;
}

// Splits "path:frame" for GotoFrame2 and Call.
void gotoFrameValue(Machine& vm, Frame& frame, const Value& frameValue, bool play, int bias) {
    Timelines* timelines = vm.timelines();
    if (!timelines) return;
    Object* clip = isDisplay(vm, frame.target) ? frame.target : nullptr;
    if (frameValue.isString()) {
        std::string_view text = frameValue.asString()->view();
        if (auto colon = text.rfind(':'); colon != std::string_view::npos) {
            clip = resolveTarget(vm, frame, Value(vm.intern(text.substr(0, colon))));
            text = text.substr(colon + 1);
        }
        if (!clip) return;
        double number = stringToNumber(text, vm.swfVersion());
        if (!std::isnan(number))
            timelines->gotoFrame(clip, frameNumberOf(number + bias), play);
        else
            timelines->gotoLabel(clip, text, play);
        return;
    }
    if (!clip) return;
    double number = vm.toNumber(frameValue);
    if (std::isfinite(number)) timelines->gotoFrame(clip, frameNumberOf(number + bias), play);
}

} // namespace

namespace {

// --- try handlers ---------------------------------------------------------------------------
//
// A Try action only registers a handler; the bytes after it run as laid out. A return or an
// exception looks at the handlers of the frame from the innermost out: a try part with a catch
// takes an exception, a try or catch part with a finally takes either and holds it while the
// finally code runs, and everything else is left behind. A finally part that control leaves
// (falling off its end or jumping out) completes what it holds.

// Where raising left the loop: either it goes on at `pc`, or the block ends with `completion`.
struct Raised {
    bool goesOn;
    Completion completion;
};

// Where the exception came from, which decides how it meets a return under way.
enum class ExceptionSource : std::uint8_t { ThrowAction, Call, FinallyEnd };

Raised raiseReturn(Frame& frame, std::size_t base, const Value& value, std::uint32_t& pc) {
    while (frame.handlers.size() > base) {
        TryHandler& h = frame.handlers.back();
        if (h.part != TryHandler::Part::Finally && h.hasFinally) {
            h.part = TryHandler::Part::Finally;
            h.held = TryHandler::Held::Return;
            h.heldValue = value;
            pc = h.finallyBegin;
            return {true, {}};
        }
        frame.handlers.pop_back();
    }
    frame.returnValue = value;
    return {false, {Completion::Return, pc}};
}

// The innermost handler holding a return, or -1.
std::ptrdiff_t returnUnderWay(const Frame& frame) {
    for (std::size_t i = frame.handlers.size(); i-- > 0;)
        if (frame.handlers[i].held == TryHandler::Held::Return) return std::ptrdiff_t(i);
    return -1;
}

Raised raiseException(Machine& vm, Frame& frame, std::size_t base, const Value& value,
                      ExceptionSource source, std::uint32_t& pc) {
    std::ptrdiff_t returning = returnUnderWay(frame);
    if (returning >= 0 && source == ExceptionSource::Call) {
        // An exception out of a call made while a finally block holds a return turns into a
        // return of undefined, as the player does.
        return raiseReturn(frame, base, Value(), pc);
    }
    if (returning >= 0 && source == ExceptionSource::FinallyEnd) {
        // A finally block that ends holding an exception while an outer one holds a return:
        // the exception is dropped and that return goes on.
        Value result = frame.handlers[std::size_t(returning)].heldValue;
        if (std::size_t(returning) < base) {
            frame.handlers.resize(base);
            frame.returnValue = result;
            return {false, {Completion::Return, pc}};
        }
        frame.handlers.resize(std::size_t(returning));
        return raiseReturn(frame, base, result, pc);
    }
    while (frame.handlers.size() > base) {
        TryHandler& h = frame.handlers.back();
        if (h.part == TryHandler::Part::Try && h.hasCatch) {
            h.part = TryHandler::Part::Catch;
            if (h.catchInRegister) {
                if (h.catchRegister < frame.registers.size())
                    frame.registers[h.catchRegister] = value;
            } else {
                vm.setMember(localsOf(vm, frame), h.catchName, value);
            }
            pc = h.catchBegin;
            return {true, {}};
        }
        if (h.part != TryHandler::Part::Finally && h.hasFinally) {
            h.part = TryHandler::Part::Finally;
            h.held = TryHandler::Held::Exception;
            h.heldValue = value;
            pc = h.finallyBegin;
            return {true, {}};
        }
        frame.handlers.pop_back();
    }
    vm.throwValue(value);
    return {false, {Completion::Throw, pc}};
}

// Ends the handlers whose current part `pc` has left, completing what their finally parts hold.
Raised leaveHandlers(Machine& vm, Frame& frame, std::size_t base, std::uint32_t& pc) {
    while (frame.handlers.size() > base) {
        TryHandler& h = frame.handlers.back();
        if (h.covers(pc)) break;
        TryHandler::Held held = h.held;
        Value value = h.heldValue;
        frame.handlers.pop_back();
        Raised r{true, {}};
        if (held == TryHandler::Held::Return)
            r = raiseReturn(frame, base, value, pc);
        else if (held == TryHandler::Held::Exception)
            r = raiseException(vm, frame, base, value, ExceptionSource::FinallyEnd, pc);
        if (!r.goesOn) return r;
    }
    return {true, {}};
}

TryHandler readTry(Machine& vm, Payload p, std::uint32_t bodyBegin, std::uint32_t size) {
    TryHandler h;
    std::uint8_t flags = p.u8();
    std::uint16_t trySize = p.u16();
    std::uint16_t catchSize = p.u16();
    std::uint16_t finallySize = p.u16();
    h.hasCatch = flags & 0x01;
    h.hasFinally = flags & 0x02;
    h.catchInRegister = flags & 0x04;
    if (h.catchInRegister)
        h.catchRegister = p.u8();
    else
        h.catchName = vm.intern(p.string());
    h.tryBegin = bodyBegin;
    h.catchBegin = std::min(size, h.tryBegin + trySize);
    h.finallyBegin = std::min(size, h.catchBegin + catchSize);
    h.finallyEnd = std::min(size, h.finallyBegin + finallySize);
    return h;
}

// Handlers belong to the loop that registered them: they end when it ends.
class HandlerScope {
public:
    explicit HandlerScope(Frame& frame)
        : m_frame(frame)
        , m_base(frame.handlers.size()) {}
    ~HandlerScope() {
        if (m_frame.handlers.size() > m_base) m_frame.handlers.resize(m_base);
    }
    std::size_t base() const { return m_base; }

private:
    Frame& m_frame;
    std::size_t m_base;
};

// The machine's limits are checked where a script can come back to code it ran: on entering a
// block and on every jump back. A jump back over n bytes counts n, at least the number of
// actions the loop runs again, so the count bounds the actions run in loops, and a straight
// run of actions, bounded by its block, counts nothing. False once the script is stopped.
bool countLoop(Machine& vm, std::uint64_t count) {
    std::uint64_t& instructions = vm.instructionCount();
    instructions += count;
    if (instructions < vm.checkMark()) [[likely]]
        return true;
    vm.checkBudget();
    return !vm.aborted();
}

// Nested blocks (calls, with, try) recurse on the native stack; this bounds the depth whatever
// the recursion limit and the nesting of the bytecode.
constexpr int maxNestedBlocks = 1024;

class NestedBlock {
public:
    explicit NestedBlock(Machine& vm)
        : m_vm(vm)
        , m_depth(vm.nestingDepth()) {
        ++m_depth;
    }
    ~NestedBlock() { --m_depth; }
    bool tooDeep() const { return m_depth > maxNestedBlocks || m_vm.stackExhausted(); }

private:
    Machine& m_vm;
    int& m_depth;
};

// --- actions shared by both loops below: each takes its operands from the operand stack and
// leaves its result there, and may run script.

void getVariableAction(Machine& vm, Frame& frame, NameCache* cache) {
    Stack stack(vm, frame.stackBase);
    StringCell* name = stringOf(vm, stack.pop());
    stack.push(getVariable(vm, frame, name, cache));
}

void setVariableAction(Machine& vm, Frame& frame) {
    Stack stack(vm, frame.stackBase);
    Value value = stack.pop();
    StringCell* name = stringOf(vm, stack.pop());
    setVariable(vm, frame, name, value);
}

void getMemberAction(Machine& vm, Frame& frame, std::uint32_t& slot) {
    Stack stack(vm, frame.stackBase);
    Value name = stack.pop();
    Value object = stack.pop();
    stack.push(getMemberOf(vm, object, name, slot));
}

void setMemberAction(Machine& vm, Frame& frame, std::uint32_t& slot) {
    Stack stack(vm, frame.stackBase);
    Value value = stack.pop();
    Value name = stack.pop();
    Value object = stack.pop();
    setMemberOf(vm, object, name, value, slot);
}

void initArrayAction(Machine& vm, Frame& frame) {
    Stack stack(vm, frame.stackBase);
    std::vector<Value> elements = popArgs(vm, stack);
    stack.push(Value(vm.newArray(std::move(elements))));
}

void initObjectAction(Machine& vm, Frame& frame) {
    Stack stack(vm, frame.stackBase);
    std::size_t count = std::min<std::size_t>(popCount(vm, stack), stack.size() / 2);
    Object* object = vm.newObject();
    std::vector<std::pair<Value, Value>> pairs(count);
    for (std::size_t i = 0; i < count; ++i) {
        pairs[i].second = stack.pop();
        pairs[i].first = stack.pop();
    }
    // Properties are created from the first pushed pair to the last.
    for (std::size_t i = count; i-- > 0;)
        vm.setMember(object, vm.toString(pairs[i].first), pairs[i].second);
    stack.push(Value(object));
}

void newObjectAction(Machine& vm, Frame& frame, Op op, NameCache* cache) {
    Stack stack(vm, frame.stackBase);
    Value name = stack.pop();
    Value ctor;
    if (op == Op::NewMethod) {
        Value object = stack.pop();
        bool noName = name.isUndefined() || (name.isString() && name.asString()->view().empty());
        ctor = noName ? object : vm.getMember(object, stringOf(vm, name));
    } else {
        ctor = getVariable(vm, frame, stringOf(vm, name), cache);
    }
    PoppedArgs args(vm, stack);
    if (vm.unwinding()) return;
    stack.push(vm.constructFromScript(ctor, args));
}

// `this` of a function called by name: the timeline or with-object it was found on; none when
// it was found among locals or globals.
Value thisForHolder(Machine& vm, Object* holder) {
    if (holder && holder != vm.global() && holder->kind() != ObjectKind::Activation)
        return Value(holder);
    return Value();
}

// The script function a CallFunction with the stack at `top` calls, when the call needs none of
// callFunctionAction's general steps: a plain name the action remembers, at most
// `maxArgsAtOnce` arguments, no super call. Null otherwise.
constexpr std::size_t maxArgsAtOnce = 8;
FunctionObject* rememberedCallee(Machine& vm, Frame& frame, const Value* top, const Value* floor,
                                 NameCache* cache, Object*& holder, std::size_t& count) {
    if (top - floor < 2 || !top[-1].isString() || !top[-2].isNumber() || !vm.caseSensitive())
        return nullptr;
    StringCell* name = top[-1].asString();
    if (name == vm.names().superName) return nullptr;
    const double n = top[-2].asNumber();
    const std::size_t available = std::size_t(top - floor) - 2;
    count = !(n > 0) ? 0 : n < double(available) ? std::size_t(n) : available;
    Value function;
    if (count > maxArgsAtOnce || !cache->answers(vm, frame, name, function, &holder))
        return nullptr;
    FunctionObject* f = asFunction(function);
    return f && !f->native() ? f : nullptr;
}

void callFunctionAction(Machine& vm, Frame& frame, NameCache* cache) {
    const Names& names = vm.names();
    Value* top = vm.stack().top();
    Stack operands(vm, frame.stackBase, top);
    Value name = operands.pop();
    PoppedArgs args(vm, operands);
    vm.stack().top() = top;
    StringCell* nameText = stringOf(vm, name);
    // A plain name is looked up once for the function and the object holding it.
    Object* holder = nullptr;
    std::string_view path, var;
    const bool plain = nameText->plainName() || !splitVariablePath(nameText->view(), path, var);
    Value function = plain ? lookupVariable(vm, frame, nameText, &holder, cache)
                           : getVariable(vm, frame, nameText);
    Value result;
    if (nameText == names.superName ||
        (!vm.caseSensitive() && vm.key(nameText) == vm.key(names.superName))) {
        if (SuperObject::from(function.asObject()))
            result = callMethod(vm, frame, function, Value(), args);
    } else {
        if (!plain) holder = findVariableHolder(vm, frame, vm.key(nameText));
        result = vm.callFromScript(function, thisForHolder(vm, holder), args);
    }
    Stack(vm, frame.stackBase).push(result);
}

void callMethodAction(Machine& vm, Frame& frame) {
    Stack stack(vm, frame.stackBase);
    Value name = stack.pop();
    Value object = stack.pop();
    PoppedArgs args(vm, stack);
    stack.push(callMethod(vm, frame, object, name, args));
}

// Makes the function and names it or pushes it; answers where the code goes on, past its body.
std::uint32_t defineFunctionAction(Machine& vm, Frame& frame, const Instruction& instruction,
                                   std::uint32_t pc) {
    FunctionTemplate& made = *instruction.function;
    if (!made.made) {
        Payload p(frame.code->bytes.data(), payloadOf(instruction, pc), instruction.next);
        readFunctionTemplate(vm, frame, p, instruction.op == std::uint8_t(Op::DefineFunction2),
                             instruction.next, made);
    }
    FunctionObject* function = defineFunction(vm, frame, made);
    StringCell* name = function->script().name;
    if (name->view().empty())
        Stack(vm, frame.stackBase).push(Value(function));
    else
        vm.setMember(localsOf(vm, frame), name, Value(function));
    return made.bodyEnd;
}

// Pushes `value` where the operand stack has room for it.
void pushOnto(Value*& top, const Value& value) {
    new (top++) Value(value);
}

// The operand stack as a bare pointer, for the straight run below, which checks the room it
// needs before it pushes.
struct BareStack {
    Value* top;
    [[gnu::always_inline]] void push(const Value& v) { new (top++) Value(v); }
};

// Remembers in `from` that the action it went on to, at `pc`, is the one at `slot`: as its
// next, its branch's target, or (a register store that popped) the action after the Pop. A
// function's body, which the code goes round, is not remembered.
[[gnu::noinline]] void link(Instruction& from, std::uint32_t pc, std::uint32_t slot) {
    const auto op = static_cast<Op>(from.op);
    if (op == Op::DefineFunction || op == Op::DefineFunction2) return;
    if (pc == from.next)
        from.nextSlot = slot;
    else if ((op == Op::Jump || op == Op::If) && pc == from.target)
        from.targetSlot = slot;
    else if (op == Op::StoreRegister && from.popAfter && pc == from.next + 1)
        from.targetSlot = slot;
}

// Where a straight run stopped.
// Four words, so that it comes back in two machine registers, not through memory.
struct Stop {
    enum Kind : std::uint32_t {
        Hard,   // before the action at `pc`, which the general loop runs
        Raised, // the action at `pc` left the machine unwinding; the next one is at `next`
        Done,   // the block completed as `done` says, leaving control at `pc`
    };
    Kind kind;
    std::uint32_t pc = 0;
    std::uint32_t next = 0;
    std::uint32_t done = Completion::Normal; // a Completion::Kind
};

// The actions runStraight has a case for, by their code: the general loop hands over to it only
// at one of these, so a run of timeline actions does not pay for a handover per action.
bool straightAction(int op) {
    if (op < 0) return false; // not decoded yet: the general loop decodes it
    switch (static_cast<Op>(op)) {
    case Op::Push:
    case Op::Pop:
    case Op::PushDuplicate:
    case Op::StackSwap:
    case Op::StoreRegister:
    case Op::Add2:
    case Op::Add:
    case Op::Subtract:
    case Op::Multiply:
    case Op::Divide:
    case Op::Modulo:
    case Op::Less2:
    case Op::Greater:
    case Op::Equals2:
    case Op::StrictEquals:
    case Op::Increment:
    case Op::Decrement:
    case Op::BitAnd:
    case Op::BitOr:
    case Op::BitXor:
    case Op::Not:
    case Op::Jump:
    case Op::If:
    case Op::GetMember:
    case Op::SetMember:
    case Op::GetVariable:
    case Op::SetVariable:
    case Op::CallFunction:
    case Op::CallMethod:
    case Op::NewObject:
    case Op::NewMethod:
    case Op::InitArray:
    case Op::InitObject:
    case Op::DefineFunction:
    case Op::DefineFunction2:
    case Op::Return:
    case Op::End:
        return true;
    default:
        return false;
    }
}

// Runs, from `pc`, the actions of a stretch with no try handler of its own, with the loop's
// state in machine registers: numbers, booleans, registers and members of plain objects and
// arrays are worked on in place, and calls, variables, members and new objects go through the
// action functions above. It stops before an action it leaves to the general loop, by its kind
// (with, try, the timeline's actions) or by its operands (a string to add, a budget check due
// on a jump back, a full stack), and after one that left the machine unwinding. Every action it
// runs does exactly what the general loop does.
[[gnu::noinline]] Stop runStraight(Machine& vm, Frame& frame, DecodedBlock& block,
                                   std::uint32_t pc, std::uint32_t begin, std::uint32_t length,
                                   int version) {
    DecodedBlock::Decoded decoded = block.decoded();
    const std::uint32_t size = std::uint32_t(frame.code->bytes.size());
    Value*& stackTop = vm.stack().top();
    Value* const floor = vm.stack().begin() + frame.stackBase;
    Value* const ceiling = vm.stack().end();
    Value* const registers = frame.registers.data();
    const std::size_t registerCount = frame.registers.size();
    std::uint64_t& instructions = vm.instructionCount();
    std::uint64_t checkMark = vm.checkMark();
    BareStack stack{stackTop};
    Value*& top = stack.top;
    Stop stop{Stop::Hard};

#define AVM1_NEEDS(n)                                                                              \
    if (top - floor < (n)) goto leave
// An action that may run script: the stack is handed over and taken back, the decoded block may
// have grown, and the machine may be unwinding.
#define AVM1_OUTLINED(call)                                                                        \
    stackTop = top;                                                                                \
    call;                                                                                          \
    top = stackTop;                                                                                \
    decoded = block.decoded();                                                                     \
    checkMark = vm.checkMark();                                                                    \
    if (vm.unwinding()) {                                                                          \
        stop = {Stop::Raised, pc, next};                                                           \
        goto leave;                                                                                \
    }
#define AVM1_NUMBERS                                                                               \
    AVM1_NEEDS(2);                                                                                 \
    if (!top[-1].isNumber() || !top[-2].isNumber()) goto leave;                                    \
    const double a = top[-1].asNumber(), b = top[-2].asNumber();                                   \
    --top
    if (pc - begin >= length) {
        stop = {Stop::Done, pc, 0, pc >= size ? Completion::End : Completion::Normal};
        goto leave;
    }
    for (std::uint32_t slot = decoded.indexAt[pc]; slot != 0;) {
        const Instruction& instruction = decoded.instructions[slot - 1];
        std::uint32_t next = instruction.next;
        std::uint32_t nextSlot = instruction.nextSlot;
        switch (static_cast<Op>(instruction.op)) {
        case Op::Push: {
            const PushItem* items = decoded.pushItems + instruction.pushBegin;
            if (ceiling - top < std::ptrdiff_t(instruction.pushEnd - instruction.pushBegin))
                goto leave;
            if (instruction.pushForm != 0)
                pushRecord(frame, stack, instruction.pushForm, items);
            else
                pushValues(frame, stack,
                           std::span(items, instruction.pushEnd - instruction.pushBegin));
            break;
        }
        case Op::Pop:
            if (top > floor) --top;
            break;
        case Op::PushDuplicate:
            AVM1_NEEDS(1);
            if (top == ceiling) goto leave;
            *top = top[-1];
            ++top;
            break;
        case Op::StackSwap:
            AVM1_NEEDS(2);
            std::swap(top[-1], top[-2]);
            break;
        case Op::StoreRegister:
            AVM1_NEEDS(1);
            if (instruction.reg < registerCount) registers[instruction.reg] = top[-1];
            if (instruction.popAfter && next - begin < length) {
                --top;
                ++next;
                nextSlot = instruction.targetSlot;
            }
            break;
        case Op::Add2:
        case Op::Add: {
            AVM1_NUMBERS;
            top[-1] = Value(b + a);
            break;
        }
        case Op::Subtract: {
            AVM1_NUMBERS;
            top[-1] = Value(b - a);
            break;
        }
        case Op::Multiply: {
            AVM1_NUMBERS;
            top[-1] = Value(b * a);
            break;
        }
        case Op::Divide: {
            AVM1_NEEDS(2);
            if (version < 5 || !top[-1].isNumber() || !top[-2].isNumber()) goto leave;
            top[-2] = Value(top[-2].asNumber() / top[-1].asNumber());
            --top;
            break;
        }
        case Op::Modulo: {
            AVM1_NUMBERS;
            top[-1] = Value(remainderOf(b, a));
            break;
        }
        case Op::Less2:
        case Op::Greater: {
            AVM1_NEEDS(2);
            if (!top[-1].isNumber() || !top[-2].isNumber()) goto leave;
            const double a = top[-1].asNumber(), b = top[-2].asNumber();
            --top;
            if (std::isnan(a) || std::isnan(b))
                top[-1] = Value();
            else
                top[-1] = Value(instruction.op == std::uint8_t(Op::Less2) ? b < a : a < b);
            break;
        }
        case Op::Equals2:
        case Op::StrictEquals: {
            AVM1_NUMBERS;
            top[-1] = Value(b == a);
            break;
        }
        case Op::Increment:
        case Op::Decrement:
            AVM1_NEEDS(1);
            if (!top[-1].isNumber()) goto leave;
            top[-1] = Value(top[-1].asNumber() +
                            (instruction.op == std::uint8_t(Op::Increment) ? 1 : -1));
            break;
        case Op::BitAnd:
        case Op::BitOr:
        case Op::BitXor: {
            AVM1_NUMBERS;
            const std::int32_t x = toInt32(a), y = toInt32(b);
            const auto op = static_cast<Op>(instruction.op);
            top[-1] = Value(double(op == Op::BitAnd ? (x & y) : op == Op::BitOr ? (x | y) : (x ^ y)));
            break;
        }
        case Op::Not:
            // Before version 5, logic answers 1 and 0.
            AVM1_NEEDS(1);
            if (!top[-1].isBoolean() || version <= 4) goto leave;
            top[-1] = Value(!top[-1].asBoolean());
            break;
        case Op::Jump:
        case Op::If: {
            if (instruction.op == std::uint8_t(Op::If)) {
                AVM1_NEEDS(1);
                if (!top[-1].isBoolean()) goto leave;
                if (!(--top)->asBoolean()) break;
            }
            next = instruction.target;
            nextSlot = instruction.targetSlot;
            if (next <= pc) {
                // A jump back that makes the budget due is left to the general loop, which
                // checks it: the condition is pushed back for it.
                const std::uint64_t count = pc - next + 1;
                if (instructions + count >= checkMark) {
                    if (instruction.op == std::uint8_t(Op::If)) ++top;
                    goto leave;
                }
                instructions += count;
            }
            break;
        }
        case Op::GetMember: {
            AVM1_NEEDS(2);
            const Value& object = top[-2];
            const Value& name = top[-1];
            if (const Property* own =
                    ownDataMember(vm, object.asObject(), name, *instruction.memberSlot)) {
                top[-2] = own->value;
            } else {
                std::uint32_t index;
                const ArrayObject* array = arrayElement(object, name, index);
                const Value* element = array ? array->denseAt(index) : nullptr;
                if (!element) {
                    AVM1_OUTLINED(getMemberAction(vm, frame, *instruction.memberSlot));
                    break;
                }
                top[-2] = *element;
            }
            --top;
            break;
        }
        case Op::SetMember: {
            AVM1_NEEDS(3);
            const Value& object = top[-3];
            const Value& name = top[-2];
            Object* o = object.asObject();
            Property* own = o && !o->hasWatches()
                                ? ownDataMember(vm, o, name, *instruction.memberSlot)
                                : nullptr;
            std::uint32_t index;
            ArrayObject* array = own ? nullptr : arrayElement(object, name, index);
            if (own) {
                if (!(own->flags & ReadOnly)) own->value = top[-1];
            } else if (array && !array->hasWatches()) {
                array->put(vm, index, top[-1]);
            } else {
                AVM1_OUTLINED(setMemberAction(vm, frame, *instruction.memberSlot));
                break;
            }
            top -= 3;
            break;
        }
        case Op::GetVariable:
            AVM1_OUTLINED(getVariableAction(vm, frame, instruction.nameCache));
            break;
        case Op::SetVariable:
            AVM1_OUTLINED(setVariableAction(vm, frame));
            break;
        case Op::CallFunction: {
            Object* holder = nullptr;
            std::size_t count = 0;
            FunctionObject* callee =
                rememberedCallee(vm, frame, top, floor, instruction.nameCache, holder, count);
            if (!callee) {
                AVM1_OUTLINED(callFunctionAction(vm, frame, instruction.nameCache));
                break;
            }
            alignas(Value) unsigned char argBytes[sizeof(Value) * maxArgsAtOnce];
            Value* args = reinterpret_cast<Value*>(argBytes);
            for (std::size_t i = 0; i < count; ++i)
                new (&args[i]) Value(top[-3 - std::ptrdiff_t(i)]);
            top -= 2 + count;
            // The name and arguments were popped: there is room for the result, which is
            // pushed even when the call raised, as callFunctionAction does.
            AVM1_OUTLINED(pushOnto(stackTop, vm.callScript(callee, thisForHolder(vm, holder),
                                                           std::span(args, count), callee)));
            break;
        }
        case Op::CallMethod:
            AVM1_OUTLINED(callMethodAction(vm, frame));
            break;
        case Op::NewObject:
        case Op::NewMethod:
            AVM1_OUTLINED(
                newObjectAction(vm, frame, static_cast<Op>(instruction.op), instruction.nameCache));
            break;
        case Op::InitArray:
            AVM1_OUTLINED(initArrayAction(vm, frame));
            break;
        case Op::InitObject:
            AVM1_OUTLINED(initObjectAction(vm, frame));
            break;
        case Op::DefineFunction:
        case Op::DefineFunction2:
            AVM1_OUTLINED(next = defineFunctionAction(vm, frame, instruction, pc));
            nextSlot = 0;
            break;
        case Op::Return:
            frame.returnValue = top > floor ? *--top : Value();
            stop = {Stop::Done, next, 0, Completion::Return};
            goto leave;
        case Op::End:
            stop = {Stop::Done, pc, 0, Completion::End};
            goto leave;
        default:
            goto leave;
        }
        pc = next;
        if (pc - begin >= length) {
            stop = {Stop::Done, pc, 0, pc >= size ? Completion::End : Completion::Normal};
            break;
        }
        if (nextSlot == 0) {
            nextSlot = decoded.indexAt[pc];
            link(decoded.instructions[slot - 1], pc, nextSlot);
        }
        slot = nextSlot;
    }
leave:
#undef AVM1_NEEDS
#undef AVM1_NUMBERS
#undef AVM1_OUTLINED
    stackTop = top;
    if (stop.kind == Stop::Hard) stop.pc = pc;
    return stop;
}

// The general loop: every action, and the try handlers this loop registers. It starts where a
// straight run stopped, and hands back to one whenever no handler of its own is left.
[[gnu::noinline]] Completion runGeneral(Machine& vm, Frame& frame, DecodedBlock& block,
                                        std::uint32_t begin, std::uint32_t length, Stop stop) {
    const Code& code = *frame.code;
    const std::uint8_t* bytes = code.bytes.data();
    const std::uint32_t size = std::uint32_t(code.bytes.size());
    const int version = code.swfVersion;
    const Names& names = vm.names();
    Stack stack(vm, frame.stackBase);
    HandlerScope handlers(frame);
    const std::size_t base = handlers.base();

    // After an action that left the machine unwinding: a stop, or an exception raised to this
    // loop's handlers, which say where the loop goes on (`next`).
    auto unwound = [&](std::uint32_t at, std::uint32_t& next) -> std::optional<Completion> {
        if (vm.aborted()) return Completion{Completion::Abort, at};
        Raised r = raiseException(vm, frame, base, vm.takeException(), ExceptionSource::Call, next);
        if (!r.goesOn) return r.completion;
        return std::nullopt;
    };

    std::uint32_t pc = stop.pc;
    // Whether a Try of this loop left handlers: only a Try adds one, and leaving them or raising
    // through them only takes them away.
    bool inTry = false;
    for (bool straight = false;; straight = !inTry) {
        if (inTry) [[unlikely]] {
            Raised r = leaveHandlers(vm, frame, base, pc);
            if (!r.goesOn) return r.completion;
            inTry = frame.handlers.size() > base;
        }
        if (straight && pc - begin < length && straightAction(block.decodedOp(pc))) {
            stop = runStraight(vm, frame, block, pc, begin, length, version);
            pc = stop.pc;
        }
        if (stop.kind != Stop::Hard) {
            if (stop.kind == Stop::Done) return {Completion::Kind(stop.done), stop.pc};
            stop.kind = Stop::Hard;
            pc = stop.next;
            if (auto c = unwound(stop.pc, pc)) return *c;
            inTry = frame.handlers.size() > base;
            continue;
        }
        if (pc - begin >= length) return {pc >= size ? Completion::End : Completion::Normal, pc};
        // Valid until the action runs script (a call, a with-block): running it may decode more
        // of the block. Every case reads what it needs from it first.
        const Instruction& instruction = block.at(vm, pc);
        const Op op = static_cast<Op>(instruction.op);
        std::uint32_t next = instruction.next;
        // The operands of the rarer actions are read from the bytes where they are used.
        const std::uint32_t payload = payloadOf(instruction, pc);

        switch (op) {
        case Op::End:
            return {Completion::End, pc};

        // --- timeline control
        case Op::NextFrame:
        case Op::PreviousFrame:
            if (vm.timelines() && isDisplay(vm, frame.target)) {
                int current = vm.timelines()->currentFrame(frame.target);
                vm.timelines()->gotoFrame(frame.target, current + (op == Op::NextFrame ? 1 : -1),
                                          false);
            }
            break;
        case Op::Play:
        case Op::Stop:
            if (vm.timelines() && isDisplay(vm, frame.target))
                vm.timelines()->play(frame.target, op == Op::Play);
            break;
        case Op::ToggleQuality:
            if (vm.timelines()) vm.timelines()->toggleQuality();
            break;
        case Op::StopSounds:
            if (vm.timelines()) vm.timelines()->stopSounds();
            break;
        case Op::GotoFrame: {
            Payload p(bytes, payload, next);
            if (vm.timelines() && isDisplay(vm, frame.target))
                vm.timelines()->gotoFrame(frame.target, p.u16() + 1, false);
            break;
        }
        case Op::GoToLabel: {
            Payload p(bytes, payload, next);
            if (vm.timelines() && isDisplay(vm, frame.target))
                vm.timelines()->gotoLabel(frame.target, p.string(), false);
            break;
        }
        case Op::GotoFrame2: {
            Payload p(bytes, payload, next);
            std::uint8_t flags = p.u8();
            int bias = (flags & 0x02) ? p.u16() : 0;
            gotoFrameValue(vm, frame, stack.pop(), flags & 0x01, bias);
            break;
        }
        case Op::WaitForFrame:
        case Op::WaitForFrame2: {
            Payload p(bytes, payload, next);
            Value frameValue;
            std::uint8_t skip;
            if (op == Op::WaitForFrame) {
                frameValue = Value(double(p.u16() + 1));
                skip = p.u8();
            } else {
                skip = p.u8();
                frameValue = stack.pop();
            }
            if (!frameLoaded(vm, frame, frameValue)) {
                // Skip whole actions, not bytes.
                std::uint32_t at = next;
                for (std::uint8_t i = 0; i < skip && at < size; ++i) {
                    if (bytes[at] >= 0x80) {
                        if (at + 3 > size) return {Completion::End, at};
                        at += 3 + std::uint32_t(bytes[at + 1] | (bytes[at + 2] << 8));
                    } else {
                        at += 1;
                    }
                }
                next = at;
            }
            break;
        }
        case Op::SetTarget: {
            Payload p(bytes, payload, next);
            std::string_view path = p.string();
            if (path.empty()) {
                frame.target = frame.originalTarget;
            } else {
                Object* target = resolveTarget(vm, frame, Value(vm.intern(path)));
                frame.target = target ? target : frame.originalTarget;
            }
            break;
        }
        case Op::SetTarget2: {
            Value target = stack.pop();
            if (target.isString() && target.asString()->view().empty()) {
                frame.target = frame.originalTarget;
            } else {
                Object* clip = resolveTarget(vm, frame, target);
                frame.target = clip ? clip : frame.originalTarget;
            }
            break;
        }
        case Op::GetURL: {
            Payload p(bytes, payload, next);
            std::string_view url = p.string();
            std::string_view target = p.string();
            if (vm.timelines()) vm.timelines()->getURL(url, target);
            break;
        }
        case Op::GetURL2: {
            Payload p(bytes, payload, next);
            p.u8(); // method and load flags: loading is not supported, plain navigation is
            Value target = stack.pop();
            Value url = stack.pop();
            std::string urlText = vm.toStdString(url), targetText = vm.toStdString(target);
            if (vm.timelines()) vm.timelines()->getURL(urlText, targetText);
            break;
        }
        case Op::Call: {
            Value frameValue = stack.pop();
            Timelines* timelines = vm.timelines();
            if (!timelines) break;
            Object* clip = isDisplay(vm, frame.target) ? frame.target : nullptr;
            std::string text = vm.toStdString(frameValue);
            std::string_view view = text;
            if (auto colon = view.rfind(':'); colon != std::string_view::npos) {
                clip = resolveTarget(vm, frame, Value(vm.intern(view.substr(0, colon))));
                view = view.substr(colon + 1);
            }
            if (!clip) break;
            double number = stringToNumber(view, vm.swfVersion());
            int target =
                std::isnan(number) ? timelines->frameOfLabel(clip, view) : frameNumberOf(number);
            if (target > 0) timelines->callFrame(clip, target);
            break;
        }
        case Op::GetProperty: {
            Value index = stack.pop();
            Value target = stack.pop();
            Object* clip = resolveTarget(vm, frame, target);
            double n = vm.toNumber(index);
            stack.push(clip && isClipPropertyNumber(n) ? vm.timelines()->getProperty(clip, int(n))
                                                       : Value());
            break;
        }
        case Op::SetProperty: {
            Value value = stack.pop();
            Value index = stack.pop();
            Value target = stack.pop();
            Object* clip = resolveTarget(vm, frame, target);
            double n = vm.toNumber(index);
            if (clip && isClipPropertyNumber(n)) vm.timelines()->setProperty(clip, int(n), value);
            break;
        }
        case Op::CloneSprite: {
            Value depth = stack.pop();
            Value name = stack.pop();
            Object* source = resolveTarget(vm, frame, stack.pop());
            if (source) {
                double d = vm.toNumber(depth);
                vm.timelines()->cloneClip(source, vm.toString(name)->view(),
                                          std::isfinite(d) ? int(d) : 0);
            }
            break;
        }
        case Op::RemoveSprite: {
            Object* clip = resolveTarget(vm, frame, stack.pop());
            if (clip) vm.timelines()->removeClip(clip);
            break;
        }
        case Op::StartDrag: {
            Object* clip = resolveTarget(vm, frame, stack.pop());
            bool lockCenter = booleanOf(vm, stack.pop());
            bool constrain = booleanOf(vm, stack.pop());
            double rect[4];
            if (constrain) {
                rect[3] = numberOf(vm, stack.pop());
                rect[2] = numberOf(vm, stack.pop());
                rect[1] = numberOf(vm, stack.pop());
                rect[0] = numberOf(vm, stack.pop());
            }
            if (clip) vm.timelines()->startDrag(clip, lockCenter, constrain ? rect : nullptr);
            break;
        }
        case Op::EndDrag:
            if (vm.timelines()) vm.timelines()->stopDrag();
            break;

        // --- stack and arithmetic
        case Op::Push:
            if (instruction.pushForm != 0)
                pushRecord(frame, stack, instruction.pushForm, block.pushItems(instruction).data());
            else
                pushValues(frame, stack, block.pushItems(instruction));
            break;
        case Op::Pop:
            stack.pop();
            break;
        case Op::PushDuplicate: {
            Value v = stack.top();
            stack.push(v);
            break;
        }
        case Op::StackSwap: {
            Value a = stack.pop();
            Value b = stack.pop();
            stack.push(a);
            stack.push(b);
            break;
        }
        case Op::Add:
        case Op::Subtract:
        case Op::Multiply:
        case Op::Divide: {
            double a = numberOf(vm, stack.pop());
            double b = numberOf(vm, stack.pop());
            double r = op == Op::Add        ? b + a
                       : op == Op::Subtract ? b - a
                       : op == Op::Multiply ? b * a
                                            : b / a;
            if (op == Op::Divide && a == 0 && version < 5)
                stack.push(Value(vm.intern("#ERROR#")));
            else
                stack.push(Value(r));
            break;
        }
        case Op::Modulo: {
            double a = numberOf(vm, stack.pop());
            double b = numberOf(vm, stack.pop());
            stack.push(Value(remainderOf(b, a)));
            break;
        }
        case Op::Equals:
        case Op::Less: {
            double a = numberOf(vm, stack.pop());
            double b = numberOf(vm, stack.pop());
            stack.push(resultOf(op == Op::Equals ? b == a : b < a, version));
            break;
        }
        case Op::And:
        case Op::Or: {
            bool a = booleanOf(vm, stack.pop());
            bool b = booleanOf(vm, stack.pop());
            stack.push(resultOf(op == Op::And ? (a && b) : (a || b), version));
            break;
        }
        case Op::Not:
            stack.push(resultOf(!booleanOf(vm, stack.pop()), version));
            break;
        case Op::StringEquals:
        case Op::StringLess:
        case Op::StringGreater: {
            StringCell* a = stringOf(vm, stack.pop());
            StringCell* b = stringOf(vm, stack.pop());
            int c = b->view().compare(a->view());
            bool r = op == Op::StringEquals ? c == 0 : op == Op::StringLess ? c < 0 : c > 0;
            stack.push(resultOf(r, version));
            break;
        }
        case Op::StringAdd: {
            StringCell* a = vm.toString(stack.pop());
            StringCell* b = vm.toString(stack.pop());
            stack.push(Value(vm.concat(b, a)));
            break;
        }
        case Op::StringLength:
        case Op::MBStringLength: {
            StringCell* s = vm.toString(stack.pop());
            std::size_t n = s->size();
            if (op == Op::MBStringLength) {
                n = 0;
                for (unsigned char c : s->view())
                    if ((c & 0xC0) != 0x80) ++n;
            }
            stack.push(Value(double(n)));
            break;
        }
        case Op::StringExtract:
        case Op::MBStringExtract: {
            double count = numberOf(vm, stack.pop());
            double index = numberOf(vm, stack.pop());
            std::string text = vm.toStdString(stack.pop());
            if (std::isnan(count) || std::isnan(index)) {
                stack.push(Value(names.empty));
                break;
            }
            // Work in code points for the multibyte form.
            std::vector<std::size_t> starts;
            if (op == Op::MBStringExtract) {
                for (std::size_t i = 0; i < text.size(); ++i)
                    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
            } else {
                for (std::size_t i = 0; i < text.size(); ++i)
                    starts.push_back(i);
            }
            double n = double(starts.size());
            double from = std::max(0.0, std::min(n, std::trunc(index) - 1));
            double take = count < 0 ? n - from : std::min(n - from, std::trunc(count));
            if (take <= 0) {
                stack.push(Value(names.empty));
                break;
            }
            std::size_t b = starts[std::size_t(from)];
            std::size_t e = std::size_t(from + take) < starts.size()
                                ? starts[std::size_t(from + take)]
                                : text.size();
            stack.push(Value(vm.newString(text.substr(b, e - b))));
            break;
        }
        case Op::ToInteger:
            stack.push(Value(toInteger(numberOf(vm, stack.pop()))));
            break;
        case Op::CharToAscii:
        case Op::MBCharToAscii: {
            std::string text = vm.toStdString(stack.pop());
            double code = 0;
            if (!text.empty()) {
                unsigned char c0 = static_cast<unsigned char>(text[0]);
                code = c0;
                if (op == Op::MBCharToAscii && c0 >= 0x80) {
                    std::uint32_t cp = 0;
                    int extra = c0 >= 0xF0 ? 3 : c0 >= 0xE0 ? 2 : 1;
                    cp = c0 & (0x3F >> extra);
                    for (int i = 1; i <= extra && std::size_t(i) < text.size(); ++i)
                        cp = (cp << 6) | (static_cast<unsigned char>(text[std::size_t(i)]) & 0x3F);
                    code = cp;
                }
            }
            stack.push(Value(code));
            break;
        }
        case Op::AsciiToChar:
        case Op::MBAsciiToChar: {
            std::uint32_t code = toUint32(numberOf(vm, stack.pop()));
            std::string text;
            if (op == Op::AsciiToChar || code < 0x80) {
                text.push_back(char(code & 0xFF));
            } else if (code < 0x800) {
                text += char(0xC0 | (code >> 6));
                text += char(0x80 | (code & 0x3F));
            } else {
                code &= 0xFFFF;
                text += char(0xE0 | (code >> 12));
                text += char(0x80 | ((code >> 6) & 0x3F));
                text += char(0x80 | (code & 0x3F));
            }
            stack.push(Value(vm.newString(text)));
            break;
        }
        case Op::RandomNumber: {
            static thread_local std::mt19937 generator{std::random_device{}()};
            double max = toInteger(numberOf(vm, stack.pop()));
            double r =
                max > 0 ? std::floor(std::uniform_real_distribution<double>(0, max)(generator)) : 0;
            stack.push(Value(r));
            break;
        }
        case Op::GetTime:
            stack.push(Value(std::floor(vm.elapsedMilliseconds())));
            break;
        case Op::Trace: {
            Value v = stack.pop();
            vm.traceLine(v.isUndefined() ? std::string_view("undefined") : vm.toString(v)->view());
            break;
        }

        // --- control flow
        case Op::Jump:
            next = instruction.target;
            if (next <= pc && !countLoop(vm, pc - next + 1)) return {Completion::Abort, pc};
            break;
        case Op::If:
            if (booleanOf(vm, stack.pop())) {
                next = instruction.target;
                if (next <= pc && !countLoop(vm, pc - next + 1)) return {Completion::Abort, pc};
            }
            break;

        // --- variables
        case Op::GetVariable:
            getVariableAction(vm, frame, instruction.nameCache);
            break;
        case Op::SetVariable:
            setVariableAction(vm, frame);
            break;
        case Op::DefineLocal:
        case Op::DefineLocal2: {
            Value value = op == Op::DefineLocal ? stack.pop() : Value();
            StringCell* name = stringOf(vm, stack.pop());
            Object* holder = localsOf(vm, frame);
            if (op == Op::DefineLocal2 && vm.hasOwnMember(holder, vm.key(name))) break;
            vm.setMember(holder, name, value);
            break;
        }
        case Op::Delete: {
            StringCell* name = stringOf(vm, stack.pop());
            Object* object = vm.toObject(stack.pop());
            stack.push(Value(object ? vm.deleteMember(object, name) : false));
            break;
        }
        case Op::Delete2: {
            StringCell* name = stringOf(vm, stack.pop());
            Object* holder = findVariableHolder(vm, frame, vm.key(name));
            stack.push(Value(holder ? vm.deleteMember(holder, name) : false));
            break;
        }
        case Op::StoreRegister:
            if (instruction.reg < frame.registers.size())
                frame.registers[instruction.reg] = stack.top();
            break;
        case Op::ConstantPool: {
            Payload p(bytes, payload, next);
            auto* pool = vm.heap().make<ConstantPool>();
            std::uint16_t count = p.u16();
            for (std::uint16_t i = 0; i < count && !p.atEnd(); ++i)
                pool->strings.push_back(vm.intern(p.string()));
            frame.pool = pool;
            break;
        }
        case Op::StrictMode:
            break;

        // --- objects
        case Op::GetMember:
            getMemberAction(vm, frame, *instruction.memberSlot);
            break;
        case Op::SetMember:
            setMemberAction(vm, frame, *instruction.memberSlot);
            break;
        case Op::InitArray:
            initArrayAction(vm, frame);
            break;
        case Op::InitObject:
            initObjectAction(vm, frame);
            break;
        case Op::TypeOf:
            stack.push(Value(vm.typeOf(stack.pop())));
            break;
        case Op::TargetPath: {
            Value v = stack.pop();
            Object* o = v.asObject();
            if (isDisplay(vm, o))
                stack.push(Value(vm.newString(vm.timelines()->targetPath(o, false))));
            else
                stack.push(Value());
            break;
        }
        case Op::Enumerate:
        case Op::Enumerate2: {
            Value v = stack.pop();
            Object* object = nullptr;
            if (op == Op::Enumerate)
                object = getVariable(vm, frame, vm.toString(v)).asObject();
            else
                object = v.asObject();
            stack.push(Value::null());
            // The loop pops names from the top: the newest property comes out first.
            if (object) {
                std::vector<StringCell*> names = vm.enumerate(object);
                for (auto it = names.rbegin(); it != names.rend(); ++it)
                    stack.push(Value(*it));
            }
            break;
        }
        case Op::Equals2: {
            Value a = stack.pop();
            Value b = stack.pop();
            stack.push(Value(a.isNumber() && b.isNumber() ? b.asNumber() == a.asNumber()
                                                          : vm.looseEquals(b, a)));
            break;
        }
        case Op::StrictEquals: {
            Value a = stack.pop();
            Value b = stack.pop();
            stack.push(Value(vm.strictEquals(b, a)));
            break;
        }
        case Op::Less2: {
            Value a = stack.pop();
            Value b = stack.pop();
            Value r = lessThan(vm, b, a);
            stack.push(r.isUndefined() ? Value() : r);
            break;
        }
        case Op::Greater: {
            Value a = stack.pop();
            Value b = stack.pop();
            Value r = lessThan(vm, a, b);
            stack.push(r.isUndefined() ? Value() : r);
            break;
        }
        case Op::Add2: {
            Value a = stack.pop();
            Value b = stack.pop();
            stack.push(a.isNumber() && b.isNumber() ? Value(b.asNumber() + a.asNumber())
                                                    : vm.add(b, a));
            break;
        }
        case Op::ToNumber:
            stack.push(Value(numberOf(vm, stack.pop())));
            break;
        case Op::ToString:
            stack.push(Value(stringOf(vm, stack.pop())));
            break;
        case Op::Increment:
            stack.push(Value(numberOf(vm, stack.pop()) + 1));
            break;
        case Op::Decrement:
            stack.push(Value(numberOf(vm, stack.pop()) - 1));
            break;
        case Op::BitAnd:
        case Op::BitOr:
        case Op::BitXor: {
            std::int32_t a = toInt32(numberOf(vm, stack.pop()));
            std::int32_t b = toInt32(numberOf(vm, stack.pop()));
            std::int32_t r = op == Op::BitAnd ? (a & b) : op == Op::BitOr ? (a | b) : (a ^ b);
            stack.push(Value(double(r)));
            break;
        }
        case Op::BitLShift:
        case Op::BitRShift:
        case Op::BitURShift: {
            std::uint32_t count = toUint32(numberOf(vm, stack.pop())) & 31;
            double value = numberOf(vm, stack.pop());
            double r;
            if (op == Op::BitLShift)
                r = double(std::int32_t(toUint32(value) << count));
            else if (op == Op::BitRShift)
                r = double(toInt32(value) >> count);
            else
                r = double(toUint32(value) >> count);
            stack.push(Value(r));
            break;
        }
        case Op::InstanceOf: {
            Value ctor = stack.pop();
            Value object = stack.pop();
            Object* o = object.asObject();
            Object* c = ctor.asObject();
            stack.push(Value(o && c && vm.instanceOf(o, c)));
            break;
        }
        case Op::CastOp: {
            Value object = stack.pop();
            Value ctor = stack.pop();
            Object* o = object.asObject();
            Object* c = ctor.asObject();
            stack.push(o && c && vm.instanceOf(o, c) ? object : Value::null());
            break;
        }
        case Op::ImplementsOp: {
            Object* ctor = stack.pop().asObject();
            std::vector<Value> interfaces = popArgs(vm, stack);
            if (!ctor) break;
            Value proto = vm.getMember(ctor, names.prototype);
            if (Object* p = proto.asObject()) {
                p->interfaces().clear();
                for (const Value& i : interfaces)
                    if (Object* io = i.asObject()) p->interfaces().push_back(io);
            }
            break;
        }
        case Op::Extends: {
            Object* superClass = stack.pop().asObject();
            Object* subClass = stack.pop().asObject();
            if (!superClass || !subClass) break;
            Object* superProto = vm.getMember(superClass, names.prototype).asObject();
            Object* proto = vm.newObject();
            proto->setProto(superProto);
            vm.defineOwn(proto, "__constructor__", Value(superClass), DontEnum);
            vm.setMember(subClass, names.prototype, Value(proto));
            break;
        }
        case Op::NewObject:
        case Op::NewMethod:
            newObjectAction(vm, frame, op, instruction.nameCache);
            break;
        case Op::CallFunction:
            callFunctionAction(vm, frame, instruction.nameCache);
            break;
        case Op::CallMethod:
            callMethodAction(vm, frame);
            break;
        case Op::Return: {
            Value result = stack.pop();
            if (!inTry) {
                frame.returnValue = result;
                return {Completion::Return, next};
            }
            Raised r = raiseReturn(frame, base, result, next);
            if (!r.goesOn) return r.completion;
            pc = next;
            continue;
        }
        case Op::DefineFunction:
        case Op::DefineFunction2:
            next = defineFunctionAction(vm, frame, instruction, pc);
            break;
        case Op::With: {
            Payload p(bytes, payload, next);
            std::uint16_t size16 = p.u16();
            std::uint32_t bodyEnd = std::min<std::uint32_t>(next + size16, size);
            Object* object = vm.toObject(stack.pop());
            int limit = version >= 6 ? 16 : 8;
            if (!object || frame.withDepth >= limit) {
                next = bodyEnd;
                break;
            }
            Scope* saved = frame.scope;
            frame.scope = vm.heap().make<Scope>(object, saved);
            ++frame.withDepth;
            Completion c = execute(vm, frame, next, bodyEnd);
            --frame.withDepth;
            frame.scope = saved;
            if (c.kind == Completion::Return) {
                // Handlers of this loop still see a return out of the body.
                Raised r = raiseReturn(frame, base, frame.returnValue, next);
                if (!r.goesOn) return r.completion;
                pc = next;
                continue;
            }
            if (c.kind == Completion::Throw) {
                Raised r = raiseException(vm, frame, base, vm.takeException(),
                                          ExceptionSource::ThrowAction, next);
                if (!r.goesOn) return r.completion;
                pc = next;
                continue;
            }
            if (c.kind != Completion::Normal) return c;
            next = c.exitPc;
            break;
        }
        case Op::Try: {
            Payload p(bytes, payload, next);
            frame.handlers.push_back(readTry(vm, p, next, size));
            inTry = true;
            break;
        }
        case Op::Throw: {
            Value thrown = stack.pop();
            Raised r = raiseException(vm, frame, base, thrown, ExceptionSource::ThrowAction, next);
            if (!r.goesOn) return r.completion;
            pc = next;
            continue;
        }
        default:
            break; // unknown actions are skipped by their length
        }

        if (vm.unwinding()) {
            if (auto c = unwound(pc, next)) return *c;
        }
        pc = next;
    }
}

} // namespace

Completion execute(Machine& vm, Frame& frame, std::uint32_t begin, std::uint32_t end) {
    NestedBlock nested(vm);
    if (nested.tooDeep()) {
        vm.abort("Error: a script nested its blocks too deeply and was stopped.");
        return {Completion::Abort, begin};
    }
    DecodedBlock& block = decodedBlock(vm, *frame.code);
    if (!countLoop(vm, 1)) return {Completion::Abort, begin};
    end = std::min(end, std::uint32_t(frame.code->bytes.size()));
    // pc is inside [begin, end) when pc - begin < length, wrapping below begin.
    const std::uint32_t length = end > begin ? end - begin : 0;
    const Stop stop = runStraight(vm, frame, block, begin, begin, length, frame.code->swfVersion);
    if (stop.kind == Stop::Done) return {Completion::Kind(stop.done), stop.pc};
    return runGeneral(vm, frame, block, begin, length, stop);
}

} // namespace avm1
