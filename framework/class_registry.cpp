/*
 * Maps class names to factories and, for some, a component id, in one map shared by the whole
 * program. Registration writes entries and the two lookups read them.
 */
#include "framework/class_registry.h"

#include "framework/button.h"
#include "framework/panel.h"

#include <map>

namespace framework {

namespace {

struct RegisteredClass {
    ControlFactory factory;
    std::optional<platform::Guid> component;
};

std::map<std::string, RegisteredClass>& registry() {
    // Built on first use with the library's own controls already in it, so registering from
    // another file's static initialiser works too.
    static std::map<std::string, RegisteredClass> classes = [] {
        std::map<std::string, RegisteredClass> builtIn;
        builtIn["TPanel"].factory = [](QWidget* parent) -> TWinControl* {
            return new TPanel(parent);
        };
        builtIn["TButton"].factory = [](QWidget* parent) -> TWinControl* {
            return new TButton(parent);
        };
        return builtIn;
    }();
    return classes;
}

} // namespace

void RegisterClass(const std::string& name, ControlFactory factory) {
    // Registering a name again replaces its factory and clears any component id it had.
    registry()[name] = {std::move(factory), std::nullopt};
}

void RegisterComponentClass(const std::string& name, ControlFactory factory,
                            const platform::Guid& component) {
    registry()[name] = {std::move(factory), component};
}

// The pointer stays valid while other names are added, since map entries don't move.
const ControlFactory* FindClass(const std::string& name) {
    const auto& classes = registry();
    const auto found = classes.find(name);
    return found == classes.end() ? nullptr : &found->second.factory;
}

std::optional<platform::Guid> FindClassComponent(const std::string& name) {
    const auto& classes = registry();
    const auto found = classes.find(name);
    // An unknown name and a class without a component give the same empty result.
    return found == classes.end() ? std::nullopt : found->second.component;
}

} // namespace framework
