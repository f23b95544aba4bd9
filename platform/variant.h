#pragma once
// The value passed through dispatch calls and events: empty, boolean, 32-bit integer, double,
// wide (UTF-16) string or interface.

#include "platform/unknown.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace platform {

class Variant {
public:
    enum class Kind { Empty, Bool, Int32, Double, String, Interface };

    Variant() = default;
    Variant(bool value)
        : m_value(value) {}
    Variant(std::int32_t value)
        : m_value(value) {}
    Variant(double value)
        : m_value(value) {}
    Variant(std::u16string value)
        : m_value(std::move(value)) {}
    Variant(const char16_t* value)
        : m_value(std::u16string(value)) {}
    Variant(ComPtr<IUnknown> value)
        : m_value(std::move(value)) {}

    Kind kind() const { return static_cast<Kind>(m_value.index()); }
    bool isEmpty() const { return kind() == Kind::Empty; }

    // Exact reads: empty unless the variant holds that kind.
    std::optional<bool> asBool() const;
    std::optional<std::int32_t> asInt32() const;
    std::optional<double> asDouble() const;
    std::optional<std::u16string> asString() const;
    ComPtr<IUnknown> asInterface() const;

    // Coercions as a dispatch call makes them for a typed parameter (numbers and booleans convert
    // between each other, strings parse as numbers and "true"/"false"; booleans are -1 and 0 as
    // numbers); empty when the value does not convert, which callers report as
    // DISP_E_TYPEMISMATCH.
    std::optional<bool> toBool() const;
    std::optional<std::int32_t> toInt32() const;
    std::optional<std::u16string> toString() const;

    friend bool operator==(const Variant&, const Variant&) = default;

private:
    std::variant<std::monostate, bool, std::int32_t, double, std::u16string, ComPtr<IUnknown>>
        m_value;
};

} // namespace platform
