/*
 * Builds in memory the bytes of a version 7 movie whose fields and button stand where the header's
 * Area constants say, so code that holds the same constants can find them. build() defines the
 * characters first, because button records and placements name them by the ids the builder
 * returns, then places them, adds the first-frame script and writes the movie out. Both scripts
 * pass through compiled(), which throws with the compiler's message when a source fails to
 * compile.
 */
#include "input_movie.h"

#include "compiler/compiler.h"
#include "swf/builder.h"

#include <stdexcept>

namespace inputmovie {
namespace {

// Twips per pixel: the areas are in pixels and movie coordinates in twips, so a width of 200 is
// written as 4000.
constexpr int kTwips = 20;

std::vector<std::uint8_t> compiled(const char* source) {
    auto bytes = ascompiler::compileScript({"input_movie.as", source});
    if (!bytes) throw std::runtime_error(bytes.error().message);
    return std::move(bytes).value();
}

// The bounds start at 0,0 and carry just the area's size; the position comes from at() on
// placement, which lets one definition serve areas of equal size.
std::uint16_t field(swf::MovieBuilder& movie, const Area& area, std::uint16_t extraFlags) {
    swf::DefineEditText text;
    text.bounds = {0, area.width * kTwips, 0, area.height * kTwips};
    text.flags = swf::EditHasText | swf::EditBorder | extraFlags;
    text.initialText = "";
    return movie.defineEditText(text);
}

std::uint16_t box(swf::MovieBuilder& movie, swf::Rgba colour) {
    swf::ShapeBuilder shape;
    shape.setFill0(shape.addSolidFill(colour)).rectangle(0, 0, go.width * kTwips, go.height * kTwips);
    return movie.defineShape(shape);
}

swf::Matrix at(const Area& area) {
    return swf::Matrix::translation(area.x * kTwips, area.y * kTwips);
}

} // namespace

std::vector<std::uint8_t> build() {
    swf::MovieBuilder movie(7, {0, 550 * kTwips, 0, 400 * kTwips}, 24);
    movie.setBackgroundColor({255, 255, 255});
    const auto plain = field(movie, first, 0);
    const auto masked = field(movie, secret, swf::EditPassword);
    const auto up = box(movie, {255, 0, 0}), over = box(movie, {0, 255, 0}),
               down = box(movie, {0, 0, 255});
    const auto button = movie.defineButton(
        {
            {swf::ButtonStateUp, up, 1, {}, {}},
            {swf::ButtonStateOver, over, 1, {}, {}},
            {swf::ButtonStateDown, down, 1, {}, {}},
            {swf::ButtonStateHitTest, up, 1, {}, {}},
        },
        {{swf::CondOverDownToOverUp, compiled("_root.releases++;")}});

    // `first` and `second` are two instances of the character `plain`, so the digit limit is set
    // by script on the one instance.
    movie.place({.depth = 1, .characterId = plain, .name = "first", .matrix = at(first)})
        .place({.depth = 2, .characterId = plain, .name = "second", .matrix = at(second)})
        .place({.depth = 3, .characterId = masked, .name = "secret", .matrix = at(secret)})
        .place({.depth = 4, .characterId = button, .name = "go", .matrix = at(go)})
        .doAction(compiled(R"(
            var releases = 0;
            var focusTrail = "";
            second.maxChars = 3;
            second.restrict = "0-9";
            second.tabIndex = 1;
            first.tabIndex = 2;
            secret.tabIndex = 3;
            go.tabIndex = 4;
            Selection.addListener({onSetFocus: function(from, to) {
                _root.focusTrail += Selection.getFocus() + ";";
            }});
            stop();
        )"))
        .showFrame();
    return movie.write().value();
}

} // namespace inputmovie
