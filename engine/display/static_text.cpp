/*
 * Builds a StaticText around a shared definition, which must not be null because its accessors
 * dereference it.
 */
#include "engine/display/static_text.h"

namespace display {

StaticText::StaticText(Player& player, std::uint16_t characterId,
                       std::shared_ptr<const StaticTextDefinition> definition)
    : DisplayObject(ObjectKind::StaticText, player, characterId)
    , m_definition(std::move(definition)) {}

} // namespace display
