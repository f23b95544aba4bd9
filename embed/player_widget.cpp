/*
 * Wraps the registered player component in a Qt widget. Host creates the component, activates it
 * inside the widget and holds its interfaces; Site is the object the component calls back, and it
 * turns events into the widget's signals. Calls on the widget go through Host to the player. When
 * there is no player, or a read from it fails, results fall back to an empty text, false or a
 * fixed number. A failed start leaves the player pointer null and an error text behind, and the
 * methods test that pointer before using it.
 */
#include "embed/player_widget.h"

#include "controldata/control_data.h"
#include "controldata/extent.h"
#include "controldata/reader.h"
#include "controldata/writer.h"
#include "platform/apartment.h"
#include "platform/connection_point.h"
#include "platform/ole_object.h"
#include "platform/player_interface.h"
#include "platform/registry.h"
#include "platform/stream.h"
#include "platform/window.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>
#include <algorithm>
#include <string_view>

namespace moviehost {

using namespace platform;

// The settings the widget publishes as Qt properties: the player's name of each, its getter and
// its setter. The header spells the properties out (moc reads no lists); the checks below hold
// this list to the player's own, row for row.
#define WIDGET_SETTINGS(TEXT, FLAG)                                                                \
    TEXT(FlashVars, flashVars, setFlashVars)                                                       \
    TEXT(Movie, movie, setMovie)                                                                   \
    TEXT(WMode, wmode, setWmode)                                                                   \
    FLAG(Playing, playing, setPlaying)                                                             \
    FLAG(Loop, loop, setLoop)                                                                      \
    TEXT(Quality2, quality2, setQuality2)                                                          \
    TEXT(SAlign, salign, setSalign)                                                                \
    FLAG(Menu, menu, setMenu)                                                                      \
    TEXT(Base, base, setBase)                                                                      \
    TEXT(AllowScriptAccess, allowScriptAccess, setAllowScriptAccess)                               \
    TEXT(Scale, scale, setScale)                                                                   \
    FLAG(DeviceFont, deviceFont, setDeviceFont)                                                    \
    FLAG(EmbedMovie, embedMovie, setEmbedMovie)                                                    \
    TEXT(BGColor, bgColor, setBgColor)                                                             \
    TEXT(SWRemote, swRemote, setSwRemote)                                                          \
    TEXT(MovieData, movieData, setMovieData)                                                       \
    FLAG(SeamlessTabbing, seamlessTabbing, setSeamlessTabbing)

namespace {

// Every text and flag row of the player's list is a property here, named by the row's member, in
// the list's order. (The interface-pointer row is not: its values belong to the component-object
// layer, which the widget keeps to itself.)
#define LISTED_NAME(Name, ...) std::string_view(#Name),
#define LISTED_MEMBER(Name, id, member, ...) std::string_view(#member),
#define PUBLISHED_NAME(Name, getter, setter) std::string_view(#Name),
#define PUBLISHED_GETTER(Name, getter, setter) std::string_view(#getter),
// The names become text at compile time, so the lists can be compared below without running
// anything. The COPY and OBJECT rows, MovieCopy and InlineData, are left out because the widget
// has no property for them.
constexpr std::string_view kListedNames[] = {
    PLAYER_SETTINGS(LISTED_NAME, LISTED_NAME, PLAYER_SETTING_SKIP, PLAYER_SETTING_SKIP)};
constexpr std::string_view kListedMembers[] = {
    PLAYER_SETTINGS(LISTED_MEMBER, LISTED_MEMBER, PLAYER_SETTING_SKIP, PLAYER_SETTING_SKIP)};
constexpr std::string_view kPublishedNames[] = {WIDGET_SETTINGS(PUBLISHED_NAME, PUBLISHED_NAME)};
constexpr std::string_view kPublishedGetters[] = {
    WIDGET_SETTINGS(PUBLISHED_GETTER, PUBLISHED_GETTER)};
// The comparison covers length, order and content, so a text or flag setting added to one list
// alone stops the build.
static_assert(std::ranges::equal(kListedNames, kPublishedNames),
              "the widget's settings differ from controldata/player_settings_list.h");
static_assert(std::ranges::equal(kListedMembers, kPublishedGetters),
              "a widget property is not named after its setting's member");
#undef LISTED_NAME
#undef LISTED_MEMBER
#undef PUBLISHED_NAME
#undef PUBLISHED_GETTER

std::u16string wide(const QString& text) {
    return text.toStdU16String();
}

int screenPixelsPerInch(const QWidget* widget) {
    const QScreen* screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInchX()) : 96;
}

// What the component talks back to: its event sink (called by dispatch identifier) and its
// control site. The component may keep it past the widget, so it forgets the widget when the
// widget goes.
class Site final : public IDispatch, public IOleControlSite {
public:
    explicit Site(PlayerWidget* widget)
        : m_widget(widget) {}

    // From here on events are swallowed with success and focus requests are refused, while the
    // component may still hold its references.
    void detach() { m_widget = nullptr; }

    Status queryInterface(const Guid& iid, void** object) override {
        if (!object) return E_POINTER;
        // COM identity needs one fixed IUnknown pointer per object, so the IDispatch base stands
        // for it even when the query comes through the other interface.
        if (iid == IUnknown::iid || iid == IDispatch::iid || iid == DIID_IShockwaveFlashEvents)
            *object = static_cast<IDispatch*>(this);
        else if (iid == IOleControlSite::iid)
            *object = static_cast<IOleControlSite*>(this);
        else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        m_refs.add();
        return S_OK;
    }
    std::uint32_t addRef() override { return m_refs.add(); }
    std::uint32_t release() override {
        // The count is copied out first, since m_refs is gone once the object is deleted.
        const std::uint32_t left = m_refs.drop();
        if (left == 0) delete this;
        return left;
    }

    Status invoke(DispId member, InvokeKind, std::span<const Variant> arguments,
                  Variant*, ExceptionInfo*) override {
        if (!m_widget) return S_OK;
        // A missing argument, or one with no text form, gives a null QString, so a short argument
        // list still raises the signal.
        auto text = [&](std::size_t at) {
            const auto value = at < arguments.size() ? arguments[at].toString() : std::nullopt;
            return value ? QString::fromStdU16String(*value) : QString();
        };
        auto number = [&] { return arguments.empty() ? 0 : arguments[0].toInt32().value_or(0); };
        switch (member) {
        case flash_dispid::FSCommand:
            Q_EMIT m_widget->fsCommand(text(0), text(1));
            break;
        case flash_dispid::OnReadyStateChange:
            Q_EMIT m_widget->readyStateChanged(number());
            break;
        case flash_dispid::OnProgress:
            Q_EMIT m_widget->progress(number());
            break;
        default:
            break;
        }
        return S_OK;
    }

    Status onFocus(bool) override { return S_OK; }
    // Tab past the movie's last object goes on to the widget after this one (and Shift-Tab to
    // the one before), skipping the player's own window inside it.
    Status moveFocusOut(bool forward) override {
        if (!m_widget) return E_NOTIMPL;
        // When the player's window is the focus proxy the walk starts from it, since that is the
        // widget that takes the focus. The focus chain is a ring, so coming back to this start
        // ends the walk.
        QWidget* start = m_widget->focusProxy() ? m_widget->focusProxy() : m_widget;
        auto step = [forward](QWidget* w) {
            return forward ? w->nextInFocusChain() : w->previousInFocusChain();
        };
        for (QWidget* next = step(start); next && next != start; next = step(next)) {
            if (next == m_widget || m_widget->isAncestorOf(next)) continue;
            if (next->isVisible() && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus)) {
                next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                return S_OK;
            }
        }
        // No other widget could take the focus, so it stays where it is and the request still
        // counts as handled.
        return S_OK;
    }

private:
    // Private, so the object can be ended only through release() and not by an outside delete or
    // as a local variable.
    ~Site() = default;

    RefCount m_refs;
    PlayerWidget* m_widget;
};

} // namespace

// The component and the widget's ties to it, made as a control host makes them: created by
// class identifier through the registry, started new through stream persistence, its events
// connected through its connection point, and activated in place inside the widget.
class PlayerWidget::Host {
public:
    // The order matters: apartment, object, interfaces, fresh state, site, events, size, window.
    // An early return leaves the later members empty, and the destructor tests what was reached
    // before undoing it.
    explicit Host(PlayerWidget* widget) {
        const Status apartment = initializeApartment();
        if (failed(apartment)) {
            fail(QStringLiteral("the player can only be used on the thread that first used it"));
            return;
        }
        // Set only after success, so the destructor closes the apartment just when this object
        // opened it.
        m_apartmentOpen = true;

        const Status created = createInstance(CLSID_ShockwaveFlash, m_object);
        // A success status with a null object counts as a failure too. The explanation drawn from
        // the class identifier is preferred, and the bare status text is used when there is none.
        if (failed(created) || !m_object) {
            const std::string why = explainCreationFailure(CLSID_ShockwaveFlash, created);
            fail(QString::fromStdString(why.empty() ? statusText(created) : why));
            return;
        }
        player = m_object.as<IShockwaveFlash>();
        m_oleObject = m_object.as<IOleObject>();
        const auto persistence = m_object.as<IPersistStreamInit>();
        if (!player || !m_oleObject || !persistence) {
            fail(QStringLiteral("the registered component is not a movie player"));
            return;
        }
        // COM's stream persistence wants an object initialised before other use; here that means a
        // new state and not a loaded one.
        if (const Status started = persistence->initNew(); failed(started)) {
            fail(QString::fromStdString(statusText(started)));
            return;
        }

        m_site = new Site(widget); // the widget's own reference, released in the destructor
        m_oleObject->setClientSite(m_site);
        if (const auto container = m_object.as<IConnectionPointContainer>()) {
            ComPtr<IConnectionPoint> point;
            std::uint32_t cookie = 0;
            // Events are optional: without a connection the player still starts, but Site gets
            // none to pass on. The point and cookie are kept only after advise() succeeds, so the
            // destructor does not undo a connection that was never made.
            if (succeeded(
                    container->findConnectionPoint(DIID_IShockwaveFlashEvents, point.put())) &&
                point && succeeded(point->advise(static_cast<IDispatch*>(m_site), &cookie))) {
                m_eventPoint = point;
                m_eventCookie = cookie;
            }
        }
        // The size goes in before activation, so the component has its extent by the time its
        // window is made.
        passExtent(widget);
        const RECT position{0, 0, widget->width(), widget->height()};
        HWND window = nullptr;
        // A window that is reported as null counts as a failure as well. After fail() the player
        // is cleared, but the object and the site stay until the destructor runs.
        if (failed(m_oleObject->activateInPlace(handleOf(widget), position)) ||
            failed(m_oleObject->getWindow(&window)) || !window) {
            fail(QStringLiteral("the player's window could not be made"));
            return;
        }
        // When the window belongs to a Qt widget, focus given to this widget passes on to the
        // player, so keys can reach the movie.
        if (QWidget* playerWindow = widgetOf(window)) widget->setFocusProxy(playerWindow);
    }

    ~Host() {
        // The event connection goes first, so the sink is disconnected before the object starts
        // closing.
        if (m_eventPoint && m_eventCookie) m_eventPoint->unadvise(m_eventCookie);
        if (m_oleObject) m_oleObject->close();
        if (m_site) {
            // The component may still hold Site, so it is cut off from the widget before this
            // reference is dropped. The release may delete it, and m_site is not used again.
            m_site->detach();
            m_site->release();
        }
        // These are let go by hand because member destructors run after this body, which would be
        // after the apartment is closed.
        m_eventPoint.reset();
        player.reset();
        m_oleObject.reset();
        m_object.reset();
        if (m_apartmentOpen) uninitializeApartment();
    }

    void passExtent(const QWidget* widget) {
        if (!m_oleObject) return;
        const int pixelsPerInch = screenPixelsPerInch(widget);
        m_oleObject->setExtent({controldata::pixelsToHimetric(widget->width(), pixelsPerInch),
                                controldata::pixelsToHimetric(widget->height(), pixelsPerInch)});
    }

    void resized(const QWidget* widget) {
        if (!m_oleObject) return;
        passExtent(widget);
        // The extent above is in HIMETRIC units, while this rectangle is in pixels relative to the
        // widget. They describe the same size and have to change together.
        m_oleObject->setObjectRects({0, 0, widget->width(), widget->height()});
    }

    // The movie's bytes as a settings block carries them, with every other setting as it is now:
    // loading that block shows the movie and changes nothing else.
    bool loadData(const QByteArray& movie) {
        const auto persistence = m_object.as<IPersistStreamInit>();
        if (!persistence) return false;
        // The current state goes out and comes back in the block format, so readBlock() must
        // accept what the component saves. A failure at any step before load() leaves the player
        // without a new state to take in.
        const auto current = createMemoryStream();
        if (failed(persistence->save(current.get(), false))) return false;
        const std::vector<std::uint8_t> saved = memoryStreamBytes(current.get());
        auto block = controldata::readBlock(saved.data(), saved.size());
        if (!block) return false;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(movie.constData());
        // Making movie present switches the written signature from "gUfU" to "fUfU"; if a movie
        // was carried already, its bytes are replaced.
        block->movie.emplace(bytes, bytes + movie.size());
        // The file named before is not what shows now.
        block->value(controldata::Setting::Movie) = controldata::TypedValue::string(u"");
        // The second copy is a slot of its own and would otherwise keep the old path.
        block->value(controldata::Setting::MovieCopy) = controldata::TypedValue::string(u"");
        const auto stream = createMemoryStream(controldata::writeBlock(*block));
        return succeeded(persistence->load(stream.get()));
    }

    // Takes the getter as a member pointer, so one body serves the text settings. A failure gives
    // a null QString, which a caller cannot tell from an unset text by isEmpty().
    QString text(Status (IShockwaveFlash::*get)(std::u16string*)) const {
        std::u16string value;
        if (!player || failed((player.get()->*get)(&value))) return {};
        return QString::fromStdU16String(value);
    }
    bool flag(Status (IShockwaveFlash::*get)(bool*)) const {
        bool value = false;
        return player && succeeded((player.get()->*get)(&value)) && value;
    }
    // On failure it returns none and not value, which the getter may have written to before it
    // failed.
    std::int32_t number(Status (IShockwaveFlash::*get)(std::int32_t*), std::int32_t none) const {
        std::int32_t value = none;
        if (!player || failed((player.get()->*get)(&value))) return none;
        return value;
    }
    // A read by path: a null text and *ok false when it fails.
    template <class Call> QString read(bool* ok, Call&& call) const {
        std::u16string value;
        // The call runs only when there is a player, so it can be handed a reference. Unlike
        // text(), this lets a caller tell a failed read from an empty result, and ok may be null
        // when that does not matter.
        const bool found = player && succeeded(call(*player, value));
        if (ok) *ok = found;
        return found ? QString::fromStdU16String(value) : QString();
    }

    const QString& error() const { return m_error; }

    ComPtr<IShockwaveFlash> player; // null when the player is not available

private:
    // The widget's methods take a null player as the sign that none is available, so clearing it
    // here turns them off together. The other interfaces are kept for the destructor to close.
    void fail(const QString& why) {
        m_error = why;
        player.reset();
        // Whoever installed the program reads standard error: say where the registry was looked
        // for, as the moviehost programs do.
        qWarning("%s: %s", qUtf8Printable(QCoreApplication::applicationName()),
                 qUtf8Printable(why));
    }

    bool m_apartmentOpen = false;
    ComPtr<IUnknown> m_object;
    ComPtr<IOleObject> m_oleObject;
    // Owns one reference by hand, next to those the component takes.
    Site* m_site = nullptr;
    ComPtr<IConnectionPoint> m_eventPoint;
    std::uint32_t m_eventCookie = 0;
    QString m_error;
};

PlayerWidget::PlayerWidget(QWidget* parent)
    : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // The whole start-up runs inside this call, before a caller could connect to a signal, so a
    // failure is kept for errorString(). Host exists afterwards even when the player does not,
    // which is why the methods use m_host untested.
    m_host = std::make_unique<Host>(this);
}

// Placed where Host is a complete type, which deleting it needs. Members are destroyed before the
// QWidget base, so the player is closed while that part of the widget still exists.
PlayerWidget::~PlayerWidget() = default;

bool PlayerWidget::isPlayerAvailable() const {
    return m_host->player != nullptr;
}

QString PlayerWidget::errorString() const {
    return m_host->error();
}

bool PlayerWidget::loadFile(const QString& path) {
    const QFileInfo file(path);
    // A folder, a missing file or one that cannot be read is turned down here, before the player
    // is given a new path.
    if (!m_host->player || !file.isFile() || !file.isReadable()) return false;
    // A relative path is resolved against the process's current directory now, so the player does
    // not depend on that directory later.
    return succeeded(m_host->player->put_Movie(wide(file.absoluteFilePath())));
}

bool PlayerWidget::loadData(const QByteArray& movie) {
    // The player test has to come first, because Host::loadData() uses the component object
    // without testing it.
    return m_host->player && m_host->loadData(movie);
}

int PlayerWidget::readyState() const {
    return m_host->number(&IShockwaveFlash::get_ReadyState, Loading);
}
int PlayerWidget::totalFrames() const {
    return m_host->number(&IShockwaveFlash::get_TotalFrames, 0);
}
int PlayerWidget::currentFrame() const {
    // -1 marks a failed read, where totalFrames() and percentLoaded() give 0.
    return m_host->number(&IShockwaveFlash::CurrentFrame, -1);
}
int PlayerWidget::percentLoaded() const {
    return m_host->number(&IShockwaveFlash::PercentLoaded, 0);
}

bool PlayerWidget::setVariable(const QString& name, const QString& value) {
    return m_host->player && succeeded(m_host->player->SetVariable(wide(name), wide(value)));
}

QString PlayerWidget::getVariable(const QString& name, bool* ok) const {
    return m_host->read(ok, [&](IShockwaveFlash& player, std::u16string& value) {
        return player.GetVariable(wide(name), &value);
    });
}

bool PlayerWidget::setProperty(const QString& target, int property, const QString& value) {
    // False covers both a missing player and a call the player refused.
    return m_host->player &&
           succeeded(m_host->player->TSetProperty(wide(target), property, wide(value)));
}

QString PlayerWidget::getProperty(const QString& target, int property, bool* ok) const {
    return m_host->read(ok, [&](IShockwaveFlash& player, std::u16string& value) {
        return player.TGetProperty(wide(target), property, &value);
    });
}

bool PlayerWidget::callFrame(const QString& target, int frame) {
    return m_host->player && succeeded(m_host->player->TCallFrame(wide(target), frame));
}

bool PlayerWidget::callLabel(const QString& target, const QString& label) {
    return m_host->player && succeeded(m_host->player->TCallLabel(wide(target), wide(label)));
}

void PlayerWidget::play() {
    // Without a player this does nothing, and the outcome of the call is not reported; gotoFrame()
    // does report it.
    if (m_host->player) m_host->player->Play();
}

void PlayerWidget::stop() {
    if (m_host->player) m_host->player->Stop();
}

void PlayerWidget::rewind() {
    if (m_host->player) m_host->player->Rewind();
}

bool PlayerWidget::gotoFrame(int frame) {
    return m_host->player && succeeded(m_host->player->GotoFrame(frame));
}

// The settings' accessors, each through the player's own get_ and put_.
#define TEXT_ACCESSORS(Name, getter, setter)                                                       \
    QString PlayerWidget::getter() const {                                                         \
        return m_host->text(&IShockwaveFlash::get_##Name);                                         \
    }                                                                                              \
    void PlayerWidget::setter(const QString& value) {                                              \
        if (m_host->player) m_host->player->put_##Name(wide(value));                               \
    }
#define FLAG_ACCESSORS(Name, getter, setter)                                                       \
    bool PlayerWidget::getter() const {                                                            \
        return m_host->flag(&IShockwaveFlash::get_##Name);                                         \
    }                                                                                              \
    void PlayerWidget::setter(bool value) {                                                        \
        if (m_host->player) m_host->player->put_##Name(value);                                     \
    }
// The Scale row, for example, becomes scale(), which calls get_Scale, and setScale(), which calls
// put_Scale. Setters report nothing, so a caller that needs to know whether a value was taken has
// to read it back.
WIDGET_SETTINGS(TEXT_ACCESSORS, FLAG_ACCESSORS)
#undef TEXT_ACCESSORS
#undef FLAG_ACCESSORS
#undef WIDGET_SETTINGS

void PlayerWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // This also runs after a failed start; Host::resized() then returns early if there is no OLE
    // object to tell.
    m_host->resized(this);
}

} // namespace moviehost
