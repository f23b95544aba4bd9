#include "controldata/build_settings.h"

#include "controldata/extent.h"

namespace controldata {

namespace {

// The blocks were made on a 96 pixels-per-inch screen.
constexpr std::int32_t kLayoutPixelsPerInch = 96;

} // namespace

LayoutSize playerLayoutSize(BuildVariant variant) {
    return variant == BuildVariant::Focus ? LayoutSize{840, 447} : LayoutSize{860, 531};
}

ControlData buildSettings(BuildVariant variant, const std::vector<std::uint8_t>& movie) {
    const bool embedded = variant != BuildVariant::File;
    const std::u16string moviePath = embedded ? kEmbeddedMoviePath : u"xxx.swf";
    const LayoutSize size = playerLayoutSize(variant);

    ControlData block;
    if (embedded) block.movie = movie;
    block.formatWord = kFormatWord;
    block.extent = {pixelsToHimetric(size.width, kLayoutPixelsPerInch),
                    pixelsToHimetric(size.height, kLayoutPixelsPerInch)};

    auto set = [&block](Setting setting, TypedValue value) {
        block.value(setting) = std::move(value);
    };
    set(Setting::FlashVars, TypedValue::string(u""));
    set(Setting::Movie, TypedValue::string(moviePath));
    set(Setting::MovieCopy, TypedValue::string(moviePath));
    set(Setting::WMode, TypedValue::string(u"Transparent"));
    set(Setting::Playing, TypedValue::boolean(true));
    set(Setting::Loop, TypedValue::boolean(true));
    set(Setting::Quality2, TypedValue::string(u"High"));
    set(Setting::SAlign, TypedValue::string(u""));
    set(Setting::Menu, TypedValue::boolean(true));
    set(Setting::Base, TypedValue::string(u""));
    set(Setting::AllowScriptAccess, TypedValue::string(u"always"));
    set(Setting::Scale,
        TypedValue::string(variant == BuildVariant::Focus ? u"ExactFit" : u"ShowAll"));
    set(Setting::DeviceFont, TypedValue::boolean(false));
    set(Setting::EmbedMovie, TypedValue::boolean(embedded));
    set(Setting::BGColor, TypedValue::string(u"FFFFFF"));
    set(Setting::SWRemote, TypedValue::string(u""));
    set(Setting::MovieData, TypedValue::string(u""));
    set(Setting::InlineData, TypedValue::noObject());
    // The player itself stores this one as 1, not as the usual 0xFFFF.
    set(Setting::SeamlessTabbing, TypedValue::boolean(true, 0x0001));
    return block;
}

} // namespace controldata
