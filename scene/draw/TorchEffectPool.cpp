/*
 * Keeps a fixed set of torch objects and starts them along a path. spawnAlong computes its points
 * from the last torch started, launches a free object at each and makes it the new lastStarted,
 * from which the next search and the next path begin. An object's placed flag alone decides
 * whether it can be taken; the pool keeps no free list.
 */
#include "scene/draw/TorchEffectPool.h"

#include "scene/SceneContext.h"

namespace {

const Vec3 kForward = {0.0f, 1.0f, 0.0f};
constexpr f32 kTorchScale = 0.5f;

Vec3 scaled(const Vec3& v, f32 k)
{
    return {v.x * k, v.y * k, v.z * k};
}

} // namespace

TorchEffectPool::TorchEffectPool()
{
    objects.reserve(kObjectCount);
    for (u32 i = 0; i < kObjectCount; ++i) {
        auto* torch = new TorchEffect;
        torch->stop();
        torch->poolIndex = i;
        objects.push_back(torch);
    }
}

TorchEffectPool::~TorchEffectPool()
{
    for (TorchEffect* torch : objects)
        delete torch;
    objects.clear();
    lastStarted = nullptr;
}

bool TorchEffectPool::periodElapsed()
{
    if (timer < period)
        return false;
    timer = 0.0f;
    return true;
}

TorchEffect* TorchEffectPool::findFree() const
{
    // With torch 17 started last, just 18 and 19 are tried, even if lower ones are free.
    const u32 start =
        !lastStarted || lastStarted->poolIndex == kObjectCount - 1 ? 0 : lastStarted->poolIndex + 1;
    for (u32 i = start; i < objects.size(); ++i)
        if (!objects[i]->placed)
            return objects[i];
    return nullptr;
}

std::vector<Vec3> TorchEffectPool::pathPoints(const Vec3& target) const
{
    const f32 step = spacing > 0.0f ? spacing : 0.0f;
    if (step == 0.0f || !lastStarted)
        return {target};
    std::vector<Vec3> points;
    Vec3 from = lastStarted->position;
    // More points than objects could never be placed: the walk stops there.
    while (points.size() < kObjectCount) {
        const Vec3 towards = target - from;
        const f32 distance = vec3Length(towards);
        if (distance <= step)
            break;
        // With spacing 2 and the target 5 away, points land at 2 and 4; the last 1 gets no torch.
        from = from + scaled(towards, step / distance);
        points.push_back(from);
    }
    if (points.empty())
        points.push_back(target);
    return points;
}

bool TorchEffectPool::spawnAlong(const Vec3& target, const Vec3& origin, const Vec3& direction,
                                 const Vec3& facing, zym::Cell* cell)
{
    const SceneContext* context = sceneContext();
    const u16 cellId = context && cell ? context->getCellId(cell) : kNoCellId;
    Quat rotation = kQuatIdentity;
    const Vec3 towards = vec3Normalized(facing);
    if (vec3LengthSq(towards) > 0.0f)
        quatShortestArc(rotation, kForward, towards);

    // The points are computed once before the first pass, so moving lastStarted inside the loop
    // does not disturb them.
    for (const Vec3& point : pathPoints(target)) {
        TorchEffect* torch = findFree();
        if (!torch)
            return false;
        torch->stop();
        const Vec3 outward = vec3Normalized(point - origin);
        const Vec3 along = vec3Normalized(direction);
        torch->velocity = scaled(along, 0.8f) + scaled(outward, 0.5f);
        // Works out to -0.15 x outward, which slows the outward part of the velocity.
        torch->acceleration = scaled(scaled(outward, 0.5f), -0.3f);
        torch->age = 0.0f;
        torch->place(point, rotation, 1.0f, cellId);
        torch->scale = kTorchScale;
        torch->play(kEffectName, 0, nullptr);
        lastStarted = torch;
    }
    return true;
}
