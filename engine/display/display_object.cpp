/*
 * Keeps the placement, look and mask pairing that display objects share, and answers questions of
 * size, position, hits and paths by climbing the parent chain. Scale and rotation are derived from
 * the matrix on demand and cached; their setters write the values back because a matrix cannot
 * hold them all. Script setters also raise a flag that the place variants leave alone. Changes of
 * matrix, colour or visibility go through markDirty, which asks for a redraw only when the change
 * can show.
 */
#include "engine/display/display_object.h"

#include "engine/display/edit_text.h"
#include "engine/display/movie_clip.h"
#include "engine/display/player.h"
#include "engine/display/player_impl.h"

#include <cmath>
#include <numbers>

namespace display {

namespace {
constexpr double kDegrees = 180.0 / std::numbers::pi;

// Brings an angle into the range -180 to 180: 270 becomes -90, while 540 leaves 180 and stays
// there. Both ends are possible results.
double normalisedDegrees(double degrees) {
    if (!std::isfinite(degrees)) return 0;
    double d = std::fmod(degrees, 360.0);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}
} // namespace

DisplayObject::DisplayObject(ObjectKind kind, Player& player, std::uint16_t characterId)
    : m_kind(kind)
    , m_player(player)
    , m_characterId(characterId) {}

DisplayObject::~DisplayObject() {
    // Objects are removed before they are destroyed; this only keeps a partner that outlives
    // an object torn down with the player from pointing at it.
    if (m_mask) m_mask->m_masked = nullptr;
    if (m_masked) m_masked->m_mask = nullptr;
}

void DisplayObject::markDirty() const {
    for (const DisplayObject* o = this; o; o = o->m_parent) {
        // A mask draws nothing itself, hidden or not, but its shape shows in what it masks.
        if (o->m_masked) break;
        // The object's own flag is not looked at, because hiding it needs a redraw too; under a
        // hidden ancestor nothing changes on screen.
        if (o != this && !o->m_visible) return;
    }
    m_player.markDirty();
}

void DisplayObject::setMask(DisplayObject* mask) {
    if (mask == this) mask = nullptr;
    if (mask == m_mask) return;
    if (m_mask) m_mask->m_masked = nullptr;
    m_mask = nullptr;
    if (mask) {
        // A mask serves one object at a time. If A was masked by M and B now takes M, A loses its
        // mask here before M points at B.
        if (mask->m_masked) mask->m_masked->m_mask = nullptr;
        mask->m_masked = this;
        m_mask = mask;
    }
    m_player.markDirty();
}

void DisplayObject::dropMaskPairings() {
    if (!m_mask && !m_masked) return;
    if (m_mask) m_mask->m_masked = nullptr;
    if (m_masked) m_masked->m_mask = nullptr;
    m_mask = m_masked = nullptr;
    m_player.markDirty();
}

// Ignores the visible flag, since a hidden mask still masks; a mask whose matrix cannot be
// inverted covers nothing.
bool DisplayObject::maskCovers(Point stageTwips) const {
    Matrix inverse;
    if (!worldMatrix().invert(inverse)) return false;
    return hitTestLocal(inverse.map(stageTwips));
}

// Null for a root and for a part of a button, whose container is no clip.
MovieClip* DisplayObject::parent() const {
    return m_parent && m_parent->m_kind == ObjectKind::MovieClip ? static_cast<MovieClip*>(m_parent)
                                                                 : nullptr;
}

void DisplayObject::setName(std::string name) {
    m_name = std::move(name);
    ++PlayerImpl::of(player()).childNamesVersion;
}

void DisplayObject::setMatrix(const Matrix& matrix) {
    // Set before the comparison, so a script that writes the same matrix still counts as having
    // set it.
    m_matrixFromScript = true;
    if (matrix == m_matrix) return;
    m_matrix = matrix;
    m_scaleCacheValid = false;
    if (m_visible) markDirty();
}

void DisplayObject::placeMatrix(const Matrix& matrix) {
    if (matrix == m_matrix) return;
    m_matrix = matrix;
    m_scaleCacheValid = false;
    if (m_visible) markDirty();
}

void DisplayObject::setColorTransform(const ColorTransform& transform) {
    m_colorFromScript = true;
    placeColorTransform(transform);
}

void DisplayObject::placeColorTransform(const ColorTransform& transform) {
    if (transform == m_colorTransform) return;
    m_colorTransform = transform;
    if (m_visible) markDirty();
}

// A text field's position is the corner of its box, not its origin. With twenty twips to the pixel
// and a box starting at -40, setting x to 10 gives tx = 200 + 40 = 240.
Point DisplayObject::positionOffset() const {
    if (m_kind != ObjectKind::EditText) return {};
    const Rect box = static_cast<const EditText*>(this)->box();
    return {box.xMin, box.yMin};
}

void DisplayObject::setX(double pixels) {
    if (!std::isfinite(pixels)) return;
    Matrix m = m_matrix;
    m.tx = pixels * kTwipsPerPixel - positionOffset().x;
    // Moving leaves scale and rotation alone, so a valid cache survives the reset in setMatrix;
    // deriving again could lose values that only the cache holds.
    const bool keepCache = m_scaleCacheValid;
    setMatrix(m);
    m_scaleCacheValid = keepCache;
}

void DisplayObject::setY(double pixels) {
    if (!std::isfinite(pixels)) return;
    Matrix m = m_matrix;
    m.ty = pixels * kTwipsPerPixel - positionOffset().y;
    const bool keepCache = m_scaleCacheValid;
    setMatrix(m);
    m_scaleCacheValid = keepCache;
}

void DisplayObject::updateScaleCache() const {
    if (m_scaleCacheValid) return;
    const Matrix& m = m_matrix;
    m_xScale = std::hypot(m.a, m.b) * 100.0;
    m_yScale = std::hypot(m.c, m.d) * 100.0;
    // A mirrored matrix is read as a negative y scale. So a = -1, d = 1 gives x 100, y -100 and
    // half a turn, although a script may have asked for x -100.
    if (m.a * m.d - m.b * m.c < 0) m_yScale = -m_yScale;
    m_rotation = (m.a == 0 && m.b == 0) ? 0 : std::atan2(m.b, m.a) * kDegrees;
    m_scaleCacheValid = true;
}

double DisplayObject::xScale() const {
    updateScaleCache();
    return m_xScale;
}

double DisplayObject::yScale() const {
    updateScaleCache();
    return m_yScale;
}

double DisplayObject::rotation() const {
    updateScaleCache();
    return normalisedDegrees(m_rotation);
}

namespace {
// Rebuilds a matrix from scales (percent) and rotation (degrees), keeping the skew between the
// axes that `old` had.
Matrix compose(const Matrix& old, double xScale, double yScale, double rotationDegrees) {
    const double xAngle = (old.a == 0 && old.b == 0) ? 0 : std::atan2(old.b, old.a);
    double yAngle = (old.c == 0 && old.d == 0) ? xAngle : std::atan2(-old.c, old.d);
    // The negative y scale already carries the mirroring, so it is taken out of the angle; left
    // in, it would be applied twice. For a = 1, d = -1 the angle is 0, and d comes back as -1
    // times cos 0, which is -1.
    if (old.a * old.d - old.b * old.c < 0) yAngle = std::atan2(old.c, -old.d);
    const double skew = yAngle - xAngle;
    const double r = rotationDegrees / kDegrees;
    Matrix m = old;
    m.a = xScale / 100.0 * std::cos(r);
    m.b = xScale / 100.0 * std::sin(r);
    m.c = -yScale / 100.0 * std::sin(r + skew);
    m.d = yScale / 100.0 * std::cos(r + skew);
    return m;
}
} // namespace

void DisplayObject::setXScale(double percent) {
    if (!std::isfinite(percent)) return;
    updateScaleCache();
    const double y = m_yScale, r = m_rotation;
    setMatrix(compose(m_matrix, percent, y, r));
    // setMatrix may have dropped the cache, so the exact values go back in. At 0 percent the
    // matrix has no x axis left to read the rotation from, but the cache still has it.
    m_xScale = percent;
    m_yScale = y;
    m_rotation = r;
    m_scaleCacheValid = true;
}

void DisplayObject::setYScale(double percent) {
    if (!std::isfinite(percent)) return;
    updateScaleCache();
    const double x = m_xScale, r = m_rotation;
    setMatrix(compose(m_matrix, x, percent, r));
    m_xScale = x;
    m_yScale = percent;
    m_rotation = r;
    m_scaleCacheValid = true;
}

void DisplayObject::setRotation(double degrees) {
    if (!std::isfinite(degrees)) return;
    updateScaleCache();
    const double x = m_xScale, y = m_yScale, r = normalisedDegrees(degrees);
    setMatrix(compose(m_matrix, x, y, r));
    m_xScale = x;
    m_yScale = y;
    m_rotation = r;
    m_scaleCacheValid = true;
}

// Measured along the parent's axes: an object 100 by 50 pixels turned by 90 degrees is 50 wide.
double DisplayObject::width() const {
    return boundsIn(m_parent).width() / kTwipsPerPixel;
}

double DisplayObject::height() const {
    return boundsIn(m_parent).height() / kTwipsPerPixel;
}

void DisplayObject::setWidth(double pixels) {
    if (m_kind == ObjectKind::EditText) {
        // A text field's size is its box: resizing re-wraps the text instead of scaling it.
        if (!std::isfinite(pixels) || pixels < 0) return;
        auto* field = static_cast<EditText*>(this);
        Rect box = field->box();
        box.xMax = box.xMin + std::min(pixels, 1e6) * kTwipsPerPixel;
        field->setBox(box);
        return;
    }
    const double current = width();
    if (!std::isfinite(pixels) || pixels < 0 || current <= 0) return;
    // Scales by ratio: 50 pixels wide at 100 percent, asked for 200, becomes 400 percent. An
    // object without width has no ratio, hence the check above.
    setXScale(xScale() * pixels / current);
}

void DisplayObject::setHeight(double pixels) {
    if (m_kind == ObjectKind::EditText) {
        if (!std::isfinite(pixels) || pixels < 0) return;
        auto* field = static_cast<EditText*>(this);
        Rect box = field->box();
        box.yMax = box.yMin + std::min(pixels, 1e6) * kTwipsPerPixel;
        field->setBox(box);
        return;
    }
    const double current = height();
    if (!std::isfinite(pixels) || pixels < 0 || current <= 0) return;
    setYScale(yScale() * pixels / current);
}

void DisplayObject::setAlpha(double percent) {
    if (!std::isfinite(percent)) return;
    ColorTransform t = m_colorTransform;
    t.alphaMult = percent / 100.0;
    setColorTransform(t);
}

void DisplayObject::setVisible(bool visible) {
    if (visible == m_visible) return;
    m_visible = visible;
    markDirty();
}

Rect DisplayObject::boundsIn(const DisplayObject* space) const {
    Matrix toSpace = worldMatrix();
    if (space) {
        Matrix inverse;
        // A space squashed flat has no way back from the stage, so the result is a default
        // rectangle.
        if (!space->worldMatrix().invert(inverse)) return {};
        toSpace = inverse * toSpace;
    }
    return toSpace.map(localBounds());
}

Matrix DisplayObject::worldMatrix() const {
    Matrix m = m_matrix;
    // A container's matrix goes on the left, so the object's own is applied first and the root's
    // last.
    for (const DisplayObject* o = m_parent; o; o = o->m_parent)
        m = o->m_matrix * m;
    return m;
}

ColorTransform DisplayObject::worldColorTransform() const {
    ColorTransform t = m_colorTransform;
    for (const DisplayObject* o = m_parent; o; o = o->m_parent)
        t = o->m_colorTransform * t;
    return t;
}

bool DisplayObject::visibleOnStage() const {
    for (const DisplayObject* o = this; o; o = o->m_parent)
        if (!o->m_visible) return false;
    return !m_removed;
}

bool DisplayObject::hitTest(Point stageTwips, bool shapeExact) const {
    if (!visibleOnStage()) return false;
    // The mask limits both kinds of test, so it is asked before the choice between bounding box
    // and shape.
    if (m_mask && !m_mask->maskCovers(stageTwips)) return false;
    if (!shapeExact) return boundsIn(nullptr).contains(stageTwips);
    Matrix inverse;
    if (!worldMatrix().invert(inverse)) return false;
    return hitTestLocal(inverse.map(stageTwips));
}

bool DisplayObject::hitTestLocal(Point local) const {
    return localBounds().contains(local);
}

std::string DisplayObject::targetPath() const {
    if (!m_parent) {
        if (m_kind == ObjectKind::MovieClip)
            return "_level" + std::to_string(static_cast<const MovieClip*>(this)->level());
        return m_name;
    }
    // A part of a button has no path of its own and answers with its container's.
    if (!parent()) return m_parent->targetPath();
    return m_parent->targetPath() + "." + m_name;
}

std::string DisplayObject::slashPath() const {
    if (!m_parent) return "/";
    if (!parent()) return m_parent->slashPath();
    const std::string parentPath = m_parent->slashPath();
    // The root is already a slash; without this case its child menu would get a double slash
    // instead of /menu.
    return parentPath == "/" ? "/" + m_name : parentPath + "/" + m_name;
}

MovieClip* DisplayObject::root() const {
    const DisplayObject* o = this;
    while (o->m_parent)
        o = o->m_parent;
    return o->m_kind == ObjectKind::MovieClip
               ? const_cast<MovieClip*>(static_cast<const MovieClip*>(o))
               : nullptr;
}

} // namespace display
