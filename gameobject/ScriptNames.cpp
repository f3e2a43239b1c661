#include "gameobject/ScriptNames.h"

#include "core/String.h"
#include "platform/os/FileSystem.h"

#include <cstdarg>
#include <cstdio>

namespace {

constexpr int kWarningCapacity = 128;

std::string cut(const char* text, int capacity)
{
    const char* source = text ? text : "";
    std::size_t length = 0;
    while (length < std::size_t(capacity - 1) && source[length])
        ++length;
    return std::string(source, length);
}

// Warnings are formatted and dropped, like every developer diagnostic of the game objects.
void dropWarning(const char* format, ...)
{
    if (!format)
        return;
    FixedString<kWarningCapacity> warning;
    std::va_list args;
    va_start(args, format);
    warning.formatV(format, args);
    va_end(args);
}

} // namespace

ScriptNameRegistry::ScriptNameRegistry(const Messages& messages) : messages(messages) {}

void ScriptNameRegistry::registerName(s32 id, const char* name, const char* description)
{
    const std::string key = cut(name, kNameCapacity);
    ids.emplace(key, id);
    names.emplace(id, key);
    descriptions.emplace(key, cut(description, kDescriptionCapacity));
}

const char* ScriptNameRegistry::nameFromId(s32 id) const
{
    auto found = names.find(id);
    if (found != names.end())
        return found->second.c_str();
    dropWarning(messages.idLookupFailed, int(id));
    return nullptr;
}

s32 ScriptNameRegistry::idFromName(const char* name, bool exactOnly) const
{
    const char* query = name ? name : "";
    auto found = ids.find(cut(query, kNameCapacity));
    if (found != ids.end())
        return found->second;
    if (exactOnly)
        return -1;
    // The whole query is scored, not its cut copy: a long misspelling does not pass for a match.
    auto similar =
        findMostSimilar(query, ids.begin(), ids.end(),
                        [](const std::pair<const std::string, s32>& entry) { return entry.first.c_str(); });
    if (similar != ids.end())
        return similar->second;
    dropWarning(messages.nameLookupFailed, query);
    return -1;
}

bool ScriptNameRegistry::writeDocs() const
{
    std::string path;
    if (!os::currentDirectory(path))
        return false;
    path += "/docs";
    if (!os::makeDirectories(path.c_str()))
        return false;
    path += "/scriptnames";
    if (!os::makeDirectories(path.c_str()))
        return false;
    path += messages.docsFile;
    std::FILE* file = os::openFile(path.c_str(), "w");
    if (!file)
        return false;
    for (const auto& [name, description] : descriptions) {
        std::fputs(name.c_str(), file);
        if (!description.empty()) {
            std::fputs(" : ", file);
            std::fputs(description.c_str(), file);
        }
        std::fputc('\n', file);
    }
    return std::fclose(file) == 0;
}

ScriptNameRegistry& gameObjectTypeNames()
{
    static ScriptNameRegistry registry({"GameObject name lookup failed.  ID:%i",
                                        "GameObject ID lookup failed. name:'%s'", "/gameobjects.txt"});
    return registry;
}

ScriptNameRegistry& categoryNames()
{
    static ScriptNameRegistry registry(
        {"Category name lookup failed.  ID:%i", "Category ID lookup failed. name:'%s'", "/categories.txt"});
    return registry;
}

ScriptNameRegistry& behaviorNames()
{
    static ScriptNameRegistry registry(
        {"Behavior ID lookup failed. ID:'%d'", "Behavior ID lookup failed. name:'%s'", "/behaviors.txt"});
    return registry;
}

ScriptNameRegistry& queryNames()
{
    static ScriptNameRegistry registry(
        {"Query ID lookup failed. ID:'%d'", "Query ID lookup failed. name:'%s'", "/queries.txt"});
    return registry;
}

ScriptNameRegistry& propertyNames()
{
    static ScriptNameRegistry registry({"PropertyID (%d) lookup failed.", nullptr, "/properties.txt"});
    return registry;
}

namespace GameObjectTypeNames {
s32 idFromName(const char* name, bool exactOnly)
{
    return gameObjectTypeNames().idFromName(name, exactOnly);
}
const char* nameFromId(s32 id)
{
    return gameObjectTypeNames().nameFromId(id);
}
} // namespace GameObjectTypeNames

namespace BehaviorNames {
void registerName(s32 id, const char* name, const char* description)
{
    behaviorNames().registerName(id, name, description);
}
s32 idFromName(const char* name)
{
    return behaviorNames().idFromName(name);
}
const char* nameFromId(s32 id)
{
    return behaviorNames().nameFromId(id);
}
bool writeDocs()
{
    return behaviorNames().writeDocs();
}
} // namespace BehaviorNames

namespace QueryRegistry {
void registerQuery(s32 id, const char* name, const char* description)
{
    queryNames().registerName(id, name, description);
}
const char* findById(s32 id)
{
    return queryNames().nameFromId(id);
}
s32 findByName(const char* name)
{
    return queryNames().idFromName(name);
}
} // namespace QueryRegistry

namespace {

struct NameEntry {
    s32 id;
    const char* name;
    const char* description; // null for none
};

template <std::size_t N> void registerAll(ScriptNameRegistry& registry, const NameEntry (&entries)[N])
{
    for (const NameEntry& entry : entries)
        registry.registerName(entry.id, entry.name, entry.description);
}

// Kept whole here; registration cuts the longer ones to the registry's 255 characters.
// clang-format off
constexpr const char* kDetectTouch = "Detect when a game object touches a trigger (only activates when an object starts touching the trigger). First parameter must be the name of the script to run when triggered. Takes 0 or more additional string params describing the categories of objects that are allowed to act as activators for the trigger.";
constexpr const char* kDetectTouching = "Detect when a game object touches a trigger (activates both when an object starts touching a trigger and if the object continues to touch the trigger). First parameter must be the name of the script to run when triggered. Takes 0 or more additional string params describing the categories of objects that are allowed to act as activators for the trigger.";
constexpr const char* kDetectUntouch = "Detect when a game object stops touching a trigger. First parameter must be the name of the script to run when triggered. Takes 0 or more additional string params describing the categories of objects that are allowed to act as activators for the trigger.";
constexpr const char* kDetectBackToFront = "Detect when a game object crosses a plane trigger (from the trigger's back side to the trigger's front side). First parameter must be the name of the script to run when triggered. Takes 0 or more additional string params describing the categories of objects that are allowed to act as activators for the trigger.";
constexpr const char* kDetectFrontToBack = "Detect when a game object crosses a plane trigger (from the trigger's front side to the trigger's back side). First parameter must be the name of the script to run when triggered. Takes 0 or more additional string params describing the categories of objects that are allowed to act as activators for the trigger.";
// clang-format on

const NameEntry kBehaviors21To39[] = {
    {21, "KillObject", nullptr},
    {22, "BipedTranslator", nullptr},
    {23, "PadTranslator", nullptr},
    {24, "Idle", nullptr},
    {25, "Fidget", nullptr},
    {26, "FaceTarget", nullptr},
    {27, "MoveToPoint2D", nullptr},
    {28, "MoveFaceTarget2D", nullptr},
    {29, "SetProp", nullptr},
    {30, "Cam_3Platformer", nullptr},
    {31, "Camera_ToPoint_ZUvo", nullptr},
    {32, "Camera_ToRail_ZUvo", nullptr},
    {33, "Camera_DoOrient_ZUvo", nullptr},
    {34, "Camera_TravelDownRail_ZUvo", nullptr},
    {35, "DetectTouch", kDetectTouch},
    {36, "DetectTouching", kDetectTouching},
    {37, "DetectUntouch", kDetectUntouch},
    {38, "DetectBackToFrontCrossing", kDetectBackToFront},
    {39, "DetectFrontToBackCrossing", kDetectFrontToBack},
};

const NameEntry kBehaviors40To67[] = {
    {40, "MakePlayer", nullptr},
    {41, "UnMakePlayer", nullptr},
    {43, "Pickup", nullptr},
    {45, "navToGameObject", nullptr},
    {52, "behaviorFairyDust", nullptr},
    {53, "behaviorPesterFairy", nullptr},
    {54, "Follow_Marker_Route", nullptr},
    {55, "CallCndScr_OnDone_Beh", nullptr},
    {56, "Delayed_AnimPlay", nullptr},
    {57, "projectile_sunwand", nullptr},
    {58, "projectile_sunwand", nullptr},
    {59, "combat_lever_pull", nullptr},
    {61, "combat_push_trigger", nullptr},
    {62, "Effect_Move", nullptr},
    {64, "combat_shrink", nullptr},
    {65, "combat_freeze", nullptr},
    {67, "coin", nullptr},
};

const NameEntry kBehaviors1To20[] = {
    {1, "CameraBasicFollow", nullptr},
    {2, "CameraTrackTarget", nullptr},
    {3, "CameraAimAtTarget", nullptr},
    {4, "CameraMove", nullptr},
    {5, "CameramanFree", nullptr},
    {6, "CameramanTest", nullptr},
    {7, "CameraFirstPerson", nullptr},
    {8, "StartAI", nullptr},
    {9, "StopAI", nullptr},
    {10, "WarpTo", nullptr},
    {11, "TurnToPoint", nullptr},
    {12, "MoveToDestination", nullptr},
    {13, "MoveToPointWithoutWalking", nullptr},
    {14, "NavToPoint", nullptr},
    {15, "FollowPathOnce", "Follows an AIPath. Required Parameter: Name of path"},
    {16, "PlayDialog", nullptr},
    {17, "PlayAnim", nullptr},
    {18, "LookAt", nullptr},
    {19, "ListenFromCamera", nullptr},
    {20, "ListenFromTarget", nullptr},
};

// clang-format off
const NameEntry kQueries[] = {
    {0, "Invalid", "Return value for invalid queries"},
    {1, "AICategory", "Int: The ID of the AICategory our game object uses"},
    {2, "NoTarget", "Bool: GameObject has no target"},
    {3, "AlwaysTrue", "Bool: Always returns true. Handy when testing and tuning"},
    {4, "TriggerAngle", "Float: Angle (radians), bisected by the Trigger's normal combined with the TriggerRange to form a pie shaped trigger area."},
    {5, "FacingToleranceAngle", "Float: Angle (radians), bisected by the triggering object's forward facing normal, describing how far from an exact lineup is allowed for triggering a Trigger."},
    {6, "GameObjectsInTriggerZone", "List: Retrieve the list of Game Objects within the Trigger's triggerZoneShape."},
    {7, "PlayerInTriggerZone", "Bool: Is the Player within the Trigger's triggerZoneShape?"},
    {8, "PlayerFacing", "Bool: Is the Player facing a Trigger's center, with a tolerance described by Q_FACING_TOLERANCE_ANGLE?"},
};
// clang-format on

constexpr const char* kTriggerThing =
    "Basic trigger gameobject. The contained collision object works through the zym::Thing octree system.";

const NameEntry kObjectTypes2To9[] = {
    {2, "CombatRing", nullptr},
    {3, "ZUvoTrigger",
     "Object with configurable detection parameters used to activate scripts at appropriate times."},
    {4, "GenericProjectile", "Reskinnable projectile Hazard."},
    {5, "ZUvoCam_3Platformer", "3rd person platformer camera object."},
    {6, "trigger_base_zuvo", kTriggerThing},
    {7, "trigger_plane_zuvo", kTriggerThing},
    {8, "effect_base_zuvo", "Basic effect gameobject."},
    {9, "pickup_base_zuvo", "Basic pickup gameobject."},
};

// Id 14 has no name; 22 has two, the first of which is its name.
const NameEntry kObjectTypes10To49[] = {
    {10, "Complex", nullptr},
    {11, "Pickup", nullptr},
    {12, "PickupSpawner", nullptr},
    {13, "Projectile", nullptr},
    {15, "combat", nullptr},
    {16, "combat_icon", nullptr},
    {17, "smashable", nullptr},
    {18, "smash_cannon", nullptr},
    {19, "enemy_cart", nullptr},
    {20, "actor", nullptr},
    {21, "FairyDust", nullptr},
    {22, "PesterFairy", nullptr},
    {22, "pester_fairy", nullptr},
    {23, "trigger_button", nullptr},
    {24, "trigger_button_puzzle", nullptr},
    {25, "trigger_pressure_plate", nullptr},
    {26, "region_player_retry", nullptr},
    {27, "region_player_teleport", nullptr},
    {28, "trigger_plane_legacy", nullptr},
    {29, "effect_animated", nullptr},
    {30, "effect_console", nullptr},
    {31, "effect_havok_chain", nullptr},
    {32, "effect_rope_to_bone", nullptr},
    {33, "magnet_jump", nullptr},
    {34, "projectile_wand", nullptr},
    {35, "projectile_simple", nullptr},
    {36, "projectile_wave", nullptr},
    {37, "pickup_puzzleitem", nullptr},
    {38, "pickup_unique", nullptr},
    {39, "pickup_coin_pattern", nullptr},
    {40, "multi_weapon", nullptr},
    {41, "multi_smash_brick", nullptr},
    {42, "multi_smash_target", nullptr},
    {43, "multi_smash_tower", nullptr},
    {44, "multi_smash_ammo", nullptr},
    {45, "multi_smash_powerup", nullptr},
    {46, "block_sliding", nullptr},
    {47, "combat_generator", nullptr},
    {48, "coin", nullptr},
    {49, "gob_coin", nullptr},
};

} // namespace

void registerBehaviorNames()
{
    registerAll(behaviorNames(), kBehaviors21To39);
    registerAll(behaviorNames(), kBehaviors40To67);
    registerAll(behaviorNames(), kBehaviors1To20);
}

void registerQueryNames()
{
    registerAll(queryNames(), kQueries);
}

void registerGameObjectTypeNames()
{
    registerAll(gameObjectTypeNames(), kObjectTypes2To9);
    registerAll(gameObjectTypeNames(), kObjectTypes10To49);
}
