#pragma once
// Objects that show a shape character: a plain shape, or a morph shape at its placed ratio.

#include "engine/display/characters.h"
#include "engine/display/display_object.h"

#include <memory>

namespace display {

class Shape final : public DisplayObject {
public:
    Shape(Player& player, std::uint16_t characterId,
          std::shared_ptr<const ShapeDefinition> definition);

    const ShapeDefinition& definition() const { return *m_definition; }
    Rect localBounds() const override { return m_definition->bounds; }

protected:
    bool hitTestLocal(Point local) const override;

private:
    std::shared_ptr<const ShapeDefinition> m_definition;
};

class MorphShape final : public DisplayObject {
public:
    MorphShape(Player& player, std::uint16_t characterId,
               std::shared_ptr<const MorphShapeDefinition> definition);

    // The shape at the current ratio (0 start .. 65535 end), built when the ratio changes.
    const ShapeDefinition& current() const;
    Rect localBounds() const override { return current().bounds; }

protected:
    bool hitTestLocal(Point local) const override;

private:
    std::shared_ptr<const MorphShapeDefinition> m_definition;
    mutable ShapeDefinition m_current;
    mutable int m_currentRatio = -1;
};

// True when a point (twips) lies in any fill of the shape or on any stroke.
bool shapeContains(const ShapeDefinition& shape, Point local);

} // namespace display
