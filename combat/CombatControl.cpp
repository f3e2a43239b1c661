#include "combat/CombatControl.h"

#include "combat/AttackerObject.h"
#include "combat/CombatGlobals.h"

namespace {

// Registered before the entry point, as every control's record is.
[[maybe_unused]] const fw::RTTI& registered = CombatControl::classRecord();

} // namespace

CombatControl::CombatControl() = default;
CombatControl::~CombatControl() = default;

void CombatControl::update(f32 dt)
{
    (void)dt;
}

const fw::RTTI& CombatControl::classRecord()
{
    static const fw::RTTI record("CombatControl", "ZUvoBipedControl");
    return record;
}

s32 CombatControl::getEffectiveState() const
{
    if (state != CS_FREECANCEL)
        return state;
    return records.empty() ? s32(CS_NONE) : records.front().state;
}

bool CombatControl::isFreeCancel() const
{
    return state == CS_FREECANCEL || findStateRecord(CS_FREECANCEL) != nullptr;
}

const CombatStateRecord* CombatControl::findStateRecord(s32 id) const
{
    for (const CombatStateRecord& record : records)
        if (record.state == id)
            return &record;
    return nullptr;
}

void CombatControl::enterHitStopCollision()
{
    if (findStateRecord(CS_HITSTOPCOL))
        return;
    records.push_back({CS_HITSTOPCOL});
    mover.reset();
    mover.start(character, KM_COLLIDE | KM_GROUND);
}

namespace combat {

// Answered from the fighter's attacker object: its enabled attack level, its current attack.
u32 attackLevelOf(const CombatControl* fighter)
{
    return fighter ? getAttackLevel(fighter->attacker) : 0u;
}

const CombatAttackData* currentAttackOf(const CombatControl* fighter)
{
    return fighter && fighter->attacker ? fighter->attacker->attack : nullptr;
}

} // namespace combat
