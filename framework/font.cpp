#include "framework/font.h"

#include <algorithm>

namespace framework {

TFont::TFont(QObject* owner, std::function<void(const QFont&)> changed)
    : QObject(owner)
    , m_changed(std::move(changed)) {
    m_font.setPixelSize(-m_height);
}

void TFont::setName(const QString& name) {
    m_font.setFamily(name);
    apply();
}

void TFont::setHeight(int height) {
    m_height = height;
    // A positive height includes the internal leading, which is about a fifth of the cell.
    const int pixels = height < 0 ? -height : std::max(1, height * 4 / 5);
    if (pixels > 0) m_font.setPixelSize(pixels);
    apply();
}

void TFont::setColor(TColor color) {
    m_color = color;
    apply();
}

void TFont::setStyle(TFontStyles style) {
    m_style = style;
    m_font.setBold(style.testFlag(fsBold));
    m_font.setItalic(style.testFlag(fsItalic));
    m_font.setUnderline(style.testFlag(fsUnderline));
    m_font.setStrikeOut(style.testFlag(fsStrikeOut));
    apply();
}

void TFont::apply() {
    if (m_changed) m_changed(m_font);
}

} // namespace framework
