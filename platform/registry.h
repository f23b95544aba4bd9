#pragma once
// Creation by class identifier through the registry of installed components.
//
// The registry is a folder of registration files, one per component, "<anything>.component":
//     clsid={D27CDB6E-AE6D-11CF-96B8-444553540000}
//     library=../libmoviehost_component.so
// A relative library path is taken from the registry folder. The folder is moviehost/registry
// in the folder of the library holding this layer, unless MOVIEHOST_REGISTRY names another one (an
// empty folder registers nothing). Libraries are loaded on first use and stay loaded for the
// process.

#include "platform/unknown.h"

#include <filesystem>

namespace platform {

std::filesystem::path registryFolder();

// REGDB_E_CLASSNOTREG when nothing registers `clsid`, CO_E_DLLNOTFOUND when its library does not
// load, CO_E_ERRORINDLL when the library lacks the entry point, CO_E_NOTINITIALIZED before
// initializeApartment; otherwise what the component's factory answers.
Status createInstance(const Guid& clsid, const Guid& iid, void** object);

template <class T> Status createInstance(const Guid& clsid, ComPtr<T>& object) {
    return createInstance(clsid, T::iid, object.putVoid());
}

// Loads the library registered for `clsid` ahead of its first createInstance, which then finds it
// in memory. Safe on any thread, apartment or not: it shares nothing with createInstance but the
// system loader. A class that is not registered, or a library that does not load, is left for
// createInstance to report.
void preloadClassLibrary(const Guid& clsid);

// The last loader message (dlerror) behind a CO_E_DLLNOTFOUND or CO_E_ERRORINDLL, for diagnostics.
std::string lastRegistryDiagnostic();

// One line for a person or a log on why creating `clsid` failed with `status`: where the registry
// was looked for, and for a library that did not load, the loader's message. Empty for a status
// that is not the registry's.
std::string explainCreationFailure(const Guid& clsid, Status status);

} // namespace platform
