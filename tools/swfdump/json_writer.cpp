/*
 * Streams JSON straight to the output, without building a tree. Begin calls, keys and values pass
 * through separate(), which decides from m_first and m_afterKey whether a comma is due. Calls must
 * nest as the JSON does: each begin has its matching end, and in an object a key comes before its
 * value.
 */
#include "tools/swfdump/json_writer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace swfdump {

// A value after a key takes no comma, as key() already placed one if needed. For [1,2],
// beginArray() pushes true, 1 finds it and clears it, and 2 finds false and writes the comma.
void JsonWriter::separate() {
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (!m_first.empty()) {
        if (!m_first.back()) m_out << ',';
        m_first.back() = false;
    }
}

void JsonWriter::string(std::string_view text) {
    m_out << '"';
    // The unsigned type matters: bytes from 0x80 up would be negative in a signed char and fall
    // into the control branch below. They pass unchanged, so the output is UTF-8 only if the text
    // is.
    for (unsigned char c : text) {
        switch (c) {
        case '"':
            m_out << "\\\"";
            break;
        case '\\':
            m_out << "\\\\";
            break;
        case '\n':
            m_out << "\\n";
            break;
        case '\r':
            m_out << "\\r";
            break;
        case '\t':
            m_out << "\\t";
            break;
        default:
            if (c < 0x20) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                m_out << buffer;
            } else {
                m_out << static_cast<char>(c);
            }
        }
    }
    m_out << '"';
}

JsonWriter& JsonWriter::beginObject() {
    separate();
    m_out << '{';
    m_first.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::endObject() {
    m_first.pop_back();
    m_out << '}';
    return *this;
}

JsonWriter& JsonWriter::beginArray() {
    separate();
    m_out << '[';
    m_first.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::endArray() {
    m_first.pop_back();
    m_out << ']';
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
    separate();
    string(name);
    m_out << ':';
    m_afterKey = true;
    return *this;
}

JsonWriter& JsonWriter::value(std::string_view text) {
    separate();
    string(text);
    return *this;
}

JsonWriter& JsonWriter::value(bool flag) {
    separate();
    m_out << (flag ? "true" : "false");
    return *this;
}

JsonWriter& JsonWriter::value(std::int64_t number) {
    separate();
    m_out << number;
    return *this;
}

JsonWriter& JsonWriter::value(double number) {
    separate();
    if (!std::isfinite(number)) {
        m_out << "null";
        return *this;
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.15g", number);
    // Fifteen digits keep 0.1 as 0.1; a sum such as 0.1 + 0.2 would read back as 0.3, a different
    // double, so it gets seventeen.
    if (std::strtod(buffer, nullptr) != number)
        std::snprintf(buffer, sizeof buffer, "%.17g", number);
    m_out << buffer;
    return *this;
}

JsonWriter& JsonWriter::null() {
    separate();
    m_out << "null";
    return *this;
}

} // namespace swfdump
