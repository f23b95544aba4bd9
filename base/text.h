#pragma once
// Case folding for names: identifiers, labels and instance names of movies that ignore case,
// keywords of settings and markup. The rule is ASCII only: 'A'..'Z' meet 'a'..'z' and every
// other byte or code point stays itself. That is deliberate: it does not follow the process
// locale (std::tolower would fold Latin-1 letters under a Latin-1 locale, and 'I' to a dotless
// i under a Turkish one), and bytes of UTF-8 sequences are never folded into letters.

#include <concepts>
#include <string>
#include <string_view>

namespace base {

template <class Char>
concept CharacterUnit =
    std::same_as<Char, char> || std::same_as<Char, char16_t> || std::same_as<Char, char32_t>;

template <CharacterUnit Char> constexpr Char lowerAscii(Char c) {
    return c >= Char('A') && c <= Char('Z') ? Char(c - Char('A') + Char('a')) : c;
}

template <CharacterUnit Char> constexpr Char upperAscii(Char c) {
    return c >= Char('a') && c <= Char('z') ? Char(c - Char('a') + Char('A')) : c;
}

std::string lowerAscii(std::string_view text);

// "%XX" escapes replaced by their bytes; a '%' without two hexadecimal digits stays as written.
std::string percentDecoded(std::string_view text);

// Appends the UTF-8 form of a code point (at most U+10FFFF).
void appendUtf8(std::string& out, char32_t code);

constexpr bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

constexpr bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           equalsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

} // namespace base
