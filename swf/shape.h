#pragma once
// Shapes as the file describes them: style arrays, then a list of records (style changes, straight
// and curved edges). Glyph outlines and morph shapes use the same records.

#include "swf/records.h"

#include <cstdint>
#include <vector>

namespace swf {

enum class FillStyleType : std::uint8_t {
    Solid = 0x00,
    LinearGradient = 0x10,
    RadialGradient = 0x12,
    RepeatingBitmap = 0x40,
    ClippedBitmap = 0x41,
    RepeatingBitmapUnsmoothed = 0x42,
    ClippedBitmapUnsmoothed = 0x43,
};

bool isGradient(FillStyleType type);
bool isBitmap(FillStyleType type);

struct GradientRecord {
    std::uint8_t ratio = 0;
    Rgba color;

    friend bool operator==(const GradientRecord&, const GradientRecord&) = default;
};

// Maps the square -16384..16384 (both axes) into shape coordinates through the fill's matrix.
struct Gradient {
    std::uint8_t spreadMode = 0;         // 0 before version 8
    std::uint8_t interpolationMode = 0;  // 0 before version 8
    std::vector<GradientRecord> records; // 1..15, ratios ascending

    friend bool operator==(const Gradient&, const Gradient&) = default;
};

struct FillStyle {
    FillStyleType type = FillStyleType::Solid;
    Rgba color;                 // Solid
    Matrix matrix;              // gradients and bitmaps
    Gradient gradient;          // gradients
    std::uint16_t bitmapId = 0; // bitmaps

    friend bool operator==(const FillStyle&, const FillStyle&) = default;
};

struct LineStyle {
    std::uint16_t width = 0; // twips
    Rgba color;

    friend bool operator==(const LineStyle&, const LineStyle&) = default;
};

// One set of style arrays with the index widths that follow it in the file. Indices into the
// arrays are 1-based; 0 means "none".
struct ShapeStyles {
    std::vector<FillStyle> fills;
    std::vector<LineStyle> lines;
    std::uint8_t fillBits = 0; // NumFillBits as read; the writer never goes below what fits
    std::uint8_t lineBits = 0;
    bool fillCountExtended = false; // 0xFF + UI16 count even though the count is below 255
    bool lineCountExtended = false;

    friend bool operator==(const ShapeStyles& a, const ShapeStyles& b) {
        return a.fills == b.fills && a.lines == b.lines;
    }
};

enum class ShapeRecordType : std::uint8_t { StyleChange, StraightEdge, CurvedEdge };

// Bits of ShapeRecord::flags in a style change, as in the file.
enum StyleChangeFlag : std::uint8_t {
    MoveTo = 0x01,
    FillStyle0Change = 0x02,
    FillStyle1Change = 0x04,
    LineStyleChange = 0x08,
    NewStyles = 0x10,
};

// ShapeRecord::flags of a straight edge.
enum class EdgeForm : std::uint8_t { General = 0, Horizontal = 1, Vertical = 2 };

// One record, kept flat (no heap) and packed into 20 bytes because shapes hold thousands of them
// and make up most of a decoded movie. The end record is not stored: it is implied by the end of
// `records`. Field widths are those of the format: edge deltas are at most 17-bit values, style
// indices at most 15 bits wide (ShapeBuilder splits longer curves).
struct ShapeRecord {
    // Style change with MoveTo: the new pen position (absolute). Edges: the delta from the pen;
    // for a curve the delta to the control point.
    std::int32_t x = 0, y = 0;
    std::int32_t anchorX : 17 = 0; // curve: delta from the control point to the anchor
    std::uint32_t fillStyle0 : 15 = 0;
    std::int32_t anchorY : 17 = 0;
    std::uint32_t fillStyle1 : 15 = 0;
    ShapeRecordType type : 2 = ShapeRecordType::StyleChange;
    std::uint32_t flags : 5 = 0; // StyleChangeFlag bits, or an EdgeForm
    std::uint32_t numBits : 5 =
        0; // MoveBits, or an edge's NumBits field (delta width - 2), as read
    std::uint32_t lineStyle : 15 = 0;

    bool has(StyleChangeFlag flag) const { return (flags & flag) != 0; }
    EdgeForm edgeForm() const { return static_cast<EdgeForm>(flags); }

    static ShapeRecord moveTo(std::int32_t x, std::int32_t y);
    static ShapeRecord line(std::int32_t dx, std::int32_t dy);
    static ShapeRecord curve(std::int32_t controlDx, std::int32_t controlDy, std::int32_t anchorDx,
                             std::int32_t anchorDy);

    friend bool operator==(const ShapeRecord& a, const ShapeRecord& b) {
        return a.type == b.type && a.flags == b.flags && a.x == b.x && a.y == b.y &&
               a.anchorX == b.anchorX && a.anchorY == b.anchorY && a.fillStyle0 == b.fillStyle0 &&
               a.fillStyle1 == b.fillStyle1 && a.lineStyle == b.lineStyle;
    }
};
static_assert(sizeof(ShapeRecord) == 20);

// SHAPEWITHSTYLE, or SHAPE for glyphs and morph edges (then `styles` has empty arrays and only
// its bit widths are written). The n-th record with the NewStyles flag takes newStyles[n].
struct Shape {
    ShapeStyles styles;
    std::vector<ShapeRecord> records;
    std::vector<ShapeStyles> newStyles;

    friend bool operator==(const Shape&, const Shape&) = default;
};

struct MorphGradientRecord {
    std::uint8_t startRatio = 0;
    Rgba startColor;
    std::uint8_t endRatio = 0;
    Rgba endColor;

    friend bool operator==(const MorphGradientRecord&, const MorphGradientRecord&) = default;
};

struct MorphFillStyle {
    FillStyleType type = FillStyleType::Solid;
    Rgba startColor, endColor;
    Matrix startMatrix, endMatrix;
    std::vector<MorphGradientRecord> gradient;
    std::uint16_t bitmapId = 0;

    friend bool operator==(const MorphFillStyle&, const MorphFillStyle&) = default;
};

struct MorphLineStyle {
    std::uint16_t startWidth = 0, endWidth = 0;
    Rgba startColor, endColor;

    friend bool operator==(const MorphLineStyle&, const MorphLineStyle&) = default;
};

} // namespace swf
