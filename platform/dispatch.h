#pragma once
// Dispatch by number: an interface whose members a caller reaches by their dispatch identifier,
// the way a control host puts properties and an event source calls its sinks.

#include "platform/unknown.h"
#include "platform/variant.h"

#include <cstdint>
#include <span>

namespace platform {

using DispId = std::int32_t;

enum class InvokeKind { Method, PropertyGet, PropertyPut };

struct IDispatch : IUnknown {
    static constexpr Guid iid{0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

    // Arguments in declaration order (first parameter first); a property put passes the new value
    // as its one argument. `result` may be null when the caller wants none. An unknown
    // identifier gives DISP_E_MEMBERNOTFOUND, a wrong count DISP_E_BADPARAMCOUNT, a value of the
    // wrong kind DISP_E_TYPEMISMATCH.
    virtual Status invoke(DispId member, InvokeKind kind, std::span<const Variant> arguments,
                          Variant* result) = 0;

protected:
    ~IDispatch() = default;
};

} // namespace platform
