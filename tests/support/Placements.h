// A placement matrix from its three axis rows and its position row.
#pragma once

#include "core/Matrix.h"

inline Matrix44 placement(Vec3 x, Vec3 y, Vec3 z, Vec3 at)
{
    Matrix44 m;
    mat44Identity(m);
    m.setRow(0, x);
    m.setRow(1, y);
    m.setRow(2, z);
    m.setRow(3, at);
    return m;
}
