/*
 * Forwards aiming, warping and animation requests to the attached character. stop and reset
 * compare channel 0's current animation with what the virtual id queries answer, so a derived
 * control changes their effect by overriding those queries.
 */
#include "body/ZUvoCritterControl.h"

#include "body/Critter.h"
#include "core/Memory.h"

void* ZUvoCritterControl::operator new(std::size_t size)
{
    return memAllocZeroed(u32(size));
}

void ZUvoCritterControl::operator delete(void* block)
{
    memFree(block);
}

const fw::RTTI& ZUvoCritterControl::classRecord()
{
    static const fw::RTTI record("ZUvoCritterControl", nullptr);
    return record;
}

// Needs an attached character, while warpTo tolerates a null one.
void ZUvoCritterControl::getAimTransform(f32 out[7])
{
    character->getHeadPlacement(out);
}

void ZUvoCritterControl::warpTo(const Vec3& position, const Quat& orientation, zym::Cell* cell)
{
    if (character)
        character->warpTo(position, orientation, cell);
}

void ZUvoCritterControl::stop()
{
    // The base isIdleAnim answers false, so without an override each call requests the idle
    // animation.
    if (!isIdleAnim(currentAnim()))
        playAnim(getIdleAnim());
}

void ZUvoCritterControl::reset()
{
    // Without PLAY_LOOP the request is never ignored: the animation starts afresh.
    if (!isResetAnim(currentAnim()) || character->isAnimDone(0))
        playAnim(getResetAnim(), PLAY_RESTART);
}

void ZUvoCritterControl::playAnim(int animId, u32 flags) const
{
    character->playAnimIndex(animId, flags, nullptr, 0);
}

int ZUvoCritterControl::currentAnim() const
{
    return character->currentAnimIndex[0];
}
