#pragma once
// The player's persisted settings, with the player's defaults, and their exchange with the
// settings block of the form description. Both come from the settings list
// (controldata/player_settings_list.h).

#include "controldata/control_data.h"

#include <string>

namespace control {

// One field per text and flag setting, starting at the player's default. The copy of the movie
// path has no field of its own, and the inline data object lives with the component.
struct PlayerSettings {
#define PLAYER_SETTING_TEXT(Name, id, member, fallback, ...) std::u16string member = fallback;
#define PLAYER_SETTING_FLAG(Name, id, member, fallback, ...) bool member = fallback;
    PLAYER_SETTINGS(PLAYER_SETTING_TEXT, PLAYER_SETTING_FLAG, PLAYER_SETTING_SKIP,
                    PLAYER_SETTING_SKIP)
#undef PLAYER_SETTING_TEXT
#undef PLAYER_SETTING_FLAG
};

// The 19 values of a block, applied over the defaults (the object value is never stored).
PlayerSettings settingsFromBlock(const controldata::ControlData& block);
// The block that stores these settings, with the extent and the carried movie, if any.
controldata::ControlData blockFromSettings(const PlayerSettings& settings,
                                           const controldata::Extent& extent,
                                           const std::vector<std::uint8_t>* movie);

} // namespace control
