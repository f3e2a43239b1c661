// The signal nodes of node graphs, which compute numbers from numbers: "toggle" (switch pulses to a
// ramped 0..1 output), "timer" (a clock between a start and a stop time), "damper" (an output
// moving to a goal at a bounded rate), "randomNumber", "blendWeighted" (a weighted sum),
// "mathNode" (a vector function) and "combiner" (an operator folding up to 16 inputs).
// Time-driven types read their scheduler's step time and re-arm themselves (bit 31) while they
// have more to do; then they sleep until an input changes.
#pragma once

#include "scene/Node.h"

struct CombinerDefinition {
    NodeDefinition node;
    u32 inputCount; // at most 16
    u32 operatorId; // CombinerOperatorId
};
static_assert(sizeof(CombinerDefinition) == 0x24);

struct BlendWeightedDefinition {
    NodeDefinition node;
    u32 inputCount; // at most 10
};
static_assert(sizeof(BlendWeightedDefinition) == 0x20);

constexpr u32 kCombinerInputs = 16;
constexpr u32 kBlendInputs = 10;

// The record checks of the resource check: null when the record is sound.
const char* checkCombinerDefinition(const NodeDefinition& definition, const NodeResourceBounds& bounds);
const char* checkBlendWeightedDefinition(const NodeDefinition& definition, const NodeResourceBounds& bounds);

class ToggleNode : public Node {
public:
    enum : u32 {
        PAUSE,
        TURN_ON,
        TURN_OFF,
        TOGGLE,
        LOCK,
        ON_TIME,
        OFF_TIME,
        OUTPUT,
        GOAL,
        STATE,
        STABLE,
        UNSTABLE
    };
    void evaluate(u32 dirtyMask) override;
};

class TimerNode : public Node {
public:
    enum : u32 { START_TIME, STOP_TIME, RATE, ENABLE, REPEAT, RESET, CURRENT_TIME };
    void evaluate(u32 dirtyMask) override;
    TimerNode* asTimer() override { return this; }
};

class DamperNode : public Node {
public:
    enum : u32 { ENABLE, GOAL, RATE, ACCELERATION, OUTPUT, DISTANCE };
    void evaluate(u32 dirtyMask) override;
};

class RandomNumberNode : public Node {
public:
    enum : u32 { ENABLE, MIN_NUMBER, MAX_NUMBER, UPDATE_TIME, SMOOTH_TRANSITION, OUTPUT };
    bool init(NodeBuildContext& context) override;
    void evaluate(u32 dirtyMask) override;

    f32 current = 0.0f;
    f32 previous = 0.0f;
    f32 elapsed = 0.0f; // seconds since the last draw
};

class BlendWeightedNode : public Node {
public:
    static constexpr u32 kFirstWeight = 10;
    static constexpr u32 kOutput = 20;
    bool init(NodeBuildContext& context) override;
    void evaluate(u32 dirtyMask) override;

    u32 inputCount = 0;
};

class MathNode : public Node {
public:
    enum : u32 { FUNCTION, IN0_X, OUT0_X = 7 };
    void evaluate(u32 dirtyMask) override;
};

class CombinerNode : public Node {
public:
    static constexpr u32 kIndex = 16;
    static constexpr u32 kOutput = 17;
    void evaluate(u32 dirtyMask) override;
};
