/*
 * Carries calls and events between the host and the movie player component. The Movie property
 * goes through the base class by dispatch identifier, while SetVariable and TSetProperty call the
 * interface that ControlInterface fetches and keeps. In the other direction, BindEvent stores a
 * handler once its parameter types match, and InvokeEvent converts the component's variants to
 * those same types before calling it.
 */
#include "host/shockwave_flash.h"

#include "framework/class_registry.h"
#include "framework/dialogs.h"
#include "framework/exceptions.h"

namespace player {

namespace {

std::u16string wide(const QString& text) {
    return text.toStdU16String();
}

// A value with no string form becomes an empty string, so callers cannot tell it from empty text.
QString textOf(const platform::Variant& value) {
    const auto text = value.toString();
    return text ? QString::fromStdU16String(*text) : QString();
}

} // namespace

TShockwaveFlash::TShockwaveFlash(QWidget* parent)
    : TOleControl(parent, {platform::CLSID_ShockwaveFlash, platform::DIID_IShockwaveFlashEvents}) {}

TShockwaveFlash::~TShockwaveFlash() = default;

QString TShockwaveFlash::Movie() {
    return textOf(GetProperty(platform::flash_dispid::Movie));
}

void TShockwaveFlash::SetMovie(const QString& path) {
    SetProperty(platform::flash_dispid::Movie, platform::Variant(wide(path)));
}

platform::IShockwaveFlash* TShockwaveFlash::ControlInterface() {
    // The first call may also load the component's settings, through OleObject. Once the interface
    // is found, later calls skip the query.
    if (!m_interface) m_interface = OleObject().as<platform::IShockwaveFlash>();
    if (m_interface) return m_interface.get();
    switch (framework::ShowAssertionFailure(QStringLiteral("intf != 0"))) {
    case framework::AssertionAnswer::Yes:
        throw framework::EOleException("Assertion failed: intf != 0", platform::E_NOINTERFACE);
    case framework::AssertionAnswer::No:
    case framework::AssertionAnswer::Cancel:
        break;
    }
    // Reached after No or Cancel, so callers must check for null before using the result.
    return nullptr;
}

platform::Status TShockwaveFlash::SetVariable(const QString& name, const QString& value) {
    platform::IShockwaveFlash* flash = ControlInterface();
    if (!flash) return platform::E_NOINTERFACE;
    const std::u16string wideName = wide(name);
    const std::u16string wideValue = wide(value);
    return flash->SetVariable(wideName, wideValue);
}

platform::Status TShockwaveFlash::TSetProperty(const QString& target, int property,
                                               const QString& value) {
    platform::IShockwaveFlash* flash = ControlInterface();
    if (!flash) return platform::E_NOINTERFACE;
    const std::u16string wideTarget = wide(target);
    const std::u16string wideValue = wide(value);
    return flash->TSetProperty(wideTarget, property, wideValue);
}

framework::EventBinding TShockwaveFlash::BindEvent(const std::string& name,
                                                   const framework::EventHandler& handler) {
    // These types must stay in step with the arguments InvokeEvent passes, since this is where a
    // handler's signature is checked.
    const QMetaType sender = QMetaType::fromType<TObject*>();
    const QMetaType integer = QMetaType::fromType<int>();
    const QMetaType text = QMetaType::fromType<QString>();
    framework::EventHandler* slot = nullptr;
    bool matches = false;
    if (name == "OnReadyStateChange") {
        slot = &m_onReadyStateChange;
        matches = handler.takes({sender, integer});
    } else if (name == "OnProgress") {
        slot = &m_onProgress;
        matches = handler.takes({sender, integer});
    } else if (name == "OnFSCommand") {
        slot = &m_onFSCommand;
        matches = handler.takes({sender, text, text});
    } else {
        // Names not listed here are left to the base class, whose answer is returned as it is.
        return TOleControl::BindEvent(name, handler);
    }
    // Leaving before the assignment keeps any handler bound earlier in place.
    if (!matches) return framework::EventBinding::WrongParameters;
    *slot = handler;
    return framework::EventBinding::Bound;
}

void TShockwaveFlash::InvokeEvent(platform::DispId event,
                                  std::span<const platform::Variant> arguments) {
    TObject* sender = this;
    switch (event) {
    case platform::flash_dispid::OnReadyStateChange:
    case platform::flash_dispid::OnProgress: {
        // A missing argument, or one that does not convert to an integer, is passed on as 0; the
        // handler is still called.
        const int number = arguments.empty() ? 0 : arguments[0].toInt32().value_or(0);
        (event == platform::flash_dispid::OnProgress ? m_onProgress : m_onReadyStateChange)(sender,
                                                                                            number);
        break;
    }
    case platform::flash_dispid::FSCommand: {
        // The command comes first and its arguments second. With a single variant, "args" is
        // empty, and with none both are.
        const QString command = arguments.size() > 0 ? textOf(arguments[0]) : QString();
        const QString args = arguments.size() > 1 ? textOf(arguments[1]) : QString();
        m_onFSCommand(sender, command, args);
        break;
    }
    default:
        break;
    }
}

void registerPlayerClasses() {
    framework::RegisterComponentClass<TShockwaveFlash>("TShockwaveFlash",
                                                       platform::CLSID_ShockwaveFlash);
}

} // namespace player
