/*
 * Gives the typed values of a settings block their slots, stored types and default contents. The
 * player's settings list is expanded here into a constant table and again into the assignments of
 * defaultBlock(), so both follow the list's row order. storedFlag() takes a flag's true word from
 * that table, and defaultBlock() goes through it, so defaults and later changes store a flag
 * alike.
 */
#include "controldata/control_data.h"

#include <utility>

namespace controldata {

namespace {

struct SettingInfo {
    const char* name;
    ValueType type;
    std::uint16_t trueWord; // flags only
};

// Row order makes the Setting number the index into this table. A copy row takes its original's
// name, so MovieCopy is reported as "Movie".
constexpr std::array<SettingInfo, kValueCount> kSettings = {{
#define PLAYER_SETTING_TEXT(Name, ...) {#Name, ValueType::String, 0},
#define PLAYER_SETTING_FLAG(Name, id, member, fallback, accessors, trueWord)                       \
    {#Name, ValueType::Boolean, trueWord},
#define PLAYER_SETTING_OBJECT(Name, ...) {#Name, ValueType::Object, 0},
#define PLAYER_SETTING_COPY(Name, Of) {#Of, ValueType::String, 0},
    PLAYER_SETTINGS(PLAYER_SETTING_TEXT, PLAYER_SETTING_FLAG, PLAYER_SETTING_OBJECT,
                    PLAYER_SETTING_COPY)
#undef PLAYER_SETTING_TEXT
#undef PLAYER_SETTING_FLAG
#undef PLAYER_SETTING_OBJECT
#undef PLAYER_SETTING_COPY
}};

const SettingInfo& infoOf(Setting setting) {
    return kSettings[static_cast<std::size_t>(setting)];
}

} // namespace

ValueType settingType(Setting setting) {
    return infoOf(setting).type;
}

const char* settingName(Setting setting) {
    return infoOf(setting).name;
}

TypedValue TypedValue::string(std::u16string text) {
    TypedValue value;
    value.type = ValueType::String;
    value.text = std::move(text);
    return value;
}

TypedValue TypedValue::boolean(bool value, std::uint16_t trueWord) {
    TypedValue result;
    result.type = ValueType::Boolean;
    // The word for true must not be 0, or a true value would read back as false through isTrue().
    result.booleanWord = value ? trueWord : 0;
    return result;
}

TypedValue TypedValue::noObject() {
    TypedValue value;
    value.type = ValueType::Object;
    return value;
}

const TypedValue& ControlData::value(Setting setting) const {
    return values[static_cast<std::size_t>(setting)];
}

TypedValue& ControlData::value(Setting setting) {
    return values[static_cast<std::size_t>(setting)];
}

TypedValue storedFlag(Setting setting, bool value) {
    // True becomes 1 for SeamlessTabbing and 0xFFFF for Loop; false is 0 for both.
    return TypedValue::boolean(value, infoOf(setting).trueWord);
}

ControlData defaultBlock() {
    ControlData block;
#define PLAYER_SETTING_TEXT(Name, id, member, fallback, ...)                                       \
    block.value(Setting::Name) = TypedValue::string(fallback);
#define PLAYER_SETTING_FLAG(Name, id, member, fallback, ...)                                       \
    block.value(Setting::Name) = storedFlag(Setting::Name, fallback);
#define PLAYER_SETTING_OBJECT(Name, ...) block.value(Setting::Name) = TypedValue::noObject();
// Copies the slot as filled so far, so the list must place a copy row after its original, as
// MovieCopy comes after Movie.
#define PLAYER_SETTING_COPY(Name, Of) block.value(Setting::Name) = block.value(Setting::Of);
    PLAYER_SETTINGS(PLAYER_SETTING_TEXT, PLAYER_SETTING_FLAG, PLAYER_SETTING_OBJECT,
                    PLAYER_SETTING_COPY)
#undef PLAYER_SETTING_TEXT
#undef PLAYER_SETTING_FLAG
#undef PLAYER_SETTING_OBJECT
#undef PLAYER_SETTING_COPY
    return block;
}

} // namespace controldata
