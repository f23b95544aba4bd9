/*
 * Creates objects by class identifier: it finds the registration file naming the class, loads the
 * library given there and asks that library's factory for the object. Each lookup scans the
 * registry folder afresh, while loaded libraries are kept in a map by path. loadLibrary and
 * createInstance leave their failure text in one shared string, which explainCreationFailure
 * reads, so ask for it before another creation overwrites it. preloadClassLibrary must stay off
 * both the map and that string, since it may run on another thread.
 */
#include "platform/registry.h"

#include "platform/apartment.h"
#include "platform/class_factory.h"

#include <algorithm>
#include <cstdlib>
#include <dlfcn.h>
#include <fstream>
#include <map>
#include <optional>
#include <vector>

namespace platform {
namespace {

namespace fs = std::filesystem;

struct Registration {
    Guid clsid;
    fs::path library;
};

// Registration files are small; anything larger is not one of ours and is skipped.
constexpr std::uintmax_t maxRegistrationSize = 64 * 1024;

std::optional<Registration> readRegistration(const fs::path& file, const fs::path& folder) {
    std::error_code error;
    // On an error file_size returns the largest possible value, so a missing file or a folder is
    // turned away here too.
    if (fs::file_size(file, error) > maxRegistrationSize || error) return std::nullopt;
    std::ifstream in(file);
    std::optional<Guid> clsid;
    fs::path library;
    for (std::string line; std::getline(in, line);) {
        // getline removes only the line feed; a carriage return left in place would become part of
        // the library path.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.starts_with("clsid="))
            clsid = Guid::parse(std::string_view(line).substr(6));
        else if (line.starts_with("library="))
            library = line.substr(8);
    }
    if (!clsid || library.empty()) return std::nullopt;
    // From folder /a/registry, "../libx.so" becomes /a/libx.so. The normalized form also lets
    // different spellings of one path share an entry in the map of loaded libraries.
    if (library.is_relative()) library = folder / library;
    return Registration{*clsid, library.lexically_normal()};
}

std::optional<Registration> findRegistration(const Guid& clsid) {
    fs::path folder = registryFolder();
    std::error_code error;
    std::vector<fs::path> files;
    // The error code keeps a missing folder from throwing: the loop does not run and the class
    // counts as unregistered.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->path().extension() == ".component") files.push_back(it->path());
    // Name order, so that which of two registrations of one class wins does not depend on the
    // file system.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files)
        if (auto registration = readRegistration(file, folder);
            registration && registration->clsid == clsid)
            return registration;
    return std::nullopt;
}

std::string& diagnostic() {
    static std::string text;
    return text;
}

// Loaded component libraries by path. They stay loaded: objects and code from them may be alive
// anywhere in the process, as with the other system's in-process servers.
std::map<fs::path, void*>& loadedLibraries() {
    static std::map<fs::path, void*> libraries;
    return libraries;
}

void* loadLibrary(const fs::path& library) {
    auto& libraries = loadedLibraries();
    if (auto found = libraries.find(library); found != libraries.end()) return found->second;
    // RTLD_NOW makes unresolved functions fail here rather than in the middle of a later call;
    // RTLD_LOCAL keeps the library's symbols out of the lookup for others. A failure is not
    // remembered, so the next creation tries again.
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* message = dlerror();
        diagnostic() = message ? message : "cannot load " + library.string();
        return nullptr;
    }
    libraries.emplace(library, handle);
    return handle;
}

} // namespace

fs::path registryFolder() {
    if (const char* overridden = std::getenv("MOVIEHOST_REGISTRY"); overridden && *overridden)
        return overridden;
    Dl_info info{};
    // The address of this very function leads dladdr to the binary that contains it, wherever that
    // is installed.
    if (dladdr(reinterpret_cast<void*>(&registryFolder), &info) && info.dli_fname) {
        fs::path libraryFolder = fs::path(info.dli_fname).parent_path();
        return (libraryFolder / MOVIEHOST_REGISTRY_FROM_LIBRARY).lexically_normal();
    }
    return fs::path("lib") / "moviehost" / "registry";
}

Status createInstance(const Guid& clsid, const Guid& iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!isApartmentInitialized()) return CO_E_NOTINITIALIZED;

    auto registration = findRegistration(clsid);
    if (!registration) return REGDB_E_CLASSNOTREG;
    void* library = loadLibrary(registration->library);
    if (!library) return CO_E_DLLNOTFOUND;
    auto getClassObject = reinterpret_cast<MoviehostGetClassObjectFunction>(
        dlsym(library, MOVIEHOST_GET_CLASS_OBJECT_NAME));
    if (!getClassObject) {
        diagnostic() = registration->library.string() + " has no " MOVIEHOST_GET_CLASS_OBJECT_NAME;
        return CO_E_ERRORINDLL;
    }

    ComPtr<IClassFactory> factory;
    Status status = getClassObject(&clsid, &IClassFactory::iid, factory.putVoid());
    if (failed(status)) return status;
    // Guards against an entry point that reports success but hands back no factory.
    if (!factory) return CO_E_ERRORINDLL;
    return factory->createInstance(nullptr, iid, object);
}

void preloadClassLibrary(const Guid& clsid) {
    const auto registration = findRegistration(clsid);
    if (!registration) return;
    // This reference is never given back: a library once loaded stays for the process, and the
    // loader hands createInstance the same one.
    if (!dlopen(registration->library.c_str(), RTLD_NOW | RTLD_LOCAL)) dlerror();
}

std::string lastRegistryDiagnostic() {
    return diagnostic();
}

std::string explainCreationFailure(const Guid& clsid, Status status) {
    const std::string folder = registryFolder().string();
    // Uses the same test as registryFolder: a variable that is set but empty counts as unset.
    const char* source = std::getenv("MOVIEHOST_REGISTRY") && *std::getenv("MOVIEHOST_REGISTRY")
                             ? " (from MOVIEHOST_REGISTRY)"
                             : " (set MOVIEHOST_REGISTRY to look elsewhere)";
    if (status == REGDB_E_CLASSNOTREG)
        return "no component registers " + clsid.toString() + " in the registry " + folder + source;
    if (status == CO_E_DLLNOTFOUND || status == CO_E_ERRORINDLL)
        return "the component registered for " + clsid.toString() + " in the registry " + folder +
               " did not load: " + diagnostic();
    return {};
}

} // namespace platform
