/*
 * Simulates and draws a five-point rope between a placed spot and an actor's bone. Setup resolves
 * the actor, the bone index and the texture by name. Each update then asks for the bone's world
 * position, lays the points out straight the first time and runs a damped spring simulation
 * afterwards. Drawing reads the same points, so it waits for that first layout.
 */
#include "world/GOBEffectRope.h"

#include "body/BodyInstance.h"
#include "body/Critter.h"
#include "core/Matrix.h"
#include "core/Memory.h"
#include "core/ResourceManager.h"
#include "core/ResourceType.h"
#include "gameobject/GameObjTempl.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/ZUvoLocation.h"
#include "render/Frame.h"
#include "render/PrimBatch.h"
#include "world/characters/Actor.h"

#include <algorithm>

namespace {

// The bone of that index in the actor's primary body; null when any of them is missing.
const BonePose* bonePose(fw::GameObjectBase* object, s32 index, const ZUvoCritter** bodyOut)
{
    Actor* actor = Actor::of(object);
    const ZUvoCritter* body = actor ? actor->getCritter() : nullptr;
    const BodyInstance* primary = body ? body->primaryInstance() : nullptr;
    // The index was found when the rope was set up, while the body is fetched anew, so the range
    // is tested on each call. bodyOut is written only on success.
    if (!primary || index < 0 || index >= primary->boneCount())
        return nullptr;
    *bodyOut = body;
    return &primary->poses[index];
}

const f32 kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const f32 kUv[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};

// A ribbon between two points, widened by ±offset.
void addRibbon(const Vec3& from, const Vec3& to, const Vec3& offset)
{
    const Vec3 corners[4] = {from - offset, from + offset, to + offset, to - offset};
    PrimBatch::addQuadUV(&corners[0].x, kUv[0], &corners[1].x, kUv[1], &corners[2].x, kUv[2], &corners[3].x,
                         kUv[3]);
}

} // namespace

void* GOBEffectRope_0::operator new(std::size_t size)
{
    return memAllocZeroed(u32(size));
}

void GOBEffectRope_0::operator delete(void* block)
{
    memFree(block);
}

fw::GameObjectBase* GOBEffectRope_0::create(const fw::GameObjectInitData* record)
{
    if (!record)
        return nullptr;
    return new GOBEffectRope_0(ZUvoGameObjectInit(*record, nullptr));
}

GOBEffectRope_0::GOBEffectRope_0(const ZUvoGameObjectInit& init) : GOBEffect(init)
{
    const fw::GameObjectInitData& record = init.data;
    // The parameter hides the method of the same name, hence this->. Any other record leaves the
    // target empty, so update and drawInView return early.
    if (record.definition || record.objectTemplate)
        this->init(record.position, record.orientation, record.cell);
}

GOBEffectRope_0::~GOBEffectRope_0()
{
    GameObjectManager::instance().removeFromGroup(kDrawGroup, this);
    target.reset();
}

GOBEffectRope_0* GOBEffectRope_0::of(fw::GameObjectBase* object)
{
    return dynamic_cast<GOBEffectRope_0*>(GameObject::of(object));
}

void GOBEffectRope_0::init(const Vec3& at, const Quat& turn, zym::Cell* cell)
{
    setLocation(new ZUvoLocation(at, turn, cell));
    place(cell, at, turn, 1.0f);

    const char* targetName = getPropString("target", nullptr);
    // Looked up only here: the actor has to be spawned by now, or the target stays empty and the
    // rope neither moves nor draws.
    const GameObjTempl* templ = targetName ? g_gameObjTemplMgr.findGameObjTempl(targetName) : nullptr;
    fw::GameObjectBase* object = templ ? templ->getSpawned_GameObject() : nullptr;
    target.set(Actor::of(object) ? object : nullptr);

    boneIndex = -1;
    const char* boneName = getPropString("targetBone", nullptr);
    Actor* actor = Actor::of(target.target());
    ZUvoCritter* body = actor ? actor->getCritter() : nullptr;
    BodyInstance* primary = body ? body->primaryInstance() : nullptr;
    // The distance within the pose array is the index: a bone at poses + 12 is stored as 12.
    if (const BonePose* bone = primary && boneName ? primary->findBone(boneName) : nullptr)
        boneIndex = s32(bone - primary->poses);

    const char* textureName = getPropString("texture", nullptr);
    texture =
        textureName
            ? static_cast<gfx::TextureRecord*>(ResourceManager::find(textureName, makeResourceTag("surf")))
            : nullptr;

    needsLayout = true;
    if (!pendingDelete)
        GameObjectManager::instance().addToGroup(kDrawGroup, this);
}

bool GOBEffectRope_0::boneWorldPosition(Vec3& out) const
{
    const ZUvoCritter* body = nullptr;
    const BonePose* bone = bonePose(target.target(), boneIndex, &body);
    if (!bone)
        return false;
    Matrix44 world;
    body->getOriginMatrix(world);
    transformPoint3(out, world, bone->model.row(3));
    return true;
}

void GOBEffectRope_0::update(f32 dt)
{
    Vec3 bone;
    if (!boneWorldPosition(bone))
        return;
    // A 0.1 s frame counts as 0.03 s, which keeps the springs from being integrated with too large
    // a step. The base update below gets the shortened time too.
    dt = std::min(dt, kLongestStep);
    if (needsLayout) {
        for (int i = 0; i < kPoints; ++i)
            points[i] = {position + (bone - position) * (f32(i) / f32(kPoints - 1)), {0.0f, 0.0f, 0.0f}};
        needsLayout = false;
    } else {
        simulate(dt, position, bone);
    }
    zuvo::ZUvoGameObject::update(dt);
}

void GOBEffectRope_0::simulate(f32 dt, const Vec3& from, const Vec3& to)
{
    points[0].position = from;
    points[kPoints - 1].position = to;
    const f32 h = dt / f32(kSubSteps);
    // At the longest step h is 0.0075 s, so damping takes 6 * 0.0075 = 0.045 and keep is 0.955.
    const f32 keep = 1.0f - std::min(kDamping * h, kMostDamping);
    const Vec3 gravity = {0.0f, 0.0f, -kGravity};
    for (int step = 0; step < kSubSteps; ++step)
        for (int i = 1; i < kPoints - 1; ++i) {
            RopePoint& p = points[i];
            // The springs have no rest length. With level ends the inner points settle 0.04, 0.053
            // and 0.04 below the straight line: for the middle one, 2 * 150 * 0.0133 balances
            // gravity's 4.
            const Vec3 pull = (points[i - 1].position - p.position) * kSpring +
                              (points[i + 1].position - p.position) * kSpring + gravity;
            // The position uses the velocity just computed. Points move in place, so point 2
            // already sees point 1's new position.
            p.velocity = p.velocity * keep + pull * h;
            p.position = p.position + p.velocity * h;
        }
}

void GOBEffectRope_0::drawInView()
{
    Vec3 bone;
    if (needsLayout || !boneWorldPosition(bone))
        return;
    Matrix44 identity;
    mat44Identity(identity);
    gfx::setWorld(identity);
    PrimBatch::setRenderState(PrimBatch::kDepthLessEqual, kWhite, texture, 0.0f);
    for (int i = 0; i + 1 < kPoints; ++i) {
        // The offsets are fixed world axes: a vertical segment flattens the first ribbon to
        // nothing, but the second keeps its width.
        addRibbon(points[i].position, points[i + 1].position, {0.0f, 0.0f, kHalfWidth});
        addRibbon(points[i].position, points[i + 1].position, {0.0f, kHalfWidth, 0.0f});
    }
    PrimBatch::flush();
}
