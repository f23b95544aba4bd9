#pragma once
// The player component: the published player interface over one loaded movie (a session; none
// when no movie is loaded), its persisted settings, its events, and its window inside the host.
//
// The player reads movies in the background: a load (from the settings block or a Movie put)
// announces ReadyState 0 at once, and the movie is read, decoded and its first frame run and
// drawn on a thread of its own while the host goes on (movie_opening.h). The movie takes its
// place on a later turn of the event loop, once it is ready, or earlier when a host call needs
// it (the call waits for it). So a host that connects its event sink right after loading the
// settings hears every readiness change: 0 loading, then OnProgress 100, 3 interactive and 4
// complete. A movie that cannot be read leaves the player empty and the ReadyState at 0; nothing
// is reported to the host.

#include "component/movie_opening.h"
#include "component/movie_session.h"
#include "component/player_settings.h"
#include "platform/connection_point.h"
#include "platform/event_source.h"
#include "platform/ole_object.h"
#include "platform/player_interface.h"
#include "platform/stream.h"

#include <QObject>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace control {

class ControlWindow;
enum class MenuCommand;

class FlashControl final : public platform::IShockwaveFlash,
                           public platform::IPersistStreamInit,
                           public platform::IOleObject,
                           public platform::IConnectionPointContainer {
public:
    static platform::ComPtr<FlashControl> create(SessionOpener openSession);

    // IUnknown
    platform::Status queryInterface(const platform::Guid& iid, void** object) override;
    std::uint32_t addRef() override;
    std::uint32_t release() override;

    // IDispatch
    platform::Status invoke(platform::DispId member, platform::InvokeKind kind,
                            std::span<const platform::Variant> arguments, platform::Variant* result,
                            platform::ExceptionInfo* exception) override;

    // IShockwaveFlash
    platform::Status get_ReadyState(std::int32_t* state) override;
    platform::Status get_TotalFrames(std::int32_t* frames) override;
    platform::Status get_FrameNum(std::int32_t* frame) override;
    platform::Status put_FrameNum(std::int32_t frame) override;
    // The settings list's properties (their bodies: flash_control.cpp).
#define PLAYER_SETTING_TEXT(Name, ...)                                                             \
    platform::Status get_##Name(std::u16string* value) override;                                   \
    platform::Status put_##Name(std::u16string_view value) override;
#define PLAYER_SETTING_FLAG(Name, ...)                                                             \
    platform::Status get_##Name(bool* value) override;                                             \
    platform::Status put_##Name(bool value) override;
#define PLAYER_SETTING_OBJECT(Name, ...)                                                           \
    platform::Status get_##Name(platform::ComPtr<platform::IUnknown>* value) override;             \
    platform::Status put_##Name(platform::IUnknown* value) override;
    PLAYER_SETTINGS(PLAYER_SETTING_TEXT, PLAYER_SETTING_FLAG, PLAYER_SETTING_OBJECT,
                    PLAYER_SETTING_SKIP)
#undef PLAYER_SETTING_TEXT
#undef PLAYER_SETTING_FLAG
#undef PLAYER_SETTING_OBJECT
    platform::Status Play() override;
    platform::Status Stop() override;
    platform::Status Rewind() override;
    platform::Status Back() override;
    platform::Status Forward() override;
    platform::Status GotoFrame(std::int32_t frame) override;
    platform::Status CurrentFrame(std::int32_t* frame) override;
    platform::Status IsPlaying(bool* playing) override;
    platform::Status PercentLoaded(std::int32_t* percent) override;
    platform::Status Zoom(std::int32_t factor) override;
    platform::Status Pan(std::int32_t x, std::int32_t y, std::int32_t mode) override;
    platform::Status LoadMovie(std::int32_t layer, std::u16string_view url) override;
    platform::Status SetVariable(std::u16string_view name, std::u16string_view value) override;
    platform::Status GetVariable(std::u16string_view name, std::u16string* value) override;
    platform::Status TSetProperty(std::u16string_view target, std::int32_t property,
                                  std::u16string_view value) override;
    platform::Status TGetProperty(std::u16string_view target, std::int32_t property,
                                  std::u16string* value) override;
    platform::Status TGotoFrame(std::u16string_view target, std::int32_t frame) override;
    platform::Status TGotoLabel(std::u16string_view target, std::u16string_view label) override;
    platform::Status TCallFrame(std::u16string_view target, std::int32_t frame) override;
    platform::Status TCallLabel(std::u16string_view target, std::u16string_view label) override;
    platform::Status TPlay(std::u16string_view target) override;
    platform::Status TStopPlay(std::u16string_view target) override;

    // IPersistStreamInit
    platform::Status getClassId(platform::Guid* clsid) override;
    platform::Status isDirty() override;
    platform::Status load(platform::IStream* stream) override;
    platform::Status save(platform::IStream* stream, bool clearDirty) override;
    platform::Status getSizeMax(std::uint64_t* size) override;
    platform::Status initNew() override;

    // IOleObject
    platform::Status setClientSite(platform::IOleControlSite* site) override;
    platform::Status setExtent(const platform::SIZEL& himetric) override;
    platform::Status getExtent(platform::SIZEL* himetric) override;
    platform::Status activateInPlace(platform::HWND parent,
                                     const platform::RECT& position) override;
    platform::Status setObjectRects(const platform::RECT& position) override;
    platform::Status getWindow(platform::HWND* window) override;
    platform::Status inPlaceDeactivate() override;
    platform::Status close() override;

    // IConnectionPointContainer
    platform::Status findConnectionPoint(const platform::Guid& iid,
                                         platform::IConnectionPoint** point) override;

    // Puts a pending load's movie in place now, waiting for it if need be (the event loop does
    // it otherwise, once the movie is ready).
    void finishPendingLoad();
    // Whether a movie is still being opened.
    bool loadPending() const {
        return m_opening != nullptr;
    }
    const PlayerSettings& settings() const {
        return m_settings;
    }
    ControlWindow* window() const {
        return m_window.get();
    }

private:
    explicit FlashControl(SessionOpener openSession);
    ~FlashControl();

    // The movie to load: none, the carried bytes, or a path.
    using MovieSource = std::variant<std::monostate, std::vector<std::uint8_t>, std::u16string>;
    void scheduleLoad(MovieSource source);
    void setReadyState(std::int32_t state);
    void fire(platform::DispId event, std::span<const platform::Variant> arguments);
    void onUrlRequest(const std::string& url, const std::string& target);
    // The movie, once a pending load has run; null when none is loaded.
    MovieSession* movie();
    void closeMovie();
    ViewSettings viewSettings() const;
    // The window or the extent changed: a movie being opened hears of the view's new size.
    void viewSizeChanged();
    void applyView();
    void followStage(const StageSettings& stage);
    // A setting the host changed: kept for saving, and applied to the view when it shows there.
    enum class Redraw { No, Yes };
    template <class Field, class Value>
    platform::Status storeSetting(Field& field, Value value, Redraw redraw = Redraw::No);
    void onMenuCommand(MenuCommand command);
    void tabOut(bool forward);
    platform::Status withMovie(bool found);
    template <class Call> platform::Status changeMovie(Call&& call);
    template <class Call> platform::Status readMovie(std::u16string* value, Call&& call);
    // The question about a script that passed the time limit, over the host's window. While it
    // is open the paused script's movie takes no frame ticks, no input and no host calls.
    SlowScriptAnswer askAboutSlowScript();
    // What a call that would reach the movie gets while the question is open.
    platform::Status refuseWhileAsking();
    // Keeps what a failing member says of its failure, for the dispatch call to pass on; returns
    // `code`.
    platform::Status describeFailure(platform::Status code, const std::string& description);

    platform::RefCount m_refs;
    SessionOpener m_openSession;
    std::unique_ptr<MovieSession> m_session; // the loaded movie; null when there is none
    bool m_applyingView = false;             // the settings are passed on to the movie
    PlayerSettings m_settings;
    platform::ComPtr<platform::EventConnectionPoint> m_events;
    platform::ComPtr<platform::IOleControlSite> m_site;
    platform::ComPtr<platform::IUnknown> m_inlineData;
    platform::SIZEL m_extent;
    std::int32_t m_readyState = 4; // nothing to load is complete
    // The movie being opened, until it takes its place; the number counts the openings started,
    // so that word from one given up meanwhile is known as such.
    std::unique_ptr<MovieOpening> m_opening;
    unsigned m_openings = 0;
    std::vector<std::uint8_t> m_carriedMovie; // kept to save it again
    bool m_dirty = false;
    double m_zoom = 1;
    double m_panX = 0, m_panY = 0;
    std::unique_ptr<ControlWindow> m_window;
    QObject m_deferred; // context of queued loads: they die with the control
    std::optional<platform::ExceptionInfo> m_failure; // said by the member running now
    bool m_askingAboutScript = false;
    bool m_loadWaitsForAnswer = false; // a queued load came due while the question was open
};

} // namespace control
