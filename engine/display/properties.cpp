#include "engine/display/properties.h"

#include "engine/display/display_object.h"
#include "engine/display/input_model.h"
#include "engine/display/movie_clip.h"
#include "engine/display/player.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace display {

namespace {

std::optional<double> toNumber(const PropertyValue& value) {
    if (auto* d = std::get_if<double>(&value)) return *d;
    if (auto* b = std::get_if<bool>(&value)) return *b ? 1.0 : 0.0;
    return numberFromText(std::get<std::string>(value));
}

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
    std::string s(text);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.pop_back();
    std::size_t start = 0;
    while (start < s.size() && std::isspace(static_cast<unsigned char>(s[start])))
        ++start;
    s.erase(0, start);
    if (s == "true") return 1.0;
    if (s == "false") return 0.0;
    if (s.empty()) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size()) return std::nullopt;
    return value;
}

std::string propertyText(const PropertyValue& value) {
    if (auto* b = std::get_if<bool>(&value)) return *b ? "true" : "false";
    if (auto* s = std::get_if<std::string>(&value)) return *s;
    const double d = std::get<double>(value);
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.15g", d);
    return buffer;
}

std::optional<PropertyValue> getProperty(const DisplayObject& object, int index) {
    const auto* clip =
        object.kind() == ObjectKind::MovieClip ? static_cast<const MovieClip*>(&object) : nullptr;
    Player& player = object.player();
    switch (static_cast<Property>(index)) {
    case Property::X:
        return object.x();
    case Property::Y:
        return object.y();
    case Property::XScale:
        return object.xScale();
    case Property::YScale:
        return object.yScale();
    case Property::CurrentFrame:
        return double(clip ? clip->currentFrame() : 1);
    case Property::TotalFrames:
        return double(clip ? clip->totalFrames() : 1);
    case Property::Alpha:
        return object.alpha();
    case Property::Visible:
        return object.visible();
    case Property::Width:
        return object.width();
    case Property::Height:
        return object.height();
    case Property::Rotation:
        return object.rotation();
    case Property::Target:
        return object.slashPath();
    case Property::FramesLoaded:
        return double(clip ? clip->framesLoaded() : 1);
    case Property::Name:
        return object.name();
    case Property::DropTarget: {
        const DisplayObject* target =
            player.input().draggedObject() == &object || !player.input().draggedObject()
                ? player.input().dropTarget()
                : nullptr;
        return target ? target->slashPath() : std::string();
    }
    case Property::Url:
        return std::string();
    case Property::HighQuality: {
        const Quality q = player.quality();
        return double(q == Quality::Low ? 0 : q == Quality::Best ? 2 : 1);
    }
    case Property::FocusRect:
        return player.input().focusRectEnabled();
    case Property::SoundBufTime:
        return 5.0;
    case Property::Quality:
        return std::string(qualityName(player.quality()));
    case Property::XMouse:
    case Property::YMouse: {
        Matrix inverse;
        if (!object.worldMatrix().invert(inverse)) return 0.0;
        const Point m = player.input().mousePosition();
        const Point local = inverse.map(Point{m.x * kTwipsPerPixel, m.y * kTwipsPerPixel});
        return (index == int(Property::XMouse) ? local.x : local.y) / kTwipsPerPixel;
    }
    }
    return std::nullopt;
}

bool setProperty(DisplayObject& object, int index, const PropertyValue& value) {
    Player& player = object.player();
    const auto property = static_cast<Property>(index);
    if (property == Property::Visible) {
        object.setVisible(toBool(value));
        return true;
    }
    if (property == Property::Name) {
        object.setName(std::holds_alternative<std::string>(value) ? std::get<std::string>(value)
                                                                  : propertyText(value));
        return true;
    }
    if (property == Property::Quality) {
        std::string name =
            std::holds_alternative<std::string>(value) ? std::get<std::string>(value) : "";
        for (char& c : name)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        if (name == "LOW")
            player.setQuality(Quality::Low);
        else if (name == "MEDIUM")
            player.setQuality(Quality::Medium);
        else if (name == "HIGH")
            player.setQuality(Quality::High);
        else if (name == "BEST")
            player.setQuality(Quality::Best);
        else
            return false;
        return true;
    }
    if (property == Property::FocusRect) {
        player.input().setFocusRectEnabled(toBool(value));
        return true;
    }
    const auto number = toNumber(value);
    if (!number || std::isnan(*number)) return false;
    switch (property) {
    case Property::X:
        object.setX(*number);
        return true;
    case Property::Y:
        object.setY(*number);
        return true;
    case Property::XScale:
        object.setXScale(*number);
        return true;
    case Property::YScale:
        object.setYScale(*number);
        return true;
    case Property::Alpha:
        object.setAlpha(*number);
        return true;
    case Property::Width:
        object.setWidth(*number);
        return true;
    case Property::Height:
        object.setHeight(*number);
        return true;
    case Property::Rotation:
        object.setRotation(*number);
        return true;
    case Property::HighQuality:
        player.setQuality(*number <= 0   ? Quality::Low
                          : *number >= 2 ? Quality::Best
                                         : Quality::High);
        return true;
    case Property::SoundBufTime:
        return true;
    default:
        return false;
    }
}

} // namespace display
