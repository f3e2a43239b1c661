// STAND-INS for the pieces a complex object works with that later issues build, each carrying only
// what ComplexObject reads or calls of it, under the name the real class has:
// - the character body ZUvoCritter / Critter and its creation record CritterInitData: the
//   characters issue replaces them (the species record is body/CharacterKind.h);
// - the control classes CombatControl and Control_IceDragon (on the real control base, doing
//   nothing each frame): the fighting-control and boss-control issues replace them;
// - the navigation behaviours navToTargetNavMesh, navToTarget, navToPointBrolk3 and
//   MoveToPointAvoidCharacters: the navigation issue replaces them.
#pragma once

#include "body/AnimatedThing.h"
#include "body/CharacterKind.h"
#include "core/Quat.h"
#include "core/RTTI.h"
#include "core/Types.h"
#include "core/Vector.h"
#include "gameobject/GameObjectInitData.h"
#include "gameobject/ObjectBehaviorStandIns.h"
#include "input/ControlFactory.h"
#include "input/ZUvoCritterControl.h"
#include "scene/Thing.h"

class NavPhysicsFrame;
class Scheduler;

// A control of a kind known by its record alone.
template <typename Tag> class ControlStandIn final : public ZUvoCritterControl {
public:
    void update(f32 dt) override { (void)dt; }
    const fw::RTTI& getClassRecord() const override { return classRecord(); }
    static const fw::RTTI& classRecord()
    {
        static const fw::RTTI record(Tag::kName, Tag::kParent);
        return record;
    }
};

namespace standin {
struct CombatControl {
    static constexpr const char* kName = "CombatControl";
    static constexpr const char* kParent = "zuvo::ZUvoBipedControl";
};
struct Control_IceDragon {
    static constexpr const char* kName = "Control_IceDragon";
    static constexpr const char* kParent = "zuvo::ZUvoBipedControl";
};
struct NavToTargetNavMesh {
    static constexpr const char* kName = "navToTargetNavMesh";
};
struct NavToTarget {
    static constexpr const char* kName = "navToTarget";
};
struct NavToPointBrolk3 {
    static constexpr const char* kName = "navToPointBrolk3";
};
struct MoveToPointAvoidCharacters {
    static constexpr const char* kName = "MoveToPointAvoidCharacters";
};
} // namespace standin

using CombatControl = ControlStandIn<standin::CombatControl>;
using Control_IceDragon = ControlStandIn<standin::Control_IceDragon>;

using NavToTargetNavMeshStandIn = ObjectBehaviorStandIn<standin::NavToTargetNavMesh>;
using NavToTargetStandIn = ObjectBehaviorStandIn<standin::NavToTarget>;
using NavToPointBrolk3StandIn = ObjectBehaviorStandIn<standin::NavToPointBrolk3>;
using MoveToPointAvoidCharactersStandIn = ObjectBehaviorStandIn<standin::MoveToPointAvoidCharacters>;

// A body's creation record: the game object's record, then the body's own block.
struct CritterInitData {
    fw::GameObjectInitData record;
    AnimatedThingInit block;
};

// The character body: an animated thing with its control and its physics frame.
class ZUvoCritter : public AnimatedThing {
public:
    // The animated thing of the record: species, scheduler and task group, cell, position and
    // orientation; the task is queued on its scheduler from the current tick on.
    explicit ZUvoCritter(const AnimatedThingInit& init) : AnimatedThing(init) {}
    // The physics frame, then the control.
    ~ZUvoCritter() override;

    // The radius navigation keeps around the body: the species' boundRadius (1 without species).
    virtual f32 getBoundingRadius() const;
    // Makes the physics frame: a navigation frame with the critter area mask.
    virtual void setup(const AnimatedThingInit& init);
    // The body's end: deleted at once (the real body waits for the game instance's deferred
    // delete).
    void release() override;
    // The game object the manager lists as this body's owner.
    s32 owningObjectId() const override;

    ZUvoCritterControl* control = nullptr;   // owned
    NavPhysicsFrame* physicsFrame = nullptr; // owned; made by setup
};

class Critter : public ZUvoCritter {
public:
    explicit Critter(const AnimatedThingInit& init) : ZUvoCritter(init) {}
};
