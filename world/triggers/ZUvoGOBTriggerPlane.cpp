/*
 * Turns overlap reports from phantom volumes into level scripts that tell which side of a gate a
 * player has reached. Both classes build their volumes from the record's placement in the
 * constructor, sense through them in update() and receive the reports in onOverlap().
 * ZUvoGOBTriggerPlane compares signed distances from one report to the next, while
 * ZUvoGOBTriggerPlane_Legacy keeps a latch for each side and measures nothing.
 */
#include "world/triggers/ZUvoGOBTriggerPlane.h"

#include "core/GameSchedulers.h"
#include "core/Memory.h"
#include "core/Quat.h"
#include "core/RTTI.h"
#include "core/Scheduler.h"
#include "gameobject/ScriptingRegistrations.h"
#include "gameobject/ZUvoLocation.h"

namespace {

// The call builds the class record during static initialisation rather than at the first request
// for it.
[[maybe_unused]] const fw::RTTI* const registeredPlane = &ZUvoGOBTriggerPlane::classRecord();

u32 gameTick()
{
    return gameScheduler ? gameScheduler->currentTick : 0;
}

const char* const kTriggeredNames[] = {"onTriggered0", "onTriggered1"};
const char* const kResetNames[] = {"onReset0", "onReset1"};

void setPlacementOf(zuvo::ZUvoGameObject& object, const Vec3& position, const Quat& rotation, zym::Cell* cell)
{
    object.setPosition(position);
    object.setOrientation(rotation);
    if (cell)
        object.setCell(cell);
}

} // namespace

// ---- the plane trigger ----

void* ZUvoGOBTriggerPlane::operator new(std::size_t size)
{
    return memAllocZeroed(u32(size));
}

void ZUvoGOBTriggerPlane::operator delete(void* block)
{
    memFree(block);
}

fw::GameObjectBase* ZUvoGOBTriggerPlane::create(const fw::GameObjectInitData* record)
{
    if (!record)
        return nullptr;
    return new ZUvoGOBTriggerPlane(ZUvoGameObjectInit(*record, nullptr));
}

ZUvoGOBTriggerPlane::ZUvoGOBTriggerPlane(const ZUvoGameObjectInit& init) : ZUvoGOBTriggerBase(init)
{
    const fw::GameObjectInitData& record = init.data;
    setLocation(new ZUvoLocation(record.position, record.orientation, record.cell));
    Matrix44 box = triggerPlacementOf(record);
    const Vec3 x = box.row(0);
    const f32 length = vec3Length(x);
    // A unit X row keeps the box one unit thick whatever the placement's scale: (4, 0, 0) becomes
    // (1, 0, 0). A zero-length row has no direction to keep and would divide by zero.
    if (length > 0.0f)
        box.setRow(0, x * (1.0f / length));
    phantom = std::make_unique<PhantomVolume>();
    phantom->build({TRIGGER_SHAPE_BOX, &box, this});
}

ZUvoGOBTriggerPlane::~ZUvoGOBTriggerPlane() = default;

const fw::RTTI& ZUvoGOBTriggerPlane::classRecord()
{
    static const fw::RTTI record("ZUvoGOBTriggerPlane", "ZUvoGOBTriggerBase");
    return record;
}

void ZUvoGOBTriggerPlane::onOverlap(PhantomVolume&, fw::GameObjectBase* other)
{
    if (!other || !location)
        return;
    Vec3 player, at, axis;
    other->getPosition(player);
    getPosition(at);
    quatAxisX(axis, getOrientation());
    const f32 side = vec3Dot(axis, player - at);
    // The product is negative only if the sign flipped since the last report: from 0.3 to -0.1 it
    // is -0.03, and "onTriggered1" starts. An unknown side, 0, gives 0, so the first report after
    // entering only records where the player is.
    if (side * lastSide < 0.0f)
        startTriggerScript(getPropString(kTriggeredNames[side > 0.0f ? 0 : 1], nullptr));
    lastSide = side;
    lastOverlapTick = gameTick();
}

void ZUvoGOBTriggerPlane::setPlacement(const Vec3& position, const Quat& rotation, zym::Cell* cell)
{
    setPlacementOf(*this, position, rotation, cell);
}

void ZUvoGOBTriggerPlane::update(f32 dt)
{
    // Polling comes first, so that a report made during it stamps the current tick before the
    // check below. Otherwise the side would be forgotten while the player is still inside.
    if (phantom)
        phantom->poll(dt);
    if (lastOverlapTick != gameTick() && lastSide != 0.0f)
        lastSide = 0.0f;
}

// ---- the older plane trigger ----

void* ZUvoGOBTriggerPlane_Legacy::operator new(std::size_t size)
{
    return memAllocZeroed(u32(size));
}

void ZUvoGOBTriggerPlane_Legacy::operator delete(void* block)
{
    memFree(block);
}

fw::GameObjectBase* ZUvoGOBTriggerPlane_Legacy::create(const fw::GameObjectInitData* record)
{
    if (!record)
        return nullptr;
    return new ZUvoGOBTriggerPlane_Legacy(ZUvoGameObjectInit(*record, nullptr));
}

ZUvoGOBTriggerPlane_Legacy::ZUvoGOBTriggerPlane_Legacy(const ZUvoGameObjectInit& init)
    : ZUvoGOBTriggerBase(init)
{
    const fw::GameObjectInitData& record = init.data;
    setLocation(new ZUvoLocation(record.position, record.orientation, record.cell));
    sides.createSideVolumes(triggerPlacementOf(record), this);
}

ZUvoGOBTriggerPlane_Legacy::~ZUvoGOBTriggerPlane_Legacy() = default;

const fw::RTTI& ZUvoGOBTriggerPlane_Legacy::classRecord()
{
    return legacyTriggerPlaneClassRecord();
}

void ZUvoGOBTriggerPlane_Legacy::onOverlap(PhantomVolume& phantom, fw::GameObjectBase*)
{
    if (!sides.volumes[0] || !sides.volumes[1])
        return;
    const int side = sides.sideOf(phantom) == 0 ? 0 : 1;
    if (latched[side])
        return;
    // Each pass from here on swaps the latches. From the initial {false, true}, touching side 0
    // starts "onTriggered0", then frees side 1 and starts "onReset1"; side 0 stays quiet until
    // side 1 is touched.
    latched[side] = true;
    startTriggerScript(getPropString(kTriggeredNames[side], nullptr));
    const int other = 1 - side;
    if (latched[other]) {
        latched[other] = false;
        startTriggerScript(getPropString(kResetNames[other], nullptr));
    }
}

void ZUvoGOBTriggerPlane_Legacy::setPlacement(const Vec3& position, const Quat& rotation, zym::Cell* cell)
{
    setPlacementOf(*this, position, rotation, cell);
}

void ZUvoGOBTriggerPlane_Legacy::update(f32 dt)
{
    sides.update(dt);
}
