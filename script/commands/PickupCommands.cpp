#include "script/commands/PickupCommands.h"

#include "app/Application.h"
#include "app/GameApplication.h"
#include "app/level/LevelStats.h"
#include "app/save/MemcardManager.h"
#include "app/save/Profile.h"
#include "combat/Combat.h"
#include "combat/CombatGlobals.h"
#include "core/String.h"
#include "gameobject/GameObjTempl.h"
#include "gameobject/Props.h"
#include "gameobject/ZUvoGameObject.h"
#include "script/ScriptNumbers.h"
#include "script/ScriptState.h"
#include "script/commands/ScriptCommands.h"
#include "ui/hud/Hud.h"
#include "world/pickups/FairyDust.h"

#include <lua.hpp>

#include <algorithm>
#include <cstdlib>
#include <map>

namespace {

constexpr f32 kTurkeyFairyDust = 33.5f;
constexpr f32 kHamFairyDust = 66.5f; // the fish gives as much

// Argument index as the script library's to-string conversion reads it; null when missing or
// neither a text nor a number.
const char* textArgument(lua_State* L, int index)
{
    return lua_tostring(L, index);
}

GameObjTempl* templateNamed(const char* name)
{
    return g_gameObjTemplMgr.findGameObjTempl(name);
}

// The template named by argument 1 when it has a live object; null otherwise.
GameObjTempl* liveTemplateArgument(lua_State* L)
{
    GameObjTempl* templ = templateNamed(textArgument(L, 1));
    return templ && templ->getSpawned_GameObject() ? templ : nullptr;
}

// The property set of a placed object; null for an object of another kind or without one.
const ZUvoGameObjectGenProps* propertiesOf(const fw::GameObjectBase& object)
{
    return object.isZUvoObject() ? static_cast<const zuvo::ZUvoGameObject&>(object).props : nullptr;
}

// A property of a live object; false when the object has no property set or the property is
// absent.
bool objectProperty(const fw::GameObjectBase& object, const char* name, const char*& out)
{
    const ZUvoGameObjectGenProps* properties = propertiesOf(object);
    return properties && properties->getString(name, out, nullptr);
}

f32 numberProperty(const fw::GameObjectBase& object, const char* name)
{
    f32 number = 0.0f;
    if (const ZUvoGameObjectGenProps* properties = propertiesOf(object))
        properties->getFloat(name, number, 0.0f);
    return number;
}

// The level list's index of the running level; -1 when it cannot say, which the profile treats
// as out of range: collectibles of an unknown level count as found and are never recorded.
s32 currentLevelIndex()
{
    GameApplication* game = gameApplication();
    return game ? game->levelList_getDataFromLevelFile() : -1;
}

// The player's fighting character while it lives; null otherwise.
Combat* livingPlayer()
{
    Combat* player = Combat::findPlayerCombat();
    return player && !player->CombatTarget::isDead() ? player : nullptr;
}

int takeMoney(lua_State* L, u32 value, u32 LevelStats::*counter)
{
    GameObjTempl* templ = liveTemplateArgument(L);
    if (!templ)
        return 0;
    currentProfile().addDinars(value);
    ++(LevelStats::instance().*counter);
    Hud::instance().coinTimer = 0.0f; // the saved coin total changed
    templ->pickupState = kPickupCollected;
    return 0;
}

int eatFood(f32 fairyDust)
{
    if (Combat* player = livingPlayer()) {
        player->hitPoints = player->maxHitPoints;
        PlayerMeters::add(player->dustPouch, fairyDust, kPlayerMeterFairyDust);
    }
    LevelStats::instance().advance(ACHIEVEMENT_FOOD);
    return 0;
}

// Treasure need not have a live object: the template alone is marked.
int takeTreasure(lua_State* L, AchievementId kind)
{
    LevelStats::instance().advance(kind);
    const char* name = textArgument(L, 1);
    if (GameObjTempl* templ = templateNamed(name ? name : ""))
        templ->pickupState = kPickupCollected;
    return 0;
}

// A collectible found in an earlier visit gives fairy dust where it lies.
void spawnFairyDustAt(const fw::GameObjectBase& object)
{
    Vec3 position;
    object.getPosition(position);
    const Quat rotation = object.getOrientation();
    for (int k = 0; k < kFairyDustForFoundTreasure; ++k)
        FairyDust::spawn(position, rotation, object.getCell(), kMotePlain, 1.0f);
}

int pushAnswer(lua_State* L, bool answer)
{
    lua_pushboolean(L, answer ? 1 : 0);
    return 1;
}

} // namespace

int cPickup_Coin(lua_State* L)
{
    return takeMoney(L, kCoinValue, &LevelStats::coins);
}

int cPickup_Dinar(lua_State* L)
{
    return takeMoney(L, kDinarValue, &LevelStats::dinars);
}

// The wand and fairy-dust pickup objects grant what they hold themselves; their commands only
// look at the property.
int cPickup_Wand(lua_State* L)
{
    if (GameObjTempl* templ = liveTemplateArgument(L)) {
        const char* wandType = nullptr;
        objectProperty(*templ->getSpawned_GameObject(), "wandType", wandType);
    }
    return 0;
}

int cPickup_FairyDust(lua_State* L)
{
    if (GameObjTempl* templ = liveTemplateArgument(L))
        numberProperty(*templ->getSpawned_GameObject(), "dustAmount");
    return 0;
}

int cPickup_PuzzleItem(lua_State* L)
{
    GameObjTempl* templ = liveTemplateArgument(L);
    if (!templ)
        return 0;
    const char* itemType = nullptr;
    const bool typed = objectProperty(*templ->getSpawned_GameObject(), "puzzleItemType", itemType);
    Hud::instance().receivePuzzleItem(typed ? itemType : nullptr);
    return 0;
}

int cPickup_VerifyChalice(lua_State* L)
{
    const s32 chalice = scriptInteger(lua_tonumber(L, 1));
    return pushAnswer(L, !currentProfile().hasChalice(currentLevelIndex(), chalice));
}

int cPickup_VerifyPickup(lua_State* L)
{
    lua_tonumber(L, 1); // read, and nothing follows from it
    if (g_app && g_app->isCindralMode())
        return pushAnswer(L, true);
    const GameObjTempl* templ = templateNamed(textArgument(L, 2));
    return pushAnswer(L, !templ || templ->pickupState != kPickupCollected);
}

int cPickup_Chalice(lua_State* L)
{
    GameObjTempl* templ = liveTemplateArgument(L);
    if (!templ)
        return 0;
    const fw::GameObjectBase& object = *templ->getSpawned_GameObject();
    const s32 chalice = scriptInteger(numberProperty(object, "unique_ID"));
    const s32 level = currentLevelIndex();
    Profile& profile = currentProfile();
    if (profile.hasChalice(level, chalice)) {
        spawnFairyDustAt(object);
        return 0;
    }
    LevelStats& stats = LevelStats::instance();
    stats.advance(ACHIEVEMENT_EXPLORER);
    ++stats.chalicesFound;
    profile.setChalice(level, chalice, true);
    return 0;
}

int cPickup_VerifyParchment(lua_State* L)
{
    return pushAnswer(L, !currentProfile().hasParchment(currentLevelIndex()));
}

int cPickup_Parchment(lua_State* L)
{
    GameObjTempl* templ = liveTemplateArgument(L);
    if (!templ)
        return 0;
    const s32 level = currentLevelIndex();
    Profile& profile = currentProfile();
    if (profile.hasParchment(level)) {
        spawnFairyDustAt(*templ->getSpawned_GameObject());
        return 0;
    }
    LevelStats::instance().parchmentFound = 1;
    profile.setParchment(level, true);
    return 0;
}

int cPickup_Onion(lua_State*)
{
    if (Combat* player = livingPlayer())
        PlayerMeters::add(player->dustPouch, 1.0f, kPlayerMeterHealth);
    return 0;
}

int cPickup_Fish(lua_State*)
{
    return eatFood(kHamFairyDust);
}

int cPickup_Ham(lua_State*)
{
    return eatFood(kHamFairyDust);
}

int cPickup_Turkey(lua_State*)
{
    return eatFood(kTurkeyFairyDust);
}

int cPickup_PirateHook(lua_State* L)
{
    return takeTreasure(L, ACHIEVEMENT_PIRATE_HOOKS);
}

int cPickup_Trophy(lua_State* L)
{
    return takeTreasure(L, ACHIEVEMENT_TROPHY);
}

int cPickup_SnowmanCap(lua_State* L)
{
    return takeTreasure(L, ACHIEVEMENT_SNOWCAPS);
}

int cPickup_PegLeg(lua_State* L)
{
    return takeTreasure(L, ACHIEVEMENT_PEGLEGS);
}

int cPickup_PoisonApple(lua_State* L)
{
    return takeTreasure(L, ACHIEVEMENT_POISON_APPLES);
}

int cPickup_TheaterTicket(lua_State* L)
{
    return takeTreasure(L, ACHIEVEMENT_THEATER_TICKETS);
}

int cPickup_Toy(lua_State* L)
{
    return takeTreasure(L, ACHIEVEMENT_TOYS);
}

int cPickup_Crowns(lua_State* L)
{
    return takeTreasure(L, ACHIEVEMENT_CROWNS);
}
