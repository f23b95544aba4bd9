#pragma once
// The object that makes instances of one class, as a component library hands it out.

#include "platform/unknown.h"

#include <new>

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

// The factory of a component library's one class. It lives as long as the library, which stays
// loaded once opened, so its reference counts mean nothing. `create` makes a new object and
// hands out its `iid` interface as createInstance does; an exception from it becomes a status.
class LibraryClassFactory final : public IClassFactory {
public:
    using Create = Status (*)(const Guid& iid, void** object);
    explicit constexpr LibraryClassFactory(Create create)
        : m_create(create) {}

    Status queryInterface(const Guid& iid, void** object) override {
        if (!object) return E_POINTER;
        if (iid == IUnknown::iid || iid == IClassFactory::iid) {
            *object = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    std::uint32_t addRef() override { return 2; }
    std::uint32_t release() override { return 1; }

    Status createInstance(IUnknown* outer, const Guid& iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        try {
            return m_create(iid, object);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        } catch (...) {
            return E_FAIL;
        }
    }
    Status lockServer(bool) override { return S_OK; }

private:
    Create m_create;
};

// What a library's entry point answers for `factory`, the factory of class `served`.
inline Status serveClassObject(LibraryClassFactory& factory, const Guid& served,
                               const Guid* clsid, const Guid* iid, void** object) {
    if (!object || !clsid || !iid) return E_POINTER;
    *object = nullptr;
    if (*clsid != served) return CLASS_E_CLASSNOTAVAILABLE;
    return factory.queryInterface(*iid, object);
}

} // namespace platform

// The one entry point every component library exports, looked up by this name after loading it:
// returns the class factory of `clsid` (queried for `iid`) or CLASS_E_CLASSNOTAVAILABLE.
extern "C" {
using MoviehostGetClassObjectFunction = platform::Status (*)(const platform::Guid* clsid,
                                                             const platform::Guid* iid,
                                                             void** object);
}
#define MOVIEHOST_GET_CLASS_OBJECT_NAME "DllGetClassObject"
