// Comparisons and seeded random inputs shared by the maths tests. Reference values in the tests
// are worked out independently of the code under test (by hand, from single-axis products, or by
// brute force in double precision).
#pragma once

#include "core/Quat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace mathtest {

inline testing::AssertionResult vecNear(const Vec3& a, const Vec3& b, f32 tolerance)
{
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(a[i] - b[i]) <= tolerance))
            return testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x
                                               << ", " << b.y << ", " << b.z << ")";
    return testing::AssertionSuccess();
}

inline testing::AssertionResult quatNear(const Quat& a, const Quat& b, f32 tolerance)
{
    for (int i = 0; i < 4; ++i)
        if (!(std::fabs(a[i] - b[i]) <= tolerance))
            return testing::AssertionFailure()
                   << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs (" << b.x << ", "
                   << b.y << ", " << b.z << ", " << b.w << ")";
    return testing::AssertionSuccess();
}

// The same rotation: q or -q.
inline testing::AssertionResult sameRotation(const Quat& a, const Quat& b, f32 tolerance)
{
    if (quatNear(a, b, tolerance) || quatNear(a, {-b.x, -b.y, -b.z, -b.w}, tolerance))
        return testing::AssertionSuccess();
    return quatNear(a, b, tolerance);
}

// The first size rows and columns (4: the whole matrix, 3: the 3x3 part).
inline testing::AssertionResult matrixNear(const Matrix44& a, const Matrix44& b, f32 tolerance, int size = 4)
{
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c)
            if (!(std::fabs(a.m[r][c] - b.m[r][c]) <= tolerance))
                return testing::AssertionFailure()
                       << "element (" << r << ", " << c << "): " << a.m[r][c] << " vs " << b.m[r][c];
    return testing::AssertionSuccess();
}

inline testing::AssertionResult matrix33Near(const Matrix44& a, const Matrix44& b, f32 tolerance)
{
    return matrixNear(a, b, tolerance, 3);
}

// Seeded, so every run draws the same cases.
class Draws {
public:
    explicit Draws(unsigned seed) : engine(seed) {}

    f32 uniform(f32 lo, f32 hi) { return std::uniform_real_distribution<f32>(lo, hi)(engine); }
    Vec3 vec(f32 lo, f32 hi) { return {uniform(lo, hi), uniform(lo, hi), uniform(lo, hi)}; }

    Quat unitQuat()
    {
        std::normal_distribution<f32> n(0.0f, 1.0f);
        Quat q = {n(engine), n(engine), n(engine), n(engine)};
        const f32 k = 1.0f / std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        return {q.x * k, q.y * k, q.z * k, q.w * k};
    }

    // A rigid transform: a random rotation and a translation.
    Matrix44 rigid(f32 reach)
    {
        Matrix44 m;
        mat44FromQuatTranslation(m, vec(-reach, reach), unitQuat());
        return m;
    }

private:
    std::mt19937 engine;
};

} // namespace mathtest
