#pragma once
// Classes by name, for the form reader: each registered class has a factory that makes an
// instance inside a parent control. The library's own controls are always registered.

#include <QString>
#include <QWidget>
#include <functional>
#include <string>

namespace framework {

class TWinControl;

using ControlFactory = std::function<TWinControl*(QWidget* parent)>;

void RegisterClass(const std::string& name, ControlFactory factory);
template <class T> void RegisterClass(const std::string& name) {
    RegisterClass(name, [](QWidget* parent) -> TWinControl* { return new T(parent); });
}
// Null when no class of that name is registered.
const ControlFactory* FindClass(const std::string& name);

} // namespace framework
