#pragma once
// A ready-made connection point for components: keeps the advised sinks and calls them
// synchronously, in the order they connected.

#include "platform/connection_point.h"

#include <span>
#include <vector>

namespace platform {

class EventConnectionPoint final : public IConnectionPoint {
public:
    static ComPtr<EventConnectionPoint> create(const Guid& eventInterface);

    Status queryInterface(const Guid& iid, void** object) override;
    std::uint32_t addRef() override;
    std::uint32_t release() override;

    Status getConnectionInterface(Guid* iid) override;
    Status advise(IUnknown* sink, std::uint32_t* cookie) override;
    Status unadvise(std::uint32_t cookie) override;

    // Calls every sink connected when the call starts (a sink may unadvise itself, or connect
    // another, while it runs). The sinks' own results are ignored: events carry no answer.
    void fire(DispId event, std::span<const Variant> arguments);
    bool hasSinks() const { return !m_sinks.empty(); }
    // Drops every sink, as the owner does when it closes.
    void disconnectAll();

private:
    explicit EventConnectionPoint(const Guid& eventInterface)
        : m_interface(eventInterface) {}
    ~EventConnectionPoint() = default;

    struct Connection {
        std::uint32_t cookie;
        ComPtr<IDispatch> sink;
    };

    RefCount m_refs;
    Guid m_interface;
    std::vector<Connection> m_sinks;
    std::uint32_t m_nextCookie = 1;
};

} // namespace platform
