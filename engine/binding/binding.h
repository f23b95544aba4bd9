#pragma once
// The display binding's side of the machine: what the MovieClip, TextField and stage classes
// need to reach display objects. Private to the library.

#include "engine/avm1/builtins/builtins.h"
#include "engine/avm1/clip_object.h"
#include "engine/avm1/machine.h"
#include "engine/avm1/timelines.h"
#include "engine/display/accessibility.h"
#include "engine/display/style_sheet.h"
#include "engine/display/text_format.h"

#include <optional>
#include <string>

namespace display {
class DisplayObject;
class EditText;
class MovieClip;
class Player;
} // namespace display

namespace avm1 {

class DisplayBinding : public Timelines {
public:
    virtual display::Player& player() = 0;
    // The script object of a display object, made on first use.
    virtual Object* objectOf(display::DisplayObject& object) = 0;
    // The display object behind a script object, or null (also once it left the display).
    virtual display::DisplayObject* displayOf(Object* object) = 0;
    display::MovieClip* clipOf(Object* object);
    display::EditText* textFieldOf(Object* object);
    // Key state for the Key class.
    virtual int lastKeyCode() const = 0;
    virtual int lastKeyAscii() const = 0;
    virtual bool isKeyDown(int code) const = 0;
};

// The binding of the machine, or null when scripts run without a display.
DisplayBinding* bindingOf(Machine& vm);

// Live properties beyond the GetProperty table, per kind of display object.
ClipObject::Accessors* movieClipAccessors();
ClipObject::Accessors* textFieldAccessors();

// A point argument {x, y} in pixels.
bool readPoint(Machine& vm, const Value& v, double& x, double& y);

// What `self`'s `_accProps` and `_accImpl` tell assistive technologies.
display::ScriptAccessibility readAccessibility(Machine& vm, Object* self);
// Runs `self`'s `_accImpl.accDoDefaultAction(part)`; false when there is none.
bool runAccessibleDefaultAction(Machine& vm, Object* self, int part);

// The classes of the display world, installed on the machine's global object.
void installMovieClipClass(Machine& vm);
void installTextFieldClass(Machine& vm);
void installStageClasses(Machine& vm);
// TextField.StyleSheet; after installTextFieldClass.
void installStyleSheetClass(Machine& vm);

// A TextFormat object with the members `format` sets, the others null.
Value textFormatObject(Machine& vm, const display::TextFormat& format);
// The formats a TextField.StyleSheet holds, by selector; nothing for what is not a sheet.
std::optional<display::StyleSheet> styleSheetOf(Machine& vm, const Value& sheet);

// Listener lists of the stage classes (Key, Mouse, Stage, Selection): broadcasts `event` to the
// listeners of the global object `className`.
void broadcastTo(Machine& vm, std::string_view className, std::string_view event,
                 std::span<const Value> args);

} // namespace avm1
