/*
 * Runs a sprite's timeline and owns the display objects placed on it. A frame is reached either by
 * a step, which applies just that frame's changes, or by a rebuild, which folds frames 1 to the
 * target into one state per depth and reconciles the children with it. Both paths, and the script
 * calls that attach, create or duplicate, end in insertChild followed by the player's
 * objectPlaced. m_owned holds the objects while m_childrenByDepth is a depth-sorted view of them,
 * so the two must change together and the view must be sorted again after a depth is rewritten.
 */
#include "engine/display/movie_clip.h"

#include "base/text.h"
#include "engine/display/edit_text.h"
#include "engine/display/graphics.h"
#include "engine/display/library.h"
#include "engine/display/player_impl.h"
#include "engine/display/shape.h"

#include <algorithm>
#include <limits>
#include <map>

namespace display {

namespace {

// Sprites may place sprites that place sprites; past this nesting nothing more is built, so a
// sprite that places itself ends instead of recursing forever.
constexpr int kMaxNesting = 64;

// Has one frame rather than none, because gotoFrame clamps to 1..totalFrames() and needs an upper
// bound of at least 1. It is static because clips keep a raw pointer to their definition.
const SpriteDefinition& emptySprite() {
    static const SpriteDefinition empty{{FrameDefinition{}}};
    return empty;
}

// Shifts a file depth into the range shared with script-made children; rebuildTo subtracts the
// same offset to get back.
int timelineDepth(int fileDepth) {
    return fileDepth + MovieClip::kTimelineDepthOffset;
}

bool acceptableScriptDepth(int depth) {
    return depth >= MovieClip::kTimelineDepthOffset && depth <= MovieClip::kMaxScriptDepth;
}

} // namespace

// The definition is kept by address, so it must outlive the clip. m_visited takes its size from
// m_definition, which therefore has to be declared earlier in the class.
MovieClip::MovieClip(Player& player, std::uint16_t characterId, const SpriteDefinition& definition)
    : DisplayObject(ObjectKind::MovieClip, player, characterId)
    , m_definition(definition.frames.empty() ? &emptySprite() : &definition)
    , m_visited(m_definition->frames.size(), false) {}

MovieClip::~MovieClip() = default;

int MovieClip::totalFrames() const {
    return int(m_definition->frames.size());
}

// A label holds until the next labelled frame, so the search runs backwards: with labels on 1 and
// 5, frame 7 answers the label of 5. At frame 0 the loop is skipped and the empty string is
// returned.
const std::string& MovieClip::currentLabel() const {
    static const std::string none;
    for (int f = std::min(m_currentFrame, totalFrames()); f >= 1; --f)
        if (!m_definition->frames[f - 1].label.empty()) return m_definition->frames[f - 1].label;
    return none;
}

void MovieClip::play() {
    m_playing = true;
}

void MovieClip::stop() {
    m_playing = false;
}

// The playing flag changes even when the frame does not, so a jump to the current frame starts or
// stops the clip without queueing its actions again. From frame 3, a jump to 4 is a step, while 2
// and 9 need the rebuild.
void MovieClip::gotoFrame(int frame, bool andPlay) {
    frame = std::clamp(frame, 1, totalFrames());
    m_playing = andPlay;
    if (frame == m_currentFrame || removed()) return;
    if (frame == m_currentFrame + 1)
        stepTo(frame);
    else
        rebuildTo(frame);
}

// Returns a 1-based frame, or 0 when no label matches; the first match wins. Case counts from
// version 7 on, and also when the clip has no library.
int MovieClip::frameOfLabel(std::string_view label) const {
    const bool caseSensitive = !m_library || m_library->version >= 7;
    for (int f = 0; f < totalFrames(); ++f) {
        const std::string& name = m_definition->frames[f].label;
        if (name.empty()) continue;
        if (caseSensitive ? name == label : base::equalsIgnoringCase(name, label)) return f + 1;
    }
    return 0;
}

// Queues the frame's actions without moving the playhead or touching the children. Init actions
// are not part of it.
bool MovieClip::callFrame(int frame) {
    if (frame < 1 || frame > totalFrames()) return false;
    PlayerImpl& impl = PlayerImpl::of(player());
    for (ActionBytes actions : m_definition->frames[frame - 1].actions)
        impl.queueActions(*this, actions, ActionOrigin::Frame);
    return true;
}

bool MovieClip::gotoLabel(std::string_view label, bool andPlay) {
    const int frame = frameOfLabel(label);
    if (frame == 0) return false;
    gotoFrame(frame, andPlay);
    return true;
}

void MovieClip::nextFrame() {
    if (m_currentFrame < totalFrames())
        gotoFrame(m_currentFrame + 1, false);
    else
        m_playing = false;
}

void MovieClip::prevFrame() {
    if (m_currentFrame > 1)
        gotoFrame(m_currentFrame - 1, false);
    else
        m_playing = false;
}

// Does nothing until showFirstFrame has left frame 0. A single-frame clip returns early, so it is
// not rebuilt on each tick. After the last frame the clip wraps to 1, except a level root with
// looping off, which stops where it is.
void MovieClip::advance() {
    if (!m_playing || removed() || m_currentFrame == 0) return;
    if (totalFrames() <= 1) return;
    if (m_currentFrame < totalFrames()) {
        stepTo(m_currentFrame + 1);
    } else if (isLevelRoot() && !PlayerImpl::of(player()).loop) {
        m_playing = false;
    } else {
        rebuildTo(1);
    }
}

void MovieClip::showFirstFrame() {
    if (m_currentFrame == 0) stepTo(1);
}

void MovieClip::enterFrameScripts(int frame) {
    PlayerImpl& impl = PlayerImpl::of(player());
    const FrameDefinition& def = m_definition->frames[frame - 1];
    if (!m_visited[frame - 1]) {
        // Set before the scripts run, so an init action that leads back to this frame does not
        // start them a second time.
        m_visited[frame - 1] = true;
        // Init actions run before anything of the frame is placed: they define the classes the
        // frame's clips are constructed with.
        MovieClip* levelRoot = root();
        for (const auto& init : def.initActions)
            impl.callScripts([&](ScriptHost& host) {
                host.runActions(levelRoot ? *levelRoot : *this, init.actions, ActionOrigin::Init);
            });
    }
    for (ActionBytes actions : def.actions)
        impl.queueActions(*this, actions, ActionOrigin::Frame);
}

void MovieClip::stepTo(int frame) {
    // The number changes first, so init actions and scripts run by the placements below already
    // see the new frame. Any of them may remove this clip, which is why the loop checks removed()
    // before each change.
    m_currentFrame = frame;
    enterFrameScripts(frame);
    // The frame's list may grow while it is applied (placements run scripts); index, not iterate.
    const auto& changes = m_definition->frames[frame - 1].changes;
    for (std::size_t i = 0; i < changes.size() && !removed(); ++i)
        applyChange(changes[i].placement, changes[i].remove, frame);
    markDirty();
}

// Works in three passes: fold the changes of frames 1 to the target into one placement per depth,
// drop or update the children already there, then create what is missing. A child that survives
// stays the same object, so a nested clip keeps its own playhead. Scripts of the frames passed
// over are not run, and objects that came and went in them are not created.
void MovieClip::rebuildTo(int frame) {
    struct State {
        Placement placement;
        // The frame that put the present object at this depth; it tells apart two placements of
        // one character. If character 5 is placed at 2, removed at 4 and placed again at 6, a jump
        // from 3 to 7 compares 6 with the child's 2 and replaces it.
        int placedAt = 0;
    };
    std::map<int, State> target;
    for (int f = 1; f <= frame; ++f) {
        for (const auto& change : m_definition->frames[f - 1].changes) {
            const Placement& p = change.placement;
            if (change.remove) {
                target.erase(p.depth);
                continue;
            }
            auto it = target.find(p.depth);
            // Without the move flag a change starts a fresh entry and drops what the depth had
            // gathered. If it names no character either, it is ignored, as in applyChange.
            if (!p.move) {
                if (p.characterId) target[p.depth] = {p, f};
                continue;
            }
            if (it == target.end()) {
                if (p.characterId) target[p.depth] = {p, f};
                continue;
            }
            Placement& merged = it->second.placement;
            // A move naming another character swaps it but keeps the matrix, color, name and clip
            // depth gathered so far, unless this change brings its own. The new placedAt makes the
            // live child count as a different object. A move naming the same character is a plain
            // update.
            if (p.characterId && p.characterId != merged.characterId) {
                merged.characterId = p.characterId;
                merged.clipActions = p.clipActions;
                it->second.placedAt = f;
            }
            if (p.matrix) merged.matrix = p.matrix;
            if (p.colorTransform) merged.colorTransform = p.colorTransform;
            if (p.ratio) merged.ratio = p.ratio;
            if (p.name) merged.name = p.name;
            if (p.clipDepth) merged.clipDepth = p.clipDepth;
        }
    }

    m_currentFrame = frame;
    enterFrameScripts(frame);

    // A copy, because removeChild edits m_childrenByDepth during the loop.
    const std::vector<DisplayObject*> current = m_childrenByDepth;
    for (DisplayObject* child : current) {
        if (child->m_placedAtFrame == 0) continue; // scripts' objects stay
        auto it = target.find(child->depth() - kTimelineDepthOffset);
        if (it == target.end() || it->second.placedAt != child->m_placedAtFrame ||
            it->second.placement.characterId.value_or(0) != child->characterId()) {
            removeChild(*child);
            continue;
        }
        // A field no change has set must go back to its default, since updatePlaced skips absent
        // ones. An object placed at 1 without a matrix and moved at 5 would otherwise keep the
        // matrix of 5 after a jump back to 2.
        Placement full = it->second.placement;
        if (!full.matrix) full.matrix = Matrix{};
        if (!full.colorTransform) full.colorTransform = ColorTransform{};
        updatePlaced(*child, full);
    }
    // Goes from the lowest depth up. A depth still held by a script's object is left to it.
    // Placing can run scripts that remove this clip, hence the check on each round.
    for (const auto& [depth, state] : target) {
        if (removed()) break;
        if (!childAtDepth(timelineDepth(depth))) placeNew(state.placement, state.placedAt);
    }
    markDirty();
}

// Handles on live children the cases rebuildTo folds in its table, so a change to the rules here
// has to be made there too, or stepping and jumping to a frame would give different results.
void MovieClip::applyChange(const Placement& placement, bool remove, int frame) {
    DisplayObject* existing = childAtDepth(timelineDepth(placement.depth));
    if (remove) {
        if (existing) removeChild(*existing);
        return;
    }
    if (!placement.move) {
        if (!placement.characterId) return;
        if (existing) removeChild(*existing);
        placeNew(placement, frame);
        return;
    }
    if (!existing) {
        // A move onto an empty depth places the character if the tag names one.
        if (placement.characterId) placeNew(placement, frame);
        return;
    }
    if (placement.characterId && *placement.characterId != existing->characterId()) {
        // What the tag leaves out is taken from the old object, and this must happen before
        // removeChild gives that object away.
        Placement replacement = placement;
        if (!replacement.matrix) replacement.matrix = existing->matrix();
        if (!replacement.colorTransform) replacement.colorTransform = existing->colorTransform();
        if (!replacement.name && !existing->name().empty()) replacement.name = existing->name();
        if (!replacement.clipDepth && existing->clipDepth())
            replacement.clipDepth = existing->clipDepth();
        removeChild(*existing);
        placeNew(replacement, frame);
        return;
    }
    updatePlaced(*existing, placement);
}

// Returns null when there is no library or character, when nesting is too deep or when
// createObject yields nothing. The fields are filled in before insertChild and objectPlaced, since
// placing can run scripts that would otherwise meet a half-set object.
DisplayObject* MovieClip::placeNew(const Placement& placement, int frame) {
    if (!m_library || !placement.characterId) return nullptr;
    PlayerImpl& impl = PlayerImpl::of(player());
    if (nestingDepth() >= kMaxNesting) return nullptr;
    std::unique_ptr<DisplayObject> object = impl.createObject(*m_library, *placement.characterId);
    if (!object) return nullptr;
    DisplayObject& placed = *object;
    if (placement.matrix) placed.m_matrix = *placement.matrix;
    if (placement.colorTransform) placed.m_colorTransform = *placement.colorTransform;
    if (placement.ratio) placed.m_ratio = *placement.ratio;
    if (placement.clipDepth) placed.m_clipDepth = *placement.clipDepth;
    // The counter belongs to the player, not the clip, so generated names do not restart in each
    // clip: with the counter at 4 the next is "instance5".
    if (placement.name)
        placed.m_name = *placement.name;
    else if (placed.kind() == ObjectKind::MovieClip || placed.kind() == ObjectKind::EditText ||
             placed.kind() == ObjectKind::Button)
        placed.m_name = "instance" + std::to_string(++impl.instanceCounter);
    placed.m_placedAtFrame = frame;
    if (m_library && isLevelRoot()) {
        // tabIndices is keyed by file depth, so the lookup uses the depth before the offset is
        // added.
        auto tab = m_library->tabIndices.find(placement.depth);
        if (tab != m_library->tabIndices.end()) placed.m_tabIndex = tab->second;
    }
    insertChild(std::move(object), timelineDepth(placement.depth));
    impl.objectPlaced(placed, placement.clipActions.empty() ? nullptr : &placement.clipActions);
    return &placed;
}

// Matrix and color stop following the timeline once their FromScript flag is set, while ratio and
// clip depth go on following it. Fields the placement leaves out stay as they are.
void MovieClip::updatePlaced(DisplayObject& object, const Placement& placement) {
    if (placement.matrix && !object.m_matrixFromScript) object.placeMatrix(*placement.matrix);
    if (placement.colorTransform && !object.m_colorFromScript)
        object.placeColorTransform(*placement.colorTransform);
    if (placement.ratio && *placement.ratio != object.m_ratio) {
        object.m_ratio = *placement.ratio;
        object.markDirty();
    }
    if (placement.clipDepth && *placement.clipDepth != object.m_clipDepth) {
        object.m_clipDepth = *placement.clipDepth;
        object.markDirty();
    }
}

// Counts the containers above this clip, so one without a container is at 0 and one with 64 above
// it can build no further children from the timeline.
int MovieClip::nestingDepth() const {
    int depth = 0;
    for (const DisplayObject* o = container(); o; o = o->container())
        ++depth;
    return depth;
}

// A binary search, valid only while m_childrenByDepth is sorted; code that rewrites m_depth has to
// call reorder() before the next lookup.
DisplayObject* MovieClip::childAtDepth(int depth) const {
    auto it = std::lower_bound(m_childrenByDepth.begin(), m_childrenByDepth.end(), depth,
                               [](const DisplayObject* o, int d) { return o->depth() < d; });
    return it != m_childrenByDepth.end() && (*it)->depth() == depth ? *it : nullptr;
}

// When several children share a name, the one at the lowest depth wins.
DisplayObject* MovieClip::childByName(std::string_view name, bool caseSensitive) const {
    for (DisplayObject* child : m_childrenByDepth)
        if (caseSensitive ? child->name() == name : base::equalsIgnoringCase(child->name(), name))
            return child;
    return nullptr;
}

// Starts from 0, so negative depths do not count: children at -5 and 3 give 4, and -5 alone gives
// 0.
int MovieClip::nextHighestDepth() const {
    int next = 0;
    for (const DisplayObject* child : m_childrenByDepth)
        next = std::max(next, child->depth() + 1);
    return next;
}

// Takes ownership and keeps one object per depth, removing an occupant first. The insertion point
// is searched only after that removal, which shifts positions.
void MovieClip::insertChild(std::unique_ptr<DisplayObject> child, int depth) {
    if (DisplayObject* existing = childAtDepth(depth)) removeChild(*existing);
    // Moves whenever the set or order of children changes, since either can alter what childByName
    // finds.
    ++PlayerImpl::of(player()).childNamesVersion;
    child->m_parent = this;
    child->m_depth = depth;
    DisplayObject* raw = child.get();
    m_owned.push_back(std::move(child));
    auto it = std::lower_bound(m_childrenByDepth.begin(), m_childrenByDepth.end(), depth,
                               [](const DisplayObject* o, int d) { return o->depth() < d; });
    m_childrenByDepth.insert(it, raw);
    if (raw->visible()) raw->markDirty();
}

// Detaches the child without telling the player and hands ownership to the caller, or returns null
// if this clip does not own it. The child's m_parent is left as it was.
std::unique_ptr<DisplayObject> MovieClip::takeChild(DisplayObject& child) {
    std::erase(m_childrenByDepth, &child);
    auto it = std::find_if(m_owned.begin(), m_owned.end(),
                           [&](const auto& owned) { return owned.get() == &child; });
    if (it == m_owned.end()) return nullptr;
    std::unique_ptr<DisplayObject> taken = std::move(*it);
    m_owned.erase(it);
    ++PlayerImpl::of(player()).childNamesVersion;
    // The child is still alive here because `taken` holds it.
    if (child.visible()) markDirty();
    return taken;
}

// Does not destroy the object itself: ownership passes to the player's objectRemoved.
void MovieClip::removeChild(DisplayObject& child) {
    if (auto taken = takeChild(child)) PlayerImpl::of(player()).objectRemoved(std::move(taken));
}

void MovieClip::reorder() {
    ++PlayerImpl::of(player()).childNamesVersion;
    std::stable_sort(
        m_childrenByDepth.begin(), m_childrenByDepth.end(),
        [](const DisplayObject* a, const DisplayObject* b) { return a->depth() < b->depth(); });
    markDirty();
}

MovieClip* MovieClip::attachMovie(std::string_view exportName, std::string newName, int depth) {
    if (!m_library || !acceptableScriptDepth(depth) || nestingDepth() >= kMaxNesting)
        return nullptr;
    auto id = m_library->exported(exportName);
    // Exports that are not sprites are refused; the static_cast below rests on this check.
    if (!id || !m_library->find<SpriteDefinition>(*id)) return nullptr;
    PlayerImpl& impl = PlayerImpl::of(player());
    std::unique_ptr<DisplayObject> object = impl.createObject(*m_library, *id);
    if (!object) return nullptr;
    auto* clip = static_cast<MovieClip*>(object.get());
    clip->m_name = std::move(newName);
    insertChild(std::move(object), depth);
    impl.objectPlaced(*clip, nullptr);
    return clip;
}

MovieClip* MovieClip::createEmptyMovieClip(std::string newName, int depth) {
    if (!acceptableScriptDepth(depth) || nestingDepth() >= kMaxNesting) return nullptr;
    auto clip = std::make_unique<MovieClip>(player(), 0, emptySprite());
    // The clip is made without createObject, so library and level are copied by hand. Without a
    // library, attachMovie on the new clip would return null.
    clip->m_library = m_library;
    clip->m_level = m_level;
    clip->m_name = std::move(newName);
    MovieClip* raw = clip.get();
    insertChild(std::move(clip), depth);
    PlayerImpl::of(player()).objectPlaced(*raw, nullptr);
    return raw;
}

// The copy goes into the same parent, so a clip without one cannot be duplicated. Its content is
// built anew from the character, or starts empty if there is none; drawings and children added by
// scripts are not carried over.
MovieClip* MovieClip::duplicate(std::string newName, int depth) {
    MovieClip* into = parent();
    if (!into || !acceptableScriptDepth(depth)) return nullptr;
    PlayerImpl& impl = PlayerImpl::of(player());
    std::unique_ptr<DisplayObject> object;
    if (characterId() != 0 && m_library) object = impl.createObject(*m_library, characterId());
    if (!object || object->kind() != ObjectKind::MovieClip) {
        auto empty = std::make_unique<MovieClip>(player(), 0, emptySprite());
        empty->m_library = m_library;
        object = std::move(empty);
    }
    auto* copy = static_cast<MovieClip*>(object.get());
    copy->m_name = std::move(newName);
    copy->m_matrix = matrix();
    copy->m_colorTransform = colorTransform();
    copy->m_visible = visible();
    // Makes updatePlaced leave the copied matrix and color alone.
    copy->m_matrixFromScript = copy->m_colorFromScript = true;
    copy->m_clipActions = m_clipActions;
    into->insertChild(std::move(object), depth);
    impl.objectPlaced(*copy, m_clipActions);
    return copy;
}

EditText* MovieClip::createTextField(std::string newName, int depth, double x, double y,
                                     double width, double height) {
    if (!acceptableScriptDepth(depth)) return nullptr;
    // Works in pixels, before the scaling to twips: NaN and infinities become 0 and the rest is
    // held within a million either way. A width of 2e6 becomes 1e6, and -5 ends as 0 through the
    // max below.
    auto clean = [](double v) { return std::isfinite(v) ? std::clamp(v, -1e6, 1e6) : 0.0; };
    auto field = std::make_unique<EditText>(player(),
                                            Rect{0, 0, std::max(0.0, clean(width)) * kTwipsPerPixel,
                                                 std::max(0.0, clean(height)) * kTwipsPerPixel});
    field->m_name = std::move(newName);
    field->m_matrix.tx = clean(x) * kTwipsPerPixel;
    field->m_matrix.ty = clean(y) * kTwipsPerPixel;
    EditText* raw = field.get();
    insertChild(std::move(field), depth);
    PlayerImpl::of(player()).objectPlaced(*raw, nullptr);
    return raw;
}

void MovieClip::removeFromParent() {
    removeFromParent(*this);
}

// An object at a negative depth stays where it is; swapDepths to 0 or above makes it removable.
void MovieClip::removeFromParent(DisplayObject& object) {
    MovieClip* from = object.parent();
    if (!from || object.depth() < 0 || object.removed()) return;
    from->removeChild(object);
}

void MovieClip::swapDepths(int depth) {
    swapDepths(*this, depth);
}

// If the depth is taken, the two trade places: moving 3 to 10 sends the object at 10 to 3. Both
// get m_placedAtFrame 0, so rebuildTo then treats them as scripts' objects and keeps them. Depths
// are written directly, so reorder() must follow.
void MovieClip::swapDepths(DisplayObject& object, int depth) {
    MovieClip* in = object.parent();
    if (!in || !acceptableScriptDepth(depth) || depth == object.depth()) return;
    if (DisplayObject* other = in->childAtDepth(depth)) {
        other->m_depth = object.depth();
        other->m_placedAtFrame = 0;
    }
    object.m_depth = depth;
    object.m_placedAtFrame = 0;
    in->reorder();
}

Graphics& MovieClip::graphics() {
    // Created on first use. The callback captures the clip's address, so the Graphics must not
    // outlive the clip.
    if (!m_graphics) m_graphics = std::make_unique<Graphics>([this] { markDirty(); });
    return *m_graphics;
}

// The view points into the library's map, so it is valid only as long as the library is.
std::string_view MovieClip::exportName() const {
    if (!m_library || characterId() == 0) return {};
    auto it = m_library->exportNames.find(characterId());
    return it == m_library->exportNames.end() ? std::string_view{} : std::string_view(it->second);
}

// Each child's box is mapped through its matrix into this clip's space before it is joined. Hidden
// children and masks count too.
Rect MovieClip::localBounds() const {
    Rect bounds;
    if (m_graphics) bounds = m_graphics->shape().bounds;
    for (const DisplayObject* child : m_childrenByDepth)
        bounds = bounds.united(child->matrix().map(child->localBounds()));
    return bounds;
}

bool MovieClip::hitTestLocal(Point local) const {
    if (m_graphics && shapeContains(m_graphics->shape(), local)) return true;
    // A mask lets its masked depths hit only where the mask itself is hit.
    int maskedUpTo = std::numeric_limits<int>::min();
    bool maskHit = false;
    for (const DisplayObject* child : m_childrenByDepth) {
        Matrix inverse;
        const bool invertible = child->matrix().invert(inverse);
        if (child->clipDepth() > 0) {
            // A clip depth is a file depth, so it is shifted before it is compared. A mask at file
            // depth 3 with clip depth 7 governs children through 7, and 8 is tested freely. The
            // next mask replaces this range.
            maskedUpTo = child->clipDepth() + kTimelineDepthOffset;
            maskHit = invertible && child->hitTestLocal(inverse.map(local));
            continue;
        }
        // A matrix without an inverse cannot bring the point into the child's space, so that child
        // is never hit. A child that serves as another object's mask is skipped as well.
        if (!child->visible() || !invertible || child->maskedObject()) continue;
        if (child->depth() <= maskedUpTo && !maskHit) continue;
        // maskCovers gets the point in world space, unlike hitTestLocal, which takes it in the
        // child's own space.
        if (child->mask() && !child->mask()->maskCovers(worldMatrix().map(local))) continue;
        if (child->hitTestLocal(inverse.map(local))) return true;
    }
    return false;
}

} // namespace display
