#include "scene/nodes/CameraNode.h"

#include "scene/SceneContext.h"
#include "scene/nodes/CameraOperator.h"

namespace {

constexpr f32 kRadToDeg = 57.29578f;
// A quarter turn about -x: the node's view axis -z becomes the camera's +y, its up +y the camera's +z.
constexpr Quat kNodeToCameraTurn = {-0.70710677f, 0.0f, 0.0f, 0.70710677f};
constexpr u32 kPlacementBits = dirtyBitOf(1) | dirtyBitOf(2) | dirtyBitOf(3) | kDirtyParentMatrix;

// The world's default cell, for a graph placed in no cell (a level's own graph): its first cell.
constexpr u16 kDefaultCellId = 0;

// The first cell of the list, or the default cell for an empty list, as a cell of the scene
// context; null without a context or such a cell.
zym::Cell* firstCell(const CellIdList& cells)
{
    const SceneContext* scene = sceneContext();
    return scene ? scene->getCellById(cells.count() > 0 ? cells.ids[0] : kDefaultCellId) : nullptr;
}

} // namespace

CameraNode::~CameraNode()
{
    if (cameramanId >= 0)
        cameraOperator::release(cameramanId);
    cameramanId = -1;
}

fw::GameObjectBase* CameraNode::cameraman() const
{
    return cameramanId >= 0 ? cameraOperator::find(cameramanId) : nullptr;
}

bool CameraNode::init(NodeBuildContext& context)
{
    Locator::init(context);
    fw::GameObjectBase* object = cameraOperator::create();
    if (!object)
        return false;
    cameramanId = cameraOperator::idOf(*object);
    I_CAMERA* camera = cameraOperator::camera(*object);
    if (!camera)
        return false;
    cameraOperator::setCell(*camera, firstCell(context.cells));
    Vec3 position;
    Quat orientation;
    getPlacement(position, orientation);
    cameraOperator::setPlacement(*camera, position, orientation);
    return true;
}

void CameraNode::setCells(const CellIdList& cells)
{
    fw::GameObjectBase* object = cameraman();
    if (I_CAMERA* camera = object ? cameraOperator::camera(*object) : nullptr)
        cameraOperator::setCell(*camera, firstCell(cells));
}

void CameraNode::getPlacement(Vec3& position, Quat& orientation) const
{
    Quat parent;
    quatFromScaledMatrix(parent, getParentMatrix());
    quatMultiply(orientation, kNodeToCameraTurn, parent);
    getWorldPosition(position);
}

void CameraNode::evaluate(u32 dirtyMask)
{
    fw::GameObjectBase* object = cameraman();
    if (!object)
        return;
    const u8 follow = values[kFollowPlayer] != 0.0f ? 1 : 0;
    if (follow != following) {
        following = follow;
        cameraOperator::followPlayer(*object, kFollowPlayerBehavior, follow != 0);
    }

    I_CAMERA* camera = cameraOperator::camera(*object);
    if (!camera)
        return;
    cameraOperator::setFov(*camera, values[kFov] * kRadToDeg);
    cameraOperator::makeActiveCamera(*object);
    if (dirtyMask & dirtyBitOf(kEnable))
        cameraOperator::setEnabled(*object, values[kEnable] != 0.0f);
    if (dirtyMask & kPlacementBits) {
        Vec3 position;
        Quat orientation;
        getPlacement(position, orientation);
        if (following)
            cameraOperator::getOrientation(*camera, orientation);
        cameraOperator::setPlacement(*camera, position, orientation);
    }
}
