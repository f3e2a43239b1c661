/*
 * Exercises keyframe curves: Hermite segments between keys, step keys, the modes that answer
 * outside the key range, cursor reuse between calls, and the bounds check and deep copy of curve
 * records. Tests build a record with its keys directly behind it through makeCurve, then sample it
 * with evaluate, evaluateCached or evaluateSimple. The first two take a cursor that carries the
 * last segment index from call to call. A clone owns a separate key array, which has to be
 * released with freeKeys before the record goes to memFree.
 */
#include "core/AnimCurve.h"

#include "core/Memory.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <limits>

namespace {

constexpr f32 kInf = std::numeric_limits<f32>::infinity();

// A curve record with its keys right behind it, as resource data lays them out.
struct CurveData {
    AnimCurve curve;
    AnimCurveKey keys[8];
};
// The record reaches its keys by a byte offset, so padding between the two members would break the
// layout that the tests imitate.
static_assert(offsetof(CurveData, keys) == sizeof(AnimCurve));

// Fills a record and up to eight keys, the size of the array, given as time, value, in-tangent and
// out-tangent. The curve outside the keys is constant unless a mode is passed.
CurveData makeCurve(std::initializer_list<AnimCurveKey> keys, u8 pre = CI_CONSTANT, u8 post = CI_CONSTANT)
{
    CurveData data = {};
    data.curve.preInfinity = pre;
    data.curve.postInfinity = post;
    data.curve.keyCount = u32(keys.size());
    // The offset counts from the address of the keys field itself, not from the start of the
    // record. Being relative, it stays valid when CurveData is returned or copied by value.
    data.curve.keys = s32(offsetof(CurveData, keys) - offsetof(AnimCurve, keys));
    int i = 0;
    for (const AnimCurveKey& k : keys)
        data.keys[i++] = k;
    return data;
}

// v = t on [0, 1], all tangents 1.
CurveData line(u8 pre, u8 post)
{
    return makeCurve({{0, 0, 1, 1}, {1, 1, 1, 1}}, pre, post);
}

f32 at(const CurveData& data, f32 t)
{
    // Starting at -1 gives no segment to try first, so samples taken through this helper don't
    // depend on each other.
    int cursor = -1;
    return data.curve.evaluate(t, cursor);
}

struct InfinityCase {
    // Becomes part of the test name, so it must be unique and made of letters and digits.
    const char* name;
    u8 pre, post;
    f32 t, expected;
};

class AnimCurveInfinity : public testing::TestWithParam<InfinityCase> {};

TEST_P(AnimCurveInfinity, OnTheUnitLine)
{
    const InfinityCase& c = GetParam();
    const CurveData data = line(c.pre, c.post);
    EXPECT_NEAR(at(data, c.t), c.expected, 1e-6f);
}

// On this line the expected value shows how each mode maps time. At t = 1.5 a cycle gives 0.5, and
// a cycle with offset adds the rise of one period, 0.5 + 1 = 1.5. Oscillation runs every second
// period backwards, so 1.25 reads the curve at 0.75. Mode 5 is not a known one and gives 0 outside
// the keys, even past the end where the last value is 1, yet leaves the inside alone.
INSTANTIATE_TEST_SUITE_P(
    Modes, AnimCurveInfinity,
    testing::Values(InfinityCase{"inside", CI_CONSTANT, CI_CONSTANT, 0.3f, 0.3f},
                    InfinityCase{"preConstantAtFirstKey", CI_CONSTANT, CI_CONSTANT, 0.0f, 0.0f},
                    InfinityCase{"preLinearAtFirstKey", CI_LINEAR, CI_CONSTANT, 0.0f, 0.0f},
                    InfinityCase{"preConstant", CI_CONSTANT, CI_CONSTANT, -3.0f, 0.0f},
                    InfinityCase{"preLinear", CI_LINEAR, CI_CONSTANT, -2.0f, -2.0f},
                    InfinityCase{"postConstant", CI_CONSTANT, CI_CONSTANT, 5.0f, 1.0f},
                    InfinityCase{"postLinear", CI_CONSTANT, CI_LINEAR, 3.0f, 3.0f},
                    InfinityCase{"postCycleWithOffset", CI_CONSTANT, CI_CYCLE_WITH_OFFSET, 1.5f, 1.5f},
                    InfinityCase{"postCycleWithOffsetTwice", CI_CONSTANT, CI_CYCLE_WITH_OFFSET, 2.25f, 2.25f},
                    InfinityCase{"preCycleWithOffset", CI_CYCLE_WITH_OFFSET, CI_CONSTANT, -0.75f, -0.75f},
                    InfinityCase{"postCycle", CI_CONSTANT, CI_CYCLE, 1.5f, 0.5f},
                    InfinityCase{"postCycleTwice", CI_CONSTANT, CI_CYCLE, 2.25f, 0.25f},
                    InfinityCase{"preCycle", CI_CYCLE, CI_CONSTANT, -0.25f, 0.75f},
                    InfinityCase{"preOscillate", CI_OSCILLATE, CI_CONSTANT, -0.25f, 0.25f},
                    InfinityCase{"preOscillateTurn", CI_OSCILLATE, CI_CONSTANT, -1.0f, 1.0f},
                    InfinityCase{"postOscillate", CI_CONSTANT, CI_OSCILLATE, 1.25f, 0.75f},
                    InfinityCase{"unknownPre", 5, CI_CONSTANT, -1.0f, 0.0f},
                    InfinityCase{"unknownPost", CI_CONSTANT, 5, 1.5f, 0.0f},
                    InfinityCase{"unknownInside", 5, 5, 0.5f, 0.5f}),
    [](const testing::TestParamInfo<InfinityCase>& info) { return std::string(info.param.name); });

TEST(AnimCurve, HermiteWithFlatTangents)
{
    const CurveData data = makeCurve({{0, 0, 0, 0}, {1, 1, 0, 0}});
    EXPECT_FLOAT_EQ(at(data, 0.5f), 0.5f);
    // With flat tangents the cubic is 3u² - 2u³, so u = 0.25 gives 0.1875 - 0.03125 = 0.15625.
    EXPECT_FLOAT_EQ(at(data, 0.25f), 0.15625f);
    // Segments of other lengths scale the tangents by the span.
    const CurveData wide = makeCurve({{2, 1, 0.5f, 0.5f}, {6, 3, 0.5f, 0.5f}});
    // The span is 4 and the tangents match the slope (3 - 1) / 4, so the segment is a straight
    // line: 1 + 0.5 * 1 = 1.5. Unscaled tangents would give about 1.36.
    EXPECT_FLOAT_EQ(at(wide, 3.0f), 1.5f);
}

TEST(AnimCurve, StepKeysHoldUntilTheNextKey)
{
    // An infinite out-tangent on the first key makes its segment a step, which holds 2 right up to
    // t = 1.
    const CurveData data = makeCurve({{0, 2, 0, kInf}, {1, 5, 0, 0}, {2, 7, kInf, 0}});
    EXPECT_EQ(at(data, 0.0f), 2.0f);
    EXPECT_EQ(at(data, 0.999f), 2.0f);
    EXPECT_EQ(at(data, 1.0f), 5.0f);
    // A non-finite in-tangent ending a segment counts as 0.
    EXPECT_FLOAT_EQ(at(data, 1.5f), 6.0f);
    // Post-linear on a step key extends flat.
    const CurveData step = makeCurve({{0, 0, 1, 1}, {1, 3, 1, kInf}}, CI_CONSTANT, CI_LINEAR);
    EXPECT_EQ(at(step, 4.0f), 3.0f);
    // Pre-linear on a non-finite in-tangent extends flat too.
    const CurveData pre = makeCurve({{0, 4, kInf, 1}, {1, 5, 1, 1}}, CI_LINEAR, CI_CONSTANT);
    EXPECT_EQ(at(pre, -4.0f), 4.0f);
}

TEST(AnimCurve, CursorTriesItsSegmentAndTheNextBeforeSearching)
{
    const CurveData data =
        makeCurve({{0, 0, 1, 1}, {1, 1, 1, 1}, {2, 2, 1, 1}, {3, 3, 1, 1}, {4, 4, 1, 1}, {5, 5, 1, 1}});
    // The same cursor goes through the next calls on purpose: found by search, moved on by one,
    // kept, then too far behind for t = 4.5.
    int cursor = -1;
    EXPECT_FLOAT_EQ(data.curve.evaluate(0.5f, cursor), 0.5f);
    EXPECT_EQ(cursor, 0);
    EXPECT_FLOAT_EQ(data.curve.evaluate(1.5f, cursor), 1.5f);
    EXPECT_EQ(cursor, 1);
    EXPECT_FLOAT_EQ(data.curve.evaluate(1.75f, cursor), 1.75f);
    EXPECT_EQ(cursor, 1);
    EXPECT_FLOAT_EQ(data.curve.evaluate(4.5f, cursor), 4.5f); // stale: searched
    EXPECT_EQ(cursor, 4);
    // Six keys make segments 0 to 4. The values 100 and -7 are out of range, 5 is the last key
    // with no segment after it, and 4 is a valid segment that doesn't hold 2.5. Each must end at
    // segment 2.
    for (int stale : {100, -7, 5, 4}) {
        cursor = stale;
        EXPECT_FLOAT_EQ(data.curve.evaluate(2.5f, cursor), 2.5f) << stale;
        EXPECT_EQ(cursor, 2) << stale;
    }
    // Cached: the same answers inside the range, no repeat behaviour, -1 goes to the search.
    cursor = -1;
    EXPECT_FLOAT_EQ(data.curve.evaluateCached(3.5f, cursor), 3.5f);
    EXPECT_EQ(cursor, 3);
    // An index far beyond the keys must be rejected before it is used to read one.
    cursor = 1000;
    EXPECT_FLOAT_EQ(data.curve.evaluateCached(0.5f, cursor), 0.5f);
    EXPECT_EQ(cursor, 0);
    EXPECT_FLOAT_EQ(data.curve.evaluateCached(5.0f, cursor), 5.0f); // the last key
    EXPECT_FLOAT_EQ(data.curve.evaluateCached(6.0f, cursor), 6.0f); // the last cubic, extended
}

TEST(AnimCurve, SimpleEvaluationExtendsTheEndSegments)
{
    const CurveData data = line(CI_CONSTANT, CI_CONSTANT);
    EXPECT_FLOAT_EQ(data.curve.evaluateSimple(-1.0f), -1.0f);
    EXPECT_FLOAT_EQ(data.curve.evaluateSimple(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(data.curve.evaluateSimple(2.0f), 2.0f);
}

TEST(AnimCurve, ConstantCurveNeedsNoKeys)
{
    CurveData data = {};
    data.curve.isConstant = 1;
    data.curve.value = 4.5f;
    // Following this offset would read far outside the record, so a right answer also shows that
    // the constant flag is looked at first.
    data.curve.keys = 0x7FFFFFF0; // never followed
    int cursor = 3;
    EXPECT_EQ(data.curve.evaluate(10.0f, cursor), 4.5f);
    // A constant curve has no segments, so the caller's cursor is left as it was.
    EXPECT_EQ(cursor, 3);
    EXPECT_EQ(data.curve.evaluateSimple(-2.0f), 4.5f);
    EXPECT_EQ(data.curve.evaluateCached(1.0f, cursor), 4.5f);
    EXPECT_EQ(data.curve.keyArray(), nullptr);
}

TEST(AnimCurve, MalformedCurvesAnswerFiniteValues)
{
    int cursor = -1;
    CurveData none = makeCurve({});
    EXPECT_EQ(none.curve.evaluate(0.5f, cursor), 0.0f);
    EXPECT_EQ(none.curve.evaluateSimple(0.5f), 0.0f);
    EXPECT_EQ(none.curve.evaluateCached(0.5f, cursor), 0.0f);
    CurveData noArray = makeCurve({{0, 1, 0, 0}, {1, 2, 0, 0}});
    // An offset of 1 can't lead to an aligned key array, so the curve counts as having no keys
    // although keyCount is 2.
    noArray.curve.keys = 1;
    EXPECT_EQ(noArray.curve.evaluate(0.5f, cursor), 0.0f);
    // One key forms no segment and no period, so its value answers at any time and the repeating
    // modes don't apply.
    const CurveData single = makeCurve({{2, 7, 0, 0}}, CI_CYCLE, CI_OSCILLATE);
    EXPECT_EQ(single.curve.evaluate(0.0f, cursor), 7.0f);
    EXPECT_EQ(single.curve.evaluate(9.0f, cursor), 7.0f);
    EXPECT_EQ(single.curve.evaluateSimple(1.0f), 7.0f);
    // All keys at one time: the repeating modes have no range to repeat and hold the end value.
    const CurveData instant = makeCurve({{1, 5, 0, 0}, {1, 7, 0, 0}}, CI_CYCLE_WITH_OFFSET, CI_OSCILLATE);
    EXPECT_EQ(instant.curve.evaluate(0.0f, cursor), 5.0f);
    EXPECT_EQ(instant.curve.evaluate(3.0f, cursor), 7.0f);
    // A zero-length and a backward segment reached through the search hold their start value.
    const CurveData repeated = makeCurve({{0, 0, 1, 1}, {1, 1, 1, 1}, {2, 2, 1, 1}, {2, 3, 1, 1}});
    // The search for 2.5 ends in the last segment, from t = 2 to t = 2. Its length of zero can't
    // be divided by, so the start value 2 is returned, not the end value 3.
    EXPECT_EQ(repeated.curve.evaluateSimple(2.5f), 2.0f);
    // Segment 2 is that same zero-length one, this time reached through the cursor.
    cursor = 2;
    EXPECT_EQ(repeated.curve.evaluateCached(2.5f, cursor), 2.0f);
    const CurveData backward = makeCurve({{0, 0, 1, 1}, {1, 1, 1, 1}, {2, 2, 1, 1}, {1.5f, 3, 1, 1}});
    EXPECT_EQ(backward.curve.evaluateSimple(2.5f), 2.0f);
}

TEST(AnimCurve, FitsInChecksTheRecordAndTheWholeKeyArray)
{
    CurveData data = makeCurve({{0, 0, 1, 1}, {1, 1, 1, 1}, {2, 2, 1, 1}});
    const u8* begin = reinterpret_cast<const u8*>(&data);
    const u8* keysEnd = reinterpret_cast<const u8*>(&data.keys[3]);
    EXPECT_TRUE(data.curve.fitsIn(begin, keysEnd));
    // One byte short of the third key's end is enough to fail.
    EXPECT_FALSE(data.curve.fitsIn(begin, keysEnd - 1));
    EXPECT_FALSE(data.curve.fitsIn(begin + 1, keysEnd)); // the record starts outside
    // The area ends inside the record, so its fields can't be relied on to find the keys.
    EXPECT_FALSE(data.curve.fitsIn(begin, begin + 8));
    // A key takes 16 bytes, so a 32-bit byte count would wrap here and could pass as a smaller
    // array.
    data.curve.keyCount = 0xFFFFFFFFu;
    EXPECT_FALSE(data.curve.fitsIn(begin, keysEnd));
    data.curve.keyCount = 3;
    data.curve.keys = -64; // before the area
    EXPECT_FALSE(data.curve.fitsIn(begin, keysEnd));
    data.curve.keys = 6; // misaligned
    // The end is moved out by 16 bytes so that the array still fits and the alignment is what gets
    // refused.
    EXPECT_FALSE(data.curve.fitsIn(begin, keysEnd + 16));
    data.curve.isConstant = 1;
    // The bad offset and the count of 3 are still set, but a constant curve has to fit with its
    // record alone.
    EXPECT_TRUE(data.curve.fitsIn(begin, begin + sizeof(AnimCurve)));
}

TEST(AnimCurve, CloneCopiesKeysBehindANewOffset)
{
    CurveData data = makeCurve({{0, 1, 0, 0}, {1, 3, 0, 0}, {2, 0, 0, 0}}, CI_CYCLE, CI_OSCILLATE);
    data.curve.channel = 9;
    AnimCurve* copy = AnimCurve::clone(data.curve);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->keyArray(), nullptr);
    EXPECT_NE(copy->keyArray(), data.keys);
    EXPECT_EQ(copy->channel, 9);
    data.keys[1].value = -100.0f; // the copy has keys of its own
    // The times lie before, on, between and after the keys, so the copied infinity modes are
    // compared as well as the keys.
    for (f32 t : {-0.7f, 0.0f, 0.5f, 1.5f, 3.2f}) {
        int a = -1, b = -1;
        data.keys[1].value = 3.0f;
        const f32 expected = data.curve.evaluate(t, a);
        // Spoiling the source again before sampling the copy would expose a copy that still reads
        // the source's keys.
        data.keys[1].value = -100.0f;
        EXPECT_EQ(copy->evaluate(t, b), expected) << t;
    }
    // Frees the key array and leaves the record alive, now without keys: it evaluates to 0 and
    // still needs its own memFree.
    AnimCurve::freeKeys(copy);
    EXPECT_EQ(copy->keyArray(), nullptr);
    int cursor = -1;
    EXPECT_EQ(copy->evaluate(0.5f, cursor), 0.0f);
    AnimCurve::freeKeys(copy); // harmless twice
    memFree(copy);
}

TEST(AnimCurve, CloneOfConstantAndOversizedCurves)
{
    CurveData constant = {};
    constant.curve.isConstant = 1;
    constant.curve.value = 2.0f;
    AnimCurve* copy = AnimCurve::clone(constant.curve);
    ASSERT_NE(copy, nullptr);
    int cursor = -1;
    EXPECT_EQ(copy->evaluate(1.0f, cursor), 2.0f);
    AnimCurve::freeKeys(copy);
    memFree(copy);
    // 2^28 keys are 4 GiB of key array: refused before anything is read or allocated.
    CurveData huge = makeCurve({{0, 0, 0, 0}, {1, 1, 0, 0}});
    // Only two keys really exist behind this record. 2^28 * 16 bytes is 2^32, which becomes 0 in
    // 32-bit arithmetic.
    huge.curve.keyCount = 0x10000000u;
    EXPECT_EQ(AnimCurve::clone(huge.curve), nullptr);
}

} // namespace
