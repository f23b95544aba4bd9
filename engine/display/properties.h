#pragma once
// The numbered clip properties of GetProperty / SetProperty and of the host's TSetProperty and
// TGetProperty (0 _x ... 21 _ymouse), read and written on display objects.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace display {

class DisplayObject;

enum class Property {
    X = 0,
    Y = 1,
    XScale = 2,
    YScale = 3,
    CurrentFrame = 4,
    TotalFrames = 5,
    Alpha = 6,
    Visible = 7,
    Width = 8,
    Height = 9,
    Rotation = 10,
    Target = 11,
    FramesLoaded = 12,
    Name = 13,
    DropTarget = 14,
    Url = 15,
    HighQuality = 16,
    FocusRect = 17,
    SoundBufTime = 18,
    Quality = 19,
    XMouse = 20,
    YMouse = 21,
};
inline constexpr int kPropertyCount = 22;

using PropertyValue = std::variant<double, bool, std::string>;

// Null for an index outside the table.
std::optional<PropertyValue> getProperty(const DisplayObject& object, int index);
// False for read-only properties, unknown indices and values that do not convert.
bool setProperty(DisplayObject& object, int index, const PropertyValue& value);

// Host calls pass texts: "50", "0", "1", "true".
std::optional<double> numberFromText(std::string_view text);
std::string propertyText(const PropertyValue& value);

} // namespace display
