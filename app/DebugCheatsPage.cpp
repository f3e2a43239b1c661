/*
 * Fills the cheats page with rows whose callbacks act on the live game at the moment of the press.
 * Nothing is remembered between presses: a callback flips a debug option by its path, or asks the
 * object manager, the camera stack, the dragon control or the level flow for its current state.
 * Null checks end an action quietly when there is no player, camera or dragon. Cycling characters
 * finds its next key by matching the current player's key against the fixed list.
 */
#include "app/DebugCheatsPage.h"

#include "ai/AIBrain.h"
#include "app/World.h"
#include "app/level/LevelFlow.h"
#include "app/level/LevelObjectFlow.h"
#include "combat/Combat.h"
#include "combat/IceDragonControl.h"
#include "core/DebugOption.h"
#include "core/Quat.h"
#include "gameobject/GameObjectManager.h"
#include "scene/CameraStack.h"
#include "script/commands/PlayerCommands.h"

#include <cstring>

const char* const kCheatCharacters[kCheatCharacterCount] = {
    "brolk_troll", "brolk_regal", "lirra_troll",     "vesk_1",       "vesk_2",
    "corwy_1",     "pavrik_1",    "sleeping_maiden", "brolk_knight",
};

namespace {

// The game-object manager's player object as a fighting character; null without one.
Combat* playerCharacter()
{
    return Combat::of(GameObjectManager::instance().player.target());
}

constexpr f32 kFairyDustCheat = 50.0f;
constexpr f32 kCompleteLevelFade = 1.0f;

void toggleInvincibility(DebugMenuItem*, u32)
{
    toggleCheatOption("1combat/invincibility");
}

void toggleSpeedyPlayer(DebugMenuItem*, u32)
{
    toggleCheatOption("1combat/speedy player");
}

void addFairyDust(DebugMenuItem*, u32)
{
    if (Combat* player = playerCharacter())
        PlayerMeters::add(player->dustPouch, kFairyDustCheat, kPlayerMeterFairyDust);
}

// The option is flipped first and then read back, so the brains that exist now follow the state it
// ended up in. A missing option counts as off.
void toggleAIAttacksAI(DebugMenuItem*, u32)
{
    toggleCheatOption("ai/aiAttacksAI");
    const DebugOption* option = findDebugOption("ai/aiAttacksAI");
    const bool on = option && option->value != 0;
    GameObjectManager::ObjectList group;
    // When the group cannot be copied the option still keeps its new value; only the update of the
    // existing brains is skipped.
    if (!GameObjectManager::instance().copyGroup(kGroupCombatCharacters, group))
        return;
    for (fw::GameObjectBase* object : group)
        if (AIBrain* brain = AIBrain::of(Combat::of(object)))
            brain->setHasTarget(on);
}

void killDragon(DebugMenuItem*, u32)
{
    if (IceDragonControl* dragon = IceDragonControl::current)
        dragon->kill();
}

} // namespace

const char* nextCheatCharacter(const char* key)
{
    // A null key fails the loop condition at once and gets the first entry. "vesk_1" matches at
    // index 3 and gives entry 4, "vesk_2"; "brolk_knight" matches at index 8, where (8 + 1) % 9 is
    // 0, and gives "brolk_troll".
    for (int i = 0; key && i < kCheatCharacterCount; ++i)
        if (std::strcmp(key, kCheatCharacters[i]) == 0)
            return kCheatCharacters[(i + 1) % kCheatCharacterCount];
    return kCheatCharacters[0];
}

void toggleCheatOption(const char* path)
{
    DebugOption* option = findDebugOption(path);
    if (option)
        option->setValue(option->value == 0 ? 1 : 0);
}

void cycleCharacter(DebugMenuItem*, u32)
{
    Combat* player = playerCharacter();
    if (!player)
        return;
    // The new character stands at the player's place and carries the player's dust pouch.
    Combat* next = player->switchCharacter(nextCheatCharacter(player->AttackerObject::characterKey.c_str()));
    // A failed switch returns before the old character loses the pad, so the player keeps control
    // of it.
    if (!next)
        return;
    // Left under the pad, the old character would go on answering it beside the new one.
    leavePlayerControl(*player);
    Combat::becomePlayer(next, 0, false);
}

void teleportPlayerToCamera(DebugMenuItem*, u32)
{
    CameraObject* camera = fw::topCamera();
    if (!camera || !GameObjectManager::instance().player.target())
        return;
    const Quat rotation = camera->orientation();
    Vec3 up;
    quatAxisZ(up, rotation);
    const Vec3 position = camera->position();
    // One unit from the camera along the Z axis of its orientation: a camera at (10, 0, 5) with
    // the axis (0, 0, 1) gives (10, 0, 6). The cell passed on is still the camera's own.
    const Vec3 target{position.x + up.x, position.y + up.y, position.z + up.z};
    warpPlayer(target, rotation, camera->currentCell());
}

void completeLevel(DebugMenuItem*, u32)
{
    LevelFlow& flow = LevelFlow::instance();
    flow.exitSkipMenus = 0;
    // Zero means that no exit is counting down. Only then are the remaining time and the duration
    // set, both to the same value.
    if (flow.exitRemaining == 0.0f)
        flow.exitRemaining = flow.exitDuration = kCompleteLevelFade;
}

void CheatsPage::populate()
{
    addActionRow(this, "Cycle characters", cycleCharacter);
    addActionRow(this, "Invincibility", toggleInvincibility);
    addActionRow(this, "Speedy Player", toggleSpeedyPlayer);
    addActionRow(this, "Add fairydust", addFairyDust);
    addActionRow(this, "AI attacks AI", toggleAIAttacksAI);
    addActionRow(this, "Show Player Position", nullptr); // nothing to show yet
    addActionRow(this, "Teleport To Camera", teleportPlayerToCamera);
    addActionRow(this, "Complete Level", completeLevel);
    addActionRow(this, "Kill Dragon", killDragon);
}
