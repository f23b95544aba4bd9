#pragma once
// The player's private state and the runtime machinery shared by the display object classes:
// object creation from the dictionary, the action queue, and the safe destruction of removed
// objects. Not part of the public interface.

#include "engine/display/input_model.h"
#include "engine/display/library.h"
#include "engine/display/movie_clip.h"
#include "engine/display/player.h"
#include "engine/display/script_host.h"

#include <deque>
#include <functional>
#include <future>
#include <optional>
#include <utility>
#include <map>
#include <memory>
#include <vector>

namespace display {

class Button;
class EditText;

class PlayerImpl {
public:
    explicit PlayerImpl(Player& owner);

    static PlayerImpl& of(Player& player) { return *player.m_impl; }

    // Builds a display object for a character of `library`; null when the id names nothing
    // showable (fonts, bitmaps, undefined ids).
    std::unique_ptr<DisplayObject> createObject(const Library& library, std::uint16_t id);
    // Everything a new object goes through once it sits on its parent's list: the script side
    // learns of it, construct actions run, its class initialises it, a clip shows its first frame.
    void objectPlaced(DisplayObject& object, const std::vector<ClipAction>* clipActions);
    // Takes the object off all input state, runs its unload handlers, and keeps it until no
    // script can still be using it.
    void objectRemoved(std::unique_ptr<DisplayObject> object);

    void queueActions(MovieClip& target, ActionBytes actions, ActionOrigin origin);
    void queueEvent(DisplayObject& object, ObjectEvent event);
    // Runs onClipEvent blocks matching `eventMask`, then the script handler for `event` if any.
    void queueClipEvent(DisplayObject& object, std::uint32_t eventMask,
                        std::optional<ObjectEvent> event);
    void runQueue();
    void collectRemoved();
    // The entry point epilogue: run queued work, then free removed objects.
    void settle();

    const Library* libraryOf(const DisplayObject& object) const;
    void syncBoundTextFields(MovieClip& clip);

    // Calls into the script host. Objects removed meanwhile stay allocated until it returns.
    template <class Call> decltype(auto) callScripts(Call&& call) {
        ++scriptNesting;
        struct Leave {
            int& nesting;
            ~Leave() { --nesting; }
        } leave{scriptNesting};
        return call(*scriptHost);
    }
    // A host call: the script host answers, then the work it queued runs.
    template <class Call> decltype(auto) hostCall(Call&& call) {
        auto result = callScripts(call);
        settle();
        return result;
    }
    // The clip a host call's path names, or null.
    MovieClip* clipAt(std::string_view path) const;

    Player& owner;
    struct Level {
        std::shared_ptr<const Library> library;
        std::unique_ptr<MovieClip> root;
    };
    std::map<int, Level> levels;
    std::unique_ptr<ScriptHost> scriptHost; // never null
    bool dirty = true;
    bool accessibilityActive = false;
    std::uint64_t accessibilityChanges = 0;
    Quality quality = Quality::High;
    bool loop = true;
    Player::UrlRequestHandler urlHandler;
    StageLayout stageLayout;
    bool showMenu = true;
    std::function<void()> stageSettingsHandler;
    std::optional<std::pair<double, double>> viewSize; // pixels; none: the stage's

    // Data loads: at most kLoadsReading read at once, the rest wait their turn.
    struct Load {
        std::string url;
        Player::ResourceDone done;
        std::optional<std::future<engine::Result<std::vector<std::uint8_t>>>> reading;
        bool failed = false; // nothing to read with, or too many waiting
    };
    static constexpr std::size_t kLoadsReading = 8;
    static constexpr std::size_t kLoadsWaiting = 1024;
    ResourceReader resourceReader;
    bool loadsAnswerByNextFrame = false;
    std::deque<Load> loads;
    void startLoads();
    // Hands the finished loads to their callers; at the start of each frame tick.
    void deliverLoads();

    struct QueuedWork {
        DisplayObject* object = nullptr;
        ActionBytes actions;
        ActionOrigin origin = ActionOrigin::Frame;
        std::optional<ObjectEvent> event; // set: dispatch an event instead of running actions
        bool evenIfRemoved = false;       // unload handlers run for removed objects
    };
    std::deque<QueuedWork> queue;
    bool runningQueue = false;
    int scriptNesting = 0;
    std::vector<std::unique_ptr<DisplayObject>> removedObjects;
    int instanceCounter = 0; // names of unnamed placed clips: "instance1", ...
    // Counts changes to what finding a child by name could answer (a child added, removed,
    // renamed or moved in depth), for lookups that remember a name's answer.
    std::uint64_t childNamesVersion = 0;

    InputModel input{*this};
};

} // namespace display
