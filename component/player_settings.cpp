#include "component/player_settings.h"

namespace control {

using controldata::Setting;
using controldata::TypedValue;

PlayerSettings settingsFromBlock(const controldata::ControlData& block) {
    auto text = [&](Setting setting) { return block.value(setting).text; };
    auto flag = [&](Setting setting) { return block.value(setting).isTrue(); };
    PlayerSettings settings;
    settings.flashVars = text(Setting::FlashVars);
    // The second copy of the path is read past: the first one is the movie.
    settings.movie = text(Setting::Movie);
    settings.wmode = text(Setting::WMode);
    settings.playing = flag(Setting::Playing);
    settings.loop = flag(Setting::Loop);
    settings.quality2 = text(Setting::Quality2);
    settings.salign = text(Setting::SAlign);
    settings.menu = flag(Setting::Menu);
    settings.base = text(Setting::Base);
    settings.allowScriptAccess = text(Setting::AllowScriptAccess);
    settings.scale = text(Setting::Scale);
    settings.deviceFont = flag(Setting::DeviceFont);
    settings.embedMovie = flag(Setting::EmbedMovie);
    settings.bgColor = text(Setting::BGColor);
    settings.swRemote = text(Setting::SWRemote);
    settings.movieData = text(Setting::MovieData);
    settings.seamlessTabbing = flag(Setting::SeamlessTabbing);
    return settings;
}

controldata::ControlData blockFromSettings(const PlayerSettings& settings,
                                           const controldata::Extent& extent,
                                           const std::vector<std::uint8_t>* movie) {
    controldata::ControlData block;
    if (movie) block.movie = *movie;
    block.extent = extent;
    auto set = [&](Setting setting, TypedValue value) { block.value(setting) = std::move(value); };
    set(Setting::FlashVars, TypedValue::string(settings.flashVars));
    set(Setting::Movie, TypedValue::string(settings.movie));
    set(Setting::MovieCopy, TypedValue::string(settings.movie));
    set(Setting::WMode, TypedValue::string(settings.wmode));
    set(Setting::Playing, TypedValue::boolean(settings.playing));
    set(Setting::Loop, TypedValue::boolean(settings.loop));
    set(Setting::Quality2, TypedValue::string(settings.quality2));
    set(Setting::SAlign, TypedValue::string(settings.salign));
    set(Setting::Menu, TypedValue::boolean(settings.menu));
    set(Setting::Base, TypedValue::string(settings.base));
    set(Setting::AllowScriptAccess, TypedValue::string(settings.allowScriptAccess));
    set(Setting::Scale, TypedValue::string(settings.scale));
    set(Setting::DeviceFont, TypedValue::boolean(settings.deviceFont));
    set(Setting::EmbedMovie, TypedValue::boolean(movie != nullptr));
    set(Setting::BGColor, TypedValue::string(settings.bgColor));
    set(Setting::SWRemote, TypedValue::string(settings.swRemote));
    set(Setting::MovieData, TypedValue::string(settings.movieData));
    set(Setting::InlineData, TypedValue::noObject());
    // The player stores this one as 1 rather than the usual 0xFFFF.
    set(Setting::SeamlessTabbing, TypedValue::boolean(settings.seamlessTabbing, 0x0001));
    return block;
}

} // namespace control
