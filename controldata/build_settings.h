#pragma once
// The settings of the three programs: which movie the block carries, the player's layout size
// and the values that differ between them.

#include "controldata/control_data.h"

#include <cstdint>
#include <string>
#include <vector>

namespace controldata {

enum class BuildVariant { File, Embedded, Focus };

// The player's size in the window layout of each program, in pixels.
struct LayoutSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};
LayoutSize playerLayoutSize(BuildVariant variant);

// The movie path the embedded programs store; nothing ever opens it, they show the carried movie.
inline constexpr char16_t kEmbeddedMoviePath[] =
    u"/usr/local/share/moviehost/movies/sample/zarvelle/ui/xxx.swf";

// The block of one program. `movie` is carried for the embedded variants and ignored for File.
ControlData buildSettings(BuildVariant variant, const std::vector<std::uint8_t>& movie);

} // namespace controldata
