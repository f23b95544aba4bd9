#pragma once
// Movie strings are bytes: UTF-8 from version 6 on, a single-byte code page before. JSON text is
// Unicode, so each string is decoded by one rule: a well-formed UTF-8 sequence is its character;
// every other byte is the Latin-1 character of the same number (0x80..0xFF as U+0080..U+00FF).
// No byte is lost or merged, and Latin-1 text from older movies stays readable.

#include <QString>
#include <string_view>

namespace swfdump {

QString jsonText(std::string_view bytes);

} // namespace swfdump
