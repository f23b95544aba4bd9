#pragma once
// The dictionary's plain data: every character of a movie turned, once at load, into what the
// runtime and the renderer use (paths instead of edge records, frames instead of tag lists).
// Action bytes point into the loaded movie, which the player keeps alive.

#include "engine/display/geometry.h"

#include <QImage>
#include <QPainterPath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace swf {
struct DefineMorphShape;
}

namespace display {

using ActionBytes = std::span<const std::uint8_t>;

struct GradientStop {
    std::uint8_t ratio = 0;
    Rgba color;
};

// A bitmap is decoded when it is first drawn, not when the movie loads: a movie may hold many
// large bitmaps it never shows. Drawing happens on one thread, so the cache needs no lock.
class BitmapDefinition {
public:
    using Decoder = std::function<QImage()>;
    BitmapDefinition() = default;
    explicit BitmapDefinition(Decoder decoder)
        : m_decoder(std::move(decoder)) {}

    // Premultiplied ARGB; null when the data cannot be decoded or the bitmap was refused.
    const QImage& image() const {
        if (m_decoder) {
            m_image = m_decoder();
            m_decoder = nullptr; // the compressed data it holds is no longer needed
        }
        return m_image;
    }

private:
    mutable Decoder m_decoder;
    mutable QImage m_image;
};

struct FillStyle {
    enum class Kind { Solid, LinearGradient, RadialGradient, Bitmap };
    Kind kind = Kind::Solid;
    Rgba color;
    // Gradient square or bitmap pixels to shape twips.
    Matrix matrix;
    std::vector<GradientStop> stops;
    std::uint16_t bitmapId = 0;
    std::shared_ptr<const BitmapDefinition> bitmap; // null when the id names no bitmap
    bool repeat = true;
    bool smooth = true;
};

struct LineStyle {
    double width = 0; // twips
    Rgba color;
};

// One style group of a shape: its fills, drawn first, then its strokes. A shape that changes its
// style arrays part-way has several groups, drawn in order.
struct ShapeLayer {
    struct Fill {
        FillStyle style;
        QPainterPath path; // closed contours, twips, winding fill
    };
    struct Stroke {
        LineStyle style;
        QPainterPath path; // open or closed, twips
    };
    std::vector<Fill> fills;
    std::vector<Stroke> strokes;
};

struct ShapeDefinition {
    Rect bounds;
    std::vector<ShapeLayer> layers;
};

// A morph shape: its start and end edges live in the loaded movie; the runtime builds the shape
// for each ratio it is shown at.
struct MorphShapeDefinition {
    Rect startBounds;
    Rect endBounds;
    const swf::DefineMorphShape* source = nullptr;
    std::map<std::uint16_t, std::shared_ptr<const BitmapDefinition>> bitmaps;
};

struct FontDefinition {
    std::string name;
    bool bold = false;
    bool italic = false;
    std::vector<QPainterPath> glyphs; // EM square of 1024 units
    std::vector<std::uint16_t> codes; // character code of each glyph, ascending
    std::vector<double> advances;     // EM units; empty when the font has no layout
    double ascent = 0, descent = 0, leading = 0;

    // The glyph index of a character, or -1.
    int glyphFor(char32_t code) const;
};

struct TextGlyph {
    int index = 0;
    double advance = 0; // twips
};

struct TextRun {
    std::uint16_t fontId = 0;
    std::shared_ptr<const FontDefinition> font;
    Rgba color;
    double height = 0; // twips, the EM size
    double x = 0, y = 0;
    std::vector<TextGlyph> glyphs;
};

struct StaticTextDefinition {
    Rect bounds;
    Matrix matrix;
    std::vector<TextRun> runs;
};

struct EditTextDefinition {
    Rect bounds;
    bool wordWrap = false, multiline = false, password = false, readOnly = false;
    bool autoSize = false, noSelect = false, border = false, html = false, useOutlines = false;
    std::uint16_t fontId = 0;
    std::shared_ptr<const FontDefinition> font;
    double fontHeight = 240; // twips
    Rgba textColor{0, 0, 0, 255};
    std::optional<int> maxLength;
    int align = 0; // 0 left, 1 right, 2 center, 3 justify
    double leftMargin = 0, rightMargin = 0, indent = 0, leading = 0; // twips
    std::string variableName;
    std::string initialText;
};

enum ButtonStateMask : std::uint8_t {
    kButtonUp = 0x01,
    kButtonOver = 0x02,
    kButtonDown = 0x04,
    kButtonHit = 0x08,
};

struct ButtonRecord {
    std::uint8_t states = 0;
    std::uint16_t characterId = 0;
    int depth = 0;
    Matrix matrix;
    ColorTransform colorTransform;
};

// Condition bits as the file stores them (OverDownToOverUp = release, and so on).
struct ButtonAction {
    std::uint16_t conditions = 0;
    std::uint8_t keyCode = 0;
    ActionBytes actions;
};

struct ButtonDefinition {
    bool trackAsMenu = false;
    std::vector<ButtonRecord> records;
    std::vector<ButtonAction> actions;
};

// Clip event bits as PlaceObject2 stores them (read as a little-endian word).
enum ClipEventMask : std::uint32_t {
    kClipKeyUp = 0x80,
    kClipKeyDown = 0x40,
    kClipMouseUp = 0x20,
    kClipMouseDown = 0x10,
    kClipMouseMove = 0x08,
    kClipUnload = 0x04,
    kClipEnterFrame = 0x02,
    kClipLoad = 0x01,
    kClipDragOver = 0x8000,
    kClipRollOut = 0x4000,
    kClipRollOver = 0x2000,
    kClipReleaseOutside = 0x1000,
    kClipRelease = 0x0800,
    kClipPress = 0x0400,
    kClipInitialize = 0x0200,
    kClipData = 0x0100,
    kClipConstruct = 0x40000,
    kClipKeyPress = 0x20000,
    kClipDragOut = 0x10000,
};

struct ClipAction {
    std::uint32_t events = 0;
    std::uint8_t keyCode = 0;
    ActionBytes actions;
};

struct Placement {
    int depth = 0;
    bool move = false;
    std::optional<std::uint16_t> characterId;
    std::optional<Matrix> matrix;
    std::optional<ColorTransform> colorTransform;
    std::optional<std::uint16_t> ratio;
    std::optional<std::string> name;
    std::optional<int> clipDepth;
    std::vector<ClipAction> clipActions;
};

struct FrameDefinition {
    // Display-list changes in file order: a placement, or a removal when `remove` is set.
    struct Change {
        bool remove = false;
        Placement placement; // only depth matters for a removal
    };
    struct InitAction {
        std::uint16_t spriteId = 0;
        ActionBytes actions;
    };
    std::vector<Change> changes;
    std::vector<ActionBytes> actions;
    std::vector<InitAction> initActions;
    std::string label;
};

struct SpriteDefinition {
    std::vector<FrameDefinition> frames; // at least one
};

} // namespace display
