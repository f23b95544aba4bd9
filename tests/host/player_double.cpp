// The player test double (see player_double.h), built as a component library.

#include "tests/host/player_double.h"

#include "platform/class_factory.h"
#include "platform/event_source.h"
#include "platform/ole_object.h"
#include "platform/player_interface.h"
#include "platform/stream.h"

#include <map>
#include <optional>
#include <string>

namespace {

using namespace platform;

// Cuts each 16-bit unit to one char, which is right for ASCII only: U+0141 would come out as "A".
// That is enough for log entries the tests compare.
std::string narrow(std::u16string_view text) {
    return std::string(text.begin(), text.end());
}

// Stands in for the real player. The host drives it through the four platform interfaces, and the
// test reads and steers the same object through the fifth. Calls the tests care about become text
// entries in one log, in the order they arrive, so tests can compare sequences; window messages go
// to a list of their own.
class PlayerDouble final : public IShockwaveFlash,
                           public IOleObject,
                           public IPersistStreamInit,
                           public IConnectionPointContainer,
                           public hosttest::IPlayerDouble {
public:
    PlayerDouble()
        : m_events(EventConnectionPoint::create(DIID_IShockwaveFlashEvents)) {}

    // IUnknown
    Status queryInterface(const Guid& iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        // Both identities give the same base pointer, as COM requires one stable IUnknown per
        // object. The cast names a base because several of them derive from IUnknown.
        if (iid == IUnknown::iid || iid == IDispatch::iid)
            *object = static_cast<IShockwaveFlash*>(this);
        else if (iid == IShockwaveFlash::iid && !m_hidePlayerInterface)
            *object = static_cast<IShockwaveFlash*>(this);
        else if (iid == IOleObject::iid)
            *object = static_cast<IOleObject*>(this);
        else if (iid == IPersistStreamInit::iid)
            *object = static_cast<IPersistStreamInit*>(this);
        else if (iid == IConnectionPointContainer::iid)
            *object = static_cast<IConnectionPointContainer*>(this);
        else if (iid == hosttest::IPlayerDouble::iid)
            *object = static_cast<hosttest::IPlayerDouble*>(this);
        if (!*object) return E_NOINTERFACE;
        // Counted only on success; a refused query leaves the count alone and the result null.
        m_refs.add();
        return S_OK;
    }
    std::uint32_t addRef() override { return m_refs.add(); }
    std::uint32_t release() override {
        // The count is kept in a local variable because the member is gone once the object has
        // deleted itself.
        const std::uint32_t left = m_refs.drop();
        if (left == 0) delete this;
        return left;
    }

    // IDispatch
    Status invoke(DispId member, InvokeKind kind, std::span<const Variant> arguments,
                  Variant* result, ExceptionInfo* exception) override {
        // Forgets what an earlier call left, so that an old refusal is not reported for a member
        // that succeeds now.
        m_failure.reset();
        const Status status = invokeShockwaveFlash(*this, member, kind, arguments, result);
        // A member that described its failure has it passed on, as the player's dispatch does.
        if (!m_failure || !exception) return status;
        *exception = *m_failure;
        // Replaces the member's own status, which travels in the exception record instead. So a
        // refusal whose code is S_OK still fails the call. A caller that passes no record gets the
        // plain status.
        return DISP_E_EXCEPTION;
    }

    // IShockwaveFlash: what the host uses is recorded, the rest is not there. The text settings
    // are kept and their puts recorded (the host puts Movie).
#define TEXT_SETTING(Name, ...)                                                                    \
    Status get_##Name(std::u16string* value) override {                                            \
        *value = m_texts[#Name];                                                                   \
        return S_OK;                                                                               \
    }                                                                                              \
    Status put_##Name(std::u16string_view value) override {                                        \
        record("put " #Name " " + narrow(value));                                                  \
        if (std::string_view(#Name) == "Movie" && m_movieRefusal) {                                \
            m_failure = m_movieRefusal;                                                            \
            return m_movieRefusal->code;                                                           \
        }                                                                                          \
        m_texts[#Name] = value;                                                                    \
        return S_OK;                                                                               \
    }
// Uses NOT_THERE before its definition, which works because macros are expanded only where the
// settings list is used below.
#define FLAG_SETTING(Name, ...)                                                                    \
    NOT_THERE(get_##Name(bool*))                                                                   \
    NOT_THERE(put_##Name(bool))
#define OBJECT_SETTING(Name, ...)                                                                  \
    NOT_THERE(get_##Name(ComPtr<IUnknown>*))                                                       \
    NOT_THERE(put_##Name(IUnknown*))
#define NOT_THERE(signature)                                                                       \
    Status signature override {                                                                    \
        return E_NOTIMPL;                                                                          \
    }
    // Writes the getter and setter overrides for the whole settings list. A text never put reads
    // as empty, because the map lookup creates the entry; flags and objects answer E_NOTIMPL.
    PLAYER_SETTINGS(TEXT_SETTING, FLAG_SETTING, OBJECT_SETTING, PLAYER_SETTING_SKIP)
#undef TEXT_SETTING
#undef FLAG_SETTING
#undef OBJECT_SETTING
    Status SetVariable(std::u16string_view name, std::u16string_view value) override {
        // Names and values are not checked, so a call with a wrong target succeeds as well and
        // shows only in the log.
        record("SetVariable " + narrow(name) + " " + narrow(value));
        return S_OK;
    }
    Status TSetProperty(std::u16string_view target, std::int32_t property,
                        std::u16string_view value) override {
        // The property number is written in decimal, giving entries such as "TSetProperty
        // _level0.usernameInput 7 0".
        record("TSetProperty " + narrow(target) + " " + std::to_string(property) + " " +
               narrow(value));
        return S_OK;
    }

    // These leave no trace in the log, so a test can't see from it that the host called one. They
    // must still be defined, since a class with pure virtual members can't be created.
    NOT_THERE(get_ReadyState(std::int32_t*))
    NOT_THERE(get_TotalFrames(std::int32_t*))
    NOT_THERE(get_FrameNum(std::int32_t*))
    NOT_THERE(put_FrameNum(std::int32_t))
    NOT_THERE(Play())
    NOT_THERE(Stop())
    NOT_THERE(Rewind())
    NOT_THERE(Back())
    NOT_THERE(Forward())
    NOT_THERE(GotoFrame(std::int32_t))
    NOT_THERE(CurrentFrame(std::int32_t*))
    NOT_THERE(IsPlaying(bool*))
    NOT_THERE(PercentLoaded(std::int32_t*))
    NOT_THERE(Zoom(std::int32_t))
    NOT_THERE(Pan(std::int32_t, std::int32_t, std::int32_t))
    NOT_THERE(LoadMovie(std::int32_t, std::u16string_view))
    NOT_THERE(GetVariable(std::u16string_view, std::u16string*))
    NOT_THERE(TGetProperty(std::u16string_view, std::int32_t, std::u16string*))
    NOT_THERE(TGotoFrame(std::u16string_view, std::int32_t))
    NOT_THERE(TGotoLabel(std::u16string_view, std::u16string_view))
    NOT_THERE(TCallFrame(std::u16string_view, std::int32_t))
    NOT_THERE(TCallLabel(std::u16string_view, std::u16string_view))
    NOT_THERE(TPlay(std::u16string_view))
    NOT_THERE(TStopPlay(std::u16string_view))
    NOT_THERE(getClassId(Guid*))
    NOT_THERE(isDirty())
    NOT_THERE(save(IStream*, bool))
    NOT_THERE(getSizeMax(std::uint64_t*))
    NOT_THERE(getExtent(SIZEL*))
#undef NOT_THERE

    // IPersistStreamInit
    Status load(IStream* stream) override {
        // Keeps the bytes for loadedBlock and logs just their number, as in "load 250". A later
        // load replaces them.
        m_block = memoryStreamBytes(stream);
        record("load " + std::to_string(m_block.size()));
        return S_OK;
    }
    Status initNew() override {
        record("initNew");
        return S_OK;
    }

    // IOleObject
    Status setClientSite(IOleControlSite* site) override {
        // The site itself is not kept; a null one gets its own entry, so that detaching can be
        // told from attaching.
        record(site ? "setClientSite" : "setClientSite null");
        return S_OK;
    }
    Status setExtent(const SIZEL& himetric) override {
        record("setExtent " + std::to_string(himetric.cx) + " " + std::to_string(himetric.cy));
        return S_OK;
    }
    Status activateInPlace(HWND parent, const RECT& position) override {
        // Logged before the window is made, so the entry is there even if activation fails.
        record("activateInPlace");
        // A repeated activation moves the window it has. The IsWindow test covers a window that
        // was destroyed without inPlaceDeactivate, for example along with its parent; a new one is
        // then made.
        if (m_window && IsWindow(m_window)) {
            MoveWindow(m_window, position.left, position.top, position.right - position.left,
                       position.bottom - position.top);
            return S_OK;
        }
        // The object's address travels as the window's user data, from which windowProcedure finds
        // its way back.
        m_window = createNativeWindow(parent, position, &PlayerDouble::windowProcedure,
                                      reinterpret_cast<LONG_PTR>(this));
        if (!m_window) return E_FAIL;
        ShowWindow(m_window, SW_SHOW);
        return S_OK;
    }
    Status setObjectRects(const RECT& position) override {
        if (!m_window) return OLE_E_NOT_INPLACEACTIVE;
        // The rectangle holds edges while MoveWindow takes a size: left 1 and right 861 make a
        // width of 860.
        MoveWindow(m_window, position.left, position.top, position.right - position.left,
                   position.bottom - position.top);
        return S_OK;
    }
    Status getWindow(HWND* window) override {
        *window = m_window;
        return m_window ? S_OK : OLE_E_NOT_INPLACEACTIVE;
    }
    Status inPlaceDeactivate() override {
        record("inPlaceDeactivate");
        if (m_window) DestroyWindow(m_window);
        // Cleared so that a second call destroys nothing and getWindow reports the player as
        // inactive.
        m_window = nullptr;
        return S_OK;
    }
    Status close() override {
        record("close");
        // Logs its own entry after "close", whether or not a window was there.
        inPlaceDeactivate();
        // After this an event fired by a test has no listeners left from before.
        m_events->disconnectAll();
        return S_OK;
    }

    // IConnectionPointContainer
    Status findConnectionPoint(const Guid& iid, IConnectionPoint** point) override {
        if (!point) return E_POINTER;
        *point = nullptr;
        if (!(iid == DIID_IShockwaveFlashEvents)) return CONNECT_E_NOCONNECTION;
        record("findConnectionPoint");
        // The pointer handed out carries its own reference, which the caller has to release.
        m_events->addRef();
        *point = m_events.get();
        return S_OK;
    }

    // IPlayerDouble
    std::vector<std::string> calls() override {
        // Returns a copy, so a list a test already holds does not change when more calls come in.
        return m_calls;
    }
    void clearCalls() override {
        m_calls.clear();
    }
    std::vector<UINT> messages() override {
        return m_messages;
    }
    void clearMessages() override {
        m_messages.clear();
    }
    std::vector<std::uint8_t> loadedBlock() override {
        return m_block;
    }
    void fire(DispId event, std::vector<Variant> arguments) override {
        m_events->fire(event, arguments);
    }
    void hidePlayerInterface(bool hide) override {
        m_hidePlayerInterface = hide;
    }
    void refuseMovie(const ExceptionInfo& refusal) override {
        // Stays until another refusal overwrites it. It acts on puts of Movie alone, and a refused
        // put leaves the stored text as it was.
        m_movieRefusal = refusal;
    }

private:
    // Private, so the object can't live on the stack or be deleted from outside; it goes when
    // release drops the last reference.
    ~PlayerDouble() = default;

    void record(std::string call) {
        m_calls.push_back(std::move(call));
    }

    // Static because a window procedure is a plain function pointer without an object.
    static LRESULT windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        // Null for messages that arrive before the user data is set, hence the test of self before
        // recording.
        auto* self = reinterpret_cast<PlayerDouble*>(GetWindowLongPtr(window, GWLP_USERDATA));
        // Default painting marks the area as painted; otherwise the system would keep asking for
        // it. Paint messages are not recorded.
        if (message == WM_PAINT) return DefWindowProc(window, message, wParam, lParam);
        // Everything else is only recorded: no default handling, so that no message echoes
        // another (a right-button release would otherwise come back as a context-menu request).
        if (self && message != WM_SETCURSOR) self->m_messages.push_back(message);
        return 0;
    }

    RefCount m_refs;
    ComPtr<EventConnectionPoint> m_events;
    std::vector<std::string> m_calls;
    std::vector<UINT> m_messages;
    std::vector<std::uint8_t> m_block;
    std::map<std::string, std::u16string> m_texts; // the text settings by name
    HWND m_window = nullptr;
    bool m_hidePlayerInterface = false;
    std::optional<ExceptionInfo> m_movieRefusal;
    // Set only while a member runs and reset at the start of each invoke, unlike m_movieRefusal,
    // which lasts from call to call.
    std::optional<ExceptionInfo> m_failure; // what the member running now said of its failure
};

Status createPlayerDouble(const Guid& iid, void** object) {
    auto* player = new PlayerDouble; // starts with the one reference released below
    const Status status = static_cast<IShockwaveFlash*>(player)->queryInterface(iid, object);
    // Leaves the caller's reference as the only one after a successful query; after a failed query
    // it was the last, and the object deletes itself.
    static_cast<IShockwaveFlash*>(player)->release();
    return status;
}

} // namespace

// C linkage and default visibility keep the plain name exported, so a loader can find it by that
// name.
extern "C" __attribute__((visibility("default"))) platform::Status
DllGetClassObject(const platform::Guid* clsid, const platform::Guid* iid, void** object) {
    // Built on the first call and kept afterwards, so pointers to the factory stay valid between
    // calls.
    static platform::LibraryClassFactory factory(createPlayerDouble);
    return platform::serveClassObject(factory, platform::CLSID_ShockwaveFlash, clsid, iid, object);
}
