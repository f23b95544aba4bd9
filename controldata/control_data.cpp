#include "controldata/control_data.h"

#include <utility>

namespace controldata {

namespace {

struct SettingInfo {
    const char* name;
    ValueType type;
};

constexpr std::array<SettingInfo, kValueCount> kSettings = {{
    {"FlashVars", ValueType::String},
    {"Movie", ValueType::String},
    {"Movie", ValueType::String},
    {"WMode", ValueType::String},
    {"Playing", ValueType::Boolean},
    {"Loop", ValueType::Boolean},
    {"Quality2", ValueType::String},
    {"SAlign", ValueType::String},
    {"Menu", ValueType::Boolean},
    {"Base", ValueType::String},
    {"AllowScriptAccess", ValueType::String},
    {"Scale", ValueType::String},
    {"DeviceFont", ValueType::Boolean},
    {"EmbedMovie", ValueType::Boolean},
    {"BGColor", ValueType::String},
    {"SWRemote", ValueType::String},
    {"MovieData", ValueType::String},
    {"InlineData", ValueType::Object},
    {"SeamlessTabbing", ValueType::Boolean},
}};

} // namespace

ValueType settingType(Setting setting) {
    return kSettings[static_cast<std::size_t>(setting)].type;
}

const char* settingName(Setting setting) {
    return kSettings[static_cast<std::size_t>(setting)].name;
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

} // namespace controldata
