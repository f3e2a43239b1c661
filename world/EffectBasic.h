// A one-off effect at a point for a limited time (type 14, no script name): it counts its life
// down, lets the effect play out its ending fade seconds before the end, then cuts it and asks
// for its own deferred delete. The effect may follow the object itself or another source, and the
// object may keep to another object's placement (the fighters' held effects).
#pragma once

#include "core/String.h"
#include "scene/GraphOwner.h"
#include "world/GOBEffect.h"

class EffectBasic : public GOBEffect {
public:
    static constexpr s32 kTypeId = 14;
    static constexpr s32 kGroup = 15; // the manager's group of basic effects

    // What an effect that follows the object reads of it: its cell and its parameter; the matrix
    // is left as the effect has it (the object's setPlacement moves the effect).
    class Source final : public GraphOwner {
    public:
        explicit Source(EffectBasic& owner) : owner(owner) {}
        void getWorldMatrix(Matrix44&) const override {}
        void getCells(CellIdList& cells) const override;         // the object's cell; empty without one
        void getEffectInputs(std::vector<f32>& values) override; // the parameter first
        void setEffectOutputs(const std::vector<f32>&) override {}
        u32 findBone(const char*) const override { return 0; }
        void getBoneSnapshot(u32, TransformSnapshot&) const override {}

    private:
        EffectBasic& owner;
    };

    // The record is not read: spawn places the object.
    static fw::GameObjectBase* create(const fw::GameObjectInitData* record);
    // The new object, placed and playing, in group kGroup; null when the factory makes none.
    // life 0: no limit; the effect is asked to finish fade seconds before the end when
    // 0 < fade < life. followSelf: the effect follows this object; else follow (may be null).
    static EffectBasic* spawn(const char* effectName, zym::Cell* cell, const Vec3& position, f32 life,
                              f32 fade, GraphOwner* follow, bool followSelf, const Quat& rotation, f32 scale);
    // Ends the held object at once (effect cut, deferred delete) and clears the pointer; nothing
    // for null.
    static void killHeld(EffectBasic*& held);
    // The object when it is a basic effect, else null (also for null).
    static EffectBasic* of(fw::GameObjectBase* object);

    EffectBasic() = default;
    // Still alive: the effect released and the object out of the manager's groups; every effect
    // that follows the source loses it.
    ~EffectBasic() override;

    // The followed object's placement first; then the life and the fade count down. Expiry
    // releases the effect and asks for the deferred delete.
    void update(f32 dt) override;
    const char* getTypeName() const override { return "EffectBasic"; }
    void* asKind(GameObjectKind kind) override;
    const fw::RTTI& getClassRecord() const override { return classRecord(); }
    static const fw::RTTI& classRecord(); // "GOBEffectBasic", child of "GameObject"

    // Keeps the object at that object's position, rotation and cell every update until it goes
    // (null: stays where it is).
    void keepTo(fw::GameObjectBase* object);
    // The effect plays out its ending and the object lives seconds more (at most one update when
    // seconds is 0 or less).
    void stopAfter(f32 seconds);

    Source effectSource{*this};
    bool alive = false;
    f32 parameter = 0.0f;
    f32 life = 0.0f;          // seconds left; 0: no limit
    f32 fadeCountdown = 0.0f; // seconds until the effect is asked to finish; 0: never
    // The name spawned with, whether or not its resource exists.
    FixedString<kEffectNameCapacity> effectName;
    WeakObjectRef<fw::GameObjectBase> keptTo;
};
