/*
 * Turns a late-bound call (a member id, an invoke kind and a list of variants) into a typed call
 * on the player. invokeShockwaveFlash looks a get or put up among the properties first; a method
 * call, or a get of one of five value-returning methods, goes on to invokeMethod. Arguments are
 * counted and converted before the player is touched, so a malformed call leaves it as it was. A
 * getter's value reaches the caller's result through answer, and only when the getter succeeded.
 */
#include "platform/player_interface.h"

namespace platform {
namespace {

using Arguments = std::span<const Variant>;
using StringGetter = Status (IShockwaveFlash::*)(std::u16string*);
using StringPutter = Status (IShockwaveFlash::*)(std::u16string_view);
using BoolGetter = Status (IShockwaveFlash::*)(bool*);
using BoolPutter = Status (IShockwaveFlash::*)(bool);
using IntGetter = Status (IShockwaveFlash::*)(std::int32_t*);
using IntPutter = Status (IShockwaveFlash::*)(std::int32_t);
using InterfaceGetter = Status (IShockwaveFlash::*)(ComPtr<IUnknown>*);
using InterfacePutter = Status (IShockwaveFlash::*)(IUnknown*);

// One call in the making: the arguments checked and converted one by one, the first failure kept.
class Call {
public:
    // The count must match exactly, as no member here has optional arguments. It is checked before
    // a conversion is tried, so a wrong count is reported ahead of a wrong type.
    Call(Arguments arguments, std::size_t expected)
        : m_arguments(arguments)
        , m_status(arguments.size() == expected ? S_OK : DISP_E_BADPARAMCOUNT) {}

    bool ok() const { return succeeded(m_status); }
    Status status() const { return m_status; }

    // After a failure these return an empty string, 0 or false, which look like real values.
    // Callers must therefore test ok() after the last read and before using what they read.
    std::u16string string(std::size_t index) { return take(index, &Variant::toString); }
    std::int32_t int32(std::size_t index) { return take(index, &Variant::toInt32); }
    bool boolean(std::size_t index) { return take(index, &Variant::toBool); }

private:
    // Reads nothing once the call has failed, so a short argument list is never indexed.
    template <class T> T take(std::size_t index, std::optional<T> (Variant::*convert)() const) {
        // With two arguments for Pan, the constructor has already set DISP_E_BADPARAMCOUNT, so all
        // three reads stop here and return 0 without touching the span. The index test covers an
        // index beyond a list whose count was accepted.
        if (!ok() || index >= m_arguments.size()) return T{};
        std::optional<T> value = (m_arguments[index].*convert)();
        if (!value) {
            m_status = DISP_E_TYPEMISMATCH;
            return T{};
        }
        return *value;
    }

    Arguments m_arguments;
    Status m_status;
};

// Stores what a getter produced; the getter has run before (its status is the argument).
template <class T> Status answer(Status status, const T& value, Variant* result) {
    // A null result means the caller does not want the value; the getter has still run and its
    // status is still returned. On failure *result keeps its old content. S_FALSE counts as
    // success, so its value is stored.
    if (succeeded(status) && result) *result = Variant(value);
    return status;
}

// Any kind other than PropertyPut is treated as a get, so method calls must be kept away from the
// property helpers. A put takes exactly one argument and never writes to result; a get takes none.
Status stringProperty(IShockwaveFlash& player, StringGetter get, StringPutter put, InvokeKind kind,
                      Arguments arguments, Variant* result) {
    if (kind == InvokeKind::PropertyPut) {
        Call call(arguments, 1);
        std::u16string value = call.string(0);
        // ok() is read after the conversion, so the setter sees only a value that really came from
        // the argument.
        return call.ok() ? (player.*put)(value) : call.status();
    }
    if (!arguments.empty()) return DISP_E_BADPARAMCOUNT;
    std::u16string value;
    Status status = (player.*get)(&value);
    return answer(status, value, result);
}

Status boolProperty(IShockwaveFlash& player, BoolGetter get, BoolPutter put, InvokeKind kind,
                    Arguments arguments, Variant* result) {
    if (kind == InvokeKind::PropertyPut) {
        Call call(arguments, 1);
        bool value = call.boolean(0);
        return call.ok() ? (player.*put)(value) : call.status();
    }
    if (!arguments.empty()) return DISP_E_BADPARAMCOUNT;
    bool value = false;
    Status status = (player.*get)(&value);
    return answer(status, value, result);
}

Status intProperty(IShockwaveFlash& player, IntGetter get, IntPutter put, InvokeKind kind,
                   Arguments arguments, Variant* result) {
    if (kind == InvokeKind::PropertyPut) {
        // A null setter marks a read-only property. It is tested before the arguments, so a put to
        // TotalFrames answers DISP_E_MEMBERNOTFOUND however many values come with it, and the null
        // member pointer is never called.
        if (!put) return DISP_E_MEMBERNOTFOUND;
        Call call(arguments, 1);
        std::int32_t value = call.int32(0);
        return call.ok() ? (player.*put)(value) : call.status();
    }
    if (!arguments.empty()) return DISP_E_BADPARAMCOUNT;
    std::int32_t value = 0;
    Status status = (player.*get)(&value);
    return answer(status, value, result);
}

Status interfaceProperty(IShockwaveFlash& player, InterfaceGetter get, InterfacePutter put,
                         InvokeKind kind, Arguments arguments, Variant* result) {
    if (kind == InvokeKind::PropertyPut) {
        if (arguments.size() != 1) return DISP_E_BADPARAMCOUNT;
        // Nothing is converted here, unlike in the other helpers: the variant must already hold an
        // interface or be empty. A number or a string is a type mismatch.
        if (!arguments[0].isEmpty() && arguments[0].kind() != Variant::Kind::Interface)
            return DISP_E_TYPEMISMATCH;
        // The setter receives a borrowed pointer, held for the length of this call. A setter that
        // keeps it must add a reference of its own.
        return (player.*put)(arguments[0].asInterface().get());
    }
    if (!arguments.empty()) return DISP_E_BADPARAMCOUNT;
    ComPtr<IUnknown> value;
    Status status = (player.*get)(&value);
    return answer(status, value, result);
}

// The invoke kind is not passed in, so the caller must already have refused puts and gets of plain
// actions. Members without a value to return leave *result untouched, even when the caller
// supplied one.
Status invokeMethod(IShockwaveFlash& player, DispId member, Arguments arguments, Variant* result) {
    namespace id = flash_dispid;
    switch (member) {
    case id::Play:
        // The temporary Call serves only to check the count; with no arguments to convert, a wrong
        // count is the one way it can fail.
        return Call(arguments, 0).ok() ? player.Play() : DISP_E_BADPARAMCOUNT;
    case id::Stop:
        return Call(arguments, 0).ok() ? player.Stop() : DISP_E_BADPARAMCOUNT;
    case id::Back:
        return Call(arguments, 0).ok() ? player.Back() : DISP_E_BADPARAMCOUNT;
    case id::Forward:
        return Call(arguments, 0).ok() ? player.Forward() : DISP_E_BADPARAMCOUNT;
    case id::Rewind:
        return Call(arguments, 0).ok() ? player.Rewind() : DISP_E_BADPARAMCOUNT;
    case id::CurrentFrame: {
        if (!arguments.empty()) return DISP_E_BADPARAMCOUNT;
        std::int32_t frame = 0;
        Status status = player.CurrentFrame(&frame);
        return answer(status, frame, result);
    }
    case id::IsPlaying: {
        if (!arguments.empty()) return DISP_E_BADPARAMCOUNT;
        bool playing = false;
        Status status = player.IsPlaying(&playing);
        return answer(status, playing, result);
    }
    case id::PercentLoaded: {
        if (!arguments.empty()) return DISP_E_BADPARAMCOUNT;
        std::int32_t percent = 0;
        Status status = player.PercentLoaded(&percent);
        return answer(status, percent, result);
    }
    case id::GotoFrame: {
        Call call(arguments, 1);
        std::int32_t frame = call.int32(0);
        return call.ok() ? player.GotoFrame(frame) : call.status();
    }
    case id::Zoom: {
        Call call(arguments, 1);
        std::int32_t factor = call.int32(0);
        return call.ok() ? player.Zoom(factor) : call.status();
    }
    case id::Pan: {
        Call call(arguments, 3);
        // Declarators in one declaration are initialized left to right, so the first bad argument
        // decides the status. Written as arguments of the Pan call, the reads would have no fixed
        // order and would come too late for the ok() test.
        std::int32_t x = call.int32(0), y = call.int32(1), mode = call.int32(2);
        return call.ok() ? player.Pan(x, y, mode) : call.status();
    }
    case id::LoadMovie: {
        Call call(arguments, 2);
        std::int32_t layer = call.int32(0);
        std::u16string url = call.string(1);
        return call.ok() ? player.LoadMovie(layer, url) : call.status();
    }
    case id::SetVariable: {
        Call call(arguments, 2);
        std::u16string name = call.string(0), value = call.string(1);
        return call.ok() ? player.SetVariable(name, value) : call.status();
    }
    case id::GetVariable: {
        Call call(arguments, 1);
        std::u16string name = call.string(0);
        // Conversion failures leave here, before the player is asked, because the status returned
        // further down is the player's own.
        if (!call.ok()) return call.status();
        std::u16string value;
        Status status = player.GetVariable(name, &value);
        return answer(status, value, result);
    }
    case id::TSetProperty: {
        Call call(arguments, 3);
        std::u16string target = call.string(0);
        std::int32_t property = call.int32(1);
        std::u16string value = call.string(2);
        return call.ok() ? player.TSetProperty(target, property, value) : call.status();
    }
    case id::TGetProperty: {
        Call call(arguments, 2);
        std::u16string target = call.string(0);
        std::int32_t property = call.int32(1);
        if (!call.ok()) return call.status();
        std::u16string value;
        Status status = player.TGetProperty(target, property, &value);
        return answer(status, value, result);
    }
    // Paired members with the same argument list share one case; the member id picks the call once
    // the arguments have passed.
    case id::TGotoFrame:
    case id::TCallFrame: {
        Call call(arguments, 2);
        std::u16string target = call.string(0);
        std::int32_t frame = call.int32(1);
        if (!call.ok()) return call.status();
        return member == id::TGotoFrame ? player.TGotoFrame(target, frame)
                                        : player.TCallFrame(target, frame);
    }
    case id::TGotoLabel:
    case id::TCallLabel: {
        Call call(arguments, 2);
        std::u16string target = call.string(0), label = call.string(1);
        if (!call.ok()) return call.status();
        return member == id::TGotoLabel ? player.TGotoLabel(target, label)
                                        : player.TCallLabel(target, label);
    }
    case id::TPlay:
    case id::TStopPlay: {
        Call call(arguments, 1);
        std::u16string target = call.string(0);
        if (!call.ok()) return call.status();
        return member == id::TPlay ? player.TPlay(target) : player.TStopPlay(target);
    }
    default:
        // A property id sent as a method call also ends here: FrameNum, for instance, has no case
        // in this switch.
        return DISP_E_MEMBERNOTFOUND;
    }
}

// Expands to a whole case that pastes Name onto the id, get_ and put_. It uses the names player,
// kind, arguments and result of the function around it, so it works only where those are in scope.
// Each listed setting needs both a getter and a setter of the type its helper expects.
#define PLAYER_SETTING_CASE(Name, property)                                                        \
    case flash_dispid::Name:                                                                       \
        return property(player, &IShockwaveFlash::get_##Name, &IShockwaveFlash::put_##Name, kind,  \
                        arguments, result);
// The trailing dots swallow the other fields of a list entry, as dispatch needs only the name.
#define PLAYER_SETTING_TEXT(Name, ...) PLAYER_SETTING_CASE(Name, stringProperty)
#define PLAYER_SETTING_FLAG(Name, ...) PLAYER_SETTING_CASE(Name, boolProperty)
#define PLAYER_SETTING_OBJECT(Name, ...) PLAYER_SETTING_CASE(Name, interfaceProperty)

} // namespace

// Each property case returns, so the code after the switch sees only members that are not
// properties.
Status invokeShockwaveFlash(IShockwaveFlash& player, DispId member, InvokeKind kind,
                            Arguments arguments, Variant* result) {
    namespace id = flash_dispid;
    using P = IShockwaveFlash;
    // Properties answer to get and put; methods only to a method call, or to a get for the
    // ones that return a value (as callers of the other system's dispatch do).
    if (kind != InvokeKind::Method) {
        switch (member) {
        case id::ReadyState:
            // The null setter makes this property read-only.
            return intProperty(player, &P::get_ReadyState, nullptr, kind, arguments, result);
        case id::TotalFrames:
            return intProperty(player, &P::get_TotalFrames, nullptr, kind, arguments, result);
        case id::FrameNum:
            return intProperty(player, &P::get_FrameNum, &P::put_FrameNum, kind, arguments, result);
            // The properties of the settings list, each onto its get_ and put_ by its kind.
            PLAYER_SETTINGS(PLAYER_SETTING_TEXT, PLAYER_SETTING_FLAG, PLAYER_SETTING_OBJECT,
                            PLAYER_SETTING_SKIP)
        default:
            break;
        }
        // Without this stop, a put to CurrentFrame would fall through to invokeMethod, which
        // cannot tell it from a get.
        if (kind == InvokeKind::PropertyPut) return DISP_E_MEMBERNOTFOUND;
        // Only methods that hand back a value may be read like a property. A get of Play is
        // refused, so reading a member cannot start playback.
        if (member != id::CurrentFrame && member != id::IsPlaying && member != id::PercentLoaded &&
            member != id::GetVariable && member != id::TGetProperty)
            return DISP_E_MEMBERNOTFOUND;
    }
    return invokeMethod(player, member, arguments, result);
}

} // namespace platform

#undef PLAYER_SETTING_CASE
#undef PLAYER_SETTING_TEXT
#undef PLAYER_SETTING_FLAG
#undef PLAYER_SETTING_OBJECT
