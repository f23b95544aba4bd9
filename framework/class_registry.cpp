#include "framework/class_registry.h"

#include "framework/button.h"
#include "framework/panel.h"

#include <map>

namespace framework {

namespace {

std::map<std::string, ControlFactory>& registry() {
    static std::map<std::string, ControlFactory> classes = [] {
        std::map<std::string, ControlFactory> builtIn;
        builtIn["TPanel"] = [](QWidget* parent) -> TWinControl* { return new TPanel(parent); };
        builtIn["TButton"] = [](QWidget* parent) -> TWinControl* { return new TButton(parent); };
        return builtIn;
    }();
    return classes;
}

} // namespace

void RegisterClass(const std::string& name, ControlFactory factory) {
    registry()[name] = std::move(factory);
}

const ControlFactory* FindClass(const std::string& name) {
    const auto& classes = registry();
    const auto found = classes.find(name);
    return found == classes.end() ? nullptr : &found->second;
}

} // namespace framework
