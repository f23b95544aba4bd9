// The stage-wide classes: Key, Mouse, Stage, Selection, System.capabilities, Accessibility.
#include "engine/avm1/builtins/builtins.h"
#include "engine/binding/binding.h"
#include "engine/display/edit_text.h"
#include "engine/display/input.h"
#include "engine/display/input_model.h"
#include "engine/display/player.h"

#include <cmath>

namespace avm1 {

namespace {

using builtins::numberArg;

// Makes `object` a broadcaster: addListener, removeListener, broadcastMessage, _listeners.
void makeBroadcaster(Machine& vm, Object* object) {
    // AsBroadcaster is looked up on the global object when this runs, so it has to be installed
    // before the stage classes are. Its initialize method then receives the object to equip.
    Value broadcaster = vm.getMember(vm.global(), vm.intern("AsBroadcaster"));
    Value args[1] = {Value(object)};
    vm.callMethod(broadcaster, vm.intern("initialize"), args);
}

// With no display binding the key code reads as 0, so a script gets a number in either case. The
// binding is fetched anew on the call and not kept, and the other natives here do the same.
Value keyGetCode(Machine& vm, const CallInfo&) {
    DisplayBinding* binding = bindingOf(vm);
    return Value(binding ? binding->lastKeyCode() : 0);
}

Value keyGetAscii(Machine& vm, const CallInfo&) {
    DisplayBinding* binding = bindingOf(vm);
    return Value(binding ? binding->lastKeyAscii() : 0);
}

Value keyIsDown(Machine& vm, const CallInfo& info) {
    DisplayBinding* binding = bindingOf(vm);
    // A missing argument counts as key code 0. The && also means that without a binding the
    // argument is not converted at all, and the answer is false.
    return Value(binding && binding->isKeyDown(toInt32(numberArg(vm, info, 0, 0))));
}

// Changes nothing and answers the constant 1, as does mouseHide, so a script's calls to the pair
// have no effect on the pointer.
Value mouseShow(Machine&, const CallInfo&) {
    return Value(1);
}
Value mouseHide(Machine&, const CallInfo&) {
    return Value(1);
}

// Stage: the view's layout lives in the player, which the host's settings share.
Value stageWidth(Machine& vm, const CallInfo&) {
    DisplayBinding* binding = bindingOf(vm);
    return Value(binding ? binding->player().scriptStageWidth() : 0.0);
}

Value stageHeight(Machine& vm, const CallInfo&) {
    DisplayBinding* binding = bindingOf(vm);
    return Value(binding ? binding->player().scriptStageHeight() : 0.0);
}

Value getScaleMode(Machine& vm, const CallInfo&) {
    DisplayBinding* binding = bindingOf(vm);
    // Without a binding the value-initialised mode is named. It is the same mode setScaleMode
    // falls back to, so both agree on the default.
    const auto mode = binding ? binding->player().stageLayout().scaleMode : display::ScaleMode{};
    return Value(vm.intern(display::scaleModeName(mode)));
}

// Names other than the four modes leave the stage shown whole, the default.
Value setScaleMode(Machine& vm, const CallInfo& info) {
    if (DisplayBinding* binding = bindingOf(vm)) {
        // Work on a copy of the whole layout and change one member, so that storing it back keeps
        // the alignment that setAlign chose.
        display::StageLayout layout = binding->player().stageLayout();
        layout.scaleMode =
            display::scaleModeNamed(vm.toStdString(info.arg(0))).value_or(display::ScaleMode{});
        // Converting the argument to text can run a script's own toString, which may throw.
        // Leaving before the layout is stored keeps the old mode in that case.
        if (vm.unwinding()) return Value();
        binding->player().setStageLayout(layout);
    }
    return Value();
}

Value getAlign(Machine& vm, const CallInfo&) {
    DisplayBinding* binding = bindingOf(vm);
    if (!binding) return Value(vm.names().empty);
    return Value(vm.intern(display::stageAlignName(binding->player().stageLayout().align)));
}

Value setAlign(Machine& vm, const CallInfo& info) {
    if (DisplayBinding* binding = bindingOf(vm)) {
        display::StageLayout layout = binding->player().stageLayout();
        // The same copy, change and store as in setScaleMode, here keeping the scale mode. The
        // check for unwinding again comes before the store, so a failed conversion does not alter
        // the alignment.
        layout.align = display::stageAlignNamed(vm.toStdString(info.arg(0)));
        if (vm.unwinding()) return Value();
        binding->player().setStageLayout(layout);
    }
    return Value();
}

Value getShowMenu(Machine& vm, const CallInfo&) {
    DisplayBinding* binding = bindingOf(vm);
    // The menu counts as shown when there is no binding; the || also keeps the player from being
    // reached through a null pointer.
    return Value(!binding || binding->player().showMenu());
}

Value setShowMenu(Machine& vm, const CallInfo& info) {
    if (DisplayBinding* binding = bindingOf(vm)) {
        const bool show = vm.toBoolean(info.arg(0));
        binding->player().setShowMenu(show);
    }
    return Value();
}

// Selection: the focused object's path text, or null.
Value getFocus(Machine& vm, const CallInfo&) {
    DisplayBinding* binding = bindingOf(vm);
    display::DisplayObject* focus = binding ? binding->player().input().focus() : nullptr;
    if (!focus) return Value::null();
    return Value(vm.newString(focus->targetPath()));
}

// Takes a display object or a path string and answers whether the focus was set. Null or undefined
// clears the focus and answers true, while a missing binding answers false before the argument is
// looked at.
Value setFocus(Machine& vm, const CallInfo& info) {
    DisplayBinding* binding = bindingOf(vm);
    if (!binding) return Value(false);
    Value target = info.arg(0);
    if (target.isNullish()) {
        binding->player().input().setFocus(nullptr);
        return Value(true);
    }
    // The object is tried first. Only a string that gave no display object is resolved as a path,
    // so other values end with a null object and the answer false.
    display::DisplayObject* object = binding->displayOf(target.asObject());
    if (!object && target.isString())
        object = binding->player().resolvePath(target.asString()->view());
    // False has two causes: nothing was found, or the input model turned the object down.
    return Value(object && binding->player().input().setFocus(object));
}

// Gives the focused object if it is a text field, else null. The kind check is what makes the
// static_cast valid, so it must stay ahead of it. The index getters turn null into -1, and
// setSelection turns it into no action.
display::EditText* focusedField(Machine& vm) {
    DisplayBinding* binding = bindingOf(vm);
    display::DisplayObject* focus = binding ? binding->player().input().focus() : nullptr;
    return focus && focus->kind() == display::ObjectKind::EditText
               ? static_cast<display::EditText*>(focus)
               : nullptr;
}

Value getBeginIndex(Machine& vm, const CallInfo&) {
    auto* t = focusedField(vm);
    return Value(t ? t->selectionBegin() : -1);
}
Value getEndIndex(Machine& vm, const CallInfo&) {
    auto* t = focusedField(vm);
    return Value(t ? t->selectionEnd() : -1);
}
Value getCaretIndex(Machine& vm, const CallInfo&) {
    auto* t = focusedField(vm);
    return Value(t ? t->caretIndex() : -1);
}
Value setSelection(Machine& vm, const CallInfo& info) {
    if (auto* t = focusedField(vm)) {
        // A missing index counts as 0, so a call with the single argument 3 passes 3 and 0 on to
        // the field.
        double b = numberArg(vm, info, 0, 0), e = numberArg(vm, info, 1, 0);
        // NaN and infinities leave the selection alone. The clamp comes before the cast because
        // converting a double outside int's range is undefined: -5 and 2e10 become 0 and
        // 1000000000. The text's length plays no part here.
        if (std::isfinite(b) && std::isfinite(e))
            t->setSelection(int(std::clamp(b, 0.0, 1e9)), int(std::clamp(e, 0.0, 1e9)));
    }
    return Value();
}

// True while an assistive technology reads the movie (the player's owner knows).
Value accessibilityIsActive(Machine& vm, const CallInfo&) {
    DisplayBinding* binding = bindingOf(vm);
    return Value(binding && binding->player().accessibilityActive());
}
// The scripts changed `_accProps`: the owner describes the movie afresh.
Value accessibilityUpdate(Machine& vm, const CallInfo&) {
    if (DisplayBinding* binding = bindingOf(vm)) binding->player().noteAccessibilityChanged();
    return Value();
}

} // namespace

// Each object is published on the global object and then filled. No binding is needed at this
// point, since the natives look it up when called, but AsBroadcaster must already exist for Key,
// Mouse, Stage and Selection.
void installStageClasses(Machine& vm) {
    Object* g = vm.global();
    // Used for the key codes: scripts can read them, but not list, delete or overwrite them.
    const std::uint8_t constant = DontEnum | DontDelete | ReadOnly;

    Object* key = vm.newObject();
    vm.defineOwn(g, "Key", Value(key), DontEnum);
    makeBroadcaster(vm, key);
    vm.defineMethod(key, "getCode", keyGetCode);
    vm.defineMethod(key, "getAscii", keyGetAscii);
    vm.defineMethod(key, "isDown", keyIsDown);
    namespace k = display::key;
    struct KeyName {
        const char* name;
        int code;
    };
    // The first entry has to spell out KeyName, because the list's element type is deduced from it
    // and the bare braces after it give none. The codes are the values isDown passes on:
    // Key.isDown(Key.ALT) asks the binding about 18.
    for (const KeyName& kn : {KeyName{"BACKSPACE", k::kBackspace},
                              {"TAB", k::kTab},
                              {"ENTER", k::kEnter},
                              {"SHIFT", k::kShift},
                              {"CONTROL", k::kControl},
                              {"ALT", 18},
                              {"CAPSLOCK", 20},
                              {"ESCAPE", k::kEscape},
                              {"SPACE", k::kSpace},
                              {"PGUP", k::kPageUp},
                              {"PGDN", k::kPageDown},
                              {"END", k::kEnd},
                              {"HOME", k::kHome},
                              {"LEFT", k::kLeft},
                              {"UP", k::kUp},
                              {"RIGHT", k::kRight},
                              {"DOWN", k::kDown},
                              {"INSERT", k::kInsert},
                              {"DELETEKEY", k::kDelete}})
        vm.defineOwn(key, kn.name, Value(kn.code), constant);

    Object* mouse = vm.newObject();
    vm.defineOwn(g, "Mouse", Value(mouse), DontEnum);
    makeBroadcaster(vm, mouse);
    vm.defineMethod(mouse, "show", mouseShow);
    vm.defineMethod(mouse, "hide", mouseHide);

    Object* stage = vm.newObject();
    vm.defineOwn(g, "Stage", Value(stage), DontEnum);
    makeBroadcaster(vm, stage);
    // Width and height are given no setter, while the three accessors below have one that writes
    // to the player.
    defineNativeAccessor(vm, stage, "width", stageWidth, nullptr);
    defineNativeAccessor(vm, stage, "height", stageHeight, nullptr);
    defineNativeAccessor(vm, stage, "scaleMode", getScaleMode, setScaleMode);
    defineNativeAccessor(vm, stage, "align", getAlign, setAlign);
    defineNativeAccessor(vm, stage, "showMenu", getShowMenu, setShowMenu);

    Object* selection = vm.newObject();
    vm.defineOwn(g, "Selection", Value(selection), DontEnum);
    makeBroadcaster(vm, selection);
    vm.defineMethod(selection, "getFocus", getFocus);
    vm.defineMethod(selection, "setFocus", setFocus);
    vm.defineMethod(selection, "getBeginIndex", getBeginIndex);
    vm.defineMethod(selection, "getEndIndex", getEndIndex);
    vm.defineMethod(selection, "getCaretIndex", getCaretIndex);
    vm.defineMethod(selection, "setSelection", setSelection);

    Object* system = vm.newObject();
    vm.defineOwn(g, "System", Value(system), DontEnum);
    Object* capabilities = vm.newObject();
    vm.defineOwn(system, "capabilities", Value(capabilities), DontEnum);
    // The capabilities are fixed values, not asked of the host or the player. The 1024 by 768
    // screen, for example, has no tie to Stage.width and Stage.height, and hasAccessibility stays
    // true even while Accessibility.isActive answers false.
    vm.defineOwn(capabilities, "version", Value(vm.intern("LNX 7,0,0,0")));
    vm.defineOwn(capabilities, "os", Value(vm.intern("Linux")));
    vm.defineOwn(capabilities, "manufacturer", Value(vm.intern("moviehost")));
    vm.defineOwn(capabilities, "playerType", Value(vm.intern("PlugIn")));
    vm.defineOwn(capabilities, "language", Value(vm.intern("en")));
    vm.defineOwn(capabilities, "hasAccessibility", Value(true));
    vm.defineOwn(capabilities, "hasAudio", Value(false));
    vm.defineOwn(capabilities, "screenResolutionX", Value(1024));
    vm.defineOwn(capabilities, "screenResolutionY", Value(768));
    Object* security = vm.newObject();
    vm.defineOwn(system, "security", Value(security), DontEnum);
    vm.defineMethod(security, "allowDomain", [](Machine&, const CallInfo&) { return Value(); });

    Object* accessibility = vm.newObject();
    vm.defineOwn(g, "Accessibility", Value(accessibility), DontEnum);
    vm.defineMethod(accessibility, "isActive", accessibilityIsActive);
    vm.defineMethod(accessibility, "updateProperties", accessibilityUpdate);
}

} // namespace avm1
