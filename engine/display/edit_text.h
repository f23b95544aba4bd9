#pragma once
// Edit text (DefineEditText and script-made text fields): the text, its formatting, the measured
// layout, and the editing model the input code drives (caret, selection, insert, delete,
// password masking, maxChars and restrict).
//
// Texts cross this interface as UTF-8; indices (caret, selection, scroll positions) count UTF-16
// code units, as scripts see them.

#include "engine/display/characters.h"
#include "engine/display/display_object.h"
#include "engine/display/style_sheet.h"
#include "engine/display/text_format.h"

#include <memory>
#include <string>
#include <string_view>

namespace display {

struct TextLayout;

enum class AutoSize { None, Left, Center, Right };

// What TextFormat.getTextExtent reports: the text's size laid out in a script-made field with
// `format` over the field's defaults (pixels), and the size of a field that just holds it.
struct TextExtent {
    double width = 0, height = 0;
    double ascent = 0, descent = 0;
    double fieldWidth = 0, fieldHeight = 0;
};
// Without `wrapWidth` the text runs on one line per line break; with it, the text wraps at that
// width and the field is that wide.
TextExtent measureTextExtent(std::string_view utf8, const TextFormat& format,
                             std::optional<double> wrapWidth);

enum class CaretMove { Left, Right, WordLeft, WordRight, Up, Down, LineStart, LineEnd, Start, End };

class EditText final : public DisplayObject {
public:
    EditText(Player& player, std::uint16_t characterId,
             std::shared_ptr<const EditTextDefinition> definition);
    // A script-made field (createTextField): no border, device font, 12 pixels, black.
    EditText(Player& player, Rect bounds);
    ~EditText() override;

    // Text. Setting either form replaces the whole text and puts the caret at its end.
    std::string text() const;
    void setText(std::string_view utf8);
    std::string htmlText() const;
    void setHtmlText(std::string_view html, const StyleSheet* sheet = nullptr);
    int length() const; // UTF-16 code units
    bool html() const { return m_html; }
    void setHtml(bool html);

    // Field settings.
    bool password() const { return m_password; }
    void setPassword(bool password);
    bool multiline() const { return m_multiline; }
    void setMultiline(bool multiline);
    bool wordWrap() const { return m_wordWrap; }
    void setWordWrap(bool wrap);
    bool editable() const { return !m_readOnly; } // `type` "input"
    void setEditable(bool editable);
    bool selectable() const { return m_selectable; }
    void setSelectable(bool selectable);
    bool border() const { return m_border; }
    void setBorder(bool border);
    Rgba borderColor() const { return m_borderColor; }
    void setBorderColor(Rgba color);
    bool background() const { return m_background; }
    void setBackground(bool background);
    Rgba backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(Rgba color);
    Rgba textColor() const;
    void setTextColor(Rgba color);
    std::optional<int> maxChars() const { return m_maxChars; }
    void setMaxChars(std::optional<int> maxChars);
    // The characters typing may insert: ranges like "A-Z", "^" to exclude, "\\" to escape;
    // empty allows everything.
    const std::string& restrict() const { return m_restrict; }
    void setRestrict(std::string restrict) { m_restrict = std::move(restrict); }
    AutoSize autoSize() const { return m_autoSize; }
    void setAutoSize(AutoSize autoSize);
    bool embedFonts() const { return m_embedFonts; }
    void setEmbedFonts(bool embed);
    // The variable the field shows (`variable`), empty when none.
    const std::string& variableName() const { return m_variableName; }
    void setVariableName(std::string name) { m_variableName = std::move(name); }

    // Formatting of the whole field and of new text.
    TextFormat textFormat() const;
    void setTextFormat(const TextFormat& format);
    TextFormat newTextFormat() const { return m_defaultFormat; }
    void setNewTextFormat(const TextFormat& format) {
        m_defaultFormat = m_defaultFormat.mergedWith(format);
    }

    // The field's box in its own coordinates (twips). Resizing (`_width`, autoSize) changes it.
    Rect box() const { return m_box; }
    void setBox(const Rect& box);

    // Measured layout, built on demand after any change.
    const TextLayout& layout() const;
    double textWidth() const;  // pixels
    double textHeight() const; // pixels
    // Scrolling by lines (1-based, as `scroll`) and by pixels (`hscroll`).
    int scroll() const { return m_scroll; }
    void setScroll(int line);
    int maxScroll() const;
    int bottomScroll() const;
    int hscroll() const { return m_hscroll; }
    void setHscroll(int pixels);
    int maxHscroll() const;

    // Editing. The caret and selection survive text changes clamped to the new length.
    int caretIndex() const { return m_caret; }
    int selectionBegin() const { return std::min(m_anchor, m_caret); }
    int selectionEnd() const { return std::max(m_anchor, m_caret); }
    void setSelection(int begin, int end);
    void selectAll();
    // The selected text; empty for a password field, which never gives its text away.
    std::string selectedTextForCopy() const;
    // Typing: replaces the selection with what restrict and maxChars let through. Returns false
    // when nothing changed.
    bool typeText(std::string_view utf8);
    // Replaces the selection regardless of restrict and maxChars (scripts' replaceSel).
    void replaceSelection(std::string_view utf8);
    bool deleteBackward();
    bool deleteForward();
    void moveCaret(CaretMove move, bool extendSelection);
    // The character index under a point in the field's coordinates (twips).
    int indexAtPoint(Point local) const;
    // Whether the caret should be drawn (the field holds the focus and the blink is on).
    bool caretVisible() const { return m_caretVisible; }
    void setCaretVisible(bool visible);
    // What is drawn: the text, or one '*' per character in a password field.
    std::u16string displayedText() const;

    Rect localBounds() const override { return m_box; }

protected:
    bool hitTestLocal(Point local) const override;

private:
    struct Span;
    void textChanged();
    void layoutChanged() const;
    void applyAutoSize();
    std::u16string filterTyped(std::u16string_view typed) const;

    std::shared_ptr<const EditTextDefinition> m_definition;
    Rect m_box;
    std::u16string m_text;
    // Formatting runs covering m_text; at least one.
    std::vector<std::pair<int, TextFormat>> m_formats; // (start index, format)
    TextFormat m_defaultFormat;
    bool m_html = false, m_password = false, m_multiline = false, m_wordWrap = false;
    bool m_readOnly = true, m_selectable = true, m_border = false, m_background = false;
    bool m_embedFonts = false;
    Rgba m_borderColor{0, 0, 0, 255};
    Rgba m_backgroundColor{255, 255, 255, 255};
    std::optional<int> m_maxChars;
    std::string m_restrict;
    AutoSize m_autoSize = AutoSize::None;
    std::string m_variableName;
    int m_scroll = 1;
    int m_hscroll = 0;
    int m_caret = 0;
    int m_anchor = 0;
    bool m_caretVisible = false;
    mutable std::unique_ptr<TextLayout> m_layout;
};

} // namespace display
