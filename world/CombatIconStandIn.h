// STAND-IN for the floating combat icon (GOBCombatIcon) until the world objects themselves exist:
// a small game object that keeps its id, its owner, its effect entries, its place and its fade.
#pragma once

#include "combat/HitEffects.h"
#include "combat/KnockbackMover.h"
#include "core/Types.h"
#include "core/Vector.h"
#include "gameobject/ZUvoGameObject.h"

#include <string>
#include <vector>

namespace zym {
class Cell;
}

// The floating icon over a character: its id, its owner, its effect entries and its place; once
// told to fade it asks for its own deferred delete when the fade has run.
class GOBCombatIcon final : public zuvo::ZUvoGameObject, public StatusIcon {
public:
    static constexpr f32 kFadeLength = 2.5f;

    GOBCombatIcon(fw::GameObjectBase* decorated, s32 id);

    const char* getTypeName() const override { return "GOBCombatIcon"; }
    void update(f32 dt) override;

    s32 iconId() const override { return id; }
    fw::GameObjectBase* iconOwner() const override { return owner.target(); }
    fw::GameObjectBase* iconObject() override { return this; }
    KnockbackMover& iconMover() override { return mover; }
    void startFadeOut() override;
    void addEntry(const char* effectName) override;
    void clearEntries() override { entries.clear(); }
    void place(const Vec3& at, f32 iconScale, zym::Cell* cell, void* value, u32 flags) override;
    void* valueSlot() override { return &iconValue; }

    s32 id;
    WeakObjectRef<fw::GameObjectBase> owner;
    std::vector<std::string> entries;
    Vec3 position = {0.0f, 0.0f, 0.0f};
    f32 scale = 1.0f;
    zym::Cell* displayCell = nullptr; // not owned
    void* startValue = nullptr;
    u32 displayFlags = 0;
    bool shown = false;
    bool fading = false;
    f32 fadeTime = 0.0f;
    f32 iconValue = 0.0f;
    KnockbackMover mover;
};
