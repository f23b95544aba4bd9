/*
 * Reads a stored variant value in two ways: the as... methods return it only if it already has the
 * requested kind, and the to... methods convert it. Conversions switch on kind(), then fetch the
 * value through the matching exact read, so those dereferences cannot meet an empty optional.
 * Strings become numbers by way of parseNumber, and numbers are narrowed by int32FromDouble.
 * Failure is reported as an empty optional, not as an exception.
 */
#include "platform/variant.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace platform {
namespace {

// Only ASCII text can be a number or a boolean word.
std::optional<std::string> asciiOf(const std::u16string& text) {
    std::string ascii;
    ascii.reserve(text.size());
    for (char16_t unit : text) {
        if (unit > 0x7F) return std::nullopt;
        ascii.push_back(static_cast<char>(unit));
    }
    return ascii;
}

std::u16string widen(std::string_view ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

// Parses the whole text or nothing: "12abc" gives no value because from_chars stops before the
// end. Spaces are trimmed from both ends, but tabs and other whitespace are not, so they make the
// parse fail.
std::optional<double> parseNumber(const std::u16string& text) {
    auto ascii = asciiOf(text);
    if (!ascii) return std::nullopt;
    std::string_view view = *ascii;
    while (!view.empty() && view.front() == ' ')
        view.remove_prefix(1);
    while (!view.empty() && view.back() == ' ')
        view.remove_suffix(1);
    // from_chars does not accept a leading plus sign, so "+5" has to lose it first.
    if (!view.empty() && view.front() == '+') view.remove_prefix(1);
    double value = 0;
    auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
    if (view.empty() || error != std::errc() || end != view.data() + view.size())
        return std::nullopt;
    return value;
}

// Rounds by the current floating-point mode, which by default sends halves to the even neighbour:
// 2.5 gives 2 and 3.5 gives 4.
std::optional<std::int32_t> int32FromDouble(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    double rounded = std::nearbyint(value);
    // The range is tested after rounding and before the cast, since casting an out-of-range double
    // is undefined. 2147483647.4 rounds down and fits, while 2147483647.5 rounds to 2147483648 and
    // gives no value.
    if (rounded < std::numeric_limits<std::int32_t>::min() ||
        rounded > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(rounded);
}

} // namespace

std::optional<bool> Variant::asBool() const {
    if (auto* value = std::get_if<bool>(&m_value)) return *value;
    return std::nullopt;
}

std::optional<std::int32_t> Variant::asInt32() const {
    if (auto* value = std::get_if<std::int32_t>(&m_value)) return *value;
    return std::nullopt;
}

std::optional<double> Variant::asDouble() const {
    if (auto* value = std::get_if<double>(&m_value)) return *value;
    return std::nullopt;
}

std::optional<std::u16string> Variant::asString() const {
    if (auto* value = std::get_if<std::u16string>(&m_value)) return *value;
    return std::nullopt;
}

ComPtr<IUnknown> Variant::asInterface() const {
    if (auto* value = std::get_if<ComPtr<IUnknown>>(&m_value)) return *value;
    return {};
}

std::optional<bool> Variant::toBool() const {
    switch (kind()) {
    case Kind::Bool:
        return *asBool();
    case Kind::Int32:
        return *asInt32() != 0;
    case Kind::Double:
        return *asDouble() != 0;
    case Kind::String: {
        const std::u16string& text = std::get<std::u16string>(m_value);
        // The words match only in these two spellings; "TRUE" falls through to parseNumber and
        // ends with no value. Numeric text follows the number rule, so "0" is false and "-1" is
        // true.
        if (text == u"true" || text == u"True") return true;
        if (text == u"false" || text == u"False") return false;
        if (auto number = parseNumber(text)) return *number != 0;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<std::int32_t> Variant::toInt32() const {
    switch (kind()) {
    case Kind::Bool:
        // True is -1 only when it becomes a number; toString writes the word instead.
        return *asBool() ? -1 : 0;
    case Kind::Int32:
        return *asInt32();
    case Kind::Double:
        return int32FromDouble(*asDouble());
    case Kind::String: {
        auto number = parseNumber(std::get<std::u16string>(m_value));
        return number ? int32FromDouble(*number) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<std::u16string> Variant::toString() const {
    switch (kind()) {
    // Empty converts to text but not to a boolean or a number, where it takes the default branch.
    case Kind::Empty:
        return std::u16string();
    case Kind::Bool:
        return widen(*asBool() ? "true" : "false");
    case Kind::Int32:
        return widen(std::to_string(*asInt32()));
    case Kind::Double: {
        char buffer[32];
        // Without a format argument to_chars writes the shortest text that reads back as the same
        // double, so 0.1 gives "0.1". That takes at most 24 characters, which fit the buffer, and
        // no terminator is written, hence the explicit length below.
        auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, *asDouble());
        if (error != std::errc()) return std::nullopt;
        return widen(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
    }
    case Kind::String:
        return std::get<std::u16string>(m_value);
    default:
        return std::nullopt;
    }
}

} // namespace platform
