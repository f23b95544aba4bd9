// String: methods count characters, not bytes (texts are held as UTF-8).
#include "base/text.h"
#include "engine/avm1/builtins/builtins.h"

#include <cmath>

namespace avm1::builtins {

namespace {

// Implements the String class over texts stored as UTF-8, with script positions counted in code
// points. A method turns its this value into Characters through thisText, works on indexes, and
// hands the result to make, which stores it as a new string. ASCII texts skip decoding, because
// there a byte index and a character index are the same. Index arguments stay doubles until they
// have been checked or clamped, since casting a negative, NaN or huge double to size_t is
// undefined.
std::u32string decode(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte tells how many bytes follow, and the mask keeps its payload bits. For E2
        // 82 AC, extra is 2 and the mask 0x0F leaves 2; adding six bits at a time gives 0x82 and
        // then 0x20AC. A stray continuation byte has extra 0 and stands for its own value.
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        char32_t cp = extra ? (c & (0x3F >> extra)) : c;
        std::size_t j = 1;
        // The bounds test lets a sequence cut off at the end of the text finish early with the
        // bits it has.
        for (; j <= std::size_t(extra) && i + j < text.size(); ++j)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + j]) & 0x3F);
        out.push_back(cp);
        // j is at least 1, so the loop advances even on malformed input.
        i += j;
    }
    return out;
}

std::string encode(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t cp : text)
        base::appendUtf8(out, cp);
    return out;
}

// A string's characters by index: its own bytes when the text is ASCII (most texts; nothing is
// copied), its decoded code points otherwise.
class Characters {
public:
    // Holds a view of the cell's bytes, not a copy, so the cell must outlive this object.
    explicit Characters(const StringCell* cell)
        : m_bytes(cell->view())
        , m_ascii(cell->ascii()) {
        if (!m_ascii) m_decoded = decode(m_bytes);
    }
    std::size_t size() const { return m_ascii ? m_bytes.size() : m_decoded.size(); }
    char32_t operator[](std::size_t i) const {
        return m_ascii ? char32_t(static_cast<unsigned char>(m_bytes[i])) : m_decoded[i];
    }
    // Characters [from, from + count) (fewer at the end), as UTF-8.
    std::string text(std::size_t from, std::size_t count = npos) const {
        // from may equal the size, giving an empty text, but must not exceed it: substr throws
        // std::out_of_range. Callers clamp or check first.
        if (m_ascii) return std::string(m_bytes.substr(from, count));
        return encode(std::u32string_view(m_decoded).substr(from, count));
    }
    // Where `needle` first occurs at or after `from` (last at or before `from`), or npos.
    std::size_t find(const Characters& needle, std::size_t from) const {
        if (m_ascii && needle.m_ascii) return m_bytes.find(needle.m_bytes, from);
        // If either side is not ASCII, both are compared as code points, so that the position
        // found counts characters.
        return codePoints().find(needle.codePoints(), from);
    }
    std::size_t rfind(const Characters& needle, std::size_t from) const {
        if (m_ascii && needle.m_ascii) return m_bytes.rfind(needle.m_bytes, from);
        return codePoints().rfind(needle.codePoints(), from);
    }
    static constexpr std::size_t npos = std::string_view::npos;
    // Both string types must agree on npos, because find returns either one's result and text
    // passes its count to either one.
    static_assert(npos == std::u32string::npos);

private:
    std::u32string codePoints() const { return m_ascii ? decode(m_bytes) : m_decoded; }

    std::string_view m_bytes;
    bool m_ascii;
    std::u32string m_decoded;
};

Characters thisText(Machine& vm, const CallInfo& info) {
    return Characters(vm.toString(info.thisValue));
}

Value make(Machine& vm, std::string text) {
    return Value(vm.newString(std::move(text)));
}

Value make(Machine& vm, std::u32string_view text) {
    return Value(vm.newString(encode(text)));
}

// Returns a double, so callers can compare it with the length before casting.
double intArg(Machine& vm, const CallInfo& info, std::size_t i, double fallback) {
    return toInteger(numberArg(vm, info, i, fallback));
}

Value stringCall(Machine& vm, const CallInfo& info) {
    if (info.args.empty()) return Value(vm.names().empty);
    return Value(vm.toString(info.args[0]));
}

Value stringConstruct(Machine& vm, const CallInfo& info) {
    Value text = info.args.empty() ? Value(vm.names().empty) : Value(vm.toString(info.args[0]));
    return Value(
        vm.heap().make<PrimitiveObject>(vm.builtins().stringProto, ObjectKind::String, text));
}

Value toString(Machine& vm, const CallInfo& info) {
    // A String box gives up its stored text directly. valueOf is bound to this function as well.
    if (auto* box = dynamic_cast<PrimitiveObject*>(info.thisValue.asObject());
        box && box->kind() == ObjectKind::String)
        return box->primitive();
    return Value(vm.toString(info.thisValue));
}

Value charAt(Machine& vm, const CallInfo& info) {
    Characters s = thisText(vm, info);
    double i = intArg(vm, info, 0, 0);
    if (i < 0 || i >= double(s.size())) return Value(vm.names().empty);
    return make(vm, s.text(std::size_t(i), 1));
}

Value charCodeAt(Machine& vm, const CallInfo& info) {
    Characters s = thisText(vm, info);
    double i = intArg(vm, info, 0, 0);
    if (i < 0 || i >= double(s.size())) return Value(std::nan(""));
    return Value(double(s[std::size_t(i)]));
}

Value concat(Machine& vm, const CallInfo& info) {
    std::string out = vm.toStdString(info.thisValue);
    for (const Value& v : info.args) {
        StringCell* more = vm.toString(v);
        // The size is checked before appending, so a refused result is never built. A conversion
        // that set the machine unwinding also ends the call with undefined.
        if (vm.unwinding() || !vm.admitString(out.size() + more->size())) return Value();
        out += more->view();
    }
    return Value(vm.newString(std::move(out)));
}

Value indexOf(Machine& vm, const CallInfo& info) {
    Characters s = thisText(vm, info);
    Characters needle(vm.toString(info.arg(0)));
    double from = std::max(0.0, intArg(vm, info, 1, 0));
    // A start equal to the size is still searched, so an empty needle is found there:
    // "abc".indexOf("", 3) is 3.
    if (from > double(s.size())) return Value(-1);
    std::size_t at = s.find(needle, std::size_t(from));
    return Value(at == Characters::npos ? -1.0 : double(at));
}

Value lastIndexOf(Machine& vm, const CallInfo& info) {
    Characters s = thisText(vm, info);
    Characters needle(vm.toString(info.arg(0)));
    double from = intArg(vm, info, 1, double(s.size()));
    if (from < 0) return Value(-1);
    // Limits where a match may begin, not where it ends: in "abcabc", looking for "b" from 3 gives
    // 1, since the other "b" is at 4.
    std::size_t at = s.rfind(needle, std::size_t(std::min(from, double(s.size()))));
    return Value(at == Characters::npos ? -1.0 : double(at));
}

// Maps an index to 0..n. NaN has to be tested by itself, as it is not less than 0 and would reach
// the cast.
std::size_t clampIndex(double i, std::size_t n) {
    if (std::isnan(i) || i < 0) return 0;
    return std::size_t(std::min(i, double(n)));
}

Value slice(Machine& vm, const CallInfo& info) {
    Characters s = thisText(vm, info);
    double n = double(s.size());
    double from = intArg(vm, info, 0, 0), to = intArg(vm, info, 1, n);
    // Negative positions count from the end: "hello".slice(-3, -1) becomes 2 to 4 and gives "ll".
    if (from < 0) from += n;
    if (to < 0) to += n;
    std::size_t b = clampIndex(from, s.size()), e = clampIndex(to, s.size());
    // Crossed bounds give an empty text; without this test e - b would wrap around.
    if (b >= e) return Value(vm.names().empty);
    return make(vm, s.text(b, e - b));
}

Value substring(Machine& vm, const CallInfo& info) {
    Characters s = thisText(vm, info);
    std::size_t b = clampIndex(intArg(vm, info, 0, 0), s.size());
    std::size_t e = clampIndex(intArg(vm, info, 1, double(s.size())), s.size());
    // Unlike slice, negative positions have become 0 and crossed ones are swapped, so
    // "hello".substring(4, 1) gives "ell".
    if (b > e) std::swap(b, e);
    return make(vm, s.text(b, e - b));
}

Value substr(Machine& vm, const CallInfo& info) {
    Characters s = thisText(vm, info);
    double n = double(s.size());
    double from = intArg(vm, info, 0, 0);
    if (from < 0) from = std::max(0.0, from + n);
    double count = intArg(vm, info, 1, n);
    std::size_t b = clampIndex(from, s.size());
    if (count <= 0) return Value(vm.names().empty);
    // The end is summed as a double and then clamped, so a huge count cannot overflow.
    // "hello".substr(-3, 2) runs from 2 to 4 and gives "ll".
    std::size_t e = clampIndex(double(b) + count, s.size());
    return make(vm, s.text(b, e - b));
}

Value split(Machine& vm, const CallInfo& info) {
    Characters s = thisText(vm, info);
    std::vector<Value> parts;
    if (info.args.empty() || info.args[0].isUndefined()) {
        parts.push_back(Value(vm.toString(info.thisValue)));
        return Value(vm.newArray(std::move(parts)));
    }
    Characters separator(vm.toString(info.args[0]));
    double limit = numberArg(vm, info, 1, double(ArrayObject::maxLength));
    // Written as a negation so that NaN as well as a negative limit means no limit beyond the
    // array's maximum.
    if (!(limit >= 0)) limit = double(ArrayObject::maxLength);
    // An empty separator needs its own loop: find would match it at start each time and the
    // general loop would not advance.
    if (separator.size() == 0) {
        for (std::size_t i = 0; i < s.size() && double(parts.size()) < limit; ++i) {
            parts.push_back(make(vm, s.text(i, 1)));
            if (!vm.work()) return Value();
        }
        return Value(vm.newArray(std::move(parts)));
    }
    std::size_t start = 0;
    while (double(parts.size()) < limit) {
        if (!vm.work()) return Value();
        std::size_t at = s.find(separator, start);
        // Without a further match the count is npos, which takes the rest. "a,b," ends with start
        // 4, equal to the size, so the last part is an empty text.
        parts.push_back(make(vm, s.text(start, at == Characters::npos ? at : at - start)));
        if (at == Characters::npos) break;
        start = at + separator.size();
    }
    return Value(vm.newArray(std::move(parts)));
}

// Only ASCII letters change case. The text is rebuilt from its characters, so a byte that
// starts no well-formed sequence comes out as the character decoding gave it.
template <char32_t (*change)(char32_t)> Value changeCase(Machine& vm, const CallInfo& info) {
    StringCell* cell = vm.toString(info.thisValue);
    if (cell->ascii()) {
        std::string text(cell->view());
        for (char& c : text)
            c = char(change(char32_t(static_cast<unsigned char>(c))));
        return make(vm, std::move(text));
    }
    std::u32string s = decode(cell->view());
    for (auto& c : s)
        c = change(c);
    return make(vm, std::u32string_view(s));
}

Value toLowerCase(Machine& vm, const CallInfo& info) {
    return changeCase<base::lowerAscii<char32_t>>(vm, info);
}

Value toUpperCase(Machine& vm, const CallInfo& info) {
    return changeCase<base::upperAscii<char32_t>>(vm, info);
}

Value fromCharCode(Machine& vm, const CallInfo& info) {
    std::u32string s;
    for (const Value& v : info.args)
        s.push_back(char32_t(toUint32(vm.toNumber(v)) & 0xFFFF));
    return make(vm, s);
}

} // namespace

void installString(Machine& vm) {
    Builtins& b = vm.builtins();
    b.stringProto =
        vm.heap().make<PrimitiveObject>(b.objectProto, ObjectKind::String, Value(vm.names().empty));
    FunctionObject* ctor = defineClass(vm, "String", b.stringProto, stringCall, stringConstruct);
    Object* p = b.stringProto;
    vm.defineMethod(p, "toString", toString);
    // valueOf and toString are the same native.
    vm.defineMethod(p, "valueOf", toString);
    vm.defineMethod(p, "charAt", charAt);
    vm.defineMethod(p, "charCodeAt", charCodeAt);
    vm.defineMethod(p, "concat", concat);
    vm.defineMethod(p, "indexOf", indexOf);
    vm.defineMethod(p, "lastIndexOf", lastIndexOf);
    vm.defineMethod(p, "slice", slice);
    vm.defineMethod(p, "substring", substring);
    vm.defineMethod(p, "substr", substr);
    vm.defineMethod(p, "split", split);
    vm.defineMethod(p, "toLowerCase", toLowerCase);
    vm.defineMethod(p, "toUpperCase", toUpperCase);
    // Bound to the constructor rather than the prototype, so scripts call it as
    // String.fromCharCode.
    vm.defineMethod(ctor, "fromCharCode", fromCharCode);
}

} // namespace avm1::builtins
