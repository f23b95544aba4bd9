#pragma once
// Static text (DefineText, DefineText2): glyph runs from embedded font outlines.

#include "engine/display/characters.h"
#include "engine/display/display_object.h"

#include <memory>

namespace display {

class StaticText final : public DisplayObject {
public:
    StaticText(Player& player, std::uint16_t characterId,
               std::shared_ptr<const StaticTextDefinition> definition);

    const StaticTextDefinition& definition() const { return *m_definition; }
    Rect localBounds() const override { return m_definition->bounds; }

private:
    std::shared_ptr<const StaticTextDefinition> m_definition;
};

} // namespace display
