// The effect host of game objects without a body of their own (icons, buttons, pickups, the wave
// projectile): it answers no spatial query and keeps ten values that the first effect to ask fixes
// and every later effect receives, plus ten values an effect can hand in.
#pragma once

#include "body/EffectHost.h"

class ParameterBlock : public EffectHost {
public:
    static constexpr int kValues = 10;

    void getCellIds(std::vector<u16>& out) const override; // left empty
    // The first exchange with a vector captures its first ten values; every exchange then gets
    // back the captured values in its first ten places. Null changes nothing.
    void exchangeParameters(std::vector<f32>* values) override;
    void storeInputs(const std::vector<f32>& values) override; // the first ten replace inputs

    f32 getParam(int index) const;       // 0.0 outside 0..9
    f32 getInput(int index) const;       // 0.0 outside 0..9
    void setParam(int index, f32 value); // ignored outside 0..9

    u8 paramsCaptured = 0;
    f32 params[kValues] = {};
    f32 inputs[kValues] = {};
};
