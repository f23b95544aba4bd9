/*
 * Turns XML text into a stream of sink calls, and escapes plain text for writing. The parser walks
 * the input with one cursor: the character there selects a run of text or markup, and each handler
 * that succeeds moves the cursor past its piece. Names of open elements sit on an explicit stack
 * of views into the input, which pairs end tags with start tags. The sink too gets names,
 * declarations and doctypes as views, so it has to copy what it keeps beyond the input's life.
 */
#include "engine/avm1/builtins/xml_text.h"

#include "base/text.h"

#include <cstdint>

namespace avm1::xml {

namespace {

bool isWhite(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool allWhite(std::string_view text) {
    for (char c : text)
        if (!isWhite(c)) return false;
    return true;
}

// The five named entities and character references; anything else stays as written.
std::string decodeEntities(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        const std::size_t semicolon = text.find(';', i + 1);
        // Leaves room for names of up to nine characters; the largest references, #1114111 and
        // #x10FFFF, take eight. A reference padded with more zeros stays as written: only the
        // ampersand is copied here, and the loop goes on with the character after it.
        if (semicolon == std::string_view::npos || semicolon - i > 10) {
            out += '&';
            continue;
        }
        const std::string_view name = text.substr(i + 1, semicolon - i - 1);
        const char* named = name == "lt"     ? "<"
                            : name == "gt"   ? ">"
                            : name == "amp"  ? "&"
                            : name == "quot" ? "\""
                            : name == "apos" ? "'"
                                             : nullptr;
        if (named) {
            out += named;
            // Going on after the semicolon means decoded output is not read again: &amp;lt; yields
            // the four characters &lt; and not a less-than sign.
            i = semicolon;
            continue;
        }
        if (name.size() >= 2 && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            std::uint32_t code = 0;
            bool valid = name.size() > (hex ? 2u : 1u);
            for (char c : name.substr(hex ? 2 : 1)) {
                int digit = c >= '0' && c <= '9'               ? c - '0'
                            : hex && c >= 'a' && c <= 'f'      ? c - 'a' + 10
                            : hex && c >= 'A' && c <= 'F'      ? c - 'A' + 10
                                                               : -1;
                // Testing the limit before multiplying keeps code within 32 bits: at most 0x10FFFF
                // * 16 + 15 = 0x10FFFFF. The last digit can still carry it past the limit, hence
                // the second test after the loop.
                if (digit < 0 || code > 0x10FFFF) {
                    valid = false;
                    break;
                }
                code = code * (hex ? 16 : 10) + std::uint32_t(digit);
            }
            // A reference to zero, to a surrogate or past the last code point names no character
            // XML can hold; it falls through and is copied as written.
            if (valid && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
                base::appendUtf8(out, code);
                i = semicolon;
                continue;
            }
        }
        out += '&';
    }
    return out;
}

// Names run to white space, '/', '>' or '='.
std::size_t nameEnd(std::string_view text, std::size_t i) {
    // Stopping at '<' as well keeps a name from swallowing the next tag. The result can be i
    // itself, which startTag takes as a missing name and reports as kMalformedElement.
    while (i < text.size() && !isWhite(text[i]) && text[i] != '/' && text[i] != '>' &&
           text[i] != '=' && text[i] != '<')
        ++i;
    return i;
}

std::size_t skipWhite(std::string_view text, std::size_t i) {
    while (i < text.size() && isWhite(text[i]))
        ++i;
    return i;
}

// The '>' that ends a DOCTYPE, past any internal subset in brackets.
std::size_t doctypeEnd(std::string_view text, std::size_t i) {
    int brackets = 0;
    char quote = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        // Inside quotes, brackets and '>' are plain characters until the same kind of quote
        // returns, so an entity value of "]>" does not end the DOCTYPE early.
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '[') {
            ++brackets;
        } else if (c == ']') {
            if (brackets > 0) --brackets;
        } else if (c == '>' && brackets == 0) {
            return i;
        }
    }
    return std::string_view::npos;
}

class Parser {
public:
    Parser(std::string_view text, bool ignoreWhite, XmlSink& sink)
        : m_text(text)
        , m_ignoreWhite(ignoreWhite)
        , m_sink(sink) {}

    Status run() {
        std::size_t steps = 0;
        // Each handler that returns kOk has moved m_at forward by at least one character, which is
        // what lets this loop end.
        while (m_at < m_text.size()) {
            // Asks the sink once per 256 pieces. A refusal returns kOk and leaves open elements
            // without their endElement, so the status does not tell a stopped parse from a
            // finished one; the sink has to remember that it refused.
            if ((++steps & 255) == 0 && !m_sink.keepGoing()) return kOk;
            const Status status = m_text[m_at] == '<' ? markup() : textRun();
            if (status != kOk) return status;
        }
        if (m_open.empty()) return kOk;
        // What was read stays: each element still open ends here.
        for (std::size_t i = m_open.size(); i > 0; --i)
            m_sink.endElement();
        return kStartTagWithoutEnd;
    }

private:
    bool startsWith(std::string_view prefix) const {
        return m_text.substr(m_at, prefix.size()) == prefix;
    }

    Status textRun() {
        const std::size_t end = std::min(m_text.find('<', m_at), m_text.size());
        const std::string_view raw = m_text.substr(m_at, end - m_at);
        m_at = end;
        // White space is judged before decoding: a space written as &#32; counts as content and is
        // reported even with m_ignoreWhite.
        if (!(m_ignoreWhite && allWhite(raw))) m_sink.text(decodeEntities(raw));
        return kOk;
    }

    // Everything from '<' up to what closes it; `missing` when nothing does.
    Status section(std::string_view open, std::string_view close, Status missing,
                   std::size_t& contentBegin, std::size_t& contentEnd) {
        contentBegin = m_at + open.size();
        // The search starts after the opener, so that the opener's own characters cannot double as
        // the closer.
        const std::size_t closeAt = m_text.find(close, contentBegin);
        if (closeAt == std::string_view::npos) return missing;
        contentEnd = closeAt;
        m_at = closeAt + close.size();
        return kOk;
    }

    Status markup() {
        std::size_t begin = 0, end = 0;
        // The longer prefixes come first: comments and CDATA sections also begin with "<!" and
        // would otherwise be read as a DOCTYPE.
        if (startsWith("<!--")) return section("<!--", "-->", kCommentNotTerminated, begin, end);
        if (startsWith("<![CDATA[")) {
            if (Status s = section("<![CDATA[", "]]>", kCdataNotTerminated, begin, end); s != kOk)
                return s;
            m_sink.text(std::string(m_text.substr(begin, end - begin)));
            return kOk;
        }
        if (startsWith("<!")) {
            const std::size_t close = doctypeEnd(m_text, m_at + 2);
            if (close == std::string_view::npos) return kDoctypeNotTerminated;
            m_sink.doctype(m_text.substr(m_at, close + 1 - m_at));
            m_at = close + 1;
            return kOk;
        }
        if (startsWith("<?")) {
            const std::size_t start = m_at;
            if (Status s = section("<?", "?>", kDeclarationNotTerminated, begin, end); s != kOk)
                return s;
            m_sink.declaration(m_text.substr(start, m_at - start));
            return kOk;
        }
        if (startsWith("</")) return endTag();
        return startTag();
    }

    Status endTag() {
        const std::size_t nameBegin = m_at + 2;
        const std::size_t nameStop = nameEnd(m_text, nameBegin);
        const std::size_t close = skipWhite(m_text, nameStop);
        if (close >= m_text.size() || m_text[close] != '>') return kMalformedElement;
        const std::string_view name = m_text.substr(nameBegin, nameStop - nameBegin);
        // Only the innermost open element can be closed, and names must match in case too. With b
        // open inside a, an end tag for a gives kEndTagWithoutStart, and neither element is
        // reported as ended.
        if (m_open.empty() || m_open.back() != name) return kEndTagWithoutStart;
        m_open.pop_back();
        m_sink.endElement();
        m_at = close + 1;
        return kOk;
    }

    Status startTag() {
        const std::size_t nameBegin = m_at + 1;
        const std::size_t nameStop = nameEnd(m_text, nameBegin);
        if (nameStop == nameBegin) return kMalformedElement;
        const std::string_view name = m_text.substr(nameBegin, nameStop - nameBegin);
        // Gathered in full before the sink hears of the element, so a tag that fails halfway
        // reports nothing.
        Attributes attributes;
        std::size_t i = nameStop;
        for (;;) {
            i = skipWhite(m_text, i);
            if (i >= m_text.size()) return kMalformedElement;
            if (m_text[i] == '>' || m_text.substr(i, 2) == "/>") break;
            const std::size_t attributeStop = nameEnd(m_text, i);
            if (attributeStop == i) return kMalformedElement;
            std::string attribute(m_text.substr(i, attributeStop - i));
            i = skipWhite(m_text, attributeStop);
            if (i >= m_text.size() || m_text[i] != '=') return kMalformedElement;
            i = skipWhite(m_text, i + 1);
            if (i >= m_text.size() || (m_text[i] != '"' && m_text[i] != '\''))
                return kMalformedElement;
            const std::size_t closeQuote = m_text.find(m_text[i], i + 1);
            if (closeQuote == std::string_view::npos) return kAttributeNotTerminated;
            std::string value = decodeEntities(m_text.substr(i + 1, closeQuote - i - 1));
            bool replaced = false;
            // A repeated attribute keeps its first place and takes the last value: x="1" y="2"
            // x="3" ends as x 3, then y 2.
            for (auto& [existing, existingValue] : attributes)
                if (existing == attribute) {
                    existingValue = std::move(value);
                    replaced = true;
                    break;
                }
            if (!replaced) attributes.emplace_back(std::move(attribute), std::move(value));
            i = closeQuote + 1;
        }
        const bool empty = m_text[i] == '/';
        m_sink.startElement(name, std::move(attributes));
        // An empty element is started and ended at once and stays off m_open, where it would wait
        // for an end tag.
        if (empty)
            m_sink.endElement();
        else
            m_open.push_back(name);
        m_at = i + (empty ? 2 : 1);
        return kOk;
    }

    std::string_view m_text;
    bool m_ignoreWhite;
    XmlSink& m_sink;
    std::size_t m_at = 0;
    std::vector<std::string_view> m_open;
};

} // namespace

Status parseXml(std::string_view text, bool ignoreWhite, XmlSink& sink) {
    return Parser(text, ignoreWhite, sink).run();
}

std::string escapeXml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // One pass over the input, so the ampersands written here are not escaped again: a<b becomes
    // a&lt;b. decodeEntities turns the result back into the input.
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace avm1::xml
