#pragma once
// The host of an outside control: creates the component by class identifier when the form
// description creates the control, keeps its ControlData unread until the component is first
// used (its window asked for, a property put or a method called), then loads it through stream
// persistence (or starts it new), connects the event sink and tells it its extent. Its window is
// made by in-place activation when the handle is asked for; the library's control-host window
// procedure then sits in front of the component's own. Events come back by dispatch identifier.

#include "framework/controls.h"
#include "platform/connection_point.h"
#include "platform/dispatch.h"
#include "platform/guid.h"
#include "platform/ole_object.h"
#include "platform/window.h"

#include <QByteArray>
#include <span>

namespace framework {

class TOleControl : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(QByteArray ControlData READ ControlData WRITE SetControlData)

public:
    // What a derived class tells about its component.
    struct ControlInfo {
        platform::Guid classId;
        platform::Guid eventInterface;
    };

    // Creates the component; raises EOleSysError with the system's text for the status.
    TOleControl(QWidget* parent, const ControlInfo& info);
    ~TOleControl() override;

    QByteArray ControlData() const { return m_controlData; }
    void SetControlData(const QByteArray& data) { m_controlData = data; }

    // The component's own in-place window, activating it first when needed; raises EOleError
    // "OLE control activation failed" or "Could not obtain OLE control window handle".
    platform::HWND Handle();
    QWidget* FocusWidget() override;
    void SetBounds(int left, int top, int width, int height) override;

    // The component's IUnknown; the first call loads its settings.
    platform::ComPtr<platform::IUnknown> OleObject();

protected:
    // Puts a property by dispatch identifier; raises EOleException or EOleSysError.
    void SetProperty(platform::DispId member, const platform::Variant& value);
    platform::Variant GetProperty(platform::DispId member);
    // An event from the component, by dispatch identifier; events without a handler are dropped.
    virtual void InvokeEvent(platform::DispId event,
                             std::span<const platform::Variant> arguments) = 0;

    void resizeEvent(QResizeEvent* event) override;

private:
    class Site;
    friend class Site;

    void EnsureLoaded();
    // Tells the component a new size, in HIMETRIC at the screen's pixels per inch.
    void PassExtent(QSize size);
    static platform::LRESULT HostWindowProcedure(platform::HWND window, platform::UINT message,
                                                 platform::WPARAM wParam, platform::LPARAM lParam);

    ControlInfo m_info;
    platform::ComPtr<platform::IUnknown> m_object;
    platform::ComPtr<platform::IOleObject> m_oleObject;
    Site* m_site = nullptr; // reference-counted; this control holds one reference
    QByteArray m_controlData;
    bool m_loaded = false;
    QSize m_passedSize{-1, -1};
    std::uint32_t m_eventCookie = 0;
    platform::ComPtr<platform::IConnectionPoint> m_eventPoint;
    platform::HWND m_window = nullptr;
    platform::WNDPROC m_componentProcedure = nullptr;
};

} // namespace framework
