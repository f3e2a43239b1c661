/*
 * Routes the combat code's questions and requests through function pointers that the application
 * installs, with a fixed answer, a kept value or no action while a pointer is null. Single hooks
 * live in file-local variables changed through setters, while the character and hit hooks sit in
 * two shared tables that callers fill in directly by reference. Pointers are tested at the moment
 * of the call, so installing or clearing a hook takes effect from the next call. Game speed,
 * player control and rumble also keep local state that stands in for a missing hook. Nothing here
 * takes a lock.
 */
#include "combat/CombatHost.h"

namespace combatHost {
namespace {
DifficultyScaleFn difficultyFn = nullptr;
GameSpeedFn gameSpeedFn = nullptr;
SetGameSpeedFn setGameSpeedFn = nullptr;
f32 ownGameSpeed = 1.0f;
ShakeFn shakeFn = nullptr;
FrameStepFn frameStepFn = nullptr;
FlowSuspendedFn flowSuspendedFn = nullptr;
CombatInputFn combatInputFn = nullptr;
bool ownPlayerControl = true; // the switch while no reader is set
IdleActivityFn idleActivityFn = nullptr;
TopStateObjectFn topStateObjectFn = nullptr;
TopStateOrientationFn topStateOrientationFn = nullptr;
StartCloseUpFn startCloseUpFn = nullptr;
CountFn trollPowerCountFn = nullptr;
CountFn specialMoveCountFn = nullptr;
CountFn playerRetryCountFn = nullptr;
TrollPowerHudEffectFn trollPowerHudEffectFn = nullptr;
PromptActiveFn promptActiveFn = nullptr;
} // namespace

void setDifficultyScale(DifficultyScaleFn fn)
{
    difficultyFn = fn;
}
// Hands back the raw pointer, null included, rather than the fallback answer, so a caller can save
// the current hook and put it back later. The other query functions work the same way.
DifficultyScaleFn difficultyScaleQuery()
{
    return difficultyFn;
}
f32 difficultyScale()
{
    return difficultyFn ? difficultyFn() : 1.0f;
}

// Install both hooks or neither. gameSpeed tests only the getter and setGameSpeed only the setter,
// so with a getter alone, setGameSpeed(0.5f) goes to ownGameSpeed while gameSpeed still reports
// the getter's value.
void setGameSpeedHooks(GameSpeedFn get, SetGameSpeedFn set)
{
    gameSpeedFn = get;
    setGameSpeedFn = set;
    // Drops a speed kept earlier. If 0.5 was stored here and both hooks are then set to null,
    // gameSpeed answers 1, not 0.5.
    ownGameSpeed = 1.0f;
}
GameSpeedFn gameSpeedQuery()
{
    return gameSpeedFn;
}
SetGameSpeedFn setGameSpeedQuery()
{
    return setGameSpeedFn;
}
f32 gameSpeed()
{
    return gameSpeedFn ? gameSpeedFn() : ownGameSpeed;
}
void setGameSpeed(f32 speed)
{
    // The speed is passed on or stored as it comes, with no clamping, so zero and negative values
    // reach later readers of gameSpeed.
    if (setGameSpeedFn)
        setGameSpeedFn(speed);
    else
        ownGameSpeed = speed;
}

void setShake(ShakeFn fn)
{
    shakeFn = fn;
}
ShakeFn shakeQuery()
{
    return shakeFn;
}
void shake(f32 a, f32 b, f32 c, f32 d, f32 e, f32 f)
{
    if (shakeFn)
        shakeFn(a, b, c, d, e, f);
}

void setFrameStep(FrameStepFn fn)
{
    frameStepFn = fn;
}
FrameStepFn frameStepQuery()
{
    return frameStepFn;
}
f32 frameStep()
{
    return frameStepFn ? frameStepFn() : 0.0f;
}

void setFlowSuspended(FlowSuspendedFn fn)
{
    flowSuspendedFn = fn;
}
FlowSuspendedFn flowSuspendedQuery()
{
    return flowSuspendedFn;
}
bool flowSuspended()
{
    return flowSuspendedFn && flowSuspendedFn();
}

void setCombatInput(CombatInputFn fn)
{
    combatInputFn = fn;
    // Also runs when the reader is removed with null, so a false left by an earlier
    // setPlayerControlEnabled(false) can't keep combat input off afterwards.
    ownPlayerControl = true;
}
CombatInputFn combatInputQuery()
{
    return combatInputFn;
}
bool combatInputEnabled()
{
    // An installed reader wins outright: ownPlayerControl is then not consulted, even if
    // setPlayerControlEnabled has just written it.
    return combatInputFn ? combatInputFn() : ownPlayerControl;
}

void setIdleActivity(IdleActivityFn fn)
{
    idleActivityFn = fn;
}
IdleActivityFn idleActivityQuery()
{
    return idleActivityFn;
}
bool idleActivityAllowed()
{
    return idleActivityFn ? idleActivityFn() : true;
}

void setTopStateHooks(TopStateObjectFn object, TopStateOrientationFn orientation)
{
    topStateObjectFn = object;
    topStateOrientationFn = orientation;
}
TopStateObjectFn topStateObjectQuery()
{
    return topStateObjectFn;
}
TopStateOrientationFn topStateOrientationQuery()
{
    return topStateOrientationFn;
}
fw::GameObjectBase* topStateObject(s32 request)
{
    return topStateObjectFn ? topStateObjectFn(request) : nullptr;
}
bool topStateOrientation(Quat& out)
{
    // With no hook the result is false and out is left untouched, so callers must test the result
    // before they use out.
    return topStateOrientationFn && topStateOrientationFn(out);
}

void setStartCloseUp(StartCloseUpFn fn)
{
    startCloseUpFn = fn;
}
StartCloseUpFn startCloseUpQuery()
{
    return startCloseUpFn;
}
void startCloseUp()
{
    if (startCloseUpFn)
        startCloseUpFn();
}

void setCountHooks(CountFn trollPower, CountFn specialMove)
{
    trollPowerCountFn = trollPower;
    specialMoveCountFn = specialMove;
}
CountFn trollPowerCountQuery()
{
    return trollPowerCountFn;
}
CountFn specialMoveCountQuery()
{
    return specialMoveCountFn;
}
void setPlayerRetryCount(CountFn fn)
{
    playerRetryCountFn = fn;
}
CountFn playerRetryCountQuery()
{
    return playerRetryCountFn;
}
void countPlayerRetry()
{
    if (playerRetryCountFn)
        playerRetryCountFn();
}
void countTrollPower()
{
    if (trollPowerCountFn)
        trollPowerCountFn();
}
void countSpecialMove()
{
    if (specialMoveCountFn)
        specialMoveCountFn();
}

void setTrollPowerHudEffect(TrollPowerHudEffectFn fn)
{
    trollPowerHudEffectFn = fn;
}
TrollPowerHudEffectFn trollPowerHudEffectQuery()
{
    return trollPowerHudEffectFn;
}
void startTrollPowerHudEffect(f32 a, f32 b)
{
    if (trollPowerHudEffectFn)
        trollPowerHudEffectFn(a, b);
}

void setPromptActive(PromptActiveFn fn)
{
    promptActiveFn = fn;
}
PromptActiveFn promptActiveQuery()
{
    return promptActiveFn;
}
bool promptActive()
{
    return promptActiveFn && promptActiveFn();
}

namespace {
DifficultyFn profileDifficultyFn = nullptr;
constexpr u32 kNormalDifficulty = 1;
} // namespace

void setDifficulty(DifficultyFn fn)
{
    profileDifficultyFn = fn;
}
DifficultyFn difficultyQuery()
{
    return profileDifficultyFn;
}
u32 difficulty()
{
    return profileDifficultyFn ? profileDifficultyFn() : kNormalDifficulty;
}

namespace {
PlayerCharacterNameFn playerCharacterNameFn = nullptr;
SetPlayerControlFn setPlayerControlFn = nullptr;
} // namespace

void setPlayerControlSetter(SetPlayerControlFn fn)
{
    setPlayerControlFn = fn;
    // This is the same variable that combatInputEnabled falls back to, so changing the writer
    // changes what that function reports while no reader is set.
    ownPlayerControl = true;
}
SetPlayerControlFn playerControlSetterQuery()
{
    return setPlayerControlFn;
}
void setPlayerControlEnabled(bool allowed)
{
    if (setPlayerControlFn)
        setPlayerControlFn(allowed);
    else
        ownPlayerControl = allowed;
}

void setPlayerCharacterName(PlayerCharacterNameFn fn)
{
    playerCharacterNameFn = fn;
}
PlayerCharacterNameFn playerCharacterNameQuery()
{
    return playerCharacterNameFn;
}
const char* playerCharacterName()
{
    const char* name = playerCharacterNameFn ? playerCharacterNameFn() : nullptr;
    // Covers both a missing hook and a hook that answers null, so callers can use the text without
    // a null test. The characters are not copied: the pointer is the hook's own and lasts only as
    // long as the hook keeps it valid.
    return name ? name : "";
}

// The chest and push behaviours.
namespace {
ApplicationPresentFn applicationPresentFn = nullptr;
LevelFolderFn levelFolderFn = nullptr;
} // namespace

void setApplicationPresent(ApplicationPresentFn fn)
{
    applicationPresentFn = fn;
}
ApplicationPresentFn applicationPresentQuery()
{
    return applicationPresentFn;
}
bool applicationPresent()
{
    return applicationPresentFn ? applicationPresentFn() : true;
}
void setLevelFolder(LevelFolderFn fn)
{
    levelFolderFn = fn;
}
const char* levelFolder()
{
    const char* folder = levelFolderFn ? levelFolderFn() : nullptr;
    return folder ? folder : "";
}

} // namespace combatHost

// ---- the fighting character's rows (combat/Combat.cpp) ----
namespace combatHost {

CharacterRows& characterRows()
{
    // Built on the first call, so code that runs during static initialisation can already fill it.
    // Every caller gets the same table, and its rows can be set one at a time while the rest stay
    // null.
    static CharacterRows rows;
    return rows;
}

const char* costumeBodyName(const char* name)
{
    const char* costume = characterRows().costumeBodyName ? characterRows().costumeBodyName(name) : nullptr;
    // The fallback is the caller's own pointer, so a null name comes back as null when no costume
    // is found.
    return costume ? costume : name;
}

f32 costumeScale(const char* name)
{
    // A factor of 1 leaves a product unchanged, so callers can multiply without asking whether the
    // row is set.
    return characterRows().costumeScale ? characterRows().costumeScale(name) : 1.0f;
}

f32 difficultyHealthScale()
{
    return characterRows().difficultyHealthScale ? characterRows().difficultyHealthScale() : 1.0f;
}

f32 fairyBonusScale(const char* name)
{
    return characterRows().fairyBonusScale ? characterRows().fairyBonusScale(name) : 1.0f;
}

f32 damageBonusScale(const char* name)
{
    return characterRows().damageBonusScale ? characterRows().damageBonusScale(name) : 1.0f;
}

void countEnemyDefeated(const char* characterName)
{
    // The row receives an empty string in place of null, so the defeat is still counted for a
    // character without a name.
    if (characterRows().countEnemyDefeated)
        characterRows().countEnemyDefeated(characterName ? characterName : "");
}

void countPlayerDefeat()
{
    if (characterRows().countPlayerDefeat)
        characterRows().countPlayerDefeat();
}

void setPlayerBody(ZUvoCritter* body)
{
    if (characterRows().setPlayerBody)
        characterRows().setPlayerBody(body);
}

Cameraman* cameraman()
{
    return characterRows().cameraman ? characterRows().cameraman() : nullptr;
}

void addToPurse(u32 coins)
{
    if (characterRows().addToPurse)
        characterRows().addToPurse(coins);
}

void startDustHighlight()
{
    if (characterRows().startDustHighlight)
        characterRows().startDustHighlight();
}

} // namespace combatHost

// ---- hits, blocks and death ----

namespace combatHost {
namespace {
constexpr s32 kPads = 5;
RumblePulse keptRumble[kPads];
} // namespace

HitHooks& hitHooks()
{
    static HitHooks hooks;
    return hooks;
}

void rumble(s32 pad, const RumblePulse& pulse)
{
    // An installed hook takes the pulse alone: keptRumble is not updated, so lastRumble goes on
    // returning whatever was kept before. The pad number is not checked on this path.
    if (hitHooks().rumble) {
        hitHooks().rumble(pad, pulse);
        return;
    }
    // Guards the array index: pads 0 to 4 are stored, while -1 or 5 is silently dropped.
    if (pad >= 0 && pad < kPads)
        keptRumble[pad] = pulse;
}

RumblePulse lastRumble(s32 pad)
{
    return pad >= 0 && pad < kPads ? keptRumble[pad] : RumblePulse{};
}

void clearLastRumble()
{
    // The loop variable must be a reference; by value, it would clear copies and leave the kept
    // pulses as they were.
    for (RumblePulse& pulse : keptRumble)
        pulse = RumblePulse{};
}

void countFlaggedHit()
{
    if (hitHooks().countFlaggedHit)
        hitHooks().countFlaggedHit();
}

bool runLevelScript(const char* name)
{
    // False covers both an unset row and a script that did not start, so the caller can't tell the
    // two apart.
    return hitHooks().runLevelScript && hitHooks().runLevelScript(name);
}

void callLuaFunction(const char* name, s32 value)
{
    if (hitHooks().callLuaFunction)
        hitHooks().callLuaFunction(name, value);
}

void spawnFairyDust(const Vec3& position, const Quat& orientation, zym::Cell* cell, s32 count, f32 spread,
                    bool critical)
{
    // A count of zero or less stops here, so the row can rely on having at least one pickup to
    // spawn.
    if (hitHooks().spawnFairyDust && count > 0)
        hitHooks().spawnFairyDust(position, orientation, cell, count, spread, critical);
}

void playFairyDustOut(const Vec3& position)
{
    if (hitHooks().playFairyDustOut)
        hitHooks().playFairyDustOut(position);
}

void contactHit(fw::GameObjectBase* object, fw::GameObjectBase* character, const void* contact, void* extra)
{
    if (hitHooks().contactHit)
        hitHooks().contactHit(object, character, contact, extra);
}

void countSmashed()
{
    if (hitHooks().countSmashed)
        hitHooks().countSmashed();
}

void onSmashed(const char* objectName)
{
    // A null name drops the call, unlike countEnemyDefeated, which turns null into an empty string
    // and still calls its row.
    if (hitHooks().onSmashed && objectName)
        hitHooks().onSmashed(objectName);
}

} // namespace combatHost

namespace combatHost {

namespace {
HudMessageFn hudMessageFn = nullptr;
} // namespace

void setHudMessage(HudMessageFn fn)
{
    hudMessageFn = fn;
}
HudMessageFn hudMessageQuery()
{
    return hudMessageFn;
}
void postHudMessage(s32 kind)
{
    if (hudMessageFn)
        hudMessageFn(kind, 0);
}

} // namespace combatHost
