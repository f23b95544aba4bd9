#include "framework/events.h"

#include "framework/application.h"
#include "framework/exceptions.h"

namespace framework {

bool EventHandler::takes(std::initializer_list<QMetaType> parameters) const {
    if (m_method.parameterCount() != static_cast<int>(parameters.size())) return false;
    int index = 0;
    for (const QMetaType& type : parameters)
        if (m_method.parameterMetaType(index++) != type) return false;
    return true;
}

void EventHandler::call(void** argv) const {
    // Calling the target's own meta-call keeps library frames out of the way of an exception
    // raised by the handler.
    try {
        m_target->qt_metacall(QMetaObject::InvokeMetaMethod, m_method.methodIndex(), argv);
    } catch (const Exception& error) {
        Application->ShowException(error);
    } catch (...) {
        Application->ShowException(Exception(""));
    }
}

} // namespace framework
