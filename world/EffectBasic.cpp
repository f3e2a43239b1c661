/*
 * Creates effect objects with a time limit and runs them to their end. spawn places the object,
 * sets its timers, starts the effect and marks it alive; update then moves it with a followed
 * object and counts life before fade. The alive flag is shared by the ways out: expiry and
 * killHeld release the effect and clear the flag before asking for deletion, so the destructor
 * does that work just for an object deleted while still alive.
 */
#include "world/EffectBasic.h"

#include "core/RTTI.h"
#include "gameobject/GameObjectManager.h"
#include "scene/SceneContext.h"

#include <limits>

namespace {

[[maybe_unused]] const fw::RTTI* const registered = &EffectBasic::classRecord();

} // namespace

void EffectBasic::Source::getCells(CellIdList& cells) const
{
    cells = cellListOf(owner.cellId);
}

void EffectBasic::Source::getEffectInputs(std::vector<f32>& values)
{
    // The list is never grown here: a caller that passes an empty one gets no parameter.
    if (!values.empty())
        values[0] = owner.parameter;
}

fw::GameObjectBase* EffectBasic::create(const fw::GameObjectInitData*)
{
    return new EffectBasic;
}

EffectBasic* EffectBasic::spawn(const char* name, zym::Cell* cell, const Vec3& position, f32 lifeSeconds,
                                f32 fade, GraphOwner* follow, bool followSelf, const Quat& rotation,
                                f32 scale)
{
    EffectBasic* object = of(spawnEffectObject(kTypeId, position, cell, rotation, scale));
    if (!object)
        return nullptr;
    object->life = lifeSeconds;
    // The timers are set before startEffect, as is the parameter that effectSource reports. With a
    // life of 5 and a fade of 1.5 the countdown starts at 3.5; a life of 0 gives no countdown for
    // a positive fade.
    object->parameter = 0.0f;
    // Written so that a value that is not a number gives no fade.
    object->fadeCountdown = fade != 0.0f && fade < lifeSeconds ? lifeSeconds - fade : 0.0f;
    object->effectName.assign(name ? name : "");
    object->startEffect(name, followSelf ? &object->effectSource : follow);
    // An object already marked for deletion once the effect has started stays out of the group,
    // yet it is still returned.
    if (!object->pendingDelete)
        GameObjectManager::instance().addToGroup(kGroup, object);
    object->alive = true;
    return object;
}

void EffectBasic::killHeld(EffectBasic*& held)
{
    if (!held)
        return;
    held->releaseEffect();
    // Cleared before the delete request, so the destructor returns early and does not release the
    // effect again.
    held->alive = false;
    GameObjectManager::instance().deleteObject(held);
    held = nullptr;
}

EffectBasic* EffectBasic::of(fw::GameObjectBase* object)
{
    // The type check must come before the static_cast, which verifies nothing itself.
    if (!object || !object->isZUvoObject())
        return nullptr;
    GameObject* game = static_cast<zuvo::ZUvoGameObject*>(object)->asGameObject();
    return game ? static_cast<EffectBasic*>(game->asKind(GameObjectKind::EffectBasic)) : nullptr;
}

EffectBasic::~EffectBasic()
{
    if (!alive)
        return;
    releaseEffect();
    alive = false;
    GameObjectManager::instance().removeFromGroup(kGroup, this);
}

void EffectBasic::update(f32 dt)
{
    if (fw::GameObjectBase* followed = keptTo.target()) {
        Vec3 at;
        followed->getPosition(at);
        setPlacement(at, followed->getOrientation(), followed->getCell());
    }
    if (life != 0.0f) {
        life -= dt;
        if (life <= 0.0f) {
            releaseEffect();
            alive = false;
            GameObjectManager::instance().deleteObject(this);
            // Leaves before the fade step, so an effect just released is not asked to finish as
            // well.
            return;
        }
    }
    if (fadeCountdown != 0.0f) {
        fadeCountdown -= dt;
        if (fadeCountdown <= 0.0f) {
            finishEffect();
            // Exactly 0 switches the countdown off, so a leftover such as -0.01 cannot call
            // finishEffect again at the next update.
            fadeCountdown = 0.0f;
        }
    }
}

void* EffectBasic::asKind(GameObjectKind kind)
{
    return kind == GameObjectKind::EffectBasic ? this : GOBEffect::asKind(kind);
}

const fw::RTTI& EffectBasic::classRecord()
{
    static const fw::RTTI record("GOBEffectBasic", "GameObject");
    return record;
}

void EffectBasic::keepTo(fw::GameObjectBase* object)
{
    keptTo.set(object);
}

void EffectBasic::stopAfter(f32 seconds)
{
    finishEffect();
    // The ending has just been requested, so a fade still pending from spawn is dropped.
    fadeCountdown = 0.0f;
    // A life of 0 would mean no limit: the smallest one ends at the next update instead.
    life = seconds > 0.0f ? seconds : std::numeric_limits<f32>::min();
}
