/*
 * Shows a button's current state by building objects from the definition's records whose state
 * mask matches, and answers mouse hits from a separate set. A state change hands the old parts to
 * the player, builds new ones and sorts them by depth. The hit parts are kept across states, so
 * the sensitive area does not depend on what is drawn.
 */
#include "engine/display/button.h"

#include "engine/display/library.h"
#include "engine/display/player_impl.h"

#include <algorithm>

namespace display {

namespace {
std::uint8_t maskOf(ButtonState state) {
    switch (state) {
    case ButtonState::Over:
        return kButtonOver;
    case ButtonState::Down:
        return kButtonDown;
    case ButtonState::Up:
        break;
    }
    return kButtonUp;
}
} // namespace

// The definition must not be null. The menu flag is copied so that a change affects this button
// and not the shared definition.
Button::Button(Player& player, std::uint16_t characterId,
               std::shared_ptr<const ButtonDefinition> definition)
    : DisplayObject(ObjectKind::Button, player, characterId)
    , m_definition(std::move(definition))
    , m_trackAsMenu(m_definition->trackAsMenu) {}

Button::~Button() = default;

std::unique_ptr<DisplayObject> Button::buildPart(const ButtonRecord& record) {
    if (!m_library) return nullptr;
    // A button among its own parts would build itself forever.
    if (record.characterId == characterId()) return nullptr;
    auto part = PlayerImpl::of(player()).createObject(*m_library, record.characterId);
    if (!part) return nullptr;
    part->m_parent = this;
    part->m_depth = record.depth;
    part->m_matrix = record.matrix;
    part->m_colorTransform = record.colorTransform;
    return part;
}

void Button::setState(ButtonState state) {
    // The state starts as Up, so asking for Up the first time must still build; the empty list
    // tells that case apart.
    if (state == m_state && !m_childrenByDepth.empty()) return;
    m_state = state;
    rebuildChildren();
}

void Button::rebuildChildren() {
    PlayerImpl& impl = PlayerImpl::of(player());
    // The raw pointers go before their owners, so the child list never names a part already handed
    // over.
    m_childrenByDepth.clear();
    for (auto& part : m_owned)
        impl.objectRemoved(std::move(part));
    m_owned.clear();
    const std::uint8_t mask = maskOf(m_state);
    for (const ButtonRecord& record : m_definition->records) {
        if (!(record.states & mask)) continue;
        if (auto part = buildPart(record)) {
            m_childrenByDepth.push_back(part.get());
            m_owned.push_back(std::move(part));
        }
    }
    // Stable, so parts at the same depth keep the order of their records.
    std::stable_sort(
        m_childrenByDepth.begin(), m_childrenByDepth.end(),
        [](const DisplayObject* a, const DisplayObject* b) { return a->depth() < b->depth(); });
    // Clips among the parts are clips like placed ones: scripts see them, and they show their
    // first frame.
    for (DisplayObject* part : m_childrenByDepth)
        if (part->kind() == ObjectKind::MovieClip) impl.objectPlaced(*part, nullptr);
    // Built once, and tried again on a later rebuild when no part could be made.
    if (m_hitObjects.empty()) {
        for (const ButtonRecord& record : m_definition->records) {
            if (!(record.states & kButtonHit)) continue;
            if (auto part = buildPart(record)) {
                // The hit area is geometry only: never drawn, never told to scripts.
                if (part->kind() == ObjectKind::MovieClip)
                    static_cast<MovieClip*>(part.get())->showFirstFrame();
                m_hitObjects.push_back(std::move(part));
            }
        }
    }
    markDirty();
}

Rect Button::localBounds() const {
    Rect bounds;
    for (const DisplayObject* child : m_childrenByDepth)
        bounds = bounds.united(child->matrix().map(child->localBounds()));
    return bounds;
}

bool Button::hitTestLocal(Point local) const {
    for (const auto& part : m_hitObjects) {
        Matrix inverse;
        // A part whose matrix cannot be inverted, such as one scaled to zero, is skipped.
        if (part->matrix().invert(inverse) && part->hitTestLocal(inverse.map(local))) return true;
    }
    return false;
}

} // namespace display
