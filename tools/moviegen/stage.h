#pragma once
// The main timeline's one frame: background, panel, the component instances with their
// parameters, the focus display and the arrow.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "swf/builder.h"

namespace moviegen {

// The action bytes of a construct-event script, by the name of its file in stage/construct/
// (without ".as"); nullopt leaves the placement without clip actions.
using ConstructScripts =
    std::function<engine::Result<std::optional<std::vector<std::uint8_t>>>(const std::string&)>;

struct StageFonts {
    std::uint16_t embeddedFontId = 0; // holds the characters of the focus display's caption
    std::uint16_t embeddedFontAscent = 0; // em units (1024 to the em)
};

// The text of the focus display's caption; the embedded font holds exactly its characters.
const std::u16string& focusCaption();

// Defines the stage's own characters and places everything on the main timeline (without
// ShowFrame). `symbols` are the kit's symbols by linkage name.
[[nodiscard]] engine::Result<void> buildStage(swf::MovieBuilder& movie,
                                              const std::map<std::string, std::uint16_t>& symbols,
                                              const StageFonts& fonts,
                                              const ConstructScripts& constructScripts);

} // namespace moviegen
