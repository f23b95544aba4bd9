#pragma once
// A button character: the records of its current state shown as children, the hit state used
// for the mouse, and the actions its state changes trigger.

#include "engine/display/characters.h"
#include "engine/display/display_object.h"

#include <memory>
#include <vector>

namespace display {

enum class ButtonState { Up, Over, Down };

class Button final : public DisplayObject {
public:
    Button(Player& player, std::uint16_t characterId,
           std::shared_ptr<const ButtonDefinition> definition);
    ~Button() override;

    ButtonState state() const { return m_state; }
    // Shows the records of another state; the input code calls this as the mouse moves.
    void setState(ButtonState state);
    const ButtonDefinition& definition() const { return *m_definition; }
    // The objects of the current state, by depth.
    const std::vector<DisplayObject*>& children() const { return m_childrenByDepth; }

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool useHandCursor() const { return m_useHandCursor; }
    void setUseHandCursor(bool use) { m_useHandCursor = use; }
    bool trackAsMenu() const { return m_trackAsMenu; }
    void setTrackAsMenu(bool track) { m_trackAsMenu = track; }

    Rect localBounds() const override;

protected:
    // Hits use the hit-state records, which are never drawn.
    bool hitTestLocal(Point local) const override;

private:
    friend class PlayerImpl;
    void rebuildChildren();
    std::unique_ptr<DisplayObject> buildPart(const ButtonRecord& record);

    const struct Library* m_library = nullptr;
    std::shared_ptr<const ButtonDefinition> m_definition;
    ButtonState m_state = ButtonState::Up;
    bool m_enabled = true;
    bool m_useHandCursor = true;
    bool m_trackAsMenu = false;
    std::vector<std::unique_ptr<DisplayObject>> m_owned;
    std::vector<DisplayObject*> m_childrenByDepth;
    std::vector<std::unique_ptr<DisplayObject>> m_hitObjects;
};

} // namespace display
