#pragma once
// Assembling movies in C++: shapes from paths, fonts from glyph outlines, texts laid out with the
// font's advances, edit texts, sprites, buttons, placements with clip actions, and actions.
// Character ids are handed out in order from 1.
//
//     MovieBuilder movie(7, {0, 11000, 0, 8000}, 12);
//     ShapeBuilder box;
//     box.setFill0(box.addSolidFill({255, 0, 0})).rectangle(0, 0, 2000, 1000);
//     auto id = movie.defineShape(box);
//     movie.place({.depth = 1, .characterId = id, .name = "box"}).showFrame();
//     auto bytes = movie.write();

#include "base/result.h"
#include "swf/movie.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace swf {

// A path in twips with its styles. Coordinates are absolute; the builder turns them into
// records with deltas.
class ShapeBuilder {
public:
    std::uint16_t addSolidFill(Rgba color); // returns the 1-based style index
    std::uint16_t addLinearGradient(const Matrix& matrix, std::vector<GradientRecord> stops);
    std::uint16_t addRadialGradient(const Matrix& matrix, std::vector<GradientRecord> stops);
    std::uint16_t addBitmapFill(std::uint16_t bitmapId, const Matrix& matrix,
                                FillStyleType type = FillStyleType::ClippedBitmap);
    std::uint16_t addLineStyle(std::uint16_t width, Rgba color);

    // Style changes apply from the next moveTo or edge on.
    ShapeBuilder& setFill0(std::uint16_t index);
    ShapeBuilder& setFill1(std::uint16_t index);
    ShapeBuilder& setLine(std::uint16_t index);

    ShapeBuilder& moveTo(std::int32_t x, std::int32_t y);
    ShapeBuilder& lineTo(std::int32_t x, std::int32_t y);
    ShapeBuilder& curveTo(std::int32_t controlX, std::int32_t controlY, std::int32_t x,
                          std::int32_t y);
    // A closed axis-aligned rectangle drawn clockwise from (x, y).
    ShapeBuilder& rectangle(std::int32_t x, std::int32_t y, std::int32_t width,
                            std::int32_t height);

    // The matrix that maps the gradient square onto `box` (for linear: left to right).
    static Matrix gradientBox(const Rect& box);

    Shape shape() const;
    // Of every point (control points included), widened by half the widest line.
    Rect bounds() const;
    bool usesAlpha() const;

private:
    void flushStyleChange(bool withMove);
    void addCurve(std::int64_t x0, std::int64_t y0, std::int64_t cx, std::int64_t cy,
                  std::int64_t x1, std::int64_t y1);
    void include(std::int32_t x, std::int32_t y);

    ShapeStyles m_styles;
    std::vector<ShapeRecord> m_records;
    std::optional<std::uint16_t> m_fill0, m_fill1, m_line;
    std::int32_t m_penX = 0, m_penY = 0;
    std::optional<Rect> m_extent;
};

struct Glyph {
    std::uint16_t code = 0; // UCS-2
    Shape outline;          // EM square of 1024; built with fill style 1 on the left or right
    std::int16_t advance = 0;
    Rect bounds;
};

struct FontSpec {
    std::string name;
    bool bold = false, italic = false;
    std::uint16_t ascent = 0, descent = 0;
    std::int16_t leading = 0;
    std::vector<Glyph> glyphs; // any order; the builder sorts them by code
    std::vector<KerningRecord> kerning;
};

// A run of one style for DefineText: the characters are looked up in the font by code and
// advanced by the font's advances scaled to `height`.
struct TextRun {
    std::uint16_t fontId = 0;
    std::uint16_t height = 240; // twips
    Rgba color;
    std::int16_t x = 0, y = 0; // baseline start, twips
    std::u16string text;
};

// One PlaceObject2. Without `characterId` and with `move` it modifies what is at `depth`.
struct Placement {
    std::uint16_t depth = 1;
    std::optional<std::uint16_t> characterId;
    bool move = false;
    std::optional<std::string> name;
    std::optional<Matrix> matrix;
    std::optional<ColorTransform> colorTransform;
    std::optional<std::uint16_t> ratio;
    std::optional<std::uint16_t> clipDepth;
    std::vector<ClipActionRecord> clipActions;
};

// The control tags of a timeline: the main one or a sprite's.
class TimelineBuilder {
public:
    TimelineBuilder& place(const Placement& placement);
    TimelineBuilder& remove(std::uint16_t depth);
    TimelineBuilder& doAction(std::vector<std::uint8_t> actions);
    TimelineBuilder& frameLabel(std::string name);
    TimelineBuilder& showFrame();
    TimelineBuilder& addTag(Tag tag); // any tag, as given

    const std::vector<Tag>& tags() const { return m_tags; }
    std::uint16_t frameCount() const { return m_frames; }

private:
    std::vector<Tag> m_tags;
    std::uint16_t m_frames = 0;
};

class MovieBuilder : public TimelineBuilder {
public:
    explicit MovieBuilder(std::uint8_t version = 7, Rect frameSize = {0, 11000, 0, 8000},
                          double framesPerSecond = 12);

    MovieBuilder& setBackgroundColor(Rgba color);

    // DefineShape3 when the shape uses alpha or `version` asks for 3, else DefineShape2
    // (or 1 when asked).
    std::uint16_t defineShape(const ShapeBuilder& shape, int version = 0);
    std::uint16_t defineFont(const FontSpec& font); // DefineFont2 with layout and wide codes
    // DefineText2, bounds from the glyph bounds of the runs. Characters missing from the font
    // are left out.
    std::uint16_t defineText(const std::vector<TextRun>& runs, const Matrix& matrix = {});
    std::uint16_t defineEditText(DefineEditText text); // `text.id` is assigned
    std::uint16_t defineSprite(const TimelineBuilder& sprite);
    std::uint16_t defineButton(std::vector<ButtonRecord> records,
                               std::vector<ButtonCondAction> actions, bool trackAsMenu = false);
    // DefineBitsLossless2 from straight (not premultiplied) RGBA rows.
    std::uint16_t defineBitmap(std::uint16_t width, std::uint16_t height,
                               const std::vector<Rgba>& pixels);

    MovieBuilder& doInitAction(std::uint16_t spriteId, std::vector<std::uint8_t> actions);
    MovieBuilder& exportAssets(std::uint16_t characterId, std::string name);
    MovieBuilder& scriptLimits(std::uint16_t maxRecursionDepth, std::uint16_t timeoutSeconds);
    MovieBuilder& setTabIndex(std::uint16_t depth, std::uint16_t tabIndex);
    MovieBuilder& protect();

    std::uint16_t nextId() const { return m_nextId; }

    // The movie with End appended, frame count set, file length filled in by write().
    Movie build() const;
    [[nodiscard]] engine::Result<std::vector<std::uint8_t>> write() const;

private:
    std::uint16_t define(std::uint16_t code, TagBody body);

    Header m_header;
    std::uint16_t m_nextId = 1;
    struct FontMetrics {
        std::vector<std::uint16_t> codes;
        std::vector<std::int16_t> advances;
        std::vector<Rect> bounds;
        std::uint16_t ascent = 0, descent = 0;
    };
    std::map<std::uint16_t, FontMetrics> m_fonts;
};

} // namespace swf
