#include "framework/font.h"

#include <QLatin1StringView>
#include <algorithm>
#include <utility>

namespace framework {

namespace {

// Forms name the faces of the system they were designed on. Where this system has a face with
// the same metrics it is asked for by name: text keeps its size and place, and the font
// configuration need not search every installed font for a stand-in.
QString installedFace(const QString& name) {
    static const std::pair<QLatin1StringView, QLatin1StringView> equivalents[] = {
        {QLatin1StringView("MS Sans Serif"), QLatin1StringView("Liberation Sans")},
        {QLatin1StringView("Microsoft Sans Serif"), QLatin1StringView("Liberation Sans")},
        {QLatin1StringView("Arial"), QLatin1StringView("Liberation Sans")},
        {QLatin1StringView("Times New Roman"), QLatin1StringView("Liberation Serif")},
        {QLatin1StringView("Courier New"), QLatin1StringView("Liberation Mono")},
    };
    for (const auto& [designed, installed] : equivalents)
        if (name.compare(designed, Qt::CaseInsensitive) == 0) return installed;
    return name;
}

} // namespace

TFont::TFont(QObject* owner, std::function<void(const QFont&)> changed)
    : QObject(owner)
    , m_changed(std::move(changed)) {
    m_font.setPixelSize(-m_height);
}

void TFont::setName(const QString& name) {
    m_name = name;
    m_font.setFamily(installedFace(name));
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
