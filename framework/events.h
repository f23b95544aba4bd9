#pragma once
// Event properties: a control keeps, per event, the handler method of the form that the form
// description bound to it by name, and calls it with the control as the sender. A handler's
// exception never leaves the call: the application's standard error display shows it.

#include <QMetaMethod>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <initializer_list>

namespace framework {

class EventHandler {
public:
    EventHandler() = default;
    EventHandler(QObject* target, QMetaMethod method)
        : m_target(target)
        , m_method(method) {}

    bool isAssigned() const { return m_target && m_method.isValid(); }
    QObject* target() const { return m_target; }
    const QMetaMethod& method() const { return m_method; }
    // Whether the method takes exactly these parameter types, in order.
    bool takes(std::initializer_list<QMetaType> parameters) const;

    // Calls the handler (if any) with the given arguments, which must match what `takes`
    // accepted; an exception it raises goes to the standard error display.
    template <class... Arguments> void operator()(const Arguments&... arguments) const {
        if (!isAssigned()) return;
        void* argv[] = {nullptr, const_cast<void*>(static_cast<const void*>(&arguments))...};
        call(argv);
    }

private:
    void call(void** argv) const;

    QPointer<QObject> m_target;
    QMetaMethod m_method;
};

// What binding an event by name came to.
enum class EventBinding { Bound, UnknownEvent, WrongParameters };

} // namespace framework
