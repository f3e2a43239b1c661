/*
 * Checks AIPath, a chain of cubic curves in which a segment uses four control points and shares
 * its end point with the next, so segment k starts at point 3k. The tests give a path known points
 * and compare evaluate, length and the searches with values worked out by hand. The whole part of
 * the parameter t selects the segment and the fraction the place inside it. The last test covers
 * the static registry of names.
 */
#include "render/AIPath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// A path that answers only for its points and records the highest index it was asked for.
class WatchedPath final : public AIPath {
public:
    explicit WatchedPath(std::vector<Vec3> points) : points(std::move(points)) {}
    s32 pointCount() const override { return s32(points.size()); }
    Vec3& controlPoint(s32 i, Vec3& out) const override
    {
        highestAsked = std::max(highestAsked, i);
        // A read outside the points gives a far-off value instead of undefined behaviour, so a
        // stray index, negative ones included, shows up as a wrong position.
        out = i >= 0 && i < pointCount() ? points[std::size_t(i)] : Vec3{1e9f, 1e9f, 1e9f};
        return out;
    }

    std::vector<Vec3> points;
    mutable s32 highestAsked = -1;
};

std::vector<Vec3> pointsAlongX(int count)
{
    std::vector<Vec3> points;
    for (int i = 0; i < count; ++i)
        points.push_back({f32(i), f32(i * i), 0.0f});
    return points;
}

void expectNear(const Vec3& actual, const Vec3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

struct ParameterCase {
    const char* what;
    int points;
    f32 t;
    int expectedPoint;
};

const ParameterCase kParameterCases[] = {
    {"the end of one segment", 4, 1.0f, 3},
    {"past the end", 4, 5.0f, 3},
    {"before the start", 4, -2.0f, 0},
    {"the start", 4, 0.0f, 0},
    {"a whole t ends the segment before it", 7, 1.0f, 3},
    {"the end of two segments", 7, 2.0f, 6},
};

TEST(AIPath, EvaluatesControlPointsAtSegmentEnds)
{
    for (const ParameterCase& c : kParameterCases) {
        WatchedPath path(pointsAlongX(c.points));
        expectNear(path.evaluate(c.t), path.points[std::size_t(c.expectedPoint)], c.what);
        // With 4 points t = 1 must stay at the end of segment 0: segment 1 would need points 4 to
        // 6, which do not exist.
        EXPECT_LT(path.highestAsked, c.points) << c.what;
    }
}

TEST(AIPath, EvaluatesInsideTheSegmentOfTheParameter)
{
    WatchedPath path(pointsAlongX(7));
    const std::vector<Vec3>& p = path.points;
    // At u = 1/2 the weights are 1/8, 3/8, 3/8, 1/8 over the second segment's points.
    const Vec3 middle = (p[3] + p[4] * 3.0f + p[5] * 3.0f + p[6]) * 0.125f;
    // t = 1.5 is halfway through points 3 to 6: x = (3 + 12 + 15 + 6) / 8 = 4.5 and y = (9 + 48 +
    // 75 + 36) / 8 = 21.
    expectNear(path.evaluate(1.5f), middle, "the middle of segment 1");
    const Vec3 quarter = p[0] * (27.0f / 64) + p[1] * (27.0f / 64) + p[2] * (9.0f / 64) + p[3] * (1.0f / 64);
    expectNear(path.evaluate(0.25f), quarter, "a quarter into segment 0");
    EXPECT_NEAR(path.maxParameter(), 2.0f, 1e-6f);
}

struct ShortCase {
    int points;
    f32 maxParameter;
    int segments;
};

// Counts that are not 3k + 1 keep their whole segments only; below four points none is left.
const ShortCase kShortCases[] = {{0, 0.0f, 0}, {1, 0.0f, 0}, {2, 0.0f, 0}, {3, 0.0f, 0},
                                 {5, 1.0f, 1}, {6, 1.0f, 1}, {9, 2.0f, 2}};

TEST(AIPath, ShortAndOddPathsNeverReadPastTheirPoints)
{
    for (const ShortCase& c : kShortCases) {
        WatchedPath path(pointsAlongX(c.points));
        SCOPED_TRACE(testing::Message() << c.points << " points");
        EXPECT_EQ(path.segmentCount(), c.segments);
        EXPECT_FLOAT_EQ(path.maxParameter(), c.maxParameter);
        const Vec3 first = c.points > 0 ? path.points[0] : Vec3{0, 0, 0};
        // With 9 points there are two segments and the end is point 6; points 7 and 8 belong to no
        // whole segment.
        const Vec3 end = c.segments > 0 ? path.points[std::size_t(c.segments * 3)] : first;
        for (f32 t : {-1.0f, 0.0f, 0.5f, 1.0f, 1.2f, 1.9f, 2.5f, 7.0f}) {
            const Vec3 p = path.evaluate(t);
            if (c.segments == 0)
                expectNear(p, first, "no whole segment: the first point");
            else if (t >= c.maxParameter)
                expectNear(p, end, "the end of the last whole segment");
        }
        if (c.segments == 0)
            EXPECT_EQ(path.length(), 0.0f);
        else
            EXPECT_GT(path.length(), 0.0f);
        // For an empty path the limit is 1, so index 0 may be asked for, but the check above still
        // wants the origin as the answer.
        EXPECT_LT(path.highestAsked, std::max(c.points, 1));
    }
}

TEST(AIPath, LengthIsMeasuredOnceAlongTheCurve)
{
    PointPath path({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}); // evenly spaced: a straight line
    EXPECT_NEAR(path.length(), 3.0f, 0.05f);
    path.points.back() = {30, 0, 0};
    EXPECT_NEAR(path.length(), 3.0f, 0.05f) << "kept from the first measure";
    // Zero stands for a length not measured yet, so the next call measures again and finds the
    // moved end, 30 units along x.
    path.cachedLength = 0.0f;
    EXPECT_GT(path.length(), 20.0f);
}

TEST(AIPath, FindsAPointWithinTheRadiusByBisection)
{
    PointPath path({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    Vec3 point;
    f32 t = -1.0f;
    // The third argument is the radius squared: 0.01 is a distance of 0.1. The path is x = 3t, so
    // the nearest place is about t = 0.733, and the target lies 0.05 beside it.
    ASSERT_TRUE(path.findPointWithin(0.0f, 1.0f, 0.01f, {2.2f, 0.05f, 0}, point, t));
    EXPECT_LT(vec3LengthSq(point - Vec3{2.2f, 0.05f, 0}), 0.01f);
    expectNear(path.evaluate(t), point, "the parameter gives the point");

    ASSERT_TRUE(path.findPointWithin(0.0f, 1.0f, 1.0f, {0.5f, 0, 0}, point, t));
    EXPECT_EQ(t, 0.0f) << "an end inside the radius answers at once";
    EXPECT_FALSE(path.findPointWithin(0.0f, 1.0f, 0.25f, {1.5f, 3.0f, 0}, point, t)) << "too far";
}

TEST(AIPath, ARadiusOfZeroOrLessFindsNothing)
{
    PointPath path({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    Vec3 point;
    f32 t = 0.0f;
    for (f32 radiusSq : {0.0f, -1.0f})
        EXPECT_FALSE(path.findPointWithin(0.0f, 1.0f, radiusSq, {1.5f, 0, 0}, point, t)) << radiusSq;
    // On a curve too large for the float steps between its ends, the bisection stops.
    PointPath huge({{0, 0, 0}, {1e30f, 0, 0}, {2e30f, 0, 0}, {3e30f, 0, 0}});
    // Near 1.5e30 neighbouring floats are about 1.5e23 apart and the target is 1e20 off the line,
    // so no halving brings a point within 1 of it.
    EXPECT_FALSE(huge.findPointWithin(0.0f, 1.0f, 1.0f, {1.5e30f, 1e20f, 0}, point, t));
}

TEST(AIPath, SearchesNearTheCloserEndOfTheCurve)
{
    // Two segments out along x and back: the first half and the second pass by the same x.
    PointPath path({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3, 1, 0}, {3, 2, 0}, {3, 3, 0}});
    Vec3 point;
    f32 t = 0.0f;
    // The first segment runs along x from 0 to 3 and the second climbs in y at x = 3. Each target
    // lies 0.1 from one of them, so t tells which was searched.
    ASSERT_TRUE(path.findNearPoint({0.4f, 0.1f, 0}, 0.5f, point, t));
    EXPECT_LE(t, 1.0f);
    ASSERT_TRUE(path.findNearPoint({3.1f, 2.6f, 0}, 0.5f, point, t));
    EXPECT_GE(t, 1.0f);
    EXPECT_FALSE(PointPath().findNearPoint({0, 0, 0}, 1.0f, point, t)) << "no points";
}

TEST(AIPath, TheRegistryKeepsTheLastPathOfANameWhileItLives)
{
    // The registry is static and may hold other paths, so the counts are compared with what was
    // there before.
    const s32 before = AIPath::registeredCount();
    auto first = std::make_unique<PointPath>(pointsAlongX(4));
    auto second = std::make_unique<PointPath>(pointsAlongX(4));
    AIPath::registerPath("gate walk", first.get());
    AIPath::registerPath("gate walk", second.get());
    AIPath::registerPath("yard walk", second.get());
    EXPECT_EQ(AIPath::findPath("gate walk"), second.get()) << "the second replaces the first";
    EXPECT_EQ(AIPath::registeredCount(), before + 2);
    // Destroying the first path must remove only entries that still point at it; removing by name
    // would take the second path's entry.
    first.reset();
    EXPECT_EQ(AIPath::findPath("gate walk"), second.get()) << "a replaced path leaves no entry of its own";
    second.reset();
    EXPECT_EQ(AIPath::findPath("gate walk"), nullptr);
    EXPECT_EQ(AIPath::findPath("yard walk"), nullptr) << "no name keeps a path that is gone";
    EXPECT_EQ(AIPath::registeredCount(), before);
    AIPath::registerPath(nullptr, nullptr);
    EXPECT_EQ(AIPath::findPath(nullptr), nullptr);
}

} // namespace
