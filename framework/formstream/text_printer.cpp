/*
 * Walks a FormObject tree and appends its text to one string, m_out, in the syntax that
 * parseFormText reads. printObject and printProperty write the frame, and printValue switches on
 * the value's type, recursing for lists and collections. The string types are first turned into
 * codes and then share printCodes. The level passed down is the indentation of the line where a
 * value starts, so what wraps goes one level deeper.
 */
#include "framework/formstream/text_form.h"

#include <charconv>
#include <cmath>

namespace framework::formstream {

namespace {

constexpr std::size_t kBinaryBytesPerLine = 32;
constexpr std::size_t kStringCharactersPerLine = 64;

class TextPrinter {
public:
    std::string root(const FormObject& object) {
        printObject(object, 0);
        return std::move(m_out);
    }

private:
    void indent(int level) { m_out.append(static_cast<std::size_t>(level) * 2, ' '); }

    void printObject(const FormObject& object, int level) {
        indent(level);
        m_out += "object " + object.name + ": " + object.className + "\n";
        // Properties go before children because readObject accepts no property once a child has
        // been read.
        for (const FormProperty& property : object.properties)
            printProperty(property, level + 1);
        for (const FormObject& child : object.children)
            printObject(child, level + 1);
        indent(level);
        m_out += "end\n";
    }

    void printProperty(const FormProperty& property, int level) {
        indent(level);
        m_out += property.name + " = ";
        printValue(property.value, level);
        m_out += "\n";
    }

    // Quoted runs for printable ASCII, #code for everything else, wrapped with + every so often.
    template <class Codes> void printCodes(const Codes& codes, int level) {
        // Without the pair of quotes an empty string would leave the property with no value to
        // read back.
        if (codes.empty()) {
            m_out += "''";
            return;
        }
        bool quoted = false;
        std::size_t onLine = 0;
        for (std::size_t i = 0; i < codes.size(); ++i) {
            // Tested before the next code is written, so " +" appears only when more follows: 64
            // codes stay on one line and 65 wrap. An open quote is closed first, as the parser
            // refuses a quoted run that crosses a line end.
            if (onLine == kStringCharactersPerLine) {
                if (quoted) m_out += '\'';
                quoted = false;
                m_out += " +\n";
                indent(level + 1);
                onLine = 0;
            }
            const auto code = static_cast<std::uint32_t>(codes[i]);
            // Printable ASCII goes inside quotes, digits too, so a digit after a code cannot run
            // into it: code 1 followed by the character 2 prints as #1'2', not #12.
            if (code >= 0x20 && code < 0x7F) {
                if (!quoted) m_out += '\'';
                quoted = true;
                m_out += static_cast<char>(code);
                if (code == '\'') m_out += '\'';
            } else {
                if (quoted) m_out += '\'';
                quoted = false;
                m_out += '#' + std::to_string(code);
            }
            ++onLine;
        }
        if (quoted) m_out += '\'';
    }

    void printNarrow(const std::string& text, int level) {
        std::u32string codes;
        // The cast keeps bytes from 0x80 up positive where char is signed: 0xE9 becomes code 233,
        // not a huge number.
        for (char c : text)
            codes.push_back(static_cast<unsigned char>(c));
        printCodes(codes, level);
    }

    // Code points from UTF-8, so that the text shows characters rather than bytes.
    void printUtf8(const std::string& text, int level) {
        std::u32string codes;
        for (std::size_t i = 0; i < text.size();) {
            const auto lead = static_cast<unsigned char>(text[i]);
            const int extra = lead < 0x80    ? 0
                              : lead >= 0xF0 ? 3
                              : lead >= 0xE0 ? 2
                              : lead >= 0xC0 ? 1
                                             : 0;
            char32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
            ++i;
            for (int k = 0; k < extra && i < text.size(); ++k, ++i)
                code = code << 6 | (static_cast<unsigned char>(text[i]) & 0x3F);
            codes.push_back(code);
        }
        printCodes(codes, level);
    }

    void printWide(const std::u16string& text, int level) {
        std::u32string codes;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char16_t unit = text[i];
            if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                text[i + 1] < 0xE000) {
                // Joins a surrogate pair into one code: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
                // 0x1F600, printed as #128512.
                codes.push_back(0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
                ++i;
            } else {
                // A surrogate without its partner is kept as its own code, which the parser
                // accepts after '#'.
                codes.push_back(unit);
            }
        }
        printCodes(codes, level);
    }

    void printReal(double value) {
        char buffer[64];
        // With no precision given, std::to_chars writes the shortest digits that read back as the
        // same double; 2.0 comes out as "2" and gains its ".0" below.
        const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
        std::string text(buffer, error == std::errc() ? end : buffer);
        // Keep a point or exponent so that it reads back as a floating-point number.
        if (text.find_first_of(".e") == std::string::npos) text += ".0";
        m_out += text;
    }

    void printValue(const FormValue& value, int level) {
        switch (value.type) {
        case ValueType::Null:
            m_out += "Null";
            break;
        case ValueType::Nil:
            m_out += "nil";
            break;
        case ValueType::False:
            m_out += "False";
            break;
        case ValueType::True:
            m_out += "True";
            break;
        case ValueType::Int8:
        case ValueType::Int16:
        case ValueType::Int32:
            // The three widths print alike, so the text does not keep which one it was.
            m_out += std::to_string(value.integer);
            break;
        case ValueType::Extended:
            printReal(value.real);
            break;
        case ValueType::Ident:
            m_out += value.text;
            break;
        case ValueType::String:
        case ValueType::LString:
            printNarrow(value.text, level);
            break;
        case ValueType::Utf8String:
            printUtf8(value.text, level);
            break;
        case ValueType::WString:
            printWide(value.wide, level);
            break;
        case ValueType::Set: {
            m_out += '[';
            for (std::size_t i = 0; i < value.names.size(); ++i) {
                if (i) m_out += ", ";
                m_out += value.names[i];
            }
            m_out += ']';
            break;
        }
        case ValueType::List:
            m_out += "(";
            // Each item starts a line of its own, with no commas, since readList parts items by
            // blanks.
            for (const FormValue& item : value.items) {
                m_out += "\n";
                indent(level + 1);
                printValue(item, level + 1);
            }
            m_out += ")";
            break;
        case ValueType::Binary: {
            static constexpr char kHex[] = "0123456789ABCDEF";
            m_out += "{";
            for (std::size_t i = 0; i < value.bytes.size(); ++i) {
                // True for byte 0 too, so data starts on a fresh line below the brace: 40 bytes
                // make lines of 32 and 8, and empty data prints as {}.
                if (i % kBinaryBytesPerLine == 0) {
                    m_out += "\n";
                    indent(level + 1);
                }
                m_out += kHex[value.bytes[i] >> 4];
                m_out += kHex[value.bytes[i] & 0xF];
            }
            m_out += "}";
            break;
        }
        case ValueType::Collection:
            m_out += "<";
            for (const CollectionItem& item : value.collection) {
                m_out += "\n";
                indent(level + 1);
                m_out += "item\n";
                for (const FormProperty& property : item.properties)
                    printProperty(property, level + 2);
                indent(level + 1);
                // No newline follows: the next item brings its own, and the last one is closed as
                // "end>", where the parser still sees the whole keyword.
                m_out += "end";
            }
            m_out += ">";
            break;
        }
    }

    std::string m_out;
};

} // namespace

std::string printFormText(const FormObject& root) {
    return TextPrinter().root(root);
}

} // namespace framework::formstream
