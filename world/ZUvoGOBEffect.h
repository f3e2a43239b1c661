// Two framework classes that tie effects to game objects: ZUvoGOBEffect, the object a level places
// to play one named effect at its placement for as long as it exists (type 8,
// "effect_base_zuvo"), and ZUvoEffectAppearance, an appearance that keeps effects by id, plays one
// at a time as its owner's look and makes the owner follow the effect's locators.
#pragma once

#include "core/Matrix.h"
#include "gameobject/ZUvoAppearance.h"
#include "gameobject/ZUvoGameObject.h"
#include "scene/EffectHandle.h"
#include "scene/GraphOwner.h"

#include <map>
#include <vector>

struct NodeGraphResource;

class ZUvoGOBEffect : public zuvo::ZUvoGameObject {
public:
    static constexpr s32 kTypeId = 8;
    static constexpr s32 kMessageRemove = 16; // asks for the object's deferred delete

    // Plays the record's "effectName" at the record's placement (identity without one) in the
    // record's cell; a record without the name or a cell plays nothing.
    explicit ZUvoGOBEffect(const ZUvoGameObjectInit& init);
    ~ZUvoGOBEffect() override; // winds the effect down and lets it go

    static fw::GameObjectBase* create(const fw::GameObjectInitData* record);

    bool handleMessage(const ObjectMessage& message) override;
    const char* getTypeName() const override { return "ZUvoGOBEffect"; }
    const fw::RTTI& getClassRecord() const override { return classRecord(); }
    static const fw::RTTI& classRecord(); // "ZUvoGOBEffect"

    bool active = false; // the effect started
    f32 rate = 1.0f;
    Matrix44 placement;
    EffectHandle effect;
};

// Not made by anything in the game yet: it exists as a registered class with this behaviour.
class ZUvoEffectAppearance : public zuvo::ZUvoAppearance, public GraphOwner {
public:
    static constexpr s32 kNone = -1;
    static constexpr int kEffectNameCapacity = 40; // names in the process-wide tables

    explicit ZUvoEffectAppearance(zuvo::ZUvoGameObject* owner); // not owned
    ~ZUvoEffectAppearance() override;

    // The owner takes the target's cell and the placement of the effect's attach and
    // "bottomCenterLocator" nodes.
    void update();
    // The base's per-frame hook stays as it is.
    using zuvo::ZUvoAppearance::update;
    bool addEffect(s32 id); // false when the effect's resource is not found
    bool activate(s32 id);  // kNone stops the current effect; false for an id never added
    // The 'node' resource "first/second/name" of a registered id; null for an unknown one.
    NodeGraphResource* getEffectResource(s32 id) const;
    void setTarget(ZUvoEffectAppearance* appearance); // not owned
    void clearTarget();
    // The owner's rotation and position, or the target's transform when there is one.
    void getTransform(Matrix44& out) const;

    // The process-wide tables: a registered name's id (the next free one), its id and its name.
    static s32 registerEffect(const char* name);
    static s32 lookupEffectId(const char* name); // kNone when not registered
    static const char* lookupEffectName(s32 id); // null when not registered
    static void clearEffectTables();
    // The text of the last failed lookup, activation or effect load: composed for a debugger to
    // read, never shown.
    static const char* lastDiagnostic();

    // The owner interface of the playing instance: it follows this appearance.
    void getWorldMatrix(Matrix44& out) const override { getTransform(out); }
    void getCells(CellIdList& cells) const override;
    void getEffectInputs(std::vector<f32>&) override {}
    void setEffectOutputs(const std::vector<f32>&) override {}
    u32 findBone(const char*) const override { return 0; }
    void getBoneSnapshot(u32, TransformSnapshot&) const override {}

    const fw::RTTI& getClassRecord() const override { return classRecord(); }
    static const fw::RTTI& classRecord(); // "ZUvoEffectAppearance", parent "zuvo::ZUvoAppearance"

    // The two folders an effect's path starts with. The owner's own look is to name them; until
    // appearances carry resource folders, these fixed ones stand in.
    const char* pathFirst = "fx";
    const char* pathSecond = "appearance";

    std::map<s32, NodeGraphResource*> effects; // not owned
    EffectHandle effect;
    s32 activeId = kNone;
    ZUvoEffectAppearance* target = nullptr; // not owned
    bool activating = false;
    std::vector<u32> values;
};
