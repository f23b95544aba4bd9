#include "engine/avm1/value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace avm1 {

std::string numberToString(double n) {
    if (std::isnan(n)) return "NaN";
    if (std::isinf(n)) return n > 0 ? "Infinity" : "-Infinity";
    if (n == 0) return "0"; // also -0
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.15g", n);
    std::string text(buffer);
    // C pads the exponent to two digits; the player prints it bare ("1e-7", "1e+15").
    if (auto e = text.find('e'); e != std::string::npos) {
        std::size_t digits = e + 2;
        while (digits + 1 < text.size() && text[digits] == '0')
            text.erase(digits, 1);
    }
    return text;
}

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

} // namespace

double stringToNumber(std::string_view text, int swfVersion) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::size_t begin = 0, end = text.size();
    while (begin < end && isSpace(text[begin]))
        ++begin;
    while (end > begin && isSpace(text[end - 1]))
        --end;
    text = text.substr(begin, end - begin);
    if (text.empty()) return swfVersion >= 5 ? nan : 0.0;

    bool negative = false;
    std::string_view body = text;
    if (body[0] == '-' || body[0] == '+') {
        negative = body[0] == '-';
        body.remove_prefix(1);
    }
    if (body.size() > 2 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X')) {
        double value = 0;
        for (char c : body.substr(2)) {
            int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
            if (digit < 0) return nan;
            value = value * 16 + digit;
        }
        return negative ? -value : value;
    }
    // Decimal: digits, optional fraction, optional exponent, nothing else.
    std::size_t i = 0;
    bool anyDigit = false;
    while (i < body.size() && body[i] >= '0' && body[i] <= '9')
        ++i, anyDigit = true;
    if (i < body.size() && body[i] == '.') {
        ++i;
        while (i < body.size() && body[i] >= '0' && body[i] <= '9')
            ++i, anyDigit = true;
    }
    if (!anyDigit) return nan;
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < body.size() && (body[j] == '+' || body[j] == '-')) ++j;
        std::size_t digitsStart = j;
        while (j < body.size() && body[j] >= '0' && body[j] <= '9')
            ++j;
        if (j == digitsStart) return nan;
        i = j;
    }
    if (i != body.size()) return nan;
    double value = std::strtod(std::string(body).c_str(), nullptr);
    return negative ? -value : value;
}

std::int32_t toInt32(double n) {
    if (!std::isfinite(n)) return 0;
    double truncated = std::trunc(n);
    double modulo = std::fmod(truncated, 4294967296.0);
    if (modulo < 0) modulo += 4294967296.0;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(modulo));
}

double toInteger(double n) {
    if (std::isnan(n)) return 0;
    return std::trunc(n);
}

} // namespace avm1
