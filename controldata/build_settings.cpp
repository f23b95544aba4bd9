/*
 * Builds the settings block for one program variant by taking the player's default block and
 * overwriting chosen values. The variant decides the movie path, the carried bytes, the layout
 * size and the scale mode. Settings not named here keep their defaults.
 */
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

    ControlData block = defaultBlock();
    if (embedded) block.movie = movie;
    // At 96 per inch, 860 x 531 pixels become 22754 x 14049 units and 840 x 447 become 22225 x
    // 11827.
    block.extent = {pixelsToHimetric(size.width, kLayoutPixelsPerInch),
                    pixelsToHimetric(size.height, kLayoutPixelsPerInch)};

    // Where the programs part from the player's defaults.
    auto set = [&block](Setting setting, TypedValue value) {
        // Replaces one slot alone, so Movie and MovieCopy are both set: the copy does not follow
        // later changes to its original.
        block.value(setting) = std::move(value);
    };
    set(Setting::Movie, TypedValue::string(moviePath));
    set(Setting::MovieCopy, TypedValue::string(moviePath));
    set(Setting::WMode, TypedValue::string(u"Transparent"));
    set(Setting::AllowScriptAccess, TypedValue::string(u"always"));
    set(Setting::Scale,
        TypedValue::string(variant == BuildVariant::Focus ? u"ExactFit" : u"ShowAll"));
    set(Setting::EmbedMovie, storedFlag(Setting::EmbedMovie, embedded));
    set(Setting::BGColor, TypedValue::string(u"FFFFFF"));
    return block;
}

} // namespace controldata
