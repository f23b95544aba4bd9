/*
 * Reads and writes a display object's attributes by number, with values that may be a number, a
 * bool or text. A read picks the matching getter, or the player's quality and input state for the
 * entries that belong to the whole movie rather than to one object. A write first handles the
 * properties that accept something other than a number, then converts the value once and hands it
 * to the matching setter. The text helpers convert both ways, so a caller holding only strings can
 * use the same two entry points.
 */
#include "engine/display/properties.h"

#include "base/text.h"
#include "engine/display/display_object.h"
#include "engine/display/input_model.h"
#include "engine/display/movie_clip.h"
#include "engine/display/player.h"
#include "swf/clip_properties.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace display {

using swf::ClipProperty;

namespace {

// Text is the one alternative that can fail here, so the final std::get relies on double and bool
// having been ruled out above.
std::optional<double> toNumber(const PropertyValue& value) {
    if (auto* d = std::get_if<double>(&value)) return *d;
    if (auto* b = std::get_if<bool>(&value)) return *b ? 1.0 : 0.0;
    return numberFromText(std::get<std::string>(value));
}

// The words "true" and "false" match exactly, and other text counts as true only if it parses to a
// number that is neither 0 nor NaN. So "2" is true, while "0", "abc" and "" are false.
bool toBool(const PropertyValue& value) {
    if (auto* b = std::get_if<bool>(&value)) return *b;
    if (auto* s = std::get_if<std::string>(&value)) {
        if (*s == "true") return true;
        if (*s == "false") return false;
    }
    auto n = toNumber(value);
    return n && *n != 0 && !std::isnan(*n);
}

const char* qualityName(Quality q) {
    switch (q) {
    case Quality::Low:
        return "LOW";
    case Quality::Medium:
        return "MEDIUM";
    case Quality::High:
        return "HIGH";
    case Quality::Best:
        return "BEST";
    }
    return "HIGH";
}

} // namespace

std::optional<double> numberFromText(std::string_view text) {
    // strtod needs a terminated string, which a string_view does not promise, hence the copy.
    std::string s(text);
    // The cast matters: isspace is undefined for negative values, which a plain char can hold for
    // bytes above 127.
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.pop_back();
    std::size_t start = 0;
    while (start < s.size() && std::isspace(static_cast<unsigned char>(s[start])))
        ++start;
    s.erase(0, start);
    if (s == "true") return 1.0;
    if (s == "false") return 0.0;
    // Without this check an empty text would pass the test below, since strtod stops at once and
    // end equals the end of the string, giving 0.
    if (s.empty()) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(s.c_str(), &end);
    // The whole text has to be consumed: " 50 " gives 50 after trimming, but "50px" stops at the p
    // and gives nothing.
    if (end != s.c_str() + s.size()) return std::nullopt;
    return value;
}

std::string propertyText(const PropertyValue& value) {
    if (auto* b = std::get_if<bool>(&value)) return *b ? "true" : "false";
    if (auto* s = std::get_if<std::string>(&value)) return *s;
    const double d = std::get<double>(value);
    // NaN and the infinities are spelled out because printf would write them as "nan" and "inf".
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
    char buffer[40];
    // Fifteen significant digits hide binary rounding noise and drop trailing zeros: 0.1 + 0.2
    // prints as "0.3" and 50.0 as "50". The longest result, with sign, point and exponent, fits
    // the buffer easily.
    std::snprintf(buffer, sizeof buffer, "%.15g", d);
    return buffer;
}

std::optional<PropertyValue> getProperty(const DisplayObject& object, int index) {
    // Null for anything but a movie clip; the frame properties below then answer 1, as for a
    // timeline with a single frame.
    const auto* clip =
        object.kind() == ObjectKind::MovieClip ? static_cast<const MovieClip*>(&object) : nullptr;
    Player& player = object.player();
    switch (static_cast<ClipProperty>(index)) {
    case ClipProperty::X:
        return object.x();
    case ClipProperty::Y:
        return object.y();
    case ClipProperty::XScale:
        return object.xScale();
    case ClipProperty::YScale:
        return object.yScale();
    case ClipProperty::CurrentFrame:
        return double(clip ? clip->currentFrame() : 1);
    case ClipProperty::TotalFrames:
        return double(clip ? clip->totalFrames() : 1);
    case ClipProperty::Alpha:
        return object.alpha();
    case ClipProperty::Visible:
        return object.visible();
    case ClipProperty::Width:
        return object.width();
    case ClipProperty::Height:
        return object.height();
    case ClipProperty::Rotation:
        return object.rotation();
    case ClipProperty::Target:
        return object.slashPath();
    case ClipProperty::FramesLoaded:
        return double(clip ? clip->framesLoaded() : 1);
    case ClipProperty::Name:
        return object.name();
    case ClipProperty::DropTarget: {
        // While some other object is being dragged, the drop target belongs to that drag and this
        // object reports an empty path. Once nothing is dragged, any object asked reports the last
        // target the input model holds.
        const DisplayObject* target =
            player.input().draggedObject() == &object || !player.input().draggedObject()
                ? player.input().dropTarget()
                : nullptr;
        return target ? target->slashPath() : std::string();
    }
    case ClipProperty::Url:
        return std::string();
    case ClipProperty::HighQuality: {
        const Quality q = player.quality();
        // Medium and High both read as 1, so writing that number back selects High.
        return double(q == Quality::Low ? 0 : q == Quality::Best ? 2 : 1);
    }
    case ClipProperty::FocusRect:
        return player.input().focusRectEnabled();
    case ClipProperty::SoundBufTime:
        return 5.0;
    case ClipProperty::Quality:
        return std::string(qualityName(player.quality()));
    case ClipProperty::XMouse:
    case ClipProperty::YMouse: {
        // The mouse position goes from pixels to twips, through the inverse of the world matrix
        // into the object's own space, and back to pixels. For an unscaled object placed 100
        // pixels to the right, a mouse at x = 130 reads as 30. A matrix that cannot be inverted,
        // such as one with zero scale, has no such point and reads as 0.
        Matrix inverse;
        if (!object.worldMatrix().invert(inverse)) return 0.0;
        const Point m = player.input().mousePosition();
        const Point local = inverse.map(Point{m.x * kTwipsPerPixel, m.y * kTwipsPerPixel});
        return (index == int(ClipProperty::XMouse) ? local.x : local.y) / kTwipsPerPixel;
    }
    }
    // Reached when the index matches no case.
    return std::nullopt;
}

bool setProperty(DisplayObject& object, int index, const PropertyValue& value) {
    Player& player = object.player();
    const auto property = static_cast<ClipProperty>(index);
    if (property == ClipProperty::Visible) {
        object.setVisible(toBool(value));
        return true;
    }
    if (property == ClipProperty::Name) {
        object.setName(std::holds_alternative<std::string>(value) ? std::get<std::string>(value)
                                                                  : propertyText(value));
        return true;
    }
    if (property == ClipProperty::Quality) {
        const auto* text = std::get_if<std::string>(&value);
        // A value that is not text becomes an empty name, which matches none of the four and is
        // refused.
        const std::string_view name = text ? std::string_view(*text) : std::string_view();
        if (base::equalsIgnoringCase(name, "LOW"))
            player.setQuality(Quality::Low);
        else if (base::equalsIgnoringCase(name, "MEDIUM"))
            player.setQuality(Quality::Medium);
        else if (base::equalsIgnoringCase(name, "HIGH"))
            player.setQuality(Quality::High);
        else if (base::equalsIgnoringCase(name, "BEST"))
            player.setQuality(Quality::Best);
        else
            return false;
        return true;
    }
    if (property == ClipProperty::FocusRect) {
        player.input().setFocusRectEnabled(toBool(value));
        return true;
    }
    // The remaining properties take numbers. The NaN test is needed besides the conversion check,
    // because a double can arrive as NaN and strtod also accepts the text "nan".
    const auto number = toNumber(value);
    if (!number || std::isnan(*number)) return false;
    switch (property) {
    case ClipProperty::X:
        object.setX(*number);
        return true;
    case ClipProperty::Y:
        object.setY(*number);
        return true;
    case ClipProperty::XScale:
        object.setXScale(*number);
        return true;
    case ClipProperty::YScale:
        object.setYScale(*number);
        return true;
    case ClipProperty::Alpha:
        object.setAlpha(*number);
        return true;
    case ClipProperty::Width:
        object.setWidth(*number);
        return true;
    case ClipProperty::Height:
        object.setHeight(*number);
        return true;
    case ClipProperty::Rotation:
        object.setRotation(*number);
        return true;
    case ClipProperty::HighQuality:
        // Values between the steps fall to High: 0.5 and 1.9 both select it, -1 selects Low and 3
        // selects Best.
        player.setQuality(*number <= 0   ? Quality::Low
                          : *number >= 2 ? Quality::Best
                                         : Quality::High);
        return true;
    case ClipProperty::SoundBufTime:
        return true;
    default:
        return false;
    }
}

} // namespace display
