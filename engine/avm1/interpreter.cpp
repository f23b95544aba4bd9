#include "engine/avm1/interpreter.h"

#include "base/text.h"
#include "engine/avm1/timelines.h"
#include "swf/action_table.h"
#include "swf/clip_properties.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace avm1 {

namespace {

using Op = swf::ActionCode;

// Reads an action's payload; every read is bounded by the payload's end and yields zero past it,
// noting that the payload was too short.
class Payload {
public:
    Payload(const std::uint8_t* data, std::uint32_t begin, std::uint32_t end)
        : m_data(data)
        , m_pos(begin)
        , m_end(end) {}
    bool atEnd() const { return m_pos >= m_end; }
    bool overran() const { return m_overran; }
    std::uint32_t position() const { return m_pos; }
    std::uint8_t u8() {
        if (m_pos < m_end) return m_data[m_pos++];
        m_overran = true;
        return 0;
    }
    std::uint16_t u16() {
        std::uint16_t lo = u8();
        return std::uint16_t(lo | (u8() << 8));
    }
    std::uint32_t u32() {
        std::uint32_t v = u16();
        return v | (std::uint32_t(u16()) << 16);
    }
    std::string_view string() {
        std::uint32_t start = m_pos;
        while (m_pos < m_end && m_data[m_pos] != 0)
            ++m_pos;
        std::string_view text(reinterpret_cast<const char*>(m_data) + start, m_pos - start);
        if (m_pos < m_end)
            ++m_pos;
        else
            m_overran = true; // no terminator inside the payload
        return text;
    }

private:
    const std::uint8_t* m_data;
    std::uint32_t m_pos;
    std::uint32_t m_end;
    bool m_overran = false;
};

// Whether the payload holds everything the action's layout asks for. The player stops the whole
// action list at an action it cannot decode: data or strings running past the record (a Push is
// checked as its values are read, see pushValues). Codes outside the action set are skipped by
// their length.
bool decodes(std::uint8_t op, Payload p) {
    using Layout = swf::ActionOperands;
    std::optional<swf::ActionInfo> info = swf::actionInfo(op);
    if (!info) return true;
    switch (info->operands) {
    case Layout::None:
        break;
    case Layout::Frame:
    case Layout::Branch:
    case Layout::With:
        p.u16();
        break;
    case Layout::GetUrl:
        p.string();
        p.string();
        break;
    case Layout::WaitForFrame:
        p.u16();
        p.u8();
        break;
    case Layout::String:
        p.string();
        break;
    case Layout::SkipCount:
    case Layout::GetUrl2:
    case Layout::Register:
    case Layout::Byte:
        p.u8();
        break;
    case Layout::GotoFrame2:
        if (p.u8() & 0x02) p.u16();
        break;
    case Layout::Push:
        break; // checked while its values are pushed (pushValues)
    case Layout::ConstantPool: {
        std::uint16_t count = p.u16();
        for (std::uint16_t i = 0; i < count && !p.overran(); ++i)
            p.string();
        break;
    }
    case Layout::DefineFunction:
    case Layout::DefineFunction2: {
        bool second = info->operands == Layout::DefineFunction2;
        p.string();
        std::uint16_t count = p.u16();
        if (second) {
            p.u8();
            p.u16();
        }
        for (std::uint16_t i = 0; i < count && !p.overran(); ++i) {
            if (second) p.u8();
            p.string();
        }
        p.u16();
        break;
    }
    case Layout::Try: {
        std::uint8_t flags = p.u8();
        p.u16();
        p.u16();
        p.u16();
        if (flags & 0x04)
            p.u8();
        else
            p.string();
        break;
    }
    }
    return !p.overran();
}

// The operand stack of one frame: pops below the frame's base give undefined, as the player
// does with a short stack.
class Stack {
public:
    Stack(std::vector<Value>& values, std::size_t base)
        : m_values(values)
        , m_base(base) {}
    void push(const Value& v) { m_values.push_back(v); }
    Value pop() {
        if (m_values.size() <= m_base) return Value();
        Value v = m_values.back();
        m_values.pop_back();
        return v;
    }
    Value& top() {
        if (m_values.size() <= m_base) m_values.push_back(Value());
        return m_values.back();
    }
    std::size_t size() const { return m_values.size() - m_base; }
    // Drops what was pushed above `size` (counted from this frame's base).
    void truncate(std::size_t size) { m_values.resize(m_base + size); }

private:
    std::vector<Value>& m_values;
    std::size_t m_base;
};

bool isDisplay(Machine& vm, Object* o) {
    return o && vm.timelines() && vm.timelines()->isDisplayObject(o);
}

Object* parentOf(Machine& vm, Object* clip) {
    return isDisplay(vm, clip) ? vm.timelines()->parentOf(clip) : nullptr;
}

// A count popped from the stack, bounded by what the stack holds.
std::size_t popCount(Machine& vm, Stack& stack) {
    double n = vm.toNumber(stack.pop());
    if (!(n > 0)) return 0;
    return std::size_t(std::min<double>(n, double(stack.size())));
}

std::vector<Value> popArgs(Machine& vm, Stack& stack) {
    std::size_t count = popCount(vm, stack);
    std::vector<Value> args(count);
    for (std::size_t i = 0; i < count; ++i)
        args[i] = stack.pop();
    return args;
}

Value resultOf(bool b, int version) {
    return version <= 4 ? Value(b ? 1.0 : 0.0) : Value(b);
}

// Finds where a name lives along the frame's scope chain; null if nowhere.
Object* findVariableHolder(Machine& vm, Frame& frame, StringCell* name) {
    for (Scope* s = frame.scope; s; s = s->parent)
        if (vm.hasMember(s->object, name)) return s->object;
    if (!frame.isFunction() && frame.target && vm.hasMember(frame.target, name))
        return frame.target;
    if (vm.hasMember(vm.global(), name)) return vm.global();
    return nullptr;
}

// The number of GetProperty / SetProperty comes as any number; a fraction truncates to the
// property below it, and nothing past the last property is reached.
bool isClipPropertyNumber(double n) {
    return n >= 0 && n <= swf::kClipPropertyCount - 1;
}

// Names that resolve without a property behind them.
bool specialVariable(Machine& vm, Frame& frame, std::string_view name, Value& out) {
    auto is = [&](std::string_view keyword) {
        return vm.caseSensitive() ? name == keyword : base::equalsIgnoringCase(name, keyword);
    };
    if (is("this")) {
        out = frame.isFunction() ? frame.thisValue : Value(frame.target);
        return true;
    }
    if (is("_global") && vm.swfVersion() >= 6) {
        out = Value(vm.global());
        return true;
    }
    if (is("_root")) {
        out = Value(vm.rootOf(frame.target));
        return true;
    }
    if (is("_parent")) {
        Object* parent = parentOf(vm, frame.target);
        out = parent ? Value(parent) : Value();
        return true;
    }
    if (name.size() > 6 && (vm.caseSensitive() ? name.starts_with("_level")
                                               : base::startsWithIgnoringCase(name, "_level"))) {
        int level = 0;
        for (char c : name.substr(6)) {
            if (c < '0' || c > '9') return false;
            level = level * 10 + (c - '0');
            if (level > 0xFFFF) return false;
        }
        Object* clip = vm.timelines() ? vm.timelines()->level(level) : nullptr;
        out = clip ? Value(clip) : Value();
        return true;
    }
    return false;
}

Value lookupVariable(Machine& vm, Frame& frame, StringCell* name) {
    StringCell* key = vm.key(name);
    for (Scope* s = frame.scope; s; s = s->parent)
        if (vm.hasMember(s->object, key)) return vm.getMember(s->object, key);
    if (!frame.isFunction() && frame.target && vm.hasMember(frame.target, key))
        return vm.getMember(frame.target, key);
    Value special;
    if (specialVariable(vm, frame, name->view(), special)) return special;
    if (vm.hasMember(vm.global(), key)) return vm.getMember(vm.global(), key);
    return Value();
}

// Splits "path:var" or "path.var" into its parts; false for a plain name.
bool splitVariablePath(std::string_view text, std::string_view& path, std::string_view& var) {
    std::size_t colon = text.rfind(':');
    if (colon != std::string_view::npos) {
        path = text.substr(0, colon);
        var = text.substr(colon + 1);
        return true;
    }
    std::size_t dot = text.rfind('.');
    std::size_t slash = text.find('/');
    if (dot != std::string_view::npos && dot > 0 && dot + 1 < text.size()) {
        path = text.substr(0, dot);
        var = text.substr(dot + 1);
        return true;
    }
    if (slash != std::string_view::npos) {
        path = text;
        var = {};
        return true;
    }
    return false;
}

} // namespace

Value resolvePath(Machine& vm, Frame& frame, std::string_view path) {
    if (path.empty()) return Value(frame.target);
    Value current;
    bool started = false;
    char separator = path.find('/') != std::string_view::npos ? '/' : '.';
    if (path[0] == '/') {
        current = Value(vm.rootOf(frame.target));
        started = true;
        path.remove_prefix(1);
    }
    while (!path.empty()) {
        std::size_t cut = path.find(separator);
        std::string_view segment = path.substr(0, cut);
        path = cut == std::string_view::npos ? std::string_view() : path.substr(cut + 1);
        if (segment.empty()) continue;
        if (!started) {
            started = true;
            if (segment == "..") {
                Object* parent = parentOf(vm, frame.target);
                current = parent ? Value(parent) : Value();
            } else if (!specialVariable(vm, frame, segment, current)) {
                StringCell* name = vm.intern(segment);
                Object* child = isDisplay(vm, frame.target)
                                    ? vm.timelines()->childNamed(frame.target, segment)
                                    : nullptr;
                current = child ? Value(child) : lookupVariable(vm, frame, name);
            }
        } else {
            Object* object = current.asObject();
            if (!object) return Value();
            if (segment == ".." || segment == "_parent") {
                Object* parent = parentOf(vm, object);
                current = parent ? Value(parent) : Value();
            } else {
                current = vm.getMember(object, vm.intern(segment));
            }
        }
        if (vm.unwinding()) return Value();
        if (current.isNullish()) return Value();
    }
    return current;
}

Object* resolveTarget(Machine& vm, Frame& frame, const Value& target) {
    if (target.isObject()) return isDisplay(vm, target.asObject()) ? target.asObject() : nullptr;
    if (target.isNullish()) return nullptr;
    Value found = resolvePath(vm, frame, vm.toString(target)->view());
    Object* object = found.asObject();
    return isDisplay(vm, object) ? object : nullptr;
}

Value getVariable(Machine& vm, Frame& frame, StringCell* name) {
    std::string_view path, var;
    if (splitVariablePath(name->view(), path, var)) {
        Value holder = resolvePath(vm, frame, path);
        if (var.empty()) return holder;
        Object* object = holder.asObject();
        return object ? vm.getMember(object, vm.intern(var)) : Value();
    }
    return lookupVariable(vm, frame, name);
}

void setVariable(Machine& vm, Frame& frame, StringCell* name, const Value& value) {
    std::string_view path, var;
    if (splitVariablePath(name->view(), path, var)) {
        if (var.empty()) return;
        Object* object = resolvePath(vm, frame, path).asObject();
        if (object) vm.setMember(object, vm.intern(var), value);
        return;
    }
    StringCell* key = vm.key(name);
    Object* fallback = frame.target;
    for (Scope* s = frame.scope; s; s = s->parent) {
        if (vm.hasMember(s->object, key)) {
            vm.setMember(s->object, name, value);
            return;
        }
        fallback = s->object;
    }
    if (!frame.isFunction()) fallback = frame.target;
    if (!fallback) fallback = vm.global();
    vm.setMember(fallback, name, value);
}

namespace {

FunctionObject* defineFunction(Machine& vm, Frame& frame, Payload& p, bool version2,
                               std::uint32_t bodyBegin, std::uint32_t& bodyEnd) {
    FunctionObject::Script script;
    std::string_view name = p.string();
    std::uint16_t count = p.u16();
    if (version2) {
        script.registerCount = p.u8();
        script.flags = p.u16();
    }
    for (std::uint16_t i = 0; i < count && !p.atEnd(); ++i) {
        std::uint8_t reg = version2 ? p.u8() : 0;
        script.parameters.push_back({vm.intern(p.string()), reg});
    }
    std::uint16_t codeSize = p.u16();
    bodyEnd =
        std::min<std::uint32_t>(bodyBegin + codeSize, std::uint32_t(frame.code->bytes.size()));
    script.code = frame.code;
    script.begin = bodyBegin;
    script.end = bodyEnd;
    script.name = vm.intern(name);
    script.isFunction2 = version2;
    script.pool = frame.pool;
    script.target = frame.target;
    // Closures see the chain they were made in; top-level code adds its timeline.
    script.scope =
        frame.isFunction() ? frame.scope : vm.heap().make<Scope>(frame.target, frame.scope);
    return vm.newScriptFunction(std::move(script));
}

// Pushes every value of a Push record. A record that cannot be decoded (a value type the format
// does not have, or data running past the record) pushes nothing and answers false: the action
// list stops there, as for any action that cannot be decoded. Push is the most frequent action,
// so it is checked while it is read rather than by a separate pass.
bool pushValues(Machine& vm, Frame& frame, Stack& stack, Payload p) {
    const std::size_t before = stack.size();
    while (!p.atEnd()) {
        std::uint8_t type = p.u8();
        switch (type) {
        case 0:
            stack.push(Value(vm.intern(p.string())));
            break;
        case 1: {
            std::uint32_t bits = p.u32();
            float f;
            std::memcpy(&f, &bits, 4);
            stack.push(Value(double(f)));
            break;
        }
        case 2:
            stack.push(Value::null());
            break;
        case 3:
            stack.push(Value());
            break;
        case 4: {
            std::uint8_t reg = p.u8();
            stack.push(reg < frame.registers.size() ? frame.registers[reg] : Value());
            break;
        }
        case 5:
            stack.push(Value(p.u8() != 0));
            break;
        case 6: {
            std::uint64_t high = p.u32();
            std::uint64_t low = p.u32();
            std::uint64_t bits = (high << 32) | low;
            double d;
            std::memcpy(&d, &bits, 8);
            stack.push(Value(d));
            break;
        }
        case 7:
            stack.push(Value(double(std::int32_t(p.u32()))));
            break;
        case 8:
        case 9: {
            std::uint16_t index = type == 8 ? p.u8() : p.u16();
            // A constant outside the pool, or before any pool, is undefined.
            if (frame.pool && index < frame.pool->strings.size())
                stack.push(Value(frame.pool->strings[index]));
            else
                stack.push(Value());
            break;
        }
        default:
            stack.truncate(before);
            return false;
        }
    }
    if (p.overran()) {
        stack.truncate(before);
        return false;
    }
    return true;
}

// A member read by a script. An object that defines `__resolve` answers for the members it lacks:
// the function gets the name and its result stands for the member (libraries build proxies on it).
Value getScriptMember(Machine& vm, const Value& object, StringCell* name) {
    Value found = vm.getMember(object, name);
    Object* o = object.asObject();
    if (!found.isUndefined() || !o || vm.unwinding()) return found;
    StringCell* resolveName = vm.names().resolve;
    if (vm.key(name) == vm.key(resolveName) || vm.hasMember(o, name)) return found;
    Value resolver = vm.getMember(o, resolveName);
    if (vm.unwinding() || !dynamic_cast<FunctionObject*>(resolver.asObject())) return found;
    Value args[1] = {Value(name)};
    return vm.call(resolver, object, args);
}

// Calls `object[name](args)`, or `object(args)` when the name is empty.
Value callMethod(Machine& vm, Frame& frame, const Value& objectValue, const Value& nameValue,
                 std::span<const Value> args) {
    (void)frame;
    bool noName =
        nameValue.isUndefined() || (nameValue.isString() && nameValue.asString()->view().empty());
    Object* object = objectValue.asObject();
    if (auto* super = dynamic_cast<SuperObject*>(object)) {
        if (noName) {
            // super(...): the constructor of the class above.
            Value ctor = vm.getMember(super->home, vm.names().constructorSlot);
            return vm.constructSuper(ctor, super->thisValue, args);
        }
        StringCell* name = vm.toString(nameValue);
        StringCell* key = vm.key(name);
        // The method's home is the prototype it is found on above the current one.
        Object* home = object->proto();
        for (int depth = 0; home && depth < 256 && !home->findOwn(key); ++depth)
            home = home->proto();
        Value method = vm.getMember(object, name);
        vm.setNextHome(home);
        return vm.call(method, super->thisValue, args);
    }
    if (noName) return vm.call(objectValue, Value(), args);
    StringCell* name = vm.toString(nameValue);
    if (vm.unwinding()) return Value();
    Value method = getScriptMember(vm, objectValue, name);
    if (vm.unwinding()) return Value();
    if (Object* o = objectValue.asObject()) vm.setNextHome(vm.holderOf(o, name));
    return vm.call(method, objectValue.isObject() ? objectValue : Value(vm.toObject(objectValue)),
                   args);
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
                Object* holder = frame.activation ? frame.activation : frame.target;
                vm.setMember(holder ? holder : vm.global(), h.catchName, value);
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

} // namespace

Completion execute(Machine& vm, Frame& frame, std::uint32_t begin, std::uint32_t end) {
    NestedBlock nested(vm);
    if (nested.tooDeep()) {
        vm.abort("Error: a script nested its blocks too deeply and was stopped.");
        return {Completion::Abort, begin};
    }
    const std::uint8_t* bytes = frame.code->bytes.data();
    const std::uint32_t size = std::uint32_t(frame.code->bytes.size());
    const int version = frame.code->swfVersion;
    const Names& names = vm.names();
    Stack stack(vm.stack(), frame.stackBase);
    std::uint64_t& instructions = vm.instructionCount();
    const std::uint64_t& checkMark = vm.checkMark();
    end = std::min(end, size);
    HandlerScope handlers(frame);
    const std::size_t base = handlers.base();

    std::uint32_t pc = begin;
    for (;;) {
        if (frame.handlers.size() > base) {
            Raised r = leaveHandlers(vm, frame, base, pc);
            if (!r.goesOn) return r.completion;
        }
        if (pc < begin || pc >= end) return {pc >= size ? Completion::End : Completion::Normal, pc};
        if (++instructions >= checkMark) {
            vm.checkBudget();
            if (vm.aborted()) return {Completion::Abort, pc};
        }
        const std::uint8_t op = bytes[pc];
        std::uint32_t payload = pc + 1, length = 0;
        if (op >= 0x80) {
            if (pc + 3 > size) return {Completion::End, pc};
            length = std::uint32_t(bytes[pc + 1] | (bytes[pc + 2] << 8));
            payload = pc + 3;
        }
        std::uint32_t next = payload + length;
        if (next > size) return {Completion::End, pc};
        Payload p(bytes, payload, next);
        if (op >= 0x80 && op != std::uint8_t(Op::Push) && !decodes(op, p))
            return {Completion::End, pc};

        switch (static_cast<Op>(op)) {
        case Op::End:
            return {Completion::End, pc};

        // --- timeline control
        case Op::NextFrame:
        case Op::PreviousFrame:
            if (vm.timelines() && isDisplay(vm, frame.target)) {
                int current = vm.timelines()->currentFrame(frame.target);
                vm.timelines()->gotoFrame(frame.target, current + (op == 0x04 ? 1 : -1), false);
            }
            break;
        case Op::Play:
        case Op::Stop:
            if (vm.timelines() && isDisplay(vm, frame.target))
                vm.timelines()->play(frame.target, op == 0x06);
            break;
        case Op::ToggleQuality:
            if (vm.timelines()) vm.timelines()->toggleQuality();
            break;
        case Op::StopSounds:
            if (vm.timelines()) vm.timelines()->stopSounds();
            break;
        case Op::GotoFrame:
            if (vm.timelines() && isDisplay(vm, frame.target))
                vm.timelines()->gotoFrame(frame.target, p.u16() + 1, false);
            break;
        case Op::GoToLabel:
            if (vm.timelines() && isDisplay(vm, frame.target))
                vm.timelines()->gotoLabel(frame.target, p.string(), false);
            break;
        case Op::GotoFrame2: {
            std::uint8_t flags = p.u8();
            int bias = (flags & 0x02) ? p.u16() : 0;
            gotoFrameValue(vm, frame, stack.pop(), flags & 0x01, bias);
            break;
        }
        case Op::WaitForFrame:
        case Op::WaitForFrame2: {
            Value frameValue;
            std::uint8_t skip;
            if (op == 0x8A) {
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
            std::string_view url = p.string();
            std::string_view target = p.string();
            if (vm.timelines()) vm.timelines()->getURL(url, target);
            break;
        }
        case Op::GetURL2: {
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
            bool lockCenter = vm.toBoolean(stack.pop());
            bool constrain = vm.toBoolean(stack.pop());
            double rect[4];
            if (constrain) {
                rect[3] = vm.toNumber(stack.pop());
                rect[2] = vm.toNumber(stack.pop());
                rect[1] = vm.toNumber(stack.pop());
                rect[0] = vm.toNumber(stack.pop());
            }
            if (clip) vm.timelines()->startDrag(clip, lockCenter, constrain ? rect : nullptr);
            break;
        }
        case Op::EndDrag:
            if (vm.timelines()) vm.timelines()->stopDrag();
            break;

        // --- stack and arithmetic
        case Op::Push:
            if (!pushValues(vm, frame, stack, p)) return {Completion::End, pc};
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
            double a = vm.toNumber(stack.pop());
            double b = vm.toNumber(stack.pop());
            double r = op == 0x0A ? b + a : op == 0x0B ? b - a : op == 0x0C ? b * a : b / a;
            if (op == 0x0D && a == 0 && version < 5)
                stack.push(Value(vm.intern("#ERROR#")));
            else
                stack.push(Value(r));
            break;
        }
        case Op::Modulo: {
            double a = vm.toNumber(stack.pop());
            double b = vm.toNumber(stack.pop());
            stack.push(Value(std::fmod(b, a)));
            break;
        }
        case Op::Equals:
        case Op::Less: {
            double a = vm.toNumber(stack.pop());
            double b = vm.toNumber(stack.pop());
            stack.push(resultOf(op == 0x0E ? b == a : b < a, version));
            break;
        }
        case Op::And:
        case Op::Or: {
            bool a = vm.toBoolean(stack.pop());
            bool b = vm.toBoolean(stack.pop());
            stack.push(resultOf(op == 0x10 ? (a && b) : (a || b), version));
            break;
        }
        case Op::Not:
            stack.push(resultOf(!vm.toBoolean(stack.pop()), version));
            break;
        case Op::StringEquals:
        case Op::StringLess:
        case Op::StringGreater: {
            StringCell* a = vm.toString(stack.pop());
            StringCell* b = vm.toString(stack.pop());
            int c = b->view().compare(a->view());
            bool r = op == 0x13 ? c == 0 : op == 0x29 ? c < 0 : c > 0;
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
            if (op == 0x31) {
                n = 0;
                for (unsigned char c : s->view())
                    if ((c & 0xC0) != 0x80) ++n;
            }
            stack.push(Value(double(n)));
            break;
        }
        case Op::StringExtract:
        case Op::MBStringExtract: {
            double count = vm.toNumber(stack.pop());
            double index = vm.toNumber(stack.pop());
            std::string text = vm.toStdString(stack.pop());
            if (std::isnan(count) || std::isnan(index)) {
                stack.push(Value(names.empty));
                break;
            }
            // Work in code points for the multibyte form.
            std::vector<std::size_t> starts;
            if (op == 0x35) {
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
            stack.push(Value(toInteger(vm.toNumber(stack.pop()))));
            break;
        case Op::CharToAscii:
        case Op::MBCharToAscii: {
            std::string text = vm.toStdString(stack.pop());
            double code = 0;
            if (!text.empty()) {
                unsigned char c0 = static_cast<unsigned char>(text[0]);
                code = c0;
                if (op == 0x36 && c0 >= 0x80) {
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
            std::uint32_t code = toUint32(vm.toNumber(stack.pop()));
            std::string text;
            if (op == 0x33 || code < 0x80) {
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
            double max = toInteger(vm.toNumber(stack.pop()));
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
        case Op::Jump: {
            std::int16_t offset = std::int16_t(p.u16());
            next = std::uint32_t(std::int64_t(next) + offset);
            break;
        }
        case Op::If: {
            std::int16_t offset = std::int16_t(p.u16());
            if (vm.toBoolean(stack.pop())) next = std::uint32_t(std::int64_t(next) + offset);
            break;
        }

        // --- variables
        case Op::GetVariable: {
            StringCell* name = vm.toString(stack.pop());
            stack.push(getVariable(vm, frame, name));
            break;
        }
        case Op::SetVariable: {
            Value value = stack.pop();
            StringCell* name = vm.toString(stack.pop());
            setVariable(vm, frame, name, value);
            break;
        }
        case Op::DefineLocal:
        case Op::DefineLocal2: {
            Value value = op == 0x3C ? stack.pop() : Value();
            StringCell* name = vm.toString(stack.pop());
            Object* holder = frame.activation ? frame.activation : frame.target;
            if (!holder) holder = vm.global();
            if (op == 0x41 && vm.hasOwnMember(holder, vm.key(name))) break;
            vm.setMember(holder, name, value);
            break;
        }
        case Op::Delete: {
            StringCell* name = vm.toString(stack.pop());
            Object* object = vm.toObject(stack.pop());
            stack.push(Value(object ? vm.deleteMember(object, name) : false));
            break;
        }
        case Op::Delete2: {
            StringCell* name = vm.toString(stack.pop());
            Object* holder = findVariableHolder(vm, frame, vm.key(name));
            stack.push(Value(holder ? vm.deleteMember(holder, name) : false));
            break;
        }
        case Op::StoreRegister: {
            std::uint8_t reg = p.u8();
            if (reg < frame.registers.size()) frame.registers[reg] = stack.top();
            break;
        }
        case Op::ConstantPool: {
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
        case Op::GetMember: {
            Value name = stack.pop();
            Value object = stack.pop();
            StringCell* key = vm.toString(name);
            stack.push(getScriptMember(vm, object, key));
            break;
        }
        case Op::SetMember: {
            Value value = stack.pop();
            Value name = stack.pop();
            Value object = stack.pop();
            StringCell* key = vm.toString(name);
            if (Object* o = object.asObject()) vm.setMember(o, key, value);
            break;
        }
        case Op::InitArray: {
            std::vector<Value> elements = popArgs(vm, stack);
            stack.push(Value(vm.newArray(std::move(elements))));
            break;
        }
        case Op::InitObject: {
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
            break;
        }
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
            if (op == 0x46)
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
            stack.push(Value(vm.looseEquals(b, a)));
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
            Value r = vm.lessThan(b, a);
            stack.push(r.isUndefined() ? Value() : r);
            break;
        }
        case Op::Greater: {
            Value a = stack.pop();
            Value b = stack.pop();
            Value r = vm.lessThan(a, b);
            stack.push(r.isUndefined() ? Value() : r);
            break;
        }
        case Op::Add2: {
            Value a = stack.pop();
            Value b = stack.pop();
            stack.push(vm.add(b, a));
            break;
        }
        case Op::ToNumber:
            stack.push(Value(vm.toNumber(stack.pop())));
            break;
        case Op::ToString:
            stack.push(Value(vm.toString(stack.pop())));
            break;
        case Op::Increment:
            stack.push(Value(vm.toNumber(stack.pop()) + 1));
            break;
        case Op::Decrement:
            stack.push(Value(vm.toNumber(stack.pop()) - 1));
            break;
        case Op::BitAnd:
        case Op::BitOr:
        case Op::BitXor: {
            std::int32_t a = toInt32(vm.toNumber(stack.pop()));
            std::int32_t b = toInt32(vm.toNumber(stack.pop()));
            std::int32_t r = op == 0x60 ? (a & b) : op == 0x61 ? (a | b) : (a ^ b);
            stack.push(Value(double(r)));
            break;
        }
        case Op::BitLShift:
        case Op::BitRShift:
        case Op::BitURShift: {
            std::uint32_t count = toUint32(vm.toNumber(stack.pop())) & 31;
            double value = vm.toNumber(stack.pop());
            double r;
            if (op == 0x63)
                r = double(std::int32_t(toUint32(value) << count));
            else if (op == 0x64)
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
        case Op::NewMethod: {
            Value name = stack.pop();
            Value ctor;
            if (op == 0x53) {
                Value object = stack.pop();
                bool noName =
                    name.isUndefined() || (name.isString() && name.asString()->view().empty());
                ctor = noName ? object : vm.getMember(object, vm.toString(name));
            } else {
                ctor = getVariable(vm, frame, vm.toString(name));
            }
            std::vector<Value> args = popArgs(vm, stack);
            if (vm.unwinding()) break;
            stack.push(vm.construct(ctor, args));
            break;
        }
        case Op::CallFunction: {
            Value name = stack.pop();
            std::vector<Value> args = popArgs(vm, stack);
            StringCell* nameText = vm.toString(name);
            Value function = getVariable(vm, frame, nameText);
            Value result;
            if (nameText == names.superName ||
                (!vm.caseSensitive() && vm.key(nameText) == vm.key(names.superName))) {
                if (dynamic_cast<SuperObject*>(function.asObject()))
                    result = callMethod(vm, frame, function, Value(), args);
            } else {
                // A function found on a timeline or a with-object runs with that object as
                // `this`; one found among locals or globals has none.
                Value thisValue;
                if (Object* holder = findVariableHolder(vm, frame, vm.key(nameText));
                    holder && holder != vm.global() && holder->kind() != ObjectKind::Activation)
                    thisValue = Value(holder);
                result = vm.call(function, thisValue, args);
            }
            stack.push(result);
            break;
        }
        case Op::CallMethod: {
            Value name = stack.pop();
            Value object = stack.pop();
            std::vector<Value> args = popArgs(vm, stack);
            stack.push(callMethod(vm, frame, object, name, args));
            break;
        }
        case Op::Return: {
            Value result = stack.pop();
            Raised r = raiseReturn(frame, base, result, next);
            if (!r.goesOn) return r.completion;
            pc = next;
            continue;
        }
        case Op::DefineFunction:
        case Op::DefineFunction2: {
            std::uint32_t bodyEnd = next;
            FunctionObject* function = defineFunction(vm, frame, p, op == 0x8E, next, bodyEnd);
            StringCell* name = function->script().name;
            if (name->view().empty()) {
                stack.push(Value(function));
            } else {
                Object* holder = frame.activation ? frame.activation : frame.target;
                vm.setMember(holder ? holder : vm.global(), name, Value(function));
            }
            next = bodyEnd;
            break;
        }
        case Op::With: {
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
        case Op::Try:
            frame.handlers.push_back(readTry(vm, p, next, size));
            break;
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
            if (vm.aborted()) return {Completion::Abort, pc};
            Raised r =
                raiseException(vm, frame, base, vm.takeException(), ExceptionSource::Call, next);
            if (!r.goesOn) return r.completion;
        }
        pc = next;
    }
}

} // namespace avm1

namespace avm1 {

namespace {

// A top-level frame for a host call, on the machine's frame list so the collector sees it.
template <class Body> auto withHostFrame(Machine& vm, Object* target, Body&& body) {
    static const auto emptyCode = std::make_shared<const Code>();
    Frame frame;
    frame.code = emptyCode;
    frame.target = frame.originalTarget = target ? target : vm.global();
    frame.thisValue = Value(frame.target);
    frame.stackBase = vm.stack().size();
    vm.beginScript();
    vm.frames().push_back(&frame);
    auto result = body(frame);
    vm.frames().pop_back();
    vm.stack().resize(frame.stackBase);
    vm.endScript();
    return result;
}

} // namespace

Value getVariableFrom(Machine& vm, Object* target, std::string_view path) {
    return withHostFrame(vm, target,
                         [&](Frame& frame) { return getVariable(vm, frame, vm.intern(path)); });
}

void setVariableFrom(Machine& vm, Object* target, std::string_view path, const Value& value) {
    withHostFrame(vm, target, [&](Frame& frame) {
        setVariable(vm, frame, vm.intern(path), value);
        return 0;
    });
}

Value resolvePathFrom(Machine& vm, Object* target, std::string_view path) {
    return withHostFrame(vm, target, [&](Frame& frame) { return resolvePath(vm, frame, path); });
}

} // namespace avm1
