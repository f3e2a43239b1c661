#include "combat/CombatHost.h"

namespace combatHost {
namespace {
DifficultyScaleFn difficultyFn = nullptr;
} // namespace

void setDifficultyScale(DifficultyScaleFn fn)
{
    difficultyFn = fn;
}
DifficultyScaleFn difficultyScaleQuery()
{
    return difficultyFn;
}
f32 difficultyScale()
{
    return difficultyFn ? difficultyFn() : 1.0f;
}

} // namespace combatHost
