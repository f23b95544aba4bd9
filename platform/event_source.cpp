/*
 * Keeps the sinks of one event interface in a list and calls them through IDispatch. A sink enters
 * through advise, which files its dispatch pointer under a new cookie, and leaves through unadvise
 * with that cookie or through disconnectAll. Firing walks a snapshot of the list but checks each
 * entry against the live one. The object is reference-counted and deletes itself when release
 * drops the last reference.
 */
#include "platform/event_source.h"

#include <algorithm>

namespace platform {

ComPtr<EventConnectionPoint> EventConnectionPoint::create(const Guid& eventInterface) {
    return ComPtr<EventConnectionPoint>::adopt(new EventConnectionPoint(eventInterface));
}

Status EventConnectionPoint::queryInterface(const Guid& iid, void** object) {
    if (!object) return E_POINTER;
    if (iid == IUnknown::iid || iid == IConnectionPoint::iid) {
        addRef();
        *object = static_cast<IConnectionPoint*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

std::uint32_t EventConnectionPoint::addRef() {
    return m_refs.add();
}

std::uint32_t EventConnectionPoint::release() {
    std::uint32_t left = m_refs.drop();
    if (left == 0) delete this;
    return left;
}

Status EventConnectionPoint::getConnectionInterface(Guid* iid) {
    if (!iid) return E_POINTER;
    *iid = m_interface;
    return S_OK;
}

Status EventConnectionPoint::advise(IUnknown* sink, std::uint32_t* cookie) {
    if (!cookie) return E_POINTER;
    *cookie = 0;
    if (!sink) return E_POINTER;
    // A sink answers to the event interface by giving its IDispatch; plain dispatch sinks too.
    ComPtr<IDispatch> dispatch;
    // A failed query and one that succeeds without giving a pointer are treated alike: both fall
    // back to asking for IDispatch.
    if (failed(sink->queryInterface(m_interface, dispatch.putVoid())) || !dispatch)
        sink->queryInterface(IDispatch::iid, dispatch.putVoid());
    if (!dispatch) return CONNECT_E_CANNOTCONNECT;
    *cookie = m_nextCookie++;
    m_sinks.push_back({*cookie, std::move(dispatch)});
    return S_OK;
}

Status EventConnectionPoint::unadvise(std::uint32_t cookie) {
    auto found = std::find_if(m_sinks.begin(), m_sinks.end(),
                              [cookie](const Connection& c) { return c.cookie == cookie; });
    if (found == m_sinks.end()) return CONNECT_E_NOCONNECTION;
    m_sinks.erase(found);
    return S_OK;
}

void EventConnectionPoint::fire(DispId event, std::span<const Variant> arguments) {
    // A copy, and an owning reference on each sink and on ourselves, since a sink may unadvise,
    // or release the whole source, while it runs.
    ComPtr<EventConnectionPoint> keepAlive = ComPtr<EventConnectionPoint>::share(this);
    std::vector<Connection> sinks = m_sinks;
    for (const Connection& connection : sinks) {
        // The snapshot may be out of date by now: if sink 1 unadvises sink 3 while it runs, cookie
        // 3 is gone from m_sinks and sink 3 is skipped. A sink added meanwhile is not in the
        // snapshot and waits for the next event.
        bool stillConnected = std::any_of(m_sinks.begin(), m_sinks.end(), [&](const Connection& c) {
            return c.cookie == connection.cookie;
        });
        if (stillConnected)
            (void)connection.sink->invoke(event, InvokeKind::Method, arguments, nullptr, nullptr);
    }
}

void EventConnectionPoint::disconnectAll() {
    m_sinks.clear();
}

} // namespace platform
