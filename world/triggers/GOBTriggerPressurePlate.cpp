/*
 * Runs a floor plate whose state is one countdown: zero means up, anything else means down or
 * rising. press sets the countdown and drops the plate; update runs it down and lifts the plate
 * again. Both work out their move from the change in countdown, so the drop and the later rises
 * cancel out. Hits arrive through the combat target, which getCombatTarget hands out only after
 * the constructor has attached it.
 */
#include "world/triggers/GOBTriggerPressurePlate.h"

#include "combat/AttackerObject.h"
#include "combat/Combat.h"
#include "combat/CombatAttackData.h"
#include "core/Memory.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/ZUvoLocation.h"
#include "script/LevelScriptManager.h"
#include "script/ScriptState.h"
#include "world/EffectBasic.h"
#include "world/WorldHud.h"
#include "world/triggers/PlacedTrigger.h"

#include <algorithm>
#include <cmath>

void* GOBTriggerPressurePlate::operator new(std::size_t size)
{
    return memAllocZeroed(u32(size));
}

void GOBTriggerPressurePlate::operator delete(void* block)
{
    memFree(block);
}

fw::GameObjectBase* GOBTriggerPressurePlate::create(const fw::GameObjectInitData* record)
{
    if (!record)
        return nullptr;
    return new GOBTriggerPressurePlate(ZUvoGameObjectInit(*record, nullptr));
}

GOBTriggerPressurePlate::GOBTriggerPressurePlate(const ZUvoGameObjectInit& init) : GOBEffect(init)
{
    const fw::GameObjectInitData& record = init.data;
    // Returning here leaves attached false, so getCombatTarget answers null and the plate joins no
    // group.
    if (!record.definition && !record.objectTemplate)
        return;
    place(record.cell, record.position, record.orientation, 1.0f);
    setLocation(new ZUvoLocation(record.position, record.orientation, record.cell));
    dims = placementScale(record);
    allowMidwayHit = getPropBool("allowMidwayHit", true);
    showHelpText = getPropBool("showHelpText", true);
    timeToReset = getPropFloat("timeToReset", 0.0f);
    downTranslation = getPropFloat("downTranslation", 0.0f);
    // A plate that never rises keeps its countdown above zero, so with midway hits off press
    // accepts a single hit.
    if (timeToReset == 0.0f)
        allowMidwayHit = false;
    startEffect(getPropString("effectName", nullptr), nullptr);
    target.attach(this, "trigger_pressure_plate", kTargetKind);
    attached = true;
    if (!pendingDelete)
        GameObjectManager::instance().addToGroup(kGroup, this);
}

GOBTriggerPressurePlate::~GOBTriggerPressurePlate()
{
    GameObjectManager::instance().removeFromGroup(kGroup, this);
    target.owner.reset();
}

CombatTarget* GOBTriggerPressurePlate::getCombatTarget()
{
    return attached ? &target : nullptr;
}

bool GOBTriggerPressurePlate::press(const HitRecord& hit)
{
    if (!hit.attack || !hit.attack->hasHitType(kPressFlag))
        return false;
    if (!allowMidwayHit && countdown != 0.0f)
        return false;
    if (fw::GameObjectBase* owner = hit.attacker ? hit.attacker->getOwner() : nullptr) {
        Combat* player = findPlayerCharacter();
        if (!player || Combat::of(owner) != player)
            return false;
    }
    const char* script = getPropString("onTriggered", "");
    if (script && *script)
        runLevelScript(g_luaState, script);
    const char* sound = getPropString("effectSoundName", "");
    if (sound && *sound)
        EffectBasic::spawn(sound, getCell(), position, kSoundLife, kSoundFade, nullptr, false, kQuatIdentity,
                           1.0f);
    const f32 old = countdown;
    countdown = std::max(timeToReset, kMinCountdown);
    // Sinks only the part that has risen so far. With timeToReset 5 and downTranslation 0.4, a
    // press at rest moves (0 - 5) / 5 * 0.4 = -0.4, and one with 2 seconds left moves (2 - 5) / 5
    // * 0.4 = -0.24. The minimum keeps the divisor above zero when timeToReset is 0.
    moveAlongZ((old - countdown) / std::max(timeToReset, kMinCountdown) * downTranslation);
    return true;
}

void GOBTriggerPressurePlate::update(f32 dt)
{
    const f32 before = countdown;
    if (countdown != 0.0f && timeToReset != 0.0f) {
        countdown -= dt;
        if (countdown <= 0.0f) {
            // Clamped before the move below, so the last step covers just the time that was left
            // and the plate does not rise past its rest height.
            countdown = 0.0f;
            const char* script = getPropString("onReset", "");
            if (script && *script)
                runLevelScript(g_luaState, script);
        }
    }
    if (timeToReset != 0.0f)
        moveAlongZ((before - countdown) / timeToReset * downTranslation);
    if (showHelpText && countdown == 0.0f) {
        if (Combat* player = findPlayerCharacter()) {
            // Tests a point one unit below the player's position: 1.5 above the plate gives an
            // offset of 0.5 and shows the prompt, 2 above gives 1 and does not.
            const Vec3 feet = player->position() - Vec3{0.0f, 0.0f, 1.0f};
            const Vec3 offset = feet - position;
            if (std::fabs(offset.x) < 1.0f && std::fabs(offset.y) < 1.0f && std::fabs(offset.z) < 1.0f)
                worldHud::setHelpPrompt(kPromptIcon, nullptr, false, false);
        }
    }
    GOBEffect::update(dt);
}

void GOBTriggerPressurePlate::moveAlongZ(f32 distance)
{
    if (distance == 0.0f)
        return;
    setPosition(position + Vec3{0.0f, 0.0f, distance});
}
