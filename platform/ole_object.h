#pragma once
// The embedding side of a component: its extent, in-place activation inside a host's window, and
// its own child window there.

#include "platform/unknown.h"
#include "platform/window.h"

namespace platform {

// Sizes of embedded objects are in HIMETRIC: hundredths of a millimetre.
struct SIZEL {
    std::int32_t cx = 0;
    std::int32_t cy = 0;
};

// What the host offers the embedded control (all optional for the host to handle).
struct IOleControlSite : IUnknown {
    static constexpr Guid iid{
        0xB196B289, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};

    // The control's window got (true) or lost the keyboard focus.
    virtual Status onFocus(bool gotFocus) = 0;
    // The control tabbed past its last (forward) or first object: the host moves its focus on
    // to its next or previous control. E_NOTIMPL leaves the focus where it is.
    virtual Status moveFocusOut(bool forward) = 0;

protected:
    ~IOleControlSite() = default;
};

struct IOleObject : IUnknown {
    static constexpr Guid iid{0x00000112, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

    // The control keeps a reference to the site until close (null clears it).
    virtual Status setClientSite(IOleControlSite* site) = 0;
    virtual Status setExtent(const SIZEL& himetric) = 0;
    virtual Status getExtent(SIZEL* himetric) = 0;
    // Creates the control's child window inside `parent` at `position` (parent coordinates) and
    // shows it; when already active, moves it there instead.
    virtual Status activateInPlace(HWND parent, const RECT& position) = 0;
    // Moves and resizes the active window; OLE_E_NOT_INPLACEACTIVE when not active.
    virtual Status setObjectRects(const RECT& position) = 0;
    // The control's own window; OLE_E_NOT_INPLACEACTIVE (and null) when not active.
    virtual Status getWindow(HWND* window) = 0;
    // Destroys the window; the control keeps its state and can be activated again.
    virtual Status inPlaceDeactivate() = 0;
    // Deactivates, drops the site and every event connection: the host is letting go.
    virtual Status close() = 0;

protected:
    ~IOleObject() = default;
};

} // namespace platform
