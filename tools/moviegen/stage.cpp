/*
 * Builds the movie's main-timeline content in two phases: first it defines the shapes, the text
 * and the two sprites, then it places them together with the kit's components by depth. Positions
 * are written in pixels and converted to twips on the way into the builder. Component symbols are
 * looked up by linkage name, and each component asks a callback for its construct script before it
 * is placed. A missing symbol or a failed script stops the work with an error, leaving the movie
 * partly filled.
 */
#include "tools/moviegen/stage.h"

#include <cmath>

namespace moviegen {
namespace {

constexpr double twipsPerPixel = 20;

std::int32_t twips(double pixels)
{
    // Rounds instead of truncating, since a product such as 126.95 * 20 may land just below 2539
    // in floating point.
    return static_cast<std::int32_t>(std::lround(pixels * twipsPerPixel));
}

constexpr std::int32_t stageWidth = 11000, stageHeight = 8000; // twips

const swf::Rgba frameColor{0xC4, 0xCC, 0xCC, 255};
const swf::Rgba panelTop{0xEE, 0xEE, 0xEE, 255};
const swf::Rgba panelBottom{0xFF, 0xFF, 0xFF, 255};
// The alpha 0xB3 is 179 of 255, so the panel shows through at about 30 percent.
const swf::Rgba displayBoxColor{0xFF, 0xFF, 0xFF, 0xB3};
const swf::Rgba captionColor{0x99, 0x99, 0x99, 255};
const swf::Rgba arrowColor{0x33, 0x33, 0x33, 0x66};

// A component placed on the main timeline, lowest depth at the back. Scales are as placed; the
// kit turns them into the component's width and height.
struct ComponentPlacement {
    std::uint16_t depth;
    const char* name;
    const char* linkage;
    double x, y; // pixels
    double scaleX = 1, scaleY = 1;
};

// The name does double duty: it is the instance name scripts see and the key under which the
// construct script is requested, so renaming a row means renaming its script too. Depths must stay
// unique and between the panel's 3 and the focus display's 15. A row that leaves out the scales is
// placed at its natural size.
const ComponentPlacement components[] = {
    {5, "colorList", "List", 279.75, 126.95, 1.8005},
    {6, "MovieClip44", "Label", 279.7, 103, 1.7308},
    {7, "radio_single", "RadioButton", 282.7, 237.9, 1.5},
    {8, "radio_multiple", "RadioButton", 282.7, 258.9, 1.5},
    {9, "usernameInput", "TextInput", 100.8, 166.35},
    {10, "passwordInput", "TextInput", 100.8, 213.35},
    {11, "caption", "Label", 100.8, 105.9, 1.4423},
    {12, "username_label", "Label", 100.15, 144.9},
    {13, "password_label", "Label", 101.15, 191.9},
    {14, "submitButton", "Button", 100.15, 274.9},
};

constexpr std::uint16_t backgroundDepth = 1, panelDepth = 3, displayDepth = 15, arrowDepth = 19;

swf::Matrix placedAt(double x, double y, double scaleX = 1, double scaleY = 1)
{
    // The exact comparison with 1 is meant for literals: an unscaled placement gets a pure
    // translation, while the arrow's 1.0019 takes the scaling path.
    if (scaleX == 1 && scaleY == 1) return swf::Matrix::translation(twips(x), twips(y));
    return swf::Matrix::scaling(scaleX, scaleY, twips(x), twips(y));
}

// A linear gradient running from the top of `box` (ratio 0) to its bottom (ratio 255): the
// gradient square's x axis turned a quarter clockwise and scaled onto the box's height.
swf::Matrix verticalGradient(const swf::Rect& box)
{
    // The gradient square spans -16384 to 16384, which is 32768 units. For the panel, 7960 twips
    // high, the scale is about 0.243 and the 16.16 skew is 7960 * 2 = 15920.
    const double scale = (box.yMax - box.yMin) / 32768.0;
    swf::Matrix m;
    m.hasScale = true;
    // A quarter turn leaves nothing on the diagonal; both axes are carried by the skew terms
    // alone.
    m.scaleX = 0;
    m.scaleY = 0;
    m.hasRotate = true;
    m.rotateSkew0 = static_cast<std::int32_t>(std::lround(scale * 65536));
    m.rotateSkew1 = -m.rotateSkew0;
    // The square is centred on its own origin, so the translation is the middle of the box. For
    // the panel that is 5500, 4000, and the square's left edge lands on y = 4000 - 3980 = 20, the
    // panel's top.
    m.translateX = (box.xMin + box.xMax) / 2;
    m.translateY = (box.yMin + box.yMax) / 2;
    return m;
}

// A rectangle with quarter-circle corners of `radius`, each drawn as one quadratic curve.
void roundedRectangle(swf::ShapeBuilder& shape, std::int32_t left, std::int32_t top,
                      std::int32_t right, std::int32_t bottom, std::int32_t radius)
{
    // Each curve uses the box's sharp corner as its control point. The path starts after the top
    // left corner, runs clockwise and ends where it began, so the fill is closed. The radius must
    // not exceed half of the shorter side, or the straight edges would run backwards.
    shape.moveTo(left + radius, top)
        .lineTo(right - radius, top)
        .curveTo(right, top, right, top + radius)
        .lineTo(right, bottom - radius)
        .curveTo(right, bottom, right - radius, bottom)
        .lineTo(left + radius, bottom)
        .curveTo(left, bottom, left, bottom - radius)
        .lineTo(left, top + radius)
        .curveTo(left, top, left + radius, top);
}

std::uint16_t defineBackground(swf::MovieBuilder& movie)
{
    swf::ShapeBuilder shape;
    shape.setFill0(shape.addSolidFill(frameColor)).rectangle(0, 0, stageWidth, stageHeight);
    return movie.defineShape(shape);
}

// Inset one pixel on every side, so the background shows as a frame around it.
std::uint16_t definePanel(swf::MovieBuilder& movie)
{
    const std::int32_t inset = twips(1);
    // The order is xMin, xMax, yMin, yMax, giving 20, 10980, 20, 7980, whereas rectangle() below
    // takes a corner followed by a width and a height.
    const swf::Rect box{inset, stageWidth - inset, inset, stageHeight - inset};
    swf::ShapeBuilder shape;
    shape.setFill0(shape.addLinearGradient(verticalGradient(box), {{0, panelTop}, {255, panelBottom}}))
        .rectangle(box.xMin, box.yMin, box.xMax - box.xMin, box.yMax - box.yMin);
    return movie.defineShape(shape);
}

// A pointer arrow leaning down and to the right, its tip just above the origin, about 25 by 27
// pixels: the outline of an arrow along +x turned 45 degrees, then stretched a little upright.
std::uint16_t defineArrowShape(swf::MovieBuilder& movie)
{
    // In pixels, tip first, with the shaft running back to x = -27 and the head 14 wide.
    const double outline[][2] = {{0, 0},    {-10, -7}, {-10, -2.5}, {-27, -2.5},
                                 {-27, 2.5}, {-10, 2.5}, {-10, 7}};
    const double turn = std::sqrt(0.5), stretchX = 1.2, stretchY = 1.3, lift = -1;
    // Sums and differences of the coordinates times sqrt(0.5) are the 45 degree turn; stretch and
    // lift come after it. The tip 0, 0 becomes 0, -1 pixels, or 0, -20 twips.
    auto point = [&](const double* p) {
        const double x = (p[0] - p[1]) * turn * stretchX;
        const double y = (p[0] + p[1]) * turn * stretchY + lift;
        return std::pair{twips(x), twips(y)};
    };
    swf::ShapeBuilder shape;
    shape.setFill0(shape.addSolidFill(arrowColor));
    const auto [startX, startY] = point(outline[0]);
    shape.moveTo(startX, startY);
    for (const auto& p : outline) {
        const auto [x, y] = point(p);
        // Compares addresses to skip the tip, because moveTo has already put the pen there.
        if (&p != &outline[0]) shape.lineTo(x, y);
    }
    shape.lineTo(startX, startY);
    return movie.defineShape(shape);
}

engine::Result<std::optional<std::vector<swf::ClipActionRecord>>>
constructActions(const ConstructScripts& scripts, const std::string& name)
{
    // Two layers come back: a failed lookup is an error, while an empty optional is a normal
    // answer and means no clip actions.
    ENGINE_TRY_ASSIGN(auto actions, scripts(name));
    if (!actions) return std::optional<std::vector<swf::ClipActionRecord>>();
    return std::optional(std::vector<swf::ClipActionRecord>{
        {.events = swf::ClipEventConstruct, .actions = std::move(*actions)}});
}

// From the back: the white box, the label naming the focused object, the caption.
engine::Result<std::uint16_t> defineFocusDisplay(swf::MovieBuilder& movie, std::uint16_t label,
                                                 const StageFonts& fonts,
                                                 const ConstructScripts& scripts)
{
    swf::ShapeBuilder box;
    box.setFill0(box.addSolidFill(displayBoxColor));
    // In twips the box runs from -160, -78 to 10239, 1062 with a radius of 160. It starts left of
    // and above the sprite's origin, which leaves a margin around the label and caption.
    roundedRectangle(box, twips(-8), twips(-3.9), twips(511.95), twips(53.1), twips(8));
    const std::uint16_t boxId = movie.defineShape(box);

    // The caption's baseline sits one ascent below its top edge at 2, 2.1.
    const std::uint16_t captionHeight = static_cast<std::uint16_t>(twips(14));
    // Text is positioned by its baseline within its own space; the offset 2, 2.1 is added only
    // when it is placed. With an ascent of 900, y would be 280 * 900 / 1024 = 246 twips, rounded
    // down.
    const std::uint16_t captionId = movie.defineText(
        {swf::TextRun{.fontId = fonts.embeddedFontId,
                      .height = captionHeight,
                      .color = captionColor,
                      .x = 0,
                      .y = static_cast<std::int16_t>(captionHeight * fonts.embeddedFontAscent / 1024),
                      .text = focusCaption()}});

    swf::TimelineBuilder display;
    display.place({.depth = 1, .characterId = boxId});
    swf::Placement labelPlacement{.depth = 2,
                                  .characterId = label,
                                  .name = std::string("label"),
                                  .matrix = placedAt(0, 28, 4.8077)};
    // This key has the sprite's name in front, unlike the plain instance names used for components
    // on the main timeline.
    ENGINE_TRY_ASSIGN(auto labelActions, constructActions(scripts, "display.label"));
    if (labelActions) labelPlacement.clipActions = std::move(*labelActions);
    display.place(labelPlacement);
    display.place({.depth = 3, .characterId = captionId, .matrix = placedAt(2, 2.1)});
    // Ends the sprite's single frame; the placements above belong to it, so it has to come after
    // them.
    display.showFrame();
    return movie.defineSprite(display);
}

} // namespace

const std::u16string& focusCaption()
{
    // Created on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::u16string caption = u"Object with current focus:";
    return caption;
}

engine::Result<void> buildStage(swf::MovieBuilder& movie,
                                const std::map<std::string, std::uint16_t>& symbols,
                                const StageFonts& fonts, const ConstructScripts& constructScripts)
{
    auto symbol = [&](const std::string& linkage) -> engine::Result<std::uint16_t> {
        const auto found = symbols.find(linkage);
        if (found == symbols.end()) return engine::makeError("no symbol " + linkage);
        return found->second;
    };

    const std::uint16_t background = defineBackground(movie);
    const std::uint16_t panel = definePanel(movie);
    // Fetched ahead of the components because the focus display nests its own instance of the same
    // symbol, and a sprite's contents must be defined before the sprite.
    ENGINE_TRY_ASSIGN(const std::uint16_t label, symbol("Label"));
    ENGINE_TRY_ASSIGN(const std::uint16_t display,
                      defineFocusDisplay(movie, label, fonts, constructScripts));
    swf::TimelineBuilder arrow;
    arrow.place({.depth = 1, .characterId = defineArrowShape(movie)}).showFrame();
    // The arrow shape is wrapped in a sprite so that its placement can carry an instance name
    // scripts can address.
    const std::uint16_t arrowId = movie.defineSprite(arrow);

    movie.place({.depth = backgroundDepth, .characterId = background});
    movie.place({.depth = panelDepth, .characterId = panel});
    for (const ComponentPlacement& c : components) {
        ENGINE_TRY_ASSIGN(const std::uint16_t id, symbol(c.linkage));
        swf::Placement placement{.depth = c.depth,
                                 .characterId = id,
                                 .name = std::string(c.name),
                                 .matrix = placedAt(c.x, c.y, c.scaleX, c.scaleY)};
        // An error here leaves the components of earlier rows already placed, so the caller should
        // discard the movie.
        ENGINE_TRY_ASSIGN(auto actions, constructActions(constructScripts, c.name));
        if (actions) placement.clipActions = std::move(*actions);
        movie.place(placement);
    }
    movie.place({.depth = displayDepth,
                 .characterId = display,
                 .name = std::string("display"),
                 .matrix = placedAt(18, 17.9)});
    movie.place({.depth = arrowDepth,
                 .characterId = arrowId,
                 .name = std::string("arrow_mc"),
                 .matrix = placedAt(19, 30.05, 1, 1.0019)});
    return {};
}

} // namespace moviegen
