/*
 * Copies the player's settings into and out of a settings block. Both directions expand the same
 * PLAYER_SETTINGS list with one macro per kind of entry, so they cover the same text and flag
 * settings.
 */
#include "component/player_settings.h"

namespace control {

using controldata::Setting;
using controldata::TypedValue;

PlayerSettings settingsFromBlock(const controldata::ControlData& block) {
    PlayerSettings settings;
    // The second copy of the movie path is read past: the first one is the movie.
#define PLAYER_SETTING_TEXT(Name, id, member, ...)                                                 \
    settings.member = block.value(Setting::Name).text;
#define PLAYER_SETTING_FLAG(Name, id, member, ...)                                                 \
    settings.member = block.value(Setting::Name).isTrue();
    // The macros are matched by position: text, flag, object, copy. Objects and copies are skipped
    // because PlayerSettings has no field for them.
    PLAYER_SETTINGS(PLAYER_SETTING_TEXT, PLAYER_SETTING_FLAG, PLAYER_SETTING_SKIP,
                    PLAYER_SETTING_SKIP)
#undef PLAYER_SETTING_TEXT
#undef PLAYER_SETTING_FLAG
    return settings;
}

controldata::ControlData blockFromSettings(const PlayerSettings& settings,
                                           const controldata::Extent& extent,
                                           const std::vector<std::uint8_t>* movie) {
    controldata::ControlData block;
    // The bytes are copied into the block. A pointer to an empty vector still marks the movie as
    // embedded below, since that flag tests the pointer and not the size.
    if (movie) block.movie = *movie;
    block.extent = extent;
#define PLAYER_SETTING_TEXT(Name, id, member, ...)                                                 \
    block.value(Setting::Name) = TypedValue::string(settings.member);
#define PLAYER_SETTING_FLAG(Name, id, member, ...)                                                 \
    block.value(Setting::Name) = controldata::storedFlag(Setting::Name, settings.member);
#define PLAYER_SETTING_OBJECT(Name, ...) block.value(Setting::Name) = TypedValue::noObject();
// Reads the block rather than the settings, so the list must name the original before its copy.
#define PLAYER_SETTING_COPY(Name, Of) block.value(Setting::Name) = block.value(Setting::Of);
    PLAYER_SETTINGS(PLAYER_SETTING_TEXT, PLAYER_SETTING_FLAG, PLAYER_SETTING_OBJECT,
                    PLAYER_SETTING_COPY)
#undef PLAYER_SETTING_TEXT
#undef PLAYER_SETTING_FLAG
#undef PLAYER_SETTING_OBJECT
#undef PLAYER_SETTING_COPY
    // Whether the movie is embedded is whether this block carries it.
    block.value(Setting::EmbedMovie) =
        controldata::storedFlag(Setting::EmbedMovie, movie != nullptr);
    return block;
}

} // namespace control
