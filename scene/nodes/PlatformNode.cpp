/*
 * Checks platform records against the bounds of their graph, and ties a physics object to the
 * attributes of a node. Init creates the object and asks the physics world for a body driver, link
 * tells the object which of the node's outputs are wired, and evaluate copies changed inputs into
 * it. Events come back through onMessage, which sets the outputs. Touch and whack are short
 * pulses: startPulse raises them and one shared scheduler task lowers them again.
 */
#include "scene/nodes/PlatformNode.h"

#include "physics/PhysicsWorld.h"
#include "render/SurfaceShader.h"
#include "scene/NodeGraph.h"
#include "scene/ThingCategory.h"
#include "scene/draw/RenderItemCache.h"
#include "scene/nodes/BodyDriver.h"

#include <bit>
#include <cstdint>
#include <map>

namespace {

const PlatformDefinition& platformDefinition(const NodeDefinition& definition)
{
    return reinterpret_cast<const PlatformDefinition&>(definition);
}

// The bytes from p to the end of the resource; p lies inside.
u32 bytesFrom(const void* p, const NodeResourceBounds& bounds)
{
    return u32(bounds.end - static_cast<const u8*>(p));
}

const char* checkMaterials(const MeshPartDescriptor& part, const NodeResourceBounds& bounds)
{
    if (part.materialCount < 0)
        return "a part's material count is negative";
    // Entries past the cap are not checked; setPartTexture applies the same cap, so it does not
    // read them either.
    const int count = part.materialCount < kMaxPartMaterials ? part.materialCount : kMaxPartMaterials;
    const MeshPartMaterialRecord* entries = part.materials.get();
    if (count > 0 && !bounds.holds(entries, u64(count) * sizeof(MeshPartMaterialRecord)))
        return "a part's material entries lie outside the graph";
    for (int k = 0; k < count; ++k) {
        const RelPtr<SurfaceShader>* reference = entries[k].reference.get();
        if (!reference)
            continue;
        if (!bounds.holds(reference, sizeof(*reference)))
            return "a part's material reference lies outside the graph";
        const SurfaceShader* material = reference->get();
        // The shader has to lie inside the graph before surfaceShaderFits may read it; that call
        // then gets the number of bytes left up to the end. A null material is allowed.
        if (material && (!bounds.holds(material, sizeof(SurfaceShader)) ||
                         !surfaceShaderFits(*material, bytesFrom(material, bounds))))
            return "a part's material, its stages or textures lie outside the graph";
    }
    return nullptr;
}

const char* checkPart(const MeshPartDescriptor& part, const NodeResourceBounds& bounds)
{
    if (part.cellCount < 0)
        return "a part's cell count is negative";
    const int cells = part.cellCount < kMaxPartCells ? part.cellCount : kMaxPartCells;
    if (cells > 0 && !bounds.holds(part.cellIds.get(), u64(cells) * 2, false))
        return "a part's cell ids lie outside the graph";
    if (const char* reason = checkMaterials(part, bounds))
        return reason;
    // One 4-byte value is stored for each flag bit set from kPartMatrixShift upwards, so three set
    // bits need 12 bytes.
    const int elements = std::popcount(part.flags >> kPartMatrixShift);
    if (elements > 0 && !bounds.holds(part.matrixElements.get(), u64(elements) * 4))
        return "a part's matrix values lie outside the graph";
    if (const LevelModelRecord* model = part.model.get())
        return checkLevelModel(model, bounds.begin, bounds.end);
    return nullptr;
}

} // namespace

const char* checkPlatformDefinition(const NodeDefinition& definition, const NodeResourceBounds& bounds)
{
    const PlatformDefinition& record = platformDefinition(definition);
    if (!bounds.holdsTextOrNone(record.categories.get()) ||
        !bounds.holdsTextOrNone(record.touchCategories.get()))
        return "a category text lies outside the graph or is not terminated";
    if (!bounds.holdsTextOrNone(record.configuration.get()))
        return "its configuration text lies outside the graph or is not terminated";
    if (record.partCount < 0)
        return "its part count is negative";
    const MeshPartDescriptor* parts = record.parts.get();
    // The count cannot be negative here, so the cast to u64 does not turn it into a huge size. The
    // whole array is checked before checkPart reads an element of it.
    if (record.partCount > 0 && !bounds.holds(parts, u64(record.partCount) * sizeof(MeshPartDescriptor)))
        return "its parts lie outside the graph";
    for (s32 i = 0; i < record.partCount; ++i)
        if (const char* reason = checkPart(parts[i], bounds))
            return reason;
    return nullptr;
}

PlatformNode::PlatformNode() : pulse(*this) {}

PlatformNode::~PlatformNode()
{
    if (PhysicsThing* object = thing.target())
        PhysicsThing::destroy(object);
    // The node owns the driver; a pointer handed out by rigidBodyHandle is dead from here on.
    delete driver;
    driver = nullptr;
    owner.reset();
    thing.reset();
    // The task's run uses the node, so it must not stay queued once the node is gone.
    pulse.unlink();
}

bool PlatformNode::init(NodeBuildContext& context)
{
    if (!DagNode::init(context))
        return false;
    pulse.unlink();
    pulse.setScheduler(graph ? graph->scheduler : nullptr);
    // Puts the graph's group in the top byte and keeps the low 24 bits: group 2 turns 0x00000005
    // into 0x02000005.
    if (graph)
        pulse.orderWord = (pulse.orderWord & 0x00FFFFFFu) | u32(graph->group()) << 24;
    const PlatformDefinition& record = platformDefinition();
    touchCategories = ThingCategory::parseMask(record.touchCategories.get());
    GraphOwner* graphOwner = static_cast<GraphOwner*>(context.owner);
    owner.set(graphOwner);
    const bool instance = graph && graph->asInstance();
    PhysicsThingParams params;
    params.kind = record.kind;
    params.word = record.secondWord;
    params.configuration = record.configuration.get();
    params.owner = this;
    params.partCount = u32(record.partCount);
    params.parts = record.parts.get();
    params.categoryMask = ThingCategory::parseMask(record.categories.get());
    params.flag = instance ? 1 : 0;
    params.allocator = graph ? graph->allocator : context.allocator;
    PhysicsThing* object = PhysicsThing::create(params);
    thing.set(object);
    // The object measures its moves in the ticks of the graph that moves it.
    if (object && graph && graph->scheduler)
        object->setScheduler(graph->scheduler);
    if (PhysicsWorld* world = currentPhysicsWorld())
        driver = world->createBodyDriver(*this);
    if (!object)
        return false;
    object->attachToHost(graphOwner ? graphOwner->partHost() : nullptr);
    // Evaluate copies only the inputs marked dirty, so the starting values are handed over here.
    object->setPartFloatA(getEffectiveVisibility());
    object->setPartFloatB(values[GAME_VISIBLE]);
    object->setPartBaseValue(values[MESH_OFFSET]);
    if (instance)
        object->setCellIds(context.cells);
    collisionUpdate();
    for (u32 output :
         {TOUCH, WHACK, ACTION_BUTTON, ACTION_BUTTON_PRESSURE, JOYSTICK_ON, JOYSTICK_X, JOYSTICK_Y})
        writeDirect(output, 0.0f);
    return true;
}

bool PlatformNode::link(NodeBuildContext& context)
{
    PhysicsThing* object = thing.target();
    if (!object)
        return true;
    std::map<const SurfaceShader*, SurfaceShader*> substitutes;
    if (context.materialMap)
        for (const auto& [from, to] : context.materialMap->values)
            substitutes[reinterpret_cast<const SurfaceShader*>(std::uintptr_t(from))] =
                reinterpret_cast<SurfaceShader*>(std::uintptr_t(to));
    object->remapParts(substitutes);
    // Remembers which outputs have connections, so that evaluate can bring back the joystick flag
    // after JOYSTICK_ENABLE has cleared it, and collisionUpdate knows whether touches are wanted.
    outputUse = 0;
    if (hasOutgoingFrom(ACTION_BUTTON) || hasOutgoingFrom(ACTION_BUTTON_PRESSURE))
        outputUse |= kPlatformUsesActionButton;
    if (hasOutgoingFrom(JOYSTICK_ON) || hasOutgoingFrom(JOYSTICK_X) || hasOutgoingFrom(JOYSTICK_Y))
        outputUse |= kPlatformUsesJoystick;
    if (hasOutgoingFrom(TOUCH))
        outputUse |= kPlatformUsesTouch;
    object->messageFlags |= u16(outputUse);
    if (hasOutgoingFrom(WHACK))
        object->categories |= kCategoryReportsWhacks;
    return true;
}

void PlatformNode::evaluate(u32 dirtyMask)
{
    PhysicsThing* object = thing.target();
    if (!object)
        return;
    if (dirtyMask & kDirtyParentMatrix)
        object->setTransform(getParentMatrix());
    // A platform that has only moved is done here.
    if (!(dirtyMask & ~kDirtyParentMatrix))
        return;
    constexpr u32 kGameInputs = 0xFu << GAME_IN_W;
    // The masks rely on the attribute numbering: four indices in a row from GAME_IN_W and six in a
    // row from SLIPPERY. Those six must cover what collisionUpdate reads besides GAME_SOLID, or a
    // change would not reach the object.
    constexpr u32 kCollision = 1u << GAME_SOLID | 0x3Fu << SLIPPERY;
    if (dirtyMask & kGameInputs)
        object->gameInput(values[GAME_IN_X], values[GAME_IN_Y], values[GAME_IN_Z], values[GAME_IN_W]);
    if (dirtyMask & 1u << LOD_VISIBILITY)
        object->setPartFloatA(getEffectiveVisibility());
    if (dirtyMask & 1u << GAME_VISIBLE)
        object->setPartFloatB(values[GAME_VISIBLE]);
    if (dirtyMask & dirtyBitOf(MESH_OFFSET))
        object->setPartBaseValue(values[MESH_OFFSET]);
    if ((dirtyMask & 1u << JOYSTICK_ENABLE) && outputUse) {
        if (values[JOYSTICK_ENABLE] == 0.0f)
            zeroJoystick();
        else
            object->messageFlags |= u16(outputUse & kPlatformUsesJoystick);
    }
    if (dirtyMask & kCollision)
        collisionUpdate();
}

// Clears the object's joystick flag along with the outputs, so that the last stick position does
// not linger. The caller must have made sure that the object exists.
void PlatformNode::zeroJoystick()
{
    thing.target()->messageFlags &= u16(~kPlatformUsesJoystick);
    writeDirect(JOYSTICK_ON, 0.0f);
    writeDirect(JOYSTICK_X, 0.0f);
    writeDirect(JOYSTICK_Y, 0.0f);
}

// Builds the collision settings from scratch out of the current attributes, so a change to one
// input is handled like a change to several. Needs an existing object.
void PlatformNode::collisionUpdate()
{
    PhysicsThing* object = thing.target();
    CollisionInfo info;
    info.flags = 0xC000;
    if (values[GAME_SOLID] != 0.0f)
        info.flags |= kCollisionSolid;
    if (values[SLIPPERY] != 0.0f)
        info.flags |= 0x1;
    const bool push = values[PUSH_ENABLE] != 0.0f;
    if (push)
        info.flags |= kCollisionLocalVelocity;
    info.localVelocity = {values[PUSH_X], values[PUSH_Y], values[PUSH_Z]};
    info.ownerId = platformDefinition().kind;
    // A solid platform gets 0x40. One that is not solid gets 0x20 only if push is on, the TOUCH
    // output is wired or its kind is not 0; with none of these the flags stay at 0xC000, plus 0x1
    // when slippery.
    if (!(info.flags & kCollisionSolid)) {
        if (push || (outputUse & kPlatformUsesTouch) || info.ownerId != 0)
            info.flags |= 0x20;
    } else {
        info.flags |= 0x40;
    }
    object->setCollisionInfo(info);
    object->radialPush = values[PUSH_RADIAL];
}

void PlatformNode::reset()
{
    // The end ticks are kept, so a pulse interrupted here can still be ended by the task after
    // restart.
    pulse.unlink();
}

void PlatformNode::restart()
{
    // Queued even when no pulse is under way: run then finds both end ticks at 0 and does not
    // queue itself again.
    if (pulse.scheduler)
        pulse.scheduleAt(pulse.scheduler->nextTick);
}

void PlatformNode::setCells(const CellIdList& cells)
{
    if (PhysicsThing* object = thing.target())
        object->setCellIds(cells);
}

RigidBodyHandle* PlatformNode::rigidBodyHandle()
{
    return driver;
}

void PlatformNode::onMessage(zym::ThingEvent& event)
{
    switch (event.kind) {
    case kPlatformActionButton:
        setFloatAttribute(ACTION_BUTTON, event.point.x > 0.0f ? 1.0f : 0.0f);
        setFloatAttribute(ACTION_BUTTON_PRESSURE, event.point.x);
        break;
    case kPlatformJoystick:
        // point.z carries bits here, not a number, and only the low byte counts: the bits
        // 0x00000101 give 1.0.
        setFloatAttribute(JOYSTICK_ON, f32(std::bit_cast<u32>(event.point.z) & 0xFFu));
        setFloatAttribute(JOYSTICK_X, event.point.x);
        setFloatAttribute(JOYSTICK_Y, event.point.y);
        break;
    case kPlatformTouched:
        // Only a toucher that shares a category with touchCategories starts the pulse; a touch
        // without an asker is dropped.
        if (event.asker && (event.asker->categories & touchCategories))
            startPulse(touchEndTick, TOUCH);
        break;
    case kPlatformWhacked:
        startPulse(whackEndTick, WHACK);
        break;
    case kPlatformGameOutput:
        setFloatAttribute(GAME_OUT_X, event.point.x);
        setFloatAttribute(GAME_OUT_Y, event.point.y);
        setFloatAttribute(GAME_OUT_Z, event.point.z);
        setFloatAttribute(GAME_OUT_W, event.sum ? std::bit_cast<f32>(event.sum->word) : 0.0f);
        break;
    default:
        break;
    }
}

void PlatformNode::startPulse(u32& endTick, u32 attribute)
{
    setFloatAttribute(attribute, 1.0f);
    Scheduler* scheduler = pulse.scheduler;
    if (!scheduler)
        return;
    // After a touch at tick 100 the end tick is 101: a run at 100 leaves the output at 1, and one
    // at 101 or later lowers it. A further touch before that moves the end on. An end tick of 0
    // stands for no pulse.
    endTick = scheduler->currentTick + 1;
    if (!pulse.isQueued())
        pulse.scheduleAt(scheduler->nextTick);
}

void PlatformNode::PulseTask::run()
{
    const u32 now = scheduler->currentTick;
    if (node.touchEndTick != 0 && now >= node.touchEndTick) {
        node.writeDirect(TOUCH, 0.0f);
        node.markDirty(1u << TOUCH);
        node.touchEndTick = 0;
    }
    if (node.whackEndTick != 0 && now >= node.whackEndTick) {
        node.writeDirect(WHACK, 0.0f);
        node.markDirty(1u << WHACK);
        node.whackEndTick = 0;
    }
    // The task serves both pulses, so it goes on while either of them still waits for its end
    // tick.
    if (node.touchEndTick != 0 || node.whackEndTick != 0)
        scheduleAt(scheduler->nextTick);
}

void* PlatformNode::getInstance() const
{
    return graph ? graph->asInstance() : nullptr;
}

// Writes the texture into the materials the parts refer to, after the graph's substitution, and
// not into copies, so whatever else draws with such a material changes too.
void PlatformNode::setPartTexture(s32 stage, const void* texture)
{
    const PlatformDefinition& record = platformDefinition();
    const MeshPartDescriptor* parts = record.parts.get();
    for (s32 i = 0; parts && i < record.partCount; ++i) {
        const MeshPartDescriptor& part = parts[i];
        const MeshPartMaterialRecord* entries = part.materials.get();
        const int count = part.materialCount < kMaxPartMaterials ? part.materialCount : kMaxPartMaterials;
        bool changed = false;
        for (int k = 0; entries && k < count; ++k) {
            const RelPtr<SurfaceShader>* reference = entries[k].reference.get();
            SurfaceShader* material = reference ? substituteMaterial(reference->get()) : nullptr;
            if (!material || stage < 0 || stage >= material->layers())
                continue;
            RelPtr<u8>& field = material->layer(stage).textureRef;
            // The reference is stored relative to its own field: a field at 0x1000 and a texture
            // at 0x1840 give 0x840, and a texture below the field gives a negative offset. The
            // distance has to fit in s32.
            field.offset =
                texture
                    ? s32(reinterpret_cast<std::intptr_t>(texture) - reinterpret_cast<std::intptr_t>(&field))
                    : RelPtr<u8>::kNone;
            changed = true;
        }
        if (changed && part.model.get())
            invalidateMeshRenderItems(part.model.get());
    }
}

SurfaceShader* PlatformNode::substituteMaterial(SurfaceShader* material) const
{
    // The map's keys are 32-bit addresses: resource data lies in low memory.
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(material);
    // An address above 32 bits cannot be a key; cut down to u32 it might match the entry of
    // another material.
    if (!material || !graph || address > 0xFFFFFFFFu)
        return material;
    return reinterpret_cast<SurfaceShader*>(
        std::uintptr_t(IntMap::lookupOrKey(graph->materialMap, u32(address))));
}
