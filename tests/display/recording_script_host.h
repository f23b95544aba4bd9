#pragma once
// A script host that runs nothing and writes down what the runtime asked of it, in order, as
// short texts ("frame root 7", "created box", "event button Release").

#include "engine/display/display_object.h"
#include "engine/display/movie_clip.h"
#include "engine/display/script_host.h"

#include <set>
#include <string>
#include <vector>

namespace display_test {

// Action blocks in these tests are one marker byte and the end flag; the log shows the marker.
inline std::vector<std::uint8_t> marker(std::uint8_t value) {
    return {value, 0x00};
}

class RecordingScriptHost : public display::ScriptHost {
public:
    std::vector<std::string>& log;
    std::set<const display::DisplayObject*> buttonLike;

    explicit RecordingScriptHost(std::vector<std::string>& log)
        : log(log) {}

    static std::string nameOf(const display::DisplayObject& o) {
        return o.name().empty() ? (o.parent() ? "?" : "root") : o.name();
    }

    void runActions(display::MovieClip& target, display::ActionBytes actions,
                    display::ActionOrigin origin) override {
        static const char* const origins[] = {"frame", "init", "button", "clip", "construct"};
        log.push_back(std::string(origins[int(origin)]) + " " + nameOf(target) + " " +
                      std::to_string(actions.empty() ? -1 : int(actions[0])));
    }
    // Shapes come and go with every button state; only objects scripts care about are logged.
    static bool scripted(const display::DisplayObject& o) {
        return o.kind() != display::ObjectKind::Shape;
    }
    void objectCreated(display::DisplayObject& o) override {
        if (scripted(o)) log.push_back("created " + nameOf(o));
    }
    void objectConstructed(display::DisplayObject& o) override {
        if (scripted(o)) log.push_back("constructed " + nameOf(o));
    }
    void objectRemoved(display::DisplayObject& o) override {
        if (scripted(o)) log.push_back("removed " + nameOf(o));
    }
    void dispatchEvent(display::DisplayObject& o, display::ObjectEvent event) override {
        static const char* const names[] = {
            "Load",    "Unload",   "EnterFrame", "MouseDown", "MouseUp",        "MouseMove",
            "KeyDown", "KeyUp",    "Press",      "Release",   "ReleaseOutside", "RollOver",
            "RollOut", "DragOver", "DragOut",    "Data",      "Changed",        "Scroller"};
        const std::string name = names[int(event)];
        // Per-frame and per-mouse-move noise would drown the interesting entries.
        if (name == "EnterFrame" || name == "MouseMove" || name == "MouseDown" ||
            name == "MouseUp" || name == "Load")
            return;
        log.push_back("event " + nameOf(o) + " " + name);
    }
    bool handlesButtonEvents(const display::DisplayObject& o) override {
        return buttonLike.count(&o) > 0;
    }
    void broadcast(display::BroadcastEvent, int) override {}
    void focusChanged(display::DisplayObject* from, display::DisplayObject* to) override {
        log.push_back("focus " + (from ? nameOf(*from) : "-") + " -> " + (to ? nameOf(*to) : "-"));
    }
    std::optional<std::string> readVariable(display::MovieClip&, std::string_view) override {
        return std::nullopt;
    }
    void writeVariable(display::MovieClip&, std::string_view, std::string_view) override {}
    bool setVariable(std::string_view, std::string_view) override { return false; }
    std::optional<std::string> getVariable(std::string_view) override { return std::nullopt; }
    bool setProperty(std::string_view, int, std::string_view) override { return false; }
    std::optional<std::string> getProperty(std::string_view, int) override { return std::nullopt; }
};

} // namespace display_test
