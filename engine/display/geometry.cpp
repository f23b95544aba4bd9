/*
 * Carries out the arithmetic that places and colours display objects. Points go straight through a
 * matrix and rectangles through their four corners. Matrices and colour transforms both compose
 * with the inner operand applied first, so one product can stand for a chain of nested transforms.
 * Inversion gives the way back and reports failure instead of dividing by a vanishing determinant.
 */
#include "engine/display/geometry.h"

#include <cmath>

namespace display {

Rect Matrix::map(const Rect& r) const {
    // An empty rectangle must stay empty: the corner loop would turn the default 0, 0, -1, -1 into
    // -1, -1, 0, 0, which has an area.
    if (r.empty()) return r;
    const Point corners[] = {map(Point{r.xMin, r.yMin}), map(Point{r.xMax, r.yMin}),
                             map(Point{r.xMin, r.yMax}), map(Point{r.xMax, r.yMax})};
    Rect out{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (const Point& p : corners) {
        out.xMin = std::min(out.xMin, p.x);
        out.yMin = std::min(out.yMin, p.y);
        out.xMax = std::max(out.xMax, p.x);
        out.yMax = std::max(out.yMax, p.y);
    }
    return out;
}

Matrix Matrix::operator*(const Matrix& inner) const {
    Matrix m;
    m.a = a * inner.a + c * inner.b;
    m.b = b * inner.a + d * inner.b;
    m.c = a * inner.c + c * inner.d;
    m.d = b * inner.c + d * inner.d;
    m.tx = a * inner.tx + c * inner.ty + tx;
    m.ty = b * inner.tx + d * inner.ty + ty;
    return m;
}

bool Matrix::invert(Matrix& out) const {
    const double det = a * d - b * c;
    // On failure out is left untouched. It must not be this same matrix, whose members are still
    // read while out is written.
    if (!std::isfinite(det) || std::abs(det) < 1e-12) return false;
    out.a = d / det;
    out.b = -b / det;
    out.c = -c / det;
    out.d = a / det;
    out.tx = -(out.a * tx + out.c * ty);
    out.ty = -(out.b * tx + out.d * ty);
    return true;
}

namespace {
std::uint8_t channel(double value, double mult, double add) {
    const double v = std::floor(value * mult + add);
    if (!(v > 0)) return 0; // NaN included
    return v >= 255 ? 255 : static_cast<std::uint8_t>(v);
}
} // namespace

Rgba ColorTransform::apply(Rgba c) const {
    return {channel(c.r, redMult, redAdd), channel(c.g, greenMult, greenAdd),
            channel(c.b, blueMult, blueAdd), channel(c.a, alphaMult, alphaAdd)};
}

ColorTransform ColorTransform::operator*(const ColorTransform& inner) const {
    ColorTransform t;
    t.redMult = redMult * inner.redMult;
    t.greenMult = greenMult * inner.greenMult;
    t.blueMult = blueMult * inner.blueMult;
    t.alphaMult = alphaMult * inner.alphaMult;
    // The inner add is scaled too, and nothing is clamped in between: times 2 and then times 0.5
    // keeps 200 at 200, where two separate applies give 127.
    t.redAdd = redMult * inner.redAdd + redAdd;
    t.greenAdd = greenMult * inner.greenAdd + greenAdd;
    t.blueAdd = blueMult * inner.blueAdd + blueAdd;
    t.alphaAdd = alphaMult * inner.alphaAdd + alphaAdd;
    return t;
}

} // namespace display
