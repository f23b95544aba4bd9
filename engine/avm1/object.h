#pragma once
// Script objects: an ordered property table with attributes, getters and setters, watchers, and a
// prototype link. Keys are interned strings (folded to lower case for movies before version 7, by
// the caller), so a lookup compares pointers.

#include "engine/avm1/heap.h"
#include "engine/avm1/value.h"

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

namespace avm1 {

class Machine;
class FunctionObject;
class DecodedBlock;

// ASSetPropFlags bits.
enum PropertyFlag : std::uint8_t {
    DontEnum = 1,
    DontDelete = 2,
    ReadOnly = 4,
};

struct Property {
    StringCell* name = nullptr; // as first written, for enumeration
    StringCell* key = nullptr;  // lookup key
    Value value;
    std::uint8_t flags = 0;
    Object* getter = nullptr; // addProperty: both set, or neither
    Object* setter = nullptr;
    bool isAccessor() const { return getter != nullptr; }
};

enum class ObjectKind : std::uint8_t {
    Plain,
    Function,
    Array,
    String,
    Number,
    Boolean,
    Date,
    Error,
    Clip,
    TextField,
    Button,
    Activation, // the locals of a function call
    Super,      // the super object of a method call
};

class Object : public GcCell {
public:
    explicit Object(Object* proto, ObjectKind kind = ObjectKind::Plain)
        : m_proto(proto)
        , m_kind(kind) {}

    ObjectKind kind() const { return m_kind; }
    Object* proto() const { return m_proto; }
    void setProto(Object* proto) {
        if (proto == m_proto) return;
        m_proto = proto;
        namesChanged();
    }

    // Variable lookups that remember where a name led watch the objects they passed: adding or
    // removing one of their own names, turning one into an accessor or back, or changing their
    // prototype moves `version` on.
    void watchNames(std::uint64_t* version) {
        extras().namesVersion = version;
        m_namesWatched = true;
    }
    void namesChanged() {
        if (m_namesWatched) ++*m_extras->namesVersion;
    }

    Property* findOwn(StringCell* key);
    // The own property at position `slot` if it has `key`: an action's guess of where its name
    // is, checked in place of a lookup.
    Property* ownAt(std::uint32_t slot, StringCell* key) {
        return slot < m_properties.size() && m_properties[slot].key == key ? &m_properties[slot]
                                                                            : nullptr;
    }
    std::uint32_t slotOf(const Property* property) const {
        return std::uint32_t(property - m_properties.data());
    }
    const std::vector<Property>& properties() const { return m_properties; }
    // Adds or overwrites an own data property, ignoring ReadOnly (for the runtime's own setup).
    void define(StringCell* name, StringCell* key, Value value, std::uint8_t flags = 0);
    // Adds an own data property the object is known not to have.
    void defineNew(StringCell* name, StringCell* key, Value value, std::uint8_t flags = 0);
    // Makes an own property a getter (and setter) pair.
    void makeAccessor(Property* property, Object* getter, Object* setter) {
        property->getter = getter;
        property->setter = setter;
        property->value = Value();
        m_hasAccessors = true;
        namesChanged();
    }
    // Whether any own property was ever made an accessor: stores to an instance look for a
    // setter only on prototypes that have had one.
    bool mayHaveAccessors() const { return m_hasAccessors; }
    bool removeOwn(StringCell* key);

    // Special own properties of arrays and display objects take precedence over the table.
    // Lookups ask only objects whose class has them (a virtual call saved on every other level
    // of every lookup).
    bool hasSpecials() const { return m_hasSpecials; }
    virtual bool getSpecial(Machine&, StringCell* /*key*/, Value& /*out*/) { return false; }
    virtual bool setSpecial(Machine&, StringCell* /*key*/, const Value& /*value*/) { return false; }
    virtual bool deleteSpecial(Machine&, StringCell* /*key*/) { return false; }
    // Names of special properties that enumeration shows, oldest first.
    virtual void specialKeys(Machine&, std::vector<StringCell*>&) {}

    struct Watch {
        Object* callback;
        Value userData;
    };
    std::unordered_map<StringCell*, Watch>& watches() { return extras().watches; }
    // A check for stores that costs nothing on objects nobody watches.
    bool hasWatches() const { return m_extras && !m_extras->watches.empty(); }

    // Interfaces a constructor declares through ImplementsOp.
    std::vector<Object*>& interfaces() { return extras().interfaces; }
    bool hasInterfaces() const { return m_extras && !m_extras->interfaces.empty(); }

    void trace(Tracer& tracer) override;
    std::size_t footprint() const override;
    // What one more own property costs: its slot and its share of the lookup index.
    static constexpr std::size_t propertyBytes = sizeof(Property) + 32;

protected:
    // For the classes that override the special-property hooks.
    struct WithSpecials {};
    Object(Object* proto, ObjectKind kind, WithSpecials)
        : m_proto(proto)
        , m_kind(kind)
        , m_hasSpecials(true) {}
    std::size_t tableFootprint() const;

private:
    // Positions in the property table by key: open addressing on the key's address, a slot
    // holding 1 + the position (0 free). At most half full.
    class PropertyIndex {
    public:
        bool empty() const { return m_count == 0; }
        std::size_t bytes() const { return m_slots.capacity() * sizeof(std::uint32_t); }
        void clear() {
            m_slots.clear();
            m_count = 0;
        }
        Property* find(StringCell* key, std::vector<Property>& properties) const {
            const std::size_t mask = m_slots.size() - 1;
            for (std::size_t i = slotOf(key, mask);; i = (i + 1) & mask) {
                std::uint32_t slot = m_slots[i];
                if (slot == 0) return nullptr;
                if (properties[slot - 1].key == key) return &properties[slot - 1];
            }
        }
        // Adds the property at `position`, whose key is not in the index yet.
        void add(const std::vector<Property>& properties, std::uint32_t position);

    private:
        static std::size_t slotOf(StringCell* key, std::size_t mask) {
            return std::size_t((reinterpret_cast<std::uintptr_t>(key) >> 4) *
                               0x9E3779B97F4A7C15ull >> 32) &
                   mask;
        }
        std::vector<std::uint32_t> m_slots;
        std::size_t m_count = 0;
    };

    // What few objects need, kept apart so that the many small ones stay small.
    struct Extras {
        // Built only once the table is large enough for a hash lookup to beat a scan.
        PropertyIndex index;
        std::unordered_map<StringCell*, Watch> watches;
        std::vector<Object*> interfaces;
        std::uint64_t* namesVersion = nullptr; // see watchNames
    };
    Extras& extras() {
        if (!m_extras) m_extras = std::make_unique<Extras>();
        return *m_extras;
    }
    bool indexed() const { return m_extras && !m_extras->index.empty(); }
    void rebuildIndex();

    Object* m_proto;
    ObjectKind m_kind;
    bool m_hasSpecials = false;
    bool m_namesWatched = false;
    bool m_hasAccessors = false;
    std::vector<Property> m_properties;
    std::unique_ptr<Extras> m_extras;
};

// Boxed String, Number and Boolean, and the primitive behind a Date.
class PrimitiveObject final : public Object {
public:
    PrimitiveObject(Object* proto, ObjectKind kind, Value primitive)
        : Object(proto, kind)
        , m_primitive(primitive) {}
    Value primitive() const { return m_primitive; }
    void setPrimitive(Value v) { m_primitive = v; }
    void trace(Tracer& tracer) override;
    std::size_t footprint() const override { return sizeof(*this) + tableFootprint(); }

private:
    Value m_primitive;
};

// The elements of an array and its `length`. Storage follows what is stored, not the length:
// indices written in order live in a dense run from 0; one written far past the end goes to a
// sparse map, so `a[100000000] = 1` takes one entry while `length` becomes 100000001. A hole (an
// index never written, or deleted) reads as undefined and is not enumerated.
class ArrayObject final : public Object {
public:
    explicit ArrayObject(Object* proto)
        : Object(proto, ObjectKind::Array, WithSpecials{}) {}

    // Indices are 0 .. 2^32 - 2; the length is at most 2^32 - 1.
    static constexpr std::uint32_t maxLength = 0xFFFFFFFFu;

    std::uint32_t length() const { return m_length; }
    // The element at `index`, undefined for a hole.
    Value at(std::uint32_t index) const;
    bool has(std::uint32_t index) const;
    // The element at `index` when it is stored in the dense run; null for anything else.
    const Value* denseAt(std::uint32_t index) const {
        return index < m_dense.size() && m_present[index] ? &m_dense[index] : nullptr;
    }
    // Stores an element, growing the length past `index`; charges the heap for new storage.
    void put(Machine& vm, std::uint32_t index, const Value& value);
    // Appends at `length`; false (nothing stored) when the array is at its largest length.
    bool push(Machine& vm, const Value& value);
    // Makes `index` a hole.
    void remove(std::uint32_t index);
    // Drops the elements at and past `length`; longer lengths add holes and take no memory.
    void setLength(std::uint32_t length);
    // Replaces every element by `values`, stored from index 0.
    void assign(Machine& vm, std::vector<Value> values);
    // How many elements are stored (holes not counted).
    std::size_t storedCount() const;
    // Calls `visit(index, value)` for each stored element in ascending index order; stops
    // early when `visit` returns false.
    template <class Visit> void forEachStored(Visit&& visit) const {
        for (std::size_t i = 0; i < m_dense.size(); ++i)
            if (m_present[i] && !visit(std::uint32_t(i), m_dense[i])) return;
        for (const auto& [index, value] : m_sparse)
            if (!visit(index, value)) return;
    }

    bool getSpecial(Machine&, StringCell* key, Value& out) override;
    bool setSpecial(Machine&, StringCell* key, const Value& value) override;
    bool deleteSpecial(Machine&, StringCell* key) override;
    void specialKeys(Machine&, std::vector<StringCell*>& keys) override;
    void trace(Tracer& tracer) override;
    std::size_t footprint() const override;

private:
    // Moves sparse entries that now continue the dense run into it.
    void absorbSparse();

    std::vector<Value> m_dense;              // indices 0 .. m_dense.size() - 1
    std::vector<bool> m_present;             // beside m_dense: false for a hole
    std::map<std::uint32_t, Value> m_sparse; // indices past the dense run
    std::uint32_t m_length = 0;
};

// One link of the scope chain; closures keep the chain they were defined in.
class Scope final : public GcCell {
public:
    Scope(Object* object, Scope* parent)
        : object(object)
        , parent(parent) {}
    Object* object;
    Scope* parent;
    void trace(Tracer& tracer) override;
    std::size_t footprint() const override { return sizeof(*this); }
};

// The strings of a ConstantPool action, shared by the functions defined under it.
class ConstantPool final : public GcCell {
public:
    std::vector<StringCell*> strings;
    void trace(Tracer& tracer) override;
    std::size_t footprint() const override {
        return sizeof(*this) + strings.capacity() * sizeof(StringCell*);
    }
};

// A block of action bytes; functions keep the block they were defined in alive.
struct Code {
    std::vector<std::uint8_t> bytes;
    int swfVersion = 7;
    // The bytes decoded for the machine that runs them, made on the first run and dropped with
    // the block.
    mutable std::shared_ptr<DecodedBlock> decoded;
};

struct CallInfo {
    Value thisValue;
    std::span<const Value> args;
    FunctionObject* callee;
    Value arg(std::size_t i) const { return i < args.size() ? args[i] : Value(); }
};

using NativeFunction = Value (*)(Machine&, const CallInfo&);

class FunctionObject final : public Object {
public:
    struct Parameter {
        StringCell* name;
        std::uint8_t reg; // 0: a named local
    };
    struct Script {
        std::shared_ptr<const Code> code;
        std::uint32_t begin = 0, end = 0; // body range in the code
        // Shared by every function one DefineFunction action makes.
        std::shared_ptr<const std::vector<Parameter>> parameters;
        StringCell* name = nullptr;
        bool isFunction2 = false;
        std::uint16_t flags = 0; // DefineFunction2 preload and suppress flags
        std::uint16_t registerCount = 0;
        // Whether a call needs its activation object from the start (see callScript).
        bool needsActivation = true;
        // Whether a call only fills registers, with its arguments and perhaps `this`: no
        // activation is needed and nothing else is preloaded (see callScript).
        bool registersOnly = false;
        Scope* scope = nullptr;
        ConstantPool* pool = nullptr;
        Object* target = nullptr; // the timeline it was defined on
    };

    FunctionObject(Object* proto, NativeFunction native, NativeFunction constructor = nullptr)
        : Object(proto, ObjectKind::Function)
        , m_native(native)
        , m_nativeConstructor(constructor) {}
    FunctionObject(Object* proto, Script script)
        : Object(proto, ObjectKind::Function)
        , m_native(nullptr)
        , m_script(std::move(script)) {}

    NativeFunction native() const { return m_native; }
    // Natives whose `new` differs from a call (Date, Array, the boxes).
    NativeFunction nativeConstructor() const { return m_nativeConstructor; }
    const Script& script() const { return m_script; }
    void trace(Tracer& tracer) override;
    std::size_t footprint() const override {
        return sizeof(*this) + tableFootprint();
    }

private:
    NativeFunction m_native;
    NativeFunction m_nativeConstructor = nullptr;
    Script m_script;
};

// The function an object is, or null; cheaper than a dynamic_cast on every call.
inline FunctionObject* asFunction(Object* o) {
    return o && o->kind() == ObjectKind::Function ? static_cast<FunctionObject*>(o) : nullptr;
}
inline FunctionObject* asFunction(const Value& v) {
    return asFunction(v.asObject());
}

// Parses a canonical array index ("0", "17"); false for anything else.
bool parseArrayIndex(std::string_view text, std::uint32_t& index);

} // namespace avm1
