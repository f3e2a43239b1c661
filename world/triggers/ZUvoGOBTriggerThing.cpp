/*
 * Holds the shared base of the triggers, the helpers that read their placement and shape, and the
 * volume trigger with its fire and reset cycle. A phantom's report enters through volumeOccupied()
 * or volumeEmptied() and goes on to the virtual onOverlap() or onOverlapEnd(), which derived
 * triggers override. In ZUvoGOBTriggerThing the triggered flag decides what a report does: fire()
 * sets it, and reset() clears it, called either when the volume empties or when the countdown in
 * update() runs out, depending on resetMode.
 */
#include "world/triggers/ZUvoGOBTriggerThing.h"

#include "core/Memory.h"
#include "core/RTTI.h"
#include "gameobject/GameObjTempl.h"
#include "gameobject/GameObject.h"
#include "gameobject/ZUvoLocation.h"
#include "physics/PhysicsCharacter.h"
#include "script/LevelScriptManager.h"
#include "script/ScriptState.h"

#include <strings.h>

#include <cmath>

namespace {

[[maybe_unused]] const fw::RTTI* const registeredBase = &ZUvoGOBTriggerBase::classRecord();
[[maybe_unused]] const fw::RTTI* const registeredThing = &ZUvoGOBTriggerThing::classRecord();

struct NamedValue {
    const char* name;
    s32 value;
};

const NamedValue kShapes[] = {
    {"Box", TRIGGER_SHAPE_BOX},
    {"Cylinder", TRIGGER_SHAPE_CAPSULE},
    {"Sphere", TRIGGER_SHAPE_SPHERE},
};

const NamedValue kResetModes[] = {
    {"none", ZUvoGOBTriggerThing::RESET_NONE},
    {"timed", ZUvoGOBTriggerThing::RESET_TIMED},
    {"collision", ZUvoGOBTriggerThing::RESET_COLLISION},
};

// Finds a name without regard to case. A null or unknown name gives 0, so 0 has to stay the
// "nothing" value in each table: no shape, or RESET_NONE.
template <size_t N> s32 valueNamed(const NamedValue (&table)[N], const char* name)
{
    for (const NamedValue& entry : table)
        if (name && strcasecmp(name, entry.name) == 0)
            return entry.value;
    return 0;
}

bool finiteMatrix(const Matrix44& matrix)
{
    for (const auto& row : matrix.m)
        for (f32 value : row)
            if (!std::isfinite(value))
                return false;
    return true;
}

} // namespace

s32 triggerShapeOf(const char* name)
{
    return valueNamed(kShapes, name);
}

// The result is a copy, so callers can rescale or shift it without changing the definition or
// template it came from.
Matrix44 triggerPlacementOf(const fw::GameObjectInitData& record)
{
    if (record.definition && record.definition->worldMatrix)
        return *record.definition->worldMatrix;
    if (record.objectTemplate)
        return record.objectTemplate->placement;
    Matrix44 identity;
    mat44Identity(identity);
    return identity;
}

Vec3 axisLengthsOf(const Matrix44& matrix)
{
    return {vec3Length(matrix.row(0)), vec3Length(matrix.row(1)), vec3Length(matrix.row(2))};
}

void startTriggerScript(const char* name)
{
    // Callers pass nullptr as the default for a script property, so an object without that
    // property ends up here and starts nothing.
    if (name && name[0])
        runLevelScript(g_luaState, name);
}

// ---- the trigger base ----

ZUvoGOBTriggerBase::ZUvoGOBTriggerBase(const ZUvoGameObjectInit& init) : ZUvoGameObject(init) {}

const fw::RTTI& ZUvoGOBTriggerBase::classRecord()
{
    static const fw::RTTI record("ZUvoGOBTriggerBase", "ZUvoGameObject");
    return record;
}

void ZUvoGOBTriggerBase::onOverlap(PhantomVolume&, fw::GameObjectBase*) {}

void ZUvoGOBTriggerBase::onOverlapEnd(PhantomVolume&) {}

void ZUvoGOBTriggerBase::volumeOccupied(PhantomVolume& volume, PhysicsCharacter* character)
{
    // The overlap filter lets only players' proxies in; the object is the one the proxy names.
    const GameObject* owner = character ? character->getGameObject() : nullptr;
    // A missing character still counts as an overlap and is passed on as null, so each onOverlap()
    // that uses the object must check it.
    onOverlap(volume, const_cast<GameObject*>(owner));
}

void ZUvoGOBTriggerBase::volumeEmptied(PhantomVolume& volume)
{
    onOverlapEnd(volume);
}

// ---- the volume trigger ----

void* ZUvoGOBTriggerThing::operator new(std::size_t size)
{
    return memAllocZeroed(u32(size));
}

void ZUvoGOBTriggerThing::operator delete(void* block)
{
    memFree(block);
}

fw::GameObjectBase* ZUvoGOBTriggerThing::create(const fw::GameObjectInitData* record)
{
    if (!record)
        return nullptr;
    return new ZUvoGOBTriggerThing(ZUvoGameObjectInit(*record, nullptr));
}

ZUvoGOBTriggerThing::ZUvoGOBTriggerThing(const ZUvoGameObjectInit& init) : ZUvoGOBTriggerBase(init)
{
    const fw::GameObjectInitData& record = init.data;
    volumeMatrix = triggerPlacementOf(record);
    setLocation(new ZUvoLocation(record.position, record.orientation, record.cell));
    dims = axisLengthsOf(volumeMatrix);
    const f32 overrides[3] = {getPropFloat("dimOverride_X", 0.0f), getPropFloat("dimOverride_Y", 0.0f),
                              getPropFloat("dimOverride_Z", 0.0f)};
    bool overridden = false;
    for (int axis = 0; axis < 3; ++axis) {
        // An override of 0 means "not set" and keeps the size from the placement.
        if (overrides[axis] != 0.0f) {
            dims[axis] = overrides[axis];
            overridden = true;
        }
    }
    if (overridden) {
        for (int axis = 0; axis < 3; ++axis) {
            const Vec3 row = volumeMatrix.row(axis);
            const f32 length = vec3Length(row);
            // Rescales the axis without turning it: a row of length 4 with an override of 2 is
            // multiplied by 0.5. Axes without an override get a factor of 1, and a zero-length row
            // is skipped because it has no direction to scale.
            if (length > 0.0f)
                volumeMatrix.setRow(axis, row * (dims[axis] / length));
        }
    }
    // The offset goes straight into the position row, so it moves the volume along the Z of the
    // space the matrix places it in, not along the box's own axis, and is not scaled by the size.
    volumeMatrix.m[3][2] += getPropFloat("offsetOverride_Z", 0.0f);

    // A size or offset that is not a finite number gives no volume, rather than a phantom whose
    // shape the physics cannot place.
    const s32 shape =
        finiteMatrix(volumeMatrix) ? triggerShapeOf(getPropString("triggerThingShape", nullptr)) : 0;
    resetMode = valueNamed(kResetModes, getPropString("resetMode", nullptr));
    timeToReset = getPropFloat("timeToReset", 0.0f);
    countdown = timeToReset;
    phantom = std::make_unique<PhantomVolume>();
    // Built last, once the reset mode and countdown are set, because the phantom is given this
    // object to report to.
    phantom->build({shape, &volumeMatrix, this});
}

ZUvoGOBTriggerThing::~ZUvoGOBTriggerThing() = default;

const fw::RTTI& ZUvoGOBTriggerThing::classRecord()
{
    static const fw::RTTI record("ZUvoGOBTriggerThing", "ZUvoGOBTriggerBase");
    return record;
}

void ZUvoGOBTriggerThing::onOverlap(PhantomVolume&, fw::GameObjectBase* other)
{
    // Reports repeat for as long as a player stays inside, so the flag limits them to one firing
    // per arming. A trigger that re-arms by time with the player still inside fires again at the
    // next report.
    if (!triggered)
        fire(other);
}

void ZUvoGOBTriggerThing::onOverlapEnd(PhantomVolume&)
{
    // Only collision mode reacts to the volume emptying; a timed trigger keeps counting down
    // whether or not the player has left.
    if (triggered && resetMode == RESET_COLLISION)
        reset();
}

void ZUvoGOBTriggerThing::setPlacement(const Vec3& position, const Quat& rotation, zym::Cell* cell)
{
    setPosition(position);
    setOrientation(rotation);
    if (cell)
        setCell(cell);
}

void ZUvoGOBTriggerThing::fire(fw::GameObjectBase*)
{
    triggered = true;
    startTriggerScript(getPropString("onTriggered", nullptr));
}

void ZUvoGOBTriggerThing::reset()
{
    triggered = false;
    // Reloading here gives the next firing the full delay again.
    countdown = timeToReset;
    startTriggerScript(getPropString("onReset", nullptr));
}

void ZUvoGOBTriggerThing::update(f32 dt)
{
    if (phantom)
        phantom->poll(dt);
    // With a timeToReset of 1 and steps of 0.25, the fourth step brings the countdown to 0 and
    // re-arms the trigger. A timeToReset of 0 never enters this branch, so such a trigger stays
    // fired. As the poll runs first, a trigger fired during it loses this frame's dt at once.
    if (triggered && resetMode == RESET_TIMED && countdown != 0.0f) {
        countdown -= dt;
        if (countdown <= 0.0f)
            reset();
    }
}
