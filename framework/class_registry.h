#pragma once
// Classes by name, for the form reader: each registered class has a factory that makes an
// instance inside a parent control. The library's own controls are always registered.

#include "platform/guid.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

namespace framework {

class TWinControl;

using ControlFactory = std::function<TWinControl*(QWidget* parent)>;

void RegisterClass(const std::string& name, ControlFactory factory);
template <class T> void RegisterClass(const std::string& name) {
    RegisterClass(name, [](QWidget* parent) -> TWinControl* { return new T(parent); });
}
// A class whose instances a component makes (an OLE control): the form reader starts loading the
// component's library as soon as a description names the class.
void RegisterComponentClass(const std::string& name, ControlFactory factory,
                            const platform::Guid& component);
template <class T>
void RegisterComponentClass(const std::string& name, const platform::Guid& component) {
    RegisterComponentClass(
        name, [](QWidget* parent) -> TWinControl* { return new T(parent); }, component);
}
// Null when no class of that name is registered.
const ControlFactory* FindClass(const std::string& name);
// The component behind a registered class, when a component makes its instances.
std::optional<platform::Guid> FindClassComponent(const std::string& name);

} // namespace framework
