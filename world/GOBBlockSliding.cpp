/*
 * Slides a block along the marker routes its "path" property names. An accepted hit comes in
 * through Target::onHit, which calls start; from then on update runs step, which moves the block
 * toward targetNode and shifts the node pair along the route. A route is over once previousNode
 * and targetNode are both empty; update then advances pathIndex and preparePath loads the next
 * route's first node, where the block waits for another hit. The direction filter in accepts reads
 * the same node pair as the motion.
 */
#include "world/GOBBlockSliding.h"

#include "combat/AttackerObject.h"
#include "combat/CombatAttackData.h"
#include "core/Memory.h"
#include "gameobject/GameObjTempl.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/ZUvoLocation.h"
#include "script/LevelScriptManager.h"
#include "script/ScriptState.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr f32 kRadiansToDegrees = 57.29577951308232f;

// Null or unknown text falls through to kHitAll, so a misspelt filter widens what the block
// accepts. The comparison is case-sensitive: "Mana" counts as unknown.
u32 hitParamOf(const char* text)
{
    if (!text)
        return GOBBlockSliding::kHitAll;
    if (std::strcmp(text, "normal") == 0)
        return GOBBlockSliding::kHitNormal;
    if (std::strcmp(text, "strong") == 0)
        return GOBBlockSliding::kHitStrong;
    if (std::strcmp(text, "mana") == 0)
        return GOBBlockSliding::kHitMana;
    return GOBBlockSliding::kHitAll;
}

u32 hitDirOf(const char* text)
{
    return text && std::strcmp(text, "directional") == 0 ? GOBBlockSliding::kDirDirectional
                                                         : GOBBlockSliding::kDirAny;
}

Quat aboutZ(f32 angle)
{
    return {0.0f, 0.0f, std::sin(angle * 0.5f), std::cos(angle * 0.5f)};
}

Quat aboutX(f32 angle)
{
    return {std::sin(angle * 0.5f), 0.0f, 0.0f, std::cos(angle * 0.5f)};
}

// The Hamilton product left · right: right is applied first.
Quat hamilton(const Quat& left, const Quat& right)
{
    Quat out;
    quatMultiply(out, right, left);
    return out;
}

} // namespace

void* GOBBlockSliding::operator new(std::size_t size)
{
    return memAllocZeroed(u32(size));
}

void GOBBlockSliding::operator delete(void* block)
{
    memFree(block);
}

fw::GameObjectBase* GOBBlockSliding::create(const fw::GameObjectInitData* record)
{
    if (!record)
        return nullptr;
    return new GOBBlockSliding(ZUvoGameObjectInit(*record, nullptr));
}

GOBBlockSliding::GOBBlockSliding(const ZUvoGameObjectInit& init) : GOBEffect(init)
{
    speedEnd = getPropFloat("speedEnd", 1.0f);
    speed = getPropFloat("speedStart", 1.0f);
    // A negative rate would raise a negative base to a fractional power: it counts as 0.
    rateExp = std::max(getPropFloat("rateExp", 0.05f), 0.0f);
    turnTime = getPropFloat("turnTime", 0.5f);
    hitParam = hitParamOf(getPropString("hitParam", ""));
    hitDir = hitDirOf(getPropString("hitDir", ""));

    MarkerManager& markers = MarkerManager::instance();
    // Names without a marker group are dropped, so pathIndex counts routes found, not names
    // written: for "a,b,c" with no group b, index 1 is route c.
    for (const std::string& name : splitPathNames(getPropString("path", ""))) {
        if (MarkerGroup* route = markers.findGroupByName(name.c_str()))
            paths.emplace_back().set(route);
    }
    // With an empty list preparePath would find pathIndex already at the end and run
    // "scriptOnDone" during construction.
    if (!paths.empty())
        preparePath();

    const fw::GameObjectInitData& record = init.data;
    const f32 size = getPropFloat("scale", 1.0f);
    setLocation(new ZUvoLocation(record.position, record.orientation, record.cell));
    placementRotation = record.orientation;
    place(record.cell, record.position, record.orientation, size);
    startEffect(getPropString("effectName", ""), nullptr);
    target.attach(this, "block_sliding", kTargetTeam);
    if (!pendingDelete)
        GameObjectManager::instance().addToGroup(kTargetGroup, this);
}

GOBBlockSliding::~GOBBlockSliding()
{
    // Asked for even when the constructor left the block out of the group. The embedded target
    // still exists here, as members are destroyed after this body.
    GameObjectManager::instance().removeFromGroup(kTargetGroup, this);
    paths.clear();
}

GOBBlockSliding* GOBBlockSliding::of(fw::GameObjectBase* object)
{
    return static_cast<GOBBlockSliding*>(GameObject::kindOf(object, GameObjectKind::Pushable));
}

void* GOBBlockSliding::asKind(GameObjectKind kind)
{
    // of() casts this void pointer straight back to GOBBlockSliding, so it has to be the block's
    // own pointer and not one to a base class.
    return kind == GameObjectKind::Pushable ? this : GOBEffect::asKind(kind);
}

std::vector<std::string> GOBBlockSliding::splitPathNames(const char* value)
{
    std::vector<std::string> names;
    if (!value || !*value)
        return names;
    // Spaces survive only without a separator: "old gate" stays one name, while "old gate; b"
    // gives "oldgate" and "b".
    if (!std::strpbrk(value, ";,")) {
        names.emplace_back(value, std::min<std::size_t>(std::strlen(value), kMaxPathName));
        return names;
    }
    std::string piece;
    for (const char* c = value;; ++c) {
        // The terminator counts as a separator too, so the last piece is stored before the loop
        // ends.
        if (*c == ';' || *c == ',' || *c == '\0') {
            if (!piece.empty())
                names.push_back(piece.substr(0, kMaxPathName));
            piece.clear();
            if (*c == '\0')
                break;
        } else if (*c != ' ' && *c != '\t') {
            piece.push_back(*c);
        }
    }
    return names;
}

MarkerGroup* GOBBlockSliding::currentPath() const
{
    return pathIndex < paths.size() ? paths[pathIndex].target() : nullptr;
}

Marker* GOBBlockSliding::nodeOf(u32 index) const
{
    const MarkerGroup* route = currentPath();
    if (!route || index >= route->ids.size())
        return nullptr;
    return MarkerManager::instance().findById(route->ids[index]);
}

void GOBBlockSliding::preparePath()
{
    nodeIndex = 0;
    previousNode.reset();
    targetNode.set(nodeOf(0));
    // A route that is merely empty or starts with a missing marker does not run the script;
    // pathIndex has to be past the last route. start refuses from then on, so the script is not
    // reached again through update.
    if (!targetNode.target() && pathIndex >= paths.size()) {
        const char* script = getPropString("scriptOnDone", "");
        if (script && *script)
            runLevelScript(g_luaState, script);
    }
}

Vec3 GOBBlockSliding::travelDirection() const
{
    // After the last node targetNode is empty, and previousNode keeps the block heading for that
    // node until the route closes.
    const Marker* node = targetNode.target() ? targetNode.target() : previousNode.target();
    if (!node)
        return {0.0f, 0.0f, 0.0f};
    const Vec3 d = node->getPosition() - position;
    const f32 length = vec3Length(d);
    return length > 0.0f ? d * (1.0f / length) : Vec3{0.0f, 0.0f, 0.0f};
}

void GOBBlockSliding::step(f32 dt, Vec3& newPosition, Quat& newRotation)
{
    const Vec3 d = travelDirection();
    // The gap to speedEnd shrinks by the same factor per second whatever the frame length. From 1
    // toward 3 with rateExp 0.05, one second gives 3 + (1 - 3) * 0.05 = 2.9.
    speed = speedEnd + (speed - speedEnd) * std::pow(rateExp, dt);
    newPosition = position + d * (speed * dt);
    turnTimer += dt;

    // On the node itself there is no slope to follow: the last tilt stays.
    const f32 length = vec3Length(d);
    if (length > 0.0f) {
        const f32 yaw = std::atan2(-d.x, d.y);
        const f32 pitch = std::asin(std::clamp(d.z / length, -1.0f, 1.0f));
        const Quat look = hamilton(aboutZ(yaw), aboutX(pitch));
        Vec3 a;
        quatAxisY(a, look);
        // Undoing the yaw first leaves only the slope: on level ground pitch is 0 and tilt becomes
        // the identity, so the block keeps its placed heading however the route bends.
        tilt = hamilton(look, aboutZ(-std::atan2(-a.x, a.y)));
    }
    const Quat goal = hamilton(tilt, placementRotation);
    // The slerp starts from the current rotation each step, so the blend is a share of the turn
    // still left: a timer of 0.25 with turnTime 0.5 covers half of it. A turnTime of 0 snaps to
    // the goal.
    const f32 blend = turnTime > 0.0f ? std::clamp(turnTimer / turnTime, 0.0f, 1.0f) : 1.0f;
    quatSlerp(newRotation, rotation, goal, blend);

    const Marker* node = targetNode.target() ? targetNode.target() : previousNode.target();
    if (!node)
        return;
    const Vec3 p = node->getPosition();
    const f32 dx = p.x - newPosition.x;
    const f32 dy = p.y - newPosition.y;
    if (dx * dx + dy * dy < kNodeReachedSquared) {
        // Past a node no marker has, the route ends: the nodes after it are not visited.
        const bool routeGoesOn = targetNode.target() != nullptr;
        ++nodeIndex;
        // On reaching the last node, previousNode takes it and targetNode becomes empty; the next
        // check near it empties previousNode as well. That second pass is what lets update see the
        // end.
        previousNode.set(targetNode.target());
        targetNode.set(routeGoesOn ? nodeOf(nodeIndex) : nullptr);
        turnTimer = 0.0f;
    }
}

void GOBBlockSliding::update(f32 dt)
{
    if (!moving)
        return;
    // A route whose next node is missing ends at once, without a step toward nothing.
    if (targetNode.target() || previousNode.target()) {
        Vec3 newPosition;
        Quat newRotation;
        step(dt, newPosition, newRotation);
        setPosition(newPosition);
        setOrientation(newRotation);
    }
    // Tested after the step, so the step that empties both nodes also ends the route. pathIndex
    // has to move on before preparePath, which looks up the first node through it.
    if (!previousNode.target() && !targetNode.target()) {
        moving = false;
        ++pathIndex;
        preparePath();
        // start does not touch speed, so it is reset here; otherwise the next route would begin at
        // the speed this one ended with.
        speed = getPropFloat("speedStart", 1.0f);
    }
}

void GOBBlockSliding::start()
{
    // Hits during a slide change nothing, and neither do hits after the last route.
    if (!currentPath() || moving)
        return;
    setEffectPhysicsKeyframed();
    moving = true;
}

bool GOBBlockSliding::accepts(const HitRecord& record) const
{
    const CombatAttackData* attack = record.attack;
    switch (hitParam) {
    case kHitNormal:
        // A hit without attack data fails each of the three named filters; only kHitAll lets it
        // through.
        if (!attack || attack->hasHitType(kOtherNonNormalFlag) || attack->hasHitType(kStrongFlag) ||
            attack->hasHitType(kManaFlag))
            return false;
        break;
    case kHitStrong:
        if (!attack || !attack->hasHitType(kStrongFlag))
            return false;
        break;
    case kHitMana:
        if (!attack || !attack->hasHitType(kManaFlag))
            return false;
        break;
    default:
        break;
    }
    if (hitDir != kDirDirectional)
        return true;
    fw::GameObjectBase* attacker = record.attacker ? record.attacker->getOwner() : nullptr;
    if (!attacker)
        return false;
    Vec3 facing;
    quatAxisY(facing, attacker->getOrientation());
    // The direction includes height, so a steep segment widens the angle even for a hit from
    // straight behind. A cosine of 0.866 is 30 degrees and passes, 0.5 is 60 and fails. Without a
    // direction the product is 0, which reads as 90 degrees and is refused.
    const f32 cosine = std::clamp(vec3Dot(facing, travelDirection()), -1.0f, 1.0f);
    return std::acos(cosine) * kRadiansToDegrees <= kMaxHitAngle;
}

bool GOBBlockSliding::Target::isHeldBy(fw::GameObjectBase* object)
{
    return !object && block.ownsEffectInstance(nullptr);
}

bool GOBBlockSliding::Target::onHit(HitRecord* record)
{
    if (record && block.accepts(*record))
        block.start();
    return false;
}
