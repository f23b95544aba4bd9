/*
 * Parses style sheet text into rules and turns their declarations into text formats. parseCss
 * blanks out comments, cuts the text into selector heads and blocks, and has parseDeclarations
 * split each block into names in script form and trimmed values. formatFromStyle later matches
 * those script names, so declarations from elsewhere must use the same spelling. Malformed
 * structure rejects the whole sheet, whereas most values that are not understood merely leave
 * their format member alone.
 */
#include "engine/display/style_sheet.h"

#include "base/text.h"

#include <cctype>
#include <cstdlib>

namespace display {

namespace {

std::string_view trim(std::string_view s) {
    // The cast is needed because isspace is undefined for negative char values, which bytes above
    // 127 can be.
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// The text with its /* comments */ blanked out; an unterminated comment runs to the end.
std::string withoutComments(std::string_view text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, 2, "/*") == 0) {
            const std::size_t end = text.find("*/", i + 2);
            if (end == std::string_view::npos) break;
            // A space takes the comment's place so that the words on either side do not run
            // together.
            out += ' ';
            i = end + 2;
            continue;
        }
        out += text[i++];
    }
    return out;
}

std::optional<StyleDeclarations> parseDeclarations(std::string_view block) {
    StyleDeclarations out;
    std::size_t start = 0;
    // The last item needs no semicolon: end becomes the block size, and start then moves past it
    // and ends the loop. Empty items, as in "a:b;;", are skipped.
    while (start <= block.size()) {
        std::size_t end = block.find(';', start);
        if (end == std::string_view::npos) end = block.size();
        const std::string_view item = trim(block.substr(start, end - start));
        start = end + 1;
        if (item.empty()) continue;
        // The name ends at the first colon, so the value may contain more of them.
        const std::size_t colon = item.find(':');
        if (colon == std::string_view::npos) return std::nullopt;
        const std::string_view name = trim(item.substr(0, colon));
        if (name.empty()) return std::nullopt;
        // Lowering the case first lets "FONT-Size" come out as "fontSize".
        out.emplace_back(scriptPropertyName(base::lowerAscii(name)),
                         std::string(trim(item.substr(colon + 1))));
    }
    return out;
}

// Reads the number at the front and ignores the unit: "12px" gives 12, while "px" gives nothing.
std::optional<double> leadingNumber(const std::string& value) {
    char* end = nullptr;
    const double n = std::strtod(value.c_str(), &end);
    if (end == value.c_str()) return std::nullopt;
    return n;
}

std::optional<Rgba> cssColor(std::string value) {
    if (value.empty() || value[0] != '#') return std::nullopt;
    value.erase(0, 1);
    // Each short digit is doubled: "#f80" becomes "ff8800", which gives 255, 136, 0.
    if (value.size() == 3) value = {value[0], value[0], value[1], value[1], value[2], value[2]};
    if (value.size() != 6) return std::nullopt;
    for (char c : value)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    const unsigned long rgb = std::strtoul(value.c_str(), nullptr, 16);
    return Rgba{std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb), 255};
}

// The first family of a list, the generic families as the player's device fonts.
std::string firstFamily(std::string_view list) {
    std::string_view first = trim(list.substr(0, list.find(',')));
    // The length test keeps a lone quote character from counting as both the opening and the
    // closing one.
    if (first.size() >= 2 && (first.front() == '"' || first.front() == '\'') &&
        first.back() == first.front())
        first = first.substr(1, first.size() - 2);
    const std::string lower = base::lowerAscii(first);
    if (lower == "sans-serif") return "_sans";
    if (lower == "serif") return "_serif";
    if (lower == "monospace") return "_typewriter";
    return std::string(first);
}

} // namespace

std::string scriptPropertyName(std::string_view cssName) {
    std::string out;
    bool upper = false;
    for (char c : cssName) {
        if (c == '-') {
            // A leading hyphen is dropped without raising the next letter: "-a-b" becomes "aB".
            upper = !out.empty();
            continue;
        }
        out += upper ? char(std::toupper(static_cast<unsigned char>(c))) : c;
        upper = false;
    }
    return out;
}

std::optional<std::vector<CssRule>> parseCss(std::string_view source) {
    const std::string text = withoutComments(source);
    std::vector<CssRule> rules;
    std::size_t i = 0;
    while (true) {
        const std::size_t open = text.find('{', i);
        if (open == std::string::npos) {
            // Only white space may follow the last block. Text without any block is therefore an
            // error, and blank text gives an empty list.
            if (!trim(std::string_view(text).substr(i)).empty()) return std::nullopt;
            return rules;
        }
        const std::size_t close = text.find('}', open + 1);
        if (close == std::string::npos) return std::nullopt;
        const std::string_view head = std::string_view(text).substr(i, open - i);
        // A closing brace ahead of the next opening one is a stray, since the previous block's own
        // brace has already been passed.
        if (head.find('}') != std::string_view::npos || trim(head).empty()) return std::nullopt;
        auto declarations =
            parseDeclarations(std::string_view(text).substr(open + 1, close - open - 1));
        if (!declarations) return std::nullopt;
        std::size_t start = 0;
        // Each selector gets its own copy of the declarations. An empty one, as in "h1, {", fails
        // the whole sheet.
        while (start <= head.size()) {
            std::size_t comma = head.find(',', start);
            if (comma == std::string_view::npos) comma = head.size();
            const std::string_view selector = trim(head.substr(start, comma - start));
            if (selector.empty()) return std::nullopt;
            rules.push_back({std::string(selector), *declarations});
            start = comma + 1;
        }
        i = close + 1;
    }
}

TextFormat formatFromStyle(const StyleDeclarations& declarations) {
    TextFormat f;
    // Declarations apply in order, so a later one with a usable value overrides an earlier one of
    // the same name.
    for (const auto& [name, value] : declarations) {
        const std::string lower = base::lowerAscii(value);
        if (name == "color") {
            if (auto c = cssColor(value)) f.color = *c;
        } else if (name == "fontFamily") {
            f.font = firstFamily(value);
        } else if (name == "fontSize") {
            if (auto n = leadingNumber(value); n && *n > 0) f.size = *n;
        } else if (name == "fontWeight") {
            // "normal" stores an explicit false, not an unset member, so that merging can switch
            // off inherited bold. The same goes for italic and underline.
            if (lower == "bold" || lower == "normal") f.bold = lower == "bold";
        } else if (name == "fontStyle") {
            if (lower == "italic" || lower == "normal") f.italic = lower == "italic";
        } else if (name == "textDecoration") {
            if (lower == "underline" || lower == "none") f.underline = lower == "underline";
        } else if (name == "textAlign") {
            if (lower == "left") f.align = TextAlign::Left;
            if (lower == "right") f.align = TextAlign::Right;
            if (lower == "center") f.align = TextAlign::Center;
            if (lower == "justify") f.align = TextAlign::Justify;
        } else if (name == "marginLeft") {
            // Unlike fontSize, a margin or indent without a number clears what an earlier
            // declaration set.
            f.leftMargin = leadingNumber(value);
        } else if (name == "marginRight") {
            f.rightMargin = leadingNumber(value);
        } else if (name == "textIndent") {
            f.indent = leadingNumber(value);
        }
    }
    return f;
}

const TextFormat* StyleSheet::find(std::string_view selector) const {
    // The map's transparent comparator allows a lookup by string_view without building a string.
    // Selectors are matched with their case.
    auto found = formats.find(selector);
    return found == formats.end() ? nullptr : &found->second;
}

} // namespace display
