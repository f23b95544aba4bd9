// MovieClip: timeline control, creating and removing clips, depths, geometry, dragging, the
// drawing methods, and the clip properties beyond the GetProperty table.
#include "engine/binding/binding.h"
#include "engine/avm1/builtins/builtins.h"
#include "engine/display/edit_text.h"
#include "engine/display/graphics.h"
#include "engine/display/input_model.h"
#include "engine/display/movie_clip.h"
#include "engine/display/player.h"

#include <cmath>

namespace avm1 {

namespace {

using builtins::numberArg;

// Resolves `this` for the clip methods. The result is null when scripts run without a display, or
// when `this` has no movie clip behind it, so each caller tests it and then answers undefined
// instead of raising an error.
display::MovieClip* self(Machine& vm, const CallInfo& info) {
    DisplayBinding* binding = bindingOf(vm);
    return binding ? binding->clipOf(info.thisValue.asObject()) : nullptr;
}

// Turns a null display object into undefined. The binding is dereferenced without a test, so a
// non-null object may only come from a caller that already reached the display through the
// binding.
Value objectFor(Machine& vm, display::DisplayObject* object) {
    return object ? Value(bindingOf(vm)->objectOf(*object)) : Value();
}

// A string counts as a frame number if it parses as one, and as a label otherwise: "5" goes to
// frame 5, "intro" parses to NaN and goes to the label. How strings parse depends on the movie's
// version.
void gotoValue(Machine& vm, display::MovieClip& clip, const Value& frame, bool play) {
    if (frame.isString()) {
        double n = stringToNumber(frame.asString()->view(), vm.swfVersion());
        if (std::isnan(n))
            clip.gotoLabel(frame.asString()->view(), play);
        else
            clip.gotoFrame(int(n), play);
        return;
    }
    double n = vm.toNumber(frame);
    // The cast drops the fraction, so 2.9 goes to frame 2. NaN and the infinities have no int
    // value, so they leave the playhead and the play state as they were.
    if (std::isfinite(n)) clip.gotoFrame(int(n), play);
}

// A call on something that is no clip does nothing, and the script gets undefined either way. The
// other timeline methods follow the same pattern.
Value play(Machine& vm, const CallInfo& info) {
    if (auto* c = self(vm, info)) c->play();
    return Value();
}
Value stop(Machine& vm, const CallInfo& info) {
    if (auto* c = self(vm, info)) c->stop();
    return Value();
}
Value nextFrame(Machine& vm, const CallInfo& info) {
    if (auto* c = self(vm, info)) c->nextFrame();
    return Value();
}
Value prevFrame(Machine& vm, const CallInfo& info) {
    if (auto* c = self(vm, info)) c->prevFrame();
    return Value();
}
Value gotoAndPlay(Machine& vm, const CallInfo& info) {
    if (auto* c = self(vm, info)) gotoValue(vm, *c, info.arg(0), true);
    return Value();
}
Value gotoAndStop(Machine& vm, const CallInfo& info) {
    if (auto* c = self(vm, info)) gotoValue(vm, *c, info.arg(0), false);
    return Value();
}

// Copies an init object's properties onto a new clip.
void applyInit(Machine& vm, const Value& clip, const Value& init) {
    // Either side may be missing: the creating method may have returned undefined, or the script
    // passed no init object. Both cases end here, which lets the callers pass their values on
    // untested.
    Object* target = clip.asObject();
    Object* source = init.asObject();
    if (!target || !source) return;
    // Values go through getMember and setMember rather than a raw copy, so a name with live
    // behaviour on the clip, such as `enabled`, takes effect on the display object.
    for (StringCell* name : vm.enumerate(source))
        vm.setMember(target, name, vm.getMember(source, name));
}

// Reads a depth and keeps it in the range scripts may use. A missing or non-finite argument gives
// 0, -20000 gives -16384, and 7.8 gives 7. Clamping comes before the cast because a double outside
// int's range can't be converted.
int depthArg(Machine& vm, const CallInfo& info, std::size_t i) {
    double d = numberArg(vm, info, i, 0);
    if (!std::isfinite(d)) return 0;
    return int(std::clamp(d, -16384.0, double(display::MovieClip::kMaxScriptDepth)));
}

// Takes symbol name, instance name, depth and an optional init object. With fewer than three
// arguments nothing is created. A null from the clip becomes undefined in objectFor, and applyInit
// then has no target and copies nothing.
Value attachMovie(Machine& vm, const CallInfo& info) {
    auto* c = self(vm, info);
    if (!c || info.args.size() < 3) return Value();
    display::MovieClip* made = c->attachMovie(vm.toString(info.arg(0))->view(),
                                              vm.toStdString(info.arg(1)), depthArg(vm, info, 2));
    Value result = objectFor(vm, made);
    applyInit(vm, result, info.arg(3));
    return result;
}

// Needs both name and depth, and takes no init object, unlike attachMovie and duplicateMovieClip.
Value createEmptyMovieClip(Machine& vm, const CallInfo& info) {
    auto* c = self(vm, info);
    if (!c || info.args.size() < 2) return Value();
    return objectFor(vm,
                     c->createEmptyMovieClip(vm.toStdString(info.arg(0)), depthArg(vm, info, 1)));
}

// The new name and depth are required. The init object sits at index 2 here, not 3 as in
// attachMovie, because no symbol name comes first.
Value duplicateMovieClip(Machine& vm, const CallInfo& info) {
    auto* c = self(vm, info);
    if (!c || info.args.size() < 2) return Value();
    Value result = objectFor(vm, c->duplicate(vm.toStdString(info.arg(0)), depthArg(vm, info, 1)));
    applyInit(vm, result, info.arg(2));
    return result;
}

// After this the script object may still be held by variables, but displayOf finds nothing behind
// an object that left the display, so later method calls on it do nothing.
Value removeMovieClip(Machine& vm, const CallInfo& info) {
    if (auto* c = self(vm, info)) c->removeFromParent();
    return Value();
}

// Takes name, depth, x, y, width and height, and all six must be given. A non-finite number
// becomes 0. Position may be negative, but size may not: a width of -50 becomes 0.
Value createTextField(Machine& vm, const CallInfo& info) {
    auto* c = self(vm, info);
    if (!c || info.args.size() < 6) return Value();
    auto finite = [&](std::size_t i) {
        double v = numberArg(vm, info, i, 0);
        return std::isfinite(v) ? v : 0.0;
    };
    return objectFor(vm, c->createTextField(vm.toStdString(info.arg(0)), depthArg(vm, info, 1),
                                            finite(2), finite(3), std::max(0.0, finite(4)),
                                            std::max(0.0, finite(5))));
}

// Looks `this` up with displayOf instead of self, so it also serves objects that are not movie
// clips. The Button prototype relies on that.
Value getDepth(Machine& vm, const CallInfo& info) {
    DisplayBinding* binding = bindingOf(vm);
    display::DisplayObject* d = binding ? binding->displayOf(info.thisValue.asObject()) : nullptr;
    return d ? Value(d->depth()) : Value();
}

Value getNextHighestDepth(Machine& vm, const CallInfo& info) {
    auto* c = self(vm, info);
    return c ? Value(c->nextHighestDepth()) : Value();
}

// A missing argument looks at depth 0, and an empty depth gives undefined. The depth is clamped
// like any other, so a lookup beyond the range asks for the child at the nearest limit.
Value getInstanceAtDepth(Machine& vm, const CallInfo& info) {
    auto* c = self(vm, info);
    return c ? objectFor(vm, c->childAtDepth(depthArg(vm, info, 0))) : Value();
}

// The argument is either a display object or a depth. Depths order the children of one parent, so
// an object without a parent has nothing to swap with.
Value swapDepths(Machine& vm, const CallInfo& info) {
    DisplayBinding* binding = bindingOf(vm);
    display::DisplayObject* d = binding ? binding->displayOf(info.thisValue.asObject()) : nullptr;
    if (!d || !d->parent()) return Value();
    // The object test has to come first, since depthArg would try to read a clip as a number. A
    // display object with another parent ends in this branch without a swap; it does not fall
    // through to the depth case.
    if (display::DisplayObject* other = binding->displayOf(info.arg(0).asObject())) {
        if (other->parent() == d->parent()) display::MovieClip::swapDepths(*d, other->depth());
    } else {
        display::MovieClip::swapDepths(*d, depthArg(vm, info, 0));
    }
    return Value();
}

// Converts a rectangle from twips to a script object in pixels. A rectangle is empty when xMax
// lies below xMin; then all four members get the same fixed number, and the stored edges are not
// used.
Value boundsObject(Machine& vm, const display::Rect& r) {
    Object* o = vm.newObject();
    double k = display::kTwipsPerPixel;
    bool empty = r.xMax < r.xMin;
    vm.defineOwn(o, "xMin", Value(empty ? 6710886.35 : r.xMin / k));
    vm.defineOwn(o, "xMax", Value(empty ? 6710886.35 : r.xMax / k));
    vm.defineOwn(o, "yMin", Value(empty ? 6710886.35 : r.yMin / k));
    vm.defineOwn(o, "yMax", Value(empty ? 6710886.35 : r.yMax / k));
    return Value(o);
}

// With no argument the bounds are in the object's own space; with a display object, in that
// object's space. Any other argument makes `space` null, the same space hitTest uses to compare
// two objects.
Value getBounds(Machine& vm, const CallInfo& info) {
    DisplayBinding* binding = bindingOf(vm);
    display::DisplayObject* d = binding ? binding->displayOf(info.thisValue.asObject()) : nullptr;
    if (!d) return Value();
    display::DisplayObject* space =
        info.args.empty() ? d : binding->displayOf(info.arg(0).asObject());
    return boundsObject(vm, d->boundsIn(space));
}

// Changes the caller's point in place and returns undefined. If either coordinate is not finite,
// neither member is written.
Value localToGlobal(Machine& vm, const CallInfo& info) {
    DisplayBinding* binding = bindingOf(vm);
    display::DisplayObject* d = binding ? binding->displayOf(info.thisValue.asObject()) : nullptr;
    Object* point = info.arg(0).asObject();
    double x, y;
    if (!d || !point || !readPoint(vm, info.arg(0), x, y)) return Value();
    double k = display::kTwipsPerPixel;
    // The matrix works in twips, so pixels are scaled up before the mapping and back down after
    // it. For an object moved right by 10 pixels, at 20 twips a pixel, x = 5 becomes 100, maps to
    // 300 and is written back as 15.
    display::Point p = d->worldMatrix().map(display::Point{x * k, y * k});
    vm.setMember(point, vm.intern("x"), Value(p.x / k));
    vm.setMember(point, vm.intern("y"), Value(p.y / k));
    return Value();
}

// The reverse of localToGlobal, with the same in-place update and the same refusal of non-finite
// points.
Value globalToLocal(Machine& vm, const CallInfo& info) {
    DisplayBinding* binding = bindingOf(vm);
    display::DisplayObject* d = binding ? binding->displayOf(info.thisValue.asObject()) : nullptr;
    Object* point = info.arg(0).asObject();
    double x, y;
    if (!d || !point || !readPoint(vm, info.arg(0), x, y)) return Value();
    display::Matrix inverse;
    // A matrix that flattens the object, such as a scale of 0, has no inverse. The point then
    // keeps its values.
    if (!d->worldMatrix().invert(inverse)) return Value();
    double k = display::kTwipsPerPixel;
    display::Point p = inverse.map(display::Point{x * k, y * k});
    vm.setMember(point, vm.intern("x"), Value(p.x / k));
    vm.setMember(point, vm.intern("y"), Value(p.y / k));
    return Value();
}

// Has two forms, chosen by argument count: two or more test a point, fewer test another display
// object. It answers false rather than undefined when there is nothing to test.
Value hitTest(Machine& vm, const CallInfo& info) {
    DisplayBinding* binding = bindingOf(vm);
    display::DisplayObject* d = binding ? binding->displayOf(info.thisValue.asObject()) : nullptr;
    if (!d) return Value(false);
    if (info.args.size() >= 2) {
        double k = display::kTwipsPerPixel;
        double x = numberArg(vm, info, 0, 0), y = numberArg(vm, info, 1, 0);
        // Without a third argument the flag is false; with one, any value is converted by the
        // script's truth rules.
        bool shape = info.args.size() > 2 && vm.toBoolean(info.args[2]);
        return Value(d->hitTest(display::Point{x * k, y * k}, shape));
    }
    display::DisplayObject* other = binding->displayOf(info.arg(0).asObject());
    if (!other) return Value(false);
    // Both boxes are taken in the same space, since bounds in each object's own space could not be
    // compared.
    display::Rect a = d->boundsIn(nullptr), b = other->boundsIn(nullptr);
    // Empty boxes are ruled out first, because their reversed edges would make the comparisons
    // meaningless. Shared edges count as a hit: x ranges 0 to 100 and 100 to 200 overlap if the y
    // ranges do too.
    bool overlap = !(a.xMax < a.xMin || b.xMax < b.xMin) && a.xMin <= b.xMax && b.xMin <= a.xMax &&
                   a.yMin <= b.yMax && b.yMin <= a.yMax;
    return Value(overlap);
}

Value startDrag(Machine& vm, const CallInfo& info) {
    DisplayBinding* binding = bindingOf(vm);
    display::DisplayObject* d = binding ? binding->displayOf(info.thisValue.asObject()) : nullptr;
    if (!d) return Value();
    std::optional<display::Rect> constraint;
    // The limits count only as a complete set of four after the lock flag. With one to four
    // arguments in total the drag has no constraint.
    if (info.args.size() >= 5)
        constraint = display::Rect{numberArg(vm, info, 1, 0), numberArg(vm, info, 2, 0),
                                   numberArg(vm, info, 3, 0), numberArg(vm, info, 4, 0)};
    binding->player().input().startDrag(*d, vm.toBoolean(info.arg(0)), constraint);
    return Value();
}

// Does not look at `this`: the drag is held by the player's input, so a call on any clip ends
// whichever drag is running.
Value stopDrag(Machine& vm, const CallInfo&) {
    if (DisplayBinding* binding = bindingOf(vm)) binding->player().input().stopDrag();
    return Value();
}

// Hands the request to the player and does not use `this`. The second argument is optional, and
// the player receives an empty string in its place.
Value getURL(Machine& vm, const CallInfo& info) {
    if (DisplayBinding* binding = bindingOf(vm))
        binding->player().requestUrl(vm.toStdString(info.arg(0)),
                                     info.args.size() > 1 ? vm.toStdString(info.arg(1)) : "");
    return Value();
}

// Anything that is not a display object (null, undefined, a plain object) clears the mask.
Value setMask(Machine& vm, const CallInfo& info) {
    DisplayBinding* binding = bindingOf(vm);
    display::DisplayObject* d = binding ? binding->displayOf(info.thisValue.asObject()) : nullptr;
    if (!d) return Value();
    d->setMask(binding->displayOf(info.arg(0).asObject()));
    return Value();
}

// Builds a color from a 0xRRGGBB number and an alpha in percent. 0xFF8000 with alpha 40 gives 255,
// 128, 0 and 40 * 2.55 = 102. Bits above the low 24 are dropped, and a missing alpha means 100.
display::Rgba colorArg(Machine& vm, const CallInfo& info, std::size_t colorIndex,
                       std::size_t alphaIndex) {
    std::uint32_t rgb = toUint32(numberArg(vm, info, colorIndex, 0));
    double alpha = numberArg(vm, info, alphaIndex, 100);
    // Clamping lets NaN through, and rounding NaN to an integer has no defined result, so it is
    // replaced before both.
    if (std::isnan(alpha)) alpha = 100;
    alpha = std::clamp(alpha, 0.0, 100.0);
    return display::Rgba{std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb),
                         std::uint8_t(std::lround(alpha * 2.55))};
}

Value lineStyle(Machine& vm, const CallInfo& info) {
    auto* c = self(vm, info);
    if (!c) return Value();
    // No thickness means no line at all, which is different from a thickness of 0: that still sets
    // a line style.
    if (info.args.empty() || info.arg(0).isUndefined()) {
        c->graphics().lineStyle(std::nullopt);
        return Value();
    }
    double width = numberArg(vm, info, 0, 0);
    // Thickness is held between 0 and 255, so 300 draws as 255, and a non-finite one becomes 0.
    // Color and alpha are the second and third arguments.
    c->graphics().lineStyle(std::isfinite(width) ? std::clamp(width, 0.0, 255.0) : 0.0,
                            colorArg(vm, info, 1, 2));
    return Value();
}

Value beginFill(Machine& vm, const CallInfo& info) {
    auto* c = self(vm, info);
    if (!c) return Value();
    // Only a call with no arguments ends the fill. An explicit undefined goes on to colorArg,
    // unlike in lineStyle, where it counts as missing.
    if (info.args.empty()) {
        c->graphics().endFill();
        return Value();
    }
    c->graphics().beginFill(colorArg(vm, info, 0, 1));
    return Value();
}

// Takes the type, three parallel arrays (colors, alphas, ratios) and a matrix object. The stops
// and the matrix are worked out here in full before the graphics are touched.
Value beginGradientFill(Machine& vm, const CallInfo& info) {
    auto* c = self(vm, info);
    if (!c) return Value();
    std::string type = vm.toStdString(info.arg(0));
    auto* colors = dynamic_cast<ArrayObject*>(info.arg(1).asObject());
    auto* alphas = dynamic_cast<ArrayObject*>(info.arg(2).asObject());
    auto* ratios = dynamic_cast<ArrayObject*>(info.arg(3).asObject());
    Object* matrix = info.arg(4).asObject();
    // The lists must be real arrays and the matrix an object. Otherwise the call does nothing, and
    // the fill already in progress stays as it is.
    if (!colors || !alphas || !ratios || !matrix) return Value();
    // The shortest list sets the number of stops, so `at` is not asked for an index past an
    // array's end. Three colors with two alphas and three ratios give two stops; entries after the
    // fifteenth are ignored.
    std::size_t n = std::min<std::size_t>(
        {colors->length(), alphas->length(), ratios->length(), std::size_t(15)});
    std::vector<display::GradientStop> stops;
    for (std::size_t i = 0; i < n; ++i) {
        std::uint32_t rgb = toUint32(vm.toNumber(colors->at(std::uint32_t(i))));
        double a = std::clamp(vm.toNumber(alphas->at(std::uint32_t(i))), 0.0, 100.0);
        double r = std::clamp(vm.toNumber(ratios->at(std::uint32_t(i))), 0.0, 255.0);
        stops.push_back({std::uint8_t(r),
                         display::Rgba{std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8),
                                       std::uint8_t(rgb), std::uint8_t(std::lround(a * 2.55))}});
    }
    // A matrix member that is missing or not a number contributes 0, which keeps NaN out of the
    // fill's matrix.
    auto field = [&](const char* name) {
        double v = vm.toNumber(vm.getMember(matrix, vm.intern(name)));
        return std::isfinite(v) ? v : 0.0;
    };
    display::Matrix m;
    double k = display::kTwipsPerPixel;
    if (vm.toStdString(vm.getMember(matrix, vm.intern("matrixType"))) == "box") {
        // The angle `r` is in radians, as the standard sine and cosine expect. A member left out
        // reads as 0, so a box without `r` is not rotated.
        double w = field("w"), h = field("h"), r = field("r");
        // The gradient square spans 32768 twips; the box maps it onto w by h pixels.
        double sx = w * k / 32768.0, sy = h * k / 32768.0;
        // The gradient square is centered on the origin, so it is scaled, rotated, then moved to
        // the middle of the box, not its corner. With w = 200, h = 100, no rotation, x = y = 0 and
        // 20 twips a pixel, the scales are 4000 / 32768 and 2000 / 32768 and the move is (2000,
        // 1000) twips.
        m = display::Matrix{sx * std::cos(r), sx * std::sin(r),         -sy * std::sin(r),
                            sy * std::cos(r), (field("x") + w / 2) * k, (field("y") + h / 2) * k};
    } else {
        // a, b, d, e scale the gradient square to pixels; g, h move it.
        m = display::Matrix{field("a") * k / 32768.0, field("b") * k / 32768.0,
                            field("d") * k / 32768.0, field("e") * k / 32768.0,
                            field("g") * k,           field("h") * k};
    }
    // Any type other than exactly "radial" gives a linear gradient, including a misspelled or
    // missing one.
    auto kind = type == "radial" ? display::FillStyle::Kind::RadialGradient
                                 : display::FillStyle::Kind::LinearGradient;
    c->graphics().beginGradientFill(kind, std::move(stops), m);
    return Value();
}

// Coordinates go to the graphics as the script gave them, without the twips factor that hitTest
// and localToGlobal apply. A missing one counts as 0. The same holds for lineTo and curveTo.
Value moveTo(Machine& vm, const CallInfo& info) {
    if (auto* c = self(vm, info))
        c->graphics().moveTo(numberArg(vm, info, 0, 0), numberArg(vm, info, 1, 0));
    return Value();
}
Value lineTo(Machine& vm, const CallInfo& info) {
    if (auto* c = self(vm, info))
        c->graphics().lineTo(numberArg(vm, info, 0, 0), numberArg(vm, info, 1, 0));
    return Value();
}
// The first pair is the control point and the second the end point of the curve, in the order
// scripts pass them.
Value curveTo(Machine& vm, const CallInfo& info) {
    // Asking for the graphics only after the clip is known keeps calls on other objects without
    // effect.
    if (auto* c = self(vm, info))
        c->graphics().curveTo(numberArg(vm, info, 0, 0), numberArg(vm, info, 1, 0),
                              numberArg(vm, info, 2, 0), numberArg(vm, info, 3, 0));
    return Value();
}
Value endFill(Machine& vm, const CallInfo& info) {
    if (auto* c = self(vm, info)) c->graphics().endFill();
    return Value();
}
Value clear(Machine& vm, const CallInfo& info) {
    if (auto* c = self(vm, info)) c->graphics().clear();
    return Value();
}

// enabled, useHandCursor, focusEnabled, tabEnabled, tabIndex, hitArea, trackAsMenu.
class ClipAccessors final : public ClipObject::Accessors {
public:
    // Every member of a clip asks here first: other names leave before the display is looked up.
    static bool isAccessorName(std::string_view name) {
        // Lengths 7 to 13, and these first letters: most names leave on a compare or two.
        if (name.size() < 7 || name.size() > 13) return false;
        // Reading the first character relies on the length test above, which has already turned
        // away the empty name.
        const char first = name[0];
        if (first != 'e' && first != 'u' && first != 'f' && first != 't' && first != 'h')
            return false;
        // "_x" fails on length and "gotoAndPlay" on its first letter, while "textColor" passes
        // both and is turned away only here. A new property must be added to this list and to both
        // get and set, and the length range and first letters must still cover it.
        return name == "enabled" || name == "useHandCursor" || name == "focusEnabled" ||
               name == "trackAsMenu" || name == "tabEnabled" || name == "tabIndex" ||
               name == "hitArea";
    }
    // Returns true when `out` holds the answer. False means the property was not handled here,
    // either because the name is not one of these or because no clip is behind the object any
    // more; `out` is then left alone.
    bool get(Machine& vm, ClipObject& object, std::string_view name, Value& out) override {
        if (!isAccessorName(name)) return false;
        DisplayBinding* binding = bindingOf(vm);
        display::MovieClip* clip = binding ? binding->clipOf(&object) : nullptr;
        if (!clip) return false;
        if (name == "enabled")
            out = Value(clip->enabled());
        else if (name == "useHandCursor")
            out = Value(clip->useHandCursor());
        else if (name == "focusEnabled")
            out = Value(clip->focusEnabled());
        else if (name == "trackAsMenu")
            out = Value(clip->trackAsMenu());
        else if (name == "tabEnabled")
            out = clip->tabEnabled() ? Value(*clip->tabEnabled()) : Value();
        else if (name == "tabIndex")
            out = clip->tabIndex() ? Value(*clip->tabIndex()) : Value();
        else if (name == "hitArea")
            out = clip->hitArea() ? Value(binding->objectOf(*clip->hitArea())) : Value();
        else
            return false;
        return true;
    }
    // Mirrors get: false means nothing was stored. Values are converted by the script's own rules
    // first, so the clip holds plain flags and numbers, not script values.
    bool set(Machine& vm, ClipObject& object, std::string_view name, const Value& value) override {
        if (!isAccessorName(name)) return false;
        DisplayBinding* binding = bindingOf(vm);
        display::MovieClip* clip = binding ? binding->clipOf(&object) : nullptr;
        if (!clip) return false;
        if (name == "enabled")
            clip->setEnabled(vm.toBoolean(value));
        else if (name == "useHandCursor")
            clip->setUseHandCursor(vm.toBoolean(value));
        else if (name == "focusEnabled")
            clip->setFocusEnabled(vm.toBoolean(value));
        else if (name == "trackAsMenu")
            clip->setTrackAsMenu(vm.toBoolean(value));
        else if (name == "tabEnabled")
            clip->setTabEnabled(value.isUndefined() ? std::nullopt
                                                    : std::optional<bool>(vm.toBoolean(value)));
        else if (name == "tabIndex") {
            // Undefined and other non-finite results remove the index, after which get answers
            // undefined. A fraction is cut off, so 2.7 is stored as 2.
            double n = vm.toNumber(value);
            clip->setTabIndex(std::isfinite(n) ? std::optional<int>(int(n)) : std::nullopt);
        } else if (name == "hitArea")
            clip->setHitArea(binding->displayOf(value.asObject()));
        else
            return false;
        return true;
    }
};

} // namespace

// One object serves all clips and machines, since get and set receive both as parameters. It lives
// until the program ends, so callers must not delete it, and a field added to the class would be
// shared by all of them.
ClipObject::Accessors* movieClipAccessors() {
    static ClipAccessors accessors; // stateless
    return &accessors;
}

// The outputs are usable only when the result is true. A value that is no object leaves them
// unset, and a non-finite coordinate is still written to them before the function returns false.
bool readPoint(Machine& vm, const Value& v, double& x, double& y) {
    Object* o = v.asObject();
    if (!o) return false;
    x = vm.toNumber(vm.getMember(o, vm.intern("x")));
    y = vm.toNumber(vm.getMember(o, vm.intern("y")));
    return std::isfinite(x) && std::isfinite(y);
}

void installMovieClipClass(Machine& vm) {
    Builtins& b = vm.builtins();
    // The prototype is kept in the machine's builtins so that other parts of the library can reach
    // it, and it must exist before defineClass ties it to the global name.
    b.movieClipProto = vm.newObject();
    // The constructor does no work of its own: clips on the display come from methods such as
    // attachMovie, not from `new MovieClip()`.
    builtins::defineClass(vm, "MovieClip", b.movieClipProto,
                          [](Machine&, const CallInfo&) { return Value(); });
    Object* p = b.movieClipProto;
    struct Method {
        const char* name;
        NativeFunction function;
    };
    // The first row spells out Method because the list's element type is deduced from it; the rest
    // can then be bare braces. getRect and getBounds share one function, so a change to getBounds
    // changes both.
    for (const Method& m : {Method{"play", play},
                            {"stop", stop},
                            {"nextFrame", nextFrame},
                            {"prevFrame", prevFrame},
                            {"gotoAndPlay", gotoAndPlay},
                            {"gotoAndStop", gotoAndStop},
                            {"attachMovie", attachMovie},
                            {"createEmptyMovieClip", createEmptyMovieClip},
                            {"duplicateMovieClip", duplicateMovieClip},
                            {"removeMovieClip", removeMovieClip},
                            {"createTextField", createTextField},
                            {"getDepth", getDepth},
                            {"getNextHighestDepth", getNextHighestDepth},
                            {"getInstanceAtDepth", getInstanceAtDepth},
                            {"swapDepths", swapDepths},
                            {"getBounds", getBounds},
                            {"getRect", getBounds},
                            {"localToGlobal", localToGlobal},
                            {"globalToLocal", globalToLocal},
                            {"hitTest", hitTest},
                            {"startDrag", startDrag},
                            {"stopDrag", stopDrag},
                            {"getURL", getURL},
                            {"setMask", setMask},
                            {"lineStyle", lineStyle},
                            {"beginFill", beginFill},
                            {"beginGradientFill", beginGradientFill},
                            {"moveTo", moveTo},
                            {"lineTo", lineTo},
                            {"curveTo", curveTo},
                            {"endFill", endFill},
                            {"clear", clear}})
        vm.defineMethod(p, m.name, m.function);

    // Buttons share the properties and the few methods that make sense for them.
    b.buttonProto = vm.newObject();
    builtins::defineClass(vm, "Button", b.buttonProto,
                          [](Machine&, const CallInfo&) { return Value(); });
    // Methods added for buttons must find `this` through displayOf, as these two do. One built on
    // self would do nothing for an object that has no movie clip behind it.
    vm.defineMethod(b.buttonProto, "getDepth", getDepth);
    vm.defineMethod(b.buttonProto, "getBounds", getBounds);
}

} // namespace avm1
