#pragma once
// The values a script works with, and the conversions between primitives that need no script.

#include <cstdint>
#include <string>
#include <string_view>

namespace avm1 {

class Object;
class StringCell;

class Value {
public:
    enum class Type : std::uint8_t { Undefined, Null, Boolean, Number, String, Object };

    Value()
        : m_type(Type::Undefined)
        , m_number(0) {}
    static Value undefined() { return Value(); }
    static Value null() {
        Value v;
        v.m_type = Type::Null;
        return v;
    }
    Value(bool b)
        : m_type(Type::Boolean)
        , m_bits(b) {}
    Value(double n)
        : m_type(Type::Number)
        , m_number(n) {}
    Value(int n)
        : m_type(Type::Number)
        , m_number(n) {}
    Value(StringCell* s)
        : m_type(Type::String)
        , m_string(s) {}
    Value(Object* o)
        : m_type(o ? Type::Object : Type::Null)
        , m_object(o) {}
    // Copied field by field. Results are written that way (a tag, then a number), and a copy
    // made as one 16-byte load of a value just written so cannot take it from the processor's
    // store buffer: it waits for the stores to reach the cache, which made copies of fresh
    // results (into registers, arguments, `this`) the slowest step of a call.
    Value(const Value& other) noexcept
        : m_type(other.m_type)
        , m_bits(other.m_bits) {}
    Value& operator=(const Value& other) noexcept {
        m_type = other.m_type;
        m_bits = other.m_bits;
        return *this;
    }

    Type type() const { return m_type; }
    bool isUndefined() const { return m_type == Type::Undefined; }
    bool isNull() const { return m_type == Type::Null; }
    bool isNullish() const { return m_type <= Type::Null; }
    bool isBoolean() const { return m_type == Type::Boolean; }
    bool isNumber() const { return m_type == Type::Number; }
    bool isString() const { return m_type == Type::String; }
    bool isObject() const { return m_type == Type::Object; }
    bool isPrimitive() const { return m_type != Type::Object; }

    bool asBoolean() const { return m_bits != 0; }
    double asNumber() const { return m_number; }
    StringCell* asString() const { return m_string; }
    Object* asObject() const { return m_type == Type::Object ? m_object : nullptr; }

private:
    Type m_type;
    union {
        std::uint64_t m_bits; // a boolean, and the whole payload for copies
        double m_number;
        StringCell* m_string;
        Object* m_object;
    };
};

// Values live on the operand stack, in registers and in property slots by the million: a tag and
// eight bytes, with nothing on the heap for a primitive.
static_assert(sizeof(Value) <= 16);

// The player's number printing: 15 significant digits, fixed notation from 1e-5 up to below
// 1e15 and exponent form ("1.5e-7", "1e+15") outside that.
std::string numberToString(double n);
// Number parsing as ToNumber does it on strings; `swfVersion` decides what "" gives.
double stringToNumber(std::string_view text, int swfVersion);
// ECMA ToInt32. Most numbers bit operations see are already 32-bit integers, converted inline;
// toInt32Wrapped takes the rest: fractions truncate, whole numbers past 32 bits wrap around,
// infinities and NaN give 0.
std::int32_t toInt32Wrapped(double n);
inline std::int32_t toInt32(double n) {
    if (n >= -2147483648.0 && n <= 2147483647.0) return static_cast<std::int32_t>(n);
    return toInt32Wrapped(n);
}
inline std::uint32_t toUint32(double n) {
    return static_cast<std::uint32_t>(toInt32(n));
}
// ECMA ToInteger: truncation, NaN to 0.
double toInteger(double n);

} // namespace avm1
