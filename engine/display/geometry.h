#pragma once
// Plain geometry of the display list. Coordinates are twips (1/20 pixel) unless a name says
// pixels; matrices follow the file format's layout.

#include <algorithm>
#include <cstdint>

namespace display {

inline constexpr double kTwipsPerPixel = 20.0;

struct Point {
    double x = 0;
    double y = 0;
};

// An axis-aligned rectangle; an empty one (xMin > xMax) absorbs nothing and contains nothing.
struct Rect {
    double xMin = 0;
    double yMin = 0;
    double xMax = -1;
    double yMax = -1;

    bool empty() const { return xMin > xMax || yMin > yMax; }
    double width() const { return empty() ? 0 : xMax - xMin; }
    double height() const { return empty() ? 0 : yMax - yMin; }
    bool contains(Point p) const {
        return !empty() && p.x >= xMin && p.x <= xMax && p.y >= yMin && p.y <= yMax;
    }
    Rect united(const Rect& other) const {
        if (empty()) return other;
        if (other.empty()) return *this;
        return {std::min(xMin, other.xMin), std::min(yMin, other.yMin), std::max(xMax, other.xMax),
                std::max(yMax, other.yMax)};
    }
    bool intersects(const Rect& other) const {
        return !empty() && !other.empty() && xMin <= other.xMax && other.xMin <= xMax &&
               yMin <= other.yMax && other.yMin <= yMax;
    }
    bool operator==(const Rect&) const = default;
};

// x' = a·x + c·y + tx, y' = b·x + d·y + ty (a = ScaleX, b = RotateSkew0, c = RotateSkew1,
// d = ScaleY, translation in twips).
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1;
    double tx = 0, ty = 0;

    Point map(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Rect map(const Rect& r) const;
    // The matrix that applies `inner` first and then this one.
    Matrix operator*(const Matrix& inner) const;
    // False when the matrix is singular (a zero scale): nothing maps back.
    bool invert(Matrix& out) const;
    bool operator==(const Matrix&) const = default;
};

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba&) const = default;
};

// c' = clamp(c · mult + add), with mult 1.0 for identity and add in colour units.
struct ColorTransform {
    double redMult = 1, greenMult = 1, blueMult = 1, alphaMult = 1;
    double redAdd = 0, greenAdd = 0, blueAdd = 0, alphaAdd = 0;

    Rgba apply(Rgba c) const;
    // The transform that applies `inner` first and then this one.
    ColorTransform operator*(const ColorTransform& inner) const;
    bool isIdentity() const { return *this == ColorTransform{}; }
    bool operator==(const ColorTransform&) const = default;
};

} // namespace display
