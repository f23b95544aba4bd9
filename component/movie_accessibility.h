#pragma once
// The movie as assistive technologies see it through Qt's accessibility bridge (AT-SPI here):
// the player's window is an accessible object whose children are the movie's accessible objects
// (text fields, buttons, radio buttons, list rows, objects the scripts name). The window keeps
// one of these as a child object; after every step of the movie it describes the movie afresh,
// compares with what it showed before and reports focus moves, name, value and state changes,
// and objects coming and going.

#include "engine/display/accessibility.h"

#include <QObject>
#include <QRect>
#include <QString>
#include <functional>
#include <map>
#include <utility>
#include <vector>

class QAccessibleInterface;
class QWidget;

namespace control {

class MovieSession;

class MovieAccessibility final : public QObject {
public:
    // `window` is the player's window widget; this becomes its child. Installs, once per
    // process, the factory that gives such windows their accessible object.
    explicit MovieAccessibility(QWidget* window);
    ~MovieAccessibility() override;

    // The movie described, or none.
    void setSession(MovieSession* session);
    // Describes the movie again and reports what changed; cheap when no assistive technology
    // listens.
    void refresh();

    // --- for the accessible objects
    using Key = std::pair<const display::DisplayObject*, int>;
    struct Entry {
        display::AccessibleNode node; // children left empty: see `children`
        Key parent{nullptr, -1};      // none: the window
        std::vector<Key> children;
    };
    const Entry* find(const Key& key) const;
    const std::vector<Key>& topLevel() const;
    // The object holding the movie's focus; a null object when none does.
    Key focus() const;
    QAccessibleInterface* interfaceFor(const Key& key);
    QAccessibleInterface* windowInterface() const;
    QWidget* window() const;
    // Screen rectangle of stage pixels.
    QRect screenRect(const display::Rect& stage) const;
    void doDefaultAction(const Key& key);

private:
    void describe() const;
    void store(const std::vector<display::AccessibleNode>& nodes, const Key& parent,
               std::vector<Key>& keys) const;
    void report(const std::map<Key, Entry>& before, const Key& focusBefore);

    MovieSession* m_session = nullptr;
    // The latest description, taken when asked for while nobody listens (`m_stale`).
    mutable std::map<Key, Entry> m_entries;
    mutable std::vector<Key> m_topLevel;
    mutable Key m_focus{nullptr, -1};
    mutable bool m_stale = true;
    bool m_focusReportPending = false;
    std::map<Key, unsigned> m_interfaceIds; // registered with QAccessible
};

} // namespace control
