/*
 * Holds four separate name registries and fills two of them, behaviours and game-object types,
 * from constant tables. Each accessor builds its registry on the first call, and the functions in
 * the two namespaces only forward to it. At start-up the two register functions pass their tables
 * row by row to the registry, so name and id lookups that rely on these rows must come later.
 * Because the registries are separate, the same name may stand in both: "coin" is object type 48
 * and behaviour 67.
 */
#include "gameobject/ScriptNames.h"

ScriptNameRegistry& gameObjectTypeNames()
{
    // Built on the first call and kept, so code running from a static initialiser can use it
    // whatever the order of initialisation. The braces hold the message for an unknown id, the
    // message for an unknown name and a file name, in that order.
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

ScriptNameRegistry& propertyNames()
{
    // Unlike the other three, this registry is given no message for a failed name lookup: the
    // second slot is null.
    static ScriptNameRegistry registry({"PropertyID (%d) lookup failed.", nullptr, "/properties.txt"});
    return registry;
}

namespace GameObjectTypeNames {
// Passes exactOnly through; callers that leave it out get false from the header's default.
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
// Takes no exactOnly, so the registry's own default decides how strictly the name is matched.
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

namespace {

// The id is written out in each row because ids may skip values or occur twice, so a row's
// position says nothing about it.
struct NameEntry {
    s32 id;
    const char* name;
    const char* description; // null for none
};

// N is deduced from the array, so a table needs neither a count nor a closing row, and a new row
// is registered just by being added. Rows go in from top to bottom, which matters where an id
// occurs twice.
template <std::size_t N> void registerAll(ScriptNameRegistry& registry, const NameEntry (&entries)[N])
{
    for (const NameEntry& entry : entries)
        registry.registerName(entry.id, entry.name, entry.description);
}

// Kept whole here; registration cuts the longer ones to the registry's 255 characters.
// clang-format off
constexpr const char* kDetectTouch = "Detect when a game object touches a trigger (only activates when an object starts touching the trigger). First parameter must be the name of the script to run when triggered. Takes 0 or more additional string params describing the categories of objects that are allowed to act as activators for the trigger.";
// 152 characters come before "First parameter" and the whole runs to 354, so the 255 that are
// registered end at "additional string".
constexpr const char* kDetectTouching = "Detect when a game object touches a trigger (activates both when an object starts touching a trigger and if the object continues to touch the trigger). First parameter must be the name of the script to run when triggered. Takes 0 or more additional string params describing the categories of objects that are allowed to act as activators for the trigger.";
// At 254 characters this is the only one of the five that is registered whole; two more characters
// would start to cut it.
constexpr const char* kDetectUntouch = "Detect when a game object stops touching a trigger. First parameter must be the name of the script to run when triggered. Takes 0 or more additional string params describing the categories of objects that are allowed to act as activators for the trigger.";
// This text and the next have 312 characters each. The crossing direction, the only thing in which
// they differ, stands within the first 110 and so survives the cut.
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

// The ids have gaps: 42, 44, 46 to 51, 60, 63 and 66 are absent. Ids 57 and 58 share the name
// "projectile_sunwand": each id leads to that name, but the name alone cannot tell the two apart.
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

// These low ids are registered last, after 21 to 67. Only 15 carries a description.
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

// Shared by object types 6 and 7, so an edit changes the description of both.
constexpr const char* kTriggerThing =
    "Basic trigger gameobject. The contained collision object works through the zym::Thing octree system.";

// Starts at 2: no row here or in the next table uses id 1.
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
    {31, "effect_physics_chain", nullptr},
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

// Nothing records that this has run, so another call would pass every row to the registry again.
void registerBehaviorNames()
{
    registerAll(behaviorNames(), kBehaviors21To39);
    registerAll(behaviorNames(), kBehaviors40To67);
    registerAll(behaviorNames(), kBehaviors1To20);
}

void registerGameObjectTypeNames()
{
    registerAll(gameObjectTypeNames(), kObjectTypes2To9);
    registerAll(gameObjectTypeNames(), kObjectTypes10To49);
}
