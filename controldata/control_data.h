#pragma once
// The player's persisted settings block, as the form description carries it in ControlData:
//   signature "fUfU" + movie length + movie, or "gUfU" alone;
//   format word, extent width and height in HIMETRIC units;
//   exactly 19 typed values (string, boolean or object), with no count and no trailer.
// Pure C++: the player component reads blocks with it, the build tools write them.

#include "controldata/player_settings_list.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace controldata {

// The OLE variant type numbers a value may carry.
enum class ValueType : std::uint16_t {
    String = 8,   // VT_BSTR
    Boolean = 11, // VT_BOOL
    Object = 13,  // VT_UNKNOWN
};

// The player settings the 19 values apply to, in the order they are stored.
enum class Setting {
#define PLAYER_SETTING_ENUM(Name, ...) Name,
    PLAYER_SETTINGS(PLAYER_SETTING_ENUM, PLAYER_SETTING_ENUM, PLAYER_SETTING_ENUM,
                    PLAYER_SETTING_ENUM)
#undef PLAYER_SETTING_ENUM
};

#define PLAYER_SETTING_COUNT(...) +1
inline constexpr std::size_t kValueCount = 0 PLAYER_SETTINGS(
    PLAYER_SETTING_COUNT, PLAYER_SETTING_COUNT, PLAYER_SETTING_COUNT, PLAYER_SETTING_COUNT);
#undef PLAYER_SETTING_COUNT
// The block's layout has room for exactly this many values: a row more or less is another format.
static_assert(kValueCount == 19);
inline constexpr std::uint32_t kFormatWord = 768;

// The type each setting is stored with.
ValueType settingType(Setting setting);
// The setting's name as the player publishes it ("FlashVars", "Scale", ...; a copy is named
// after its original).
const char* settingName(Setting setting);

struct TypedValue {
    ValueType type = ValueType::String;
    std::u16string text;                   // String: without its terminator
    std::uint16_t booleanWord = 0;         // Boolean: 0 is false, anything else true
    std::array<std::uint8_t, 16> object{}; // Object: all zero means no object is stored

    static TypedValue string(std::u16string text);
    // True is stored as 0xFFFF unless another non-zero word is asked for.
    static TypedValue boolean(bool value, std::uint16_t trueWord = 0xFFFF);
    static TypedValue noObject();

    bool isTrue() const { return booleanWord != 0; }
    bool operator==(const TypedValue&) const = default;
};

struct Extent {
    std::int32_t width = 0; // HIMETRIC: hundredths of a millimetre
    std::int32_t height = 0;
    bool operator==(const Extent&) const = default;
};

struct ControlData {
    std::optional<std::vector<std::uint8_t>> movie; // present exactly with the "fUfU" signature
    std::uint32_t formatWord = kFormatWord;
    Extent extent;
    std::array<TypedValue, kValueCount> values;

    const TypedValue& value(Setting setting) const;
    TypedValue& value(Setting setting);
    bool operator==(const ControlData&) const = default;
};

// How a flag setting is stored: the word for true differs between settings.
TypedValue storedFlag(Setting setting, bool value);
// The block of a player left at its defaults: every value as the player starts, no movie carried
// and an empty extent.
ControlData defaultBlock();

} // namespace controldata
