#include "framework/shared_icon_style.h"

#include <QGuiApplication>
#include <QWidget>

namespace framework {

SharedIconStyle::SharedIconStyle(const QString& key)
    : QProxyStyle(key) {}

QIcon SharedIconStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                    const QWidget* widget) const {
    // An option may carry anything the icon depends on (a state, a size): those are not kept.
    if (option) return QProxyStyle::standardIcon(standardIcon, option, widget);
    const Qt::LayoutDirection direction =
        widget ? widget->layoutDirection() : QGuiApplication::layoutDirection();
    const std::pair<int, int> key{int(standardIcon), int(direction)};
    if (auto it = m_icons.constFind(key); it != m_icons.constEnd()) return *it;
    QIcon icon = QProxyStyle::standardIcon(standardIcon, option, widget);
    m_icons.insert(key, icon);
    return icon;
}

void SharedIconStyle::polish(QApplication* application) {
    m_icons.clear();
    QProxyStyle::polish(application);
}

} // namespace framework
