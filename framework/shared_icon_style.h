#pragma once
// The application's style with one icon per standard pixmap for the program's life. The toolkit's
// common style makes a new icon at every request (a message box asks for its buttons' icons and
// its own), and the pixmap cache files each new icon's pixmaps under keys of their own, never
// asked for again: every box shown left a kilobyte and a half there until the cache's limit
// of ten megabytes. Handing out the same icon lets the cache find what it made the first time.

#include <QHash>
#include <QIcon>
#include <QProxyStyle>
#include <utility>

namespace framework {

class SharedIconStyle final : public QProxyStyle {
    Q_OBJECT
public:
    // Wraps the style named `key` (the application's current one, so the look stays).
    explicit SharedIconStyle(const QString& key);

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
    // A new palette or icon theme reaches the application through a new polish: icons are asked
    // for again.
    void polish(QApplication* application) override;
    using QProxyStyle::polish;

private:
    // Keyed by the standard pixmap and the layout direction (some icons are mirrored).
    mutable QHash<std::pair<int, int>, QIcon> m_icons;
};

} // namespace framework
