#pragma once
// A form description as plain data, the same whether it came from the binary stream or the text
// form: an object is its class name, its name, its properties in order and its children in order.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace framework::formstream {

// The value type bytes of the binary stream.
enum class ValueType : std::uint8_t {
    Null = 0,
    List = 1,
    Int8 = 2,
    Int16 = 3,
    Int32 = 4,
    Extended = 5,
    String = 6, // length byte, narrow characters
    Ident = 7,
    False = 8,
    True = 9,
    Binary = 10,  // 32-bit count, bytes
    Set = 11,     // identifiers until an empty one
    LString = 12, // 32-bit count, narrow characters
    Nil = 13,
    Collection = 14,
    WString = 18,    // 32-bit count of UTF-16 units
    Utf8String = 20, // 32-bit count, UTF-8 bytes
};

const char* valueTypeName(ValueType type);

// Filer flags may precede an object's class name in the binary stream: a byte whose high nibble
// is 0xF, so a first byte of 0xF0 or more is never a class name's length.
inline constexpr std::uint8_t kFilerFlagsMarker = 0xF0;

struct FormProperty;

// One item of a collection: an optional order number, then its properties.
struct CollectionItem {
    std::optional<std::int32_t> index;
    std::vector<FormProperty> properties;
    bool operator==(const CollectionItem&) const;
};

struct FormValue {
    ValueType type = ValueType::Null;
    std::int32_t integer = 0;        // Int8, Int16, Int32
    double real = 0;                 // Extended
    std::string text;                // String, LString, Ident, Utf8String
    std::u16string wide;             // WString
    std::vector<std::uint8_t> bytes; // Binary
    std::vector<std::string> names;  // Set
    std::vector<FormValue> items;    // List
    std::vector<CollectionItem> collection;

    static FormValue integerValue(std::int32_t value); // the narrowest integer type that holds it
    static FormValue identifier(std::string name);
    static FormValue string(std::string text); // String, or LString when longer than 255
    static FormValue boolean(bool value);
    static FormValue binary(std::vector<std::uint8_t> bytes);

    bool isInteger() const;
    bool isText() const; // any of the string types

    bool operator==(const FormValue&) const = default;
};

struct FormProperty {
    std::string name; // dotted for nested objects: "Font.Height"
    FormValue value;
    std::size_t offset = 0; // where it starts in its source, for messages; not compared

    bool operator==(const FormProperty& other) const {
        return name == other.name && value == other.value;
    }
};

struct FormObject {
    std::string className;
    std::string name;
    std::vector<FormProperty> properties;
    std::vector<FormObject> children;
    std::size_t offset = 0; // not compared

    const FormProperty* property(const std::string& propertyName) const;
    const FormObject* child(const std::string& childName) const;

    bool operator==(const FormObject& other) const {
        return className == other.className && name == other.name &&
               properties == other.properties && children == other.children;
    }
};

inline bool CollectionItem::operator==(const CollectionItem& other) const {
    return index == other.index && properties == other.properties;
}

} // namespace framework::formstream
