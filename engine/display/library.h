#pragma once
// The dictionary of one loaded movie: its characters turned into runtime definitions, its export
// names, and its root timeline.

#include "base/result.h"
#include "engine/display/characters.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace swf {
struct Movie;
}

namespace display {

using Character = std::variant<
    std::shared_ptr<const ShapeDefinition>, std::shared_ptr<const MorphShapeDefinition>,
    std::shared_ptr<const SpriteDefinition>, std::shared_ptr<const ButtonDefinition>,
    std::shared_ptr<const EditTextDefinition>, std::shared_ptr<const StaticTextDefinition>,
    std::shared_ptr<const FontDefinition>, std::shared_ptr<const BitmapDefinition>>;

struct Library {
    std::shared_ptr<const swf::Movie> movie;
    std::uint8_t version = 7;
    Rect stage;
    double frameRate = 12;
    std::optional<Rgba> background;
    // Pixels the decoded bitmaps of one movie may take together (at 4 bytes each: 256 MB). A
    // bitmap past it is refused: drawn as nothing, and named in refusedBitmaps.
    static constexpr std::size_t maxBitmapPixels = std::size_t(8192) * 8192;
    std::vector<std::string> refusedBitmaps;
    std::uint16_t maxRecursionDepth = 256;
    std::uint16_t scriptTimeoutSeconds = 15;
    std::map<std::uint16_t, Character> characters;
    std::map<std::string, std::uint16_t, std::less<>> exports; // later names win
    std::map<std::uint16_t, std::string> exportNames;
    // SetTabIndex: depth on the root timeline to tab index.
    std::map<int, int> tabIndices;
    SpriteDefinition root;

    template <class T> std::shared_ptr<const T> find(std::uint16_t id) const {
        auto it = characters.find(id);
        if (it == characters.end()) return nullptr;
        auto* found = std::get_if<std::shared_ptr<const T>>(&it->second);
        return found ? *found : nullptr;
    }
    // The character exported under `name`; case-insensitive lookups for old versions.
    std::optional<std::uint16_t> exported(std::string_view name) const;
};

// Builds the dictionary. Undefined references stay unresolved (drawn as nothing); a character
// defined twice keeps its first definition.
[[nodiscard]] engine::Result<std::shared_ptr<const Library>>
buildLibrary(std::shared_ptr<const swf::Movie> movie);

} // namespace display
