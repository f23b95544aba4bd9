/*
 * Builds the live controls of a form from its parsed description, finding properties, fields and
 * handlers by name through Qt's meta-objects. The tree is walked depth first: each object is
 * created, stored in the form's matching field, given its properties or events, and only then are
 * its children made. Once the whole tree exists, the controls and finally the form are told they
 * are loaded. Bad input ends the load with an EReadError, or a class derived from it, giving the
 * object and the byte offset in the stream. Component libraries are meanwhile loaded on a second
 * thread.
 */
#include "framework/form_loader.h"

#include "framework/class_registry.h"
#include "framework/exceptions.h"
#include "framework/form.h"
#include "platform/registry.h"

#include <QByteArray>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QVariant>
#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace framework {

namespace {

using formstream::FormObject;
using formstream::FormProperty;
using formstream::FormValue;
using formstream::ValueType;

// Visits objects in the order createChild makes them, so the library needed first is also loaded
// first. Each component is listed once, however many objects use it; the class of the root, the
// form itself, is not looked up.
void collectComponents(const FormObject& description, std::vector<platform::Guid>& components) {
    for (const FormObject& child : description.children) {
        if (const auto component = FindClassComponent(child.className);
            component && std::find(components.begin(), components.end(), *component) ==
                             components.end())
            components.push_back(*component);
        collectComponents(child, components);
    }
}

// The libraries of the components the description names, loaded on a thread of their own while
// the reader makes the controls before them: each component's first object then finds its
// library in memory. Joined when it goes, once the reader has made every object.
std::jthread preloadComponentLibraries(const FormObject& description) {
    std::vector<platform::Guid> components;
    collectComponents(description, components);
    // An empty jthread has nothing to join, so a form without components costs no thread.
    if (components.empty()) return {};
    try {
        // The list moves into the lambda, so the thread owns its data and refers neither to this
        // function's locals nor to the description.
        return std::jthread([components = std::move(components)] {
            for (const platform::Guid& component : components)
                platform::preloadClassLibrary(component);
        });
    } catch (const std::system_error&) {
        return {}; // no thread to spare: each library loads with its first object
    }
}

class FormLoader {
public:
    explicit FormLoader(TForm& form)
        : m_form(form) {}

    void load(const FormObject& description) {
        // The thread must stay in a named local: a discarded result would be joined at once and
        // nothing would overlap. It is also joined when an exception leaves this function.
        const std::jthread preload = preloadComponentLibraries(description);
        m_form.setObjectName(QString::fromStdString(description.name));
        for (const FormProperty& property : description.properties)
            applyProperty(m_form, description.name, property);
        for (const FormObject& child : description.children)
            createChild(m_form, child);
        // Loaded waits until every object and property is in place. Controls are called in
        // creation order, parents before their children, and the form comes last because it
        // derives its client size from the final bounds of its direct children.
        for (TWinControl* control : m_created)
            control->Loaded();
        m_form.Loaded();
    }

private:
    // Being noreturn, this and wrongType can end a switch case or a branch without a break or
    // return after them.
    [[noreturn]] static void fail(const std::string& where, std::size_t offset,
                                  const std::string& what) {
        throw EReadError("Error reading " + where + " at byte " + std::to_string(offset) + ": " +
                         what);
    }

    void createChild(TWinControl& parent, const FormObject& description) {
        const ControlFactory* factory = FindClass(description.className);
        // Thrown directly rather than through fail because the type differs; handlers for
        // EReadError still catch it, as EClassNotFound derives from it.
        if (!factory)
            throw EClassNotFound("Error reading " + description.name + " at byte " +
                                 std::to_string(description.offset) + ": Class " +
                                 description.className + " not found");
        TWinControl* control = (*factory)(&parent);
        control->setObjectName(QString::fromStdString(description.name));
        m_created.push_back(control);
        // The field is set before the properties and children, so code run by a property setter
        // already finds the control through the form.
        assignField(description, control);
        for (const FormProperty& property : description.properties)
            applyProperty(*control, description.name, property);
        for (const FormObject& child : description.children)
            createChild(*control, child);
    }

    // A published field of the form named like the object takes the new object.
    void assignField(const FormObject& description, TWinControl* control) {
        // The virtual metaObject gives the most derived form class, which is where the published
        // fields are declared.
        const QMetaObject* formClass = m_form.metaObject();
        const int index = formClass->indexOfProperty(description.name.c_str());
        // An object without a field of its name is allowed: it is created all the same.
        if (index < 0) return;
        const QMetaProperty field = formClass->property(index);
        const QMetaObject* fieldClass = field.metaType().metaObject();
        if (!(field.metaType().flags() & QMetaType::PointerToQObject) || !fieldClass)
            return; // a property of that name that is not an object field
        // The field may be declared with a base class of the control's class. This check is what
        // permits the write below, where the pointer is labelled with the field's type without a
        // cast.
        if (!control->metaObject()->inherits(fieldClass))
            fail(description.name, description.offset,
                 "Field " + description.name + " is a " + fieldClass->className() + ", not a " +
                     description.className);
        // QVariant copies a value from the address it is given, and the value here is the pointer,
        // so it needs the address of a pointer variable and not the object's own address.
        QObject* object = control;
        if (!field.write(&m_form, QVariant(field.metaType(), &object)))
            fail(description.name, description.offset, "Cannot assign field " + description.name);
    }

    void applyProperty(QObject& owner, const std::string& ownerName, const FormProperty& property) {
        const std::string where = ownerName + "." + property.name;
        // On a control, an undotted name starting with "On" is always treated as an event and
        // never looked up as a property. "OnResize" goes to bindEvent, while a dotted name goes on
        // to the walk below.
        if (property.name.rfind("On", 0) == 0 && property.name.find('.') == std::string::npos) {
            if (auto* control = qobject_cast<TWinControl*>(&owner)) {
                bindEvent(*control, where, property);
                return;
            }
        }
        // Walk dotted names through object-valued properties: "Font.Height".
        QObject* target = &owner;
        std::string name = property.name;
        // For "Font.Height" the first pass reads the property Font, makes the TFont object the
        // target and leaves "Height" as the name; with no dot left the loop ends, and Height is
        // written on the TFont.
        for (std::size_t dot = name.find('.'); dot != std::string::npos; dot = name.find('.')) {
            const std::string part = name.substr(0, dot);
            const int index = target->metaObject()->indexOfProperty(part.c_str());
            if (index < 0) fail(where, property.offset, "Property " + part + " does not exist");
            // The value comes out null when the property does not hold an object, which the next
            // check reports.
            QObject* inner = target->metaObject()->property(index).read(target).value<QObject*>();
            if (!inner)
                fail(where, property.offset, "Property " + part + " has no properties of its own");
            target = inner;
            name = name.substr(dot + 1);
        }
        const int index = target->metaObject()->indexOfProperty(name.c_str());
        if (index < 0) fail(where, property.offset, "Property " + name + " does not exist");
        const QMetaProperty meta = target->metaObject()->property(index);
        if (!meta.isWritable()) fail(where, property.offset, "Property " + name + " is read-only");
        const QVariant value = convert(meta, property.value, where, property.offset);
        if (!meta.write(target, value)) fail(where, property.offset, "Invalid property value");
    }

    // The lengths are passed explicitly, so the text does not end at an embedded zero character.
    static QString text(const FormValue& value) {
        if (value.type == ValueType::WString)
            return QString::fromUtf16(value.wide.data(), static_cast<qsizetype>(value.wide.size()));
        return QString::fromUtf8(value.text.data(), static_cast<qsizetype>(value.text.size()));
    }

    [[noreturn]] static void wrongType(const std::string& where, std::size_t offset,
                                       const char* expected, const FormValue& value) {
        fail(where, offset,
             std::string("Invalid property value: expected ") + expected + ", found " +
                 formstream::valueTypeName(value.type));
    }

    // The property's declared type selects the conversion, and the value found in the stream must
    // then fit it. The result carries that type.
    static QVariant convert(const QMetaProperty& meta, const FormValue& value,
                            const std::string& where, std::size_t offset) {
        // Must come before the enum test, since Qt reports flag properties as enum types too.
        if (meta.isFlagType()) {
            if (value.type != ValueType::Set) wrongType(where, offset, "a set", value);
            const QMetaEnum flags = meta.enumerator();
            // The named flags are ORed together, so an empty set gives 0. An unknown name makes
            // keyToValue return -1, but fail throws before those bits are used.
            int bits = 0;
            for (const std::string& name : value.names) {
                bool ok = false;
                bits |= flags.keyToValue(name.c_str(), &ok);
                if (!ok) fail(where, offset, "Invalid property value " + name);
            }
            return QVariant(meta.metaType(), &bits);
        }
        if (meta.isEnumType()) {
            int number = 0;
            if (value.type == ValueType::Ident) {
                bool ok = false;
                number = meta.enumerator().keyToValue(value.text.c_str(), &ok);
                if (!ok) fail(where, offset, "Invalid property value " + value.text);
            } else if (value.isInteger()) {
                // An integer is taken as it stands, without looking for an enumerator of that
                // value.
                number = value.integer;
            } else {
                wrongType(where, offset, "an identifier", value);
            }
            // The variant reads the enum straight from the int's storage, so the property's enum
            // type has to be the size of an int.
            return QVariant(meta.metaType(), &number);
        }
        switch (meta.metaType().id()) {
        case QMetaType::Int:
            if (!value.isInteger()) wrongType(where, offset, "an integer", value);
            return QVariant(value.integer);
        case QMetaType::Bool:
            if (value.type != ValueType::True && value.type != ValueType::False)
                wrongType(where, offset, "True or False", value);
            return QVariant(value.type == ValueType::True);
        case QMetaType::Double:
            if (value.type == ValueType::Extended) return QVariant(value.real);
            // Whole numbers are accepted for a floating-point property: 3 becomes 3.0.
            if (value.isInteger()) return QVariant(static_cast<double>(value.integer));
            wrongType(where, offset, "a number", value);
        case QMetaType::QString:
            if (!value.isText()) wrongType(where, offset, "a string", value);
            return QVariant(text(value));
        case QMetaType::QByteArray:
            if (value.type != ValueType::Binary) wrongType(where, offset, "binary data", value);
            return QVariant(QByteArray(reinterpret_cast<const char*>(value.bytes.data()),
                                       static_cast<qsizetype>(value.bytes.size())));
        default:
            fail(where, offset,
                 std::string("Property type ") + meta.typeName() + " cannot be read");
        }
    }

    // Handlers are looked up on the form whichever control raises the event, and the form is the
    // target of the call. Nil leaves the event as it is.
    void bindEvent(TWinControl& control, const std::string& where, const FormProperty& property) {
        if (property.value.type == ValueType::Nil) return;
        if (property.value.type != ValueType::Ident)
            wrongType(where, property.offset, "a method name", property.value);
        const QMetaObject* formClass = m_form.metaObject();
        QMetaMethod handler;
        // Indexes start with the methods of the base classes, and the first match by name wins.
        // With overloads, only that first one is offered to the control.
        for (int i = 0; i < formClass->methodCount(); ++i) {
            const QMetaMethod candidate = formClass->method(i);
            if (candidate.name() == QByteArray::fromStdString(property.value.text)) {
                handler = candidate;
                break;
            }
        }
        if (!handler.isValid())
            fail(where, property.offset, "Method " + property.value.text + " not found");
        // The control decides whether it knows the event and whether the parameters fit; here its
        // answer is only turned into an error with a position.
        switch (control.BindEvent(property.name, EventHandler(&m_form, handler))) {
        case EventBinding::Bound:
            return;
        case EventBinding::UnknownEvent:
            fail(where, property.offset, "Property " + property.name + " does not exist");
        case EventBinding::WrongParameters:
            fail(where, property.offset,
                 "Method " + property.value.text + " does not take the parameters of " +
                     property.name);
        }
    }

    TForm& m_form;
    // Every control in creation order, kept for the Loaded calls; the pointers do not own the
    // controls.
    std::vector<TWinControl*> m_created;
};

} // namespace

// The loader lives for this one call. Exceptions pass through to LoadFormDescription, which resets
// its loading flag, and after a successful load realigns the form and orders the tab chain.
void loadForm(TForm& form, const formstream::FormObject& description) {
    FormLoader(form).load(description);
}

} // namespace framework
