/*
 * Reads the text form of a form into a FormObject tree by recursive descent, moving one cursor,
 * m_offset, over the text. An object holds properties and then child objects; readValue picks a
 * reader from a value's first character, and lists and collections call back into readValue and
 * readProperty. The depth passed down counts objects and values together and is capped by
 * kMaximumNesting. A mismatch throws EParserError with a line and column, so a caller gets a whole
 * tree or an exception.
 */
#include "framework/exceptions.h"
#include "framework/formstream/binary_reader.h"
#include "framework/formstream/text_form.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <limits>

namespace framework::formstream {

namespace {

class TextParser {
public:
    explicit TextParser(std::string_view text)
        : m_text(text) {}

    FormObject root() {
        skipBlanks();
        FormObject object = readObject(0);
        skipBlanks();
        if (!atEnd()) fail("the end of the text after the root object's end");
        return object;
    }

private:
    [[noreturn]] void fail(const std::string& expected) const { failAt(m_offset, expected); }

    [[noreturn]] void failAt(std::size_t offset, const std::string& expected) const {
        int line = 1;
        int column = 1;
        for (std::size_t i = 0; i < offset && i < m_text.size(); ++i) {
            if (m_text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        throw EParserError("line " + std::to_string(line) + ", column " + std::to_string(column) +
                           ": expected " + expected);
    }

    bool atEnd() const { return m_offset >= m_text.size(); }
    // The '\0' at the end matches no symbol or name character, so callers can compare without a
    // bounds check; loops that must tell the end from a mismatch ask atEnd().
    char current() const { return atEnd() ? '\0' : m_text[m_offset]; }

    void skipBlanks() {
        while (!atEnd()) {
            const char c = current();
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                ++m_offset;
            } else if (c == '/' && m_offset + 1 < m_text.size() && m_text[m_offset + 1] == '/') {
                while (!atEnd() && current() != '\n')
                    ++m_offset;
            } else {
                break;
            }
        }
    }

    static bool isNameStart(char c) {
        return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
    }
    static bool isNameChar(char c) {
        return isNameStart(c) || std::isdigit(static_cast<unsigned char>(c));
    }

    // A name; with `dotted`, parts joined by dots ("Font.Height").
    std::string name(const char* what, bool dotted = false) {
        skipBlanks();
        if (!isNameStart(current())) fail(what);
        const std::size_t start = m_offset;
        // A dot is taken only when a name start follows it, so "Font.Height" is one name while
        // "Font." stops before the dot.
        while (isNameChar(current()) ||
               (dotted && current() == '.' && m_offset + 1 < m_text.size() &&
                isNameStart(m_text[m_offset + 1])))
            ++m_offset;
        return std::string(m_text.substr(start, m_offset - start));
    }

    // Matches a whole word in exact case and moves past it only on success; on failure just the
    // blanks are gone, so callers can try one word after another.
    bool keyword(std::string_view word) {
        skipBlanks();
        if (m_text.substr(m_offset, word.size()) != word) return false;
        const std::size_t after = m_offset + word.size();
        // Keeps "end" from matching the front of a longer name such as "endpoint".
        if (after < m_text.size() && isNameChar(m_text[after])) return false;
        m_offset = after;
        return true;
    }

    void expect(char symbol, const char* what) {
        skipBlanks();
        if (current() != symbol) fail(what);
        ++m_offset;
    }

    bool accept(char symbol) {
        skipBlanks();
        if (current() != symbol) return false;
        ++m_offset;
        return true;
    }

    void enter(int depth) const {
        // Bounds the recursion, and with it the call stack, for deeply nested text; a depth equal
        // to kMaximumNesting still passes.
        if (depth > kMaximumNesting)
            fail("nesting no deeper than " + std::to_string(kMaximumNesting));
    }

    FormObject readObject(int depth) {
        enter(depth);
        skipBlanks();
        FormObject object;
        object.offset = m_offset;
        if (!keyword("object")) fail("'object'");
        object.name = name("an object name");
        expect(':', "':' after the object name");
        object.className = name("a class name");
        for (;;) {
            skipBlanks();
            if (keyword("end")) return object;
            if (keyword("object")) {
                // Steps back over the six letters of "object" so that the nested call can read the
                // keyword itself and record its offset.
                m_offset -= 6;
                object.children.push_back(readObject(depth + 1));
                continue;
            }
            if (!object.children.empty()) fail("'object' or 'end' after the first child object");
            object.properties.push_back(readProperty(depth));
        }
    }

    FormProperty readProperty(int depth) {
        skipBlanks();
        FormProperty property;
        property.offset = m_offset;
        property.name = name("a property name, 'object' or 'end'", true);
        expect('=', "'=' after the property name");
        property.value = readValue(depth + 1);
        return property;
    }

    FormValue readValue(int depth) {
        enter(depth);
        skipBlanks();
        const char c = current();
        if (c == '\'' || c == '#') return readString();
        if (c == '-' || c == '+' || c == '$' || std::isdigit(static_cast<unsigned char>(c)))
            return readNumber();
        if (c == '[') return readSet();
        if (c == '(') return readList(depth);
        if (c == '{') return readBinary();
        if (c == '<') return readCollection(depth);
        if (isNameStart(c)) {
            const std::string word = name("a value");
            // Words are compared in exact case, so "true" falls through to an identifier. Dots are
            // not taken here: an identifier value is a single name part.
            if (word == "True") return FormValue::boolean(true);
            if (word == "False") return FormValue::boolean(false);
            if (word == "nil") return FormValue{ValueType::Nil};
            if (word == "Null") return FormValue{ValueType::Null};
            return FormValue::identifier(word);
        }
        fail("a value");
    }

    FormValue readNumber() {
        const std::size_t start = m_offset;
        if (current() == '$') {
            ++m_offset;
            std::uint32_t bits = 0;
            const auto [end, error] =
                std::from_chars(m_text.data() + m_offset, m_text.data() + m_text.size(), bits, 16);
            if (error != std::errc() || end == m_text.data() + m_offset)
                failAt(start, "a hexadecimal integer of at most 32 bits");
            m_offset = static_cast<std::size_t>(end - m_text.data());
            // All 32 bits are allowed and the cast reinterprets them as signed, so $FFFFFFFF
            // becomes -1 and $7FFFFFFF stays 2147483647.
            return FormValue::integerValue(static_cast<std::int32_t>(bits));
        }
        std::size_t end = m_offset;
        if (m_text[end] == '-' || m_text[end] == '+') ++end;
        bool isReal = false;
        // Gathers characters without checking their shape: "1.2.3" is taken whole here and refused
        // below because from_chars stops before its end. A point or an exponent makes the value
        // Extended, so "1e5" is a real.
        while (end < m_text.size()) {
            const char d = m_text[end];
            if (std::isdigit(static_cast<unsigned char>(d))) {
                ++end;
            } else if (d == '.' || d == 'e' || d == 'E') {
                isReal = true;
                ++end;
                if (d != '.' && end < m_text.size() && (m_text[end] == '-' || m_text[end] == '+'))
                    ++end;
            } else {
                break;
            }
        }
        std::string digits(m_text.substr(m_offset, end - m_offset));
        // std::from_chars takes a leading minus but not a plus.
        if (!digits.empty() && digits[0] == '+') digits.erase(0, 1);
        if (isReal) {
            FormValue value{ValueType::Extended};
            const auto [stop, error] =
                std::from_chars(digits.data(), digits.data() + digits.size(), value.real);
            if (error != std::errc() || stop != digits.data() + digits.size())
                failAt(start, "a number");
            m_offset = end;
            return value;
        }
        // Parsed into 64 bits so that "3000000000" is read in full and then refused by the range
        // test, not wrapped.
        std::int64_t integer = 0;
        const auto [stop, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), integer);
        if (error != std::errc() || stop != digits.data() + digits.size() ||
            integer < std::numeric_limits<std::int32_t>::min() ||
            integer > std::numeric_limits<std::int32_t>::max())
            failAt(start, "an integer that fits in 32 bits");
        m_offset = end;
        return FormValue::integerValue(static_cast<std::int32_t>(integer));
    }

    // Appends one code point, decoded from the UTF-8 of the text, to `codes`. Overlong forms,
    // surrogates and codes past U+10FFFF are refused: the printer could not give them back.
    void readQuotedCharacter(std::u32string& codes) {
        // Smallest code that needs each count of continuation bytes; a lower result means an
        // overlong form, as with C0 80, which decodes to 0 where at least 0x80 is due.
        static constexpr char32_t smallest[] = {0, 0x80, 0x800, 0x10000};
        const std::size_t start = m_offset;
        const auto lead = static_cast<unsigned char>(current());
        const int extra = lead < 0x80   ? 0
                          : lead < 0xC0 ? -1
                          : lead < 0xE0 ? 1
                          : lead < 0xF0 ? 2
                          : lead < 0xF8 ? 3
                                        : -1;
        if (extra < 0 || m_offset + extra >= m_text.size()) fail("UTF-8 text in a string");
        // The mask drops the length bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or
        // three continuation bytes. C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
        char32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
        ++m_offset;
        for (int i = 0; i < extra; ++i, ++m_offset) {
            const auto next = static_cast<unsigned char>(current());
            if ((next & 0xC0) != 0x80) fail("UTF-8 text in a string");
            code = code << 6 | (next & 0x3F);
        }
        if (code < smallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            failAt(start, "UTF-8 text in a string");
        codes.push_back(code);
    }

    // Joins adjacent pieces into one string: quoted runs, # codes and pieces linked by '+', so
    // 'a'#13'b' + 'c' yields four codes.
    FormValue readString() {
        std::u32string codes;
        for (;;) {
            if (current() == '\'') {
                ++m_offset;
                for (;;) {
                    if (atEnd() || current() == '\n' || current() == '\r') fail("a closing quote");
                    if (current() == '\'') {
                        if (m_offset + 1 < m_text.size() && m_text[m_offset + 1] == '\'') {
                            codes.push_back(U'\'');
                            m_offset += 2;
                            continue;
                        }
                        ++m_offset;
                        break;
                    }
                    readQuotedCharacter(codes);
                }
            } else if (current() == '#') {
                const std::size_t start = m_offset++;
                std::uint32_t code = 0;
                const auto [end, error] =
                    std::from_chars(m_text.data() + m_offset, m_text.data() + m_text.size(), code);
                if (error != std::errc() || end == m_text.data() + m_offset || code > 0x10FFFF)
                    failAt(start, "a character code after '#'");
                m_offset = static_cast<std::size_t>(end - m_text.data());
                // Unlike quoted text, a # code may be a surrogate, which lets an unpaired UTF-16
                // unit be written, as in #55357.
                codes.push_back(code);
            } else {
                // Looks past the blanks for a '+'; without one the cursor returns to the end of
                // the string. In a list, 'a' 'b' is therefore two items, while 'a' +5 is refused,
                // since the plus is taken as a link.
                const std::size_t before = m_offset;
                skipBlanks();
                if (current() == '+') {
                    ++m_offset;
                    skipBlanks();
                    if (current() != '\'' && current() != '#') fail("a string after '+'");
                    continue;
                }
                m_offset = before;
                break;
            }
        }
        return stringFromCodes(codes);
    }

    // Plain ASCII, the empty string included, becomes a String; a single code from 0x80 up turns
    // the whole value into a WString held as UTF-16.
    static FormValue stringFromCodes(const std::u32string& codes) {
        bool narrow = true;
        for (char32_t code : codes)
            narrow = narrow && code < 0x80;
        if (narrow) return FormValue::string(std::string(codes.begin(), codes.end()));
        FormValue value{ValueType::WString};
        for (char32_t code : codes) {
            if (code >= 0x10000) {
                // Splits a code beyond 16 bits into a surrogate pair: 0x1F600 less 0x10000 is
                // 0xF600, whose upper ten bits 0x3D give 0xD83D and lower ten bits 0x200 give
                // 0xDE00.
                value.wide.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
                value.wide.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
            } else {
                value.wide.push_back(static_cast<char16_t>(code));
            }
        }
        return value;
    }

    FormValue readSet() {
        expect('[', "'['");
        FormValue value{ValueType::Set};
        // Handles "[]" up front because the loop below demands a name at each turn, which also
        // rules out a trailing comma.
        if (accept(']')) return value;
        do {
            value.names.push_back(name("a set member"));
        } while (accept(','));
        expect(']', "',' or ']' in a set");
        return value;
    }

    FormValue readList(int depth) {
        expect('(', "'('");
        FormValue value{ValueType::List};
        // Items are parted by blanks alone; a comma would reach readValue and fail there as no
        // value.
        while (!accept(')')) {
            if (atEnd()) fail("')' to close a list");
            value.items.push_back(readValue(depth + 1));
        }
        return value;
    }

    FormValue readBinary() {
        expect('{', "'{'");
        FormValue value{ValueType::Binary};
        // The first hex digit of an unfinished byte, or -1 between bytes. It outlives blanks, so
        // "{4 F}" is the single byte 0x4F, and a digit left over at '}' is an error.
        int high = -1;
        for (;;) {
            skipBlanks();
            if (accept('}')) break;
            const char c = current();
            if (!std::isxdigit(static_cast<unsigned char>(c))) fail("hexadecimal digits or '}'");
            const int digit = std::isdigit(static_cast<unsigned char>(c))
                                  ? c - '0'
                                  : std::toupper(static_cast<unsigned char>(c)) - 'A' + 10;
            ++m_offset;
            if (high < 0) {
                high = digit;
            } else {
                value.bytes.push_back(static_cast<std::uint8_t>(high << 4 | digit));
                high = -1;
            }
        }
        if (high >= 0) fail("an even number of hexadecimal digits");
        return value;
    }

    FormValue readCollection(int depth) {
        expect('<', "'<'");
        FormValue value{ValueType::Collection};
        while (!accept('>')) {
            if (!keyword("item")) fail("'item' or '>' in a collection");
            CollectionItem item;
            while (!keyword("end")) {
                if (atEnd()) fail("'end' to close a collection item");
                // One level is added here and one more in readProperty, so a value in an item is
                // checked two levels below the collection.
                item.properties.push_back(readProperty(depth + 1));
            }
            value.collection.push_back(std::move(item));
        }
        return value;
    }

    // A view, not a copy: the caller's text must stay alive while the parser runs.
    std::string_view m_text;
    std::size_t m_offset = 0;
};

} // namespace

FormObject parseFormText(std::string_view text) {
    return TextParser(text).root();
}

} // namespace framework::formstream
