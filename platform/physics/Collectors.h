// The records queries fill: contact points between two collidables, pairs of penetrating
// collidables, ray-cast outputs, and the collectors that gather them. The point and pair
// collectors keep their first few results inline, so a query allocates only when it finds more.
#pragma once

#include "platform/physics/PhysicsTypes.h"

#include <cfloat>
#include <cstddef>

namespace phys {

class Collidable;

// A sequence with room for N elements inside it before it grows on the heap.
template <typename T, int N> class InlineVector {
public:
    void push(const T& value)
    {
        if (used < N)
            inlineItems[used] = value;
        else
            overflow.push_back(value);
        ++used;
    }
    void clear()
    {
        used = 0;
        overflow.clear();
    }
    void releaseOverflow()
    {
        clear();
        std::vector<T>().swap(overflow);
    }
    int size() const { return used; }
    const T& operator[](int index) const { return index < N ? inlineItems[index] : overflow[index - N]; }
    T& operator[](int index) { return index < N ? inlineItems[index] : overflow[index - N]; }

private:
    T inlineItems[N];
    std::vector<T> overflow;
    int used = 0;
};

// A contact between two shapes: the position on the second and the normal pointing from the second
// towards the first, with the signed distance between them in its w (negative: penetrating).
struct ContactPoint {
    Vec4 position;
    Vec4 separatingNormal;
};

// A contact naming the two collidables it lies between.
struct RootCdPoint {
    ContactPoint contact;
    const Collidable* collidableA = nullptr;
    const Collidable* collidableB = nullptr;
};

// Every point offered, in order, with room for 8 before it grows. Points farther apart than
// earlyOutDistance are not offered.
class AllPointCollector {
public:
    explicit AllPointCollector(float earlyOut = FLT_MAX) : earlyOutDistance(earlyOut) {}

    void addPoint(const RootCdPoint& point) { points.push(point); }
    void reset() { points.clear(); }
    int count() const { return points.size(); }
    const RootCdPoint& point(int index) const { return points[index]; }

    float earlyOutDistance;

private:
    InlineVector<RootCdPoint, 8> points;
};

// Receives pairs of penetrating collidables; a query stops once earlyOut() answers true.
class BodyPairCollector {
public:
    virtual ~BodyPairCollector() = default;
    virtual void addPair(const Collidable& a, const Collidable& b) = 0;
    bool earlyOut() const { return earlyOutSet; }

protected:
    bool earlyOutSet = false;
};

struct CollidablePair {
    const Collidable* a = nullptr;
    const Collidable* b = nullptr;
};

// Every pair, with room for 16 before it grows.
class AllBodyPairCollector : public BodyPairCollector {
public:
    void addPair(const Collidable& a, const Collidable& b) override { pairs.push({&a, &b}); }
    int count() const { return pairs.size(); }
    const CollidablePair& pair(int index) const { return pairs[index]; }
    void releaseOverflow() { pairs.releaseOverflow(); }

private:
    InlineVector<CollidablePair, 16> pairs;
};

// The first pair only; it asks the query to stop there.
class FirstBodyPairCollector : public BodyPairCollector {
public:
    void addPair(const Collidable& a, const Collidable& b) override
    {
        if (earlyOutSet)
            return;
        first = {&a, &b};
        earlyOutSet = true;
    }
    bool found() const { return earlyOutSet; }
    const CollidablePair& pair() const { return first; }

private:
    CollidablePair first;
};

// The closest hit of a ray so far: a shape test reports only hits nearer than hitFraction.
struct RayCastOutput {
    Vec3 normal; // world space
    float hitFraction = 1.0f;
    int shapeKey = -1;
    const Collidable* rootCollidable = nullptr; // null: nothing hit yet
};

// Told, one by one, of every collidable whose broad-phase box a ray crosses; answers the fraction
// of the ray still worth searching (1.0 until something is hit).
class BroadPhaseCastCollector {
public:
    virtual ~BroadPhaseCastCollector() = default;
    virtual float addBroadPhaseHandle(const Collidable& collidable, int castIndex) = 0;
};

// The ray from..to (world space) against one collidable's shape at its placement. Updates output
// and answers true only for a hit nearer than output.hitFraction.
bool castRayAgainst(const Collidable& collidable, Vec3 from, Vec3 to, RayCastOutput& output);

} // namespace phys
