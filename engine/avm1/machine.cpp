/*
 * Gives scripts their meaning outside the bytecode loop: it converts and compares values, reads
 * and writes members along prototype chains, starts functions and constructors, enforces the
 * limits and names the roots for garbage collection. Host entry points open with beginScript and
 * close with endScript; a call then goes through call() to a built-in or to callScript, which
 * builds a Frame and hands it to execute. Failures do not travel as C++ exceptions: throwValue and
 * abort set m_state, the function at hand returns a plain value, and its callers test unwinding()
 * after each step that may have run script. Values held in C++ locals are not roots, so code that
 * runs script from C++ does so under a NativeScope, which keeps safePoint from collecting.
 */
#include "engine/avm1/machine.h"

#include "engine/avm1/builtins/builtins.h"
#include "engine/avm1/decoded_block.h"
#include "engine/avm1/frame.h"
#include "engine/avm1/interpreter.h"
#include "engine/avm1/operand_stack.h"
#include "engine/avm1/stack_bounds.h"
#include "engine/avm1/timelines.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

namespace avm1 {

namespace {
// Eight binary megabytes, 8 << 20 = 8388608 bytes; the constructor hands it to the heap along with
// memoryPressure.
constexpr std::size_t pressureStep = std::size_t(8) << 20;
// Calls nested on the native stack, script calls and built-ins alike (a toString inside a join
// inside a toString...): each level takes native stack, whatever the recursion limit says.
constexpr int maxCallDepth = 1024;

// The shift drops the fraction: a limit of 1.5 binary megabytes prints as "1 MB", and anything
// below one as "0 MB".
std::string megabytes(std::size_t bytes) {
    return std::to_string(bytes >> 20) + " MB";
}
const double nan = std::numeric_limits<double>::quiet_NaN();
} // namespace

// Script running from C++ code pins the heap: values held in native locals are not roots, so the
// collector only runs where nothing but interpreter frames is on the stack.
struct NativeScope {
    explicit NativeScope(Machine& vm)
        : vm(vm) {
        // A count and not a flag, so that nested scopes stay pinned until the outermost one ends.
        // call() compares the same count with maxCallDepth, so the scopes opened by construct and
        // constructNative use up levels as well.
        ++vm.m_nativeDepth;
    }
    ~NativeScope() { --vm.m_nativeDepth; }
    Machine& vm;
};

// The order in the body matters. Names are interned first because the built-ins are stored and
// looked up through m_names, and the pressure callback is registered last, so setting up the
// built-ins does not reach memoryPressure. The body reads m_options, since `options` has been
// moved from.
Machine::Machine(Options options)
    : m_options(std::move(options))
    , m_registers(std::make_unique<RegisterStack>())
    , m_identity(std::make_shared<char>())
    , m_stack(std::make_unique<OperandStack>()) {
    // elapsedMilliseconds calls the clock without testing it, so one has to be present from here
    // on.
    if (!m_options.clock) m_options.clock = wallClock();
// One intern per entry of the AVM1_NAMES list. traceRoots expands the same list to mark them, so a
// name added to the list is both made and kept alive.
#define AVM1_INTERN_NAME(field, text) m_names.field = m_heap.intern(text);
    AVM1_NAMES(AVM1_INTERN_NAME)
#undef AVM1_INTERN_NAME
    installBuiltins();
    m_heap.setPressureStep(pressureStep);
    m_heap.setPressureCallback(&Machine::memoryPressure, this);
}

// Destroying the unique_ptr members needs the complete types they own, which the includes above
// bring in.
Machine::~Machine() = default;

// The list holds weak references, so it does not keep a block alive; traceRoots walks it to reach
// the cells that live blocks refer to. The sweep starts at twice the survivors of the last one
// plus 16: the first at 16 entries, and if 10 survive, the next at 36. That spreads its cost over
// many additions.
void Machine::keepTraced(const std::shared_ptr<DecodedBlock>& block) {
    // Blocks die with their code; the list drops them as it doubles.
    if (m_blocks.size() >= 2 * m_blocksPruned + 16) {
        std::erase_if(m_blocks, [](const auto& b) { return b.expired(); });
        m_blocksPruned = m_blocks.size();
    }
    m_blocks.push_back(block);
}

// Order counts here. The object prototype has no prototype and ends the chains built on it; the
// function prototype is itself callable and returns undefined. Both must exist before installAll,
// because newObject and newNative pass them to what they make.
void Machine::installBuiltins() {
    m_builtins.objectProto = m_heap.make<Object>(nullptr);
    m_builtins.functionProto = m_heap.make<FunctionObject>(
        m_builtins.objectProto, [](Machine&, const CallInfo&) { return Value(); });
    m_global = m_heap.make<Object>(m_builtins.objectProto);
    builtins::installAll(*this);
}

// --- conversions -------------------------------------------------------------------------

double Machine::toNumber(const Value& v) {
    // The result depends on the version for undefined, null and strings. An object goes through
    // valueOf or toString, which may run script, so a caller that acts on the number has to test
    // unwinding() first.
    switch (v.type()) {
    case Value::Type::Undefined:
        return swfVersion() >= 7 ? nan : 0;
    case Value::Type::Null:
        return swfVersion() >= 7 ? nan : 0;
    case Value::Type::Boolean:
        return v.asBoolean() ? 1 : 0;
    case Value::Type::Number:
        return v.asNumber();
    case Value::Type::String:
        return stringToNumber(v.asString()->view(), swfVersion());
    case Value::Type::Object: {
        Value primitive = toPrimitive(v, Hint::Number);
        // Stopping on an object also bounds the recursion: toNumber is entered again with a
        // primitive and then ends in one of the cases above.
        if (primitive.isObject() || unwinding()) return nan;
        return toNumber(primitive);
    }
    }
    return nan;
}

StringCell* Machine::toString(const Value& v) {
    // Gives back a cell in every case, the empty name when a conversion was cut short, so callers
    // can use the result without a null test and check unwinding() afterwards.
    switch (v.type()) {
    case Value::Type::Undefined:
        return swfVersion() >= 7 ? m_names.undefinedText : m_names.empty;
    case Value::Type::Null:
        return m_names.nullText;
    case Value::Type::Boolean:
        return v.asBoolean() ? m_names.trueText : m_names.falseText;
    case Value::Type::Number:
        return numberText(v.asNumber());
    case Value::Type::String:
        return v.asString();
    case Value::Type::Object: {
        // A display object prints as its target path.
        if (Object* o = v.asObject(); m_timelines && o->kind() >= ObjectKind::Clip &&
                                      o->kind() <= ObjectKind::Button &&
                                      m_timelines->isDisplayObject(o))
            return newString(m_timelines->targetPath(o, false));
        // Reached by objects that are not on the display list. One whose methods yield no
        // primitive still prints, as its bracketed type, and does not raise an error.
        Value primitive = toPrimitive(v, Hint::String);
        if (unwinding()) return m_names.empty;
        if (primitive.isObject())
            return intern(primitive.asObject()->kind() == ObjectKind::Function ? "[type Function]"
                                                                               : "[type Object]");
        return toString(primitive);
    }
    }
    return m_names.empty;
}

StringCell* Machine::numberText(double n) {
    // Small whole numbers name array elements and loop counters over and over: their texts are
    // made once between collections (and interned, as names are).
    if (n >= 0 && n < double(smallNumberTexts) && n == std::floor(n)) {
        // -0 prints as "0" like 0.
        std::size_t index = std::size_t(n);
        // Sized once, on first use. A collection sets the entries to null but leaves the size
        // alone, so the index stays in range and a missing text is made again. As an example, 7.0
        // uses entry 7, while 2.5 and NaN fail the test above and are formatted afresh.
        if (m_smallNumberTexts.empty()) m_smallNumberTexts.resize(smallNumberTexts, nullptr);
        StringCell*& text = m_smallNumberTexts[index];
        if (!text) text = intern(std::to_string(index));
        return text;
    }
    return m_heap.string(numberToString(n));
}

// Runs no script: an object is true without being converted, so there is no unwinding() to check
// after it.
bool Machine::toBoolean(const Value& v) {
    switch (v.type()) {
    case Value::Type::Undefined:
    case Value::Type::Null:
        return false;
    case Value::Type::Boolean:
        return v.asBoolean();
    case Value::Type::Number:
        return v.asNumber() != 0 && !std::isnan(v.asNumber());
    case Value::Type::String:
        // From version 7 a string is true when it has any text. Before that its number decides:
        // "5" is true, "0" is false, and so is text that stringToNumber turns into 0 or NaN.
        if (swfVersion() >= 7) return !v.asString()->view().empty();
        {
            double n = stringToNumber(v.asString()->view(), swfVersion());
            return n != 0 && !std::isnan(n);
        }
    case Value::Type::Object:
        return true;
    }
    return false;
}

// Tries valueOf and toString in the order the hint asks for and returns the first primitive
// result. There are three outcomes to tell apart: a primitive, undefined while unwinding, and the
// object itself when neither method gave a primitive. Callers test isObject() for the last one, or
// they would convert the same object again without end.
Value Machine::toPrimitive(const Value& v, Hint hint) {
    Object* object = v.asObject();
    if (!object) return v;
    // With no hint a date prefers its text, so adding something to a date joins strings, while
    // other objects prefer valueOf.
    if (hint == Hint::None) hint = object->kind() == ObjectKind::Date ? Hint::String : Hint::Number;
    StringCell* order[2] = {m_names.valueOf, m_names.toString};
    if (hint == Hint::String) std::swap(order[0], order[1]);
    const bool display = m_timelines && object->kind() >= ObjectKind::Clip &&
                         object->kind() <= ObjectKind::Button &&
                         m_timelines->isDisplayObject(object);
    for (StringCell* name : order) {
        Value method = getMember(object, name);
        if (unwinding()) return Value();
        // A display object without a toString of its own converts to its target path, in
        // concatenation as in String() and trace.
        if (display && name == m_names.toString &&
            method.asObject() == getMember(m_builtins.objectProto, name).asObject())
            return Value(newString(m_timelines->targetPath(object, false)));
        // A member that is not a function is passed over, and so is a method that returns an
        // object. A valueOf that returns the object itself therefore leads on to toString.
        if (auto* f = asFunction(method)) {
            Value result = call(Value(f), v, {});
            if (unwinding()) return Value();
            if (result.isPrimitive()) return result;
        }
    }
    return v;
}

// Each call on a primitive makes a new box, so two boxes of the same value are different objects
// and a member set on one is not seen on the next. Undefined and null have no object, and the
// caller must handle the null pointer.
Object* Machine::toObject(const Value& v) {
    switch (v.type()) {
    case Value::Type::Undefined:
    case Value::Type::Null:
        return nullptr;
    case Value::Type::Boolean:
        return m_heap.make<PrimitiveObject>(m_builtins.booleanProto, ObjectKind::Boolean, v);
    case Value::Type::Number:
        return m_heap.make<PrimitiveObject>(m_builtins.numberProto, ObjectKind::Number, v);
    case Value::Type::String:
        return m_heap.make<PrimitiveObject>(m_builtins.stringProto, ObjectKind::String, v);
    case Value::Type::Object:
        return v.asObject();
    }
    return nullptr;
}

// Among objects, functions and clips have a type name of their own; the other kinds, the remaining
// display objects included, share the general one.
StringCell* Machine::typeOf(const Value& v) {
    switch (v.type()) {
    case Value::Type::Undefined:
        return m_names.undefinedText;
    case Value::Type::Null:
        return m_names.nullText;
    case Value::Type::Boolean:
        return m_names.typeBoolean;
    case Value::Type::Number:
        return m_names.typeNumber;
    case Value::Type::String:
        return m_names.typeString;
    case Value::Type::Object:
        switch (v.asObject()->kind()) {
        case ObjectKind::Function:
            return m_names.typeFunction;
        case ObjectKind::Clip:
            return m_names.typeMovieClip;
        default:
            return m_names.typeObject;
        }
    }
    return m_names.undefinedText;
}

// Converts nothing and runs no script. Numbers compare as doubles do, so NaN differs from itself
// and 0 equals -0.
bool Machine::strictEquals(const Value& a, const Value& b) {
    if (a.type() != b.type()) return false;
    switch (a.type()) {
    case Value::Type::Undefined:
    case Value::Type::Null:
        return true;
    case Value::Type::Boolean:
        return a.asBoolean() == b.asBoolean();
    case Value::Type::Number:
        return a.asNumber() == b.asNumber();
    case Value::Type::String:
        // Not every string cell is interned, so equal text may sit in two cells; the pointer test
        // is just the quick way out.
        return a.asString() == b.asString() || a.asString()->view() == b.asString()->view();
    case Value::Type::Object:
        return a.asObject() == b.asObject();
    }
    return false;
}

// Each recursive step turns a boolean into a number or an object into a primitive, so the chain of
// calls ends. For true == "1", the boolean becomes 1, then the string is converted to 1 and the
// result is true.
bool Machine::looseEquals(const Value& a, const Value& b) {
    if (a.type() == b.type()) return strictEquals(a, b);
    if (a.isNullish() && b.isNullish()) return true;
    // Must come before the numeric cases: undefined == 0 is false here, although toNumber turns
    // undefined into 0 below version 7.
    if (a.isNullish() || b.isNullish()) return false;
    if (a.isNumber() && b.isString()) return a.asNumber() == toNumber(b);
    if (a.isString() && b.isNumber()) return toNumber(a) == b.asNumber();
    if (a.isBoolean()) return looseEquals(Value(a.asBoolean() ? 1.0 : 0.0), b);
    if (b.isBoolean()) return looseEquals(a, Value(b.asBoolean() ? 1.0 : 0.0));
    if ((a.isNumber() || a.isString()) && b.isObject()) {
        // May run the object's valueOf or toString. A conversion that throws counts as unequal,
        // and the pending exception is left for the caller to notice.
        Value p = toPrimitive(b);
        if (unwinding() || p.isObject()) return false;
        return looseEquals(a, p);
    }
    if (a.isObject() && (b.isNumber() || b.isString())) {
        Value p = toPrimitive(a);
        if (unwinding() || p.isObject()) return false;
        return looseEquals(p, b);
    }
    return false;
}

// Has three results: true, false, and undefined when either side is NaN or a conversion threw. A
// caller that needs a plain boolean has to decide what undefined means to it.
Value Machine::lessThan(const Value& a, const Value& b) {
    Value pa = toPrimitive(a, Hint::Number);
    // If converting `a` threw, converting `b` runs no script, since call() returns at once while
    // unwinding; one check after both is enough.
    Value pb = toPrimitive(b, Hint::Number);
    if (unwinding()) return Value();
    // Two strings compare by their bytes, so "10" < "9" is true; with one number among them both
    // become numbers, and "10" < 9 is false.
    if (pa.isString() && pb.isString()) return Value(pa.asString()->view() < pb.asString()->view());
    double x = toNumber(pa), y = toNumber(pb);
    if (std::isnan(x) || std::isnan(y)) return Value();
    return Value(x < y);
}

// Two numbers skip conversion altogether. Otherwise both sides become primitives first, and a
// string on either side decides for joining: "1" + 2 gives "12", while true + 2 gives 3.
Value Machine::add(const Value& a, const Value& b) {
    if (a.isNumber() && b.isNumber()) return Value(a.asNumber() + b.asNumber());
    Value pa = toPrimitive(a);
    Value pb = toPrimitive(b);
    if (unwinding()) return Value();
    if (pa.isString() || pb.isString()) {
        StringCell* sa = toString(pa);
        StringCell* sb = toString(pb);
        // Joining may abort the script when the text gets too long; the empty name comes back
        // then.
        return Value(concat(sa, sb));
    }
    return Value(toNumber(pa) + toNumber(pb));
}

// --- members -----------------------------------------------------------------------------

Value Machine::getMember(const Value& object, StringCell* name) {
    // Reads on primitives work without making an object. Undefined and null answer undefined and
    // raise no error, so a chain of reads through a missing member quietly ends in undefined.
    if (Object* o = object.asObject()) return getMember(o, name);
    if (object.isNullish()) return Value();
    if (object.isString() && key(name) == key(m_names.length))
        return Value(double(object.asString()->characters()));
    Object* proto = object.isString()   ? m_builtins.stringProto
                    : object.isNumber() ? m_builtins.numberProto
                                        : m_builtins.booleanProto;
    // Getters on the prototype see the primitive, boxed; nothing else needs the box.
    StringCell* k = key(name);
    // The depth bound ends the walk even where the prototypes form a loop. The other chain walks
    // below use the same bound.
    for (int depth = 0; proto && depth < maxProtoDepth; ++depth, proto = proto->proto()) {
        if (Property* p = proto->findOwn(k)) {
            if (p->isAccessor()) return call(Value(p->getter), Value(toObject(object)), {});
            return p->value;
        }
    }
    return Value();
}

// `object` must not be null. Names are looked up by key(name), which can differ from the spelling
// the property keeps for enumeration. At each level computed members come before stored ones, and
// the nearest level wins.
Value Machine::getMember(Object* object, StringCell* name) {
    StringCell* k = key(name);
    if (k == m_names.proto) return Value(object->proto());
    Object* o = object;
    for (int depth = 0; o && depth < maxProtoDepth; ++depth, o = o->proto()) {
        Value special;
        if (o->hasSpecials() && o->getSpecial(*this, k, special)) return special;
        if (Property* p = o->findOwn(k)) {
            if (p->isAccessor()) {
                Object* getter = p->getter;
                // The getter gets the object the read started from as `this`, not the prototype
                // that holds the accessor, so inherited getters see the instance's own data.
                return call(Value(getter), Value(object), {});
            }
            return p->value;
        }
    }
    return Value();
}

// Unlike getMember, it tells a missing member (false) from one whose value is undefined (true).
// `holder` receives the object with the stored property and stays null for the prototype link and
// for computed members.
bool Machine::findMember(Object* object, StringCell* name, Value& out, Object** holder) {
    if (holder) *holder = nullptr;
    StringCell* k = key(name);
    if (k == m_names.proto) {
        out = Value(object->proto());
        return true;
    }
    Object* o = object;
    for (int depth = 0; o && depth < maxProtoDepth; ++depth, o = o->proto()) {
        if (o->hasSpecials() && o->getSpecial(*this, k, out)) return true;
        if (Property* p = o->findOwn(k)) {
            if (holder) *holder = o;
            if (p->isAccessor()) {
                out = call(Value(p->getter), Value(object), {});
                return true;
            }
            out = p->value;
            return true;
        }
    }
    return false;
}

// Stored accessors are not called, so asking costs no script run for them. The own property is
// tested first, which saves computing a special value that would be thrown away.
bool Machine::hasMember(Object* object, StringCell* k) {
    k = key(k);
    if (k == m_names.proto) return true;
    Object* o = object;
    for (int depth = 0; o && depth < maxProtoDepth; ++depth, o = o->proto()) {
        Value special;
        if (o->findOwn(k) || (o->hasSpecials() && o->getSpecial(*this, k, special))) return true;
    }
    return false;
}

bool Machine::hasOwnMember(Object* object, StringCell* k) {
    k = key(k);
    Value special;
    return object->findOwn(k) || (object->hasSpecials() && object->getSpecial(*this, k, special));
}

void Machine::setMember(Object* object, StringCell* name, const Value& value) {
    // The property keeps this cell as its visible name, while lookups go by the key made from it.
    StringCell* interned = m_heap.intern(name);
    StringCell* k = key(interned);
    if (k == m_names.proto) {
        object->setProto(value.asObject());
        return;
    }
    Value stored = value;
    if (object->hasWatches()) {
        auto it = object->watches().find(k);
        if (it != object->watches().end()) {
            // A copy, because the callback is script and may change the object's watches, which
            // would leave the iterator dangling.
            Object::Watch watch = it->second;
            // May run a getter, as any read does.
            Value old = getMember(object, k);
            Value args[4] = {Value(interned), old, value, watch.userData};
            // What the callback returns is stored in place of the assigned value: if it answers 5
            // to an assignment of 9, the member becomes 5. If it throws, nothing is stored.
            stored = call(Value(watch.callback), Value(object), args);
            if (unwinding()) return;
        }
    }
    // Computed members take the write before any stored property of the same name is looked at.
    if (object->hasSpecials() && object->setSpecial(*this, k, stored)) return;
    if (Property* own = object->findOwn(k)) {
        if (own->isAccessor()) {
            Value arg[1] = {stored};
            // An accessor without a setter swallows the write; the value is neither stored nor
            // reported as an error.
            if (own->setter) call(Value(own->setter), Value(object), arg);
            return;
        }
        // Writing to a read-only member is silently ignored as well.
        if (own->flags & ReadOnly) return;
        own->value = stored;
        return;
    }
    // A setter defined on a prototype applies to the instance.
    Object* o = object->proto();
    // Looks just for accessors. A plain property on a prototype does not stop the write, even a
    // read-only one: the instance gets a property of its own that hides it.
    for (int depth = 0; o && depth < maxProtoDepth; ++depth, o = o->proto()) {
        if (!o->mayHaveAccessors()) continue;
        if (Property* p = o->findOwn(k); p && p->isAccessor()) {
            Value arg[1] = {stored};
            if (p->setter) call(Value(p->setter), Value(object), arg);
            return;
        }
    }
    object->defineNew(interned, k, stored);
    // The table of properties grows outside the cell's own allocation, so the heap is told about
    // it here; otherwise a script adding members in a loop would not come nearer to its memory
    // limit.
    m_heap.charge(Object::propertyBytes);
}

// Works on the object alone, so a member inherited from a prototype survives and shows through
// again once the own one is gone. A stored property marked DontDelete ends the matter with false.
bool Machine::deleteMember(Object* object, StringCell* name) {
    StringCell* k = key(name);
    if (Property* p = object->findOwn(k)) {
        if (p->flags & DontDelete) return false;
        return object->removeOwn(k);
    }
    return object->deleteSpecial(*this, k);
}

void Machine::defineOwn(Object* object, std::string_view name, Value value, std::uint8_t flags) {
    defineOwn(object, intern(name), value, flags);
}

// Goes straight to the property table, without the watches, setters and prototype search of
// setMember; that is what setup code and bindCall need to place a member exactly here.
void Machine::defineOwn(Object* object, StringCell* name, Value value, std::uint8_t flags) {
    StringCell* interned = m_heap.intern(name);
    // Redefining a name leaves the count as it was, so it is not charged a second time.
    std::size_t before = object->properties().size();
    object->define(interned, key(interned), value, flags);
    if (object->properties().size() > before) m_heap.charge(Object::propertyBytes);
}

// Lists names from the object up through its prototypes, each level newest first. With computed
// key x and stored a, then b, a level gives b, a, x, because the level is gathered forwards and
// appended in reverse.
std::vector<StringCell*> Machine::enumerate(Object* object) {
    std::vector<StringCell*> result;
    std::unordered_set<StringCell*> seen;
    Object* o = object;
    for (int depth = 0; o && depth < maxProtoDepth; ++depth, o = o->proto()) {
        std::vector<StringCell*> level;
        std::vector<StringCell*> special;
        o->specialKeys(*this, special);
        for (StringCell* s : special)
            if (seen.insert(key(s)).second) level.push_back(s);
        for (const Property& p : o->properties()) {
            // The key is noted before the DontEnum test, so a hidden member also hides an
            // enumerable one of the same name further up the chain.
            if (!seen.insert(p.key).second) continue;
            if (!(p.flags & DontEnum)) level.push_back(p.name);
        }
        result.insert(result.end(), level.rbegin(), level.rend());
        // Counts the names gone through as built-in work. When work() says no, the list is
        // returned with what it has so far.
        if (!work(special.size() + o->properties().size())) break;
    }
    return result;
}

// Neither pointer may be null. Walks the prototypes of `object` looking for the constructor's
// `prototype`; a constructor whose `prototype` is not an object matches nothing.
bool Machine::instanceOf(Object* object, Object* constructor) {
    Object* proto = getMember(constructor, m_names.prototype).asObject();
    if (!proto) return false;
    Object* o = object->proto();
    for (int depth = 0; o && depth < maxProtoDepth; ++depth, o = o->proto()) {
        if (o == proto) return true;
        // Interfaces declared by ImplementsOp count from version 7.
        if (swfVersion() >= 7 && o->hasInterfaces())
            for (Object* iface : o->interfaces()) {
                Object* ifaceProto = getMember(iface, m_names.prototype).asObject();
                if (iface == constructor || (ifaceProto && ifaceProto == proto)) return true;
            }
    }
    return false;
}

// --- objects and functions ---------------------------------------------------------------

Object* Machine::newObject() {
    return m_heap.make<Object>(m_builtins.objectProto);
}

ArrayObject* Machine::newArray(std::vector<Value> elements) {
    auto* array = m_heap.make<ArrayObject>(m_builtins.arrayProto);
    array->assign(*this, std::move(elements));
    return array;
}

FunctionObject* Machine::newNative(NativeFunction function, NativeFunction constructor) {
    return m_heap.make<FunctionObject>(m_builtins.functionProto, function, constructor);
}

// Every script function gets a fresh `prototype` whose `constructor` points back to it, so any of
// them can be used with `new`. Both links are hidden from enumeration.
FunctionObject* Machine::newScriptFunction(FunctionObject::Script script) {
    auto* function = m_heap.make<FunctionObject>(m_builtins.functionProto, std::move(script));
    Object* proto = newObject();
    defineOwn(proto, m_names.constructor, Value(function), DontEnum);
    defineOwn(function, m_names.prototype, Value(proto), DontEnum);
    return function;
}

FunctionObject* Machine::defineMethod(Object* object, std::string_view name,
                                      NativeFunction function) {
    FunctionObject* f = newNative(function);
    // Hidden from enumeration and refused by deleteMember, but not read-only, so a script may
    // still replace the method by assigning to it.
    defineOwn(object, name, Value(f), DontEnum | DontDelete);
    return f;
}

// Builds the error without raising it; the caller passes it to throwValue if it is to be thrown.
Object* Machine::newError(std::string_view message) {
    Object* error = m_heap.make<Object>(m_builtins.errorProto, ObjectKind::Error);
    defineOwn(error, "message", Value(newString(std::string(message))));
    return error;
}

// --- calls -------------------------------------------------------------------------------

Value Machine::call(const Value& function, const Value& thisValue, std::span<const Value> args) {
    // Calling something that is not a function yields undefined and no error.
    auto* f = asFunction(function);
    if (!f || unwinding()) {
        // The home that callMethod left for this call has to go, or the next script function to
        // start would take it as its own and find the wrong `super`.
        m_nextHome = nullptr;
        return Value();
    }
    // Checked before any frame exists, for built-ins and scripts alike; the separate recursion
    // limit in callScript counts frames.
    if (m_nativeDepth >= maxCallDepth || stackExhausted()) {
        abort("Error: a script nested calls too deeply and was stopped.");
        return Value();
    }
    NativeScope pinned(*this);
    if (f->native()) {
        m_nextHome = nullptr; // only script methods have a home
        return f->native()(*this, CallInfo{thisValue, args, f});
    }
    return callScript(f, thisValue, args, f);
}

Value Machine::callMethod(const Value& object, StringCell* name, std::span<const Value> args) {
    Value method = getMember(object, name);
    if (unwinding()) return Value();
    // Set after the lookup, because a getter run by getMember would use it up. For a chain b ->
    // B.prototype -> A.prototype with the method on A.prototype, the home is A.prototype, so
    // `super` in that method starts one step above it.
    if (Object* o = object.asObject()) m_nextHome = holderOf(o, name);
    return call(method, object, args);
}

// Looks at stored properties only. For a computed member, or one found nowhere, the null result
// makes callScript fall back on the prototype of `this`.
Object* Machine::holderOf(Object* object, StringCell* name) {
    StringCell* k = key(name);
    Object* o = object;
    for (int depth = 0; o && depth < maxProtoDepth; ++depth, o = o->proto())
        if (o->findOwn(k)) return o;
    return nullptr;
}

// The way in for C++ callers, whose arguments may live in native locals; the pinned heap keeps
// those values alive while the constructor runs.
Value Machine::construct(const Value& constructor, std::span<const Value> args) {
    NativeScope pinned(*this);
    return constructFromScript(constructor, args);
}

// Does not pin the heap for the whole construction, so the caller has to keep the constructor and
// arguments where traceRoots finds them.
Value Machine::constructFromScript(const Value& constructor, std::span<const Value> args) {
    auto* f = asFunction(constructor);
    if (!f || unwinding()) return Value();
    Object* proto;
    {
        // A getter of `prototype` must not collect the caller's values.
        NativeScope pinned(*this);
        proto = getMember(f, m_names.prototype).asObject();
    }
    Object* object = m_heap.make<Object>(proto);
    defineOwn(object, m_names.constructorSlot, Value(f), DontEnum);
    // Below version 7 the new object also carries `constructor` as a member of its own, in front
    // of the one its prototype may offer.
    if (swfVersion() < 7) defineOwn(object, m_names.constructor, Value(f), DontEnum);
    if (f->native() || f->nativeConstructor()) return constructNative(f, object, proto, args);
    // A script constructor's frame holds the new object and the function: the heap stays
    // unpinned, so a constructor that runs long can collect.
    m_nextHome = proto;
    // Goes to callScript directly because call() would pin the heap. Whatever the constructor
    // returns is dropped: the result is the new object, or undefined if it threw.
    callScript(f, Value(object), args, f);
    return unwinding() ? Value() : Value(object);
}

Value Machine::constructNative(FunctionObject* f, Object* object, Object* proto,
                               std::span<const Value> args) {
    NativeScope pinned(*this);
    // The dedicated constructor wins over the plain function when a built-in has both.
    if (f->nativeConstructor()) {
        Value made = f->nativeConstructor()(*this, CallInfo{Value(object), args, f});
        // A built-in may answer with an object it made itself, one of a special kind for example.
        // That one replaces the prepared object and receives its prototype, so instanceOf still
        // holds; a primitive answer is ignored.
        if (Object* o = made.asObject(); o && o != object) {
            o->setProto(proto);
            return made;
        }
        return Value(object);
    }
    if (f->native()) {
        Value made = f->native()(*this, CallInfo{Value(object), args, f});
        if (made.isObject() && made.asObject() != object) {
            made.asObject()->setProto(proto);
            return made;
        }
        return Value(object);
    }
    return Value(object);
}

// Runs a parent constructor on an object that already exists, so nothing is allocated for the new
// object here and a different object returned by a built-in is not used.
Value Machine::constructSuper(const Value& constructor, const Value& thisValue,
                              std::span<const Value> args) {
    auto* f = asFunction(constructor);
    if (!f || unwinding()) return Value();
    if (f->nativeConstructor()) {
        NativeScope pinned(*this);
        f->nativeConstructor()(*this, CallInfo{thisValue, args, f});
        return Value();
    }
    // The constructor above runs with its own prototype as home, so its own super() goes one
    // level further up.
    m_nextHome = getMember(f, m_names.prototype).asObject();
    return call(constructor, thisValue, args);
}

// Gives a starting call its `this`, `arguments` and `super` (as names on the activation or in
// registers, as the function asks), the other values DefineFunction2 preloads, and its arguments.
void Machine::bindCall(Frame& frame, const FunctionObject::Script& script,
                       std::span<const Value> args) {
    // Made on demand, so a function that suppresses `arguments` does not pay for the array.
    auto lazyArguments = [&]() {
        ArrayObject* arguments = newArray(std::vector<Value>(args.begin(), args.end()));
        defineOwn(arguments, m_names.callee, Value(frame.callee), DontEnum);
        // callScript has already pushed the starting frame, so the caller is the last but one; a
        // call straight from the host has none, and `caller` becomes null.
        Frame* caller = m_frames.size() >= 2 ? m_frames[m_frames.size() - 2] : nullptr;
        defineOwn(arguments, m_names.caller,
                  caller && caller->callee ? Value(caller->callee) : Value::null(), DontEnum);
        return arguments;
    };
    // Lookups through `super` start above the home object while `this` stays the instance. Without
    // a home, `super` is undefined.
    auto superObject = [&]() -> Value {
        Object* home = frame.home;
        if (!home) return Value();
        return Value(m_heap.make<SuperObject>(home->proto(), home, frame.thisValue));
    };

    Object* activation = frame.activation;
    if (!script.isFunction2) {
        defineOwn(activation, m_names.thisName, frame.thisValue);
        defineOwn(activation, m_names.arguments, Value(lazyArguments()));
        // Version 5 and lower get no `super` name.
        if (swfVersion() >= 6) defineOwn(activation, m_names.superName, superObject());
    } else {
        std::uint16_t flags = script.flags;
        // Preloaded values take registers from 1 upwards in the fixed order this, arguments,
        // super, root, parent, global, and absent ones leave no gap. With flags 0x0041, `this`
        // goes to register 1 and the root to register 2.
        std::size_t reg = 1;
        auto preload = [&](Value v) {
            // A value beyond the last register is dropped but still counted, so the order of the
            // rest does not shift.
            if (reg < frame.registers.size()) frame.registers[reg] = v;
            ++reg;
        };
        // Each of the first three values has a pair of bits: the lower one asks for a register,
        // the higher one suppresses the value, and with neither it becomes a name on the
        // activation. The register bit is tested first and wins if both are set.
        if (flags & 0x0001)
            preload(frame.thisValue);
        else if (!(flags & 0x0002))
            defineOwn(activation, m_names.thisName, frame.thisValue);
        if (flags & 0x0004)
            preload(Value(lazyArguments()));
        else if (!(flags & 0x0008))
            defineOwn(activation, m_names.arguments, Value(lazyArguments()));
        if (flags & 0x0010)
            preload(superObject());
        else if (!(flags & 0x0020))
            defineOwn(activation, m_names.superName, superObject());
        if (flags & 0x0040) preload(Value(rootOf(script.target)));
        if (flags & 0x0080) {
            Object* parent =
                m_timelines && script.target && m_timelines->isDisplayObject(script.target)
                    ? m_timelines->parentOf(script.target)
                    : nullptr;
            // A target without a parent still takes up its register, holding undefined, so that
            // the global object after it lands where the code expects it.
            preload(parent ? Value(parent) : Value());
        }
        if (flags & 0x0100) preload(Value(m_global));
    }
    const std::size_t parameterCount = script.parameters ? script.parameters->size() : 0;
    // Comes after the preloads, so a parameter that shares a register or name with one of them
    // wins. Missing arguments are bound as undefined; surplus ones can be reached just through
    // `arguments`.
    for (std::size_t i = 0; i < parameterCount; ++i) {
        Value arg = i < args.size() ? args[i] : Value();
        const auto& parameter = (*script.parameters)[i];
        // Register 0 means the parameter is bound by name.
        if (script.isFunction2 && parameter.reg != 0) {
            if (parameter.reg < frame.registers.size()) frame.registers[parameter.reg] = arg;
        } else {
            defineOwn(activation, parameter.name, arg);
        }
    }
}

Value Machine::callScript(FunctionObject* function, const Value& thisValue,
                          std::span<const Value> args, FunctionObject* callee) {
    const FunctionObject::Script& script = function->script();
    // Counts open frames, those of blocks started by run() included.
    if (int(m_frames.size()) >= m_options.limits.recursion) {
        abort("Error: a script went deeper than " + std::to_string(m_options.limits.recursion) +
              " levels of recursion and was stopped.");
        return Value();
    }
    Frame frame;
    frame.codeOwner = &script.code;
    frame.code = script.code.get();
    frame.pool = script.pool;
    frame.target = script.target;
    frame.originalTarget = script.target;
    frame.thisValue = thisValue;
    frame.callee = callee;
    // A home left by callMethod or a constructor call comes first; a bare call falls back on the
    // prototype of `this`. It is cleared right after, so functions called from this body do not
    // inherit it.
    frame.home =
        m_nextHome ? m_nextHome : (thisValue.isObject() ? thisValue.asObject()->proto() : nullptr);
    m_nextHome = nullptr;
    frame.function = true;
    if (script.needsActivation) {
        frame.activation = m_heap.make<Object>(nullptr, ObjectKind::Activation);
        frame.scope = m_heap.make<Scope>(frame.activation, script.scope);
    } else {
        // Nothing the body does can tell the empty activation is missing; the interpreter
        // makes it if a lookup ever would (localsOf).
        frame.activationDeferred = true;
        frame.scope = script.scope;
    }
    // Remembers the operand stack's height so that the callee's leftovers can be cut off at the
    // end, however it ends.
    frame.stackBase = m_stack->size();

    // At least four registers. For DefineFunction2 one more than the stated count, so the highest
    // numbered one is in range: a count of 2 gives max(3, 4) = 4, a count of 6 gives 7.
    std::size_t registerCount =
        script.isFunction2 ? std::max<std::size_t>(script.registerCount + 1u, 4) : 4;
    // Registers are taken and given back in stack order, so the release below must match this mark
    // after the calls made inside have released theirs.
    const RegisterStack::Mark registerMark = m_registers->mark();
    frame.registers = m_registers->take(registerCount);

    // Pushed before anything is bound: traceRoots finds the frame's values through this list, and
    // bindCall finds the caller one place below.
    m_frames.push_back(&frame);

    // The short way for functions that need no names: no activation, `arguments` or `super` is
    // made, just the registers are filled.
    if (script.registersOnly) {
        // `this`, when preloaded, is the first preloaded register; every parameter has its own.
        if ((script.flags & 0x0001) && frame.registers.size() > 1) frame.registers[1] = thisValue;
        const std::size_t parameterCount = script.parameters->size();
        for (std::size_t i = 0; i < parameterCount; ++i) {
            const std::uint8_t reg = (*script.parameters)[i].reg;
            if (reg < frame.registers.size())
                frame.registers[reg] = i < args.size() ? args[i] : Value();
        }
    } else {
        bindCall(frame, script, args);
    }

    Completion c = execute(*this, frame, script.begin, script.end);
    // The frame leaves the list before its registers are released, so a later collection does not
    // look at registers that have been handed back.
    m_frames.pop_back();
    m_registers->release(registerMark);
    m_stack->truncate(frame.stackBase);
    // The other endings all give undefined. A throw or an abort is not visible in the value, so
    // the caller has to ask unwinding().
    if (c.kind == Completion::Return) return frame.returnValue;
    return Value();
}

// Host calls get the same limits and clean-up as a block of actions. An exception nobody caught
// ends with the outermost endScript and is not reported to the host.
Value Machine::callFromHost(const Value& function, const Value& thisValue,
                            std::span<const Value> args) {
    beginScript();
    Value result = call(function, thisValue, args);
    endScript();
    return result;
}

// --- running blocks ----------------------------------------------------------------------

void Machine::beginScript() {
    // Time, instructions and work are counted from the outermost entry. A run nested inside a
    // script shares its allowance, so nesting cannot renew it.
    if (m_runDepth++ == 0) {
        // The stack floor belongs to one thread, so it is measured again when the host enters from
        // another.
        if (m_stackThread != std::this_thread::get_id()) measureStack();
        m_scriptStarted = std::chrono::steady_clock::now();
        m_instructions = 0;
        m_checkMark = instructionsPerCheck;
        m_work = 0;
        m_convertingToText.clear();
    }
}

void Machine::endScript() {
    // Just the outermost exit clears the state, an abort included, so the machine can run the next
    // script. A nested exit leaves an abort in place, and the scripts around it stop too.
    if (--m_runDepth == 0) {
        m_state = State::Running;
        m_exception = Value();
        if (m_heap.collectionDue()) collectGarbage();
    }
}

// Copies the bytes, because functions defined by the block may share its code and outlive the
// caller's buffer.
Machine::Outcome Machine::run(std::span<const std::uint8_t> bytes, Object* target) {
    auto code = std::make_shared<Code>();
    code->bytes.assign(bytes.begin(), bytes.end());
    code->swfVersion = swfVersion();
    return run(std::move(code), target);
}

Machine::Outcome Machine::run(std::shared_ptr<const Code> code, Object* target) {
    beginScript();
    Frame frame;
    // Points at the parameter itself, which lives until this function returns, well after execute
    // is done with the frame.
    frame.codeOwner = &code;
    frame.code = code.get();
    // Without a target the block runs against the global object, which then also serves as `this`.
    frame.target = target ? target : m_global;
    frame.originalTarget = frame.target;
    frame.thisValue = Value(frame.target);
    const RegisterStack::Mark registerMark = m_registers->mark();
    frame.registers = m_registers->take(4);
    frame.stackBase = m_stack->size();
    m_frames.push_back(&frame);
    Completion c = execute(*this, frame, 0, std::uint32_t(frame.code->bytes.size()));
    m_frames.pop_back();
    m_registers->release(registerMark);
    m_stack->truncate(frame.stackBase);
    // The abort is asked for first, since it outranks however the block itself ended. This has to
    // happen before endScript, which resets the state.
    Outcome outcome = aborted()                     ? Outcome::Aborted
                      : c.kind == Completion::Throw ? Outcome::Thrown
                                                    : Outcome::Completed;
    if (outcome == Outcome::Thrown && m_runDepth > 1) {
        // Nested runs (a Call action) swallow their own exceptions, like the outermost one.
        (void)takeException();
    }
    endScript();
    return outcome;
}

// Collects if nothing is pinned and a collection is due, then enforces the memory limit. It has to
// be called where live values sit in frames or on the operand stack, because those are what
// traceRoots can see.
void Machine::safePoint() {
    if (m_nativeDepth == 0 && m_heap.collectionDue()) collectGarbage();
    // Inside a built-in nothing can be collected, so what was charged counts as live.
    if (m_heap.bytes() > m_options.limits.heapBytes) {
        // One more try before giving up, skipped when nothing was allocated since the last
        // collection, as it could free nothing new.
        if (m_nativeDepth == 0 && m_heap.bytesSinceCollection() > 0) collectGarbage();
        if (m_heap.bytes() > m_options.limits.heapBytes) stopForMemory();
    }
}

void Machine::checkBudget() {
    // Set before the checks that may return early; it also replaces the 0 that memoryPressure
    // leaves to force an early check.
    m_checkMark = m_instructions + instructionsPerCheck;
    // A budget of 0 means no limit. Going over is noticed at the next check, not at the exact
    // instruction.
    if (m_options.limits.instructionBudget && m_instructions > m_options.limits.instructionBudget) {
        abort("Error: a script used up its instruction budget and was stopped.");
        return;
    }
    checkTime();
    if (aborted()) return;
    safePoint();
}

void Machine::measureStack() {
    m_stackThread = std::this_thread::get_id();
    m_stackFloor = nullptr;
    // If the bounds are unknown the floor stays null. With an 8 MB stack, the floor lies 2 MB
    // above its lowest address; with a 2 MB stack, the one-megabyte minimum applies.
    const StackBounds stack = currentThreadStack();
    if (stack.lowest)
        // A quarter (at least a megabyte) stays free for what runs above the scripts: the
        // display, drawing, the host.
        m_stackFloor = stack.lowest + std::max(stack.size / 4, std::size_t(1) << 20);
}

void Machine::checkTime() {
    // A steady clock, so setting the system time neither stops a script nor gives it more.
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - m_scriptStarted).count();
    if (seconds <= m_options.limits.timeoutSeconds) return;
    // The question is asked once at a time: whatever runs while the host waits for its answer
    // is stopped at the limit as if there were no one to ask.
    if (m_options.onTimeLimit && !m_askingAboutTime) {
        // Guards against entering again: the host may run scripts while it waits, and their own
        // checks come through here too.
        m_askingAboutTime = true;
        const TimeLimitAnswer answer = m_options.onTimeLimit();
        m_askingAboutTime = false;
        if (answer == TimeLimitAnswer::Continue) {
            // The next period starts with the answer: the time the question was open is not the
            // script's.
            m_scriptStarted = std::chrono::steady_clock::now();
            return;
        }
    }
    abort("Error: a script ran longer than " + numberToString(m_options.limits.timeoutSeconds) +
          " seconds and was stopped.");
}

void Machine::checkWork() {
    m_work = 0;
    // With no script running, the start time is left over from an earlier one and would make
    // checkTime stop the machine for nothing.
    if (m_runDepth == 0 || aborted()) return;
    checkTime();
    // A built-in's loop may take memory the interpreter never sees between its instructions.
    if (!aborted() && m_heap.bytes() > m_options.limits.heapBytes) stopForMemory();
}

void Machine::memoryPressure(void* machine) {
    // The heap passes back the pointer registered in the constructor. No collection happens here;
    // it is left to checkBudget, which reaches safePoint between instructions.
    auto& vm = *static_cast<Machine*>(machine);
    // The interpreter stops by at its next block entry or jump back to collect (or to stop the
    // script); straight runs of actions between them are bounded by their blocks.
    vm.m_checkMark = 0;
    // Inside a built-in nothing can be collected: one call must not run away meanwhile.
    if (vm.m_runDepth > 0 && vm.m_nativeDepth > 0 &&
        vm.m_heap.bytes() > vm.m_options.limits.heapBytes)
        vm.stopForMemory();
}

void Machine::stopForMemory() {
    abort("Error: a script used more than " + megabytes(m_options.limits.heapBytes) +
          " of memory and was stopped.");
}

// Asked before a large allocation, with its size, so the limit holds without the memory being
// taken first: with 90 MB in use and a limit of 100, a request for 20 stops the script. On false
// the abort has already happened and the caller should just back out.
bool Machine::reserve(std::size_t bytes) {
    if (m_heap.bytes() + bytes <= m_options.limits.heapBytes) return true;
    stopForMemory();
    return false;
}

// Limits a single string, and a length equal to the limit still passes. On false the script is
// already aborted.
bool Machine::admitString(std::size_t bytes) {
    if (bytes <= m_options.limits.maxStringBytes) return true;
    abort("Error: a script built a string longer than " +
          megabytes(m_options.limits.maxStringBytes) + " and was stopped.");
    return false;
}

StringCell* Machine::concat(StringCell* a, StringCell* b) {
    // The sum of the sizes is known before the text is built, so an overlong result costs no
    // memory. The empty name is returned so that the caller still has a cell to hold.
    if (!admitString(a->size() + b->size())) return m_names.empty;
    return m_heap.concat(a, b, m_options.limits.maxStringBytes);
}

StringCell* Machine::newString(std::string text) {
    if (!admitString(text.size())) return m_names.empty;
    return m_heap.string(std::move(text));
}

// An abort cannot be turned back into an exception that a script might catch. A second throw
// replaces the first.
void Machine::throwValue(const Value& v) {
    if (m_state == State::Aborted) return;
    m_state = State::Throwing;
    m_exception = v;
}

Value Machine::takeException() {
    Value v = m_exception;
    m_exception = Value();
    // Just the throwing state is lifted: after an abort this hands out undefined and the scripts
    // go on stopping.
    if (m_state == State::Throwing) m_state = State::Running;
    return v;
}

// The first reason is the one reported; later aborts during the same unwinding print nothing. Any
// pending exception is dropped.
void Machine::abort(std::string_view message) {
    if (m_state == State::Aborted) return;
    m_state = State::Aborted;
    m_exception = Value();
    traceLine(message);
}

void Machine::traceLine(std::string_view line) {
    if (m_options.trace) m_options.trace(line);
}

// The target of the innermost running frame, which may differ from the one the function was
// defined on; null when no script runs.
Object* Machine::currentTarget() const {
    return m_frames.empty() ? nullptr : m_frames.back()->target;
}

// Climbs to the topmost parent. Something that is not a display object belongs to level 0, and a
// machine without timelines treats the target itself, or the global object, as the root. The bound
// keeps a loop of parents from hanging the machine.
Object* Machine::rootOf(Object* target) {
    if (!m_timelines) return target ? target : m_global;
    Object* o = target;
    if (!o || !m_timelines->isDisplayObject(o)) return m_timelines->level(0);
    for (int depth = 0; depth < 1024; ++depth) {
        Object* parent = m_timelines->parentOf(o);
        if (!parent) break;
        o = parent;
    }
    return o;
}

void Machine::removeRoot(Object* object) {
    // Takes out one entry, so an object registered twice stays rooted until it is removed twice.
    auto it = std::find(m_hostRoots.begin(), m_hostRoots.end(), object);
    if (it != m_hostRoots.end()) m_hostRoots.erase(it);
}

double Machine::elapsedMilliseconds() const {
    return m_options.clock();
}

// --- collection --------------------------------------------------------------------------

static void markValue(Tracer& tracer, const Value& v) {
    // The other kinds of value refer to no cell, so there is nothing to mark for them.
    if (v.isString())
        tracer.mark(v.asString());
    else if (v.isObject())
        tracer.mark(v.asObject());
}

// Whatever the machine holds across a collection has to be marked here, or its cell is freed while
// still in use. A new field or Frame member that refers to a cell needs a line of its own.
void Machine::traceRoots(Tracer& tracer) {
#define AVM1_MARK_NAME(field, text) tracer.mark(m_names.field);
    AVM1_NAMES(AVM1_MARK_NAME)
#undef AVM1_MARK_NAME
    for (Object* o : {m_builtins.objectProto, m_builtins.functionProto, m_builtins.arrayProto,
                      m_builtins.stringProto, m_builtins.numberProto, m_builtins.booleanProto,
                      m_builtins.dateProto, m_builtins.errorProto, m_builtins.movieClipProto,
                      m_builtins.textFieldProto, m_builtins.buttonProto, m_builtins.objectCtor,
                      m_builtins.arrayCtor, m_builtins.errorCtor, m_builtins.classRegistry,
                      m_global, m_nextHome})
        tracer.mark(o);
    markValue(tracer, m_exception);
    // Just the part up to the top is live; what lies above is left over from popped operands and
    // would keep dead cells alive.
    for (const Value* v = m_stack->begin(); v != m_stack->top(); ++v)
        markValue(tracer, *v);
    for (Object* o : m_hostRoots)
        tracer.mark(o);
    for (Frame* f : m_frames) {
        tracer.mark(f->pool);
        tracer.mark(f->scope);
        tracer.mark(f->activation);
        tracer.mark(f->target);
        tracer.mark(f->originalTarget);
        tracer.mark(f->home);
        tracer.mark(f->callee);
        markValue(tracer, f->thisValue);
        markValue(tracer, f->returnValue);
        for (const Value& v : f->registers)
            markValue(tracer, v);
        // Open try blocks keep a name and a value outside the registers and the operand stack, so
        // they need marking on their own.
        for (const TryHandler& h : f->handlers) {
            tracer.mark(h.catchName);
            markValue(tracer, h.heldValue);
        }
    }
    // Marks and prunes in one pass. The lock keeps a block alive while its cells are traced, and
    // the entries of blocks that have died are dropped, which also resets the threshold used by
    // keepTraced.
    std::erase_if(m_blocks, [&](const std::weak_ptr<DecodedBlock>& weak) {
        std::shared_ptr<DecodedBlock> block = weak.lock();
        if (block) block->trace(tracer);
        return !block;
    });
    m_blocksPruned = m_blocks.size();
    m_timers.trace(tracer);
    // Lets the owner of the machine add roots of its own; the hook is optional.
    if (m_extraRoots) m_extraRoots(tracer);
}

// The machine keeps a bare pointer, so the timelines must outlive it or be detached with null.
// Without timelines the version pointer goes to a fixed counter, so readers can follow it without
// a null test. Raising m_namesVersion outdates what was remembered under the former ones.
void Machine::setTimelines(Timelines* timelines) {
    m_timelines = timelines;
    m_childNamesVersion = timelines ? &timelines->childNamesVersion() : &noChildNamesVersion;
    ++m_namesVersion;
}

void Machine::collectGarbage() {
    m_heap.collect([this](Tracer& tracer) { traceRoots(tracer); });
    // A freed cell's address may be given to a new one, so anything remembered by address under
    // the old version must not be matched again.
    ++m_namesVersion;
    // The cached number texts are not roots: those that went are forgotten with the rest.
    std::fill(m_smallNumberTexts.begin(), m_smallNumberTexts.end(), nullptr);
}

} // namespace avm1
