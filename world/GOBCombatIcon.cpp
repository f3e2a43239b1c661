/*
 * Keeps a status effect placed on a fighting character and removes it when its time is up. The
 * combat code makes an icon through the installed hook, which leads to spawn; it then adds effects
 * with addEntry and shows one with place. After that lateUpdate runs the follow rule chosen from
 * the kind, while update only counts down the expiry. The rules share the mover, which holds the
 * reported position, and the placement, which holds the visible effect. Kinds 1 and 2 can also
 * switch from the first entry to the second when the player is able to catch the target.
 */
#include "world/GOBCombatIcon.h"

#include "body/CharacterKind.h"
#include "body/Critter.h"
#include "combat/AttackerObject.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatControl.h"
#include "combat/CombatGlobals.h"
#include "combat/CombatMaths.h"
#include "combat/CombatOwner.h"
#include "combat/CombatTables.h"
#include "combat/CombatTarget.h"
#include "combat/CombatWorld.h"
#include "core/ResourceManager.h"
#include "core/ResourceType.h"
#include "gameobject/GameObjectFactory.h"
#include "gameobject/GameObjectManager.h"
#include "physics/PhysicsWorld.h"
#include "scene/SceneContext.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kNeckBones[] = {"neck", "neck1"};
constexpr const char* kBrolk = "brolk";
constexpr s32 kCarryHitType = 4; // a catch: the move carries what it takes

u16 cellIdOf(const zym::Cell* cell)
{
    const SceneContext* context = sceneContext();
    return context && cell ? context->getCellId(cell) : kNoCellId;
}

// False without a physics world as well as without a hit; point is written only on success.
bool castDown(const Vec3& from, f32 reach, u32 mask, Vec3& point)
{
    const PhysicsWorld* world = currentPhysicsWorld();
    RayHit hit;
    if (!world || !world->castRay(from, from - Vec3{0.0f, 0.0f, reach}, mask, nullptr, hit))
        return false;
    point = hit.point;
    return true;
}

// The player holds a special move that catches (one of its steps is a carry attack) and may
// catch the base character: its list of names is empty or holds it.
bool playerCanCatch(const std::string& baseCharacter)
{
    const AttackerObject* player = combat::attackerOf(combatGlobals().player.target());
    if (!player)
        return false;
    for (const CharacterComboSet::MoveEntry& entry : player->moveSet.specialMoves) {
        const SpecialMove* move = entry.move;
        if (!move)
            continue;
        if (!move->targets.empty() &&
            std::find(move->targets.begin(), move->targets.end(), baseCharacter) == move->targets.end())
            continue;
        for (const AttackRef& step : move->attacks) {
            // findAttackData gets a fresh copy for each step, so nothing it does to this variable
            // can reach the move set or the next step.
            s32 texgroup = player->moveSet.texgroup;
            const CombatAttackData* attack =
                findAttackData(player->characterKey.c_str(), step.name.c_str(), nullptr, texgroup);
            if (attack && attack->hasHitType(kCarryHitType))
                return true;
        }
    }
    return false;
}

} // namespace

fw::GameObjectBase* GOBCombatIcon::create(const fw::GameObjectInitData* record)
{
    (void)record;
    return new GOBCombatIcon;
}

GOBCombatIcon::GOBCombatIcon() = default;

GOBCombatIcon::~GOBCombatIcon()
{
    clearIcon(false);
}

GOBCombatIcon* GOBCombatIcon::of(fw::GameObjectBase* object)
{
    // Comparing the exact type name is enough for the cast, because the class is final and no
    // subclass can exist.
    return object && std::strcmp(object->getTypeName(), "GOBCombatIcon") == 0
               ? static_cast<GOBCombatIcon*>(object)
               : nullptr;
}

const void* GOBCombatIcon::findTexture(const char* name, bool& found)
{
    const void* texture = name ? ResourceManager::find(name, makeResourceTag("surf")) : nullptr;
    found = texture != nullptr;
    return texture;
}

GOBCombatIcon::FollowStep GOBCombatIcon::stepOfKind(s32 kind)
{
    // The index is the kind, so the order here is the meaning of the numbers. The range check
    // turns the default kind -1 into a null step, which lateUpdate skips.
    static const FollowStep kSteps[kKindCount] = {
        &GOBCombatIcon::followGroundPoint,  &GOBCombatIcon::followGroundMarker,
        &GOBCombatIcon::followScaledMarker, &GOBCombatIcon::followHealth,
        &GOBCombatIcon::followNeck,         &GOBCombatIcon::followNeck,
        &GOBCombatIcon::followNeck,         &GOBCombatIcon::followHead,
        &GOBCombatIcon::followHead,         &GOBCombatIcon::followAttachPoint,
    };
    return kind >= 0 && kind < kKindCount ? kSteps[kind] : nullptr;
}

GOBCombatIcon* GOBCombatIcon::spawn(fw::GameObjectBase* targetObject, s32 iconKind, const GOBCombatIcon* source)
{
    fw::GameObjectInitData record;
    record.typeId = kTypeId;
    // The factory reaches create, which ignores the record; target, kind and rule are therefore
    // filled in below, after the object exists.
    GOBCombatIcon* icon =
        of(GameObjectFactory::createWithAttributes(&record, &GameObjectManager::instance(), nullptr));
    if (!icon)
        return nullptr;
    if (source)
        icon->entries = source->entries;
    else
        icon->entries.clear();
    icon->target.set(targetObject);
    icon->kind = iconKind;
    icon->followStep = stepOfKind(iconKind);
    // Kind 9 gets no starting place here; its position comes from followAttachPoint once the
    // target has a body and a fighter.
    if (iconKind >= 0 && iconKind <= 8) {
        const Vec3 at = combat::positionOf(targetObject);
        icon->mover.previousPosition = at;
        icon->mover.position = at;
    }
    if (iconKind == 0 || iconKind == 1) {
        // The place is saved before start and written back to both positions afterwards, so the
        // fall begins at the target whatever start does to them. Both being equal also leaves no
        // leftover displacement between them.
        const Vec3 at = icon->mover.position;
        icon->mover.start(nullptr, KM_COLLIDE | KM_BOUNCE);
        icon->mover.position = icon->mover.previousPosition = at;
        icon->mover.acceleration = {0.0f, 0.0f, kGravity};
        const LuaRef table = combat::globalTable("combat_data_stuff");
        icon->mover.bounceFactor =
            combat::isTable(table) ? table.getFloat("floater_icon_elasticity", 0.0f) : 0.0f;
    }
    GameObjectManager& manager = GameObjectManager::instance();
    manager.addToGroup(kDrawGroup, icon);
    manager.addToGroup(kLateUpdateGroup, icon);
    return icon;
}

// Order matters: currentEntry begins at 0, so place plays the first entry added, and the second is
// the one catchSwitch changes to. A null name is stored as an empty string.
void GOBCombatIcon::addEntry(const char* effectName)
{
    Entry entry;
    entry.effectName = effectName ? effectName : "";
    entries.push_back(std::move(entry));
}

void GOBCombatIcon::place(const Vec3& at, f32 iconScale, zym::Cell* cell, void* value, u32 flags)
{
    fw::GameObjectBase* followed = target.target();
    const Quat turn = followed ? followed->getOrientation() : kQuatIdentity;
    placement.scale = iconScale;
    placement.place(at, turn, iconScale, cellIdOf(cell));
    // Kept so that catchSwitch can play the second entry with the same source. The icon does not
    // own it, so it has to outlive its use here.
    parameterSource = static_cast<GraphOwner*>(value);
    // With no entries the icon is placed but nothing plays, so addEntry has to come before place.
    if (currentEntry >= 0 && std::size_t(currentEntry) < entries.size())
        placement.play(entries[std::size_t(currentEntry)].effectName.c_str(), flags, parameterSource);
}

void GOBCombatIcon::clear()
{
    clearIcon(true);
}

// Runs a second time from the destructor when the icon was cleared earlier. The destructor passes
// false because the object is already going and must not be queued for deletion again.
void GOBCombatIcon::clearIcon(bool requestDelete)
{
    placement.requestUnload();
    entries.clear();
    GameObjectManager& manager = GameObjectManager::instance();
    manager.removeFromGroup(kDrawGroup, this);
    manager.removeFromGroup(kLateUpdateGroup, this);
    if (requestDelete && !pendingDelete)
        manager.deleteObject(this);
}

void GOBCombatIcon::expireAfter(f32 delay)
{
    // A repeated call restarts the count from zero with the new delay.
    expiring = 1;
    expireElapsed = 0.0f;
    expireDelay = delay;
}

void GOBCombatIcon::finishAndExpireAfter(f32 delay)
{
    placement.requestUnload();
    expireAfter(delay);
}

void GOBCombatIcon::update(f32 dt)
{
    if (!expiring || pendingDelete)
        return;
    expireElapsed += dt;
    // The delay itself is not enough, it has to be exceeded: with 2.5 and frames of 0.5, the fifth
    // update reaches 2.5 and the sixth clears the icon.
    if (expireElapsed > expireDelay)
        clear();
}

void GOBCombatIcon::lateUpdate(f32 dt)
{
    (void)dt;
    // The follow rules use target.target() without a check of their own, so they rely on this test
    // and should be called only from behind it. An icon waiting to expire still follows.
    if (followStep && target.target() && !pendingDelete)
        (this->*followStep)();
}

void GOBCombatIcon::moveTo(const Vec3& p, bool moveNode)
{
    mover.previousPosition = mover.position;
    mover.position = p;
    if (moveNode)
        placement.setTransform(p, kQuatIdentity, 1.0f);
}

void GOBCombatIcon::followNeck()
{
    const ZUvoCritter* body = target.target()->getCritter();
    if (!body)
        return;
    // The body's position is the starting value, for a skeleton with neither neck bone. "neck" is
    // tried before "neck1", and the first one found ends the search.
    Vec3 at = body->getPosition();
    for (const char* bone : kNeckBones)
        if (boneWorldTransform(body, bone, at, nullptr))
            break;
    moveTo(at, true);
}

void GOBCombatIcon::followHead()
{
    const ZUvoCritter* body = target.target()->getCritter();
    if (!body)
        return;
    Vec3 at = body->getPosition();
    at.z += body->species ? body->species->anchorZ : 0.0f;
    moveTo(at, true);
}

void GOBCombatIcon::followHealth()
{
    fw::GameObjectBase* followed = target.target();
    ZUvoCritter* body = followed->getCritter();
    if (!body)
        return;
    moveTo(combat::positionOf(followed), true);
    const CombatTarget* combatTarget = combatTargetOf(followed);
    const s32 baseHp = combatGlobals().tuning.baseHp;
    // Without a base the gauge reads full.
    const f32 ratio = combatTarget && baseHp != 0 ? f32(combatTarget->hitPoints) / f32(baseHp) : 1.0f;
    // The ratio is against the global base value, not a maximum of this character. With a base of
    // 200, 50 points give 0.25 and the pair (1, 0), 80 give 0.4 and (1, 1), 120 give 0.6 and (0,
    // 1). No clamp is needed, as values below 0 or above 1 land in the outer branches.
    if (ratio <= 0.3f) {
        body->healthTint[0] = 1.0f;
        body->healthTint[1] = 0.0f;
    } else if (ratio <= 0.5f) {
        body->healthTint[0] = 1.0f;
        body->healthTint[1] = 1.0f;
    } else {
        body->healthTint[0] = 0.0f;
        body->healthTint[1] = 1.0f;
    }
}

void GOBCombatIcon::followAttachPoint()
{
    fw::GameObjectBase* followed = target.target();
    const ZUvoCritter* body = followed->getCritter();
    const CombatControl* control = combat::combatControlOf(followed);
    const CombatOwner* fighter = control ? control->owner : nullptr;
    if (!body || !fighter)
        return;
    Vec3 at = body->getPosition();
    boneWorldTransform(body, statusIconAttachPoint(followed), at, nullptr);
    // Written into the block that valueSlot hands out, so an effect sees it only if place was
    // given that slot as its source.
    parameters.setParam(0, resolveLinkedCharacter(std::string(fighter->baseCharacterKey())) == kBrolk ? 1.0f : 0.0f);
    moveTo(at, true);
}

bool GOBCombatIcon::groundBelowTarget(Vec3& marker, Vec3& hit) const
{
    if (!castDown(combat::positionOf(target.target()), kGroundReach, kGroundMask, hit))
        return false;
    marker = hit + Vec3{0.0f, 0.0f, kMarkerRaise};
    return true;
}

void GOBCombatIcon::followScaledMarker()
{
    Vec3 marker;
    Vec3 hit;
    if (!groundBelowTarget(marker, hit))
        return;
    const f32 height = vec3Length(combat::positionOf(target.target()) - hit);
    // Height is measured to the ground itself, not to the raised marker. At 5.5 f is 0.5 and the
    // scale 0.2 + 0.8 * 0.5 = 0.6; from 10 upward it stays 1.
    const f32 f = (std::clamp(height, 1.0f, 10.0f) - 1.0f) / 9.0f;
    moveTo(marker, false);
    catchSwitch();
    // Set before the move: a move at exactly 1.0 keeps whatever scale the node had.
    placement.scale = kLowScale + (1.0f - kLowScale) * f;
    placement.setTransform(marker, kQuatIdentity, placement.scale);
}

bool GOBCombatIcon::floatingMarker(Vec3& out, bool alwaysDrop) const
{
    Vec3 ground;
    Vec3 hit;
    if (!groundBelowTarget(ground, hit))
        return false;
    // The height comes from the mover, so its fall and bounce show while the marker stays above
    // the target's ground point.
    out = {ground.x, ground.y, mover.position.z};
    fw::GameObjectBase* player = combatGlobals().player.target();
    const ZUvoCritter* playerBody = player ? player->getCritter() : nullptr;
    if (!playerBody)
        return true;
    const f32 size = playerBody->getBoundingRadius();
    // Distance is taken from the player to the marker at its current height, so a marker far
    // overhead does not count as near.
    if (vec3LengthSq(combat::positionOf(player) - out) > size * size)
        return true;
    Vec3 near;
    if (castDown(combat::positionOf(target.target()), kGroundReach, kNearGroundMask, near)) {
        const f32 dropped = near.z + kNearMarkerRaise;
        // With the near ground at 2 the candidate is 2.025. A mover at 1.5 is lifted to it for
        // both kinds; one at 3 stays for kind 1 but comes down to 2.025 for kind 0.
        if (alwaysDrop || dropped > out.z)
            out.z = dropped;
    }
    return true;
}

void GOBCombatIcon::followGroundMarker()
{
    Vec3 at;
    if (!floatingMarker(at, false))
        return;
    moveTo(at, false);
    CombatTarget* combatTarget = combatTargetOf(target.target());
    if (combatTarget && combatTarget->getCombatState() == kFloatState)
        catchSwitch();
    // Unlike the rules that let moveTo set the node, this keeps the rotation place took from the
    // target.
    placement.setTransform(at, placement.rotation, 1.0f);
}

void GOBCombatIcon::followGroundPoint()
{
    Vec3 at;
    if (!floatingMarker(at, true))
        return;
    // Only the mover changes: getPosition reports the new point, but the effect's own transform is
    // not touched here.
    moveTo(at, false);
}

void GOBCombatIcon::catchSwitch()
{
    // Once currentEntry is 1 this ends later calls, so the second effect is not restarted every
    // frame. The search through the player's moves comes last because it is the longest test.
    if (currentEntry != 0 || entries.size() < 2)
        return;
    CombatTarget* combatTarget = combatTargetOf(target.target());
    if (!combatTarget || !launchCatchWindowReached(*combatTarget))
        return;
    if (!playerCanCatch(resolveLinkedCharacter(combatTarget->name)))
        return;
    currentEntry = 1;
    // The first effect is told to finish before the same placement plays the second.
    placement.requestUnload();
    placement.play(entries[1].effectName.c_str(), parameterSource ? 4u : 0u, parameterSource);
}

namespace combatIcons {

CombatIcon* createCombatIcon(fw::GameObjectBase* owner, s32 iconId)
{
    // Without a source icon the entry list starts empty, and the caller has to fill it. A failed
    // spawn comes back as null.
    return GOBCombatIcon::spawn(owner, iconId, nullptr);
}

void install()
{
    combatWorld::hooks().createCombatIcon = createCombatIcon;
}

} // namespace combatIcons
