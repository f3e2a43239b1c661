/*
 * Computes the signal nodes' outputs from their value arrays. The time-driven nodes advance by the
 * scheduler's step and re-arm while they have work left, so a missing re-arm freezes an output
 * until an input changes. The blend, math and combiner nodes depend on their inputs alone and
 * never re-arm. The record checks keep input counts within the fixed attribute layout that
 * evaluation indexes.
 */
#include "scene/nodes/SignalNodes.h"

#include "core/Random.h"
#include "scene/CombinerOperator.h"

#include <algorithm>
#include <cmath>

namespace {

const CombinerDefinition& combinerDefinition(const NodeDefinition& definition)
{
    return reinterpret_cast<const CombinerDefinition&>(definition);
}

} // namespace

const char* checkCombinerDefinition(const NodeDefinition& definition, const NodeResourceBounds&)
{
    // The index attribute sits at 16, right behind the inputs, so a 17th input would read it as a
    // value.
    return combinerDefinition(definition).inputCount > kCombinerInputs ? "more than 16 inputs in use"
                                                                       : nullptr;
}

const char* checkBlendWeightedDefinition(const NodeDefinition& definition, const NodeResourceBounds&)
{
    const auto& blend = reinterpret_cast<const BlendWeightedDefinition&>(definition);
    // Weights start at attribute 10, so an eleventh input would read the first weight.
    return blend.inputCount > kBlendInputs ? "more than 10 inputs in use" : nullptr;
}

void ToggleNode::evaluate(u32 dirtyMask)
{
    f32* v = values;
    if (v[PAUSE] != 0.0f)
        return;
    f32 goal = v[GOAL];
    f32 output = v[OUTPUT];
    // A pulse counts only on the pass in which the attribute changed. Otherwise a TOGGLE left at 1
    // would flip the goal again on each re-armed pass of the ramp.
    const bool toggled = (dirtyMask & dirtyBitOf(TOGGLE)) && v[TOGGLE] != 0.0f;
    bool settled = false;
    // Unlocked, a command takes effect at once, even in mid-ramp, and turning on wins over turning
    // off and toggling.
    if (v[LOCK] == 0.0f) {
        if (v[TURN_ON] != 0.0f)
            goal = 1.0f;
        else if (v[TURN_OFF] != 0.0f)
            goal = 0.0f;
        else if (toggled)
            goal = 1.0f - goal;
        v[GOAL] = goal;
        settled = output == goal;
    } else if (output == goal) {
        // A locked toggle takes commands only once it has settled, and then a toggle pulse wins.
        if (toggled)
            goal = 1.0f - goal;
        else if (v[TURN_ON] != 0.0f)
            goal = 1.0f;
        else if (v[TURN_OFF] != 0.0f)
            goal = 0.0f;
        v[GOAL] = goal;
        settled = output == goal;
    }
    if (!settled) {
        const f32 dt = stepTime();
        // The ramp moves by dt / time: with ON_TIME 2 and a step of 0.5 the output gains 0.25,
        // taking four passes from 0 to 1. The clamp lands exactly on the goal, which the equality
        // tests rely on, and a time of 0 or less jumps there without dividing.
        if (goal > 0.5f)
            output = v[ON_TIME] <= 0.0f ? goal : std::min(output + dt / v[ON_TIME], goal);
        else
            output = v[OFF_TIME] <= 0.0f ? goal : std::max(output - dt / v[OFF_TIME], goal);
        rearm();
        v[OUTPUT] = output;
        if (output != goal) {
            v[STABLE] = 0.0f;
            v[UNSTABLE] = 1.0f;
            return;
        }
    }
    // STATE follows the goal only once the output has arrived, so it keeps its former value during
    // a ramp.
    v[STATE] = goal;
    v[STABLE] = 1.0f;
    v[UNSTABLE] = 0.0f;
}

void TimerNode::evaluate(u32)
{
    f32* v = values;
    if (v[RESET] != 0.0f) {
        v[CURRENT_TIME] = v[START_TIME];
        return;
    }
    if (v[ENABLE] == 0.0f)
        return;
    const f32 start = v[START_TIME], stop = v[STOP_TIME], rate = v[RATE];
    f32 t = rate * stepTime() + v[CURRENT_TIME];
    // An empty or reversed range pins the clock to the start and lets it sleep.
    if (stop <= start) {
        v[CURRENT_TIME] = start;
        return;
    }
    if (v[REPEAT] == 0.0f) {
        // Without REPEAT the clock stops exactly on the bound it runs towards and does not re-arm.
        if ((rate > 0.0f && t >= stop) || (rate < 0.0f && t <= start)) {
            v[CURRENT_TIME] = rate > 0.0f ? stop : start;
            return;
        }
        if (rate == 0.0f) {
            v[CURRENT_TIME] = t;
            return;
        }
    } else if (std::fabs(start - stop) >= 0.0001f) {
        const f32 period = stop - start;
        // fmod keeps the sign of its first operand, so running backwards needs the correction. In
        // the range 2 to 5, a time of 5.5 wraps to 2.5, and 1.5 gives -0.5, then 2.5, and ends at
        // 4.5.
        f32 r = std::fmod(t - start, period);
        if (r < 0.0f)
            r += period;
        t = r + start;
    } else {
        // The range is too narrow to wrap in, so its middle stands for all times.
        t = (start + stop) * 0.5f;
    }
    rearm();
    v[CURRENT_TIME] = t;
}

void DamperNode::evaluate(u32)
{
    f32* v = values;
    if (v[ENABLE] == 0.0f)
        return;
    f32 output = v[OUTPUT];
    const f32 goal = v[GOAL];
    const f32 step = stepTime() * v[RATE];
    // The clamp makes the output meet the goal exactly, so DISTANCE becomes 0 and the re-arming
    // ends. From 0 to a goal of 1 with a step of 0.5, DISTANCE reads -0.5, then 0.
    if (goal > output)
        output = std::min(output + step, goal);
    if (goal < output)
        output = std::max(output - step, goal);
    v[OUTPUT] = output;
    v[DISTANCE] = output - goal;
    if (v[DISTANCE] != 0.0f)
        rearm();
}

bool RandomNumberNode::init(NodeBuildContext&)
{
    current = randomRange(values[MIN_NUMBER], values[MAX_NUMBER]);
    previous = randomRange(values[MIN_NUMBER], values[MAX_NUMBER]);
    // A smooth output starts at previous and moves towards current, as in evaluate with no time
    // elapsed.
    values[OUTPUT] = values[SMOOTH_TRANSITION] == 0.0f ? current : previous;
    elapsed = 0.0f;
    return true;
}

void RandomNumberNode::evaluate(u32)
{
    f32* v = values;
    if (v[ENABLE] == 0.0f)
        return;
    elapsed += stepTime();
    if (v[UPDATE_TIME] <= elapsed) {
        // The old target becomes the new starting point, so a smooth output continues without a
        // jump.
        previous = current;
        current = randomRange(v[MIN_NUMBER], v[MAX_NUMBER]);
        elapsed = 0.0f;
    }
    // The test also keeps the division from meeting 0. Between 2 and 6 with an UPDATE_TIME of 4,
    // one second gives 3.
    if (v[UPDATE_TIME] > 0.0f && v[SMOOTH_TRANSITION] != 0.0f)
        v[OUTPUT] = previous + (current - previous) / v[UPDATE_TIME] * elapsed;
    else
        v[OUTPUT] = current;
    rearm();
}

bool BlendWeightedNode::init(NodeBuildContext&)
{
    inputCount = reinterpret_cast<const BlendWeightedDefinition*>(definition)->inputCount;
    return true;
}

void BlendWeightedNode::evaluate(u32)
{
    f32 sum = 0.0f;
    // Input 3 pairs with the weight at 13; no inputs give 0.
    for (u32 i = 0; i < inputCount; ++i)
        sum += values[i] * values[kFirstWeight + i];
    values[kOutput] = sum;
}

void MathNode::evaluate(u32)
{
    // Truncated toward zero; a function past the integers is no function.
    const f32 function = values[FUNCTION];
    // The comparison is false for NaN too, so the conversion to int, undefined outside its range,
    // is never reached with such a value.
    const int code = std::fabs(function) < 2147483648.0f ? int(function) : -1;
    evaluateMathFunction(code, &values[IN0_X], &values[OUT0_X]);
}

void CombinerNode::evaluate(u32 dirtyMask)
{
    const CombinerDefinition& record = combinerDefinition(*definition);
    evaluateCombinerOperator(record.operatorId, record.inputCount, values, values[kIndex], values[kOutput],
                             (dirtyMask & dirtyBitOf(kIndex)) != 0);
}
