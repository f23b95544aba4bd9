#include "engine/display/edit_text.h"

#include "engine/display/html_text.h"
#include "engine/display/text_layout_builder.h"

#include <QString>
#include <algorithm>
#include <cmath>

namespace display {

namespace {

std::u16string utf16(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())).toStdU16String();
}

std::string utf8(std::u16string_view text) {
    return QString::fromUtf16(text.data(), qsizetype(text.size())).toStdString();
}

bool isHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}
bool isWordChar(char16_t c) {
    return QChar(c).isLetterOrNumber() || c == u'_';
}

// Field text keeps '\r' for line breaks, as scripts see it.
std::u16string normaliseBreaks(std::u16string text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            text.erase(i + 1, 1);
        else if (text[i] == u'\n')
            text[i] = u'\r';
    }
    return text;
}

TextFormat formatOf(const EditTextDefinition& def) {
    TextFormat f;
    f.font = def.font && !def.font->name.empty() ? def.font->name : std::string("_sans");
    f.size = def.fontHeight / kTwipsPerPixel;
    f.color = Rgba{def.textColor.r, def.textColor.g, def.textColor.b, 255};
    f.bold = def.font ? def.font->bold : false;
    f.italic = def.font ? def.font->italic : false;
    f.underline = false;
    f.align = static_cast<TextAlign>(std::clamp(def.align, 0, 3));
    f.leftMargin = def.leftMargin / kTwipsPerPixel;
    f.rightMargin = def.rightMargin / kTwipsPerPixel;
    f.indent = def.indent / kTwipsPerPixel;
    f.leading = def.leading / kTwipsPerPixel;
    f.url = std::string();
    return f;
}

TextFormat scriptFieldFormat() {
    TextFormat f;
    f.font = "Times New Roman";
    f.size = 12;
    f.color = Rgba{0, 0, 0, 255};
    f.bold = f.italic = f.underline = false;
    f.align = TextAlign::Left;
    f.leftMargin = f.rightMargin = f.indent = f.leading = 0;
    f.url = std::string();
    return f;
}

// restrict: characters and ranges ("a-z"), '^' switches to excluding, '\' escapes.
bool allowedByRestrict(const std::u16string& restrict, char16_t c) {
    if (restrict.empty()) return true;
    bool including = true;
    bool anyInclude = false;
    bool included = false;
    bool excluded = false;
    for (std::size_t i = 0; i < restrict.size(); ++i) {
        char16_t first = restrict[i];
        if (first == u'^') {
            including = !including;
            continue;
        }
        if (first == u'\\' && i + 1 < restrict.size()) first = restrict[++i];
        char16_t last = first;
        if (i + 2 < restrict.size()&& restrict[i + 1] == u'-') {
            last = restrict[i + 2];
            if (last == u'\\' && i + 3 < restrict.size()) {
                last = restrict[i + 3];
                ++i;
            }
            i += 2;
        }
        const bool inRange = c >= first && c <= last;
        if (including) {
            anyInclude = true;
            included = included || inRange;
        } else {
            excluded = excluded || inRange;
        }
    }
    return (!anyInclude || included) && !excluded;
}

} // namespace

EditText::EditText(Player& player, std::uint16_t characterId,
                   std::shared_ptr<const EditTextDefinition> definition)
    : DisplayObject(ObjectKind::EditText, player, characterId)
    , m_definition(std::move(definition)) {
    const EditTextDefinition& def = *m_definition;
    m_box = def.bounds;
    m_html = def.html;
    m_password = def.password;
    m_multiline = def.multiline;
    m_wordWrap = def.wordWrap;
    m_readOnly = def.readOnly;
    m_selectable = !def.noSelect;
    m_border = m_background = def.border;
    m_embedFonts = def.useOutlines;
    m_maxChars = def.maxLength;
    m_autoSize = def.autoSize ? AutoSize::Left : AutoSize::None;
    m_variableName = def.variableName;
    m_defaultFormat = formatOf(def);
    m_formats = {{0, m_defaultFormat}};
    if (m_html)
        setHtmlText(def.initialText);
    else
        setText(def.initialText);
}

EditText::EditText(Player& player, Rect bounds)
    : DisplayObject(ObjectKind::EditText, player, 0)
    , m_box(bounds) {
    m_defaultFormat = scriptFieldFormat();
    m_formats = {{0, m_defaultFormat}};
}

EditText::~EditText() = default;

TextExtent measureTextExtent(std::string_view text, const TextFormat& format,
                             std::optional<double> wrapWidth) {
    TextLayoutInput input;
    input.text = normaliseBreaks(utf16(text));
    input.formats = {{0, scriptFieldFormat().mergedWith(format)}};
    input.wordWrap = wrapWidth.has_value();
    input.width = wrapWidth ? std::max(0.0, *wrapWidth) : 1e9;
    const TextLayout layout = buildTextLayout(input);
    TextExtent extent;
    extent.width = layout.textWidth;
    extent.height = layout.textHeight;
    if (!layout.lines.empty()) {
        extent.ascent = layout.lines.front().ascent;
        extent.descent = layout.lines.front().descent;
    }
    extent.fieldWidth = wrapWidth ? *wrapWidth : extent.width + 2 * kTextGutter;
    extent.fieldHeight = extent.height + 2 * kTextGutter;
    return extent;
}

std::string EditText::text() const {
    return utf8(m_text);
}

void EditText::setText(std::string_view text) {
    std::u16string converted = normaliseBreaks(utf16(text));
    if (converted == m_text && m_formats.size() == 1 && m_formats[0].second == m_defaultFormat)
        return;
    m_text = std::move(converted);
    m_formats = {{0, m_defaultFormat}};
    m_caret = m_anchor = int(m_text.size());
    textChanged();
}

std::string EditText::htmlText() const {
    if (!m_html) return text();
    return toHtml(StyledText{m_text, m_formats});
}

void EditText::setHtmlText(std::string_view html, const StyleSheet* sheet) {
    if (!m_html) {
        setText(html);
        return;
    }
    StyledText styled = parseHtml(html, m_defaultFormat, sheet);
    m_text = std::move(styled.text);
    m_formats = std::move(styled.formats);
    m_caret = m_anchor = int(m_text.size());
    textChanged();
}

int EditText::length() const {
    return int(m_text.size());
}

void EditText::setHtml(bool html) {
    if (html == m_html) return;
    m_html = html;
    layoutChanged();
}

void EditText::setPassword(bool password) {
    if (password == m_password) return;
    m_password = password;
    layoutChanged();
}

void EditText::setMultiline(bool multiline) {
    if (multiline == m_multiline) return;
    m_multiline = multiline;
    layoutChanged();
}

void EditText::setWordWrap(bool wrap) {
    if (wrap == m_wordWrap) return;
    m_wordWrap = wrap;
    layoutChanged();
}

void EditText::setEditable(bool editable) {
    m_readOnly = !editable;
}

void EditText::setSelectable(bool selectable) {
    m_selectable = selectable;
}

void EditText::setBorder(bool border) {
    if (border == m_border) return;
    m_border = border;
    if (visible()) markDirty();
}

void EditText::setBorderColor(Rgba color) {
    if (color == m_borderColor) return;
    m_borderColor = color;
    if (m_border && visible()) markDirty();
}

void EditText::setBackground(bool background) {
    if (background == m_background) return;
    m_background = background;
    if (visible()) markDirty();
}

void EditText::setBackgroundColor(Rgba color) {
    if (color == m_backgroundColor) return;
    m_backgroundColor = color;
    if (m_background && visible()) markDirty();
}

Rgba EditText::textColor() const {
    return m_formats.front().second.color.value_or(Rgba{0, 0, 0, 255});
}

void EditText::setTextColor(Rgba color) {
    TextFormat f;
    f.color = color;
    m_defaultFormat = m_defaultFormat.mergedWith(f);
    setTextFormat(f);
}

void EditText::setMaxChars(std::optional<int> maxChars) {
    if (maxChars && *maxChars <= 0) maxChars.reset();
    m_maxChars = maxChars;
}

void EditText::setAutoSize(AutoSize autoSize) {
    m_autoSize = autoSize;
    applyAutoSize();
}

void EditText::setEmbedFonts(bool embed) {
    if (embed == m_embedFonts) return;
    m_embedFonts = embed;
    layoutChanged();
}

TextFormat EditText::textFormat() const {
    TextFormat common = m_formats.front().second;
    for (std::size_t i = 1; i < m_formats.size(); ++i) {
        const TextFormat& f = m_formats[i].second;
        if (common.font != f.font) common.font.reset();
        if (common.size != f.size) common.size.reset();
        if (common.color != f.color) common.color.reset();
        if (common.bold != f.bold) common.bold.reset();
        if (common.italic != f.italic) common.italic.reset();
        if (common.underline != f.underline) common.underline.reset();
        if (common.align != f.align) common.align.reset();
        if (common.leftMargin != f.leftMargin) common.leftMargin.reset();
        if (common.rightMargin != f.rightMargin) common.rightMargin.reset();
        if (common.indent != f.indent) common.indent.reset();
        if (common.leading != f.leading) common.leading.reset();
        if (common.url != f.url) common.url.reset();
    }
    return common;
}

void EditText::setTextFormat(const TextFormat& format) {
    for (auto& [start, f] : m_formats)
        f = f.mergedWith(format);
    // An empty field takes the format for what is typed into it.
    if (m_text.empty()) m_defaultFormat = m_defaultFormat.mergedWith(format);
    layoutChanged();
}

void EditText::setBox(const Rect& box) {
    if (box == m_box) return;
    m_box = box;
    layoutChanged();
}

const TextLayout& EditText::layout() const {
    if (!m_layout) {
        TextLayoutInput input;
        input.text = displayedText();
        input.formats = m_formats;
        input.width = m_box.width() / kTwipsPerPixel;
        input.wordWrap = m_wordWrap && m_autoSize == AutoSize::None ? true : m_wordWrap;
        if (m_embedFonts && m_definition && m_definition->font &&
            !m_definition->font->glyphs.empty())
            input.embeddedFont = m_definition->font;
        m_layout = std::make_unique<TextLayout>(buildTextLayout(input));
    }
    return *m_layout;
}

double EditText::textWidth() const {
    return layout().textWidth;
}

double EditText::textHeight() const {
    return layout().textHeight;
}

namespace {
int visibleLineCount(const TextLayout& layout, double boxHeight) {
    int count = 0;
    const double bottom = boxHeight - kTextGutter;
    const double firstTop = layout.lines.empty() ? 0 : layout.lines.front().top;
    for (const auto& line : layout.lines) {
        if (count > 0 && line.top - firstTop + line.ascent + line.descent > bottom - kTextGutter)
            break;
        ++count;
    }
    return std::max(1, count);
}
} // namespace

int EditText::maxScroll() const {
    const TextLayout& l = layout();
    const int total = int(l.lines.size());
    // The last lines that fit in the box, counted from the bottom.
    int fit = 0;
    double used = 0;
    const double room = m_box.height() / kTwipsPerPixel - 2 * kTextGutter;
    for (int i = total - 1; i >= 0; --i) {
        const double h =
            l.lines[i].ascent + l.lines[i].descent + (fit > 0 ? l.lines[i].leading : 0);
        if (fit > 0 && used + h > room) break;
        used += h;
        ++fit;
    }
    return std::max(1, total - std::max(1, fit) + 1);
}

int EditText::bottomScroll() const {
    const TextLayout& l = layout();
    const int first = std::clamp(m_scroll, 1, std::max(1, int(l.lines.size())));
    TextLayout shifted;
    shifted.lines.assign(l.lines.begin() + (first - 1), l.lines.end());
    return std::min(int(l.lines.size()),
                    first - 1 + visibleLineCount(shifted, m_box.height() / kTwipsPerPixel));
}

void EditText::setScroll(int line) {
    line = std::clamp(line, 1, maxScroll());
    if (line == m_scroll) return;
    m_scroll = line;
    if (visible()) markDirty();
}

int EditText::maxHscroll() const {
    const double room = m_box.width() / kTwipsPerPixel - 2 * kTextGutter;
    return std::max(0, int(std::ceil(layout().textWidth - room)));
}

void EditText::setHscroll(int pixels) {
    pixels = std::clamp(pixels, 0, maxHscroll());
    if (pixels == m_hscroll) return;
    m_hscroll = pixels;
    if (visible()) markDirty();
}

void EditText::setSelection(int begin, int end) {
    const int n = length();
    m_anchor = std::clamp(begin, 0, n);
    m_caret = std::clamp(end, 0, n);
    if (visible()) markDirty();
}

void EditText::selectAll() {
    setSelection(0, length());
}

std::string EditText::selectedTextForCopy() const {
    if (m_password) return {};
    return utf8(
        std::u16string_view(m_text).substr(selectionBegin(), selectionEnd() - selectionBegin()));
}

std::u16string EditText::filterTyped(std::u16string_view typed) const {
    const std::u16string restrict = utf16(m_restrict);
    std::u16string out;
    for (std::size_t i = 0; i < typed.size(); ++i) {
        char16_t c = typed[i];
        if (c == u'\n' || c == u'\r') {
            if (m_multiline) out += u'\r';
            continue;
        }
        if (c < 0x20 || c == 0x7F) continue;
        if (isHighSurrogate(c) && i + 1 < typed.size() && isLowSurrogate(typed[i + 1])) {
            out += c;
            out += typed[++i];
            continue;
        }
        if (allowedByRestrict(restrict, c)) out += c;
    }
    return out;
}

bool EditText::typeText(std::string_view text) {
    if (m_readOnly) return false;
    std::u16string typed = filterTyped(utf16(text));
    if (m_maxChars) {
        const int room = *m_maxChars - (length() - (selectionEnd() - selectionBegin()));
        if (room <= 0)
            typed.clear();
        else if (int(typed.size()) > room) {
            typed.resize(room);
            if (!typed.empty() && isHighSurrogate(typed.back())) typed.pop_back();
        }
    }
    if (typed.empty() && selectionBegin() == selectionEnd()) return false;
    if (typed.empty() && !text.empty()) return false;
    replaceSelection(utf8(typed));
    return true;
}

void EditText::replaceSelection(std::string_view text) {
    const std::u16string inserted = normaliseBreaks(utf16(text));
    const int begin = selectionBegin();
    const int end = selectionEnd();
    m_text.replace(begin, end - begin, inserted);
    // Formats after the replaced range move with the text; inserted text takes the format at
    // the caret (or the new-text format in an empty field).
    const int delta = int(inserted.size()) - (end - begin);
    for (auto& [start, f] : m_formats)
        if (start > begin) start = std::max(begin, start + delta);
    std::vector<std::pair<int, TextFormat>> cleaned;
    for (auto& entry : m_formats) {
        if (!cleaned.empty() && cleaned.back().first == entry.first)
            cleaned.back() = entry;
        else
            cleaned.push_back(entry);
    }
    m_formats = std::move(cleaned);
    if (m_formats.empty() || m_formats.front().first != 0)
        m_formats.insert(m_formats.begin(), {0, m_defaultFormat});
    m_caret = m_anchor = begin + int(inserted.size());
    textChanged();
}

bool EditText::deleteBackward() {
    if (m_readOnly) return false;
    if (selectionBegin() != selectionEnd()) {
        replaceSelection({});
        return true;
    }
    if (m_caret == 0) return false;
    int from = m_caret - 1;
    if (from > 0 && isLowSurrogate(m_text[from]) && isHighSurrogate(m_text[from - 1])) --from;
    m_anchor = from;
    replaceSelection({});
    return true;
}

bool EditText::deleteForward() {
    if (m_readOnly) return false;
    if (selectionBegin() != selectionEnd()) {
        replaceSelection({});
        return true;
    }
    if (m_caret >= length()) return false;
    int to = m_caret + 1;
    if (to < length() && isHighSurrogate(m_text[m_caret]) && isLowSurrogate(m_text[to])) ++to;
    m_anchor = to;
    replaceSelection({});
    return true;
}

void EditText::moveCaret(CaretMove move, bool extendSelection) {
    const int n = length();
    int to = m_caret;
    const bool collapsing = !extendSelection && selectionBegin() != selectionEnd();
    switch (move) {
    case CaretMove::Left:
        if (collapsing)
            to = selectionBegin();
        else if (to > 0) {
            --to;
            if (to > 0 && isLowSurrogate(m_text[to]) && isHighSurrogate(m_text[to - 1])) --to;
        }
        break;
    case CaretMove::Right:
        if (collapsing)
            to = selectionEnd();
        else if (to < n) {
            ++to;
            if (to < n && isLowSurrogate(m_text[to]) && isHighSurrogate(m_text[to - 1])) ++to;
        }
        break;
    case CaretMove::WordLeft:
        while (to > 0 && !isWordChar(m_text[to - 1]))
            --to;
        while (to > 0 && isWordChar(m_text[to - 1]))
            --to;
        break;
    case CaretMove::WordRight:
        while (to < n && isWordChar(m_text[to]))
            ++to;
        while (to < n && !isWordChar(m_text[to]))
            ++to;
        break;
    case CaretMove::Up:
    case CaretMove::Down: {
        const TextLayout& l = layout();
        const int line = l.lineOf(to) + (move == CaretMove::Up ? -1 : 1);
        if (line < 0)
            to = 0;
        else if (line >= int(l.lines.size()))
            to = n;
        else
            to = l.indexAt(l.caretX(m_caret), l.lines[line].top);
        break;
    }
    case CaretMove::LineStart:
        to = layout().lines[layout().lineOf(to)].start;
        break;
    case CaretMove::LineEnd:
        to = layout().lines[layout().lineOf(to)].end;
        break;
    case CaretMove::Start:
        to = 0;
        break;
    case CaretMove::End:
        to = n;
        break;
    }
    m_caret = std::clamp(to, 0, n);
    if (!extendSelection) m_anchor = m_caret;
    if (visible()) markDirty();
}

int EditText::indexAtPoint(Point local) const {
    const double x = (local.x - m_box.xMin) / kTwipsPerPixel + m_hscroll;
    const TextLayout& l = layout();
    const int first = std::clamp(m_scroll, 1, std::max(1, int(l.lines.size())));
    const double scrolledTop = l.lines.empty() ? 0 : l.lines[first - 1].top - kTextGutter;
    const double y = (local.y - m_box.yMin) / kTwipsPerPixel + scrolledTop;
    return l.indexAt(x, y);
}

void EditText::setCaretVisible(bool visible) {
    if (visible == m_caretVisible) return;
    m_caretVisible = visible;
    if (this->visible()) markDirty();
}

std::u16string EditText::displayedText() const {
    if (!m_password) return m_text;
    std::u16string masked;
    for (std::size_t i = 0; i < m_text.size(); ++i) {
        // One asterisk per character: the second half of a surrogate pair adds none.
        if (isLowSurrogate(m_text[i]) && i > 0 && isHighSurrogate(m_text[i - 1])) {
            masked += u'\u200B';
            continue;
        }
        masked += (m_text[i] == u'\r') ? u'\r' : u'*';
    }
    return masked;
}

bool EditText::hitTestLocal(Point local) const {
    return m_box.contains(local);
}

void EditText::textChanged() {
    m_caret = std::clamp(m_caret, 0, length());
    m_anchor = std::clamp(m_anchor, 0, length());
    layoutChanged();
    m_scroll = std::clamp(m_scroll, 1, maxScroll());
    m_hscroll = std::clamp(m_hscroll, 0, maxHscroll());
}

void EditText::layoutChanged() const {
    m_layout.reset();
    const_cast<EditText*>(this)->applyAutoSize();
    if (visible()) markDirty();
}

void EditText::applyAutoSize() {
    if (m_autoSize == AutoSize::None) return;
    const TextLayout& l = layout();
    const double width =
        (m_wordWrap ? m_box.width() : (l.textWidth + 2 * kTextGutter) * kTwipsPerPixel);
    const double height = (l.textHeight + 2 * kTextGutter) * kTwipsPerPixel;
    Rect box = m_box;
    if (!m_wordWrap) {
        if (m_autoSize == AutoSize::Left)
            box.xMax = box.xMin + width;
        else if (m_autoSize == AutoSize::Right)
            box.xMin = box.xMax - width;
        else {
            const double centre = (box.xMin + box.xMax) / 2;
            box.xMin = centre - width / 2;
            box.xMax = centre + width / 2;
        }
    }
    box.yMax = box.yMin + height;
    if (box == m_box) return;
    m_box = box;
    if (m_wordWrap) m_layout.reset(); // same width: the layout stands, but rebuild to be safe
}

} // namespace display
