/*
 * Turns the bytes of a binary form stream into a FormObject tree by recursive descent. One cursor,
 * m_offset, moves forward through the buffer: objects read their properties and child objects, a
 * property reads a value, and lists and collections lead back into values and properties. A zero
 * byte ends property, child, list and collection sequences, which is why those loops peek first
 * and step over it afterwards. Input that does not fit throws EReadError, and the partly built
 * tree is dropped.
 */
#include "framework/formstream/binary_reader.h"

#include "framework/exceptions.h"
#include "framework/formstream/extended.h"

#include <array>
#include <cstring>
#include <string>

namespace framework::formstream {

namespace {

constexpr std::uint8_t kFlagChildPosition = 0x02;

class StreamReader {
public:
    // Borrows the buffer, which must stay valid while reading; the resulting tree holds copies.
    StreamReader(const std::uint8_t* data, std::size_t size)
        : m_data(data)
        , m_size(size) {}

    FormObject root() {
        // The size is tested first so that memcmp does not read past a shorter buffer.
        if (m_size < 4 || std::memcmp(m_data, "TPF0", 4) != 0)
            fail("the stream does not start with the signature TPF0", 0);
        m_offset = 4;
        FormObject object = readObject(0);
        if (m_offset != m_size)
            fail(std::to_string(m_size - m_offset) + " bytes follow the root object", m_offset);
        return object;
    }

private:
    [[noreturn]] static void fail(const std::string& what, std::size_t offset) {
        throw EReadError("Invalid form stream: " + what + " at byte " + std::to_string(offset));
    }

    // Must run before count bytes are read. m_offset never passes m_size, so this subtraction
    // cannot wrap, whereas m_offset + count might for a huge count.
    void require(std::size_t count, const char* what) const {
        if (count > m_size - m_offset)
            fail(std::string("the stream ends inside ") + what, m_offset);
    }

    std::uint8_t byte(const char* what) {
        require(1, what);
        return m_data[m_offset++];
    }

    std::uint8_t peek(const char* what) const {
        require(1, what);
        return m_data[m_offset];
    }

    // Little-endian: the loop starts at the highest byte, so 00 01 00 00 gives 256.
    std::uint32_t u32(const char* what) {
        require(4, what);
        std::uint32_t value = 0;
        for (int i = 3; i >= 0; --i)
            value = value << 8 | m_data[m_offset + i];
        m_offset += 4;
        return value;
    }

    // The check comes before the string is built, so a false length fails without allocating that
    // much.
    std::string chars(std::size_t count, const char* what) {
        require(count, what);
        std::string text(reinterpret_cast<const char*>(m_data + m_offset), count);
        m_offset += count;
        return text;
    }

    std::string shortString(const char* what) {
        const std::uint8_t length = byte(what);
        return chars(length, what);
    }

    // Bounds the recursion, and with it the stack a stream can use. Depth 64 still passes and 65
    // is refused.
    void enter(int depth) const {
        if (depth > kMaximumNesting)
            fail("nesting deeper than " + std::to_string(kMaximumNesting) + " levels", m_offset);
    }

    FormObject readObject(int depth) {
        enter(depth);
        FormObject object;
        object.offset = m_offset;
        if ((peek("an object") & 0xF0) == kFilerFlagsMarker) {
            const std::uint8_t flags = byte("the object flags");
            // The position is read only to move the cursor past it; the tree does not keep it.
            if (flags & kFlagChildPosition) readValue(depth + 1);
        }
        object.className = shortString("a class name");
        // A child without a flags byte cannot get here with a zero length, because that byte would
        // have ended its parent's child list. The root, or an object after a flags byte, can.
        if (object.className.empty()) fail("an object has an empty class name", object.offset);
        object.name = shortString("an object name");
        // A zero here would be the length of an empty property name, so it can serve as the end
        // mark.
        while (peek("the property list") != 0)
            object.properties.push_back(readProperty(depth));
        ++m_offset;
        while (peek("the child list") != 0)
            object.children.push_back(readObject(depth + 1));
        ++m_offset;
        return object;
    }

    FormProperty readProperty(int depth) {
        FormProperty property;
        property.offset = m_offset;
        property.name = shortString("a property name");
        property.value = readValue(depth + 1);
        return property;
    }

    // Reads the type byte, then fills just the field of FormValue that belongs to that type. Null,
    // False, True and Nil have no further bytes.
    FormValue readValue(int depth) {
        enter(depth);
        const std::size_t start = m_offset;
        const std::uint8_t typeByte = byte("a value");
        FormValue value;
        value.type = static_cast<ValueType>(typeByte);
        switch (value.type) {
        case ValueType::Null:
        case ValueType::False:
        case ValueType::True:
        case ValueType::Nil:
            break;
        case ValueType::List:
            while (peek("a list") != 0)
                value.items.push_back(readValue(depth + 1));
            ++m_offset;
            break;
        case ValueType::Int8:
            value.integer = static_cast<std::int8_t>(byte("an 8-bit integer"));
            break;
        case ValueType::Int16: {
            require(2, "a 16-bit integer");
            // The cast restores the sign: bytes FE FF make 65534, which becomes -2.
            value.integer = static_cast<std::int16_t>(m_data[m_offset] | m_data[m_offset + 1] << 8);
            m_offset += 2;
            break;
        }
        case ValueType::Int32:
            value.integer = static_cast<std::int32_t>(u32("a 32-bit integer"));
            break;
        case ValueType::Extended: {
            require(10, "a floating-point number");
            std::array<std::uint8_t, 10> bytes{};
            std::memcpy(bytes.data(), m_data + m_offset, bytes.size());
            m_offset += bytes.size();
            value.real = doubleFromExtended(bytes);
            break;
        }
        case ValueType::String:
        case ValueType::Ident:
            value.text = shortString(value.type == ValueType::Ident ? "an identifier" : "a string");
            break;
        case ValueType::LString:
        case ValueType::Utf8String: {
            const std::uint32_t length = u32("a string length");
            value.text = chars(length, "a string");
            break;
        }
        case ValueType::WString: {
            const std::uint32_t units = u32("a wide string length");
            // Compares in units rather than bytes, because units * 2 could overflow where size_t
            // has 32 bits. With 7 bytes left, 3 units pass and 4 fail.
            if (units > (m_size - m_offset) / 2)
                fail("the stream ends inside a wide string", m_offset);
            value.wide.resize(units);
            for (std::uint32_t i = 0; i < units; ++i, m_offset += 2)
                value.wide[i] = static_cast<char16_t>(m_data[m_offset] | m_data[m_offset + 1] << 8);
            break;
        }
        case ValueType::Binary: {
            const std::uint32_t count = u32("a binary length");
            require(count, "binary data");
            value.bytes.assign(m_data + m_offset, m_data + m_offset + count);
            m_offset += count;
            break;
        }
        case ValueType::Set:
            for (std::string name = shortString("a set"); !name.empty();
                 name = shortString("a set"))
                value.names.push_back(std::move(name));
            break;
        case ValueType::Collection:
            while (peek("a collection") != 0)
                value.collection.push_back(readCollectionItem(depth + 1));
            ++m_offset;
            break;
        default:
            // Reports start, since m_offset has already moved past the type byte.
            fail("unknown value type " + std::to_string(typeByte), start);
        }
        return value;
    }

    // An item is an optional integer, a List byte, then properties up to a zero. Its property
    // values sit one level deeper than the item, so each collection nested in another uses two
    // levels.
    CollectionItem readCollectionItem(int depth) {
        enter(depth);
        CollectionItem item;
        const std::size_t start = m_offset;
        const auto marker = static_cast<ValueType>(peek("a collection item"));
        // The integer types differ from the List byte, so one peek tells whether an order number
        // comes first.
        if (marker == ValueType::Int8 || marker == ValueType::Int16 || marker == ValueType::Int32)
            item.index = readValue(depth + 1).integer;
        if (byte("a collection item") != static_cast<std::uint8_t>(ValueType::List))
            fail("a collection item does not start with a list", start);
        while (peek("a collection item") != 0)
            item.properties.push_back(readProperty(depth));
        ++m_offset;
        return item;
    }

    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_offset = 0;
};

} // namespace

FormObject readFormStream(const std::uint8_t* data, std::size_t size) {
    return StreamReader(data, size).root();
}

} // namespace framework::formstream
