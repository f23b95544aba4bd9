// The input model: hit tests, button states, focus and tab order, and text editing as the
// player's window feeds mouse and keyboard events in.

#include "engine/display/button.h"
#include "engine/display/edit_text.h"
#include "engine/display/movie_clip.h"
#include "engine/display/player.h"
#include "engine/display/player_impl.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace display {

namespace {

// Non-finite coordinates become 0 and the others are limited to 1e7 pixels, so that later matrix
// work stays finite. The point 10, 2.5 becomes 200, 50.
Point toTwips(Point pixels) {
    auto clean = [](double v) { return std::isfinite(v) ? std::clamp(v, -1e7, 1e7) : 0.0; };
    return {clean(pixels.x) * kTwipsPerPixel, clean(pixels.y) * kTwipsPerPixel};
}

// Visits a clip before the clips inside it, whether they are visible or not. The child lists are
// iterated directly, so visit must not add or remove children; the callers here just queue events.
template <class F> void forEachClip(MovieClip& clip, F&& visit) {
    visit(clip);
    for (DisplayObject* child : clip.children())
        if (child->kind() == ObjectKind::MovieClip)
            forEachClip(static_cast<MovieClip&>(*child), visit);
}

// Button key codes (DefineButton2 CondKeyPress) from a key event.
int buttonKeyCode(const KeyEvent& e) {
    switch (e.code) {
    case key::kLeft:
        return 1;
    case key::kRight:
        return 2;
    case key::kHome:
        return 3;
    case key::kEnd:
        return 4;
    case key::kInsert:
        return 5;
    case key::kDelete:
        return 6;
    case key::kBackspace:
        return 8;
    case key::kEnter:
        return 13;
    case key::kUp:
        return 14;
    case key::kDown:
        return 15;
    case key::kPageUp:
        return 16;
    case key::kPageDown:
        return 17;
    case key::kTab:
        return 18;
    case key::kEscape:
        return 19;
    default:
        break;
    }
    // Printable ASCII stands for itself, so the letter A gives 65. The result 0 means that no
    // button condition can match, and keyDown then skips its search.
    return e.character >= 32 && e.character <= 126 ? int(e.character) : 0;
}

} // namespace

// Decides whether an object takes part in roll-over and press handling. A button needs only to be
// enabled. A clip must be enabled and also react to a press, release, roll or drag event, either
// in its own clip actions or through the script host; mouse move and key events do not make it a
// button.
bool PlayerImpl::actsAsButton(const DisplayObject& object) const {
    if (object.kind() == ObjectKind::Button) return static_cast<const Button&>(object).enabled();
    if (object.kind() != ObjectKind::MovieClip) return false;
    const auto& clip = static_cast<const MovieClip&>(object);
    if (!clip.enabled()) return false;
    if (clip.m_clipActions)
        for (const ClipAction& action : *clip.m_clipActions)
            if (action.events & (kClipPress | kClipRelease | kClipReleaseOutside | kClipRollOver |
                                 kClipRollOut | kClipDragOver | kClipDragOut))
                return true;
    return scriptHost && scriptHost->handlesButtonEvents(object);
}

namespace {

// The topmost object under `p` that `accept` takes, searching the children of `clip` from the
// front; masks hide what they do not cover.
DisplayObject* topmostIn(const MovieClip& clip, Point p,
                         const std::function<bool(const DisplayObject&)>& accept,
                         bool descendIntoAccepted) {
    // Children are expected in ascending depth: the reverse walk meets the front one first, and
    // the mask loop below stops at the first sibling that is not behind the child.
    const auto& children = clip.children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        DisplayObject* child = *it;
        // A mask is not a target itself; it only limits the siblings above it.
        if (!child->visible() || child->clipDepth() > 0) continue;
        // A masked child counts only where its mask is.
        const DisplayObject* mask = nullptr;
        // When several masks cover the child's depth, the last one found, which is the nearest
        // below the child, decides. The offset brings the clip depth onto the scale that depth()
        // uses.
        for (auto m = children.begin(); m != children.end() && (*m)->depth() < child->depth(); ++m)
            if ((*m)->clipDepth() > 0 &&
                child->depth() <= (*m)->clipDepth() + MovieClip::kTimelineDepthOffset)
                mask = *m;
        if (mask && !mask->hitTest(p, true)) continue;
        // A clip with a hit area is tested by the shape of that other object, yet the clip itself
        // is returned.
        if (accept(*child)) {
            const DisplayObject* area = child;
            if (child->kind() == ObjectKind::MovieClip && static_cast<MovieClip*>(child)->hitArea())
                area = static_cast<MovieClip*>(child)->hitArea();
            if (area->hitTest(p, true)) return child;
            // Without descending, an accepted clip that was missed hides its contents from the
            // search as well. An object that accept refuses does not block what lies behind it.
            if (!descendIntoAccepted) continue;
        }
        if (child->kind() == ObjectKind::MovieClip)
            if (DisplayObject* found =
                    topmostIn(static_cast<MovieClip&>(*child), p, accept, descendIntoAccepted))
                return found;
    }
    return nullptr;
}

} // namespace

// Takes stage twips and searches the levels from the last one down. Text fields that can be edited
// or selected are returned too, since they cover the buttons behind them; callers that want
// buttons alone must check the kind.
DisplayObject* PlayerImpl::buttonAt(Point p) const {
    for (auto it = levels.rbegin(); it != levels.rend(); ++it) {
        if (!it->second.root || !it->second.root->visible()) continue;
        auto accept = [this](const DisplayObject& o) {
            if (actsAsButton(o)) return true;
            if (o.kind() == ObjectKind::EditText) {
                const auto& field = static_cast<const EditText&>(o);
                return field.editable() || field.selectable();
            }
            return false;
        };
        if (DisplayObject* found = topmostIn(*it->second.root, p, accept, false)) return found;
    }
    return nullptr;
}

// Reports one change of button state in the form the object understands. A button matches
// condition against its action records and gets event; a clip gets clipEvent together with event.
// The work is queued here, so callers set hovered and pressed before or around this call and
// settle afterwards.
void PlayerImpl::buttonTransition(DisplayObject& object, std::uint16_t condition, ObjectEvent event,
                                  std::uint32_t clipEvent) {
    if (object.kind() == ObjectKind::Button) {
        auto& button = static_cast<Button&>(object);
        // A button's actions are queued for its parent clip, so without a parent there is nowhere
        // to run them, but the event is still queued.
        if (MovieClip* parent = button.parent())
            for (const ButtonAction& action : button.definition().actions)
                if (action.conditions & condition)
                    queueActions(*parent, action.actions, ActionOrigin::Button);
        queueEvent(object, event);
    } else {
        queueClipEvent(object, clipEvent, event);
    }
}

namespace {
// Clips and null are accepted and ignored, as only buttons have a state to show.
void showState(DisplayObject* object, ButtonState state) {
    if (object && object->kind() == ObjectKind::Button)
        static_cast<Button*>(object)->setState(state);
}
} // namespace

// Brings hovered in line with the mouse and sends the matching transition. With nothing pressed,
// moving from A to B sends a roll-out to A and then a roll-over to B. While something is pressed,
// only that object gets events, as drag-out and drag-over, and others under the mouse are not
// told.
void PlayerImpl::updateHover(bool) {
    DisplayObject* under = mouseInside ? buttonAt(mouse) : nullptr;
    // The field still counts as what is under the mouse, so a button behind it is not hovered
    // either.
    if (under && !actsAsButton(*under)) under = nullptr; // text fields take no roll-overs
    if (!pressed) {
        if (under == hovered) return;
        if (DisplayObject* old = hovered) {
            // The old object is let go before its roll-out is sent, so no state in between names
            // two hovered objects.
            hovered = nullptr;
            showState(old, ButtonState::Up);
            buttonTransition(*old, 0x0002 /* OverUpToIdle */, ObjectEvent::RollOut, kClipRollOut);
        }
        hovered = under;
        if (under) {
            showState(under, ButtonState::Over);
            buttonTransition(*under, 0x0001 /* IdleToOverUp */, ObjectEvent::RollOver,
                             kClipRollOver);
        }
        return;
    }
    // During a press, hovered serves as a flag: it equals pressed while the mouse is over that
    // object and is null after a drag-out. mouseUp reads it to choose between release and release
    // outside.
    const bool overPressed = under == pressed;
    const bool wasOver = hovered == pressed;
    if (overPressed && !wasOver) {
        hovered = pressed;
        showState(pressed, ButtonState::Down);
        buttonTransition(*pressed, 0x0020 /* OutDownToOverDown */, ObjectEvent::DragOver,
                         kClipDragOver);
    } else if (!overPressed && wasOver) {
        hovered = nullptr;
        // Dragged out but still held, the button shows its over state; it goes to up only if the
        // mouse is released outside.
        showState(pressed, ButtonState::Over);
        buttonTransition(*pressed, 0x0010 /* OverDownToOutDown */, ObjectEvent::DragOut,
                         kClipDragOut);
    }
}

// Gives null both when nothing has the focus and when a button or clip has it, so callers need
// just one test.
EditText* PlayerImpl::focusedField() const {
    return focus && focus->kind() == ObjectKind::EditText ? static_cast<EditText*>(focus) : nullptr;
}

// Used when focus is set directly, not when tabbing. For text fields, being editable or selectable
// settles it and tabEnabled is not consulted.
bool PlayerImpl::canTakeFocus(const DisplayObject& object) const {
    if (object.removed() || !object.visibleOnStage()) return false;
    if (object.kind() == ObjectKind::EditText) {
        const auto& field = static_cast<const EditText&>(object);
        return field.editable() || field.selectable();
    }
    // A tabEnabled that is unset or false refuses nothing here; the tests below may still allow
    // the focus.
    if (object.tabEnabled().value_or(false)) return true;
    if (object.kind() == ObjectKind::MovieClip &&
        static_cast<const MovieClip&>(object).focusEnabled())
        return true;
    return actsAsButton(object);
}

// Gathers the objects Tab can reach across the levels and sorts them. The list is built anew on
// each call, so it reflects the current visibility, positions and tab settings.
std::vector<DisplayObject*> PlayerImpl::tabOrder() const {
    std::vector<DisplayObject*> candidates;
    std::function<void(MovieClip&)> collect = [&](MovieClip& clip) {
        for (DisplayObject* child : clip.children()) {
            // An invisible clip also hides everything inside it, because the walk does not enter
            // it.
            if (!child->visible()) continue;
            bool tabbable = false;
            if (child->kind() == ObjectKind::EditText)
                tabbable = static_cast<EditText*>(child)->editable();
            else
                tabbable = actsAsButton(*child) || (child->kind() == ObjectKind::MovieClip &&
                                                    static_cast<MovieClip*>(child)->focusEnabled());
            // An explicit tabEnabled wins in both directions over the default worked out above. It
            // concerns this object only: the children of an excluded clip are still collected.
            if (child->tabEnabled()) tabbable = *child->tabEnabled();
            if (tabbable) candidates.push_back(child);
            if (child->kind() == ObjectKind::MovieClip) collect(static_cast<MovieClip&>(*child));
        }
    };
    for (auto& [number, level] : levels)
        if (level.root && level.root->visible()) collect(*level.root);
    // Objects with a tabIndex come first in its order; the rest by position, top to bottom and
    // then left to right.
    std::stable_sort(candidates.begin(), candidates.end(), [](DisplayObject* a, DisplayObject* b) {
        // With tab indexes 5, none and 2, the order becomes 2, 5, none. Equal indexes keep the
        // order of collection, because the sort is stable.
        const auto ia = a->tabIndex(), ib = b->tabIndex();
        if (ia.has_value() != ib.has_value()) return ia.has_value();
        if (ia) return *ia < *ib;
        const Rect ra = a->boundsIn(nullptr), rb = b->boundsIn(nullptr);
        if (std::abs(ra.yMin - rb.yMin) > 0.5) return ra.yMin < rb.yMin;
        return ra.xMin < rb.xMin;
    });
    return candidates;
}

// Moves the focus, keeps the text caret in step and tells the script host. Queuing and settling
// are left to the caller.
void PlayerImpl::changeFocus(DisplayObject* object, bool byKeyboard) {
    if (object == focus) {
        // Focusing the same object again can still change how the focus was gained, which decides
        // whether the focus rectangle shows, so a redraw may be needed. The host is not told, as
        // the focus has not moved.
        if (focusByKeyboard != byKeyboard) dirty = true;
        focusByKeyboard = byKeyboard;
        return;
    }
    DisplayObject* old = focus;
    // focusedField() reads focus, so the old field's caret must be hidden before the assignment
    // and the new one's shown after it.
    if (EditText* field = focusedField()) field->setCaretVisible(false);
    focus = object;
    focusByKeyboard = byKeyboard;
    // The caret shows only while the player itself has the focus; otherwise focusIn() turns it on
    // later.
    if (EditText* field = focusedField()) field->setCaretVisible(playerHasFocus);
    dirty = true;
    if (scriptHost) {
        // The host is called last, when focus already names the new object. The counter is raised
        // for the length of the call and must come back down by the same amount.
        ++scriptNesting;
        scriptHost->focusChanged(old, object);
        --scriptNesting;
    }
}

// --- Player's input entry points --------------------------------------------------------------

void Player::mouseMove(Point stagePixels) {
    // The new position is stored first, because dragging, selecting and hit testing below all read
    // it from impl.
    PlayerImpl& impl = *m_impl;
    impl.mouse = toTwips(stagePixels);
    impl.mouseInside = true;
    // The drag comes before updateHover, so that the hit test sees the object where it now is.
    if (impl.dragged) {
        DisplayObject& dragged = *impl.dragged;
        Matrix toParent;
        bool ok = true;
        // Object positions are relative to the container, so the mouse is mapped into its space.
        // Without a container the identity matrix serves; if the container's matrix cannot be
        // inverted, the object stays put for this move.
        if (DisplayObject* container = dragged.container())
            ok = container->worldMatrix().invert(toParent);
        if (ok) {
            Point local = toParent.map(impl.mouse);
            // Twips become pixels and the grab offset from startDrag is added: a local mouse at
            // 2000 twips with an offset of -5 puts x at 95.
            double x = local.x / kTwipsPerPixel + impl.dragOffset.x;
            double y = local.y / kTwipsPerPixel + impl.dragOffset.y;
            if (impl.dragConstraint) {
                const Rect& c = *impl.dragConstraint;
                // std::clamp needs its lower bound first, and a constraint may come with its edges
                // swapped, so each pair is put in order.
                x = std::clamp(x, std::min(c.xMin, c.xMax), std::max(c.xMin, c.xMax));
                y = std::clamp(y, std::min(c.yMin, c.yMax), std::max(c.yMin, c.yMax));
            }
            dragged.setX(x);
            dragged.setY(y);
        }
    }
    if (EditText* field = impl.selectingField) {
        Matrix inverse;
        if (field->worldMatrix().invert(inverse)) {
            // The end of the selection that is not the caret stays fixed. With 3 to 8 selected and
            // the caret at 3, the anchor is 8, and the selection now runs from 8 to the mouse.
            const int anchor = field->selectionBegin() == field->caretIndex()
                                   ? field->selectionEnd()
                                   : field->selectionBegin();
            field->setSelection(anchor, field->indexAtPoint(inverse.map(impl.mouse)));
        }
    }
    impl.updateHover(true);
    // The clip event goes to the clips of all levels, wherever the mouse is, unlike the roll and
    // drag events above.
    for (MovieClip* root : levels())
        forEachClip(*root, [&](MovieClip& clip) {
            impl.queueClipEvent(clip, kClipMouseMove, ObjectEvent::MouseMove);
        });
    if (impl.scriptHost) {
        ++impl.scriptNesting;
        impl.scriptHost->broadcast(BroadcastEvent::MouseMove, 0);
        --impl.scriptNesting;
    }
    // settle comes last, once the events are queued and the host has been told.
    impl.settle();
}

void Player::mouseDown(Point stagePixels) {
    // A press goes one of three ways: into a text field, onto a button, or onto nothing. The
    // general mouse-down event and the broadcast follow in all three cases.
    PlayerImpl& impl = *m_impl;
    impl.mouse = toTwips(stagePixels);
    impl.mouseInside = true;
    impl.mouseIsDown = true;
    DisplayObject* under = impl.buttonAt(impl.mouse);
    if (under && under->kind() == ObjectKind::EditText) {
        auto* field = static_cast<EditText*>(under);
        impl.changeFocus(field, false);
        Matrix inverse;
        if (field->worldMatrix().invert(inverse)) {
            const int index = field->indexAtPoint(inverse.map(impl.mouse));
            // An empty selection at the click places the caret and gives mouseMove the anchor from
            // which dragging selects.
            field->setSelection(index, index);
        }
        // A field that is editable but not selectable gets the caret, but dragging then selects
        // nothing.
        impl.selectingField = field->selectable() ? field : nullptr;
    } else {
        // A press anywhere else takes the focus away from a text field.
        if (impl.focusedField()) impl.changeFocus(nullptr, false);
        if (under) {
            // Both are set, so that updateHover starts from "pressed and over it" and can
            // recognise the first move out as a drag-out.
            impl.pressed = under;
            impl.hovered = under;
            showState(under, ButtonState::Down);
            impl.buttonTransition(*under, 0x0004 /* OverUpToOverDown */, ObjectEvent::Press,
                                  kClipPress);
        }
    }
    for (MovieClip* root : levels())
        forEachClip(*root, [&](MovieClip& clip) {
            impl.queueClipEvent(clip, kClipMouseDown, ObjectEvent::MouseDown);
        });
    if (impl.scriptHost) {
        ++impl.scriptNesting;
        impl.scriptHost->broadcast(BroadcastEvent::MouseDown, 0);
        --impl.scriptNesting;
    }
    impl.settle();
}

void Player::mouseUp(Point stagePixels) {
    // Ends a press and a text selection, but not a drag: the dragged object follows the mouse
    // until stopDrag.
    PlayerImpl& impl = *m_impl;
    impl.mouse = toTwips(stagePixels);
    impl.mouseIsDown = false;
    impl.selectingField = nullptr;
    if (DisplayObject* pressed = impl.pressed) {
        // Cleared before updateHover runs below, which would otherwise still treat the object as
        // held.
        impl.pressed = nullptr;
        // Release or release outside follows from hovered as the last hover update left it.
        if (impl.hovered == pressed) {
            showState(pressed, ButtonState::Over);
            impl.buttonTransition(*pressed, 0x0008 /* OverDownToOverUp */, ObjectEvent::Release,
                                  kClipRelease);
        } else {
            impl.hovered = nullptr;
            showState(pressed, ButtonState::Up);
            impl.buttonTransition(*pressed, 0x0040 /* OutDownToIdle */, ObjectEvent::ReleaseOutside,
                                  kClipReleaseOutside);
        }
    }
    // After a release outside, this finds what lies under the mouse now and sends it the roll-over
    // that was held back during the press.
    impl.updateHover(false);
    for (MovieClip* root : levels())
        forEachClip(*root, [&](MovieClip& clip) {
            impl.queueClipEvent(clip, kClipMouseUp, ObjectEvent::MouseUp);
        });
    if (impl.scriptHost) {
        ++impl.scriptNesting;
        impl.scriptHost->broadcast(BroadcastEvent::MouseUp, 0);
        --impl.scriptNesting;
    }
    impl.settle();
}

void Player::mouseLeave() {
    // With the mouse outside, updateHover finds nothing under it: a hovered object gets a
    // roll-out, or a drag-out if it is held. pressed is kept, so a later mouseUp still completes
    // the press.
    m_impl->mouseInside = false;
    m_impl->updateHover(false);
    m_impl->settle();
}

void Player::mouseWheel(int steps) {
    PlayerImpl& impl = *m_impl;
    EditText* field = nullptr;
    // The field under the mouse is preferred; the focused one scrolls only if there is none there.
    if (DisplayObject* under = impl.buttonAt(impl.mouse);
        under && under->kind() == ObjectKind::EditText)
        field = static_cast<EditText*>(under);
    if (!field) field = impl.focusedField();
    if (field && steps != 0) {
        // The event is queued only if the position really changed, so a field that stays where it
        // is sends none. Positive steps lower the scroll value: from 5, two steps ask for 3.
        const int before = field->scroll();
        field->setScroll(field->scroll() - steps);
        if (field->scroll() != before) impl.queueEvent(*field, ObjectEvent::Scroller);
    }
    if (impl.scriptHost) {
        // The host hears of the wheel whether or not a field scrolled.
        ++impl.scriptNesting;
        impl.scriptHost->broadcast(BroadcastEvent::MouseWheel, steps);
        --impl.scriptNesting;
    }
    impl.settle();
}

void Player::keyDown(const KeyEvent& event) {
    // The key first goes to the focused field or, failing that, to a button focused by keyboard.
    // Button key conditions, clip events, the focused object's own event and the broadcast follow
    // in that order. Typed characters are not inserted here; they arrive through textInput.
    PlayerImpl& impl = *m_impl;
    if (EditText* field = impl.focusedField()) {
        bool changed = false;
        const bool shift = event.shift;
        switch (event.code) {
        case key::kBackspace:
            changed = field->deleteBackward();
            break;
        case key::kDelete:
            changed = field->deleteForward();
            break;
        case key::kLeft:
            field->moveCaret(event.control ? CaretMove::WordLeft : CaretMove::Left, shift);
            break;
        case key::kRight:
            field->moveCaret(event.control ? CaretMove::WordRight : CaretMove::Right, shift);
            break;
        case key::kUp:
            field->moveCaret(CaretMove::Up, shift);
            break;
        case key::kDown:
            field->moveCaret(CaretMove::Down, shift);
            break;
        case key::kHome:
            field->moveCaret(event.control ? CaretMove::Start : CaretMove::LineStart, shift);
            break;
        case key::kEnd:
            field->moveCaret(event.control ? CaretMove::End : CaretMove::LineEnd, shift);
            break;
        case key::kEnter:
            // Paragraphs in a field are separated by a carriage return, so Enter types one. In a
            // single-line field it changes nothing.
            if (field->multiline()) changed = field->typeText("\r");
            break;
        default:
            if (event.control && (event.code == 'A')) field->selectAll();
            break;
        }
        // Only edits set this; moving the caret or selecting sends no change event.
        if (changed) {
            impl.queueEvent(*field, ObjectEvent::Changed);
            // A field bound to a variable writes its new text back at once, into the clip that
            // holds the field.
            if (!field->variableName().empty() && impl.scriptHost && field->parent()) {
                ++impl.scriptNesting;
                impl.scriptHost->writeVariable(*field->parent(), field->variableName(),
                                               field->text());
                --impl.scriptNesting;
            }
        }
    } else if (impl.focus && impl.focusByKeyboard &&
               (event.code == key::kEnter || event.code == key::kSpace) &&
               impl.actsAsButton(*impl.focus)) {
        // A key press counts as a complete click, so press and release are queued together.
        // pressed and hovered stay as the mouse left them.
        DisplayObject& target = *impl.focus;
        impl.buttonTransition(target, 0x0004, ObjectEvent::Press, kClipPress);
        impl.buttonTransition(target, 0x0008, ObjectEvent::Release, kClipRelease);
    }
    // Key conditions of buttons fire whatever has the focus.
    if (const int code = buttonKeyCode(event)) {
        // Searches the whole tree for key conditions. A button's actions are queued for the clip
        // that contains it, while a clip's own key actions are queued for that clip itself.
        std::function<void(MovieClip&)> visit = [&](MovieClip& clip) {
            for (DisplayObject* child : clip.children()) {
                if (child->kind() == ObjectKind::Button) {
                    auto* button = static_cast<Button*>(child);
                    for (const ButtonAction& action : button->definition().actions)
                        if (action.keyCode == code)
                            impl.queueActions(clip, action.actions, ActionOrigin::Button);
                } else if (child->kind() == ObjectKind::MovieClip) {
                    auto& inner = static_cast<MovieClip&>(*child);
                    if (inner.m_clipActions)
                        for (const ClipAction& action : *inner.m_clipActions)
                            if ((action.events & kClipKeyPress) && action.keyCode == code)
                                impl.queueActions(inner, action.actions, ActionOrigin::ClipEvent);
                    visit(inner);
                }
            }
        };
        for (MovieClip* root : levels())
            visit(*root);
    }
    // onClipEvent(keyDown) blocks hear every key; an onKeyDown handler only on the focused object.
    for (MovieClip* root : levels())
        forEachClip(
            *root, [&](MovieClip& clip) { impl.queueClipEvent(clip, kClipKeyDown, std::nullopt); });
    if (impl.focus) impl.queueEvent(*impl.focus, ObjectEvent::KeyDown);
    if (impl.scriptHost) {
        ++impl.scriptNesting;
        impl.scriptHost->broadcast(BroadcastEvent::KeyDown, event.code);
        --impl.scriptNesting;
    }
    impl.settle();
}

void Player::keyUp(const KeyEvent& event) {
    // Releasing a key edits nothing; it is passed to the clips, the focused object and the host in
    // the same order as in keyDown.
    PlayerImpl& impl = *m_impl;
    for (MovieClip* root : levels())
        forEachClip(*root,
                    [&](MovieClip& clip) { impl.queueClipEvent(clip, kClipKeyUp, std::nullopt); });
    if (impl.focus) impl.queueEvent(*impl.focus, ObjectEvent::KeyUp);
    if (impl.scriptHost) {
        ++impl.scriptNesting;
        impl.scriptHost->broadcast(BroadcastEvent::KeyUp, event.code);
        --impl.scriptNesting;
    }
    impl.settle();
}

void Player::textInput(std::string_view utf8) {
    PlayerImpl& impl = *m_impl;
    EditText* field = impl.focusedField();
    // Without a focused field the text is dropped, and nothing has been queued that would need
    // settling.
    if (!field || utf8.empty()) return;
    // A false result means the field did not change, so neither the event nor the bound variable
    // follows.
    if (field->typeText(utf8)) {
        impl.queueEvent(*field, ObjectEvent::Changed);
        if (!field->variableName().empty() && impl.scriptHost && field->parent()) {
            ++impl.scriptNesting;
            impl.scriptHost->writeVariable(*field->parent(), field->variableName(), field->text());
            --impl.scriptNesting;
        }
    }
    impl.settle();
}

void Player::focusIn() {
    m_impl->playerHasFocus = true;
    // focusOut left the focus on its object, so the same field gets its caret back here.
    if (EditText* field = m_impl->focusedField()) field->setCaretVisible(true);
    m_impl->dirty = true;
}

void Player::focusOut() {
    // Stored as well as applied, because changeFocus consults it when the focus moves while the
    // player is in the background.
    m_impl->playerHasFocus = false;
    if (EditText* field = m_impl->focusedField()) field->setCaretVisible(false);
    m_impl->dirty = true;
}

// Moves one step through the tab order. True means that an object took the focus; false means the
// step ran off either end or there was nothing to visit, and the focus is then cleared.
bool Player::tabFocus(bool backwards) {
    PlayerImpl& impl = *m_impl;
    const std::vector<DisplayObject*> order = impl.tabOrder();
    auto at = std::find(order.begin(), order.end(), impl.focus);
    std::ptrdiff_t next;
    // If the focus is not in the list, tabbing starts at the first object, or at the last when
    // going backwards. With three objects, going forward from index 2 gives 3 and going back from
    // 0 gives -1, hence the signed type.
    if (at == order.end())
        next = backwards ? std::ptrdiff_t(order.size()) - 1 : 0;
    else
        next = (at - order.begin()) + (backwards ? -1 : 1);
    if (order.empty() || next < 0 || next >= std::ptrdiff_t(order.size())) {
        impl.changeFocus(nullptr, true);
        impl.settle();
        return false;
    }
    DisplayObject* target = order[std::size_t(next)];
    impl.changeFocus(target, true);
    // Entering a field by Tab selects its contents, so typing replaces them.
    if (target->kind() == ObjectKind::EditText) static_cast<EditText*>(target)->selectAll();
    impl.settle();
    return true;
}

std::string Player::copySelection() const {
    EditText* field = m_impl->focusedField();
    return field ? field->selectedTextForCopy() : std::string();
}

std::string Player::cutSelection() {
    EditText* field = m_impl->focusedField();
    if (!field) return {};
    // The text must be taken before the selection is removed. For a read-only or password field,
    // or an empty selection, nothing is removed and the call acts as a plain copy.
    std::string text = field->selectedTextForCopy();
    if (field->editable() && field->selectionBegin() != field->selectionEnd() &&
        !field->password()) {
        field->replaceSelection({});
        m_impl->queueEvent(*field, ObjectEvent::Changed);
        m_impl->settle();
    }
    return text;
}

void Player::paste(std::string_view utf8) {
    // Pasted text takes the same way as typed text, so the change event and the bound variable
    // follow here too.
    textInput(utf8);
}

void Player::selectAll() {
    if (EditText* field = m_impl->focusedField()) field->selectAll();
}

Point Player::mousePosition() const {
    // Gives back pixels from the stored twips, so a position limited by toTwips reads back as
    // limited.
    return {m_impl->mouse.x / kTwipsPerPixel, m_impl->mouse.y / kTwipsPerPixel};
}

bool Player::mouseButtonDown() const {
    return m_impl->mouseIsDown;
}

Cursor Player::cursor() const {
    // hovered holds buttons and clips but no text fields, which updateHover filters out, so the
    // text cursor needs its own hit test below.
    if (DisplayObject* hovered = m_impl->hovered) {
        bool hand = true;
        if (hovered->kind() == ObjectKind::Button)
            hand = static_cast<Button*>(hovered)->useHandCursor();
        else if (hovered->kind() == ObjectKind::MovieClip)
            hand = static_cast<MovieClip*>(hovered)->useHandCursor();
        return hand ? Cursor::Hand : Cursor::Arrow;
    }
    if (m_impl->mouseInside) {
        DisplayObject* under = m_impl->buttonAt(m_impl->mouse);
        if (under && under->kind() == ObjectKind::EditText) return Cursor::IBeam;
    }
    return Cursor::Arrow;
}

DisplayObject* Player::hoveredButton() const {
    return m_impl->hovered;
}

DisplayObject* Player::focus() const {
    return m_impl->focus;
}

bool Player::setFocus(DisplayObject* object) {
    if (!object) {
        // Clearing the focus needs no permission and succeeds.
        m_impl->changeFocus(nullptr, false);
        return true;
    }
    if (!m_impl->canTakeFocus(*object)) return false;
    // A button or clip focused this way counts as focused by keyboard, so it shows the focus
    // rectangle and answers Enter and Space. A text field shows its caret instead.
    m_impl->changeFocus(object, object->kind() != ObjectKind::EditText);
    return true;
}

bool Player::focusRectVisible() const {
    const DisplayObject* f = m_impl->focus;
    return f && m_impl->focusByKeyboard && m_impl->focusRectEnabled &&
           f->kind() != ObjectKind::EditText && f->visibleOnStage();
}

bool Player::focusRectEnabled() const {
    return m_impl->focusRectEnabled;
}

void Player::setFocusRectEnabled(bool enabled) {
    if (enabled == m_impl->focusRectEnabled) return;
    m_impl->focusRectEnabled = enabled;
    // The rectangle can be seen only around a focused object, so without one no redraw is needed.
    if (m_impl->focus) m_impl->dirty = true;
}

// Replaces any drag in progress. The constraint is in pixels in the space of the object's
// container, as mouseMove applies it.
void Player::startDrag(DisplayObject& object, bool lockCenter, std::optional<Rect> constraint) {
    PlayerImpl& impl = *m_impl;
    impl.dragged = &object;
    impl.dragConstraint = constraint;
    impl.dragOffset = {};
    // With lockCenter the offset stays 0 and the object's origin jumps to the mouse. Otherwise the
    // distance at the grab is kept: an object at 100 taken at 105 gets -5 and does not jump.
    if (!lockCenter) {
        Matrix toParent;
        if (!object.container() || object.container()->worldMatrix().invert(toParent)) {
            const Point local = toParent.map(impl.mouse);
            impl.dragOffset = {object.x() - local.x / kTwipsPerPixel,
                               object.y() - local.y / kTwipsPerPixel};
        }
    }
}

void Player::stopDrag() {
    PlayerImpl& impl = *m_impl;
    DisplayObject* dragged = impl.dragged;
    // The drag ends and the old target is forgotten even if the search below finds nothing.
    impl.dragged = nullptr;
    impl.dropTarget = nullptr;
    if (!dragged) return;
    // What lies under the dropped object: the topmost other clip at the mouse.
    for (auto it = impl.levels.rbegin(); it != impl.levels.rend() && !impl.dropTarget; ++it) {
        if (!it->second.root) continue;
        // Refuses the dragged object and whatever it contains by climbing the containers, since it
        // lies right under the mouse itself. Clips are refused as well, so the search goes down to
        // a leaf, whose parent clip becomes the target.
        auto accept = [dragged](const DisplayObject& o) {
            for (const DisplayObject* a = &o; a; a = a->container())
                if (a == dragged) return false;
            return o.kind() != ObjectKind::MovieClip;
        };
        DisplayObject* leaf = topmostIn(*it->second.root, impl.mouse, accept, true);
        if (leaf) impl.dropTarget = leaf->parent();
    }
}

DisplayObject* Player::draggedObject() const {
    return m_impl->dragged;
}

DisplayObject* Player::dropTarget() const {
    return m_impl->dropTarget;
}

// Takes twips, unlike the mouse entry points, which take pixels. Clips are entered but not
// returned: the result is the frontmost shape, button or other leaf at the point, or null.
DisplayObject* Player::objectAt(Point stageTwips) const {
    for (auto it = m_impl->levels.rbegin(); it != m_impl->levels.rend(); ++it) {
        if (!it->second.root || !it->second.root->visible()) continue;
        auto accept = [](const DisplayObject& o) { return o.kind() != ObjectKind::MovieClip; };
        if (DisplayObject* found = topmostIn(*it->second.root, stageTwips, accept, true))
            return found;
    }
    return nullptr;
}

} // namespace display
