// The component library's entry point: the class factory of the player, made over the engine.

#include "component/flash_control.h"
#include "platform/class_factory.h"

namespace {

platform::Status createPlayer(const platform::Guid& iid, void** object) {
    auto control = control::FlashControl::create(control::engineSessions());
    return control->queryInterface(iid, object);
}

} // namespace

extern "C" __attribute__((visibility("default"))) platform::Status
DllGetClassObject(const platform::Guid* clsid, const platform::Guid* iid, void** object) {
    static platform::LibraryClassFactory factory(createPlayer);
    return platform::serveClassObject(factory, platform::CLSID_ShockwaveFlash, clsid, iid, object);
}
