/*
 * Ties the name of a node type to the function that creates such a node and to the layout its
 * definition record is measured against. registerNodeTypes walks one table and enters a creator
 * for each name; findNodeDefinitionLayout searches the other. The "body" type gets both at run
 * time: setBodyNodeType stores them in file-level variables which those two functions read. Its
 * creator takes effect only if it is stored before registerNodeTypes runs, while its layout is
 * found from the moment it is set.
 */
#include "scene/nodes/NodeTypes.h"

#include "scene/NodeType.h"
#include "scene/nodes/AudioNodes.h"
#include "scene/nodes/CameraNode.h"
#include "scene/nodes/EffectNodes.h"
#include "scene/nodes/ExpressionNode.h"
#include "scene/nodes/GameObjectNode.h"
#include "scene/nodes/GameStateNodes.h"
#include "scene/nodes/InertNodes.h"
#include "scene/nodes/LevelNodes.h"
#include "scene/nodes/LightNode.h"
#include "scene/nodes/ParticleNodes.h"
#include "scene/nodes/PathAndDoorNodes.h"
#include "scene/nodes/PlatformNode.h"
#include "scene/nodes/RenderObjectNodes.h"
#include "scene/nodes/ScriptNodes.h"
#include "scene/nodes/SequencerNode.h"
#include "scene/nodes/SignalNodes.h"
#include "scene/nodes/SoundFxNodes.h"
#include "scene/nodes/TransformNode.h"

#include <cstring>

namespace {

// One row of the creator table. A row without a create function still has its name registered,
// with a creator chosen by registerNodeTypes.
struct BuiltInType {
    const char* name;
    NodeCreateFn create; // null: an inert node of the type's base until its behaviour is built
};

// In the order of registration.
const BuiltInType kBuiltInTypes[] = {
    {"aiPath", createNodeOf<AiPathNode>},
    {"body", nullptr}, // the bodies' own: setBodyNodeType
    {"blendWeighted", createNodeOf<BlendWeightedNode>},
    {"camera", createNodeOf<CameraNode>},
    {"combiner", createNodeOf<CombinerNode>},
    {"damper", createNodeOf<DamperNode>},
    {"effectControl", createNodeOf<EffectControlNode>},
    {"effect", createNodeOf<EffectNode>},
    {"elemOptions", createNodeOf<ElemOptionsNode>},
    {"expression", createNodeOf<ExpressionNode>},
    {"gameSaveControl", createNodeOf<GameSaveControlNode>},
    {"gameState", createNodeOf<GameStateNode>},
    {"helpnode", createNodeOf<HelpNode>},
    {"joint", createNodeOf<JointNode>},
    {"lod", createNodeOf<LodNode>},
    {"latch", createNodeOf<LatchNode>},
    {"levelSwitch", createNodeOf<LevelSwitchNode>},
    {"light", createNodeOf<LightNode>},
    {"locator", createNodeOf<LocatorNode>},
    {"luaScript", createNodeOf<LuaScriptNode>},
    {"mathNode", createNodeOf<MathNode>},
    {"pAccelerator", createNodeOf<ParticleAcceleratorNode>},
    {"pBodyEmitter", createNodeOf<ParticleBodyEmitterNode>},
    {"pBoxSink", createNodeOf<ParticleBoxSinkNode>},
    {"pBurstEmitter", createNodeOf<ParticleBurstEmitterNode>},
    {"pEmitter", createNodeOf<ParticleEmitterNode>},
    {"pGravity", createNodeOf<ParticleGravityNode>},
    {"pNull", createNodeOf<ParticleNullNode>},
    {"pPlaneDeflector", createNodeOf<ParticlePlaneDeflectorNode>},
    {"pRendererB", createNodeOf<ParticleRendererBNode>},
    {"pRenderer", createNodeOf<ParticleRendererNode>},
    {"pSink", createNodeOf<ParticleSinkNode>},
    {"pSphereDeflector", createNodeOf<ParticleSphereDeflectorNode>},
    {"pSystem", createNodeOf<ParticleSystemNode>},
    {"pVortex", createNodeOf<ParticleVortexNode>},
    {"platform", createNodeOf<PlatformNode>},
    {"playerLocation", createNodeOf<PlayerLocationNode>},
    {"polyTrail", createNodeOf<PolyTrailNode>},
    {"projector", createNodeOf<ProjectorNode>},
    {"puppetMaster", createNodeOf<PuppetMasterNode>},
    {"randomNumber", createNodeOf<RandomNumberNode>},
    {"rumble", createNodeOf<RumbleNode>},
    {"sequencer", createNodeOf<SequencerNode>},
    {"shader", createNodeOf<ShaderNode>},
    {"sndfx", createNodeOf<SoundFxNode>},
    {"auControl", createNodeOf<AuControlNode>},
    {"auScript", createNodeOf<AuScriptNode>},
    {"audioBusManipulator", createNodeOf<AudioBusNode>},
    {"timer", createNodeOf<TimerNode>},
    {"toggle", createNodeOf<ToggleNode>},
    {"transform", createNodeOf<TransformNode>},
    {"worldLocator", createNodeOf<WorldLocatorNode>},
    {"lightning", createNodeOf<LightningNode>},
    {"lightningLocator", createNodeOf<LightningLocatorNode>},
    {"door", createNodeOf<DoorNode>},
    {"animAttributeFx", createNodeOf<AnimAttributeNode>},
    {"gameObject", createNodeOf<GameObjectNode>},
};
// Stops the build when a row is added or removed without changing this number, so a type cannot
// drop out of the table unnoticed.
static_assert(std::size(kBuiltInTypes) == 57);

// Found by name from the front, so the order of the rows has no effect as long as names are
// unique. Types may share a record: "joint" and "lod" use the transform's, and "pRendererB" uses
// that of "pRenderer". A row that stops after its check leaves linkCheck null; a type whose record
// holds indices of other nodes needs the fourth entry to have their types checked.
const NodeDefinitionLayout kLayouts[] = {
    {"aiPath", sizeof(AiPathDefinition), checkAiPathDefinition},
    {"auControl", sizeof(AuControlDefinition), checkAuControlDefinition},
    {"auScript", sizeof(AuScriptDefinition), checkAuScriptDefinition},
    {"blendWeighted", sizeof(BlendWeightedDefinition), checkBlendWeightedDefinition},
    {"combiner", sizeof(CombinerDefinition), checkCombinerDefinition},
    {"effect", sizeof(EffectDefinition), checkEffectDefinition},
    {"effectControl", sizeof(EffectControlDefinition), checkEffectControlDefinition},
    {"door", sizeof(DoorDefinition), checkDoorDefinition},
    {"expression", sizeof(ExpressionDefinition), checkExpressionDefinition},
    {"gameObject", sizeof(GameObjectDefinition), checkGameObjectDefinition},
    {"gameSaveControl", sizeof(GameSaveControlDefinition), checkGameSaveControlDefinition},
    {"gameState", sizeof(GameStateDefinition), checkGameStateDefinition},
    {"helpnode", sizeof(HelpNodeDefinition), checkHelpNodeDefinition},
    {"joint", sizeof(TransformDefinition), checkTransformDefinition},
    {"latch", sizeof(LatchDefinition), checkLatchDefinition},
    {"lod", sizeof(TransformDefinition), checkTransformDefinition},
    {"pBurstEmitter", sizeof(ParticleBurstEmitterDefinition), checkParticleBurstEmitterDefinition,
     linkParticleBurstEmitterDefinition},
    {"pRenderer", sizeof(ParticleRendererDefinition), checkParticleRendererDefinition},
    {"pRendererB", sizeof(ParticleRendererDefinition), checkParticleRendererDefinition},
    {"pSystem", sizeof(ParticleSystemDefinition), checkParticleSystemDefinition,
     linkParticleSystemDefinition},
    {"sequencer", sizeof(SequencerDefinition), checkSequencerDefinition},
    {"transform", sizeof(TransformDefinition), checkTransformDefinition},
    {"luaScript", sizeof(LuaScriptDefinition), checkLuaScriptDefinition},
    {"shader", sizeof(ShaderDefinition), checkShaderDefinition, linkShaderDefinition},
    {"sndfx", sizeof(SoundFxDefinition), checkSoundFxDefinition},
    {"animAttributeFx", sizeof(AnimAttributeDefinition), checkAnimAttributeDefinition},
    {"lightning", sizeof(LightningDefinition), checkLightningDefinition, linkLightningDefinition},
    {"polyTrail", sizeof(PolyTrailDefinition), checkPolyTrailDefinition},
    {"projector", sizeof(ProjectorDefinition), checkProjectorDefinition},
    {"levelSwitch", sizeof(LevelSwitchDefinition), checkLevelSwitchDefinition},
    {"playerLocation", sizeof(PlayerLocationDefinition), nullptr},
    {"platform", sizeof(PlatformDefinition), checkPlatformDefinition},
};

// The "body" node's, once the bodies handed them in.
NodeCreateFn bodyNodeCreate = nullptr;
// The null type marks the layout as not handed in yet; findNodeDefinitionLayout tests it before
// comparing names.
NodeDefinitionLayout bodyNodeLayout{nullptr, 0, nullptr};

// The inert node of a type's nearest built base.
NodeCreateFn inertCreator(const char* name)
{
    const NodeTypeDescriptor* type = NodeTypeDescriptor::find(name);
    // The locator base is tested before the dag base: a type that is a kind of both would
    // otherwise end up as the plainer InertDagNode. A name without a descriptor fails both tests
    // and becomes a plain InertNode.
    if (type && type->isKindOf(NodeTypeDescriptor::find("locator")))
        return createNodeOf<LocatorNode>;
    if (type && type->isKindOf(NodeTypeDescriptor::find("dag")))
        return createNodeOf<InertDagNode>;
    return createNodeOf<InertNode>;
}

} // namespace

// Picks a creator for each row in three steps: the row's own function, then for "body" the one
// stored by setBodyNodeType, and last an inert node of the type's base. A registered creator is
// therefore never null.
void registerNodeTypes()
{
    for (const BuiltInType& type : kBuiltInTypes) {
        NodeCreateFn create = type.create;
        // bodyNodeCreate is read here and not again later, so a body creator stored after this
        // loop does not reach the creator list.
        if (!create && bodyNodeCreate && std::strcmp(type.name, "body") == 0)
            create = bodyNodeCreate;
        registerNodeCreator(type.name, create ? create : inertCreator(type.name));
    }
}

// Keeps a copy of the layout, so the caller's own need not outlive the call. A second call
// replaces what the first one stored.
void setBodyNodeType(NodeCreateFn create, const NodeDefinitionLayout& layout)
{
    bodyNodeCreate = create;
    bodyNodeLayout = layout;
    // Set here whatever the caller put in the field; a non-null type is also what makes the layout
    // visible to findNodeDefinitionLayout.
    bodyNodeLayout.type = "body";
}

// Takes an index straight from a record, before anyone has checked it. In a graph of 10 nodes, 9
// gives a name, while 10 and -1 give null, which the particle link checks treat as a node of the
// wrong type.
const char* NodeGraphTypeNames::typeOf(s32 index) const
{
    return index >= 0 && u32(index) < count ? definitions[index]->typeName() : nullptr;
}

// Tries the fixed table first and the stored body layout second. A null type matches nothing and
// gives null. The result points into static storage, so the caller must not free it.
const NodeDefinitionLayout* findNodeDefinitionLayout(const char* type)
{
    for (const NodeDefinitionLayout& layout : kLayouts)
        if (type && std::strcmp(layout.type, type) == 0)
            return &layout;
    // Before setBodyNodeType has run, "body" fails this test and gets null, like a type that has
    // no layout.
    if (type && bodyNodeLayout.type && std::strcmp(type, bodyNodeLayout.type) == 0)
        return &bodyNodeLayout;
    return nullptr;
}
