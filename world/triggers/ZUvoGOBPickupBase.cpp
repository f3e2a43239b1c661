/*
 * Carries a pickup from creation to deletion, with two effect handles and the flags disabled and
 * triggered as the shared state. The constructor asks the veto script first and starts the idle
 * effect only if the pickup may stay. fire swaps the effects and calls the script hooks, and
 * update deletes the object once neither effect is running. The unique and puzzle pickups let the
 * base constructor finish and then set the idle effect again through playInto.
 */
#include "world/triggers/ZUvoGOBPickupBase.h"

#include "core/Memory.h"
#include "core/Quat.h"
#include "core/RTTI.h"
#include "core/String.h"
#include "core/Truncate.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/ZUvoLocation.h"
#include "scene/CellLookup.h"
#include "scene/NodeGraphInstance.h"
#include "scene/SceneContext.h"
#include "script/LuaRef.h"
#include "script/ScriptCall.h"
#include "script/ScriptState.h"

namespace {

[[maybe_unused]] const fw::RTTI* const registered = &ZUvoGOBPickupBase::classRecord();

CellIdList cellListAt(const Vec3& position)
{
    const SceneContext* context = sceneContext();
    zym::Cell* cell = zym::findCellAt(position);
    return cellListOf(context && cell ? context->getCellId(cell) : kNoCellId);
}

bool running(const EffectHandle& handle)
{
    const NodeGraphInstance* instance = handle.getInstance();
    return instance && !instance->isDead();
}

const char* placementNameOf(const fw::GameObjectInitData& record)
{
    if (record.placingNode)
        return record.placingNode->getName();
    if (record.objectTemplate)
        return record.objectTemplate->name.c_str();
    if (record.definition && record.definition->name)
        return record.definition->name;
    return "";
}

} // namespace

// Also serves the derived pickups, which inherit this pair; a block from here must go back through
// memFree.
void* ZUvoGOBPickupBase::operator new(std::size_t size)
{
    return memAllocZeroed(u32(size));
}

void ZUvoGOBPickupBase::operator delete(void* block)
{
    memFree(block);
}

fw::GameObjectBase* ZUvoGOBPickupBase::create(const fw::GameObjectInitData* record)
{
    if (!record)
        return nullptr;
    return new ZUvoGOBPickupBase(ZUvoGameObjectInit(*record, nullptr));
}

ZUvoGOBPickupBase::ZUvoGOBPickupBase(const ZUvoGameObjectInit& init) : ZUvoGOBTriggerThing(init)
{
    const fw::GameObjectInitData& record = init.data;
    placementName = placementNameOf(record);
    linkNode.set(record.placingNode);
    linkTemplate.set(record.objectTemplate);

    const char* veto = getPropString("spawnVerify_LuaFn", nullptr);
    if (hasText(veto)) {
        const ScriptArgument args[2] = {
            scriptNumberArgument(double(truncateToU32Wrapped(getPropFloat("unique_ID", 0.0f)))),
            scriptTextArgument(placementName.c_str()),
        };
        ScriptResult result;
        // Vetoes only when the call reports success and its result is not true; a call that
        // reports failure leaves the pickup in place. The early return skips the effect and the
        // link, and the next update deletes the object unless a derived constructor clears
        // disabled.
        if (callOptionalGlobal(veto, args, 2, &result) && !result.isTrue) {
            vetoed = true;
            disabled = true;
            return;
        }
    }
    fxIgnoreScale = getPropBool("fxIgnoreScale", false);
    playInto(normalEffect, getPropString("fxNormal", nullptr));
    linkPlacement();
}

ZUvoGOBPickupBase::~ZUvoGOBPickupBase()
{
    normalEffect.release();
    pickupEffect.release();
    linkNode.reset();
    linkTemplate.reset();
}

const fw::RTTI& ZUvoGOBPickupBase::classRecord()
{
    static const fw::RTTI record("ZUvoGOBPickupBase", "ZUvoGOBTriggerThing");
    return record;
}

bool ZUvoGOBPickupBase::getInterface(s32 interfaceId, void*& out)
{
    if (interfaceId != kInterfacePlacement)
        return ZUvoGOBTriggerThing::getInterface(interfaceId, out);
    out = static_cast<AimTarget*>(&placementPart);
    return true;
}

bool ZUvoGOBPickupBase::queryInterface(s32 interfaceId, void*& out)
{
    if (interfaceId != kInterfacePlacement)
        return ZUvoGOBTriggerThing::queryInterface(interfaceId, out);
    out = static_cast<AimTarget*>(&placementPart);
    return true;
}

void ZUvoGOBPickupBase::PlacementPart::getAimTransform(f32 out[7])
{
    Vec3 at{};
    Quat turn = kQuatIdentity;
    if (owner.location) {
        owner.location->getPosition(at);
        owner.location->getOrientation(turn);
    }
    out[0] = at.x;
    out[1] = at.y;
    out[2] = at.z;
    for (int i = 0; i < 4; ++i)
        out[3 + i] = turn[i];
}

void ZUvoGOBPickupBase::linkPlacement()
{
    // A definition alone gives a placementName but no link, so fire does not call
    // onTriggered_LuaFn for such a pickup.
    linked = linkNode.target() || linkTemplate.target();
}

const char* ZUvoGOBPickupBase::linkedName() const
{
    if (!linked)
        return nullptr;
    // linked can still be true after the node or template has gone; the weak references then yield
    // nothing and the answer is null.
    if (const GameObjectNode* node = linkNode.target())
        return node->getName();
    if (const GameObjTempl* templ = linkTemplate.target())
        return templ->name.c_str();
    return nullptr;
}

Matrix44 ZUvoGOBPickupBase::effectTransform() const
{
    Vec3 at{};
    Quat turn = kQuatIdentity;
    if (location) {
        location->getPosition(at);
        location->getOrientation(turn);
    }
    Matrix44 transform;
    mat44FromQuatTranslation(transform, at, turn);
    const bool unit = dims.x == 1.0f && dims.y == 1.0f && dims.z == 1.0f;
    // Scales rows 0 to 2 and leaves row 3 alone, so the effect grows in place: dims (2, 1, 1)
    // doubles only the first axis.
    if (!fxIgnoreScale && !unit)
        for (int axis = 0; axis < 3; ++axis)
            transform.setRow(axis, transform.row(axis) * dims[axis]);
    return transform;
}

void ZUvoGOBPickupBase::playInto(EffectHandle& handle, const char* name)
{
    // Released before the name is checked, so an empty name ends the old effect without starting
    // another.
    handle.release();
    if (!hasText(name))
        return;
    const Matrix44 transform = effectTransform();
    Vec3 at{};
    if (location)
        location->getPosition(at);
    playEffectByName(name, handle, cellListAt(at), EffectHandle::kUnloadOnRelease, nullptr, &transform,
                     effectScheduler(), SCHED_FX);
}

void ZUvoGOBPickupBase::playPickupEffect(const char* name)
{
    playInto(pickupEffect, name);
}

void ZUvoGOBPickupBase::fire(fw::GameObjectBase* other)
{
    if (disabled)
        return;
    if (!triggered) {
        // Only asks the idle effect to end and keeps its handle, because update waits for that
        // instance to die before it deletes the pickup.
        if (NodeGraphInstance* idle = normalEffect.getInstance())
            idle->requestUnload(false);
        playPickupEffect(getPropString("fxOnPickup", nullptr));
    }
    ZUvoGOBTriggerThing::fire(other);
    const char* function = getPropString("onTriggered_LuaFn", nullptr);
    if (const char* name = linkedName(); hasText(function) && name) {
        // The copy keeps the name valid during the call even if the script removes the node or
        // template that owns it.
        const std::string nodeName = name;
        const ScriptArgument args[1] = {scriptTextArgument(nodeName.c_str())};
        callOptionalGlobal(function, args, 1);
    }
    startTriggerScript(getPropString("onPickup", nullptr));
}

void ZUvoGOBPickupBase::setPlacement(const Vec3& position, const Quat& rotation, zym::Cell* cell)
{
    const Matrix44 transform = effectTransform();
    normalEffect.setMatrix(transform);
    pickupEffect.setMatrix(transform);
    ZUvoGOBTriggerThing::setPlacement(position, rotation, cell);
}

void ZUvoGOBPickupBase::update(f32 dt)
{
    // Once triggered, the pickup lasts as long as the longer of its two effects; with neither
    // running it goes at the next update.
    if (disabled || (triggered && !running(normalEffect) && !running(pickupEffect))) {
        GameObjectManager::instance().deleteObject(this);
        return;
    }
    ZUvoGOBTriggerThing::update(dt);
}

// ---- the unique pickup ----

fw::GameObjectBase* GOBPickupUnique::create(const fw::GameObjectInitData* record)
{
    if (!record)
        return nullptr;
    return new GOBPickupUnique(ZUvoGameObjectInit(*record, nullptr));
}

GOBPickupUnique::GOBPickupUnique(const ZUvoGameObjectInit& init) : ZUvoGOBPickupBase(init)
{
    const bool wasVetoed = disabled;
    // Clearing the flag before any update runs keeps a vetoed pickup from being deleted, while
    // vetoed still records the answer. The base constructor returned early in that case, so the
    // scale setting, effect and link are set up again below.
    disabled = false;
    fxIgnoreScale = getPropBool("fxIgnoreScale", false);
    const char* normal = getPropString("fxNormal", nullptr);
    // Declared outside the branch because normal may point into it until playInto returns. "gem"
    // becomes "gem_grey"; the suffix takes 5 of the 31 characters, which leaves 26 for the name.
    FixedString<kEffectNameCapacity> grey;
    if (wasVetoed) {
        grey.format("%s_grey", normal ? normal : "");
        normal = grey.c_str();
    }
    playInto(normalEffect, normal);
    linkPlacement();
}

// ---- the puzzle item ----

fw::GameObjectBase* GOBPickupPuzzleItem::create(const fw::GameObjectInitData* record)
{
    if (!record)
        return nullptr;
    return new GOBPickupPuzzleItem(ZUvoGameObjectInit(*record, nullptr));
}

GOBPickupPuzzleItem::GOBPickupPuzzleItem(const ZUvoGameObjectInit& init) : ZUvoGOBPickupBase(init)
{
    // Without a Lua state the idle effect started by the base stays. Past this point it is
    // replaced, even by nothing when no fx is found.
    if (disabled || !g_luaState)
        return;
    LuaRef globals;
    globals.setGlobals();
    LuaRef items, item;
    std::string fx;
    const char* type = getPropString("puzzleItemType", nullptr);
    if (globals.getTable("puzzle_items", items) && items.getTable(type ? type : "", item) &&
        item.kindOf("fx") == kLuaKindString)
        fx = item.getString("fx", "");
    playInto(normalEffect, fx.c_str());
}
