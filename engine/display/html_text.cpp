/*
 * Converts between the markup of text fields and plain UTF-16 text with format runs. Parsing walks
 * the source once, alternating between text and tags, and keeps a stack of formats whose top
 * applies to the text being added; an opening tag pushes a changed copy and a closing tag pops
 * one. Writing goes the other way, paragraph by paragraph and run by run. Run positions count
 * UTF-16 units, while markup is handled as UTF-8.
 */
#include "engine/display/html_text.h"

#include "base/text.h"

#include <QString>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace display {

namespace {

std::u16string utf16(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())).toStdU16String();
}

std::string utf8(std::u16string_view text) {
    return QString::fromStdU16String(std::u16string(text)).toStdString();
}

struct Tag {
    std::string name; // lower case
    bool closing = false;
    std::vector<std::pair<std::string, std::string>> attributes; // names lower case

    // Returns the first match, so a repeated attribute keeps its first value. The pointer refers
    // into this tag and lasts only as long as the tag does.
    const std::string* attribute(std::string_view key) const {
        for (const auto& [k, v] : attributes)
            if (k == key) return &v;
        return nullptr;
    }
};

// Takes the text between the angle brackets. The name ends at a space or a slash, so br/ still
// gives br; the rest is read as key and value pairs, where a key without an equals sign gets an
// empty value.
Tag parseTag(std::string_view body) {
    Tag tag;
    std::size_t i = 0;
    auto skipSpace = [&] {
        // The cast is needed because isspace is undefined for negative char values, which UTF-8
        // bytes can be.
        while (i < body.size() && std::isspace(static_cast<unsigned char>(body[i])))
            ++i;
    };
    skipSpace();
    if (i < body.size() && body[i] == '/') {
        tag.closing = true;
        ++i;
    }
    std::size_t start = i;
    while (i < body.size() && !std::isspace(static_cast<unsigned char>(body[i])) && body[i] != '/')
        ++i;
    tag.name = base::lowerAscii(body.substr(start, i - start));
    while (i < body.size()) {
        skipSpace();
        start = i;
        while (i < body.size() && body[i] != '=' &&
               !std::isspace(static_cast<unsigned char>(body[i])))
            ++i;
        std::string key = base::lowerAscii(body.substr(start, i - start));
        skipSpace();
        std::string value;
        if (i < body.size() && body[i] == '=') {
            ++i;
            skipSpace();
            if (i < body.size() && (body[i] == '"' || body[i] == '\'')) {
                const char quote = body[i++];
                start = i;
                // A missing closing quote lets the value run to the end of the tag.
                while (i < body.size() && body[i] != quote)
                    ++i;
                value = std::string(body.substr(start, i - start));
                if (i < body.size()) ++i;
            } else {
                start = i;
                while (i < body.size() && !std::isspace(static_cast<unsigned char>(body[i])))
                    ++i;
                value = std::string(body.substr(start, i - start));
            }
        }
        // A lone slash is the self-closing mark and not an attribute. An empty key means the scan
        // may have stood still, so the last branch steps over one character to keep the loop
        // moving.
        if (!key.empty() && key != "/")
            tag.attributes.emplace_back(std::move(key), std::move(value));
        else if (key.empty() && i < body.size())
            ++i;
    }
    return tag;
}

std::optional<Rgba> parseColor(const std::string& text) {
    std::string hex = text;
    if (!hex.empty() && hex[0] == '#') hex.erase(0, 1);
    // The check comes first because strtoul alone would also take signs, a 0x prefix or a partly
    // valid string. Only six hex digits pass: #FF8000 gives 255, 128, 0.
    if (hex.size() != 6 || !std::all_of(hex.begin(), hex.end(), [](char c) {
            return std::isxdigit(static_cast<unsigned char>(c));
        }))
        return std::nullopt;
    const unsigned long value = std::strtoul(hex.c_str(), nullptr, 16);
    return Rgba{std::uint8_t(value >> 16), std::uint8_t(value >> 8), std::uint8_t(value), 255};
}

// Works on UTF-8 bytes and converts once at the end, so multi-byte characters copied byte by byte
// are whole again by then. The result is not scanned a second time: &amp;lt; becomes the text &lt;
// and stays so.
std::u16string decodeEntities(std::string_view raw) {
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '&') {
            out += raw[i];
            continue;
        }
        const std::size_t end = raw.find(';', i);
        // A semicolon more than ten bytes away does not belong to this ampersand, which is then
        // ordinary text.
        if (end == std::string_view::npos || end - i > 10) {
            out += '&';
            continue;
        }
        const std::string name = base::lowerAscii(raw.substr(i + 1, end - i - 1));
        std::string replacement;
        if (name == "lt")
            replacement = "<";
        else if (name == "gt")
            replacement = ">";
        else if (name == "amp")
            replacement = "&";
        else if (name == "quot")
            replacement = "\"";
        else if (name == "apos")
            replacement = "'";
        else if (name == "nbsp")
            replacement = "\xC2\xA0";
        else if (!name.empty() && name[0] == '#') {
            // The name is already in lower case, so this one test covers both x and X.
            const bool hex = name.size() > 1 && name[1] == 'x';
            const unsigned long code =
                std::strtoul(name.c_str() + (hex ? 2 : 1), nullptr, hex ? 16 : 10);
            if (code > 0 && code < 0x110000)
                replacement =
                    QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1).toStdString();
        }
        // An unknown entity stays as written: the ampersand is copied, and since i does not move,
        // the characters after it follow as plain text.
        if (replacement.empty()) {
            out += '&';
            continue;
        }
        out += replacement;
        // The loop's own increment then steps past the semicolon.
        i = end;
    }
    return utf16(out);
}

std::string escape(std::u16string_view text) {
    std::string out;
    // Escaping byte by byte is sound in UTF-8, because these four characters are ASCII and do not
    // occur inside a multi-byte sequence.
    for (char c : utf8(text)) {
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '&')
            out += "&amp;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

} // namespace

// The stack starts with base, which is never popped, so there is a current format even when
// closing tags outnumber opening ones.
StyledText parseHtml(std::string_view html, const TextFormat& base, const StyleSheet* sheet) {
    StyledText out;
    std::vector<TextFormat> stack{base};
    auto append = [&](std::u16string_view text) {
        if (text.empty()) return;
        const int start = int(out.text.size());
        // A run starts only where the format changes: a bold ab followed by a plain cd gives one
        // run at 0 and one at 2.
        if (out.formats.empty() || !(out.formats.back().second == stack.back())) {
            if (!out.formats.empty() && out.formats.back().first == start)
                out.formats.back().second = stack.back();
            else
                out.formats.emplace_back(start, stack.back());
        }
        out.text += text;
    };
    auto paragraphBreak = [&] { append(u"\r"); };

    std::size_t i = 0;
    while (i < html.size()) {
        if (html[i] != '<') {
            const std::size_t next = std::min(html.find('<', i), html.size());
            std::u16string text = decodeEntities(html.substr(i, next - i));
            // Line breaks in the source are not line breaks of the text.
            std::erase_if(text, [](char16_t c) { return c == u'\n' || c == u'\r'; });
            append(text);
            i = next;
            continue;
        }
        const std::size_t close = html.find('>', i);
        // A tag that is never closed ends the parse, and the rest of the source is dropped.
        if (close == std::string_view::npos) break;
        const Tag tag = parseTag(html.substr(i + 1, close - i - 1));
        i = close + 1;
        const bool selfClosing = html[close - 1] == '/';
        if (tag.name == "br") {
            paragraphBreak();
            continue;
        }
        static const char* const kContainers[] = {"b", "i",  "u",          "font", "p",
                                                  "a", "li", "textformat", "span"};
        const bool container = std::any_of(std::begin(kContainers), std::end(kContainers),
                                           [&](const char* n) { return tag.name == n; }) ||
                               (sheet && sheet->find(tag.name));
        // Unknown tags must leave the stack alone both when opening and when closing, or a later
        // pop would remove the wrong format.
        if (!container) continue;
        if (tag.closing) {
            // Names are not compared: a closing tag ends whichever container was opened last.
            if (stack.size() > 1) stack.pop_back();
            // The break follows the pop, so it carries the outer format. Opening a paragraph adds
            // nothing, which is why two paragraphs a and b first give a, break, b, break.
            if (tag.name == "p" || tag.name == "li") paragraphBreak();
            continue;
        }
        TextFormat f = stack.back();
        if (tag.name == "b")
            f.bold = true;
        else if (tag.name == "i")
            f.italic = true;
        else if (tag.name == "u")
            f.underline = true;
        else if (tag.name == "a") {
            if (auto* href = tag.attribute("href")) f.url = *href;
        } else if (tag.name == "font") {
            if (auto* face = tag.attribute("face")) f.font = *face;
            if (auto* size = tag.attribute("size")) {
                const double value = std::atof(size->c_str());
                // A signed size is relative to the current one and does not go below 1: +2 on 12
                // gives 14, and -20 gives 1. An unsigned size counts only when it is above 0.
                if (!size->empty() && (size->front() == '+' || size->front() == '-'))
                    f.size = std::max(1.0, f.size.value_or(12) + value);
                else if (value > 0)
                    f.size = value;
            }
            if (auto* color = tag.attribute("color"))
                if (auto c = parseColor(*color)) f.color = *c;
        } else if (tag.name == "p") {
            if (auto* align = tag.attribute("align")) {
                const std::string a = base::lowerAscii(*align);
                f.align = a == "right"     ? TextAlign::Right
                          : a == "center"  ? TextAlign::Center
                          : a == "justify" ? TextAlign::Justify
                                           : TextAlign::Left;
            }
        } else if (tag.name == "textformat") {
            auto number = [&](const char* key, std::optional<double>& into) {
                if (auto* v = tag.attribute(key)) into = std::atof(v->c_str());
            };
            number("leftmargin", f.leftMargin);
            number("rightmargin", f.rightMargin);
            number("indent", f.indent);
            number("leading", f.leading);
        }
        if (sheet) {
            if (const TextFormat* styled = sheet->find(tag.name)) f = f.mergedWith(*styled);
            if (const std::string* name = tag.attribute("class"))
                if (const TextFormat* styled = sheet->find("." + *name)) f = f.mergedWith(*styled);
        }
        // A self-closed container holds no text and has no closing tag to pop its format, so
        // nothing is pushed.
        if (!selfClosing) stack.push_back(f);
    }
    // A closing paragraph at the very end adds no empty line.
    if (!out.text.empty() && out.text.back() == u'\r') out.text.pop_back();
    // Removing the last break can leave a run that covered nothing else. Bold ab in a paragraph
    // gives runs at 0 and 2, and the text now ends at 2, so the second run goes.
    while (!out.formats.empty() && out.formats.back().first >= int(out.text.size()) &&
           out.formats.size() > 1)
        out.formats.pop_back();
    // Empty text still gets one run, which keeps the rule that the first run starts at 0.
    if (out.formats.empty()) out.formats.emplace_back(0, base);
    return out;
}

std::string toHtml(const StyledText& styled) {
    std::string out;
    const std::u16string& text = styled.text;
    // Finds the last run that starts at or before index. There must be at least one run, so
    // callers test for that and use none instead.
    auto formatAt = [&](int index) -> const TextFormat& {
        std::size_t r = 0;
        while (r + 1 < styled.formats.size() && styled.formats[r + 1].first <= index)
            ++r;
        return styled.formats[r].second;
    };
    static const TextFormat none;
    int start = 0;
    // One pass for each paragraph. Text that ends in a break therefore yields a final empty
    // paragraph, and empty text yields one.
    while (true) {
        int end = start;
        while (end < int(text.size()) && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        const TextFormat& pf = styled.formats.empty() ? none : formatAt(start);
        const TextAlign align = pf.align.value_or(TextAlign::Left);
        out += "<P ALIGN=\"";
        out += align == TextAlign::Right     ? "RIGHT"
               : align == TextAlign::Center  ? "CENTER"
               : align == TextAlign::Justify ? "JUSTIFY"
                                             : "LEFT";
        out += "\">";
        int i = start;
        // The body runs at least once, so an empty paragraph still writes a FONT element with its
        // face, size and colour.
        do {
            const TextFormat& f = styled.formats.empty() ? none : formatAt(i);
            int j = i;
            // Runs are told apart by address, so two neighbouring runs with equal formats are
            // written separately.
            while (j < end && (styled.formats.empty() || &formatAt(j) == &f))
                ++j;
            // Room for the hash sign, six digits and the terminating zero.
            char color[8];
            const Rgba c = f.color.value_or(Rgba{0, 0, 0, 255});
            std::snprintf(color, sizeof color, "#%02X%02X%02X", c.r, c.g, c.b);
            char size[32];
            std::snprintf(size, sizeof size, "%g", f.size.value_or(12));
            out += "<FONT FACE=\"" + f.font.value_or("_sans") + "\" SIZE=\"" + size +
                   "\" COLOR=\"" + color + "\">";
            std::string inner = escape(std::u16string_view(text).substr(i, j - i));
            // Wrapping goes from the inside out: U is innermost, then I, then B, all within FONT.
            if (f.underline.value_or(false)) inner = "<U>" + inner + "</U>";
            if (f.italic.value_or(false)) inner = "<I>" + inner + "</I>";
            if (f.bold.value_or(false)) inner = "<B>" + inner + "</B>";
            out += inner + "</FONT>";
            i = j;
        } while (i < end);
        out += "</P>";
        if (end >= int(text.size())) break;
        start = end + 1;
    }
    return out;
}

} // namespace display
