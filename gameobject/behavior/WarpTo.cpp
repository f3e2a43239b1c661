/*
 * Reads a destination from a command when the behaviour is built and applies it on the first
 * update, through the placement interface of the owning object. The base class does the reading
 * and the placing; the ZUvoWarpTo variant tells a camera that follows the object about the new
 * cell and then hands over to the base. The placement interface is looked up once before reading
 * and again before placing, since the owner can change in between.
 */
#include "gameobject/behavior/WarpTo.h"

#include "body/CharacterKind.h"
#include "body/Critter.h"
#include "body/ZUvoCritterControl.h"
#include "camera/adapter/CameramanCamera.h"
#include "gameobject/Cameraman.h"
#include "gameobject/GameObjectBase.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/ObjectMessage.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "script/LuaRef.h"

namespace {

constexpr s32 kInterfacePlacement = 0;

// The owner's placement interface; null when it answers none.
void* placementOf(fw::GameObjectBase* owner)
{
    void* found = nullptr;
    if (!owner || !owner->queryInterface(kInterfacePlacement, found))
        return nullptr;
    return found;
}

} // namespace

PooledBehaviorFactory<WarpTo> WarpTo::pool("WarpTo", 4);
PooledBehaviorFactory<ZUvoWarpTo> ZUvoWarpTo::pool("ZUvoWarpTo", 4);

WarpToBase::WarpToBase(fw::GameObjectBase* owner, BehaviorCommand& command) : ObjectBehavior(command, owner)
{
    if (!placementOf(owner)) {
        finish();
        return;
    }
    LuaRef table;
    // The conditional covers the whole && expression: a table that is present and can be read goes
    // to readParams, anything else to readPositional.
    const bool read = command.peekTag() == kParamTable && command.readTable(table) ? readParams(table)
                                                                                   : readPositional(command);
    if (!read)
        finish();
}

bool WarpToBase::readParams(const LuaRef& table)
{
    // Both kinds are checked before any member is written, so the defaults passed below do not
    // stand in for a missing table.
    if (table.kindOf("targetVector") != kLuaKindTable || table.kindOf("targetOrient") != kLuaKindTable)
        return false;
    const f32 origin[3] = {0.0f, 0.0f, 0.0f};
    const f32 identity[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    f32 vector[3];
    f32 turn[4];
    table.getVector3("targetVector", vector, origin);
    table.getVector4("targetOrient", turn, identity);
    position = {vector[0], vector[1], vector[2]};
    orientation = {turn[0], turn[1], turn[2], turn[3]};
    cell = nullptr;
    return true;
}

bool WarpToBase::readPositional(BehaviorCommand& command)
{
    f32 vector[3];
    if (!command.readVector(vector))
        return false;
    f32 turn[4];
    // Without a four-float vector the orientation must follow as four separate numbers; running
    // out after, say, three of them fails the whole command.
    if (!command.readVector4(turn)) {
        for (f32& component : turn)
            if (!command.readFloat(component))
                return false;
    }
    // The members are set once position and orientation have both been read, so a failed command
    // leaves them at their defaults.
    position = {vector[0], vector[1], vector[2]};
    orientation = {turn[0], turn[1], turn[2], turn[3]};
    cell = nullptr;
    void* address = nullptr;
    HandleTarget* destination = nullptr;
    // The cell is optional: when neither an address nor an object follows, it stays null and the
    // command still succeeds.
    if (command.readPointer(address))
        cell = static_cast<zym::Cell*>(address);
    else if (command.readObject(destination) && destination)
        cell = static_cast<fw::GameObjectBase*>(destination)->getCell(); // an object value is a game object
    return true;
}

void WarpToBase::update(f32)
{
    fw::GameObjectBase* owner = object.target();
    void* placement = placementOf(owner);
    if (!placement) {
        finish();
        return;
    }
    Vec3 point = position;
    if (const ZUvoCritter* character = owner->getCritter()) {
        // With a radius of 0.5 and an aspect ratio of 2 the point rises by 1. The sum goes into a
        // local copy, so the stored position stays as the command gave it.
        if (const ZUvoSpecies* species = character->species)
            point.z += species->baseCollisionRadius * species->collisionAspectRatio;
    }
    if (Cameraman::of(owner)) {
        // A camera-man's placement interface is its camera.
        I_CAMERA* camera = static_cast<I_CAMERA*>(placement);
        // A null cell is replaced by the camera's current one here, while warpTo below is handed
        // the null itself.
        camera->setPlacement(point, orientation, cell ? cell : camera->getCell());
    } else {
        static_cast<WarpTarget*>(placement)->warpTo(point, orientation, cell);
    }
    finish();
}

void ZUvoWarpTo::update(f32 elapsed)
{
    fw::GameObjectBase* owner = object.target();
    Cameraman* camera = Cameraman::of(GameObjectManager::instance().activeCamera.target());
    // This has to come before the base update, which moves the object and finishes the behaviour.
    // The message goes out with a null cell too, when the command named none.
    if (owner && camera && camera->getTarget() == owner) {
        CameraCellMessage message;
        message.object = owner;
        message.cell = cell;
        camera->handleMessage(message);
    }
    WarpToBase::update(elapsed);
}
