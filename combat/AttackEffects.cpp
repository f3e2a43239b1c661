/*
 * Walks the effect list an attack carries and spawns a basic effect for the entries whose location
 * it knows, in list order. The location decides where the effect stands: the given attack point,
 * the ground below it, or a place on the attacker's body taken from a bone, the centre or the
 * position. Orientation stays identity unless a character-based location takes over the body's.
 * The helpers do the ground ray, the bone lookups and the species height, so the main loop merely
 * chooses among them, and no state is kept between calls.
 */
#include "combat/AttackEffects.h"

#include "body/BodyInstance.h"
#include "body/CharacterKind.h"
#include "body/Critter.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatAttackProperties.h"
#include "combat/CombatKind.h"
#include "combat/CombatWorld.h"
#include "core/RTTI.h"
#include "gameobject/ZUvoGameObject.h"
#include "physics/PhysicsWorld.h"

namespace {

constexpr int kEffectsProperty = 40;
constexpr u32 kGroundFilter = 0x2010;
constexpr f32 kEffectTime = 3.0f;
constexpr f32 kEffectFade = 1.0f;
constexpr f32 kEffectExtra = 1.0f;
constexpr s32 kHeadTurnsFlag = 5;

enum EffectLocation : s32 {
    LOC_ATTACK_POINT = 0,
    LOC_GROUND_UNDER_POINT = 1,
    LOC_CHARACTER = 2,
    LOC_GROUND_UNDER_CHARACTER = 3,
    LOC_HEAD = 4,
    LOC_CENTRE = 5,
    LOC_SPINE = 8,
};

// Tried in this order and the first match wins, so a body with both a head and a neck shows the
// effect at the head.
const char* const kHeadBones[] = {"head", "neck", "head_joint"};

// The ground under p: a ray from 1 above to 10 below; p itself when nothing is there.
Vec3 groundUnder(const Vec3& p)
{
    const PhysicsWorld* physics = currentPhysicsWorld();
    RayHit hit;
    // Starting 1 above p still finds the surface when p has sunk slightly into it.
    if (physics && physics->castRay(p + Vec3{0.0f, 0.0f, 1.0f}, p - Vec3{0.0f, 0.0f, 10.0f}, kGroundFilter,
                                    nullptr, hit))
        return hit.point;
    return p;
}

bool hasBone(const Critter& character, const char* bone)
{
    BodyInstance* primary = character.primaryInstance();
    return primary && primary->findBone(bone);
}

Vec3 bonePosition(const Critter& character, const char* bone)
{
    Vec3 at;
    Critter::getCharacterMarkerPosition(at, character, bone, nullptr);
    return at;
}

f32 effectHeightOf(const Critter& character)
{
    const Species* species = Species::of(character.species);
    return species ? species->effectHeight : 0.0f;
}

// The flag is looked for in the whole list: a single location-4 entry with flag 5 turns the
// effects of all location-4 entries with the character.
bool headTurnsWithCharacter(const EffectListPayload& list)
{
    for (const EffectListPayload::Entry& entry : list.entries)
        if (entry.loc == LOC_HEAD && entry.flag == kHeadTurnsFlag)
            return true;
    return false;
}

} // namespace

void spawnAttackEffects(const CombatAttackData& attack, const Vec3& attackPoint, fw::GameObjectBase* attacker)
{
    const CombatAttackProperties* properties = findAttackProperties(attack, kEffectsProperty);
    const EffectListPayload* list = properties ? properties->as<EffectListPayload>() : nullptr;
    if (!list)
        return;
    Critter* character = attacker ? static_cast<Critter*>(attacker->getCritter()) : nullptr;
    const Quat identity = {0.0f, 0.0f, 0.0f, 1.0f};
    for (const EffectListPayload::Entry& entry : list->entries) {
        Vec3 position = attackPoint;
        Quat orientation = identity;
        switch (entry.loc) {
        case LOC_ATTACK_POINT:
            break;
        case LOC_GROUND_UNDER_POINT:
            position = groundUnder(attackPoint);
            break;
        case LOC_CHARACTER:
        case LOC_GROUND_UNDER_CHARACTER:
        case LOC_HEAD:
        case LOC_CENTRE:
        case LOC_SPINE: {
            // Inside the switch, continue goes on with the loop, so without a character the
            // body-based entries are skipped and later ones still get their turn.
            if (!character)
                continue;
            const Vec3 at = character->getPosition();
            if (entry.loc == LOC_CHARACTER) {
                position = at;
                orientation = character->getOrientation();
            } else if (entry.loc == LOC_GROUND_UNDER_CHARACTER) {
                position = groundUnder(at);
            } else if (entry.loc == LOC_HEAD) {
                const char* found = nullptr;
                for (const char* bone : kHeadBones)
                    if (hasBone(*character, bone)) {
                        found = bone;
                        break;
                    }
                if (!found)
                    return;
                position = bonePosition(*character, found);
                if (headTurnsWithCharacter(*list))
                    orientation = character->getOrientation();
            } else if (entry.loc == LOC_CENTRE) {
                character->getCenter(position);
                position.z += effectHeightOf(*character);
            } else {
                // A body without this bone falls back to the character's position; the species
                // height is added in both cases.
                position = hasBone(*character, "spine0") ? bonePosition(*character, "spine0") : at;
                position.z += effectHeightOf(*character);
            }
            break;
        }
        // Locations 6, 7, 9 and 10 end up here and spawn nothing. The attacker object reads them
        // from the same list for a wave's spawn point, the two effect weights and the status icon.
        default:
            continue;
        }
        combatWorld::spawnBasicEffect(entry.name.c_str(), attacker ? attacker->getCell() : nullptr, position,
                                      orientation, kEffectTime, kEffectFade, kEffectExtra);
    }
}
