/*
 * Holds a copied play-animation message and hands it to the owning object when its countdown ends.
 * The constructor reads the delay and then the message address, in that order; update counts down,
 * sends once and finishes.
 */
#include "gameobject/behavior/DelayedAnimPlay.h"

#include "gameobject/GameObjectBase.h"
#include "gameobject/behavior/BehaviorCommand.h"

namespace {

constexpr f32 kDefaultFadeIn = 0.25f;

} // namespace

PooledBehaviorFactory<BEHDelayed_AnimPlay> BEHDelayed_AnimPlay::pool("BEHDelayed_AnimPlay", 2);

BEHDelayed_AnimPlay::BEHDelayed_AnimPlay(fw::GameObjectBase* owner, BehaviorCommand& command)
    : ObjectBehavior(command, owner)
{
    message.animFadeInTime = kDefaultFadeIn;
    void* address = nullptr;
    if (!command.readFloat(delay) || !command.readPointer(address) || !address) {
        finish();
        return;
    }
    // Only a play-animation message is copied whole: a record of another id may be shorter.
    const auto* given = static_cast<const ObjectMessage*>(address);
    if (given->id != kMessagePlayAnim) {
        finish();
        return;
    }
    message = *static_cast<const PlayAnimMessage*>(given);
}

void BEHDelayed_AnimPlay::update(f32 elapsed)
{
    delay -= elapsed;
    if (delay > 0.0f)
        return;
    // The object may have gone during the wait; the behaviour then ends without sending.
    if (fw::GameObjectBase* owner = object.target())
        owner->handleMessage(message);
    finish();
}
