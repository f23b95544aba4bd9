/*
 * Converts parsed shape records into the layers of a ShapeDefinition. A ShapeAssembler walks the
 * records with a pen, puts each edge into the list of each valid fill it names and into the path
 * of its line style, and flushes these into a layer when a new style table arrives and once more
 * at the end. The flush has assembleContours chain the loose edges of a fill into contours.
 * buildShape and buildGlyph both run the assembler, the latter keeping just the fill outlines.
 */
#include "engine/display/shape_builder.h"

#include "swf/shape.h"

#include <unordered_map>

namespace display {

namespace {

// Coordinates stay whole numbers until they enter a QPainterPath, so that edge ends can be matched
// exactly and chaining needs no tolerance.
struct IntPoint {
    std::int64_t x = 0, y = 0;
    bool operator==(const IntPoint&) const = default;
    // Packs x into the high half and y into the low half. The mask stops the sign bits of a
    // negative y from flipping the x half: (1, -1) gives 0x1FFFFFFFF.
    std::int64_t key() const { return (x << 32) ^ (y & 0xFFFFFFFF); }
};

struct Edge {
    IntPoint from;
    IntPoint control;
    IntPoint to;
    bool curved = false;

    // A quadratic curve traced backwards keeps its control point, so swapping the two ends is
    // enough.
    Edge reversed() const { return {to, control, from, curved}; }
};

Rgba convertColor(const swf::Rgba& c) {
    return {c.r, c.g, c.b, c.a};
}

Matrix convertMatrix(const swf::Matrix& m) {
    return {m.a(), m.b(), m.c(), m.d(), double(m.translateX), double(m.translateY)};
}

void appendEdge(QPainterPath& path, const Edge& e) {
    if (e.curved)
        path.quadTo(double(e.control.x), double(e.control.y), double(e.to.x), double(e.to.y));
    else
        path.lineTo(double(e.to.x), double(e.to.y));
}

// Chains edges (all with their fill on the same side) into contours: each contour follows edges
// end to start until it comes back to its first point or runs out of continuations.
QPainterPath assembleContours(const std::vector<Edge>& edges) {
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    std::unordered_multimap<std::int64_t, std::size_t> byStart;
    byStart.reserve(edges.size());
    for (std::size_t i = 0; i < edges.size(); ++i)
        byStart.emplace(edges[i].from.key(), i);
    std::vector<bool> used(edges.size(), false);

    // Takes one unused edge that starts at p out of the index. Edges that began a contour are
    // still in the index, which is why `used` is tested too, and the point comparison guards
    // against two points sharing a key.
    auto takeFrom = [&](const IntPoint& p) -> std::optional<std::size_t> {
        auto [first, last] = byStart.equal_range(p.key());
        for (auto it = first; it != last; ++it) {
            if (!used[it->second] && edges[it->second].from == p) {
                std::size_t index = it->second;
                byStart.erase(it);
                return index;
            }
        }
        return std::nullopt;
    };

    // Open chains (a damaged or unclosed figure) must be followed from their first edge, or they
    // fall apart into pieces: start where no edge ends, then take the closed loops.
    std::unordered_map<std::int64_t, int> incoming;
    for (const Edge& e : edges)
        ++incoming[e.to.key()];
    // For edges B-C, A-B in that order, starting at B-C would leave A-B as a second contour. No
    // edge ends at A, so A-B goes first and the chain comes out whole as A-B-C.
    std::vector<std::size_t> order;
    order.reserve(edges.size());
    for (std::size_t i = 0; i < edges.size(); ++i)
        if (!incoming.count(edges[i].from.key())) order.push_back(i);
    for (std::size_t i = 0; i < edges.size(); ++i)
        if (incoming.count(edges[i].from.key())) order.push_back(i);

    for (std::size_t start : order) {
        // An edge already drawn as the continuation of an earlier contour must not start one of
        // its own.
        if (used[start]) continue;
        used[start] = true;
        const IntPoint origin = edges[start].from;
        path.moveTo(double(origin.x), double(origin.y));
        appendEdge(path, edges[start]);
        IntPoint pen = edges[start].to;
        while (!(pen == origin)) {
            auto next = takeFrom(pen);
            if (!next) break;
            used[*next] = true;
            appendEdge(path, edges[*next]);
            pen = edges[*next].to;
        }
        // A chain that ran out of continuations is closed here too, with a straight line back to
        // its origin.
        path.closeSubpath();
    }
    return path;
}

// Holds the current style tables and what has been gathered for them. m_fillEdges runs parallel to
// m_fills and m_strokes to m_lines, while m_fill0, m_fill1 and m_line are one-based indices into
// those tables, with 0 for none.
class ShapeAssembler {
public:
    ShapeAssembler(const BitmapLookup& bitmaps)
        : m_bitmaps(bitmaps) {}

    void setStyles(const swf::ShapeStyles& styles) {
        // The flush must come before the tables are replaced, because the gathered edges refer to
        // the old styles by index.
        flush();
        m_fills.clear();
        m_lines.clear();
        for (const auto& f : styles.fills)
            m_fills.push_back(convertFill(f, m_bitmaps));
        for (const auto& l : styles.lines)
            m_lines.push_back({double(l.width), convertColor(l.color)});
        m_fillEdges.assign(m_fills.size(), {});
        m_strokes.assign(m_lines.size(), {});
        // Old selections mean nothing in the new tables, so drawing starts with no fill and no
        // line until a record picks one.
        m_fill0 = m_fill1 = m_line = 0;
    }

    void run(const swf::Shape& shape, ShapeDefinition& out) {
        // The output is set before setStyles, whose flush returns early without one. On a fresh
        // assembler that first flush finds nothing and adds no layer.
        m_out = &out;
        setStyles(shape.styles);
        std::size_t nextNewStyles = 0;
        IntPoint pen;
        bool strokeOpen = false;
        for (const swf::ShapeRecord& r : shape.records) {
            if (r.type == swf::ShapeRecordType::StyleChange) {
                // New styles are handled before the selections of the same record: setStyles
                // resets the three indices, so the other order would lose the choices made here.
                if (r.has(swf::NewStyles)) {
                    // Style tables are used up in record order. When a record asks for more than
                    // there are, the current tables and selections stay in force.
                    if (nextNewStyles < shape.newStyles.size())
                        setStyles(shape.newStyles[nextNewStyles]);
                    ++nextNewStyles;
                }
                // A move gives an absolute position, while the edges below are offsets from the
                // pen.
                if (r.has(swf::MoveTo)) pen = {r.x, r.y};
                if (r.has(swf::FillStyle0Change)) m_fill0 = r.fillStyle0;
                if (r.has(swf::FillStyle1Change)) m_fill1 = r.fillStyle1;
                if (r.has(swf::LineStyleChange)) m_line = r.lineStyle;
                strokeOpen = false;
                continue;
            }
            Edge e;
            e.from = pen;
            if (r.type == swf::ShapeRecordType::StraightEdge) {
                e.to = {pen.x + r.x, pen.y + r.y};
            } else {
                e.curved = true;
                // The control point is relative to the pen and the end point relative to the
                // control point: from (10, 10), offsets (5, 0) and (0, 5) give control (15, 10)
                // and end (15, 15).
                e.control = {pen.x + r.x, pen.y + r.y};
                e.to = {e.control.x + r.anchorX, e.control.y + r.anchorY};
            }
            pen = e.to;
            // With fill 1 set to 2 and fill 0 set to 1, the edge goes forwards into the second
            // list and backwards into the first, so neighbouring fills share the same boundary.
            // Indices beyond the table are ignored.
            if (m_fill1 > 0 && m_fill1 <= m_fillEdges.size()) m_fillEdges[m_fill1 - 1].push_back(e);
            if (m_fill0 > 0 && m_fill0 <= m_fillEdges.size())
                m_fillEdges[m_fill0 - 1].push_back(e.reversed());
            if (m_line > 0 && m_line <= m_strokes.size()) {
                QPainterPath& stroke = m_strokes[m_line - 1];
                // Edges that follow each other extend one subpath so that their joins are kept; a
                // style change starts a new one.
                if (!strokeOpen ||
                    stroke.currentPosition() != QPointF(double(e.from.x), double(e.from.y)))
                    stroke.moveTo(double(e.from.x), double(e.from.y));
                appendEdge(stroke, e);
                strokeOpen = true;
            }
        }
        flush();
    }

private:
    // Turns what has been gathered into one layer, skipping unused styles and adding no layer at
    // all when nothing was drawn. The style tables stay, but the edges and strokes are emptied so
    // that a later flush cannot emit them twice.
    void flush() {
        if (!m_out) return;
        ShapeLayer layer;
        for (std::size_t i = 0; i < m_fillEdges.size(); ++i) {
            if (m_fillEdges[i].empty()) continue;
            layer.fills.push_back({m_fills[i], assembleContours(m_fillEdges[i])});
        }
        for (std::size_t i = 0; i < m_strokes.size(); ++i) {
            if (m_strokes[i].isEmpty()) continue;
            layer.strokes.push_back({m_lines[i], m_strokes[i]});
        }
        if (!layer.fills.empty() || !layer.strokes.empty())
            m_out->layers.push_back(std::move(layer));
        for (auto& edges : m_fillEdges)
            edges.clear();
        for (auto& stroke : m_strokes)
            stroke = QPainterPath();
    }

    const BitmapLookup& m_bitmaps;
    ShapeDefinition* m_out = nullptr;
    std::vector<FillStyle> m_fills;
    std::vector<LineStyle> m_lines;
    std::vector<std::vector<Edge>> m_fillEdges;
    std::vector<QPainterPath> m_strokes;
    std::uint32_t m_fill0 = 0, m_fill1 = 0, m_line = 0;
};

} // namespace

FillStyle convertFill(const swf::FillStyle& fill, const BitmapLookup& bitmaps) {
    FillStyle out;
    out.matrix = convertMatrix(fill.matrix);
    switch (fill.type) {
    case swf::FillStyleType::Solid:
        out.kind = FillStyle::Kind::Solid;
        out.color = convertColor(fill.color);
        break;
    case swf::FillStyleType::LinearGradient:
    case swf::FillStyleType::RadialGradient:
        out.kind = fill.type == swf::FillStyleType::LinearGradient
                       ? FillStyle::Kind::LinearGradient
                       : FillStyle::Kind::RadialGradient;
        for (const auto& g : fill.gradient.records)
            out.stops.push_back({g.ratio, convertColor(g.color)});
        // A gradient without stops has no colour to give, so it becomes a fully transparent solid,
        // as does an unknown fill type below.
        if (out.stops.empty()) {
            out.kind = FillStyle::Kind::Solid;
            out.color = {0, 0, 0, 0};
        }
        break;
    default:
        if (swf::isBitmap(fill.type)) {
            out.kind = FillStyle::Kind::Bitmap;
            out.bitmapId = fill.bitmapId;
            // The id is kept even when there is no lookup and the bitmap stays null.
            out.bitmap = bitmaps ? bitmaps(fill.bitmapId) : nullptr;
            out.repeat = fill.type == swf::FillStyleType::RepeatingBitmap ||
                         fill.type == swf::FillStyleType::RepeatingBitmapUnsmoothed;
            out.smooth = fill.type == swf::FillStyleType::RepeatingBitmap ||
                         fill.type == swf::FillStyleType::ClippedBitmap;
        } else {
            out.kind = FillStyle::Kind::Solid;
            out.color = {0, 0, 0, 0};
        }
        break;
    }
    return out;
}

ShapeDefinition buildShape(const swf::Shape& shape, Rect bounds, const BitmapLookup& bitmaps) {
    ShapeDefinition out;
    // The bounds are taken from the caller, not measured from the contours.
    out.bounds = bounds;
    ShapeAssembler assembler(bitmaps);
    assembler.run(shape, out);
    return out;
}

QPainterPath buildGlyph(const swf::Shape& glyph) {
    // Glyphs name fill 1 without defining it: give the assembler one solid fill to work with.
    swf::Shape withStyle = glyph;
    withStyle.styles.fills.assign(1, swf::FillStyle{});
    // With no later tables, a record that announces new styles changes nothing and the single fill
    // stays in force.
    withStyle.newStyles.clear();
    ShapeDefinition out;
    ShapeAssembler assembler(BitmapLookup{});
    assembler.run(withStyle, out);
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    // Strokes are left out; a glyph is the union of its fill paths, and the odd-even rule leaves
    // inner contours open as holes.
    for (const auto& layer : out.layers)
        for (const auto& fill : layer.fills)
            path.addPath(fill.path);
    return path;
}

} // namespace display
