/*
 * Waits until the behaviour's inherited age reaches the delay, then hands the object to the
 * manager and finishes.
 */
#include "gameobject/behavior/KillObject.h"

#include "gameobject/GameObjectManager.h"
#include "gameobject/ZUvoGameObject.h"
#include "gameobject/behavior/BehaviorCommand.h"

namespace {

[[maybe_unused]] const fw::RTTI& registered = KillObject::classRecord();

} // namespace

KillObject::KillObject(BehaviorCommand& command, zuvo::ZUvoGameObject* object)
    : ZUvoGameObjectBehavior(command, object)
{
    s32 whole = 0;
    // The integer is read only when no float can be, so a delay given as the whole number 3
    // becomes 3.0.
    if (!command.readFloat(delay) && command.readInt(whole))
        delay = f32(whole);
    if (!(delay == delay)) // not a number: no wait
        delay = 0.0f;
}

const fw::RTTI& KillObject::classRecord()
{
    static const fw::RTTI record("KillObject", "zuvo::ZUvoGameObjectBehavior");
    return record;
}

void KillObject::update(f32)
{
    if (age < delay)
        return;
    GameObjectManager::instance().deleteObject(zuvoObject.target());
    finish();
}
