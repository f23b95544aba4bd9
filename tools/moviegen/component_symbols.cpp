/*
 * Builds the library symbols of the movie's components from a table of pixel sizes and text parts.
 * One transparent box is defined once and placed, scaled, in every component's sprite; a text
 * field follows where the table has one. Each sprite is exported under its linkage name, and the
 * ids are collected by that name, so that callers can place the symbols and register classes for
 * them.
 */
#include "tools/moviegen/component_symbols.h"

namespace moviegen {
namespace {

// SWF measures in twentieths of a pixel, so 100 pixels are 2000. The tables here stay in pixels
// and are converted where a record is filled in.
constexpr std::int32_t twipsPerPixel = 20;
constexpr int boundingBoxSide = 100; // pixels; placements scale it to each natural size

struct TextPart {
    const char* name;
    int x, y, width, height;
    bool readOnly;
    swf::TextAlign align;
};

// A layout without text gets only its bounding box. The list is one, since its text sits in the
// separate ListRow symbol.
struct SymbolLayout {
    const char* linkage;
    int width, height; // the natural size, given by boundingBox_mc
    std::optional<TextPart> text;
};

const SymbolLayout layouts[] = {
    {"TextInput", 104, 26, TextPart{"label", 2, 2, 100, 22, false, swf::TextAlign::Left}},
    {"Label", 100, 22, TextPart{"labelField", 0, 0, 100, 22, true, swf::TextAlign::Left}},
    {"Button", 100, 22, TextPart{"labelField", 0, 0, 100, 22, true, swf::TextAlign::Center}},
    {"RadioButton", 100, 22, TextPart{"labelField", 18, 0, 82, 22, true, swf::TextAlign::Left}},
    // Five rows of 20 pixels inside a one-pixel border.
    {"List", 100, 102, std::nullopt},
};

// The row the list attaches: a text field inset 2 pixels, rowHeight (20) high.
const TextPart listRowText{"labelField", 2, 0, 96, 20, true, swf::TextAlign::Left};

std::uint16_t defineBoundingBox(swf::MovieBuilder& movie)
{
    // Never seen: the class hides it, and its fill is transparent should no class run.
    swf::ShapeBuilder box;
    box.setFill0(box.addSolidFill({0, 0, 0, 0}))
        .rectangle(0, 0, boundingBoxSide * twipsPerPixel, boundingBoxSide * twipsPerPixel);
    const std::uint16_t shape = movie.defineShape(box);
    swf::TimelineBuilder sprite;
    // The shape is wrapped in a sprite because scripts can reach a named clip but not a bare
    // shape.
    sprite.place({.depth = 1, .characterId = shape}).showFrame();
    return movie.defineSprite(sprite);
}

void placeText(swf::MovieBuilder& movie, swf::TimelineBuilder& sprite, std::uint16_t depth,
               std::uint16_t fontId, const TextPart& part)
{
    const std::uint16_t field = movie.defineEditText(
        deviceTextField(fontId, part.width, part.height, part.readOnly, part.align));
    // The field's offset lives in the placement, while its own bounds start at 0: the radio
    // button's x of 18 becomes a shift of 360 twips.
    sprite.place({.depth = depth,
                  .characterId = field,
                  .name = std::string(part.name),
                  .matrix = swf::Matrix::translation(part.x * twipsPerPixel,
                                                     part.y * twipsPerPixel)});
}

} // namespace

// Built on the first call and kept until the program ends, so the reference stays valid. Each
// linkage must also have an entry in layouts, because registration looks its symbol id up by that
// name. ListRow is absent, as no class is registered for it.
const std::vector<ComponentSymbol>& componentSymbols()
{
    static const std::vector<ComponentSymbol> symbols = {
        {"TextInput", "mx.controls.TextInput"}, {"Label", "mx.controls.Label"},
        {"Button", "mx.controls.Button"},       {"RadioButton", "mx.controls.RadioButton"},
        {"List", "mx.controls.List"},
    };
    return symbols;
}

swf::DefineEditText deviceTextField(std::uint16_t fontId, int width, int height, bool readOnly,
                                    swf::TextAlign align)
{
    swf::DefineEditText field;
    // The order is left, right, top, bottom: 100 by 22 pixels gives 0, 2000, 0, 440.
    field.bounds = {0, width * twipsPerPixel, 0, height * twipsPerPixel};
    // These flags announce which optional parts the record carries, so they must agree with the
    // fields set below.
    field.flags = swf::EditHasFont | swf::EditHasTextColor | swf::EditHasLayout;
    if (readOnly) field.flags |= swf::EditReadOnly;
    field.fontId = fontId;
    field.fontHeight = 12 * twipsPerPixel;
    field.textColor = swf::Rgba{0, 0, 0, 255};
    field.layout = swf::EditTextLayout{.align = align, .leading = 2 * twipsPerPixel};
    return field;
}

std::map<std::string, std::uint16_t> defineComponentSymbols(swf::MovieBuilder& movie,
                                                            std::uint16_t deviceFontId,
                                                            const std::vector<std::uint8_t>& stopAction)
{
    std::map<std::string, std::uint16_t> ids;
    const std::uint16_t boundingBox = defineBoundingBox(movie);

    for (const SymbolLayout& layout : layouts) {
        swf::TimelineBuilder sprite;
        // The scale is the natural size over 100: the 104 by 26 text input gets 1.04 and 0.26.
        sprite.place({.depth = 1,
                      .characterId = boundingBox,
                      .name = std::string("boundingBox_mc"),
                      .matrix = swf::Matrix::scaling(double(layout.width) / boundingBoxSide,
                                                     double(layout.height) / boundingBoxSide)});
        // Depth 1 belongs to the bounding box, so the text goes to depth 2, in front of it.
        if (layout.text) placeText(movie, sprite, 2, deviceFontId, *layout.text);
        // The action belongs to the frame that showFrame ends, so it has to come first. It is
        // empty when scripts are left out, and then none is added.
        if (!stopAction.empty()) sprite.doAction(stopAction);
        sprite.showFrame();
        const std::uint16_t id = movie.defineSprite(sprite);
        movie.exportAssets(id, layout.linkage);
        ids[layout.linkage] = id;
    }

    // A row has no bounding box, which leaves depth 1 free for its text.
    swf::TimelineBuilder row;
    placeText(movie, row, 1, deviceFontId, listRowText);
    row.showFrame();
    const std::uint16_t rowId = movie.defineSprite(row);
    movie.exportAssets(rowId, "ListRow");
    ids["ListRow"] = rowId;
    return ids;
}

} // namespace moviegen
