#pragma once
// The object that makes instances of one class, as a component library hands it out.

#include "platform/unknown.h"

namespace platform {

struct IClassFactory : IUnknown {
    static constexpr Guid iid{0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

    // `outer` is for aggregation, which no component here supports: non-null gives
    // CLASS_E_NOAGGREGATION.
    virtual Status createInstance(IUnknown* outer, const Guid& iid, void** object) = 0;
    virtual Status lockServer(bool lock) = 0;

protected:
    ~IClassFactory() = default;
};

} // namespace platform

// The one entry point every component library exports, looked up by this name after loading it:
// returns the class factory of `clsid` (queried for `iid`) or CLASS_E_CLASSNOTAVAILABLE.
extern "C" {
using MoviehostGetClassObjectFunction = platform::Status (*)(const platform::Guid* clsid,
                                                             const platform::Guid* iid,
                                                             void** object);
}
#define MOVIEHOST_GET_CLASS_OBJECT_NAME "DllGetClassObject"
