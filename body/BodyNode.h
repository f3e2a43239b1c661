// The "body" node: a locator that shows an animated body belonging to no character (a mill wheel,
// a torch's flame). Its attributes load and unload the body with visibility, choose one of eight
// named clips, loop it or play it once, pause it and set its speed; the body stands where its
// owner transform places it. Effect bodies ("fx/" in the name) find a sound of the same name.
#pragma once

#include "scene/Node.h"

class BodyProp;
class TransformGroup;

// The definition record. The resource check refuses a body name or clip table outside the graph
// and a name not terminated inside it; an owner index that names no transform is taken as none.
struct BodyDefinition {
    LocatorDefinition locator;
    RelPtr<const char> bodyName;                // "level/mill/body": the body's resource name, with "/body"
    s32 ownerIndex;                             // the node that places the body; -1: none
    RelPtr<const RelPtr<const char>> clipNames; // kBodyClips names; a name may be none
};
static_assert(sizeof(BodyDefinition) == 0x34);

constexpr int kBodyClips = 8;

const char* checkBodyDefinition(const NodeDefinition& definition, const NodeResourceBounds& bounds);

// Hands the scene's node types the "body" node's create function and record layout
// (setBodyNodeType); the game's start-up calls it before registerNodeTypes.
void registerBodyNodeType();

class BodyNode final : public Locator {
public:
    // Attribute indices.
    static constexpr u32 kLoadBody = 4;
    static constexpr u32 kActiveAnim = 6;
    static constexpr u32 kPlayAnim = 7;
    static constexpr u32 kLoopAnim = 8;
    static constexpr u32 kUpdateSpeed = 10;

    ~BodyNode() override; // the prop with its body

    // Hangs the node under its parent, makes the prop and looks the body's sound up.
    bool init(NodeBuildContext& context) override;
    // Finds the owner transform and hangs from it when the node has no parent of its own, so that
    // the owner's moves reach it.
    bool link(NodeBuildContext& context) override;
    void evaluate(u32 dirtyMask) override;
    // The base's values, then the enabled byte.
    void saveState(ByteBuffer& buffer) const override;
    bool loadState(NodeStateStream& stream) override; // false when the byte is missing
    Node* asBody() override { return this; }

    const BodyDefinition& bodyDefinition() const
    {
        return *reinterpret_cast<const BodyDefinition*>(definition);
    }
    const char* bodyName() const;      // "" when none
    const char* clipName(int i) const; // "" when none

    // The resource name of clip index (0..7): the body name up to its last "body", then the clip.
    void clipResourceName(char* out, int capacity, int index) const;
    // activeAnim - 1 truncated into 0..7; NaN gives 0.
    int selectedClip() const;

    BodyProp* emitter = nullptr;     // owned
    TransformGroup* owner = nullptr; // the owner node's; not owned
    const void* sound = nullptr;     // the 'wave' resource of the body's sound; null for none
    u8 shown = 0;
    u8 enabled = 1;

private:
    void findSound();
    void updateVisibility();
    void playSelectedAnim();
    void updatePause();
    Matrix44 ownerMatrix() const;
};
