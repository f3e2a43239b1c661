// The "platform" node: a solid, movable piece of a node graph (a lift, a bridge, a pushable block)
// that follows its parent transform. Its body comes from the graph's physics section, bound to the
// node's body driver when the graph's system is registered: a keyframed body follows the
// transform, a dynamic one leads it.
#pragma once

#include "scene/GraphOwner.h"
#include "scene/Node.h"
#include "scene/PhysicsThing.h"
#include "scene/draw/MeshPart.h"

class BodyDriver;

struct PlatformDefinition {
    DagDefinition dag;
    s32 partCount;
    RelPtr<const MeshPartDescriptor> parts;
    u32 unused28;
    RelPtr<const char> categories;      // space-separated category names of the object
    RelPtr<const char> touchCategories; // of the objects whose contact counts as a touch
    s32 kind;                           // the object's kind and collision type id; 3: contact trigger
    u32 secondWord;
    RelPtr<const char> configuration; // the object's configuration text ("recur 1; query ...")
};
static_assert(sizeof(PlatformDefinition) == 0x40);

// Null when the record is sound: its parts lie inside the graph, with their cell ids, material
// entries and the materials they reach, matrix values and models; its texts are terminated inside.
const char* checkPlatformDefinition(const NodeDefinition& definition, const NodeResourceBounds& bounds);

// Message kinds the node reads from its object (the first word of a ThingEvent). The values ride
// in the event's point: kind 0 carries the pressure in x; kind 1 the stick's x and y, and "on" in
// the low byte of z's bits; kind 12 the outputs x, y and z, and w in the sum's last word (as
// ZUvoCritter::sendPositionEvent carries its value). Kinds 4..11 are ignored.
constexpr s32 kPlatformActionButton = 0;
constexpr s32 kPlatformJoystick = 1;
constexpr s32 kPlatformTouched = 2;
constexpr s32 kPlatformWhacked = 3;
constexpr s32 kPlatformGameOutput = 12;

// Output-use flags: which outputs are the source of a connection, and so which messages the
// object is asked to send (the low bits of its message flags).
constexpr u32 kPlatformUsesActionButton = 0x1;
constexpr u32 kPlatformUsesJoystick = 0x2;
constexpr u32 kPlatformUsesTouch = kTouchMessages;

// Set in the object's category flags when `whack` is wired: the object then reports whacks.
constexpr u32 kCategoryReportsWhacks = 1u << 28;

class PlatformNode : public DagNode, public PhysicsThingOwner {
public:
    enum : u32 {
        LOD_VISIBILITY,
        TOUCH,
        WHACK,
        LIGHT_AS_CRITTER,
        ACTION_BUTTON,
        ACTION_BUTTON_PRESSURE,
        JOYSTICK_ENABLE,
        JOYSTICK_ON,
        JOYSTICK_X,
        JOYSTICK_Y,
        GAME_VISIBLE,
        GAME_SOLID,
        GAME_IN_W,
        GAME_IN_X,
        GAME_IN_Y,
        GAME_IN_Z,
        GAME_OUT_W,
        GAME_OUT_X,
        GAME_OUT_Y,
        GAME_OUT_Z,
        SLIPPERY,
        PUSH_ENABLE,
        PUSH_X,
        PUSH_Y,
        PUSH_Z,
        PUSH_RADIAL,
        MESH_OFFSET,
    };
    static_assert(TOUCH == kPlatformTouch && LIGHT_AS_CRITTER == kPlatformLightAsCritter);

    PlatformNode();
    // Destroys the object and the driver, leaves the reference lists and the scheduler.
    ~PlatformNode() override;

    // Makes the object from the record and, while the game has a physics world, the driver;
    // false when no object could be made.
    bool init(NodeBuildContext& context) override;
    // Announces to the object which messages the graph listens to.
    bool link(NodeBuildContext& context) override;
    void evaluate(u32 dirtyMask) override;
    void reset() override;   // stops the pulse task
    void restart() override; // queues it for the next tick
    void setCells(const CellIdList& cells) override;
    Node* asPlatform() override { return this; }
    RigidBodyHandle* rigidBodyHandle() override;

    // PhysicsThingOwner
    void onMessage(zym::ThingEvent& event) override;
    void* getInstance() const override;
    Node* ownerNode() override { return this; }

    // The record's object kind, which is also its collision type id.
    s32 groundType() const { return platformDefinition().kind; }
    // Makes texture stage `stage` of every material of the parts (after the graph's substitution
    // map) the texture; null stores none. Stages the material does not have are left alone.
    void setPartTexture(s32 stage, const void* texture);

    const PlatformDefinition& platformDefinition() const
    {
        return *reinterpret_cast<const PlatformDefinition*>(definition);
    }
    PhysicsThing* object() const { return thing.target(); }

    // Ends the touch and whack pulses, once per tick while queued.
    class PulseTask final : public Task {
    public:
        explicit PulseTask(PlatformNode& node) : node(node) {}
        void run() override;

    private:
        PlatformNode& node;
    };

    PulseTask pulse;
    WeakObjectRef<PhysicsThing> thing; // null when there is none
    WeakObjectRef<GraphOwner> owner;   // the build context's; null without one
    u32 outputUse = 0;                 // kPlatformUses*
    u32 touchCategories = 0;           // category mask of the objects whose contact is a touch
    u32 whackEndTick = 0;              // 0: no pulse
    u32 touchEndTick = 0;
    BodyDriver* driver = nullptr; // owned; null without a physics world

private:
    void collisionUpdate();
    void startPulse(u32& endTick, u32 attribute);
    void writeDirect(u32 attribute, f32 value) { values[attribute] = value; }
    void zeroJoystick();
    SurfaceShader* substituteMaterial(SurfaceShader* material) const; // through the graph's map
};
