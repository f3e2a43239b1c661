// The effect_console object (type 30): a placed effect that plays the effect its property
// "effectConsole" names at its own transform, and does nothing else.
#pragma once

#include "world/GOBEffect.h"

#include <cstddef>

class GOBEffectConsole : public GOBEffect {
public:
    static constexpr s32 kTypeId = 30;

    // Objects come zero-filled from the checked heap: running out of memory ends the program.
    static void* operator new(std::size_t size);
    static void operator delete(void* block);

    static fw::GameObjectBase* create(const fw::GameObjectInitData* record);
    // A record naming a defining node or a template is placed at the record's transform and cell
    // with scale 1; any other record leaves the object unplaced, playing nothing.
    explicit GOBEffectConsole(const ZUvoGameObjectInit& init);
    // A placed effect not asked to end by message 16 is cut at once.
    ~GOBEffectConsole() override;

    // Location, placement and the effect "effectConsole" names (none without it), which stays
    // at the object's transform.
    void init(zym::Cell* cell, const Vec3& position, const Quat& rotation, f32 scale);

    const char* getTypeName() const override { return "GOBEffectConsole"; }
};
