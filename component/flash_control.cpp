/*
 * Carries out a host's property, method, persistence and embedding calls on one movie session and
 * one in-place window, and reports the movie's requests back as events. Setters write the settings
 * first; viewSettings then combines them with the window's size or the extent, and with zoom and
 * pan, into the view a session gets. A movie opens through a MovieOpening and becomes the session
 * in finishPendingLoad, which runs from the opening's callback or earlier, from a call that needs
 * the movie. While the slow-script question is open, calls that run, step or replace the movie are
 * refused, and a finished load waits for the answer.
 */
#include "component/flash_control.h"

#include "component/control_window.h"
#include "component/movie_file.h"
#include "component/script_access.h"
#include "controldata/reader.h"
#include "controldata/writer.h"
#include "engine/display/host_calls.h"
#include "engine/display/input.h"

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace control {

using namespace platform;

namespace {

// A settings block carries at most one movie; anything beyond this is not a block of ours.
constexpr std::size_t kMaxBlockSize = kMaxMovieFileSize + 64 * 1024;

std::string utf8(std::u16string_view text) {
    return utf8FromUtf16(std::u16string(text));
}

// Takes exactly six hex digits after at most one '#', so "#FF8000" gives 0xFF8000 with red in the
// top byte, the order in which the session splits it. Other text, the empty one included, gives
// nullopt, and the view then carries no background colour of its own.
std::optional<std::uint32_t> parseColour(const std::u16string& text) {
    std::string hex = utf8(text);
    if (!hex.empty() && hex.front() == '#') hex.erase(0, 1);
    if (hex.size() != 6) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : hex) {
        // The cast matters because bytes of non-ASCII text can be negative as char, and isdigit is
        // undefined for those.
        int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                    : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                    : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                                                                : -1;
        if (digit < 0) return std::nullopt;
        // Each digit moves the earlier ones up four bits: "1A" goes 1, then 1 * 16 + 10 = 26. Six
        // digits fill 24 bits, so the value cannot overflow.
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    return value;
}

// Reads until a chunk comes back short, which is taken as the end. A stream of exactly 64 KB
// therefore needs a second read that returns 0. The size is checked after each append, so the
// vector can pass the limit by at most one chunk before the read is given up.
Status readWholeStream(IStream* stream, std::vector<std::uint8_t>& bytes) {
    std::uint8_t chunk[64 * 1024];
    for (;;) {
        std::uint32_t read = 0;
        Status status = stream->read(chunk, sizeof chunk, &read);
        // The stream's own error code is replaced by one read fault. The bytes read so far stay in
        // the vector, so the caller must not use them after a failure.
        if (failed(status)) return STG_E_READFAULT;
        bytes.insert(bytes.end(), chunk, chunk + read);
        if (bytes.size() > kMaxBlockSize) return E_FAIL;
        if (read < sizeof chunk) return S_OK;
    }
}

// The null check that the generated getters rely on. Nothing is written when there is nowhere to
// write to.
template <class T> Status copyOut(const T& from, T* to) {
    if (!to) return E_POINTER;
    *to = from;
    return S_OK;
}

// Moves the focus on to the host's next (or previous) control, as Tab does between widgets.
void moveHostFocus(HWND window, bool forward) {
    QWidget* widget = widgetOf(window);
    if (!widget) return;
    auto step = [forward](QWidget* w) {
        return forward ? w->nextInFocusChain() : w->previousInFocusChain();
    };
    // Qt's focus chain is a ring, so the walk ends on coming back to the starting widget. If
    // nothing else accepts Tab, the focus stays where it is. The policy is tested as a bit because
    // StrongFocus contains TabFocus too.
    for (QWidget* next = step(widget); next && next != widget; next = step(next)) {
        if (next->isVisible() && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus)) {
            next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

} // namespace

ComPtr<FlashControl> FlashControl::create(SessionOpener openSession) {
    return ComPtr<FlashControl>::adopt(new FlashControl(std::move(openSession)));
}

FlashControl::FlashControl(SessionOpener openSession)
    : m_openSession(std::move(openSession))
    , m_events(EventConnectionPoint::create(DIID_IShockwaveFlashEvents)) {}

FlashControl::~FlashControl() {
    // First, while the context of its word is still here.
    m_opening.reset();
    // The window holds a bare pointer to the session and steps it on a timer, so it has to go
    // first.
    m_window.reset();
    m_session.reset();
}

// --- IUnknown ---

Status FlashControl::queryInterface(const Guid& iid, void** object) {
    // Each cast picks the base whose address the caller will use; a plain cast of this to void*
    // would give the wrong table for some interfaces. IUnknown is answered through IShockwaveFlash
    // every time, so comparing IUnknown pointers identifies the object.
    if (!object) return E_POINTER;
    void* found = nullptr;
    if (iid == IUnknown::iid || iid == IDispatch::iid || iid == IShockwaveFlash::iid)
        found = static_cast<IShockwaveFlash*>(this);
    else if (iid == IPersistStreamInit::iid)
        found = static_cast<IPersistStreamInit*>(this);
    else if (iid == IOleObject::iid)
        found = static_cast<IOleObject*>(this);
    else if (iid == IConnectionPointContainer::iid)
        found = static_cast<IConnectionPointContainer*>(this);
    *object = found;
    // The out pointer has been written by now, so an unknown interface leaves null in it. The
    // reference is added only on success and belongs to the caller.
    if (!found) return E_NOINTERFACE;
    addRef();
    return S_OK;
}

std::uint32_t FlashControl::addRef() {
    return m_refs.add();
}

std::uint32_t FlashControl::release() {
    // The count is kept in a local because no member may be read once the object has deleted
    // itself.
    std::uint32_t left = m_refs.drop();
    if (left == 0) delete this;
    return left;
}

Status FlashControl::invoke(DispId member, InvokeKind kind, std::span<const Variant> arguments,
                            Variant* result, ExceptionInfo* exception) {
    // Direct calls, not made through invoke, can leave a description behind. Clearing it keeps an
    // old text from being attached to this call's failure.
    m_failure.reset();
    const Status status = invokeShockwaveFlash(*this, member, kind, arguments, result);
    // A member that described its failure has the description passed to the caller.
    auto failure = std::exchange(m_failure, std::nullopt);
    // A described failure becomes DISP_E_EXCEPTION, with the member's own code inside the
    // exception record. With no description, or no record to fill, the caller gets the plain
    // status.
    if (succeeded(status) || !failure || !exception) return status;
    *exception = std::move(*failure);
    return DISP_E_EXCEPTION;
}

// Stores the text for invoke to pick up and returns the code unchanged, so a member can return the
// result of this call. A direct caller sees just the code.
Status FlashControl::describeFailure(Status code, const std::string& description) {
    m_failure = ExceptionInfo{u"ShockwaveFlash.ShockwaveFlash",
                              QString::fromStdString(description).toStdU16String(), code};
    return code;
}

// --- loading ---

void FlashControl::scheduleLoad(MovieSource source) {
    // A movie still opening is given up for the newer one.
    m_opening.reset();
    // Fires OnReadyStateChange unless the state is 0 already. It moves on to 3 and 4 only when
    // finishPendingLoad has a session.
    setReadyState(0);
    MovieReader read;
    SessionCallbacks callbacks;
    if (auto* carried = std::get_if<std::vector<std::uint8_t>>(&source)) {
        // The bytes are moved in and moved out again, so this reader yields the movie once. A
        // carried movie sets no movie folder, and the session then gets no reader for local files.
        read = [bytes =
                    std::move(*carried)]() mutable -> engine::Result<std::vector<std::uint8_t>> {
            return std::move(bytes);
        };
    } else if (auto* path = std::get_if<std::u16string>(&source)) {
        callbacks.movieFolder = movieFolder(*path, m_settings.base);
        // Path and base are copied, so a change to the settings after this point does not affect
        // the movie being opened.
        read = [path = *path, base = m_settings.base] { return readMovieFile(path, base); };
    } else {
        return;
    }
    // These callbacks hold this without a reference. The destructor drops the opening and the
    // session, which keep them, ahead of the other members.
    callbacks.onUrlRequest = [this](const std::string& url, const std::string& target) {
        onUrlRequest(url, target);
    };
    callbacks.onSlowScript = [this] { return askAboutSlowScript(); };
    callbacks.onStageSettings = [this](const StageSettings& stage) { followStage(stage); };
    // The number tells a late completion from the current one. If opening 1 is replaced by opening
    // 2, the callback of 1 finds m_openings at 2 and does nothing.
    const unsigned opening = ++m_openings;
    m_opening = std::make_unique<MovieOpening>(m_openSession, std::move(read), viewSettings(),
                                               std::move(callbacks), &m_deferred, [this, opening] {
                                                   if (opening == m_openings) finishPendingLoad();
                                               });
}

// Puts the opened movie in place of the shown one. Both the opening's callback and movie() call
// this; whichever comes first does the work, and the later call finds m_opening empty and returns.
void FlashControl::finishPendingLoad() {
    if (!m_opening) return;
    if (m_askingAboutScript) {
        // The movie shown now is in the middle of a script: it is replaced once that is over.
        m_loadWaitsForAnswer = true;
        return;
    }
    // Keep ourselves alive: a sink may let go of the control while an event runs.
    auto keepAlive = ComPtr<FlashControl>::share(this);
    // Moved into a local before any event is fired, so a sink that calls back into movie() finds
    // no pending load and does not start this again.
    const std::unique_ptr<MovieOpening> opening = std::move(m_opening);
    MovieOpening::Opened opened = opening->take();

    // The movie shown so far goes; one that cannot be read leaves the player empty.
    closeMovie();
    // On failure no event is fired and the ready state stays at 0.
    if (!opened.session) return;
    m_session = std::move(opened.session);
    // What the first frame's scripts made of the stage settings becomes the settings, and
    // whatever the host changed of the view meanwhile reaches the movie.
    ViewSettings shown = opened.view;
    // The scripts' values go both into the settings and into shown, the view the session already
    // has. The comparison below then reacts to what the host changed during opening, such as the
    // quality, and not to the scripts' own changes.
    if (opened.stage) {
        followStage(*opened.stage);
        shown.scale = opened.stage->scale;
        shown.align = opened.stage->align;
        shown.menu = opened.stage->menu;
    }
    if (viewSettings() != shown) applyView();
    // Loop and playing are not part of the view settings, so they are handed over separately,
    // before the window gets the session and its clock can step it.
    m_session->setLoop(m_settings.loop);
    if (!m_settings.playing) m_session->stop();
    if (m_window) m_window->setSession(m_session.get());
    // Requests of the first frame are reported now that the movie is in place, so that a sink
    // calling back from its handler finds it.
    for (const auto& [url, target] : opened.urlRequests)
        onUrlRequest(url, target);
    const Variant progress[] = {Variant(std::int32_t{100})};
    fire(flash_dispid::OnProgress, progress);
    setReadyState(3);
    setReadyState(4);
}

// Setting the same state again fires nothing. The value is stored before the event, so a sink that
// reads ReadyState from its handler sees the new one.
void FlashControl::setReadyState(std::int32_t state) {
    if (m_readyState == state) return;
    m_readyState = state;
    const Variant arguments[] = {Variant(state)};
    fire(flash_dispid::OnReadyStateChange, arguments);
}

void FlashControl::fire(DispId event, std::span<const Variant> arguments) {
    // The host's handlers report their own failures; none may unwind through the engine.
    try {
        m_events->fire(event, arguments);
    } catch (...) {
    }
}

void FlashControl::onUrlRequest(const std::string& url, const std::string& target) {
    // The AllowScriptAccess setting is read for each request, so a change applies to the next one.
    // A request that yields no command ends here without an event.
    auto command = commandForRequest(url, target, m_settings.allowScriptAccess);
    if (!command) return;
    const Variant arguments[] = {Variant(command->command), Variant(command->arguments)};
    fire(flash_dispid::FSCommand, arguments);
}

// Runs inside the script's own time-limit callback and blocks it with a nested event loop. Host
// calls, timers and window messages still arrive meanwhile, which is why the flag, the held window
// and the extra reference are needed.
SlowScriptAnswer FlashControl::askAboutSlowScript() {
    // Without a window there is no one to ask; one question at a time.
    QWidget* player = m_window ? widgetOf(m_window->handle()) : nullptr;
    if (!player || m_askingAboutScript) return SlowScriptAnswer::StopScript;
    // The host may let go of the control while the question is open, but the script that asked
    // still runs inside this control's session: the last reference goes once the event loop is
    // back, after the script.
    auto keepAlive = ComPtr<FlashControl>::share(this);
    // Both must be set before exec starts delivering events: the flag makes the control refuse
    // calls into the movie, and the hold keeps ticks and input out of the paused script.
    m_askingAboutScript = true;
    m_window->holdMovie(true);
    // Yes, the first button, is the default, as in the system's own Yes/No boxes. The box goes
    // with the host's window if that closes meanwhile, and the script is then stopped.
    QPointer<QMessageBox> box = new QMessageBox(
        QMessageBox::Warning, QStringLiteral("Moviehost Player"),
        QStringLiteral("A script in this movie is causing the player to run slowly. If it "
                       "continues to run, your computer may become unresponsive. Do you want to "
                       "abort the script?"),
        QMessageBox::Yes | QMessageBox::No, player->window());
    box->setDefaultButton(QMessageBox::Yes);
    const int answer = box->exec();
    // The pointer is null if the host's window took the box with it, and deleting null does
    // nothing.
    delete box.data();
    m_askingAboutScript = false;
    if (m_window) m_window->holdMovie(false);
    // The script that asked is still on the stack, inside the session that the waiting load would
    // destroy, so the load is started from the event loop. With m_deferred as its context, the
    // timer is dropped if the control goes first.
    if (std::exchange(m_loadWaitsForAnswer, false))
        QTimer::singleShot(0, &m_deferred, [this] { finishPendingLoad(); });
    // The functor itself owns the reference; its destruction after the timer has fired is the
    // release.
    QTimer::singleShot(0, [keepAlive = std::move(keepAlive)] {});
    // Only an explicit No lets the script run on; any other result, including that of a vanished
    // box, stops it.
    return answer == QMessageBox::No ? SlowScriptAnswer::LetItRun : SlowScriptAnswer::StopScript;
}

// The code tells the caller to try again later. Through invoke it arrives as an exception that
// carries this text.
Status FlashControl::refuseWhileAsking() {
    return describeFailure(RPC_E_SERVERCALL_RETRYLATER,
                           "The player is waiting for an answer about a slow script.");
}

// The movie for a call that needs one, or null. A pending load is finished first, so a host that
// sets Movie and at once calls GetVariable reaches the new movie and not the old one. Events may
// therefore fire in the middle of such a call.
MovieSession* FlashControl::movie() {
    finishPendingLoad();
    return m_session.get();
}

// The window lets go of its bare pointer before the session is destroyed.
void FlashControl::closeMovie() {
    if (m_window) m_window->setSession(nullptr);
    m_session.reset();
}

// An opening was given its view settings when it began, so a size that changes afterwards has to
// be passed on to it.
void FlashControl::viewSizeChanged() {
    if (m_opening) m_opening->setViewSize(viewSettings().size);
}

ViewSettings FlashControl::viewSettings() const {
    ViewSettings view;
    view.scale = utf8(m_settings.scale);
    view.align = utf8(m_settings.salign);
    view.windowMode = utf8(m_settings.wmode);
    view.quality = utf8(m_settings.quality2);
    view.background = parseColour(m_settings.bgColor);
    view.menu = m_settings.menu;
    // The window's client area takes precedence over the extent. Without a window an extent of
    // 10160 gives 10160 * 96 / 2540 = 384 pixels. The factor 96.0 keeps the calculation in
    // floating point, so fractions survive and a large extent does not overflow.
    if (m_window)
        view.size = m_window->viewSize();
    else // the extent is in hundredths of a millimetre; the view has 96 pixels an inch
        view.size = QSizeF(m_extent.cx * 96.0 / 2540, m_extent.cy * 96.0 / 2540);
    view.zoom = m_zoom;
    view.panX = m_panX;
    view.panY = m_panY;
    return view;
}

// The scripts' change of a setting becomes the setting: the host reads it back and saves it.
// Changes the view itself passes on from the settings are not the scripts'.
void FlashControl::followStage(const StageSettings& stage) {
    if (m_applyingView) return;
    m_settings.scale = utf16FromUtf8(stage.scale);
    m_settings.salign = utf16FromUtf8(stage.align);
    m_settings.menu = stage.menu;
    m_dirty = true;
    if (m_window) m_window->invalidate();
}

void FlashControl::applyView() {
    // Raised just for the length of setView, so that stage settings reported back meanwhile are
    // not taken for a script's change. Otherwise applying the view right after load could mark the
    // control as changed.
    m_applyingView = true;
    if (m_session) m_session->setView(viewSettings());
    m_applyingView = false;
    if (m_window) m_window->invalidate();
}

// Asks for a repaint whether or not the call succeeded. Rewind, Back and Forward pass true, so
// they succeed even with no movie loaded.
Status FlashControl::withMovie(bool found) {
    if (m_window) m_window->invalidate();
    return found ? S_OK : E_FAIL;
}

// --- properties ---

Status FlashControl::get_ReadyState(std::int32_t* state) {
    if (!state) return E_POINTER;
    *state = m_readyState;
    return S_OK;
}

Status FlashControl::get_TotalFrames(std::int32_t* frames) {
    if (m_askingAboutScript) return refuseWhileAsking();
    if (!frames) return E_POINTER;
    MovieSession* loaded = movie();
    *frames = loaded ? loaded->totalFrames() : 0;
    return S_OK;
}

template <class Field, class Value>
Status FlashControl::storeSetting(Field& field, Value value, Redraw redraw) {
    // Stored before applyView, which builds the view from the settings. Writing an equal value
    // still marks the control dirty.
    field = value;
    m_dirty = true;
    if (redraw == Redraw::Yes) applyView();
    return S_OK;
}

// Counts from 0, and gives -1 when no movie is loaded.
Status FlashControl::get_FrameNum(std::int32_t* frame) {
    return CurrentFrame(frame);
}
Status FlashControl::put_FrameNum(std::int32_t frame) {
    return GotoFrame(frame);
}

// The settings list's properties. The accessors of Stored and View settings are made from the
// list: they keep the value for saving, and a View one draws the view again. Custom ones reach the
// movie and are written out below.
#define PLAYER_SETTING_ACCESSORS(Name, member, Value, Argument, redraw)                            \
    Status FlashControl::get_##Name(Value* value) {                                                \
        return copyOut(m_settings.member, value);                                                  \
    }                                                                                              \
    Status FlashControl::put_##Name(Argument value) {                                              \
        return storeSetting(m_settings.member, value, redraw);                                     \
    }
// The arguments pass through whole, and the redraw choice is added as the last one.
#define PLAYER_ACCESSORS_Stored(...) PLAYER_SETTING_ACCESSORS(__VA_ARGS__, Redraw::No)
#define PLAYER_ACCESSORS_View(...) PLAYER_SETTING_ACCESSORS(__VA_ARGS__, Redraw::Yes)
// Expands to nothing, because a generated accessor would clash with the one written out by hand.
#define PLAYER_ACCESSORS_Custom(...)
// The list's accessors word is pasted onto PLAYER_ACCESSORS_ and so picks one of the three macros
// above. Text is handed out as a string and taken in as a view.
#define PLAYER_SETTING_TEXT(Name, id, member, fallback, accessors)                                 \
    PLAYER_ACCESSORS_##accessors(Name, member, std::u16string, std::u16string_view)
#define PLAYER_SETTING_FLAG(Name, id, member, fallback, accessors, trueWord)                       \
    PLAYER_ACCESSORS_##accessors(Name, member, bool, bool)
PLAYER_SETTINGS(PLAYER_SETTING_TEXT, PLAYER_SETTING_FLAG, PLAYER_SETTING_SKIP, PLAYER_SETTING_SKIP)
#undef PLAYER_SETTING_TEXT
#undef PLAYER_SETTING_FLAG
#undef PLAYER_ACCESSORS_Stored
#undef PLAYER_ACCESSORS_View
#undef PLAYER_ACCESSORS_Custom
#undef PLAYER_SETTING_ACCESSORS

Status FlashControl::get_Movie(std::u16string* value) {
    return copyOut(m_settings.movie, value);
}
Status FlashControl::put_Movie(std::u16string_view value) {
    if (m_askingAboutScript) return refuseWhileAsking();
    // Checked before anything changes, so a refused location leaves the old movie and its setting
    // in place.
    if (auto invalid = invalidMovieLocation(value)) return describeFailure(E_INVALIDARG, *invalid);
    m_settings.movie = value;
    m_dirty = true;
    // A location set by the host replaces a movie that came inside a settings block: its bytes are
    // dropped, and save no longer embeds one.
    m_carriedMovie.clear();
    m_settings.embedMovie = false;
    // An empty location means no movie: an opening is given up and the shown movie closed, with no
    // event fired.
    if (value.empty()) {
        m_opening.reset();
        closeMovie();
        return S_OK;
    }
    scheduleLoad(std::u16string(value));
    return S_OK;
}

// Asks the session in place without finishing a pending load, unlike IsPlaying. With no session
// the stored setting answers.
Status FlashControl::get_Playing(bool* value) {
    if (m_askingAboutScript) return refuseWhileAsking();
    if (!value) return E_POINTER;
    *value = m_session ? m_session->playing() : m_settings.playing;
    return S_OK;
}
Status FlashControl::put_Playing(bool value) {
    if (m_askingAboutScript) return refuseWhileAsking();
    // Kept for later movies as well: finishPendingLoad stops a new movie when this is false. Play
    // and Stop act on the current movie and leave the setting alone.
    m_settings.playing = value;
    m_dirty = true;
    if (m_session) value ? m_session->play() : m_session->stop();
    return S_OK;
}

Status FlashControl::get_Loop(bool* value) {
    return copyOut(m_settings.loop, value);
}
Status FlashControl::put_Loop(bool value) {
    if (m_askingAboutScript) return refuseWhileAsking();
    // Stored even without a session; finishPendingLoad hands it to the next one.
    m_settings.loop = value;
    m_dirty = true;
    if (m_session) m_session->setLoop(value);
    return S_OK;
}

Status FlashControl::get_InlineData(ComPtr<IUnknown>* value) {
    if (!value) return E_POINTER;
    *value = m_inlineData;
    return S_OK;
}
// Held for the host to read back. Setting it does not mark the control dirty, and load and initNew
// drop it.
Status FlashControl::put_InlineData(IUnknown* value) {
    m_inlineData = ComPtr<IUnknown>::share(value);
    return S_OK;
}

// --- playback ---

Status FlashControl::Play() {
    // Succeeds without a movie as well. A pending load is finished first, so the call acts on the
    // newest movie.
    if (m_askingAboutScript) return refuseWhileAsking();
    if (MovieSession* loaded = movie()) loaded->play();
    return S_OK;
}

Status FlashControl::Stop() {
    if (m_askingAboutScript) return refuseWhileAsking();
    if (MovieSession* loaded = movie()) loaded->stop();
    return S_OK;
}

Status FlashControl::Rewind() {
    if (m_askingAboutScript) return refuseWhileAsking();
    if (MovieSession* loaded = movie()) loaded->gotoFrame(0);
    return withMovie(true);
}

Status FlashControl::Back() {
    if (m_askingAboutScript) return refuseWhileAsking();
    // Frames count from 0 here, so going back from frame 0 stays on it.
    if (MovieSession* loaded = movie()) loaded->gotoFrame(std::max(0, loaded->currentFrame() - 1));
    return withMovie(true);
}

Status FlashControl::Forward() {
    if (m_askingAboutScript) return refuseWhileAsking();
    // In a movie of 10 frames the last is 9: from there min(9, 10) stays at 9.
    if (MovieSession* loaded = movie())
        loaded->gotoFrame(std::min(loaded->totalFrames() - 1, loaded->currentFrame() + 1));
    return withMovie(true);
}

Status FlashControl::GotoFrame(std::int32_t frame) {
    if (m_askingAboutScript) return refuseWhileAsking();
    MovieSession* loaded = movie();
    // Out-of-range frames are refused here, not clamped as in Back and Forward: with 10 frames, 9
    // is accepted and 10 is not. Having no movie gives the same error.
    if (!loaded || frame < 0 || frame >= loaded->totalFrames()) return E_INVALIDARG;
    loaded->gotoFrame(frame);
    return withMovie(true);
}

Status FlashControl::CurrentFrame(std::int32_t* frame) {
    if (m_askingAboutScript) return refuseWhileAsking();
    if (!frame) return E_POINTER;
    MovieSession* loaded = movie();
    *frame = loaded ? loaded->currentFrame() : -1;
    return S_OK;
}

Status FlashControl::IsPlaying(bool* playing) {
    if (m_askingAboutScript) return refuseWhileAsking();
    if (!playing) return E_POINTER;
    MovieSession* loaded = movie();
    *playing = loaded && loaded->playing();
    return S_OK;
}

Status FlashControl::PercentLoaded(std::int32_t* percent) {
    if (m_askingAboutScript) return refuseWhileAsking();
    // No value in between is reported: a movie in place was read whole, and a pending one is
    // finished first by movie().
    if (!percent) return E_POINTER;
    *percent = movie() ? 100 : 0;
    return S_OK;
}

Status FlashControl::Zoom(std::int32_t factor) {
    // The factor is a percentage relative to the current zoom, so calls add up: from 1, Zoom(50)
    // gives 2, a second one 4, and Zoom(200) then 2 again. At zoom 1, Zoom(200) works out at 0.5
    // and is held at 1. Zero is handled apart, as a reset of zoom and pan, and never reaches the
    // division.
    if (factor < 0) return E_INVALIDARG;
    if (factor == 0) {
        m_zoom = 1;
        m_panX = m_panY = 0;
    } else {
        // Zoom(50) makes everything twice as large; the view never gets smaller than the stage
        // or larger than a hundred times it.
        m_zoom = std::clamp(m_zoom * 100.0 / factor, 1.0, 100.0);
    }
    applyView();
    return S_OK;
}

Status FlashControl::Pan(std::int32_t x, std::int32_t y, std::int32_t mode) {
    if (mode != 0 && mode != 1) return E_INVALIDARG;
    double dx = x, dy = y;
    // Mode 1 gives the distance in percent of the client area: 50 in a window 400 pixels wide is
    // 200 pixels.
    if (mode == 1 && m_window) {
        RECT client;
        if (GetClientRect(m_window->handle(), &client)) {
            dx = x * (client.right - client.left) / 100.0;
            dy = y * (client.bottom - client.top) / 100.0;
        }
    }
    // The distance is divided by the zoom, so 200 pixels at zoom 2 move the pan by 100. At zoom 1
    // the pan does not change.
    if (m_zoom > 1) {
        m_panX += dx / m_zoom;
        m_panY += dy / m_zoom;
    }
    applyView();
    return S_OK;
}

Status FlashControl::LoadMovie(std::int32_t layer, std::u16string_view url) {
    // Only the main movie is hosted; other levels are for the movie's own scripts.
    if (layer != 0) return E_INVALIDARG;
    return put_Movie(url);
}

// --- scripting ---

// A host call by path changes the movie: E_FAIL when no movie is loaded or the path names
// nothing.
template <class Call> Status FlashControl::changeMovie(Call&& call) {
    if (m_askingAboutScript) return refuseWhileAsking();
    MovieSession* loaded = movie();
    // The && keeps the call from being made without a movie. It runs directly on the session's
    // host-call interface, and its result becomes S_OK or E_FAIL.
    return withMovie(loaded && call(loaded->hostCalls()));
}

// A host call by path reads a text of the movie: E_FAIL, and an empty text, when no movie is
// loaded or the path names nothing.
template <class Call> Status FlashControl::readMovie(std::u16string* value, Call&& call) {
    if (!value) return E_POINTER;
    if (m_askingAboutScript) return refuseWhileAsking();
    MovieSession* loaded = movie();
    value->clear();
    // The optional keeps two cases apart: a variable that holds an empty text gives S_OK, a path
    // that names nothing gives E_FAIL.
    std::optional<std::string> found;
    if (loaded) found = call(loaded->hostCalls());
    if (!found) return E_FAIL;
    *value = utf16FromUtf8(*found);
    return S_OK;
}

// Texts go to the engine as UTF-8. The lambda refers to the caller's views, which is sound because
// changeMovie runs it before returning; a deferred call would need copies.
Status FlashControl::SetVariable(std::u16string_view name, std::u16string_view value) {
    return changeMovie(
        [&](display::HostCalls& calls) { return calls.setVariable(utf8(name), utf8(value)); });
}

Status FlashControl::GetVariable(std::u16string_view name, std::u16string* value) {
    return readMovie(value, [&](display::HostCalls& calls) { return calls.getVariable(utf8(name)); });
}

Status FlashControl::TSetProperty(std::u16string_view target, std::int32_t property,
                                  std::u16string_view value) {
    return changeMovie([&](display::HostCalls& calls) {
        return calls.setProperty(utf8(target), property, utf8(value));
    });
}

Status FlashControl::TGetProperty(std::u16string_view target, std::int32_t property,
                                  std::u16string* value) {
    return readMovie(value, [&](display::HostCalls& calls) {
        return calls.getProperty(utf8(target), property);
    });
}

// Unlike GotoFrame, this checks no range: the number goes to the engine as given, since the frame
// count of the target is not known here.
Status FlashControl::TGotoFrame(std::u16string_view target, std::int32_t frame) {
    return changeMovie(
        [&](display::HostCalls& calls) { return calls.gotoFrameOf(utf8(target), frame); });
}

Status FlashControl::TGotoLabel(std::u16string_view target, std::u16string_view label) {
    return changeMovie(
        [&](display::HostCalls& calls) { return calls.gotoLabelOf(utf8(target), utf8(label)); });
}

Status FlashControl::TCallFrame(std::u16string_view target, std::int32_t frame) {
    return changeMovie(
        [&](display::HostCalls& calls) { return calls.callFrameOf(utf8(target), frame); });
}

Status FlashControl::TCallLabel(std::u16string_view target, std::u16string_view label) {
    return changeMovie(
        [&](display::HostCalls& calls) { return calls.callLabelOf(utf8(target), utf8(label)); });
}

Status FlashControl::TPlay(std::u16string_view target) {
    return changeMovie([&](display::HostCalls& calls) { return calls.playTarget(utf8(target)); });
}

Status FlashControl::TStopPlay(std::u16string_view target) {
    return changeMovie([&](display::HostCalls& calls) { return calls.stopTarget(utf8(target)); });
}

// --- persistence ---

Status FlashControl::getClassId(Guid* clsid) {
    if (!clsid) return E_POINTER;
    *clsid = CLSID_ShockwaveFlash;
    return S_OK;
}

// S_FALSE is a success code, so a caller has to compare with S_OK and not just test for failure.
Status FlashControl::isDirty() {
    return m_dirty ? S_OK : S_FALSE;
}

Status FlashControl::load(IStream* stream) {
    if (!stream) return E_POINTER;
    if (m_askingAboutScript) return refuseWhileAsking();
    std::vector<std::uint8_t> bytes;
    if (Status status = readWholeStream(stream, bytes); failed(status)) return status;
    // The whole block is read and parsed before any member changes, so a bad stream leaves the
    // control as it was.
    auto block = controldata::readBlock(bytes.data(), bytes.size());
    if (!block) return E_FAIL;

    m_settings = settingsFromBlock(*block);
    m_extent = {block->extent.width, block->extent.height};
    m_inlineData.reset();
    m_dirty = false;
    if (m_session) m_session->setLoop(m_settings.loop);
    applyView();
    // Bytes carried in the block win over the Movie location. scheduleLoad gets a copy of them, so
    // m_carriedMovie stays filled and save can write the movie out again.
    if (block->movie) {
        m_carriedMovie = *block->movie;
        scheduleLoad(m_carriedMovie);
    } else {
        m_carriedMovie.clear();
        if (!m_settings.movie.empty()) scheduleLoad(m_settings.movie);
    }
    return S_OK;
}

Status FlashControl::save(IStream* stream, bool clearDirty) {
    if (!stream) return E_POINTER;
    // The movie's bytes are written only when embedding is on and there are bytes; otherwise the
    // block holds the settings and the extent alone.
    controldata::ControlData block = blockFromSettings(
        m_settings, {m_extent.cx, m_extent.cy},
        m_settings.embedMovie && !m_carriedMovie.empty() ? &m_carriedMovie : nullptr);
    std::vector<std::uint8_t> bytes = controldata::writeBlock(block);
    std::uint32_t written = 0;
    Status status = stream->write(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &written);
    // A short write counts as a failure even if the stream reports success. The dirty flag then
    // stays set, so the host still knows that a save is due.
    if (failed(status) || written != bytes.size()) return failed(status) ? status : E_FAIL;
    if (clearDirty) m_dirty = false;
    return S_OK;
}

// Builds the block just as save does and measures it, so the size is the exact one for the present
// settings, at the cost of encoding an embedded movie too.
Status FlashControl::getSizeMax(std::uint64_t* size) {
    if (!size) return E_POINTER;
    controldata::ControlData block = blockFromSettings(
        m_settings, {m_extent.cx, m_extent.cy},
        m_settings.embedMovie && !m_carriedMovie.empty() ? &m_carriedMovie : nullptr);
    *size = controldata::writeBlock(block).size();
    return S_OK;
}

Status FlashControl::initNew() {
    if (m_askingAboutScript) return refuseWhileAsking();
    m_settings = PlayerSettings{};
    m_carriedMovie.clear();
    m_inlineData.reset();
    m_dirty = false;
    // A movie already shown stays in place and is given the default loop and view.
    if (m_session) m_session->setLoop(m_settings.loop);
    applyView();
    return S_OK;
}

// --- embedding ---

Status FlashControl::setClientSite(IOleControlSite* site) {
    m_site = ComPtr<IOleControlSite>::share(site);
    return S_OK;
}

Status FlashControl::setExtent(const SIZEL& himetric) {
    // A zero size is allowed. The extent sets the view's size only while there is no window.
    if (himetric.cx < 0 || himetric.cy < 0) return E_INVALIDARG;
    m_extent = himetric;
    viewSizeChanged();
    return S_OK;
}

Status FlashControl::getExtent(SIZEL* himetric) {
    if (!himetric) return E_POINTER;
    *himetric = m_extent;
    return S_OK;
}

Status FlashControl::activateInPlace(HWND parent, const RECT& position) {
    // The native window can be gone while its object still exists, for instance when the host has
    // destroyed the parent, so the handle is tested as well. The same parent means just a move;
    // another parent needs a new window.
    if (m_window && IsWindow(m_window->handle())) {
        if (GetParent(m_window->handle()) == parent) return setObjectRects(position);
        // The window may be the one whose frame tick runs the paused script.
        if (m_askingAboutScript) return refuseWhileAsking();
        m_window.reset();
    }
    ControlWindow::Callbacks callbacks;
    callbacks.menuCommand = [this](MenuCommand command) { onMenuCommand(command); };
    // Asked for when the menu needs it, so it reflects the settings and the session of that
    // moment.
    callbacks.menuState = [this] {
        MenuState state;
        state.full = m_settings.menu;
        state.playing = m_session && m_session->playing();
        state.loop = m_settings.loop;
        state.quality = utf8(m_settings.quality2);
        return state;
    };
    callbacks.tabOut = [this](bool forward) { tabOut(forward); };
    callbacks.focusChanged = [this](bool gotFocus) {
        if (m_site) (void)m_site->onFocus(gotFocus);
    };
    auto window = std::make_unique<ControlWindow>(parent, position, std::move(callbacks));
    // Kept in a local until the handle is known to exist, so a parent that names no window never
    // gives a window object to m_window.
    if (!window->handle()) return E_INVALIDARG;
    m_window = std::move(window);
    ShowWindow(m_window->handle(), SW_SHOW);
    // This may be null; finishPendingLoad hands over the session once a movie is in place.
    m_window->setSession(m_session.get());
    // From here on the window's size replaces the extent, and a movie still opening has to learn
    // of it.
    viewSizeChanged();
    return S_OK;
}

Status FlashControl::setObjectRects(const RECT& position) {
    if (!m_window || !IsWindow(m_window->handle())) return OLE_E_NOT_INPLACEACTIVE;
    // The rectangle holds corners, the call wants a size: left 10, top 20, right 110, bottom 70
    // becomes 100 by 50 at (10, 20).
    MoveWindow(m_window->handle(), position.left, position.top, position.right - position.left,
               position.bottom - position.top);
    viewSizeChanged();
    return S_OK;
}

Status FlashControl::getWindow(HWND* window) {
    if (!window) return E_POINTER;
    *window = m_window && IsWindow(m_window->handle()) ? m_window->handle() : nullptr;
    return *window ? S_OK : OLE_E_NOT_INPLACEACTIVE;
}

Status FlashControl::inPlaceDeactivate() {
    if (m_askingAboutScript) return refuseWhileAsking();
    // Session and settings stay, so a later activation shows the same movie. The window's timer
    // steps the frames, so the movie rests until then.
    m_window.reset();
    return S_OK;
}

Status FlashControl::close() {
    if (m_askingAboutScript) return refuseWhileAsking();
    m_window.reset();
    m_site.reset();
    // After this the host's sinks hear no more events. The session itself stays until the movie is
    // replaced or the control goes.
    m_events->disconnectAll();
    return S_OK;
}

Status FlashControl::findConnectionPoint(const Guid& iid, IConnectionPoint** point) {
    if (!point) return E_POINTER;
    *point = nullptr;
    if (iid != DIID_IShockwaveFlashEvents) return CONNECT_E_NOCONNECTION;
    // The pointer handed out carries its own reference, which the caller has to release.
    m_events->addRef();
    *point = m_events.get();
    return S_OK;
}

// --- the window's requests ---

void FlashControl::tabOut(bool forward) {
    // Without seamless tabbing the focus wraps round inside the movie.
    if (!m_settings.seamlessTabbing) {
        if (m_session) (void)m_session->input().tabFocus(!forward);
        return;
    }
    // The site is asked first. With no site, or one that declines, the focus moves along the
    // widgets' own chain.
    if (m_site && succeeded(m_site->moveFocusOut(forward))) return;
    if (m_window) moveHostFocus(m_window->handle(), forward);
}

void FlashControl::onMenuCommand(MenuCommand command) {
    // A menu choice has no caller to report a refusal to, so it is simply dropped.
    if (m_askingAboutScript) return;
    switch (command) {
    case MenuCommand::ZoomIn:
        // Zooming in doubles the scale and zooming out halves it, within the limits that Zoom
        // keeps.
        Zoom(50);
        break;
    case MenuCommand::ZoomOut:
        Zoom(200);
        break;
    case MenuCommand::ShowAll:
        Zoom(0);
        break;
    case MenuCommand::QualityLow:
        // Goes through the property, so the choice is saved with the settings and the view is
        // applied again.
        put_Quality2(u"Low");
        break;
    case MenuCommand::QualityMedium:
        put_Quality2(u"Medium");
        break;
    case MenuCommand::QualityHigh:
        put_Quality2(u"High");
        break;
    case MenuCommand::Play:
        // One entry serves as a toggle. It changes the movie shown and leaves the Playing setting
        // as it is.
        if (m_session) m_session->playing() ? m_session->stop() : m_session->play();
        break;
    case MenuCommand::Loop:
        put_Loop(!m_settings.loop);
        break;
    case MenuCommand::Rewind:
        Rewind();
        break;
    case MenuCommand::Forward:
        Forward();
        break;
    case MenuCommand::Back:
        Back();
        break;
    case MenuCommand::About: {
        QWidget* parent = m_window ? widgetOf(m_window->handle()) : nullptr;
        auto* box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("About Moviehost Player"),
                                    QStringLiteral("Moviehost Player: a movie engine for SWF "
                                                   "version 7 and earlier, with an AVM1 script "
                                                   "machine."),
                                    QMessageBox::Ok, parent); // deletes itself when closed
        box->setAttribute(Qt::WA_DeleteOnClose);
        // Returns at once, unlike exec in the slow-script question, so no nested event loop runs
        // here and the box has to delete itself.
        box->open();
        break;
    }
    }
}

} // namespace control
