// The display runtime's script host: one machine per player, display objects' script objects,
// events and listeners, and the host's calls by path.
#include "engine/avm1/clip_object.h"
#include "engine/avm1/interpreter.h"
#include "engine/binding/binding.h"
#include "engine/binding/create_script_host.h"
#include "engine/display/button.h"
#include "engine/display/edit_text.h"
#include "engine/display/input_model.h"
#include "engine/display/library.h"
#include "engine/display/movie_clip.h"
#include "engine/display/player.h"
#include "engine/display/properties.h"
#include "engine/display/script_host.h"
#include "swf/clip_properties.h"

#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <unordered_map>

namespace avm1 {

// Connects the display tree to the script machine, in both directions. The player enters through
// the host half, where frame actions, events, key and mouse broadcasts and calls by path are
// turned into machine runs on the script object of the display object concerned. Running script
// comes back through the timelines half, which maps that object to its display object again and
// moves, changes or queries it. Both directions rest on a pair of maps that objectOf fills and
// objectRemoved empties, so a script object whose display object has gone maps to null and calls
// on it do nothing. The machine is made on first use, and most entries fire due timers before
// their own script.
display::MovieClip* DisplayBinding::clipOf(Object* object) {
    display::DisplayObject* d = displayOf(object);
    return d && d->kind() == display::ObjectKind::MovieClip ? static_cast<display::MovieClip*>(d)
                                                            : nullptr;
}

display::EditText* DisplayBinding::textFieldOf(Object* object) {
    display::DisplayObject* d = displayOf(object);
    return d && d->kind() == display::ObjectKind::EditText ? static_cast<display::EditText*>(d)
                                                           : nullptr;
}

// Null when the machine has no timelines, as after the host is destroyed, or when they belong to
// another implementation.
DisplayBinding* bindingOf(Machine& vm) {
    return dynamic_cast<DisplayBinding*>(vm.timelines());
}

namespace {

// The member name dispatchEvent looks up on the object for an event. The switch has no default, so
// compilers that warn about unhandled enumerators will point out a newly added event.
std::string_view handlerName(display::ObjectEvent event) {
    using E = display::ObjectEvent;
    switch (event) {
    case E::Load:
        return "onLoad";
    case E::Unload:
        return "onUnload";
    case E::EnterFrame:
        return "onEnterFrame";
    case E::MouseDown:
        return "onMouseDown";
    case E::MouseUp:
        return "onMouseUp";
    case E::MouseMove:
        return "onMouseMove";
    case E::KeyDown:
        return "onKeyDown";
    case E::KeyUp:
        return "onKeyUp";
    case E::Press:
        return "onPress";
    case E::Release:
        return "onRelease";
    case E::ReleaseOutside:
        return "onReleaseOutside";
    case E::RollOver:
        return "onRollOver";
    case E::RollOut:
        return "onRollOut";
    case E::DragOver:
        return "onDragOver";
    case E::DragOut:
        return "onDragOut";
    case E::Data:
        return "onData";
    case E::Changed:
        return "onChanged";
    case E::Scroller:
        return "onScroller";
    }
    return {};
}

// Overloads with the same name serve different callers: setProperty and getProperty with a path
// are for the host, those with an Object for running script.
class ScriptHostImpl final : public display::ScriptHost, public DisplayBinding {
public:
    ScriptHostImpl(display::Player& player, ScriptHostOptions options)
        : m_player(player)
        , m_options(std::move(options)) {}

    // Display objects hold plain pointers to objects on the machine's heap, so these are cleared
    // while the heap still exists; the machine itself goes afterwards, with the members. It is
    // also told to forget its timelines, which are this object.
    ~ScriptHostImpl() override {
        for (auto& [display, object] : m_objects)
            display->setScriptData(nullptr);
        if (m_vm) m_vm->setTimelines(nullptr);
    }

    // Made on first use: the movie's version and script limits are known by then.
    Machine& vm() {
        if (!m_vm) createMachine();
        return *m_vm;
    }

    // --- display::ScriptHost

    void runActions(display::MovieClip& target, display::ActionBytes actions,
                    display::ActionOrigin) override {
        // Makes the machine before runDueTimers, which uses m_vm without checking it.
        Machine& machine = vm();
        runDueTimers();
        machine.run(codeFor(actions, target.level()), objectOf(target));
    }

    // Called only for its effect: the script object exists, with its prototype chosen, before any
    // event reaches it.
    void objectCreated(display::DisplayObject& object) override { objectOf(object); }

    // Runs the registered constructor on the object that objectOf already made, as `this`, so no
    // new object is created and the constructor's result is dropped. An object without a
    // registered class needs nothing here.
    void objectConstructed(display::DisplayObject& object) override {
        Machine& machine = vm();
        Object* self = objectOf(object);
        Value ctor = registeredClass(object);
        if (ctor.isObject()) {
            // Set directly before the call, with nothing in between that could run other script.
            machine.setNextHome(self->proto());
            machine.callFromHost(ctor, Value(self), {});
        }
    }

    // Cuts the link from every side. Script may still hold the object afterwards, but displayOf
    // then answers null for it, and the extra roots no longer keep it alive. An object that never
    // got a script object is left alone.
    void objectRemoved(display::DisplayObject& object) override {
        auto it = m_objects.find(&object);
        if (it == m_objects.end()) return;
        it->second->detach();
        // Must come before the erase from m_objects, which ends the iterator that supplies this
        // key.
        m_displays.erase(it->second);
        m_objects.erase(it);
        object.setScriptData(nullptr);
    }

    void dispatchEvent(display::DisplayObject& object, display::ObjectEvent event) override {
        Machine& machine = vm();
        Object* self = objectOf(object);
        Value handler = machine.getMember(self, machine.intern(handlerName(event)));
        runDueTimers();
        if (handler.isObject()) machine.callFromHost(handler, Value(self), {});
    }

    // Only asks and creates nothing: with no machine or no script object yet, the answer is false.
    // One function among the seven handlers is enough; a member of that name holding something
    // other than a function does not count.
    bool handlesButtonEvents(const display::DisplayObject& object) override {
        if (!m_vm) return false;
        // The cast only matches the map's key type; the display object is not changed through it.
        auto it = m_objects.find(const_cast<display::DisplayObject*>(&object));
        if (it == m_objects.end()) return false;
        for (const char* name : {"onPress", "onRelease", "onReleaseOutside", "onRollOver",
                                 "onRollOut", "onDragOver", "onDragOut"}) {
            Value v = m_vm->getMember(it->second, m_vm->intern(name));
            if (v.isObject() && v.asObject()->kind() == ObjectKind::Function) return true;
        }
        return false;
    }

    void broadcast(display::BroadcastEvent event, int value) override {
        Machine& machine = vm();
        runDueTimers();
        using E = display::BroadcastEvent;
        switch (event) {
        case E::KeyDown:
            m_lastKey = value;
            // Key state is updated before the broadcast, so a listener that asks isKeyDown already
            // sees the new state. Only codes 1 to 255 are kept as held: a value of 300 becomes the
            // last key, yet isKeyDown(300) stays false.
            if (value > 0 && value < 256) m_keysDown.insert(value);
            broadcastTo(machine, "Key", "onKeyDown", {});
            break;
        case E::KeyUp:
            m_lastKey = value;
            // Erasing a code that was never recorded does nothing, so no range check is needed
            // here.
            m_keysDown.erase(value);
            broadcastTo(machine, "Key", "onKeyUp", {});
            break;
        case E::MouseDown:
            broadcastTo(machine, "Mouse", "onMouseDown", {});
            break;
        case E::MouseUp:
            broadcastTo(machine, "Mouse", "onMouseUp", {});
            break;
        case E::MouseMove:
            broadcastTo(machine, "Mouse", "onMouseMove", {});
            break;
        case E::MouseWheel: {
            Value delta[1] = {Value(value)};
            broadcastTo(machine, "Mouse", "onMouseWheel", delta);
            break;
        }
        case E::Resize:
            broadcastTo(machine, "Stage", "onResize", {});
            break;
        }
    }

    // Tells the object losing focus first, then the one gaining it, then the listeners of
    // Selection. Each handler gets the other object, or null if there is none: when focus goes
    // from a to nothing, a gets onKillFocus(null) and the listeners get onSetFocus(a, null).
    void focusChanged(display::DisplayObject* from, display::DisplayObject* to) override {
        Machine& machine = vm();
        Value fromValue = from ? Value(objectOf(*from)) : Value::null();
        Value toValue = to ? Value(objectOf(*to)) : Value::null();
        if (from) {
            Value arg[1] = {toValue};
            Value handler = machine.getMember(fromValue, machine.intern("onKillFocus"));
            if (handler.isObject()) machine.callFromHost(handler, fromValue, arg);
        }
        if (to) {
            Value arg[1] = {fromValue};
            Value handler = machine.getMember(toValue, machine.intern("onSetFocus"));
            if (handler.isObject()) machine.callFromHost(handler, toValue, arg);
        }
        Value args[2] = {fromValue, toValue};
        broadcastTo(machine, "Selection", "onSetFocus", args);
    }

    display::ScriptAccessibility accessibility(display::DisplayObject& object) override {
        // Without a machine no script has run, so there is nothing to read and no reason to create
        // one just for the question.
        if (!m_vm) return {};
        Machine& machine = vm();
        return readAccessibility(machine, objectOf(object));
    }

    bool accessibleDefaultAction(display::DisplayObject& object, int part) override {
        Machine& machine = vm();
        runDueTimers();
        return runAccessibleDefaultAction(machine, objectOf(object), part);
    }

    // Reads relative to the given clip. An undefined variable gives no value, which keeps it apart
    // from a variable holding empty text.
    std::optional<std::string> readVariable(display::MovieClip& scope,
                                            std::string_view name) override {
        Machine& machine = vm();
        Value v = getVariableFrom(machine, objectOf(scope), name);
        if (v.isUndefined()) return std::nullopt;
        return machine.toStdString(v);
    }

    void writeVariable(display::MovieClip& scope, std::string_view name,
                       std::string_view value) override {
        Machine& machine = vm();
        setVariableFrom(machine, objectOf(scope), name,
                        Value(machine.newString(std::string(value))));
    }

    // Stores the value as a string even when it looks like a number: "5" arrives as text. False
    // means the path led to no object or had no variable name; otherwise the actions waiting in
    // the player's queue are run before this returns.
    bool setVariable(std::string_view path, std::string_view value) override {
        Machine& machine = vm();
        Object* holder = nullptr;
        std::string_view name;
        if (!splitHostPath(path, holder, name)) return false;
        machine.beginScript();
        machine.setMember(holder, machine.intern(name),
                          Value(machine.newString(std::string(value))));
        machine.endScript();
        m_player.runQueuedActions();
        return true;
    }

    std::optional<std::string> getVariable(std::string_view path) override {
        Machine& machine = vm();
        Object* holder = nullptr;
        std::string_view name;
        if (!splitHostPath(path, holder, name)) return std::nullopt;
        machine.beginScript();
        Value v = machine.getMember(holder, machine.intern(name));
        std::optional<std::string> text;
        // Converted before endScript, because turning an object into text may itself call script.
        if (!v.isUndefined()) text = machine.toStdString(v);
        machine.endScript();
        return text;
    }

    bool setProperty(std::string_view targetPath, int propertyIndex,
                     std::string_view value) override {
        display::DisplayObject* object = hostTarget(targetPath);
        if (!object) return false;
        display::PropertyValue v = std::string(value);
        // Text that numberFromText accepts is passed on as a number, so "50" becomes 50; anything
        // else stays text.
        if (auto number = display::numberFromText(value)) v = *number;
        bool done = display::setProperty(*object, propertyIndex, v);
        // Runs whether or not the property could be set.
        m_player.runQueuedActions();
        return done;
    }

    std::optional<std::string> getProperty(std::string_view targetPath,
                                           int propertyIndex) override {
        display::DisplayObject* object = hostTarget(targetPath);
        if (!object) return std::nullopt;
        auto v = display::getProperty(*object, propertyIndex);
        if (!v) return std::nullopt;
        return display::propertyText(*v);
    }

    // --- DisplayBinding

    display::Player& player() override { return m_player; }

    // Returns the one script object of a display object, making it on first request. The kind
    // decides the prototype and the accessors; later calls return the same object, so a class
    // registered after that does not change the prototype through here.
    Object* objectOf(display::DisplayObject& object) override {
        if (auto* existing = static_cast<ClipObject*>(object.scriptData())) return existing;
        Machine& machine = vm();
        Builtins& b = machine.builtins();
        ObjectKind kind = ObjectKind::Clip;
        Object* proto = b.movieClipProto;
        switch (object.kind()) {
        case display::ObjectKind::EditText:
            kind = ObjectKind::TextField;
            proto = b.textFieldProto;
            break;
        case display::ObjectKind::Button:
            kind = ObjectKind::Button;
            proto = b.buttonProto;
            break;
        case display::ObjectKind::MovieClip: {
            Value ctor = registeredClass(object);
            // A registered class supplies its own prototype. If its `prototype` member is not an
            // object, the built-in movie clip prototype chosen above stays.
            if (ctor.isObject())
                if (Object* p = machine.getMember(ctor, machine.names().prototype).asObject())
                    proto = p;
            break;
        }
        // Other kinds, such as shapes, get a plain object without clip or text field accessors.
        default:
            kind = ObjectKind::Plain;
            proto = b.objectProto;
            break;
        }
        auto* clip = machine.heap().make<ClipObject>(proto, kind);
        if (kind == ObjectKind::Clip) clip->setAccessors(movieClipAccessors());
        if (kind == ObjectKind::TextField) clip->setAccessors(textFieldAccessors());
        object.setScriptData(clip);
        // This entry is what the extra roots mark. Until it exists nothing here protects the new
        // object from collection, so avoid allocating on the machine's heap between making it and
        // this line.
        m_objects[&object] = clip;
        m_displays[clip] = &object;
        return clip;
    }

    // The gate for all calls coming from script: null for an ordinary object, for null, and for an
    // object whose display object has been removed.
    display::DisplayObject* displayOf(Object* object) override {
        auto it = m_displays.find(object);
        return it == m_displays.end() || it->first == nullptr ? nullptr : it->second;
    }

    int lastKeyCode() const override { return m_lastKey; }
    int lastKeyAscii() const override { return m_lastKey; }
    bool isKeyDown(int code) const override { return m_keysDown.count(code) > 0; }

    // --- Timelines

    Object* level(int level) override {
        display::MovieClip* clip = m_player.level(level);
        return clip ? objectOf(*clip) : nullptr;
    }

    Object* parentOf(Object* object) override {
        display::DisplayObject* d = displayOf(object);
        display::MovieClip* parent = d ? d->parent() : nullptr;
        return parent ? objectOf(*parent) : nullptr;
    }

    // Matches names by the machine's case rule. The child's script object is made here if it has
    // none yet.
    Object* childNamed(Object* object, std::string_view name) override {
        display::MovieClip* clip = clipOf(object);
        if (!clip) return nullptr;
        display::DisplayObject* child = clip->childByName(name, vm().caseSensitive());
        return child ? objectOf(*child) : nullptr;
    }

    const std::uint64_t& childNamesVersion() override { return m_player.childNamesVersion(); }

    // Unnamed children are left out, since script could not reach them by name.
    std::vector<std::string> childNames(Object* object) override {
        std::vector<std::string> names;
        if (display::MovieClip* clip = clipOf(object))
            for (const display::DisplayObject* child : clip->children())
                if (!child->name().empty()) names.push_back(child->name());
        return names;
    }

    bool isDisplayObject(Object* object) override { return displayOf(object) != nullptr; }

    // Undefined when the object has no display object or the property has no value. Numbers and
    // booleans are tried first; what remains must be a string.
    Value getProperty(Object* object, int index) override {
        display::DisplayObject* d = displayOf(object);
        if (!d) return Value();
        auto v = display::getProperty(*d, index);
        if (!v) return Value();
        if (auto* n = std::get_if<double>(&*v)) return Value(*n);
        if (auto* b = std::get_if<bool>(&*v)) return Value(*b);
        return Value(vm().newString(std::get<std::string>(*v)));
    }

    // Converts the script value to the type the property takes before storing it. Unlike the
    // host's version by path, it does not run queued actions, as script is still running.
    void setProperty(Object* object, int index, const Value& value) override {
        display::DisplayObject* d = displayOf(object);
        if (!d) return;
        Machine& machine = vm();
        display::PropertyValue v;
        if (index == int(swf::ClipProperty::Visible)) {
            // Non-booleans go through a number: 0 hides the object, 2 shows it.
            v = value.isBoolean() ? value.asBoolean() : machine.toNumber(value) != 0;
        } else if (index == int(swf::ClipProperty::Name) ||
                   index == int(swf::ClipProperty::Quality)) {
            // These two are text, so they must not reach the numeric branch, which would discard a
            // name such as "box" as not a number.
            v = machine.toStdString(value);
        } else if (index == int(swf::ClipProperty::FocusRect) && value.isBoolean()) {
            v = value.asBoolean();
        } else {
            double n = machine.toNumber(value);
            // A value that is no number leaves the property as it was.
            if (std::isnan(n)) return;
            v = n;
        }
        display::setProperty(*d, index, v);
    }

    std::string targetPath(Object* object, bool slashForm) override {
        display::DisplayObject* d = displayOf(object);
        if (!d) return {};
        return slashForm ? d->slashPath() : d->targetPath();
    }

    void gotoFrame(Object* object, int frame, bool play) override {
        if (auto* clip = clipOf(object)) clip->gotoFrame(frame, play);
    }
    bool gotoLabel(Object* object, std::string_view label, bool play) override {
        auto* clip = clipOf(object);
        return clip && clip->gotoLabel(label, play);
    }
    void play(Object* object, bool playing) override {
        if (auto* clip = clipOf(object)) playing ? clip->play() : clip->stop();
    }
    int currentFrame(Object* object) override {
        auto* clip = clipOf(object);
        return clip ? clip->currentFrame() : 0;
    }
    int framesLoaded(Object* object) override {
        auto* clip = clipOf(object);
        return clip ? clip->framesLoaded() : 0;
    }
    int frameOfLabel(Object* object, std::string_view label) override {
        auto* clip = clipOf(object);
        return clip ? clip->frameOfLabel(label) : 0;
    }
    // Runs the action blocks of a frame on the clip without moving its playhead. Frames count from
    // 1, and a number outside the sprite's range does nothing.
    void callFrame(Object* object, int frame) override {
        auto* clip = clipOf(object);
        // Stops frames that call each other without end. A frame calling itself runs 17 deep, as
        // the outermost call sees 0 and the 17th sees 16; the next sees 17 and returns.
        if (!clip || m_callDepth > 16) return;
        const display::Library& library = m_player.library(clip->level());
        // A level's root clip takes its frames from the library's root, other clips from the
        // definition of their character.
        const display::SpriteDefinition* sprite = &library.root;
        // Holds a share of the definition, so its frames stay valid while their actions run.
        std::shared_ptr<const display::SpriteDefinition> held;
        if (!clip->isLevelRoot()) {
            held = library.find<display::SpriteDefinition>(clip->characterId());
            sprite = held.get();
        }
        if (!sprite || frame < 1 || frame > int(sprite->frames.size())) return;
        ++m_callDepth;
        for (display::ActionBytes actions : sprite->frames[std::size_t(frame - 1)].actions)
            vm().run(codeFor(actions, clip->level()), object);
        --m_callDepth;
    }
    void cloneClip(Object* source, std::string_view name, int depth) override {
        // Script depths are shifted by the timeline offset to get the display list's depths.
        if (auto* clip = clipOf(source))
            clip->duplicate(std::string(name), depth + display::MovieClip::kTimelineDepthOffset);
    }
    void removeClip(Object* object) override {
        if (auto* clip = clipOf(object)) clip->removeFromParent();
    }
    void startDrag(Object* object, bool lockCenter, const double* rect) override {
        display::DisplayObject* d = displayOf(object);
        if (!d) return;
        std::optional<display::Rect> constraint;
        // A null rect means dragging without bounds; otherwise it must point to four numbers.
        if (rect) constraint = display::Rect{rect[0], rect[1], rect[2], rect[3]};
        m_player.input().startDrag(*d, lockCenter, constraint);
    }
    void stopDrag() override { m_player.input().stopDrag(); }
    void getURL(std::string_view url, std::string_view target) override {
        m_player.requestUrl(std::string(url), std::string(target));
    }
    void toggleQuality() override {
        // Any quality other than Low goes to Low, so two calls starting from a middle setting end
        // at High.
        m_player.setQuality(m_player.quality() == display::Quality::Low ? display::Quality::High
                                                                        : display::Quality::Low);
    }
    void stopSounds() override {}
    // True says only that the request was handed to the player, not that the data will arrive.
    bool loadData(std::string_view url, LoadDone done) override {
        m_player.requestResource(std::string(url), std::move(done));
        return true;
    }

private:
    // Intervals and timeouts fire at the first script entry after they are due: every frame
    // has some (enterFrame, frame actions), so they keep the frame rate's granularity.
    void runDueTimers() {
        // The flag stops re-entry: a timer's script can cause an event or frame actions, which
        // come back here while runTimers is still going. Callers must have called vm() first.
        if (m_inTimers || m_vm->timers().empty()) return;
        m_inTimers = true;
        m_vm->runTimers();
        m_inTimers = false;
    }

    // Options given by the embedder win over what the movie says, and limits set by neither keep
    // the machine's defaults.
    void createMachine() {
        Machine::Options options;
        options.swfVersion = m_options.swfVersion ? m_options.swfVersion : m_player.swfVersion();
        // With no version in the options and none from the player, 7 is used; an option of 8 over
        // a movie of 6 gives 8.
        if (options.swfVersion <= 0) options.swfVersion = 7;
        options.limits.recursion = m_options.recursionLimit.value_or(m_player.maxRecursionDepth());
        options.limits.timeoutSeconds =
            m_options.timeoutSeconds.value_or(m_player.scriptTimeoutSeconds());
        options.limits.instructionBudget = m_options.instructionBudget;
        if (m_options.heapBytes) options.limits.heapBytes = *m_options.heapBytes;
        if (m_options.maxStringBytes) options.limits.maxStringBytes = *m_options.maxStringBytes;
        options.trace = m_options.trace;
        options.clock = m_options.clock;
        options.onTimeLimit = m_options.onTimeLimit;
        m_vm = std::make_unique<Machine>(std::move(options));
        // From here on bindingOf finds this host through the machine.
        m_vm->setTimelines(this);
        installMovieClipClass(*m_vm);
        installTextFieldClass(*m_vm);
        installStyleSheetClass(*m_vm);
        installStageClasses(*m_vm);
        // Display objects refer to their script objects by pointers the collector does not know,
        // so each one is marked for as long as it is in m_objects, even when no script variable
        // refers to it.
        m_vm->setExtraRoots([this](Tracer& tracer) {
            for (auto& [display, object] : m_objects)
                tracer.mark(object);
        });
    }

    // The block for action bytes of the movie on `level`, kept (with what the machine decodes
    // from it) while that movie is loaded: a block whose movie has gone is dropped.
    std::shared_ptr<const Code> codeFor(display::ActionBytes actions, int level) {
        const std::shared_ptr<const swf::Movie>& movie = m_player.library(level).movie;
        auto key = std::make_pair(actions.data(), actions.size());
        auto it = m_code.find(key);
        // The key is only an address and a length, and memory can be reused after a movie is
        // unloaded. A hit therefore also needs the same movie, still alive, and identical bytes.
        // Comparing from one side is enough, as the length is part of the key.
        if (it != m_code.end() && !it->second.movie.expired() && it->second.movie.lock() == movie &&
            std::equal(actions.begin(), actions.end(), it->second.code->bytes.begin()))
            return it->second.code;
        auto code = std::make_shared<Code>();
        code->bytes.assign(actions.begin(), actions.end());
        code->swfVersion = vm().swfVersion();
        // Without a movie there is nothing to tie the entry's lifetime to, so the block is
        // returned uncached.
        if (!movie) return code;
        // Prunes only once the map has clearly grown, which keeps the cost spread over many
        // insertions: first at 64 entries, and if 50 survive, next at 164. A dropped block that is
        // still in use lives on through its shared pointer.
        if (m_code.size() >= 2 * m_codeKept + 64) {
            std::erase_if(m_code, [](const auto& entry) { return entry.second.movie.expired(); });
            m_codeKept = m_code.size();
        }
        m_code[key] = CachedCode{movie, code};
        return code;
    }

    // The constructor Object.registerClass gave the clip's symbol, or undefined.
    Value registeredClass(display::DisplayObject& object) {
        if (object.kind() != display::ObjectKind::MovieClip) return Value();
        std::string_view name = static_cast<display::MovieClip&>(object).exportName();
        if (name.empty()) return Value();
        Machine& machine = *m_vm;
        Object* registry = machine.builtins().classRegistry;
        StringCell* key = machine.intern(name);
        // Only the registry's own members count, so a symbol exported as "toString" is not taken
        // for a class because of an inherited method.
        if (!machine.hasOwnMember(registry, key)) return Value();
        return machine.getMember(registry, key);
    }

    // "_level0.a.b.text" → the object of "_level0.a.b" and "text". Paths start at level 0.
    bool splitHostPath(std::string_view path, Object*& holder, std::string_view& name) {
        Machine& machine = vm();
        Object* root = level(0);
        if (!root) return false;
        std::size_t cut = path.find_last_of(".:");
        if (cut == std::string_view::npos) {
            holder = root;
            name = path;
            return !name.empty();
        }
        name = path.substr(cut + 1);
        holder = resolvePathFrom(machine, root, path.substr(0, cut)).asObject();
        return holder && !name.empty();
    }

    // The player's own path lookup goes first; the script lookup from level 0 then covers paths
    // only script can follow. A path ending at something that is not on display gives null.
    display::DisplayObject* hostTarget(std::string_view path) {
        if (display::DisplayObject* d = m_player.resolvePath(path)) return d;
        Object* root = level(0);
        if (!root) return nullptr;
        return displayOf(resolvePathFrom(vm(), root, path).asObject());
    }

    display::Player& m_player;
    ScriptHostOptions m_options;
    std::unique_ptr<Machine> m_vm;
    // Together with m_displays this forms a two-way map: entries must be added and removed in
    // both, along with the display object's script data.
    std::unordered_map<display::DisplayObject*, ClipObject*> m_objects;
    std::unordered_map<Object*, display::DisplayObject*> m_displays;
    struct CachedCode {
        std::weak_ptr<const swf::Movie> movie; // whose bytes the code was copied from
        std::shared_ptr<const Code> code;
    };
    // Keyed by where the action bytes lie and how many there are; codeFor checks that an entry
    // still fits before using it.
    std::map<std::pair<const std::uint8_t*, std::size_t>, CachedCode> m_code;
    std::size_t m_codeKept = 0; // entries left at the last pruning
    std::set<int> m_keysDown;
    int m_lastKey = 0;
    // How many callFrame calls are nested at the moment.
    int m_callDepth = 0;
    bool m_inTimers = false;
};

} // namespace

// Creates no machine yet. The host keeps a reference to the player, which must outlive it.
std::unique_ptr<display::ScriptHost> createScriptHost(display::Player& player,
                                                      ScriptHostOptions options) {
    return std::make_unique<ScriptHostImpl>(player, std::move(options));
}

// Null for a host of another kind. For this one it makes the machine if none exists yet.
Machine* machineOf(display::ScriptHost& host) {
    auto* ours = dynamic_cast<ScriptHostImpl*>(&host);
    return ours ? &ours->vm() : nullptr;
}

// Finds the broadcaster by name among the globals at each call, so script that replaces it is
// respected, and does nothing when it is not an object. The event name goes first: a wheel step of
// 3 becomes broadcastMessage("onMouseWheel", 3) on Mouse.
void broadcastTo(Machine& vm, std::string_view className, std::string_view event,
                 std::span<const Value> args) {
    Value target = vm.getMember(vm.global(), vm.intern(className));
    if (!target.isObject()) return;
    std::vector<Value> callArgs;
    callArgs.push_back(Value(vm.intern(event)));
    callArgs.insert(callArgs.end(), args.begin(), args.end());
    Value method = vm.getMember(target, vm.intern("broadcastMessage"));
    vm.callFromHost(method, target, callArgs);
}

} // namespace avm1
