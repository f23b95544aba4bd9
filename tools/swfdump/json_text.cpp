#include "tools/swfdump/json_text.h"

#include <cstdint>

namespace swfdump {
namespace {

// The length of the well-formed UTF-8 sequence at the start of `bytes` (overlong forms,
// surrogates and values past U+10FFFF are not well-formed), or 0 when there is none.
std::size_t wellFormedLength(std::string_view bytes) {
    auto at = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    const std::uint8_t lead = at(0);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    std::uint8_t low = 0x80, high = 0xBF; // the allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (bytes.size() < length) return 0;
    if (at(1) < low || at(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (at(i) < 0x80 || at(i) > 0xBF) return 0;
    return length;
}

} // namespace

QString jsonText(std::string_view bytes) {
    QString text;
    text.reserve(qsizetype(bytes.size()));
    while (!bytes.empty()) {
        // The longest run of well-formed sequences is decoded at once.
        std::size_t run = 0;
        while (run < bytes.size())
            if (const std::size_t length = wellFormedLength(bytes.substr(run)))
                run += length;
            else
                break;
        if (run > 0) {
            text += QString::fromUtf8(bytes.data(), qsizetype(run));
            bytes.remove_prefix(run);
        } else {
            text += QChar(char16_t(static_cast<std::uint8_t>(bytes.front())));
            bytes.remove_prefix(1);
        }
    }
    return text;
}

} // namespace swfdump
