#pragma once
// What the script machine needs from the display: the timeline hierarchy seen through script
// objects. The display binding implements it; scripts that run without a display have none.

#include "engine/avm1/value.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace avm1 {

class Object;

class Timelines {
public:
    virtual ~Timelines() = default;

    // The root clip of level `level`, or null.
    virtual Object* level(int level) = 0;
    virtual Object* parentOf(Object* clip) = 0;
    // A child display object by instance name, or null.
    virtual Object* childNamed(Object* clip, std::string_view name) = 0;
    // A counter that moves on whenever childNamed could answer differently for some clip; it
    // lives as long as the timelines.
    virtual const std::uint64_t& childNamesVersion() = 0;
    // The instance names of a clip's children, lowest depth first: enumerating a clip lists
    // them after its own properties, the child at the highest depth first.
    virtual std::vector<std::string> childNames(Object* clip) = 0;
    // True if `object` stands for a display object (a movie clip, text field or button).
    virtual bool isDisplayObject(Object* object) = 0;
    // Properties by their index in the GetProperty table.
    virtual Value getProperty(Object* clip, int index) = 0;
    virtual void setProperty(Object* clip, int index, const Value& value) = 0;
    // "_level0.a.b" or "/a/b".
    virtual std::string targetPath(Object* clip, bool slashForm) = 0;

    // Timeline control; frames are 1-based.
    virtual void gotoFrame(Object* clip, int frame, bool play) = 0;
    // False if the label is unknown.
    virtual bool gotoLabel(Object* clip, std::string_view label, bool play) = 0;
    virtual void play(Object* clip, bool playing) = 0;
    virtual int currentFrame(Object* clip) = 0;
    virtual int framesLoaded(Object* clip) = 0;
    // Frame number of a label, 0 if none.
    virtual int frameOfLabel(Object* clip, std::string_view label) = 0;
    // Runs the actions of a frame of `clip` now (the Call action).
    virtual void callFrame(Object* clip, int frame) = 0;
    virtual void cloneClip(Object* source, std::string_view name, int depth) = 0;
    virtual void removeClip(Object* clip) = 0;
    virtual void startDrag(Object* clip, bool lockCenter, const double* rect) = 0;
    virtual void stopDrag() = 0;
    virtual void getURL(std::string_view url, std::string_view target) = 0;
    virtual void toggleQuality() = 0;
    virtual void stopSounds() = 0;

    // A script's data load (XML.load, LoadVars.load): `done` runs on a later frame with the
    // bytes, or nothing when they cannot be had. False, with `done` never called, when this
    // timeline hierarchy loads nothing at all.
    using LoadDone = std::function<void(std::optional<std::vector<std::uint8_t>>)>;
    virtual bool loadData(std::string_view /*url*/, LoadDone /*done*/) { return false; }
};

} // namespace avm1
