/*
 * Reads chosen characters from a font file through FreeType and builds an SWF font from them.
 * Glyphs are loaded in unscaled font units, and a single factor converts outlines and metrics to
 * the 1024-unit em. For each character, FreeType walks the outline and calls the sink, which
 * redraws it as lines and quadratic curves. Any character that cannot be found, loaded or traced
 * ends the whole load with an error.
 */
#include "tools/moviegen/glyph_outlines.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <memory>
#include <set>

namespace moviegen {
namespace {

constexpr double emSquare = 1024.0;

struct LibraryDeleter {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceDeleter {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using LibraryHandle = std::unique_ptr<std::remove_pointer_t<FT_Library>, LibraryDeleter>;
using FaceHandle = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceDeleter>;

// Turns FreeType's outline callbacks into a glyph path. Font units grow upwards; SWF glyphs grow
// downwards, so y is negated. That flip also turns TrueType's clockwise outer contours into
// paths with the inside on their left, which is where fill style 0 goes.
class OutlineSink {
public:
    // Glyph shapes in SWF fonts are drawn with fill index 1. Each glyph gets a new sink, so its
    // path and pen start fresh.
    explicit OutlineSink(double scale) : m_scale(scale) { m_path.setFill0(1); }

    swf::ShapeBuilder& path() { return m_path; }

    // FreeType takes plain function pointers and one user pointer, so the callbacks are static and
    // get the sink back from self. Returning 0 lets the walk go on; any other value would stop it.
    static int moveTo(const FT_Vector* to, void* self)
    {
        auto& sink = *static_cast<OutlineSink*>(self);
        sink.m_path.moveTo(sink.x(to), sink.y(to));
        sink.m_pen = *to;
        return 0;
    }

    static int lineTo(const FT_Vector* to, void* self)
    {
        auto& sink = *static_cast<OutlineSink*>(self);
        sink.m_path.lineTo(sink.x(to), sink.y(to));
        sink.m_pen = *to;
        return 0;
    }

    // TrueType curves are quadratic already, so they pass through without approximation, apart
    // from rounding.
    static int conicTo(const FT_Vector* control, const FT_Vector* to, void* self)
    {
        auto& sink = *static_cast<OutlineSink*>(self);
        sink.m_path.curveTo(sink.x(control), sink.y(control), sink.x(to), sink.y(to));
        sink.m_pen = *to;
        return 0;
    }

    // SWF has only quadratic curves: a cubic segment becomes two quadratics split at its
    // midpoint, each with the control point where its end tangents meet (close enough at the
    // sizes text is drawn).
    static int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* self)
    {
        auto& sink = *static_cast<OutlineSink*>(self);
        const double p0x = sink.m_pen.x, p0y = sink.m_pen.y;
        // Per axis, a cubic 0, 8, 16, 24 gives midpoint 12 and control points 6 and 18. Before
        // rounding, the midpoint lies halfway between the two control points, so the halves join
        // without a corner.
        const double midX = (p0x + 3 * c1->x + 3 * c2->x + to->x) / 8.0;
        const double midY = (p0y + 3 * c1->y + 3 * c2->y + to->y) / 8.0;
        const double q1x = (p0x + 3 * c1->x) / 4.0, q1y = (p0y + 3 * c1->y) / 4.0;
        const double q2x = (3 * c2->x + to->x) / 4.0, q2y = (3 * c2->y + to->y) / 4.0;
        sink.m_path.curveTo(sink.scaleX(q1x), sink.scaleY(q1y), sink.scaleX(midX),
                            sink.scaleY(midY));
        sink.m_path.curveTo(sink.scaleX(q2x), sink.scaleY(q2y), sink.x(to), sink.y(to));
        sink.m_pen = *to;
        return 0;
    }

private:
    // Rounding happens only here, on absolute positions, so errors do not add up along a contour.
    std::int32_t scaleX(double v) const { return static_cast<std::int32_t>(std::lround(v * m_scale)); }
    std::int32_t scaleY(double v) const
    {
        return static_cast<std::int32_t>(std::lround(-v * m_scale));
    }
    std::int32_t x(const FT_Vector* v) const { return scaleX(static_cast<double>(v->x)); }
    std::int32_t y(const FT_Vector* v) const { return scaleY(static_cast<double>(v->y)); }

    double m_scale;
    swf::ShapeBuilder m_path;
    // The last point reached, in font units and not yet scaled or flipped. FreeType does not pass
    // a curve's start point, and cubicTo needs it, so every callback must update this.
    FT_Vector m_pen{0, 0};
};

// Rounds to the nearest unit, halves away from zero: 1139 units of a 2048-unit font, at scale 0.5,
// give 570.
std::int16_t toEm(FT_Pos units, double scale)
{
    return static_cast<std::int16_t>(std::lround(static_cast<double>(units) * scale));
}

} // namespace

engine::Result<swf::FontSpec> loadFontSubset(const std::string& fontPath,
                                             const std::string& fontName,
                                             const std::u16string& characters)
{
    FT_Library rawLibrary = nullptr;
    if (FT_Init_FreeType(&rawLibrary) != 0) return engine::makeError("cannot start FreeType");
    LibraryHandle library(rawLibrary);

    FT_Face rawFace = nullptr;
    if (FT_New_Face(library.get(), fontPath.c_str(), 0, &rawFace) != 0)
        return engine::makeError("cannot read the font file " + fontPath);
    // Declared after the library handle and so destroyed before it: the face must be released
    // while its library still exists.
    FaceHandle face(rawFace);
    if (!FT_IS_SCALABLE(face.get()) || face->units_per_EM == 0)
        return engine::makeError("the font " + fontPath + " has no outlines");

    // A 2048-unit font gives 0.5, a 1000-unit font 1.024. The check above rules out division by
    // zero.
    const double scale = emSquare / face->units_per_EM;
    swf::FontSpec font;
    font.name = fontName;
    font.ascent = static_cast<std::uint16_t>(toEm(face->ascender, scale));
    // FreeType counts the descender as negative below the baseline, while the SWF font holds a
    // positive depth.
    font.descent = static_cast<std::uint16_t>(toEm(-face->descender, scale));
    // The height runs from baseline to baseline, so what remains is the gap between lines: 1178 -
    // 927 - 217 = 34.
    font.leading = static_cast<std::int16_t>(toEm(face->height, scale) - font.ascent - font.descent);

    // The set drops repeats and gives the codes in ascending order, which is the order the glyphs
    // are stored in.
    const std::set<char16_t> distinct(characters.begin(), characters.end());
    for (char16_t code : distinct) {
        const FT_UInt index = FT_Get_Char_Index(face.get(), code);
        if (index == 0)
            return engine::makeError("the font " + fontPath + " has no glyph for character " +
                                     std::to_string(static_cast<unsigned>(code)));
        // Without scaling no pixel size has to be set, and hinting does not alter the outline. All
        // results below are in font units.
        if (FT_Load_Glyph(face.get(), index, FT_LOAD_NO_SCALE) != 0 ||
            face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
            return engine::makeError("cannot load the outline of character " +
                                     std::to_string(static_cast<unsigned>(code)));

        OutlineSink sink(scale);
        // The two zeros are FreeType's own shift and offset, unused because the sink does the
        // scaling.
        const FT_Outline_Funcs callbacks{&OutlineSink::moveTo, &OutlineSink::lineTo,
                                         &OutlineSink::conicTo, &OutlineSink::cubicTo, 0, 0};
        if (FT_Outline_Decompose(&face->glyph->outline, &callbacks, &sink) != 0)
            return engine::makeError("cannot trace the outline of character " +
                                     std::to_string(static_cast<unsigned>(code)));

        swf::Glyph glyph;
        glyph.code = code;
        glyph.outline = sink.path().shape();
        glyph.advance = toEm(face->glyph->metrics.horiAdvance, scale);
        const FT_Glyph_Metrics& m = face->glyph->metrics;
        // Left, right, top, bottom, with y growing downwards: a glyph 1400 units high that stands
        // on the baseline runs from -700 to 0 at scale 0.5.
        glyph.bounds = {toEm(m.horiBearingX, scale), toEm(m.horiBearingX + m.width, scale),
                        toEm(-m.horiBearingY, scale), toEm(m.height - m.horiBearingY, scale)};
        font.glyphs.push_back(std::move(glyph));
    }
    return font;
}

} // namespace moviegen
