#pragma once
// The player's persisted settings, with the player's defaults, and their exchange with the
// settings block of the form description.

#include "controldata/control_data.h"

#include <string>

namespace control {

struct PlayerSettings {
    std::u16string flashVars;
    std::u16string movie;
    std::u16string wmode = u"Window";
    bool playing = true;
    bool loop = true;
    std::u16string quality2 = u"High";
    std::u16string salign;
    bool menu = true;
    std::u16string base;
    std::u16string allowScriptAccess = u"sameDomain";
    std::u16string scale = u"ShowAll";
    bool deviceFont = false;
    bool embedMovie = false;
    std::u16string bgColor;
    std::u16string swRemote;
    std::u16string movieData;
    bool seamlessTabbing = true;
};

// The 19 values of a block, applied over the defaults (the object value is never stored).
PlayerSettings settingsFromBlock(const controldata::ControlData& block);
// The block that stores these settings, with the extent and the carried movie, if any.
controldata::ControlData blockFromSettings(const PlayerSettings& settings,
                                           const controldata::Extent& extent,
                                           const std::vector<std::uint8_t>* movie);

} // namespace control
