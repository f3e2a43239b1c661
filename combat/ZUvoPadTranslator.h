// Translators: behaviours on a character that turn a player's pad into requests to the
// character's control. ZUvoPadTranslator is the root of the family and does nothing of its own;
// ZUvoBipedTranslator steers a biped control with player 1's left stick, relative to the camera.
// The combat translator derives from the biped one and replaces its update.
#pragma once

#include "core/RTTI.h"
#include "gameobject/behavior/Behavior.h"

class InputMapping;

// The input mapping of a player slot (0 for player 1); null when the slot has none. The game's
// start-up sets it; without it the translators read no stick.
using PlayerInputMappingHook = InputMapping* (*)(s32 slot);
extern PlayerInputMappingHook playerInputMappingHook;

class ZUvoPadTranslator : public zuvo::ZUvoGameObjectBehavior {
public:
    ZUvoPadTranslator(BehaviorCommand& command, zuvo::ZUvoGameObject* target);
    const fw::RTTI& getClassRecord() const override { return classRecord(); }
    static const fw::RTTI& classRecord(); // "ZUvoPadTranslator" under "ZUvoGameObjectBehavior"
};

class ZUvoBipedTranslator : public ZUvoPadTranslator {
public:
    using ZUvoPadTranslator::ZUvoPadTranslator;
    const fw::RTTI& getClassRecord() const override { return classRecord(); }
    static const fw::RTTI& classRecord(); // "ZUvoBipedTranslator" under "ZUvoPadTranslator"
    const char* getName() const override { return "Biped Translator"; }

    // Player 1's stick, cut to length 1: below length 0.1 a smooth stop, else that speed along the
    // stick's direction turned by the camera's heading about +Z. The frame time is not used.
    void update(f32 frameTime) override;

    static constexpr f32 kDeadZone = 0.1f;
};
