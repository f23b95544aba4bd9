#pragma once
// The player's input model: what lies under the mouse, button states, the keyboard focus and tab
// order, text editing with selection and clipboard, dragging, and the cursor. The player owns one
// (Player::input()); its window feeds it events in stage pixels, and it changes display objects
// and queues the scripts' events through the player.

#include "engine/display/geometry.h"
#include "engine/display/input.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace display {

class DisplayObject;
class EditText;
class PlayerImpl;
enum class ObjectEvent;

class InputModel final : public WindowInput {
public:
    explicit InputModel(PlayerImpl& player)
        : m_player(player) {}
    InputModel(const InputModel&) = delete;
    InputModel& operator=(const InputModel&) = delete;

    // --- what the window feeds in ---
    void mouseMove(Point stagePixels) override;
    void mouseDown(Point stagePixels) override;
    void mouseUp(Point stagePixels) override;
    void mouseLeave() override;
    void mouseWheel(int steps) override;
    void keyDown(const KeyEvent& event) override;
    void keyUp(const KeyEvent& event) override;
    void textInput(std::string_view utf8) override;
    bool focusIn(FocusEntry entry) override;
    void focusOut() override;
    bool tabFocus(bool backwards) override;
    std::string copySelection() const override;
    std::string cutSelection() override;
    void paste(std::string_view utf8) override;
    void selectAll() override;
    Cursor cursor() const override;

    Point mousePosition() const; // stage pixels
    bool mouseButtonDown() const { return m_mouseIsDown; }
    // The object under the mouse that acts as a button, if any.
    DisplayObject* hoveredButton() const { return m_hovered; }

    // Keyboard focus: a text field, a button, or a clip that acts as one.
    DisplayObject* focus() const { return m_focus; }
    // Returns false, and leaves the focus, when the object cannot take it.
    bool setFocus(DisplayObject* object);
    // The yellow focus rectangle is shown for buttons and clips focused by the keyboard while
    // `_focusrect` allows it.
    bool focusRectVisible() const;
    bool focusRectEnabled() const { return m_focusRectEnabled; }
    void setFocusRectEnabled(bool enabled);

    // Dragging (startDrag / stopDrag); the constraint is in the parent's pixels.
    void startDrag(DisplayObject& object, bool lockCenter, std::optional<Rect> constraint);
    void stopDrag();
    DisplayObject* draggedObject() const { return m_dragged; }
    // The object under the dragged one when it was dropped (`_droptarget`), else null.
    DisplayObject* dropTarget() const { return m_dropTarget; }

    // Whether the object can hold the keyboard focus now, and whether it acts as a button.
    bool canTakeFocus(const DisplayObject& object) const;
    bool actsAsButton(const DisplayObject& object) const;
    // Presses and releases a button as the keyboard does (accessibility's default action); false
    // when the object is no button now.
    bool press(DisplayObject& object);

    // The topmost visible object at a stage point (twips), masks respected; null if none.
    DisplayObject* objectAt(Point stageTwips) const;

    // The object left the display: no input state may point at it any more. A focused object
    // loses the focus, and the scripts hear of it.
    void forget(DisplayObject& object);

private:
    DisplayObject* buttonAt(Point stageTwips) const;
    void updateHover();
    void pressAndRelease(DisplayObject& target);
    void buttonTransition(DisplayObject& object, std::uint16_t condition, ObjectEvent event,
                          std::uint32_t clipEvent);
    std::vector<DisplayObject*> tabOrder() const;
    void changeFocus(DisplayObject* object, bool byKeyboard);
    EditText* focusedField() const;
    // A field's text changed by typing: scripts hear onChanged, and a bound variable follows.
    void textChanged(EditText& field);

    PlayerImpl& m_player;
    Point m_mouse; // stage twips
    bool m_mouseIsDown = false;
    bool m_mouseInside = false;
    DisplayObject* m_hovered = nullptr; // button or button-like clip under the mouse
    DisplayObject* m_pressed = nullptr; // where the current press started
    DisplayObject* m_focus = nullptr;
    bool m_focusByKeyboard = false;
    bool m_focusRectEnabled = true;
    bool m_playerHasFocus = false;
    DisplayObject* m_focusPutAside = nullptr; // while the window is without the keyboard
    DisplayObject* m_dragged = nullptr;
    Point m_dragOffset;
    std::optional<Rect> m_dragConstraint;
    DisplayObject* m_dropTarget = nullptr;
    EditText* m_selectingField = nullptr; // a mouse selection in progress
};

} // namespace display
