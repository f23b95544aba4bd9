#pragma once
// The kit's symbols: one sprite per component with the parts its class expects (a hidden
// boundingBox_mc that gives the natural size, and the text field the class drives), and the
// ListRow the list attaches for each visible row. Each is exported under its linkage name.

#include <cstdint>
#include <map>
#include <string>

#include "swf/builder.h"

namespace moviegen {

struct ComponentSymbol {
    std::string linkage;   // "TextInput"
    std::string className; // "mx.controls.TextInput"
};

// The components the stage places, with the classes registered for them.
const std::vector<ComponentSymbol>& componentSymbols();

// Defines and exports the symbols; returns their character ids by linkage name. `deviceFontId`
// is the "_sans" device font of every text field.
std::map<std::string, std::uint16_t> defineComponentSymbols(swf::MovieBuilder& movie,
                                                            std::uint16_t deviceFontId,
                                                            const std::vector<std::uint8_t>& stopAction);

// One line of device text ("_sans", 12 pixels, black, left margin 0, leading 2 pixels), `width`
// by `height` pixels, editable unless `readOnly`.
swf::DefineEditText deviceTextField(std::uint16_t fontId, int width, int height, bool readOnly,
                                    swf::TextAlign align = swf::TextAlign::Left);

} // namespace moviegen
