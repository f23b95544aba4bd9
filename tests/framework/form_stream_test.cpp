/*
 * Checks the form streaming code in both directions: text parsed into a FormObject tree, the tree
 * written as binary stream bytes, and the bytes read back and printed as text. Round trips compare
 * the trees or the printed text, so a loss on the way shows up, and one test pins the exact bytes
 * of a small form. The other tests mostly feed in what must be refused, such as values the stream
 * cannot hold, cut or malformed streams, extreme nesting and faulty text. Many expected messages
 * carry a byte offset or a line and column counted from the input beside them, so editing an input
 * moves its position. The tests share no mutable state and can run in any order.
 */
#include "framework/exceptions.h"
#include "framework/formstream/binary_reader.h"
#include "framework/formstream/binary_writer.h"
#include "framework/formstream/extended.h"
#include "framework/formstream/text_form.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>
#include <string>

using namespace framework::formstream;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A file that cannot be opened gives an empty string rather than an error, so callers have to
// check for that.
std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// An empty vector may pass a null pointer with size 0; the malformed-stream test relies on that
// input being refused with EReadError.
FormObject readBytes(const Bytes& bytes) {
    return readFormStream(bytes.data(), bytes.size());
}

// A form that uses every value type the text form can express.
const char* const kEveryValue = R"(object Form1: TForm1
  Small = -11
  Medium = 533
  Large = 199121
  Real = 1.5
  Quote = 'It''s'
  Codes = 'a'#13#10'b'
  Wide = 'caf'#233
  Empty = ''
  Ident = clBtnFace
  Yes = True
  No = False
  Nothing = nil
  Gap = Null
  Set = [fsBold, fsItalic]
  EmptySet = []
  List = (
    1
    'two'
    (
      three))
  Data = {
    0001FEFF}
  Items = <
    item
      Caption = 'first'
    end
    item
    end>
  object Panel1: TPanel
    Font.Height = -11
    object Button1: TButton
    end
  end
end
)";

} // namespace

TEST(FrameworkFormStream, TextToBinaryToTextRoundTripsForEveryValueType) {
    const FormObject parsed = parseFormText(kEveryValue);
    const Bytes stream = writeFormStream(parsed);
    const FormObject reread = readBytes(stream);
    // Tree equality proves the binary half; the text comparison below also needs kEveryValue to be
    // laid out exactly as the printer writes it, down to spaces and line breaks.
    EXPECT_EQ(reread, parsed);
    EXPECT_EQ(printFormText(reread), kEveryValue);

    // Integers take the narrowest type that holds them: -11 fits 8 bits, 533 needs 16 and 199121
    // exceeds the 16-bit limit of 32767.
    EXPECT_EQ(parsed.property("Small")->value.type, ValueType::Int8);
    EXPECT_EQ(parsed.property("Medium")->value.type, ValueType::Int16);
    EXPECT_EQ(parsed.property("Large")->value.type, ValueType::Int32);
    // Character 233 lies outside ASCII and makes the value a wide string, while the codes 13 and
    // 10 in Codes leave it an ordinary String.
    EXPECT_EQ(parsed.property("Wide")->value.type, ValueType::WString);
    EXPECT_EQ(parsed.property("Wide")->value.wide, u"caf\u00e9");
    EXPECT_EQ(parsed.property("Codes")->value.text, "a\r\nb");
    EXPECT_EQ(parsed.child("Panel1")->child("Button1")->className, "TButton");
}

TEST(FrameworkFormStream, LayoutsRoundTripThroughTheBinaryStream) {
    for (const char* name : {"main_form.txt", "focus_form.txt"}) {
        const std::string text =
            readText(std::string(MOVIEHOST_SOURCE_DIR) + "/resources/forms/" + name);
        // Stops with the file's name when it could not be read, before the parser is handed an
        // empty text.
        ASSERT_FALSE(text.empty()) << name;
        EXPECT_EQ(printFormText(readBytes(writeFormStream(parseFormText(text)))), text) << name;
    }
}

TEST(FrameworkFormStream, StreamBytesFollowTheFormat) {
    FormObject form{"TForm1", "Form1"};
    // 300 is 0x012C: too large for 8 bits, so it is written as type byte 3 and then the low byte
    // 0x2C before the high byte 0x01.
    form.properties.push_back({"Tag", FormValue::integerValue(300)});
    // Binary data is type byte 10, a four-byte length with the low byte first (2, 0, 0, 0) and the
    // raw bytes. The two zeros that close the stream end the property list and the child list.
    form.properties.push_back({"ControlData", FormValue::binary({7, 8})});
    const Bytes expected = {'T', 'P', 'F', '0', 6,   'T', 'F', 'o', 'r', 'm', '1',  5,
                            'F', 'o', 'r', 'm', '1', 3,   'T', 'a', 'g', 3,   0x2C, 0x01,
                            11,  'C', 'o', 'n', 't', 'r', 'o', 'l', 'D', 'a', 't',  'a',
                            10,  2,   0,   0,   0,   7,   8,   0,   0};
    EXPECT_EQ(writeFormStream(form), expected);
}

// A first byte of 0xF0 or more marks filer flags, which a class name's length byte can look like.
TEST(FrameworkFormStream, ClassNamesOfAnyLengthRoundTrip) {
    // 239 is 0xEF, the last length below the flag range, 240 is 0xF0, the first inside it, and 255
    // is the most one length byte can hold. The child's class name has the same length, so nested
    // objects are covered as well as the root.
    for (std::size_t length : {239, 240, 255}) {
        FormObject form{std::string(length, 'C'), "Form1"};
        form.children.push_back({std::string(length, 'D'), "Child"});
        EXPECT_EQ(readBytes(writeFormStream(form)), form) << length;
    }
}

TEST(FrameworkFormStream, WhatTheStreamCannotHoldIsRefusedOnWriting) {
    auto withValue = [](FormValue value) {
        FormObject form{"TForm1", "Form1"};
        form.properties.push_back({"A", std::move(value)});
        return form;
    };
    // One character more than the single length byte of a String can count.
    FormValue longString{ValueType::String};
    longString.text.assign(256, 'x');
    // Null's type byte is the one that ends a list, so the list would end early on reading.
    FormValue nullInList{ValueType::List};
    nullInList.items = {FormValue::integerValue(1), FormValue{ValueType::Null}};
    const std::vector<std::pair<const char*, FormObject>> cases = {
        {"long object name", FormObject{"TForm1", std::string(256, 'n')}},
        {"long String value", withValue(longString)},
        {"Null in a list", withValue(nullInList)},
    };
    // Each form is valid as a tree in memory; the writer has to throw instead of cutting a length
    // or emitting a stream that reads back differently.
    for (const auto& [name, form] : cases)
        EXPECT_THROW(writeFormStream(form), framework::EWriteError) << name;
}

TEST(FrameworkFormStream, ExtendedNumbersConvertBothWays) {
    // The comparison is exact, since the extended format has more precision and range than a
    // double. 4.9e-324 is the smallest subnormal double, which becomes a normal number in the
    // wider format and has to come back as a subnormal.
    for (double value : {0.0, 1.0, -1.5, 0.1, 1e300, -2.5e-300, 4.9e-324,
                         std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(doubleFromExtended(extendedFromDouble(value)), value) << value;
    }
    // 1.0: integer bit set, biased exponent 16383.
    const std::array<std::uint8_t, 10> one = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};
    EXPECT_EQ(extendedFromDouble(1.0), one);
    // NaN compares unequal to itself, so it cannot join the loop above.
    EXPECT_TRUE(std::isnan(doubleFromExtended(extendedFromDouble(std::nan("")))));
    // Beyond double's range: infinity, not garbage.
    EXPECT_EQ(doubleFromExtended({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFE, 0x7F}),
              std::numeric_limits<double>::infinity());
}

TEST(FrameworkFormStream, MalformedStreamsRaiseWhatAndWhere) {
    const Bytes good = writeFormStream(parseFormText(kEveryValue));
    struct Case {
        const char* name;
        Bytes bytes;
        const char* message;
    };
    auto withTail = [](Bytes head, std::initializer_list<std::uint8_t> tail) {
        head.insert(head.end(), tail);
        return head;
    };
    // Four signature bytes, class T and name F take up bytes 0 to 7, so the first byte of a tail
    // is byte 8. With the tail 1, 'A', 99 the property name fills bytes 8 and 9 and the unknown
    // type is reported at byte 10.
    const Bytes header = {'T', 'P', 'F', '0', 1, 'T', 1, 'F'};
    const std::vector<Case> cases = {
        {"empty", {}, "does not start with the signature TPF0 at byte 0"},
        {"wrong signature", {'T', 'P', 'F', '1', 0}, "signature TPF0 at byte 0"},
        {"no root class", {'T', 'P', 'F', '0', 0, 0}, "empty class name at byte 4"},
        {"unknown value type", withTail(header, {1, 'A', 99}), "unknown value type 99 at byte 10"},
        {"string past the end", withTail(header, {1, 'A', 6, 200, 'x'}),
         "ends inside a string at byte 12"},
        {"binary past the end", withTail(header, {1, 'A', 10, 0xFF, 0xFF, 0xFF, 0x7F, 1}),
         "ends inside binary data at byte 15"},
        {"wide string past the end", withTail(header, {1, 'A', 18, 0xFF, 0xFF, 0xFF, 0xFF}),
         "ends inside a wide string at byte 15"},
        {"unterminated list", withTail(header, {1, 'A', 1, 2, 5}), "ends inside a list at byte 13"},
        {"unterminated set", withTail(header, {1, 'A', 11, 1, 'x'}),
         "ends inside a set at byte 13"},
        {"collection item without a list", withTail(header, {1, 'A', 14, 6, 0}),
         "collection item does not start with a list at byte 11"},
        {"no end of properties", header, "ends inside the property list at byte 8"},
        {"no end of children", withTail(header, {0}), "ends inside the child list at byte 9"},
        {"bytes after the root", withTail(good, {0}), "1 bytes follow the root object"},
        {"truncated real", withTail(header, {1, 'A', 5, 1, 2}),
         "ends inside a floating-point number at byte 11"},
    };
    for (const Case& c : cases) {
        try {
            readBytes(c.bytes);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const framework::EReadError& error) {
            EXPECT_NE(error.message().find(c.message), std::string::npos)
                << c.name << ": " << error.message();
        }
    }
    // Tries each proper prefix, from no bytes up to all but the last. Even the longest one must
    // fail, because the final byte is the zero that ends the root's child list.
    for (std::size_t length = 0; length < good.size(); ++length) {
        const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_THROW(readBytes(cut), framework::EReadError) << "accepted a cut at " << length;
    }
}

TEST(FrameworkFormStream, DeepNestingIsRefusedNotRecursedInto) {
    Bytes nested = {'T', 'P', 'F', '0', 1, 'T', 1, 'F', 1, 'A'};
    // Type byte 1 opens a list, so each byte adds a level; a reader that called itself once per
    // level would need 100000 nested calls.
    nested.insert(nested.end(), 100000, 1); // lists inside lists
    EXPECT_THROW(readBytes(nested), framework::EReadError);

    std::string text = "object F: T\n  A = ";
    text += std::string(100000, '(');
    EXPECT_THROW(parseFormText(text), framework::EParserError);
}

TEST(FrameworkFormStream, TextErrorsSayLineAndColumn) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Columns count from 1: in "object Form1 TForm1" the word object and a blank take columns 1 to
    // 7, Form1 takes 8 to 12, and the missing colon is noticed at 14. The last four cases are
    // invalid UTF-8: an overlong form, a surrogate, a code point above U+10FFFF and a byte that
    // UTF-8 does not use.
    const Case cases[] = {
        {"object Form1 TForm1\nend\n", "line 1, column 14: expected ':' after the object name"},
        {"object Form1: TForm1\n  Left 3\nend\n",
         "line 2, column 8: expected '=' after the property name"},
        {"object Form1: TForm1\n  Caption = 'open\nend\n",
         "line 2, column 18: expected a closing quote"},
        {"object Form1: TForm1\n  Left = 99999999999\nend\n",
         "line 2, column 10: expected an integer that fits"},
        {"object Form1: TForm1\n  Data = {ABC}\nend\n",
         "expected an even number of hexadecimal digits"},
        {"object Form1: TForm1\n  Set = [a b]\nend\n",
         "line 2, column 12: expected ',' or ']' in a set"},
        {"object Form1: TForm1\n", "line 2, column 1: expected a property name, 'object' or 'end'"},
        {"object Form1: TForm1\nend\nend\n", "line 3, column 1: expected the end of the text"},
        {"object A: T\n  object B: T\n  end\n  X = 1\nend\n",
         "expected 'object' or 'end' after the first child"},
        {"object A: T\n  S = 'a\xC0\xAF'\nend\n", "line 2, column 9: expected UTF-8 text"},
        {"object A: T\n  S = '\xED\xA0\x80'\nend\n", "line 2, column 8: expected UTF-8 text"},
        {"object A: T\n  S = '\xF4\x90\x80\x80'\nend\n", "column 8: expected UTF-8 text"},
        {"object A: T\n  S = '\xFF'\nend\n", "column 8: expected UTF-8 text"},
    };
    for (const Case& c : cases) {
        try {
            parseFormText(c.text);
            ADD_FAILURE() << c.text << ": accepted";
        } catch (const framework::EParserError& error) {
            EXPECT_NE(error.message().find(c.message), std::string::npos) << error.message();
        }
    }
}
