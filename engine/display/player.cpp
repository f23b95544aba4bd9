/*
 * Drives loaded movies: it turns library characters into display objects, steps the timelines once
 * per tick and hands script work to the host. Player is the outward face, while PlayerImpl holds
 * the shared state: levels, work queue, removed objects and pending loads. A tick delivers
 * finished loads, queues enterFrame events, advances the clips and then settles, which runs the
 * queue, refreshes bound text fields and destroys what was removed. Removed objects stay allocated
 * until the queue has stopped and no script is running, so queued pointers to them stay valid.
 */
#include "engine/display/player.h"

#include "base/text.h"
#include "engine/display/button.h"
#include "engine/display/edit_text.h"
#include "engine/display/movie_clip.h"
#include "engine/display/player_impl.h"
#include "engine/display/shape.h"
#include "engine/display/static_text.h"
#include "swf/movie.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace display {

namespace {

// Work one entry point may queue before the rest is dropped: frame scripts that keep sending
// each other to frames end instead of hanging the player.
constexpr int kMaxQueuedWork = 100000;

// Visits an object before its descendants, in child order, passing the same functor down so that
// it can gather results. The child lists are walked live, so `visit` must not add or remove
// children; callers that need to do so collect pointers first, as advanceFrame does.
template <class F> void forEachObject(DisplayObject& object, F&& visit) {
    visit(object);
    if (object.kind() == ObjectKind::MovieClip)
        for (DisplayObject* child : static_cast<MovieClip&>(object).children())
            forEachObject(*child, visit);
    else if (object.kind() == ObjectKind::Button)
        for (DisplayObject* part : static_cast<Button&>(object).children())
            forEachObject(*part, visit);
}

// The host of a player that runs no scripts: actions and events have nobody to run them, nothing
// holds variables, and a host call finds nothing to change.
class NoScripts final : public ScriptHost {
public:
    void runActions(MovieClip&, ActionBytes, ActionOrigin) override {}
    void objectCreated(DisplayObject&) override {}
    void objectConstructed(DisplayObject&) override {}
    void objectRemoved(DisplayObject&) override {}
    void dispatchEvent(DisplayObject&, ObjectEvent) override {}
    bool handlesButtonEvents(const DisplayObject&) override { return false; }
    void broadcast(BroadcastEvent, int) override {}
    void focusChanged(DisplayObject*, DisplayObject*) override {}
    // An empty optional means "no such variable", which makes syncBoundTextFields leave the
    // field's own text alone.
    std::optional<std::string> readVariable(MovieClip&, std::string_view) override {
        return std::nullopt;
    }
    void writeVariable(MovieClip&, std::string_view, std::string_view) override {}
    bool setVariable(std::string_view, std::string_view) override { return false; }
    std::optional<std::string> getVariable(std::string_view) override { return std::nullopt; }
    bool setProperty(std::string_view, int, std::string_view) override { return false; }
    std::optional<std::string> getProperty(std::string_view, int) override { return std::nullopt; }
};

} // namespace

// --- the runtime machinery --------------------------------------------------------------------

PlayerImpl::PlayerImpl(Player& owner)
    : owner(owner)
    , scriptHost(std::make_unique<NoScripts>()) {}

// Builds an object that has no parent or depth yet; the caller inserts it and then calls
// objectPlaced. Returns null for an unknown id and for characters that cannot stand on a display
// list.
std::unique_ptr<DisplayObject> PlayerImpl::createObject(const Library& library, std::uint16_t id) {
    auto found = library.characters.find(id);
    if (found == library.characters.end()) return nullptr;
    // The library holds shared pointers to const definitions, so `T` is the pointed-to type with
    // its const removed; without that, none of the comparisons below would match.
    return std::visit(
        [&](const auto& definition) -> std::unique_ptr<DisplayObject> {
            using T =
                std::remove_const_t<typename std::decay_t<decltype(definition)>::element_type>;
            if constexpr (std::is_same_v<T, ShapeDefinition>) {
                return std::make_unique<Shape>(owner, id, definition);
            } else if constexpr (std::is_same_v<T, MorphShapeDefinition>) {
                return std::make_unique<MorphShape>(owner, id, definition);
            } else if constexpr (std::is_same_v<T, SpriteDefinition>) {
                // A clip takes its definition by reference, not as a shared pointer, so it does
                // not keep the definition alive: the library has to.
                auto clip = std::make_unique<MovieClip>(owner, id, *definition);
                clip->m_library = &library;
                return clip;
            } else if constexpr (std::is_same_v<T, ButtonDefinition>) {
                auto button = std::make_unique<Button>(owner, id, definition);
                button->m_library = &library;
                return button;
            } else if constexpr (std::is_same_v<T, EditTextDefinition>) {
                return std::make_unique<EditText>(owner, id, definition);
            } else if constexpr (std::is_same_v<T, StaticTextDefinition>) {
                return std::make_unique<StaticText>(owner, id, definition);
            } else {
                return nullptr; // fonts and bitmaps are not placed
            }
        },
        found->second);
}

// Brings a new object to life in a fixed order: the host hears of it, construct and initialize
// actions run at once, a clip shows its first frame, the host hears that it is constructed, and
// the load event is queued for later. The object must already be in its parent, because level and
// library are taken from there.
void PlayerImpl::objectPlaced(DisplayObject& object, const std::vector<ClipAction>* clipActions) {
    MovieClip* clip =
        object.kind() == ObjectKind::MovieClip ? static_cast<MovieClip*>(&object) : nullptr;
    if (clip) {
        clip->m_clipActions = clipActions;
        if (MovieClip* parent = clip->parent()) {
            clip->m_level = parent->m_level;
            // Clips from createObject already know their library; this fills it in only for those
            // that came without one.
            if (!clip->m_library) clip->m_library = parent->m_library;
        }
    }
    callScripts([&](ScriptHost& host) { host.objectCreated(object); });
    if (clip && clipActions) {
        for (const ClipAction& action : *clipActions) {
            // Checked for each action, since an earlier one may have removed the object. Reading
            // the flag is still valid then, as removal only parks the object in `removedObjects`.
            if (!(action.events & (kClipConstruct | kClipInitialize)) || object.removed()) continue;
            callScripts([&](ScriptHost& host) {
                host.runActions(*clip, action.actions, ActionOrigin::Construct);
            });
        }
    }
    // Construct actions may have removed the object; a first frame shown now would fill a clip
    // that is already off the list.
    if (object.removed()) return;
    if (clip) clip->showFirstFrame();
    if (object.kind() == ObjectKind::Button) static_cast<Button&>(object).setState(ButtonState::Up);
    if (!object.removed()) callScripts([&](ScriptHost& host) { host.objectConstructed(object); });
    // Queued, not run here, so the clip's load handlers come after its first frame is in place. If
    // the clip is removed before its turn, runQueue skips them.
    if (clip) queueClipEvent(object, kClipLoad, ObjectEvent::Load);
}

// Takes ownership of an object already detached from its parent or level and marks its whole
// subtree as removed. Mask pairings and input state that refer to any part of it are dropped now,
// while the memory itself is kept until collectRemoved.
void PlayerImpl::objectRemoved(std::unique_ptr<DisplayObject> object) {
    if (!object) return;
    forEachObject(*object, [&](DisplayObject& o) {
        if (o.kind() == ObjectKind::MovieClip) queueClipEvent(o, kClipUnload, ObjectEvent::Unload);
        o.m_removed = true;
        o.dropMaskPairings();
        input.forget(o);
    });
    for (auto& work : queue)
        if (work.event == ObjectEvent::Unload) work.evenIfRemoved = true;
    dirty = true;
    removedObjects.push_back(std::move(object));
}

void PlayerImpl::queueActions(MovieClip& target, ActionBytes actions, ActionOrigin origin) {
    if (actions.empty()) return;
    queue.push_back({&target, actions, origin, std::nullopt, false});
}

void PlayerImpl::queueEvent(DisplayObject& object, ObjectEvent event) {
    queue.push_back({&object, {}, ActionOrigin::ClipEvent, event, false});
}

// Queues the clip's own matching onClipEvent blocks first, in the order they are stored, then the
// event for the host's handlers. Objects of other kinds have no blocks and get only the event;
// with no event given, only the blocks are queued.
void PlayerImpl::queueClipEvent(DisplayObject& object, std::uint32_t eventMask,
                                std::optional<ObjectEvent> event) {
    if (object.kind() == ObjectKind::MovieClip) {
        auto& clip = static_cast<MovieClip&>(object);
        if (clip.m_clipActions)
            for (const ClipAction& action : *clip.m_clipActions)
                if (action.events & eventMask)
                    queueActions(clip, action.actions, ActionOrigin::ClipEvent);
    }
    if (event) queueEvent(object, *event);
}

// Runs queued work in order, including work added by the handlers themselves. A nested call
// returns at once and leaves its work to the loop already running, so handlers never interleave
// through here.
void PlayerImpl::runQueue() {
    if (runningQueue) return;
    runningQueue = true;
    int budget = kMaxQueuedWork;
    while (!queue.empty() && budget-- > 0) {
        // Copied and popped before it runs, because the handler may push to the queue or cause it
        // to be changed.
        QueuedWork work = queue.front();
        queue.pop_front();
        if (!work.object) continue;
        // An object may have been removed between queueing and now; only entries flagged to run
        // regardless still reach it.
        if (work.object->removed() && !work.evenIfRemoved) continue;
        callScripts([&](ScriptHost& host) {
            if (work.event)
                host.dispatchEvent(*work.object, *work.event);
            else
                host.runActions(static_cast<MovieClip&>(*work.object), work.actions, work.origin);
        });
    }
    // Empty already after a normal run. After 100000 entries, skipped ones included, this is where
    // the remainder is dropped, so it does not carry over into the next call.
    queue.clear();
    runningQueue = false;
}

// Destroys parked objects, but only when neither the queue nor a script is active, since either
// may still hold pointers to them.
void PlayerImpl::collectRemoved() {
    if (runningQueue || scriptNesting > 0 || removedObjects.empty()) return;
    std::vector<std::unique_ptr<DisplayObject>> doomed;
    // Swapped into a local list because the host's objectRemoved may lead to further removals,
    // which then land in a fresh list and not in the one being walked. The objects die when
    // `doomed` goes out of scope, after the host has been told about all of them.
    doomed.swap(removedObjects);
    for (auto& object : doomed)
        forEachObject(*object, [&](DisplayObject& o) { scriptHost->objectRemoved(o); });
}

// Called while the queue is running, this destroys nothing and runs no queued work: both steps
// return at once and the outer call finishes the job. What is left after eight rounds waits for
// the next call.
void PlayerImpl::settle() {
    // Removal may queue unload handlers, and handlers may remove more: go round until quiet.
    for (int round = 0; round < 8; ++round) {
        runQueue();
        for (auto& [number, level] : levels)
            if (level.root) syncBoundTextFields(*level.root);
        // Reading variables for the text fields goes through the script host, so it may have
        // queued more work.
        runQueue();
        if (removedObjects.empty()) break;
        collectRemoved();
    }
}

// Finds the library through the level number of the object's root. The result is null once the
// level has left the map, which unloadLevel does before it removes the objects.
const Library* PlayerImpl::libraryOf(const DisplayObject& object) const {
    const MovieClip* root = object.root();
    if (!root) return nullptr;
    auto it = levels.find(root->level());
    return it == levels.end() ? nullptr : it->second.library.get();
}

// Copies script variables into the text fields bound to them, resolving each name in the clip that
// directly holds the field.
void PlayerImpl::syncBoundTextFields(MovieClip& clip) {
    for (DisplayObject* child : clip.children()) {
        if (child->kind() == ObjectKind::MovieClip) {
            syncBoundTextFields(static_cast<MovieClip&>(*child));
        } else if (child->kind() == ObjectKind::EditText) {
            auto& field = static_cast<EditText&>(*child);
            // The focused field is passed over so that a variable's older value does not overwrite
            // what is being typed.
            if (field.variableName().empty() || &field == input.focus()) continue;
            auto value = callScripts(
                [&](ScriptHost& host) { return host.readVariable(clip, field.variableName()); });
            if (!value) continue;
            // Compared first, so that the text is not set again on every settle when the variable
            // has not changed.
            if (field.html() ? field.htmlText() != *value : field.text() != *value) {
                if (field.html())
                    field.setHtmlText(*value);
                else
                    field.setText(*value);
            }
        }
    }
}

// --- Player ---------------------------------------------------------------------------------

Player::Player()
    : m_impl(std::make_unique<PlayerImpl>(*this)) {}

Player::~Player() {
    // Objects go before the script host that may still hold pointers to them: tell it first.
    for (auto& [number, level] : m_impl->levels)
        if (level.root) m_impl->objectRemoved(std::move(level.root));
    // The unload events just queued are discarded, so no handler runs during destruction.
    // Libraries are released last, with `levels`, because objects point into them.
    m_impl->queue.clear();
    m_impl->collectRemoved();
    m_impl->levels.clear();
}

engine::Result<void> Player::load(std::shared_ptr<const swf::Movie> movie) {
    // The numbers are copied out first because unloadLevel erases from the map. All levels go
    // before the new movie is looked at, so if it turns out to be unusable the player is left
    // empty.
    for (int number : [&] {
             std::vector<int> all;
             for (auto& [n, level] : m_impl->levels)
                 all.push_back(n);
             return all;
         }())
        unloadLevel(number);
    return loadLevel(0, std::move(movie));
}

engine::Result<void> Player::loadLevel(int level, std::shared_ptr<const swf::Movie> movie) {
    if (level < 0 || level > 65535) return engine::makeError("level out of range");
    // Built before the old level is unloaded: when this fails, the function returns the error and
    // the level keeps what it had.
    ENGINE_TRY_ASSIGN(std::shared_ptr<const Library> library, buildLibrary(std::move(movie)));
    unloadLevel(level);
    auto root = std::make_unique<MovieClip>(*this, 0, library->root);
    root->m_library = library.get();
    // Set by hand because a root has no parent for objectPlaced to copy the level from.
    root->m_level = level;
    MovieClip& placed = *root;
    // The level is registered before objectPlaced runs, so scripts in the first frame can already
    // find it by number.
    m_impl->levels[level] = {library, std::move(root)};
    m_impl->dirty = true;
    m_impl->objectPlaced(placed, nullptr);
    m_impl->settle();
    return {};
}

void Player::unloadLevel(int level) {
    auto it = m_impl->levels.find(level);
    if (it == m_impl->levels.end()) return;
    // The library must outlive the objects built from it: keep it until they are gone.
    std::shared_ptr<const Library> library = it->second.library;
    std::unique_ptr<MovieClip> root = std::move(it->second.root);
    // Erased before the objects are removed, so unload handlers run by settle no longer find this
    // level by number.
    m_impl->levels.erase(it);
    m_impl->objectRemoved(std::move(root));
    m_impl->settle();
    m_impl->collectRemoved();
    m_impl->dirty = true;
}

bool Player::loaded() const {
    return m_impl->levels.count(0) > 0;
}

// A null host is replaced by NoScripts, so `scriptHost` can be dereferenced without a check.
// Clearing the loads waits for reads in flight, because a future from std::async blocks in its
// destructor.
void Player::attachScriptHost(std::unique_ptr<ScriptHost> host) {
    // Loads answer the scripts of the host that asked: they go with it.
    m_impl->loads.clear();
    m_impl->scriptHost = host ? std::move(host) : std::make_unique<NoScripts>();
}

ScriptHost& Player::scriptHost() const {
    return *m_impl->scriptHost;
}

InputModel& Player::input() {
    return m_impl->input;
}

const InputModel& Player::input() const {
    return m_impl->input;
}

// A level that is not loaded gives a shared default library, so the getters built on this one work
// before any movie is loaded. The reference is only good while the level stays loaded.
const Library& Player::library(int level) const {
    static const Library empty;
    auto it = m_impl->levels.find(level);
    return it == m_impl->levels.end() ? empty : *it->second.library;
}

Rect Player::stageRect() const {
    return library().stage;
}

StageLayout Player::stageLayout() const {
    return m_impl->stageLayout;
}

void Player::setStageLayout(const StageLayout& layout) {
    // An unchanged layout must not call the handler again, or a handler that sets the same value
    // back would recurse.
    if (layout == m_impl->stageLayout) return;
    m_impl->stageLayout = layout;
    m_impl->dirty = true;
    if (m_impl->stageSettingsHandler) m_impl->stageSettingsHandler();
}

bool Player::showMenu() const {
    return m_impl->showMenu;
}

void Player::setShowMenu(bool show) {
    if (show == m_impl->showMenu) return;
    m_impl->showMenu = show;
    if (m_impl->stageSettingsHandler) m_impl->stageSettingsHandler();
}

void Player::setStageSettingsHandler(std::function<void()> handler) {
    m_impl->stageSettingsHandler = std::move(handler);
}

void Player::setViewSize(double width, double height) {
    // NaN compares unequal even to itself, so letting it in would make each later call look like a
    // change.
    if (!std::isfinite(width) || !std::isfinite(height)) return;
    const std::pair size(std::max(0.0, width), std::max(0.0, height));
    if (m_impl->viewSize == size) return;
    m_impl->viewSize = size;
    m_impl->dirty = true;
    // Scripts see the view size only under NoScale; in the other modes their stage size comes from
    // the movie, so there is nothing to announce. The size is stored above either way, ready for a
    // later change of mode.
    if (m_impl->stageLayout.scaleMode != ScaleMode::NoScale || !loaded()) return;
    m_impl->callScripts([](ScriptHost& host) { host.broadcast(BroadcastEvent::Resize, 0); });
    m_impl->settle();
}

double Player::scriptStageWidth() const {
    if (m_impl->stageLayout.scaleMode == ScaleMode::NoScale && m_impl->viewSize)
        return m_impl->viewSize->first;
    // The stage is held in twips, twentieths of a pixel: a width of 11000 is reported as 550.
    return stageRect().width() / kTwipsPerPixel;
}

double Player::scriptStageHeight() const {
    if (m_impl->stageLayout.scaleMode == ScaleMode::NoScale && m_impl->viewSize)
        return m_impl->viewSize->second;
    return stageRect().height() / kTwipsPerPixel;
}

double Player::frameRate() const {
    const double rate = library().frameRate;
    // A rate of zero, as with no movie loaded or a header that gives none, would stop the clock or
    // divide by zero, so 12 stands in.
    return rate > 0 ? rate : 12.0;
}

std::uint8_t Player::swfVersion() const {
    return library().version;
}

std::optional<Rgba> Player::backgroundColor() const {
    return library().background;
}

std::uint16_t Player::maxRecursionDepth() const {
    return library().maxRecursionDepth;
}

std::uint16_t Player::scriptTimeoutSeconds() const {
    return library().scriptTimeoutSeconds;
}

const std::uint64_t& Player::childNamesVersion() const {
    return m_impl->childNamesVersion;
}

MovieClip* Player::level(int number) const {
    auto it = m_impl->levels.find(number);
    return it == m_impl->levels.end() ? nullptr : it->second.root.get();
}

std::vector<MovieClip*> Player::levels() const {
    std::vector<MovieClip*> out;
    for (auto& [number, level] : m_impl->levels)
        if (level.root) out.push_back(level.root.get());
    return out;
}

void Player::setResourceReader(ResourceReader reader) {
    m_impl->resourceReader = std::move(reader);
}

// Never answers from inside this call. A request that cannot be read, for lack of a reader or
// because the list is full, is still listed as failed, and deliverLoads calls `done` with no
// bytes.
void Player::requestResource(std::string url, ResourceDone done) {
    PlayerImpl::Load load{std::move(url), std::move(done), std::nullopt, false};
    load.failed = !m_impl->resourceReader || m_impl->loads.size() >= PlayerImpl::kLoadsWaiting;
    m_impl->loads.push_back(std::move(load));
    m_impl->startLoads();
}

// Starts waiting loads in request order while fewer than kLoadsReading are under way. A finished
// read counts until it is taken off the list: were the limit 2, a third load would start only
// after deliverLoads has erased one of the first two.
void PlayerImpl::startLoads() {
    std::size_t reading = 0;
    for (Load& load : loads) {
        if (load.failed) continue;
        if (!load.reading) {
            if (reading >= kLoadsReading) break;
            // The reader runs on another thread, possibly several times at once, so it must not
            // touch the player or the display list.
            load.reading = std::async(std::launch::async, resourceReader, load.url);
        }
        ++reading;
    }
}

void Player::setLoadsAnswerByNextFrame(bool wait) {
    m_impl->loadsAnswerByNextFrame = wait;
}

void PlayerImpl::deliverLoads() {
    std::vector<Load> finished;
    // Reads beyond the ones in flight start as those finish, and answer on a later tick.
    if (loadsAnswerByNextFrame)
        for (Load& load : loads)
            if (load.reading) load.reading->wait();
    for (auto it = loads.begin(); it != loads.end();) {
        // Waiting zero seconds only polls the future, so a slow read does not hold up the frame.
        // Loads not yet started have no future and stay listed.
        const bool over =
            it->failed || (it->reading && it->reading->wait_for(std::chrono::seconds(0)) ==
                                              std::future_status::ready);
        if (over) {
            finished.push_back(std::move(*it));
            it = loads.erase(it);
        } else {
            ++it;
        }
    }
    if (finished.empty()) return;
    // Done after the erasing, which frees places, and before the callbacks. Those work from
    // `finished`, so they may request more resources or replace the host without upsetting this
    // loop.
    startLoads();
    for (Load& load : finished) {
        std::optional<std::vector<std::uint8_t>> bytes;
        // A load that failed at request time has no future and a read may end in an error; both
        // reach the callback as an empty optional.
        if (load.reading) {
            auto read = load.reading->get();
            if (read) bytes = std::move(read.value());
        }
        callScripts([&](ScriptHost&) { load.done(std::move(bytes)); });
    }
    settle();
}

void Player::advanceFrame() {
    m_impl->deliverLoads();
    // The clips are listed before anything moves, so a clip placed during this tick is not
    // advanced past the first frame it has just shown.
    std::vector<MovieClip*> clips;
    for (MovieClip* root : levels())
        forEachObject(*root, [&](DisplayObject& o) {
            if (o.kind() == ObjectKind::MovieClip) clips.push_back(static_cast<MovieClip*>(&o));
        });
    // enterFrame handlers run before the frame actions of the frames entered now.
    for (MovieClip* clip : clips)
        m_impl->queueClipEvent(*clip, kClipEnterFrame, ObjectEvent::EnterFrame);
    // Advancing one clip can remove others further down the list. Their pointers stay valid until
    // settle, but they must not step.
    for (MovieClip* clip : clips)
        if (!clip->removed()) clip->advance();
    m_impl->settle();
}

void Player::runQueuedActions() {
    m_impl->settle();
}

bool Player::needsRedraw() const {
    return m_impl->dirty;
}

// The flag stays set until this call, so any number of changes between two draws costs one redraw.
void Player::markRedrawn() {
    m_impl->dirty = false;
}

void Player::markDirty() {
    m_impl->dirty = true;
}

// Walks a path in slash or dot notation, such as "/a/b" or "_root.a.b", from `base` or else the
// root. An empty path gives the starting object, and a step that leads nowhere gives null. Names
// ignore case when the movie on level 0 is older than version 7.
DisplayObject* Player::resolvePath(std::string_view path, DisplayObject* base) const {
    const bool caseSensitive = swfVersion() >= 7;
    DisplayObject* current = base ? base : root();
    if (!current) return nullptr;
    std::size_t i = 0;
    if (!path.empty() && path[0] == '/') {
        current = current->root();
        i = 1;
    }
    while (i <= path.size() && current) {
        std::size_t end = path.find_first_of("./", i);
        // ".." is a step up, not two separators.
        if (path.substr(i, 2) == "..") end = i + 2;
        if (end == std::string_view::npos) end = path.size();
        const std::string_view segment = path.substr(i, end - i);
        i = end + 1;
        // Doubled and trailing separators are harmless: "a//b" means "a/b", and "a/" means "a".
        if (segment.empty()) {
            if (end >= path.size()) break;
            continue;
        }
        if (segment == ".." || segment == "_parent") {
            current = current->parent();
        } else if (segment == "this") {
        } else if (segment == "_root") {
            current = current->root();
        } else if (segment.size() > 6 &&
                   (caseSensitive ? segment.substr(0, 6) == "_level"
                                  : base::equalsIgnoringCase(segment.substr(0, 6), "_level"))) {
            // Parsed digit by digit, with the range checked inside the loop so that a long number
            // cannot overflow: "_level70000" fails on its last digit. A name such as "_levelUp"
            // gives null and is not tried as a child.
            int number = 0;
            for (char c : segment.substr(6)) {
                if (!std::isdigit(static_cast<unsigned char>(c))) return nullptr;
                number = number * 10 + (c - '0');
                if (number > 65535) return nullptr;
            }
            current = level(number);
        } else if (current->kind() == ObjectKind::MovieClip) {
            current = static_cast<MovieClip*>(current)->childByName(segment, caseSensitive);
        } else {
            // Only movie clips are searched by name, so a path cannot step into a button's parts
            // or a text field.
            return nullptr;
        }
        if (end >= path.size()) break;
    }
    return current;
}

MovieClip* PlayerImpl::clipAt(std::string_view path) const {
    DisplayObject* object = owner.resolvePath(path);
    return object && object->kind() == ObjectKind::MovieClip ? static_cast<MovieClip*>(object)
                                                             : nullptr;
}

bool Player::setVariable(std::string_view path, std::string_view value) {
    return loaded() &&
           m_impl->hostCall([&](ScriptHost& host) { return host.setVariable(path, value); });
}

std::optional<std::string> Player::getVariable(std::string_view path) {
    if (!loaded()) return std::nullopt;
    return m_impl->hostCall([&](ScriptHost& host) { return host.getVariable(path); });
}

bool Player::setProperty(std::string_view targetPath, int propertyIndex, std::string_view value) {
    return loaded() && m_impl->hostCall([&](ScriptHost& host) {
        return host.setProperty(targetPath, propertyIndex, value);
    });
}

std::optional<std::string> Player::getProperty(std::string_view targetPath, int propertyIndex) {
    if (!loaded()) return std::nullopt;
    return m_impl->hostCall(
        [&](ScriptHost& host) { return host.getProperty(targetPath, propertyIndex); });
}

// A goto or call that took place has queued its frame's actions: they run before the host call
// returns, so its effects are visible to the container at once.
bool Player::gotoFrameOf(std::string_view targetPath, int frame) {
    MovieClip* clip = m_impl->clipAt(targetPath);
    if (!clip) return false;
    // Callers count frames from 0 and clips from 1, so 0 becomes frame 1. The clip clamps the
    // number, so an out-of-range frame still succeeds here, unlike in callFrameOf.
    clip->gotoFrame(frame + 1, false);
    m_impl->settle();
    return true;
}

bool Player::gotoLabelOf(std::string_view targetPath, std::string_view label) {
    MovieClip* clip = m_impl->clipAt(targetPath);
    if (!clip || !clip->gotoLabel(label, false)) return false;
    m_impl->settle();
    return true;
}

bool Player::callFrameOf(std::string_view targetPath, int frame) {
    MovieClip* clip = m_impl->clipAt(targetPath);
    if (!clip || !clip->callFrame(frame + 1)) return false;
    m_impl->settle();
    return true;
}

bool Player::callLabelOf(std::string_view targetPath, std::string_view label) {
    MovieClip* clip = m_impl->clipAt(targetPath);
    // An unknown label gives frame 0, which callFrame refuses, so no separate check is needed.
    if (!clip || !clip->callFrame(clip->frameOfLabel(label))) return false;
    m_impl->settle();
    return true;
}

bool Player::playTarget(std::string_view targetPath) {
    MovieClip* clip = m_impl->clipAt(targetPath);
    if (!clip) return false;
    clip->play();
    return true;
}

bool Player::stopTarget(std::string_view targetPath) {
    MovieClip* clip = m_impl->clipAt(targetPath);
    if (!clip) return false;
    clip->stop();
    return true;
}

void Player::setUrlRequestHandler(UrlRequestHandler handler) {
    m_impl->urlHandler = std::move(handler);
}

void Player::requestUrl(const std::string& url, const std::string& target) {
    // With no handler set, the request is dropped silently.
    if (m_impl->urlHandler) m_impl->urlHandler(url, target);
}

bool Player::accessibilityActive() const {
    return m_impl->accessibilityActive;
}

void Player::setAccessibilityActive(bool active) {
    m_impl->accessibilityActive = active;
}

// The counter lets a watcher notice a change by comparing it with the value last seen, even when
// the dirty flag has been cleared in between.
void Player::noteAccessibilityChanged() {
    ++m_impl->accessibilityChanges;
    m_impl->dirty = true;
}

std::uint64_t Player::accessibilityChanges() const {
    return m_impl->accessibilityChanges;
}

Quality Player::quality() const {
    return m_impl->quality;
}

bool Player::loop() const {
    return m_impl->loop;
}

void Player::setLoop(bool loop) {
    m_impl->loop = loop;
}

void Player::setQuality(Quality quality) {
    if (quality == m_impl->quality) return;
    m_impl->quality = quality;
    m_impl->dirty = true;
}

} // namespace display
