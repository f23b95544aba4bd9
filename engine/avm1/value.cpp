#include "engine/avm1/value.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace avm1 {

namespace {

// The player scales a number into [1, 10) with powers of ten made by repeated squaring (10, 1e2,
// 1e4, 1e8, 1e16, 1e32, ...), applied one at a time from the lowest bit of the exponent up. Each
// step rounds, so the scaled value can be a few units in the last place away from the exact one;
// the printed digits follow that value, not the exact decimal expansion.
double scaleByPowerOfTen(double magnitude, int exponent) {
    double power = 10.0;
    unsigned remaining = unsigned(exponent < 0 ? -exponent : exponent);
    while (remaining != 0) {
        if (remaining & 1u) {
            if (exponent >= 0)
                magnitude /= power;
            else
                magnitude *= power;
        }
        power *= power;
        remaining >>= 1;
    }
    return magnitude;
}

constexpr int significantDigits = 15;

} // namespace

std::string numberToString(double n) {
    if (std::isnan(n)) return "NaN";
    if (std::isinf(n)) return n > 0 ? "Infinity" : "-Infinity";
    if (n == 0) return "0"; // also -0

    const double magnitude = std::fabs(n);
    int exponent = int(std::floor(std::log10(magnitude)));
    double scaled = scaleByPowerOfTen(magnitude, exponent);
    if (scaled >= 10) {
        ++exponent;
        scaled = scaleByPowerOfTen(magnitude, exponent);
    } else if (scaled < 1) {
        --exponent;
        scaled = scaleByPowerOfTen(magnitude, exponent);
    }

    // Digits come one at a time off the scaled value; what is left after the last one decides
    // the rounding, half rounding up.
    int digits[significantDigits];
    for (int& digit : digits) {
        int d = std::clamp(int(scaled), 0, 9);
        digit = d;
        scaled = (scaled - d) * 10;
    }
    if (scaled >= 5) {
        int i = significantDigits - 1;
        while (i >= 0 && digits[i] == 9)
            digits[i--] = 0;
        if (i >= 0) {
            ++digits[i];
        } else {
            digits[0] = 1; // 9.99...9 rounded up to 10
            ++exponent;
        }
    }
    int count = significantDigits;
    while (count > 1 && digits[count - 1] == 0)
        --count;

    std::string text;
    if (n < 0) text += '-';
    auto digitAt = [&](int i) { return char('0' + (i < count ? digits[i] : 0)); };
    if (exponent >= -5 && exponent < significantDigits) {
        if (exponent < 0) {
            text += "0.";
            text.append(std::size_t(-exponent - 1), '0');
            for (int i = 0; i < count; ++i)
                text += digitAt(i);
        } else {
            for (int i = 0; i <= exponent; ++i)
                text += digitAt(i);
            if (count > exponent + 1) {
                text += '.';
                for (int i = exponent + 1; i < count; ++i)
                    text += digitAt(i);
            }
        }
        return text;
    }
    text += digitAt(0);
    if (count > 1) {
        text += '.';
        for (int i = 1; i < count; ++i)
            text += digitAt(i);
    }
    text += exponent > 0 ? "e+" : "e-";
    text += std::to_string(exponent < 0 ? -exponent : exponent);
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

std::int32_t toInt32Wrapped(double n) {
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
