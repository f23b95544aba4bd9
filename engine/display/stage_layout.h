#pragma once
// How the stage sits in the player's view: the scale mode and the edges it keeps to. The movie's
// scripts (Stage.scaleMode, Stage.align) and the host's settings (Scale, SAlign) set the same
// state; these are the names both sides read and write.

#include <optional>
#include <string>
#include <string_view>

namespace display {

enum class ScaleMode { ShowAll, NoBorder, ExactFit, NoScale };

// Which edges the stage keeps to when the view's room differs from the stage; none on an axis
// centres it there.
struct StageAlign {
    bool left = false, right = false, top = false, bottom = false;
    bool operator==(const StageAlign&) const = default;
};

struct StageLayout {
    ScaleMode scaleMode = ScaleMode::ShowAll;
    StageAlign align;
    bool operator==(const StageLayout&) const = default;
};

// "showAll", "noBorder", "exactFit", "noScale" in any case; nothing for other names.
std::optional<ScaleMode> scaleModeNamed(std::string_view name);
// The scripts' spelling: "showAll", "noBorder", "exactFit", "noScale".
std::string_view scaleModeName(ScaleMode mode);
// The host's spelling: "ShowAll", "NoBorder", "ExactFit", "NoScale".
std::string_view hostScaleModeName(ScaleMode mode);

// The letters T, B, L and R in any order and case; other characters are ignored, and opposite
// letters together leave that axis centred.
StageAlign stageAlignNamed(std::string_view name);
// The canonical spelling: "", "T", "B", "L", "R", "TL", "TR", "BL", "BR".
std::string stageAlignName(StageAlign align);

} // namespace display
