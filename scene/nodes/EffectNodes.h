// The "effect" node, which plays a named effect as a graph instance at its place and passes values
// into it and back, and the "effectControl" node inside the effect's graph, the other end of that
// link. Both carry P pairs of attributes named by their definitions: P inputs first, then P
// outputs.
#pragma once

#include "core/IntrusiveList.h"
#include "scene/EffectHandle.h"
#include "scene/GraphOwner.h"
#include "scene/Node.h"
#include "scene/NodeGraphResource.h"

#include <string>
#include <vector>

// The effect node's record: its pair names are its own list, inputs first.
struct EffectDefinition {
    LocatorDefinition locator;
    RelPtr<const char> effectName; // none: the node cannot be built
    u32 nameCount;                 // 2P
    RelPtr<const RelPtr<const char>> names;
};
static_assert(sizeof(EffectDefinition) == 0x34);

// The effect-control node's record: its pair names are the first nameCount numeric names of the
// definition's extra block, inputs first (their own extra slots hold nothing the node uses).
struct EffectControlDefinition {
    NodeDefinition node;
    u32 nameCount; // 2P
};
static_assert(sizeof(EffectControlDefinition) == 0x20);

constexpr u32 kEffectFirstPair = 11;
constexpr u32 kEffectControlFirstPair = 4;

const char* checkEffectDefinition(const NodeDefinition& definition, const NodeResourceBounds& bounds);
const char* checkEffectControlDefinition(const NodeDefinition& definition, const NodeResourceBounds& bounds);

// Plays its effect on a rise of loadEffect while visible, and releases it (as autoStop and
// autoDetach say) on the fall. It is the playing instance's owner: the instance follows its place
// and cells, takes its fxIn values and hands its fxOut values back.
class EffectNode : public Locator, public GraphOwner {
public:
    static constexpr u32 kLoadEffect = 4;
    static constexpr u32 kStopEffect = 5;
    static constexpr u32 kDetachEffect = 6;
    static constexpr u32 kFxTotal = 7;
    static constexpr u32 kFxActive = 8;
    static constexpr u32 kAutoStop = 9;
    static constexpr u32 kAutoDetach = 10;
    static constexpr u32 kBuildOwnerBone = 0x10000; // bone ids of the build owner start here

    ~EffectNode() override;
    bool init(NodeBuildContext& context) override; // false without an effect name
    bool link(NodeBuildContext& context) override;
    void evaluate(u32 dirtyMask) override;
    void saveState(ByteBuffer& buffer) const override;
    bool loadState(NodeStateStream& stream) override;
    int findAttribute(const char* name) const override;
    void getAttributeName(int index, char out[kAttributeNameCapacity]) const override;
    EffectHandle* getChildEffect() override { return &effect; }

    // The owner interface the playing instance calls.
    void getWorldMatrix(Matrix44& out) const override;
    void getCells(CellIdList& cells) const override;
    void getEffectInputs(std::vector<f32>& values) override;
    void setEffectOutputs(const std::vector<f32>& values) override;
    u32 findBone(const char* name) const override;
    void getBoneSnapshot(u32 bone, TransformSnapshot& out) const override;

    const char* effectName = nullptr; // inside the resource
    std::vector<std::string> names;   // the pair names, inputs first
    EffectHandle effect;
    NodeGraphResource* graphResource = nullptr; // not owned; null until found
    const void* soundResource = nullptr;        // not owned; null until found
    u8 fxActiveConnected = 0;
    u8 loaded = 0;
    mutable u8 armed = 1; // saved with the graph: a state saved while nothing played does not play again
    s32 pairCount = 0;

private:
    void start();

    WeakObjectRef<GraphOwner> buildOwner; // the owner of the graph this node is in; empty for none
};

// Inside an effect's graph: asks for the unload, detaches the instance from its owner, and hands
// its fxOut values to the owner.
class EffectControlNode : public Node {
public:
    static constexpr u32 kAutoUnload = 0;
    static constexpr u32 kRequestUnload = 1;
    static constexpr u32 kForceUnload = 2;
    static constexpr u32 kDetachEffect = 3;

    bool init(NodeBuildContext& context) override;
    void reset() override; // the three unload switches to 0
    void evaluate(u32 dirtyMask) override;
    int findAttribute(const char* name) const override;
    void getAttributeName(int index, char out[kAttributeNameCapacity]) const override;
    Node* asEffectControl() override { return this; }

    s32 pairCount = 0;

private:
    const char* pairName(int k) const; // null past the last
};
