#pragma once
// A control's font as form descriptions describe it; nested properties such as Font.Height.

#include "framework/types.h"

#include <QFont>
#include <QObject>
#include <QString>
#include <functional>

namespace framework {

class TFont : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Name READ name WRITE setName)
    // Negative: character height in pixels; positive: cell height.
    Q_PROPERTY(int Height READ height WRITE setHeight)
    Q_PROPERTY(framework::TColor Color READ color WRITE setColor)
    Q_PROPERTY(framework::TFontCharset Charset READ charset WRITE setCharset)
    Q_PROPERTY(framework::TFontStyles Style READ style WRITE setStyle)

public:
    // `changed` is told the new font after every change.
    TFont(QObject* owner, std::function<void(const QFont&)> changed);

    // The face name as the form gives it; the font drawn may be an installed equivalent.
    QString name() const { return m_name; }
    void setName(const QString& name);
    int height() const { return m_height; }
    void setHeight(int height);
    TColor color() const { return m_color; }
    void setColor(TColor color);
    TFontCharset charset() const { return m_charset; }
    void setCharset(TFontCharset charset) { m_charset = charset; }
    TFontStyles style() const { return m_style; }
    void setStyle(TFontStyles style);

    const QFont& font() const { return m_font; }

private:
    void apply();

    QString m_name;

    QFont m_font;
    int m_height = -11;
    TColor m_color = clWindowText;
    TFontCharset m_charset = DEFAULT_CHARSET;
    TFontStyles m_style;
    std::function<void(const QFont&)> m_changed;
};

} // namespace framework
