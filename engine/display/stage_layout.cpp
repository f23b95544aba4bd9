/*
 * Translates scale modes and stage alignment between enum or flag values and their text names.
 * Reading a scale mode compares against scaleModeName, so the script spellings are kept in one
 * place.
 */
#include "engine/display/stage_layout.h"

#include "base/text.h"

namespace display {

std::optional<ScaleMode> scaleModeNamed(std::string_view name) {
    for (ScaleMode mode :
         {ScaleMode::ShowAll, ScaleMode::NoBorder, ScaleMode::ExactFit, ScaleMode::NoScale})
        if (base::equalsIgnoringCase(name, scaleModeName(mode))) return mode;
    return std::nullopt;
}

std::string_view scaleModeName(ScaleMode mode) {
    switch (mode) {
    case ScaleMode::NoBorder: return "noBorder";
    case ScaleMode::ExactFit: return "exactFit";
    case ScaleMode::NoScale: return "noScale";
    // ShowAll leaves the switch for the final return, which also gives a value outside the enum a
    // name.
    case ScaleMode::ShowAll: break;
    }
    return "showAll";
}

std::string_view hostScaleModeName(ScaleMode mode) {
    switch (mode) {
    case ScaleMode::NoBorder: return "NoBorder";
    case ScaleMode::ExactFit: return "ExactFit";
    case ScaleMode::NoScale: return "NoScale";
    case ScaleMode::ShowAll: break;
    }
    return "ShowAll";
}

StageAlign stageAlignNamed(std::string_view name) {
    StageAlign align;
    for (char c : name) {
        switch (base::lowerAscii(c)) {
        case 't': align.top = true; break;
        case 'b': align.bottom = true; break;
        case 'l': align.left = true; break;
        case 'r': align.right = true; break;
        default: break;
        }
    }
    // Opposite letters cancel: "TBL" keeps just left.
    if (align.top && align.bottom) align.top = align.bottom = false;
    if (align.left && align.right) align.left = align.right = false;
    return align;
}

std::string stageAlignName(StageAlign align) {
    std::string name;
    // Comparing the flags also drops an axis where a caller set both edges directly, so the name
    // reads back as the same placement.
    if (align.top != align.bottom) name += align.top ? 'T' : 'B';
    if (align.left != align.right) name += align.left ? 'L' : 'R';
    return name;
}

} // namespace display
