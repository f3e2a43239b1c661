#include "scene/nodes/CameraNode.h"

#include "app/World.h"
#include "gameobject/GameObjectStub.h"

namespace {

constexpr f32 kRadToDeg = 57.29578f;
// A quarter turn about -x: the node's view axis -z becomes the camera's +y, its up +y the camera's +z.
constexpr Quat kNodeToCameraTurn = {-0.70710677f, 0.0f, 0.0f, 0.70710677f};
constexpr u32 kPlacementBits = dirtyBitOf(1) | dirtyBitOf(2) | dirtyBitOf(3) | kDirtyParentMatrix;

// The world's default cell, for a graph placed in no cell (a level's own graph): its first cell.
constexpr u16 kDefaultCellId = 0;

// The first cell of the list, or the default cell for an empty list, as a cell of the game
// instance; null without a game instance or such a cell.
zym::Cell* firstCell(const CellIdList& cells)
{
    const fw::World* game = fw::gameInstance();
    return game ? game->getCellById(cells.count() > 0 ? cells.ids[0] : kDefaultCellId) : nullptr;
}

} // namespace

CameraNode::~CameraNode()
{
    if (cameraman)
        gameObjectManagerStub::deferDelete(cameraman);
    cameraman = nullptr;
}

bool CameraNode::init(NodeBuildContext& context)
{
    Locator::init(context);
    cameraman = gameObjectManagerStub::createByName("Cameraman");
    if (!cameraman)
        return false;
    CameraInterfaceStub* camera = cameraman->cameraInterface();
    if (!camera)
        return false;
    camera->setCell(firstCell(context.cells));
    Vec3 position;
    Quat orientation;
    getPlacement(position, orientation);
    camera->setPlacement(position, orientation);
    return true;
}

void CameraNode::setCells(const CellIdList& cells)
{
    if (CameraInterfaceStub* camera = cameraman ? cameraman->cameraInterface() : nullptr)
        camera->setCell(firstCell(cells));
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
    if (!cameraman)
        return;
    const u8 follow = values[kFollowPlayer] != 0.0f ? 1 : 0;
    if (follow != following) {
        following = follow;
        if (follow) {
            BehaviorCommandStub command;
            command.behaviorId = kFollowPlayerBehavior;
            command.objectParameter = gameObjectManagerStub::player();
            cameraman->startBehavior(command);
        } else {
            cameraman->killBehaviorsById(kFollowPlayerBehavior);
        }
    }

    CameraInterfaceStub* camera = cameraman->cameraInterface();
    if (!camera)
        return;
    camera->setFov(values[kFov] * kRadToDeg);
    gameObjectManagerStub::activeCamera().set(cameraman);
    if (dirtyMask & dirtyBitOf(kEnable)) {
        if (values[kEnable] != 0.0f)
            cameraman->activate();
        else
            cameraman->deactivate();
    }
    if (dirtyMask & kPlacementBits) {
        Vec3 position;
        Quat orientation;
        getPlacement(position, orientation);
        if (following)
            camera->getOrientation(orientation);
        camera->setPlacement(position, orientation);
    }
}
