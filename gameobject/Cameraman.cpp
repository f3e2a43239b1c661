#include "gameobject/Cameraman.h"

#include "gameobject/CameraInterfaceStub.h"
#include "gameobject/GameObjectFactory.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "gameobject/behavior/BehaviorFactory.h"
#include "scene/SceneContext.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr s32 kManagedGroup = 1;
constexpr s32 kListenerInterface = 4;
constexpr s32 kWarpToBehavior = 10;

// The camera behaviours the camera-man makes itself: follow, track and aim at the target, move,
// fly free, first person, listen from the camera or from the target. Their classes register their
// create functions with the behaviour registry; the warp comes from its pool in the root chain.
constexpr s32 kCameraBehaviors[] = {1, 2, 3, 4, 5, 7, 19, 20};

int camerasDestroyed = 0;

CameraStack* gameCameraStack()
{
    const SceneContext* scene = sceneContext();
    return scene ? scene->cameraStack : nullptr;
}

bool isCameraBehavior(s32 id)
{
    return std::find(std::begin(kCameraBehaviors), std::end(kCameraBehaviors), id) !=
           std::end(kCameraBehaviors);
}

// Registered before the entry point runs; GameObjectFactory::registry names the registrar so the
// game's link keeps this file.
struct CameramanRegistrar {
    CameramanRegistrar() { GameObjectFactory::registerType(Cameraman::kTypeId, Cameraman::create); }
};
const CameramanRegistrar registrar;

} // namespace

// Referenced by the factory, so that linking the factory brings the registrar in.
extern const void* const cameramanRegistrar;
const void* const cameramanRegistrar = &registrar;

Cameraman::Cameraman() : camera(new CameraInterfaceStub)
{
    if (!pendingDelete)
        GameObjectManager::instance().addToGroup(kManagedGroup, this);
    activate();
}

Cameraman::~Cameraman()
{
    deactivate();
    delete camera;
    camera = nullptr;
    target.set(nullptr);
    ++camerasDestroyed;
}

fw::GameObjectBase* Cameraman::create(const fw::GameObjectInitData*)
{
    return new Cameraman;
}

int Cameraman::destroyedCount()
{
    return camerasDestroyed;
}

bool Cameraman::getInterface(s32 interfaceId, void*& out)
{
    if (interfaceId != 0 && interfaceId != 1)
        return false;
    out = this;
    return true;
}

bool Cameraman::queryInterface(s32 interfaceId, void*& out)
{
    switch (interfaceId) {
    case 0:
    case 3:
        out = camera;
        return true;
    case 1:
        out = camera ? &camera->thing : nullptr;
        return true;
    default:
        return false;
    }
}

Quat Cameraman::getOrientation() const
{
    Quat out = kQuatIdentity;
    if (camera)
        camera->getOrientation(out);
    return out;
}

zym::Cell* Cameraman::getCell() const
{
    return camera ? camera->thing.currentCell : nullptr;
}

void Cameraman::getPosition(Vec3& out) const
{
    out = position();
}

bool Cameraman::queryPath(s32, s32, const Vec3&, u32& out) const
{
    out = 0;
    return true;
}

bool Cameraman::createBehavior(BehaviorCommand& command, BehaviorBase*& behavior)
{
    if (command.id == kWarpToBehavior || !isCameraBehavior(command.id))
        return GameObjectBase::createBehavior(command, behavior);
    const BehaviorCreateFunction create = BehaviorFactory::registry().find(command.id);
    BehaviorBase* made = create ? create(this, command) : nullptr;
    if (!made)
        return false;
    behavior = made;
    return true;
}

void Cameraman::activate()
{
    if (CameraStack* stack = gameCameraStack())
        stack->push(this);
    onStack = 1;
    active = 1;
}

void Cameraman::deactivate()
{
    if (!active)
        return;
    if (CameraStack* stack = gameCameraStack())
        stack->remove(this);
    onStack = 0;
    active = 0;
}

void Cameraman::getListenerTransform(Vec3& where, Quat& aim)
{
    where = position();
    fw::GameObjectBase* followed = target.target();
    void* listener = nullptr;
    if (followed && !ownListenerPoint && followed->queryInterface(kListenerInterface, listener) && listener)
        static_cast<ListenerPoint*>(listener)->getListenerPoint(where);
    aim = getOrientation();
}

void Cameraman::setCameraPlacement(const Vec3& where, const Quat& aim)
{
    if (camera)
        camera->setPlacement(where, aim);
}

void Cameraman::setCameraFov(f32 degrees)
{
    if (camera)
        camera->setFov(degrees);
}

void Cameraman::setCameraCell(zym::Cell* cell)
{
    if (camera)
        camera->setCell(cell);
}

void Cameraman::activateCamera(CameraObject* previous)
{
    ++activations;
    previousCamera = previous;
}

Vec3 Cameraman::position() const
{
    return camera ? camera->thing.eyePosition : Vec3{0.0f, 0.0f, 0.0f};
}

f32 Cameraman::fieldOfView() const
{
    return camera ? camera->thing.fov : CameraObject::fieldOfView();
}
