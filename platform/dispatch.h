#pragma once
// Dispatch by number: an interface whose members a caller reaches by their dispatch identifier,
// the way a control host puts properties and an event source calls its sinks.

#include "platform/unknown.h"
#include "platform/variant.h"

#include <cstdint>
#include <span>
#include <string>

namespace platform {

using DispId = std::int32_t;

enum class InvokeKind { Method, PropertyGet, PropertyPut };

// What a member that failed says about its failure, filled when invoke returns
// DISP_E_EXCEPTION: the component's own description, the name of what raised it, and the status
// that stands for it (a failure status; DISP_E_EXCEPTION when the member gave none).
struct ExceptionInfo {
    std::u16string source;
    std::u16string description;
    Status code = S_OK;
};

struct IDispatch : IUnknown {
    static constexpr Guid iid{0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

    // Arguments in declaration order (first parameter first); a property put passes the new value
    // as its one argument. `result` may be null when the caller wants none. An unknown
    // identifier gives DISP_E_MEMBERNOTFOUND, a wrong count DISP_E_BADPARAMCOUNT, a value of the
    // wrong kind DISP_E_TYPEMISMATCH. A member that describes its own failure fills `exception`
    // (when not null) and returns DISP_E_EXCEPTION.
    virtual Status invoke(DispId member, InvokeKind kind, std::span<const Variant> arguments,
                          Variant* result, ExceptionInfo* exception) = 0;

protected:
    ~IDispatch() = default;
};

} // namespace platform
