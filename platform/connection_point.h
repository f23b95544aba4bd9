#pragma once
// Outgoing events: a source object offers one connection point per event interface; a sink
// (an IDispatch, called by the event's dispatch identifier) advises it and gets a cookie.

#include "platform/dispatch.h"

#include <cstdint>

namespace platform {

struct IConnectionPoint : IUnknown {
    static constexpr Guid iid{
        0xB196B286, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};

    virtual Status getConnectionInterface(Guid* iid) = 0;
    // The sink is asked for the event interface, then for IDispatch; a sink with neither gives
    // CONNECT_E_CANNOTCONNECT. The cookie is never zero.
    virtual Status advise(IUnknown* sink, std::uint32_t* cookie) = 0;
    // CONNECT_E_NOCONNECTION for a cookie that names no connection.
    virtual Status unadvise(std::uint32_t cookie) = 0;

protected:
    ~IConnectionPoint() = default;
};

struct IConnectionPointContainer : IUnknown {
    static constexpr Guid iid{
        0xB196B284, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};

    // CONNECT_E_NOCONNECTION when the object sends no events of that interface.
    virtual Status findConnectionPoint(const Guid& iid, IConnectionPoint** point) = 0;

protected:
    ~IConnectionPointContainer() = default;
};

} // namespace platform
