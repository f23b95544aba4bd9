/*
 * Supplies the helpers of the form tree: type names for messages, factories that pair a value with
 * its type, and lookups by name. The factories choose the smallest encoding that fits, so callers
 * need not know the limits of the stream format.
 */
#include "framework/formstream/form_tree.h"

#include <limits>

namespace framework::formstream {

// Types that differ only in encoding share a word. A number outside the enum, possible after a
// cast from a raw byte, falls through to the last return.
const char* valueTypeName(ValueType type) {
    switch (type) {
    case ValueType::Null:
        return "null";
    case ValueType::List:
        return "list";
    case ValueType::Int8:
    case ValueType::Int16:
    case ValueType::Int32:
        return "integer";
    case ValueType::Extended:
        return "floating-point number";
    case ValueType::String:
    case ValueType::LString:
    case ValueType::WString:
    case ValueType::Utf8String:
        return "string";
    case ValueType::Ident:
        return "identifier";
    case ValueType::False:
    case ValueType::True:
        return "boolean";
    case ValueType::Binary:
        return "binary data";
    case ValueType::Set:
        return "set";
    case ValueType::Nil:
        return "nil";
    case ValueType::Collection:
        return "collection";
    }
    return "unknown value";
}

// For example, -128 becomes Int8, 200 becomes Int16 and 40000 becomes Int32.
FormValue FormValue::integerValue(std::int32_t value) {
    FormValue result;
    result.integer = value;
    if (value >= std::numeric_limits<std::int8_t>::min() &&
        value <= std::numeric_limits<std::int8_t>::max())
        result.type = ValueType::Int8;
    else if (value >= std::numeric_limits<std::int16_t>::min() &&
             value <= std::numeric_limits<std::int16_t>::max())
        result.type = ValueType::Int16;
    else
        result.type = ValueType::Int32;
    return result;
}

FormValue FormValue::identifier(std::string name) {
    FormValue result;
    result.type = ValueType::Ident;
    result.text = std::move(name);
    return result;
}

// Counts bytes, not characters: 255 still fit the one-byte length of String, and 256 need LString.
FormValue FormValue::string(std::string text) {
    FormValue result;
    result.type = text.size() > 255 ? ValueType::LString : ValueType::String;
    result.text = std::move(text);
    return result;
}

// The type itself carries the truth value; no other field is set.
FormValue FormValue::boolean(bool value) {
    FormValue result;
    result.type = value ? ValueType::True : ValueType::False;
    return result;
}

FormValue FormValue::binary(std::vector<std::uint8_t> bytes) {
    FormValue result;
    result.type = ValueType::Binary;
    result.bytes = std::move(bytes);
    return result;
}

bool FormValue::isInteger() const {
    return type == ValueType::Int8 || type == ValueType::Int16 || type == ValueType::Int32;
}

// For WString the characters are in wide, for the others in text. Ident also uses text but does
// not count as a string.
bool FormValue::isText() const {
    return type == ValueType::String || type == ValueType::LString || type == ValueType::WString ||
           type == ValueType::Utf8String;
}

// Exact, case-sensitive match; the first of several equal names wins. The pointer refers into
// properties, so changing that vector can invalidate it.
const FormProperty* FormObject::property(const std::string& propertyName) const {
    for (const FormProperty& candidate : properties)
        if (candidate.name == propertyName) return &candidate;
    return nullptr;
}

// Searches direct children only, not their descendants, and returns null when none matches.
const FormObject* FormObject::child(const std::string& childName) const {
    for (const FormObject& candidate : children)
        if (candidate.name == childName) return &candidate;
    return nullptr;
}

} // namespace framework::formstream
