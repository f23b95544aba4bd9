/*
 * Publishes the objects inside a movie to Qt's accessibility bridge as a tree below the player's
 * window. MovieAccessibility turns the session's description into a map of entries by key, and the
 * interface classes look their answers up there on each call. A description is rebuilt lazily:
 * when it is marked stale, the next lookup runs describe(). While an assistive client is active,
 * refresh() describes the movie again and report() sends the differences as events. A key's
 * interface is made on first request, owned by QAccessible's registry, and deleted once the key
 * leaves the description or the MovieAccessibility is destroyed.
 */
#include "component/movie_accessibility.h"

#include "component/movie_session.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <mutex>

namespace control {

namespace {

namespace role = display::accessible_role;
namespace state = display::accessible_state;

// Both the constructor and accessibilityOf() use this name; it is the sole link from a widget to
// its MovieAccessibility.
const QString kObjectName = QStringLiteral("moviehost-movie-accessibility");

// Finds the MovieAccessibility by object name among the window's direct children. The downcast is
// unchecked, so no other direct child may carry that name. Null when the window is null or has
// none, which callers take as "no movie objects here".
MovieAccessibility* accessibilityOf(QWidget* window) {
    if (!window) return nullptr;
    return static_cast<MovieAccessibility*>(
        window->findChild<QObject*>(kObjectName, Qt::FindDirectChildrenOnly));
}

QAccessible::Role qtRole(int role) {
    switch (role) {
    case role::kText:
        return QAccessible::EditableText;
    case role::kStaticText:
        return QAccessible::StaticText;
    case role::kPushButton:
        return QAccessible::Button;
    case role::kCheckButton:
        return QAccessible::CheckBox;
    case role::kRadioButton:
        return QAccessible::RadioButton;
    case role::kList:
        return QAccessible::List;
    case role::kListItem:
        return QAccessible::ListItem;
    case role::kGrouping:
        return QAccessible::Grouping;
    default:
        // A role without a case here is announced as a picture rather than dropped from the tree.
        return QAccessible::Graphic;
    }
}

bool isText(int role) {
    return role == role::kText || role == role::kStaticText;
}

// Mixes state bits with facts that follow from the role: check and radio buttons are checkable
// even when unchecked, and static text is read-only whatever its bits say.
QAccessible::State qtState(const display::AccessibleNode& node) {
    QAccessible::State s;
    const std::uint32_t f = node.state;
    s.focused = (f & state::kFocused) != 0;
    s.focusable = (f & state::kFocusable) != 0;
    s.checked = (f & state::kChecked) != 0;
    s.checkable = node.role == role::kRadioButton || node.role == role::kCheckButton;
    s.selected = (f & state::kSelected) != 0;
    s.selectable = (f & state::kSelectable) != 0;
    s.passwordEdit = (f & state::kProtected) != 0;
    s.invisible = (f & state::kInvisible) != 0;
    s.disabled = (f & state::kUnavailable) != 0;
    s.readOnly = (f & state::kReadOnly) != 0 || node.role == role::kStaticText;
    // Reads the readOnly flag set on the line before, so the order matters. A text field with
    // kReadOnly gets readOnly = 1 and editable = 0; without it, readOnly = 0 and editable = 1.
    s.editable = node.role == role::kText && !s.readOnly;
    return s;
}

// One accessible object of the movie. It holds only its key: what it says is read from the
// window's latest description, so it never points into the engine.
class MovieObjectAccessible final : public QAccessibleInterface,
                                    public QAccessibleActionInterface,
                                    public QAccessibleTextInterface {
public:
    MovieObjectAccessible(MovieAccessibility* owner, MovieAccessibility::Key key)
        : m_owner(owner)
        , m_key(key) {}

    // Turns false once the key is missing from the latest description, so a client still holding
    // this interface learns that the object left.
    bool isValid() const override { return entry() != nullptr; }
    // No QObject stands behind a movie object, so the events sent for it are built from the
    // interface and its registered id.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        QWidget* w = m_owner ? m_owner->window() : nullptr;
        return w && w->window() ? w->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override {
        const auto* e = entry();
        if (!e) return nullptr;
        // A null object in the parent key marks a top-level entry, whose parent is the player
        // window itself.
        if (!e->parent.first) return m_owner->windowInterface();
        return m_owner->interfaceFor(e->parent);
    }
    QAccessibleInterface* child(int index) const override {
        const auto* e = entry();
        if (!e || index < 0 || index >= int(e->children.size())) return nullptr;
        return m_owner->interfaceFor(e->children[std::size_t(index)]);
    }
    int childCount() const override {
        const auto* e = entry();
        return e ? int(e->children.size()) : 0;
    }
    // Comparing pointers works because interfaceFor() returns the same registered interface for a
    // key each time. The search also creates interfaces for the siblings it passes.
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto* e = entry();
        if (!e || !child) return -1;
        for (std::size_t i = 0; i < e->children.size(); ++i)
            if (m_owner->interfaceFor(e->children[i]) == child) return int(i);
        return -1;
    }
    // Tests direct children in description order; where two overlap, the earlier one is returned.
    // Coordinates are in screen space, as rect() is.
    QAccessibleInterface* childAt(int x, int y) const override {
        for (int i = 0; i < childCount(); ++i)
            if (QAccessibleInterface* c = child(i); c && c->rect().contains(x, y)) return c;
        return nullptr;
    }
    QString text(QAccessible::Text t) const override {
        const auto* e = entry();
        if (!e) return {};
        switch (t) {
        case QAccessible::Name:
            return QString::fromStdString(e->node.name);
        case QAccessible::Description:
            return QString::fromStdString(e->node.description);
        case QAccessible::Value:
            return QString::fromStdString(e->node.value);
        case QAccessible::Accelerator:
            return QString::fromStdString(e->node.shortcut);
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        const auto* e = entry();
        return e ? m_owner->screenRect(e->node.bounds) : QRect();
    }
    QAccessible::Role role() const override {
        const auto* e = entry();
        return e ? qtRole(e->node.role) : QAccessible::NoRole;
    }
    QAccessible::State state() const override {
        const auto* e = entry();
        if (!e) {
            // An object that is gone reports the invalid state, not a default one that would look
            // like an ordinary enabled object.
            QAccessible::State gone;
            gone.invalid = true;
            return gone;
        }
        return qtState(e->node);
    }
    // Offers a capability only where the entry supports it: actions need a default action, text
    // needs a text role. Both casts yield this same object, so the caller gets nothing to free.
    void* interface_cast(QAccessible::InterfaceType type) override {
        const auto* e = entry();
        if (!e) return nullptr;
        if (type == QAccessible::ActionInterface && !e->node.defaultAction.empty())
            return static_cast<QAccessibleActionInterface*>(this);
        if (type == QAccessible::TextInterface && isText(e->node.role))
            return static_cast<QAccessibleTextInterface*>(this);
        return nullptr;
    }

    // QAccessibleActionInterface: the one default action, which does what a click does.
    QStringList actionNames() const override {
        const auto* e = entry();
        if (!e || e->node.defaultAction.empty()) return {};
        return {pressAction()};
    }
    QString localizedActionDescription(const QString& name) const override {
        const auto* e = entry();
        // The description shown for the standard press action is the movie's own wording for its
        // default action.
        return e && name == pressAction() ? QString::fromStdString(e->node.defaultAction)
                                          : QString();
    }
    void doAction(const QString& name) override {
        if (name == pressAction() && m_owner) m_owner->doDefaultAction(m_key);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    // QAccessibleTextInterface: the field's text as a whole (a password field's is empty).
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    // No caret is tracked, so it is reported at the end of the text.
    int cursorPosition() const override { return characterCount(); }
    void setCursorPosition(int) override {}
    // The end is exclusive, and a negative end means the rest of the text. With "hello", (1, 3)
    // becomes mid(1, 2) and gives "el", while (1, -1) gives "ello".
    QString text(int start, int end) const override {
        return content().mid(start, end < 0 ? -1 : end - start);
    }
    int characterCount() const override { return int(content().size()); }
    // Positions of single characters are not known here; each one answers with the rectangle of
    // the whole object.
    QRect characterRect(int) const override { return rect(); }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* start, int* end) const override {
        *start = *end = 0;
        return {};
    }

private:
    // Every answer goes through this lookup, which may trigger a new description. Null means the
    // owner was destroyed or the object left the movie, so callers must test it.
    const MovieAccessibility::Entry* entry() const {
        return m_owner ? m_owner->find(m_key) : nullptr;
    }
    QString content() const {
        const auto* e = entry();
        if (!e) return {};
        // An editable field carries its text in the value; static text carries it in the name.
        return QString::fromStdString(e->node.role == role::kText ? e->node.value : e->node.name);
    }

    // A QPointer, because a client may call in after the window and its MovieAccessibility are
    // gone; it then reads as null.
    QPointer<MovieAccessibility> m_owner;
    MovieAccessibility::Key m_key;
};

// The player's window: a client area named by the window, holding the movie's objects.
class PlayerAccessible final : public QAccessibleWidget {
public:
    explicit PlayerAccessible(QWidget* window)
        : QAccessibleWidget(window, QAccessible::Client, QStringLiteral("Movie")) {}

    int childCount() const override {
        // Looked up on each call instead of stored, so the window reports no children once the
        // MovieAccessibility is gone.
        auto* owner = accessibilityOf(widget());
        return owner ? int(owner->topLevel().size()) : 0;
    }
    QAccessibleInterface* child(int index) const override {
        auto* owner = accessibilityOf(widget());
        if (!owner || index < 0 || index >= int(owner->topLevel().size())) return nullptr;
        return owner->interfaceFor(owner->topLevel()[std::size_t(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (int i = 0; i < childCount(); ++i)
            if (this->child(i) == child) return i;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        for (int i = 0; i < childCount(); ++i)
            if (QAccessibleInterface* c = child(i); c && c->rect().contains(x, y)) return c;
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        auto* owner = accessibilityOf(widget());
        // The movie keeps its own focused object even while another window has the keyboard; it
        // counts as the focus child only when this widget has it.
        if (!owner || !widget()->hasFocus() || !owner->focus().first) return nullptr;
        return owner->interfaceFor(owner->focus());
    }
    QString text(QAccessible::Text t) const override {
        // A name set by the host on the widget wins over this fallback.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return QStringLiteral("Movie");
        return QAccessibleWidget::text(t);
    }
};

// Qt asks installed factories about objects of every kind. Returning null for a widget without a
// MovieAccessibility child leaves it to the other factories.
QAccessibleInterface* playerFactory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || !accessibilityOf(widget)) return nullptr;
    return new PlayerAccessible(widget);
}

} // namespace

// Parented to the window, which therefore owns it. The name must be set before Qt asks for the
// window's interface, as playerFactory finds this object by it.
MovieAccessibility::MovieAccessibility(QWidget* window)
    : QObject(window) {
    setObjectName(kObjectName);
    static std::once_flag installed;
    // Qt's factory list is shared by the whole process, so one installation serves all player
    // windows.
    std::call_once(installed, [] { QAccessible::installFactory(playerFactory); });
}

MovieAccessibility::~MovieAccessibility() {
    // The registry owns the interfaces and would keep them after this object, so each is deleted
    // by its id.
    for (const auto& [key, id] : m_interfaceIds)
        QAccessible::deleteAccessibleInterface(id);
}

QWidget* MovieAccessibility::window() const {
    return static_cast<QWidget*>(parent());
}

QAccessibleInterface* MovieAccessibility::windowInterface() const {
    return QAccessible::queryAccessibleInterface(window());
}

// Rebuilds entries, top-level keys and focus from the session. {nullptr, -1} stands for "no
// object", both as the parent of top-level entries and as an empty focus. Without a session
// everything ends up empty.
void MovieAccessibility::describe() const {
    m_entries.clear();
    m_topLevel.clear();
    m_focus = {nullptr, -1};
    m_stale = false;
    if (m_session) store(m_session->accessibility(), {nullptr, -1}, m_topLevel);
}

// The returned pointer reaches into m_entries and lasts until the next describe() clears the map,
// so it must not be kept across a refresh.
const MovieAccessibility::Entry* MovieAccessibility::find(const Key& key) const {
    if (m_stale) describe();
    auto it = m_entries.find(key);
    return it == m_entries.end() ? nullptr : &it->second;
}

const std::vector<MovieAccessibility::Key>& MovieAccessibility::topLevel() const {
    if (m_stale) describe();
    return m_topLevel;
}

MovieAccessibility::Key MovieAccessibility::focus() const {
    if (m_stale) describe();
    return m_focus;
}

// Gives one interface per key: the registered one if the key has an id, otherwise a new one. Null
// for a key not in the description, so no interface is created for an object that left.
QAccessibleInterface* MovieAccessibility::interfaceFor(const Key& key) {
    if (!find(key)) return nullptr;
    if (auto it = m_interfaceIds.find(key); it != m_interfaceIds.end())
        return QAccessible::accessibleInterface(it->second);
    auto* created = new MovieObjectAccessible(this, key); // owned by QAccessible's registry
    m_interfaceIds[key] = QAccessible::registerAccessibleInterface(created);
    return created;
}

QRect MovieAccessibility::screenRect(const display::Rect& stage) const {
    if (!m_session) return {};
    // The session maps stage coordinates to the window at its current size; the result is then
    // moved to global coordinates. An empty mapping yields an empty rectangle.
    const QRectF view = m_session->toView(stage, QSizeF(window()->size()));
    if (view.isEmpty()) return {};
    return QRect(window()->mapToGlobal(view.topLeft().toPoint()), view.size().toSize());
}

void MovieAccessibility::doDefaultAction(const Key& key) {
    if (!m_session || !find(key)) return;
    // The window is repainted and the description compared again only if the session reports that
    // the action was carried out.
    if (m_session->accessibleDefaultAction(key.first, key.second)) {
        window()->update();
        refresh();
    }
}

void MovieAccessibility::setSession(MovieSession* session) {
    m_session = session;
    // Refreshing at once lets a listening client hear the old movie's objects go and the new ones
    // arrive. With a null session the new description is empty, so all interfaces are dropped.
    refresh();
}

// Walks the node tree depth first, flattening it into m_entries while `keys` collects the direct
// children's keys in order.
void MovieAccessibility::store(const std::vector<display::AccessibleNode>& nodes, const Key& parent,
                               std::vector<Key>& keys) const {
    for (const display::AccessibleNode& node : nodes) {
        const Key key{node.object, node.part};
        // The first occurrence wins; a repeated key is skipped together with its subtree.
        if (m_entries.count(key)) continue; // one object is one accessible object
        keys.push_back(key);
        Entry& entry = m_entries[key];
        entry.parent = parent;
        entry.node = node;
        // The tree lives on in the key lists, so the copied node need not hold its whole subtree
        // again.
        entry.node.children.clear();
        // If several nodes carry the focus bit, the last one visited wins, so a focused child
        // takes precedence over its focused parent.
        if (node.state & state::kFocused) m_focus = key;
        std::vector<Key> children;
        store(node.children, key, children);
        m_entries[key].children = std::move(children);
    }
}

void MovieAccessibility::refresh() {
    const bool active = QAccessible::isActive();
    if (m_session) m_session->setAccessibilityActive(active);
    // With interfaces still registered the comparison runs even when no client is active, so that
    // those of vanished objects are removed.
    if (!active && m_interfaceIds.empty()) {
        // Nobody listens: nothing to report, and the movie is described only when asked.
        m_stale = true;
        return;
    }
    if (m_stale) describe(); // what the bridge last saw
    // The old entries move out because describe() clears and refills m_entries; report() needs
    // both sets.
    std::map<Key, Entry> before = std::move(m_entries);
    const Key focusBefore = m_focus;
    describe();
    report(before, focusBefore);
}

// Compares the old description with the current one. It relies on describe() having just cleared
// m_stale: a lookup through interfaceFor() would otherwise rebuild the map while the loop below
// walks it.
void MovieAccessibility::report(const std::map<Key, Entry>& before, const Key& focusBefore) {
    // Objects that left: their interfaces go, after the bridge heard of it.
    for (auto it = m_interfaceIds.begin(); it != m_interfaceIds.end();) {
        if (m_entries.count(it->first)) {
            ++it;
            continue;
        }
        if (QAccessibleInterface* gone = QAccessible::accessibleInterface(it->second)) {
            QAccessibleEvent event(gone, QAccessible::ObjectDestroyed);
            QAccessible::updateAccessibility(&event);
        }
        QAccessible::deleteAccessibleInterface(it->second);
        it = m_interfaceIds.erase(it);
    }
    bool structureChanged = false;
    for (const auto& [key, now] : m_entries) {
        auto old = before.find(key);
        if (old == before.end()) {
            // A new object gets its interface here, since the event needs one to refer to.
            QAccessibleEvent event(interfaceFor(key), QAccessible::ObjectCreated);
            QAccessible::updateAccessibility(&event);
            structureChanged = true;
            continue;
        }
        const display::AccessibleNode& was = old->second.node;
        // Only objects someone asked for have interfaces; the others have nothing to update.
        if (!m_interfaceIds.count(key)) continue;
        QAccessibleInterface* iface = interfaceFor(key);
        if (was.name != now.node.name) {
            QAccessibleEvent event(iface, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&event);
        }
        if (was.description != now.node.description) {
            QAccessibleEvent event(iface, QAccessible::DescriptionChanged);
            QAccessible::updateAccessibility(&event);
        }
        if (was.value != now.node.value) {
            if (now.node.role == role::kText) {
                // The change is told as a whole replacement from position 0: "ab" to "abc" is "ab"
                // removed and "abc" inserted.
                QAccessibleTextUpdateEvent event(iface, 0, QString::fromStdString(was.value),
                                                 QString::fromStdString(now.node.value));
                QAccessible::updateAccessibility(&event);
            }
            QAccessibleValueChangeEvent event(iface, QString::fromStdString(now.node.value));
            QAccessible::updateAccessibility(&event);
        }
        // XOR leaves the bits that differ. Checked and focused before, only focused now, leaves
        // kChecked, so the event flags `checked`. If focus alone differs, the mask gives 0 and no
        // state event is sent; focus has its own report below.
        const std::uint32_t changed = was.state ^ now.node.state;
        if (changed & ~state::kFocused) {
            QAccessible::State flags;
            flags.checked = (changed & state::kChecked) != 0;
            flags.selected = (changed & state::kSelected) != 0;
            flags.invisible = (changed & state::kInvisible) != 0;
            flags.disabled = (changed & state::kUnavailable) != 0;
            flags.focusable = (changed & state::kFocusable) != 0;
            QAccessibleStateChangeEvent event(iface, flags);
            QAccessible::updateAccessibility(&event);
        }
    }
    // One reorder event on the window covers all objects created in this pass.
    if (structureChanged && QAccessible::isActive()) {
        QAccessibleEvent event(windowInterface(), QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&event);
    }
    // The focus inside the movie moved: a reader follows it while the window has the keyboard.
    // Reported once the event at hand is done: when the window itself just took the keyboard,
    // the toolkit announces the window after this, and the reader must end on the object.
    if (m_focus != focusBefore && m_focus.first && !m_focusReportPending) {
        // Further focus moves before the timer fires add no second report; the callback reads the
        // focus as it is by then.
        m_focusReportPending = true;
        QTimer::singleShot(0, this, [this] {
            m_focusReportPending = false;
            // Checked again because the object may have gone, or the window lost the keyboard,
            // since the timer was set.
            if (!focus().first || !window()->hasFocus()) return;
            if (QAccessibleInterface* focused = interfaceFor(focus())) {
                QAccessibleEvent event(focused, QAccessible::Focus);
                QAccessible::updateAccessibility(&event);
            }
        });
    }
}

} // namespace control
