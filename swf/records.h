#pragma once
// The small records every tag is built from: colours, rectangles, matrices and colour transforms.
// Fixed-point values are kept as the raw integers of the file so that nothing is lost on the way
// back out; the helpers convert them for callers that want floating point.

#include <cstdint>

namespace swf {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;

    friend bool operator==(const Rgba&, const Rgba&) = default;
};

// Twips. `bits` is the field width the file used (0 when built in code: the writer then uses the
// smallest width that holds the values).
struct Rect {
    std::int32_t xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    std::uint8_t bits = 0;

    friend bool operator==(const Rect& a, const Rect& b) {
        return a.xMin == b.xMin && a.xMax == b.xMax && a.yMin == b.yMin && a.yMax == b.yMax;
    }
};

// x' = x*scaleX + y*rotateSkew1 + translateX, y' = x*rotateSkew0 + y*scaleY + translateY.
// Scale and skew are 16.16 fixed point, translation is in twips.
struct Matrix {
    static constexpr std::int32_t one = 0x10000;

    std::int32_t scaleX = one, scaleY = one;
    std::int32_t rotateSkew0 = 0, rotateSkew1 = 0;
    std::int32_t translateX = 0, translateY = 0;
    bool hasScale = false;  // written even when the scale is 1.0
    bool hasRotate = false; // written even when both skews are 0
    std::uint8_t scaleBits = 0, rotateBits = 0, translateBits = 0; // widths as read; 0 = smallest

    static Matrix translation(std::int32_t x, std::int32_t y);
    static Matrix scaling(double sx, double sy, std::int32_t x = 0, std::int32_t y = 0);

    double a() const { return scaleX / 65536.0; }
    double b() const { return rotateSkew0 / 65536.0; }
    double c() const { return rotateSkew1 / 65536.0; }
    double d() const { return scaleY / 65536.0; }

    friend bool operator==(const Matrix& l, const Matrix& r) {
        return l.scaleX == r.scaleX && l.scaleY == r.scaleY && l.rotateSkew0 == r.rotateSkew0 &&
               l.rotateSkew1 == r.rotateSkew1 && l.translateX == r.translateX &&
               l.translateY == r.translateY && l.writesScale() == r.writesScale() &&
               l.writesRotate() == r.writesRotate();
    }

    // Whether the scale and rotate parts appear in the file.
    bool writesScale() const { return hasScale || scaleX != one || scaleY != one; }
    bool writesRotate() const { return hasRotate || rotateSkew0 != 0 || rotateSkew1 != 0; }
};

// CXFORM and CXFORMWITHALPHA: which of the two a tag carries is decided by the tag, so one type
// serves both (the alpha terms stay 256 / 0 in the former). Multipliers are 8.8 (256 = 1.0),
// add terms plain colour units.
struct ColorTransform {
    std::int16_t redMult = 256, greenMult = 256, blueMult = 256, alphaMult = 256;
    std::int16_t redAdd = 0, greenAdd = 0, blueAdd = 0, alphaAdd = 0;
    bool hasMult = false;
    bool hasAdd = false;
    std::uint8_t bits = 0; // width as read; 0 = smallest

    friend bool operator==(const ColorTransform& l, const ColorTransform& r) {
        return l.redMult == r.redMult && l.greenMult == r.greenMult && l.blueMult == r.blueMult &&
               l.alphaMult == r.alphaMult && l.redAdd == r.redAdd && l.greenAdd == r.greenAdd &&
               l.blueAdd == r.blueAdd && l.alphaAdd == r.alphaAdd &&
               l.writesMult() == r.writesMult() && l.writesAdd() == r.writesAdd();
    }

    // Whether the multiply and add terms appear in the file (the alpha terms count only where
    // the tag has them, which is why the writer decides for itself).
    bool writesMult() const {
        return hasMult || redMult != 256 || greenMult != 256 || blueMult != 256 || alphaMult != 256;
    }
    bool writesAdd() const {
        return hasAdd || redAdd != 0 || greenAdd != 0 || blueAdd != 0 || alphaAdd != 0;
    }
};

} // namespace swf
