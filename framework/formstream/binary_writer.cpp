/*
 * Serialises a FormObject tree into the binary form stream, appending to a single byte buffer,
 * m_bytes. Objects write their names, properties and then children, recursing in the order the
 * reader expects, and zero bytes close the open-ended sequences. Because a zero is also an empty
 * name or a Null type byte, some values that would look like an end mark are rejected. EWriteError
 * abandons the whole buffer, so the caller never receives a partial stream.
 */
#include "framework/formstream/binary_writer.h"

#include "framework/exceptions.h"
#include "framework/formstream/extended.h"

#include <string>

namespace framework::formstream {

namespace {

class StreamWriter {
public:
    std::vector<std::uint8_t> root(const FormObject& object) {
        m_bytes = {'T', 'P', 'F', '0'};
        writeObject(object);
        // Hands the buffer over without copying it; the assignment above gives each call a fresh
        // start.
        return std::move(m_bytes);
    }

private:
    void byte(std::uint8_t value) { m_bytes.push_back(value); }
    void u32(std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            byte(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    void chars(const std::string& text) { m_bytes.insert(m_bytes.end(), text.begin(), text.end()); }

    // The length must fit in one byte, so 255 bytes is the longest text. The error quotes only the
    // first 40 bytes of a longer one.
    void shortString(const std::string& text, const char* what) {
        if (text.size() > 255)
            throw EWriteError(std::string("Cannot write ") + what +
                              " longer than 255 bytes: " + text.substr(0, 40) + "...");
        byte(static_cast<std::uint8_t>(text.size()));
        chars(text);
    }

    void writeObject(const FormObject& object) {
        // A class name that long needs an empty flags byte in front, or its length byte would
        // be read as filer flags.
        if (object.className.size() >= kFilerFlagsMarker) byte(kFilerFlagsMarker);
        shortString(object.className, "a class name");
        shortString(object.name, "an object name");
        for (const FormProperty& property : object.properties)
            writeProperty(property);
        // One zero ends the properties and the next ends the children, so both are written even
        // when the lists are empty.
        byte(0);
        for (const FormObject& child : object.children)
            writeObject(child);
        byte(0);
    }

    void writeProperty(const FormProperty& property) {
        shortString(property.name, "a property name");
        writeValue(property.value);
    }

    // The type byte alone decides which field is written, so the caller must have filled the field
    // that matches it.
    void writeValue(const FormValue& value) {
        byte(static_cast<std::uint8_t>(value.type));
        switch (value.type) {
        case ValueType::Null:
        case ValueType::False:
        case ValueType::True:
        case ValueType::Nil:
            break;
        case ValueType::List:
            for (const FormValue& item : value.items) {
                // Its type byte is the one that ends a list.
                if (item.type == ValueType::Null) throw EWriteError("Cannot write Null in a list");
                writeValue(item);
            }
            byte(0);
            break;
        // Only the low byte is stored, so the number must fit the type, as integerValue arranges.
        case ValueType::Int8:
            byte(static_cast<std::uint8_t>(value.integer));
            break;
        // Low byte first: -2 is written as FE FF.
        case ValueType::Int16:
            byte(static_cast<std::uint8_t>(value.integer));
            byte(static_cast<std::uint8_t>(value.integer >> 8));
            break;
        case ValueType::Int32:
            u32(static_cast<std::uint32_t>(value.integer));
            break;
        case ValueType::Extended:
            for (std::uint8_t b : extendedFromDouble(value.real))
                byte(b);
            break;
        case ValueType::String:
            shortString(value.text, "a String value");
            break;
        case ValueType::Ident:
            shortString(value.text, "an identifier");
            break;
        case ValueType::LString:
        case ValueType::Utf8String:
            u32(static_cast<std::uint32_t>(value.text.size()));
            chars(value.text);
            break;
        case ValueType::WString:
            // The count is in UTF-16 units, not bytes, so a character outside the basic plane
            // counts as two.
            u32(static_cast<std::uint32_t>(value.wide.size()));
            for (char16_t unit : value.wide) {
                byte(static_cast<std::uint8_t>(unit));
                byte(static_cast<std::uint8_t>(unit >> 8));
            }
            break;
        case ValueType::Binary:
            u32(static_cast<std::uint32_t>(value.bytes.size()));
            m_bytes.insert(m_bytes.end(), value.bytes.begin(), value.bytes.end());
            break;
        case ValueType::Set:
            for (const std::string& name : value.names) {
                // An empty name is written as a lone zero length byte, which is the end of the
                // set.
                if (name.empty()) throw EWriteError("Cannot write an empty name in a set");
                shortString(name, "a set member");
            }
            byte(0);
            break;
        case ValueType::Collection:
            for (const CollectionItem& item : value.collection) {
                // The order number is written as an ordinary value in its narrowest type: index 5
                // gives 02 05, followed by the List byte 01.
                if (item.index) writeValue(FormValue::integerValue(*item.index));
                byte(static_cast<std::uint8_t>(ValueType::List));
                for (const FormProperty& property : item.properties)
                    writeProperty(property);
                byte(0);
            }
            // Closes the collection, after the zero that closed the last item. A collection of one
            // item with no index or properties is 0E 01 00 00.
            byte(0);
            break;
        default:
            throw EWriteError("Cannot write a value of type " +
                              std::to_string(static_cast<int>(value.type)));
        }
    }

    std::vector<std::uint8_t> m_bytes;
};

} // namespace

std::vector<std::uint8_t> writeFormStream(const FormObject& root) {
    return StreamWriter().root(root);
}

} // namespace framework::formstream
