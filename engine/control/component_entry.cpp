// The component library's entry point: the class factory of the player, made over the engine.

#include "engine/control/flash_control.h"
#include "platform/class_factory.h"

namespace {

using namespace platform;

class FlashFactory final : public IClassFactory {
public:
    Status queryInterface(const Guid& iid, void** object) override {
        if (!object) return E_POINTER;
        if (iid == IUnknown::iid || iid == IClassFactory::iid) {
            *object = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // One factory for the life of the library, which stays loaded: counts do not matter.
    std::uint32_t addRef() override { return 2; }
    std::uint32_t release() override { return 1; }

    Status createInstance(IUnknown* outer, const Guid& iid, void** object) override {
        // A null out pointer can only be reported. Otherwise it is cleared first, so refused
        // aggregation or a failed construction leaves null in it.
        if (!object) return E_POINTER;
        *object = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        // Exceptions must not cross the library boundary, where callers expect a status, so
        // running out of memory keeps its own code and the rest become a general failure.
        try {
            auto control = control::FlashControl::create(control::createEngineRuntime());
            return control->queryInterface(iid, object);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        } catch (...) {
            return E_FAIL;
        }
    }
    Status lockServer(bool) override { return S_OK; }
};

} // namespace

extern "C" __attribute__((visibility("default"))) platform::Status
DllGetClassObject(const platform::Guid* clsid, const platform::Guid* iid, void** object) {
    // Made on the first call and kept for later ones, so the interface pointer handed out outlives
    // this function.
    static FlashFactory factory;
    if (!object || !clsid || !iid) return platform::E_POINTER;
    *object = nullptr;
    // One class is offered here; another class id gets its own error and a null pointer.
    if (*clsid != platform::CLSID_ShockwaveFlash) return platform::CLASS_E_CLASSNOTAVAILABLE;
    return factory.queryInterface(*iid, object);
}
