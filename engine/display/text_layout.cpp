/*
 * Breaks a text into positioned lines and runs, and answers caret and hit queries on the result.
 * buildTextLayout measures each format once, gives every character an advance, then splits the
 * text into paragraphs at line breaks and into lines at the wrap width, stacking the lines from
 * the top gutter down. Each run stores the x of every caret position in it. lineOf, caretX and
 * indexAt read just those stored lines and positions, so they match the layout they are called on.
 */
#include "engine/display/text_layout_builder.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

namespace display {

namespace {

bool isBreak(char16_t c) {
    return c == u'\r' || c == u'\n';
}

// One format with its metrics ready. `embedded` is set only when that font has glyphs, and then
// decides the widths; otherwise the device font's metrics do.
struct Measured {
    QFont font;
    std::shared_ptr<const FontDefinition> embedded;
    double size = 12;
    double ascent = 0, descent = 0;
    std::unique_ptr<QFontMetricsF> metrics;

    // Embedded widths are in 1024ths of the font size: an advance of 512 at size 12 gives 6. A
    // character the font lacks takes no room, and a glyph without an advance entry uses the right
    // edge of its outline.
    double advance(char16_t c) const {
        if (embedded) {
            const int glyph = embedded->glyphFor(c);
            if (glyph < 0) return 0;
            if (std::size_t(glyph) < embedded->advances.size())
                return embedded->advances[glyph] * size / 1024.0;
            return embedded->glyphs[glyph].boundingRect().right() * size / 1024.0;
        }
        return metrics->horizontalAdvance(QChar(c));
    }
};

Measured measure(const TextFormat& format, const std::shared_ptr<const FontDefinition>& embedded) {
    Measured m;
    m.size = std::clamp(format.size.value_or(12.0), 1.0, 1000.0);
    m.font = deviceFont(format);
    m.metrics = std::make_unique<QFontMetricsF>(m.font);
    if (embedded && !embedded->glyphs.empty()) {
        m.embedded = embedded;
        // A font without vertical metrics gets fixed shares of its size: at size 12 an ascent of
        // 10.8 and a descent of 2.4.
        const bool hasLayout = embedded->ascent > 0 || embedded->descent > 0;
        m.ascent = hasLayout ? embedded->ascent * m.size / 1024.0 : m.size * 0.9;
        m.descent = hasLayout ? embedded->descent * m.size / 1024.0 : m.size * 0.2;
    } else {
        m.ascent = m.metrics->ascent();
        m.descent = m.metrics->descent();
    }
    return m;
}

} // namespace

QFont deviceFont(const TextFormat& format) {
    const std::string name = format.font.value_or("_sans");
    QString family;
    if (name == "_sans")
        family = QStringLiteral("Liberation Sans");
    else if (name == "_serif")
        family = QStringLiteral("Liberation Serif");
    else if (name == "_typewriter")
        family = QStringLiteral("Liberation Mono");
    else
        family = QString::fromStdString(name);
    QFont font(family);
    // Qt takes whole pixel sizes above zero, so 12.5 becomes 13 here, while Measured keeps the
    // fractional size for embedded glyphs.
    font.setPixelSize(
        std::max(1, int(std::lround(std::clamp(format.size.value_or(12.0), 1.0, 1000.0)))));
    font.setBold(format.bold.value_or(false));
    font.setItalic(format.italic.value_or(false));
    font.setUnderline(format.underline.value_or(false));
    // Widths are summed one character at a time, so kerning between pairs would make the drawn
    // text drift from the caret positions.
    font.setKerning(false);
    return font;
}

TextLayout buildTextLayout(const TextLayoutInput& input) {
    TextLayout layout;
    const std::u16string& text = input.text;
    const int length = int(text.size());

    // Formats per character, measured once per distinct run.
    std::vector<Measured> runs;
    std::vector<int> runOf(length, 0);
    std::vector<int> runStart;
    // A format runs from its start to the start of the next one, so the list must be in order of
    // position. Characters ahead of the first start keep run 0, and clamping keeps starts outside
    // the text from indexing past it.
    for (std::size_t r = 0; r < input.formats.size(); ++r) {
        runs.push_back(measure(input.formats[r].second, input.embeddedFont));
        runStart.push_back(input.formats[r].first);
        const int begin = std::clamp(input.formats[r].first, 0, length);
        const int end = r + 1 < input.formats.size()
                            ? std::clamp(input.formats[r + 1].first, 0, length)
                            : length;
        for (int i = begin; i < end; ++i)
            runOf[i] = int(r);
    }
    // Later code reads runs[0] even without formats, so a default one is added.
    if (runs.empty()) {
        runs.push_back(measure(TextFormat{}, input.embeddedFont));
        runStart.push_back(0);
    }
    std::vector<double> advance(length, 0);
    for (int i = 0; i < length; ++i)
        advance[i] = isBreak(text[i]) ? 0 : runs[runOf[i]].advance(text[i]);

    // Clamps the index so that the end of the text uses the last character's format. An empty text
    // uses the first format, which gives its caret line the right margins and alignment.
    auto formatAt = [&](int i) -> const TextFormat& {
        static const TextFormat none;
        if (input.formats.empty()) return none;
        if (length == 0) return input.formats.front().second;
        return input.formats[runOf[std::clamp(i, 0, length - 1)]].second;
    };

    double top = kTextGutter;
    int paragraphStart = 0;
    while (true) {
        int paragraphEnd = paragraphStart;
        while (paragraphEnd < length && !isBreak(text[paragraphEnd]))
            ++paragraphEnd;
        // Margins, indent, alignment and leading come from the paragraph's first character and
        // hold for all of its lines.
        const TextFormat& pf = formatAt(paragraphStart);
        const double left = pf.leftMargin.value_or(0);
        const double right = pf.rightMargin.value_or(0);
        const double indent = pf.indent.value_or(0);
        const double available = input.width - 2 * kTextGutter - left - right;

        int lineStart = paragraphStart;
        bool firstLine = true;
        // The body runs at least once, so an empty paragraph still gets a line.
        do {
            const double lineIndent = firstLine ? indent : 0;
            int lineEnd = paragraphEnd;
            if (input.wordWrap) {
                double x = 0;
                int lastSpace = -1;
                for (int i = lineStart; i < paragraphEnd; ++i) {
                    // A line always takes at least one character, or a field narrower than a glyph
                    // would loop forever. Spaces never cause a wrap, so they can hang past the
                    // edge.
                    if (x + advance[i] > available - lineIndent && i > lineStart &&
                        text[i] != u' ') {
                        // With 50 available and advances of 10, "abc defg" overflows at "e"; the
                        // last space is at 3, so the line ends at 4 and "defg" moves down. A word
                        // with no space before it is cut at the overflowing character.
                        lineEnd = lastSpace >= lineStart ? lastSpace + 1 : i;
                        break;
                    }
                    x += advance[i];
                    if (text[i] == u' ') lastSpace = i;
                }
            }
            TextLayout::Line line;
            line.start = lineStart;
            line.end = lineEnd;
            line.top = top;
            line.leading = pf.leading.value_or(0);
            double width = 0;
            for (int i = lineStart; i < lineEnd; ++i)
                width += advance[i];
            // Trailing spaces of a wrapped line do not count for alignment.
            double visibleWidth = width;
            for (int i = lineEnd - 1; i >= lineStart && text[i] == u' '; --i)
                visibleWidth -= advance[i];
            double x = kTextGutter + left + lineIndent;
            const TextAlign align = pf.align.value_or(TextAlign::Left);
            const double slack = available - lineIndent - visibleWidth;
            // Negative slack is treated as zero, so a line that is too wide starts at its left
            // margin and overflows to the right.
            if (align == TextAlign::Right)
                x += std::max(0.0, slack);
            else if (align == TextAlign::Center)
                x += std::max(0.0, slack / 2);
            line.width = visibleWidth;
            // The line's height starts from the run at its first character, which gives a line
            // without any characters a height too.
            const Measured& first =
                runs[runOf.empty() ? 0 : runOf[std::clamp(lineStart, 0, std::max(0, length - 1))]];
            line.ascent = first.ascent;
            line.descent = first.descent;
            // Cuts the line wherever the run index changes, so each piece has a single font and
            // colour.
            for (int i = lineStart; i < lineEnd;) {
                const int r = runOf[i];
                int j = i;
                while (j < lineEnd && runOf[j] == r)
                    ++j;
                TextLayout::Run run;
                run.start = i;
                run.text.assign(text.begin() + i, text.begin() + j);
                run.font = runs[r].font;
                run.embedded = runs[r].embedded;
                run.size = runs[r].size;
                const TextFormat& f =
                    input.formats.empty() ? TextFormat{} : input.formats[r].second;
                run.color = f.color.value_or(Rgba{0, 0, 0, 255});
                run.underline = f.underline.value_or(false);
                run.x = x;
                // There is one caret position more than there are characters: advances 6 and 7
                // from x = 2 give 2, 8 and 15.
                run.caretX.push_back(x);
                for (int k = i; k < j; ++k) {
                    x += advance[k];
                    run.caretX.push_back(x);
                }
                run.width = x - run.x;
                // The tallest run sets the height of the whole line.
                line.ascent = std::max(line.ascent, runs[r].ascent);
                line.descent = std::max(line.descent, runs[r].descent);
                line.runs.push_back(std::move(run));
                i = j;
            }
            // An empty line gets a run without text, so that caret queries find a position on it.
            if (line.runs.empty()) {
                TextLayout::Run empty;
                empty.start = lineStart;
                empty.x = x;
                empty.caretX.push_back(x);
                empty.font = first.font;
                empty.size = first.size;
                line.runs.push_back(std::move(empty));
            }
            layout.textWidth = std::max(layout.textWidth, visibleWidth + left + lineIndent + right);
            top += line.height();
            layout.lines.push_back(std::move(line));
            firstLine = false;
            // Spaces at a wrap point are kept on the line they end.
            lineStart = lineEnd;
        } while (lineStart < paragraphEnd);
        if (paragraphEnd >= length) break;
        // Steps over the break character, which belongs to no line's range.
        paragraphStart = paragraphEnd + 1;
        if (paragraphStart > length) break;
        if (paragraphStart == length) {
            // Text ending in a line break has an empty last line for the caret.
            TextLayout::Line line;
            line.start = line.end = length;
            line.top = top;
            // No character follows the break to measure, so the height and leading are copied from
            // the line above.
            line.ascent = layout.lines.back().ascent;
            line.descent = layout.lines.back().descent;
            line.leading = layout.lines.back().leading;
            TextLayout::Run empty;
            empty.start = length;
            empty.x = kTextGutter + pf.leftMargin.value_or(0);
            empty.caretX.push_back(empty.x);
            line.runs.push_back(std::move(empty));
            top += line.height();
            layout.lines.push_back(std::move(line));
            break;
        }
    }
    // The height leaves out the top gutter and the leading below the last line.
    if (!layout.lines.empty()) layout.textHeight = top - kTextGutter - layout.lines.back().leading;
    return layout;
}

// At a soft wrap, the end of one line and the start of the next are the same index, and the
// earlier line wins. Indices past the text give the last line.
int TextLayout::lineOf(int index) const {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (index <= lines[i].end) return int(i);
    return lines.empty() ? 0 : int(lines.size()) - 1;
}

double TextLayout::caretX(int index) const {
    if (lines.empty()) return kTextGutter;
    const Line& line = lines[lineOf(index)];
    for (const Run& run : line.runs) {
        const int offset = index - run.start;
        // The position after a run's last character counts as part of it, so at a boundary between
        // runs the earlier one answers.
        if (offset >= 0 && offset < int(run.caretX.size())) return run.caretX[offset];
    }
    return line.runs.empty() ? kTextGutter : line.runs.back().caretX.back();
}

int TextLayout::indexAt(double x, double y) const {
    if (lines.empty()) return 0;
    std::size_t l = 0;
    // A point above the text falls on the first line, one below it on the last, and one in the gap
    // between two lines on the upper.
    while (l + 1 < lines.size() && y >= lines[l + 1].top)
        ++l;
    const Line& line = lines[l];
    int best = line.start;
    double bestDistance = 1e300;
    for (const Run& run : line.runs) {
        for (std::size_t k = 0; k < run.caretX.size(); ++k) {
            const int index = run.start + int(k);
            if (index > line.end) break;
            const double d = std::abs(run.caretX[k] - x);
            // The strict comparison keeps the lower index when two caret positions are equally
            // near.
            if (d < bestDistance) {
                bestDistance = d;
                best = index;
            }
        }
    }
    return best;
}

} // namespace display
