#include "framework/ole_control.h"

#include "framework/exceptions.h"
#include "framework/form.h"
#include "platform/connection_point.h"
#include "platform/registry.h"
#include "platform/stream.h"

#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>
#include <cstdio>
#include <QString>

namespace framework {

namespace {

// Pixels to HIMETRIC (hundredths of a millimetre), rounded to the nearest unit.
std::int32_t himetric(int pixels, int pixelsPerInch) {
    if (pixelsPerInch <= 0) return 0;
    const std::int64_t scaled = std::int64_t{pixels} * 2540;
    return static_cast<std::int32_t>((scaled + pixelsPerInch / 2) / pixelsPerInch);
}

int screenPixelsPerInch(const QWidget* widget) {
    const QScreen* screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInchX()) : 96;
}

// A failed dispatch call as the host raises it: EOleException with what the component said of
// its failure (the system's text for its status when it gave no description), else
// EOleSysError for the status.
[[noreturn]] void raiseDispatchFailure(platform::Status status,
                                       const platform::ExceptionInfo& exception) {
    if (status != platform::DISP_E_EXCEPTION) throw EOleSysError(status);
    const platform::Status code = platform::failed(exception.code) ? exception.code : status;
    std::string description = QString::fromStdU16String(exception.description).toStdString();
    if (description.empty()) description = EOleSysError(code).message();
    throw EOleException(std::move(description), code,
                        QString::fromStdU16String(exception.source).toStdString());
}

} // namespace

// The object the component talks back to: its event sink (called by dispatch identifier) and
// its control site. It outlives the control if the component keeps a reference, so it forgets
// the control when the control goes.
class TOleControl::Site final : public platform::IDispatch, public platform::IOleControlSite {
public:
    explicit Site(TOleControl* control)
        : m_control(control) {}

    void Detach() { m_control = nullptr; }

    platform::Status queryInterface(const platform::Guid& iid, void** object) override {
        if (!object) return platform::E_POINTER;
        if (iid == platform::IUnknown::iid || iid == platform::IDispatch::iid ||
            (m_control && iid == m_control->m_info.eventInterface)) {
            *object = static_cast<platform::IDispatch*>(this);
        } else if (iid == platform::IOleControlSite::iid) {
            *object = static_cast<platform::IOleControlSite*>(this);
        } else {
            *object = nullptr;
            return platform::E_NOINTERFACE;
        }
        m_refs.add();
        return platform::S_OK;
    }
    std::uint32_t addRef() override { return m_refs.add(); }
    std::uint32_t release() override {
        const std::uint32_t left = m_refs.drop();
        if (left == 0) delete this;
        return left;
    }

    // Events: the component always hears success, whatever the handler did.
    platform::Status invoke(platform::DispId member, platform::InvokeKind,
                            std::span<const platform::Variant> arguments, platform::Variant*,
                            platform::ExceptionInfo*) override {
        if (m_control) m_control->InvokeEvent(member, arguments);
        return platform::S_OK;
    }

    platform::Status onFocus(bool gotFocus) override {
        if (gotFocus && m_control)
            if (TForm* form = m_control->ParentForm(); form && m_control->CanFocus())
                form->FocusControl(m_control);
        return platform::S_OK;
    }
    platform::Status moveFocusOut(bool forward) override {
        if (!m_control) return platform::E_NOTIMPL;
        // The window's own Tab rule picks the neighbour, skipping what cannot take the focus.
        m_control->FocusNeighbour(forward);
        return platform::S_OK;
    }

private:
    ~Site() = default;

    platform::RefCount m_refs;
    TOleControl* m_control;
};

TOleControl::TOleControl(QWidget* parent, const ControlInfo& info)
    : TWinControl(parent)
    , m_info(info) {
    const platform::Status status = platform::createInstance(info.classId, m_object);
    if (platform::failed(status) || !m_object) {
        // The error box says only what the system says ("Class not registered."); where the
        // registry was looked for goes to standard error, for whoever installed the program.
        if (const std::string why = platform::explainCreationFailure(info.classId, status);
            !why.empty())
            std::fprintf(stderr, "%s: %s\n",
                         QCoreApplication::applicationName().toLocal8Bit().constData(),
                         why.c_str());
        throw EOleSysError(status);
    }
    m_oleObject = m_object.as<platform::IOleObject>();
    m_site = new Site(this); // the control's own reference, released in the destructor
    setFocusPolicy(Qt::StrongFocus);
}

TOleControl::~TOleControl() {
    if (m_eventPoint && m_eventCookie) m_eventPoint->unadvise(m_eventCookie);
    if (m_oleObject) m_oleObject->close();
    m_site->Detach();
    m_site->release();
}

platform::ComPtr<platform::IUnknown> TOleControl::OleObject() {
    EnsureLoaded();
    return m_object;
}

void TOleControl::EnsureLoaded() {
    if (m_loaded) return;
    m_loaded = true;
    const auto persistence = m_object.as<platform::IPersistStreamInit>();
    if (persistence) {
        platform::Status status = platform::S_OK;
        if (!m_controlData.isEmpty()) {
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(m_controlData.constData());
            const auto stream = platform::createMemoryStream(
                std::vector<std::uint8_t>(bytes, bytes + m_controlData.size()));
            status = persistence->load(stream.get());
        } else {
            status = persistence->initNew();
        }
        m_controlData.clear();
        if (platform::failed(status)) throw EOleSysError(status);
    }
    m_controlData.clear();

    if (m_oleObject) m_oleObject->setClientSite(m_site);
    if (const auto container = m_object.as<platform::IConnectionPointContainer>()) {
        platform::ComPtr<platform::IConnectionPoint> point;
        if (platform::succeeded(
                container->findConnectionPoint(m_info.eventInterface, point.put())) &&
            point) {
            std::uint32_t cookie = 0;
            if (platform::succeeded(
                    point->advise(static_cast<platform::IDispatch*>(m_site), &cookie))) {
                m_eventPoint = point;
                m_eventCookie = cookie;
            }
        }
    }
    PassExtent(size());
}

void TOleControl::PassExtent(QSize size) {
    if (!m_oleObject || size == m_passedSize) return;
    m_passedSize = size;
    const int pixelsPerInch = screenPixelsPerInch(this);
    m_oleObject->setExtent(
        {himetric(size.width(), pixelsPerInch), himetric(size.height(), pixelsPerInch)});
}

platform::HWND TOleControl::Handle() {
    if (m_window && platform::IsWindow(m_window)) return m_window;
    EnsureLoaded();
    if (!m_oleObject) throw EOleError("OLE control activation failed");
    const platform::RECT position{0, 0, width(), height()};
    if (platform::failed(m_oleObject->activateInPlace(platform::handleOf(this), position)))
        throw EOleError("OLE control activation failed");
    platform::HWND window = nullptr;
    if (platform::failed(m_oleObject->getWindow(&window)) || !window)
        throw EOleError("Could not obtain OLE control window handle");
    m_window = window;
    // The control-host procedure goes in front of the component's own.
    m_componentProcedure = platform::procedureFromLong(
        platform::SetWindowLongPtr(window, platform::GWL_WNDPROC,
                                   platform::longFromProcedure(&TOleControl::HostWindowProcedure)));
    if (QWidget* widget = platform::widgetOf(window)) {
        setFocusProxy(widget);
        // The window joined the focus chain at its end; it takes this control's place there.
        if (TForm* form = ParentForm()) form->UpdateTabChain();
    }
    return m_window;
}

platform::LRESULT TOleControl::HostWindowProcedure(platform::HWND window, platform::UINT message,
                                                   platform::WPARAM wParam,
                                                   platform::LPARAM lParam) {
    // The component's window sits inside its control, so the parent leads back to it.
    auto* control = qobject_cast<TOleControl*>(platform::widgetOf(platform::GetParent(window)));
    if (!control || control->m_window != window)
        return platform::DefWindowProc(window, message, wParam, lParam);
    return platform::CallWindowProc(control->m_componentProcedure, window, message, wParam, lParam);
}

QWidget* TOleControl::FocusWidget() {
    if (m_window)
        if (QWidget* widget = platform::widgetOf(m_window)) return widget;
    return this;
}

void TOleControl::SetBounds(int left, int top, int width, int height) {
    // The component hears its new extent first; then the window moves (and is laid out again).
    if (m_loaded) PassExtent(QSize(std::max(0, width), std::max(0, height)));
    TWinControl::SetBounds(left, top, width, height);
}

void TOleControl::resizeEvent(QResizeEvent* event) {
    TWinControl::resizeEvent(event);
    if (!m_loaded) return;
    PassExtent(size());
    if (m_window && m_oleObject) m_oleObject->setObjectRects({0, 0, width(), height()});
}

void TOleControl::SetProperty(platform::DispId member, const platform::Variant& value) {
    EnsureLoaded();
    const auto dispatch = m_object.as<platform::IDispatch>();
    if (!dispatch) throw EOleSysError(platform::E_NOINTERFACE);
    const platform::Variant arguments[] = {value};
    platform::ExceptionInfo exception;
    const platform::Status status =
        dispatch->invoke(member, platform::InvokeKind::PropertyPut, arguments, nullptr, &exception);
    if (platform::failed(status)) raiseDispatchFailure(status, exception);
}

platform::Variant TOleControl::GetProperty(platform::DispId member) {
    EnsureLoaded();
    const auto dispatch = m_object.as<platform::IDispatch>();
    if (!dispatch) throw EOleSysError(platform::E_NOINTERFACE);
    platform::Variant result;
    platform::ExceptionInfo exception;
    const platform::Status status =
        dispatch->invoke(member, platform::InvokeKind::PropertyGet, {}, &result, &exception);
    if (platform::failed(status)) raiseDispatchFailure(status, exception);
    return result;
}

} // namespace framework
