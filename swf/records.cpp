/*
 * Builds matrices and shape records from plain values, leaving the stored bit widths at 0 so that
 * they do not look like widths read from a file, and sorts fill types into gradients and bitmaps.
 */
#include "swf/records.h"

#include "swf/shape.h"

#include <cmath>

namespace swf {

Matrix Matrix::translation(std::int32_t x, std::int32_t y) {
    Matrix matrix;
    matrix.translateX = x;
    matrix.translateY = y;
    return matrix;
}

Matrix Matrix::scaling(double sx, double sy, std::int32_t x, std::int32_t y) {
    Matrix matrix = translation(x, y);
    // Rounds to the nearest 16.16 value: 0.5 becomes 32768. hasScale stays false, so a scale of
    // exactly 1.0 is left out of the file.
    matrix.scaleX = static_cast<std::int32_t>(std::lround(sx * one));
    matrix.scaleY = static_cast<std::int32_t>(std::lround(sy * one));
    return matrix;
}

bool isGradient(FillStyleType type) {
    return type == FillStyleType::LinearGradient || type == FillStyleType::RadialGradient;
}

bool isBitmap(FillStyleType type) {
    auto value = static_cast<std::uint8_t>(type);
    return value >= 0x40 && value <= 0x43;
}

ShapeRecord ShapeRecord::moveTo(std::int32_t x, std::int32_t y) {
    ShapeRecord record;
    record.type = ShapeRecordType::StyleChange;
    record.flags = MoveTo;
    record.x = x;
    record.y = y;
    return record;
}

ShapeRecord ShapeRecord::line(std::int32_t dx, std::int32_t dy) {
    ShapeRecord record;
    record.type = ShapeRecordType::StraightEdge;
    // dy is tested first, so a line with both deltas 0 counts as Horizontal.
    EdgeForm form = dy == 0   ? EdgeForm::Horizontal
                    : dx == 0 ? EdgeForm::Vertical
                              : EdgeForm::General;
    record.flags = static_cast<std::uint8_t>(form);
    record.x = dx;
    record.y = dy;
    return record;
}

ShapeRecord ShapeRecord::curve(std::int32_t controlDx, std::int32_t controlDy,
                               std::int32_t anchorDx, std::int32_t anchorDy) {
    ShapeRecord record;
    record.type = ShapeRecordType::CurvedEdge;
    record.x = controlDx;
    record.y = controlDy;
    // The anchor fields are 17-bit signed, so each delta must lie in -65536..65535; longer curves
    // have to be split beforehand.
    record.anchorX = anchorDx;
    record.anchorY = anchorDy;
    return record;
}

} // namespace swf
