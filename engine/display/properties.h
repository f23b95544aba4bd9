#pragma once
// The numbered clip properties of GetProperty / SetProperty and of the host's TSetProperty and
// TGetProperty (0 _x ... 21 _ymouse, listed in swf/clip_properties.h), read and written on
// display objects.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace display {

class DisplayObject;

using PropertyValue = std::variant<double, bool, std::string>;

// Null for an index outside the table.
std::optional<PropertyValue> getProperty(const DisplayObject& object, int index);
// False for read-only properties, unknown indices and values that do not convert.
bool setProperty(DisplayObject& object, int index, const PropertyValue& value);

// Host calls pass texts: "50", "0", "1", "true".
std::optional<double> numberFromText(std::string_view text);
std::string propertyText(const PropertyValue& value);

} // namespace display
