#pragma once
// The clip properties that GetProperty and SetProperty address by number, written once. The
// display model reads and writes them by number, the script machine maps member names such as
// `_x` onto them, and the compiler turns getProperty(clip, _x) into the number.
//
// CLIP_PROPERTY(Name, index, script name, first version, access)
// The index is the number on the stack of GetProperty / SetProperty; the entries stand in index
// order with no gaps. Global properties (_highquality, _focusrect, _soundbuftime, _quality) are
// reached through any clip.

#include "base/text.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#define SWF_CLIP_PROPERTIES(CLIP_PROPERTY)                                                         \
    CLIP_PROPERTY(X, 0, "_x", 4, ReadWrite) /* pixels, in the parent's space */                    \
    CLIP_PROPERTY(Y, 1, "_y", 4, ReadWrite)                                                        \
    CLIP_PROPERTY(XScale, 2, "_xscale", 4, ReadWrite) /* percent; negative flips */                \
    CLIP_PROPERTY(YScale, 3, "_yscale", 4, ReadWrite)                                              \
    CLIP_PROPERTY(CurrentFrame, 4, "_currentframe", 4, ReadOnly) /* first frame = 1 */             \
    CLIP_PROPERTY(TotalFrames, 5, "_totalframes", 4, ReadOnly)                                     \
    CLIP_PROPERTY(Alpha, 6, "_alpha", 4, ReadWrite) /* 0 transparent .. 100 opaque */              \
    CLIP_PROPERTY(Visible, 7, "_visible", 4, ReadWrite)                                            \
    CLIP_PROPERTY(Width, 8, "_width", 4, ReadWrite) /* pixels */                                   \
    CLIP_PROPERTY(Height, 9, "_height", 4, ReadWrite)                                              \
    CLIP_PROPERTY(Rotation, 10, "_rotation", 4, ReadWrite) /* degrees, -180..180 */                \
    CLIP_PROPERTY(Target, 11, "_target", 4, ReadOnly)      /* slash path */                        \
    CLIP_PROPERTY(FramesLoaded, 12, "_framesloaded", 4, ReadOnly)                                  \
    CLIP_PROPERTY(Name, 13, "_name", 4, ReadWrite)                                                 \
    CLIP_PROPERTY(DropTarget, 14, "_droptarget", 4, ReadOnly) /* slash path */                     \
    CLIP_PROPERTY(Url, 15, "_url", 4, ReadOnly)                                                    \
    CLIP_PROPERTY(HighQuality, 16, "_highquality", 4, ReadWrite) /* 0 low, 1 high, 2 best */       \
    CLIP_PROPERTY(FocusRect, 17, "_focusrect", 4, ReadWrite)                                       \
    CLIP_PROPERTY(SoundBufTime, 18, "_soundbuftime", 4, ReadWrite) /* seconds */                   \
    CLIP_PROPERTY(Quality, 19, "_quality", 5, ReadWrite) /* "LOW" "MEDIUM" "HIGH" "BEST" */        \
    CLIP_PROPERTY(XMouse, 20, "_xmouse", 5, ReadOnly)                                              \
    CLIP_PROPERTY(YMouse, 21, "_ymouse", 5, ReadOnly)

namespace swf {

// The underlying type stays int: a number from a host call or a script is cast to it and must
// not wrap onto a valid property.
enum class ClipProperty {
#define SWF_CLIP_PROPERTY_ENUM(name, index, scriptName, version, access) name = index,
    SWF_CLIP_PROPERTIES(SWF_CLIP_PROPERTY_ENUM)
#undef SWF_CLIP_PROPERTY_ENUM
};

enum class ClipPropertyAccess : std::uint8_t { ReadWrite, ReadOnly };

struct ClipPropertyInfo {
    ClipProperty property;
    std::string_view name;
    std::uint8_t version;
    ClipPropertyAccess access;
};

inline constexpr std::array kClipProperties = {
#define SWF_CLIP_PROPERTY_INFO(name, index, scriptName, version, access)                           \
    ClipPropertyInfo{ClipProperty::name, scriptName, version, ClipPropertyAccess::access},
    SWF_CLIP_PROPERTIES(SWF_CLIP_PROPERTY_INFO)
#undef SWF_CLIP_PROPERTY_INFO
};

inline constexpr int kClipPropertyCount = int(kClipProperties.size());

constexpr bool clipPropertiesInIndexOrder() {
    for (int i = 0; i < kClipPropertyCount; ++i)
        if (int(kClipProperties[std::size_t(i)].property) != i) return false;
    return true;
}
static_assert(clipPropertiesInIndexOrder(), "the clip properties stand at their own index");

// The entry for a number, or null outside the table.
constexpr const ClipPropertyInfo* clipProperty(int index) {
    return index >= 0 && index < kClipPropertyCount ? &kClipProperties[std::size_t(index)]
                                                    : nullptr;
}

// The property a script name stands for, written exactly as in the table ("_x").
constexpr std::optional<ClipProperty> clipPropertyNamed(std::string_view name) {
    for (const ClipPropertyInfo& info : kClipProperties)
        if (info.name == name) return info.property;
    return std::nullopt;
}

// The same ignoring ASCII case ("_X", "_Alpha"): members of a clip find these whatever the
// movie's version. Every member access on a clip asks, so names not starting with '_' leave at
// once.
constexpr std::optional<ClipProperty> clipPropertyNamedIgnoringCase(std::string_view name) {
    if (name.empty() || name[0] != '_') return std::nullopt;
    for (const ClipPropertyInfo& info : kClipProperties)
        if (base::equalsIgnoringCase(name, info.name)) return info.property;
    return std::nullopt;
}

} // namespace swf
