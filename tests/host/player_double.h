#pragma once
// The test double of the player component: a component library registered under the player's
// class identifier in a test registry. It records every call and window message it receives,
// and answers this extra interface so that tests can read the record and make it raise events.

#include "platform/dispatch.h"
#include "platform/window.h"

#include <string>
#include <vector>

namespace hosttest {

struct IPlayerDouble : platform::IUnknown {
    static constexpr platform::Guid iid{
        0x5E1F0A11, 0x7C3D, 0x4B2A, {0x9E, 0x61, 0x0D, 0x4C, 0x8B, 0x21, 0x3F, 0x90}};

    // Calls in order, as text: "load 250", "initNew", "setExtent 22754 14049", "activateInPlace",
    // "put Movie /tmp/xxx.swf", "SetVariable _level0.a zarvelle", "TSetProperty _level0.a 7 0", ...
    virtual std::vector<std::string> calls() = 0;
    virtual void clearCalls() = 0;
    // Messages that reached the double's own window procedure, in order.
    virtual std::vector<platform::UINT> messages() = 0;
    virtual void clearMessages() = 0;
    // The bytes of the settings block it was loaded with.
    virtual std::vector<std::uint8_t> loadedBlock() = 0;
    // Raises an event to the connected sinks, as the player does.
    virtual void fire(platform::DispId event, std::vector<platform::Variant> arguments) = 0;
    // Refuse the player interface from now on, as a broken player would.
    virtual void hidePlayerInterface(bool hide) = 0;
    // Refuse every Movie put from now on with this failure, described through the dispatch call.
    virtual void refuseMovie(const platform::ExceptionInfo& refusal) = 0;

protected:
    ~IPlayerDouble() = default;
};

} // namespace hosttest
