/*
 * Implements the game object that owns a camera, takes its place on the scene's camera stack and
 * picks which behaviours may steer it. Construction creates the camera and activates the object;
 * destruction ends the behaviours, leaves the stack and only then frees the camera. Outside code
 * reaches the camera through the interface queries, while position, orientation and lens questions
 * are forwarded to it with fallbacks for a null camera. The listener's place can come from the
 * followed target instead of the camera.
 */
#include "gameobject/Cameraman.h"

#include "body/ZUvoCritterControl.h"
#include "camera/adapter/CameramanCamera.h"
#include "gameobject/GameObjectFactory.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "scene/CameraThing.h"
#include "scene/SceneContext.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr s32 kManagedGroup = 1;
constexpr s32 kWarpToBehavior = 10;

// The camera behaviours the camera-man makes itself: follow, track and aim at the target, move,
// fly free, first person, listen from the camera or from the target. The warp comes from its
// pool in the root chain, like every other id.
constexpr s32 kCameraBehaviors[] = {1, 2, 3, 4, 5, 7, 19, 20};

int camerasDestroyed = 0;
// Null until setBehaviorMaker is called; until then createBehavior answers false for the ids in
// kCameraBehaviors.
Cameraman::BehaviorMaker installedMaker = nullptr;

// Null when there is no scene context; activate and deactivate then skip the stack but still
// update their flags.
CameraStack* gameCameraStack()
{
    const SceneContext* scene = sceneContext();
    return scene ? scene->cameraStack : nullptr;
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

void Cameraman::setBehaviorMaker(BehaviorMaker maker)
{
    installedMaker = maker;
}

Cameraman::BehaviorMaker Cameraman::behaviorMaker()
{
    return installedMaker;
}

bool Cameraman::isOwnBehavior(s32 id)
{
    return std::find(std::begin(kCameraBehaviors), std::end(kCameraBehaviors), id) !=
           std::end(kCameraBehaviors);
}

Cameraman::Cameraman() : camera(new CameramanCamera(this))
{
    if (!pendingDelete)
        GameObjectManager::instance().addToGroup(kManagedGroup, this);
    activate();
}

Cameraman::~Cameraman()
{
    // The behaviours end while the camera they steer is still there.
    destroyAllStacks();
    // Must come before the delete, so that the stack does not keep an entry whose camera is gone.
    // It does nothing if the camera-man was already inactive.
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

// Goes through getInterface, which stores a Cameraman pointer, so casting back from void is exact.
// A null object gives null.
Cameraman* Cameraman::of(fw::GameObjectBase* object)
{
    void* found = nullptr;
    if (!object || !object->getInterface(kKindCameraman, found) || !found)
        return nullptr;
    return static_cast<Cameraman*>(found);
}

Cameraman* Cameraman::fromCamera(CameraObject* camera)
{
    return camera ? of(camera->cameraGameObject()) : nullptr;
}

// Id 0 is answered like the camera-man's own kind. On refusal `out` is left untouched.
bool Cameraman::getInterface(s32 interfaceId, void*& out)
{
    if (interfaceId != 0 && interfaceId != kKindCameraman)
        return false;
    out = this;
    return true;
}

bool Cameraman::queryInterface(s32 interfaceId, void*& out)
{
    switch (interfaceId) {
    case kInterfacePlacement:
    case kInterfaceCamera:
        // Converted to the interface type before it becomes a void pointer, since a base may sit
        // at another address within the camera and callers cast back to exactly this type. The
        // answer is true even when the pointer is null, so callers must test both.
        out = camera ? static_cast<I_CAMERA*>(camera) : nullptr;
        return true;
    case kInterfaceCameraPlacement:
        out = camera ? static_cast<CameraPlacement*>(camera) : nullptr;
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
    return camera ? camera->getCell() : nullptr;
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

// Id 3 is in the list and goes to the installed maker; ids 6 and 10 go to the base class. When no
// maker is installed or it returns null, the result is false and `behavior` keeps its old value.
bool Cameraman::createBehavior(BehaviorCommand& command, BehaviorBase*& behavior)
{
    if (command.id == kWarpToBehavior || !isOwnBehavior(command.id))
        return GameObjectBase::createBehavior(command, behavior);
    BehaviorBase* made = installedMaker ? installedMaker(*this, command) : nullptr;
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

namespace {

// The focus an object answers as interface 4: position, then orientation.
bool focusOfObject(fw::GameObjectBase& object, Vec3& where, Quat& aim)
{
    void* found = nullptr;
    if (!object.queryInterface(Cameraman::kInterfaceFocus, found) || !found)
        return false;
    // Elements 0 to 2 are the position and 3 to 6 the orientation, in the order of Quat's members.
    f32 transform[7];
    static_cast<AimTarget*>(found)->getAimTransform(transform);
    where = {transform[0], transform[1], transform[2]};
    aim = {transform[3], transform[4], transform[5], transform[6]};
    return true;
}

} // namespace

bool Cameraman::getFocus(Vec3& where, Quat& aim)
{
    return focusOfObject(*this, where, aim);
}

void Cameraman::getListenerTransform(Vec3& where, Quat& aim)
{
    where = scenePosition();
    // The orientation is the camera's even when the position above came from the followed target.
    aim = getOrientation();
}

I_CAMERA* Cameraman::getCamera() const
{
    return camera;
}

void Cameraman::activateCamera(CameraObject* previous)
{
    ++activations;
    previousCamera = previous;
}

Vec3 Cameraman::position() const
{
    Vec3 eye = {0.0f, 0.0f, 0.0f};
    if (camera)
        camera->getPosition(eye);
    return eye;
}

// The target's focus is used only if listenFromCamera is off, a target exists and it answers the
// focus interface; otherwise the camera's own position is the result. The target's orientation is
// read but dropped.
Vec3 Cameraman::scenePosition() const
{
    Vec3 focus;
    Quat aim;
    fw::GameObjectBase* followed = target.target();
    if (!listenFromCamera && followed && focusOfObject(*followed, focus, aim))
        return focus;
    return position();
}

f32 Cameraman::fieldOfView() const
{
    // Naming the class selects CameraObject's own version, which supplies the value when there is
    // no camera.
    return camera ? camera->getFieldOfView() : CameraObject::fieldOfView();
}
