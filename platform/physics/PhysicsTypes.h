// The plain types the physics layer speaks: vectors, rotations, transforms and boxes in structs of
// its own (so no engine type leaks out), the reference count every layer object carries, and the
// per-object property list. Space is metres with +z up.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace phys {

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
};

// x, y, z, w; the identity is (0, 0, 0, 1).
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
};

// A rigid placement: rotate, then translate.
struct Transform {
    Quat rotation;
    Vec3 translation;
};

struct Aabb {
    Vec3 min;
    Vec3 max;
};

inline Vec3 operator+(Vec3 a, Vec3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 operator-(Vec3 a, Vec3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 operator-(Vec3 a)
{
    return {-a.x, -a.y, -a.z};
}
inline Vec3 operator*(Vec3 a, float s)
{
    return {a.x * s, a.y * s, a.z * s};
}
inline float dot(Vec3 a, Vec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 cross(Vec3 a, Vec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float lengthSquared(Vec3 a)
{
    return dot(a, a);
}
inline float length(Vec3 a)
{
    return std::sqrt(dot(a, a));
}
// A zero vector stays zero.
inline Vec3 normalized(Vec3 a)
{
    const float l = length(a);
    return l > 0 ? a * (1.0f / l) : a;
}
inline bool operator==(Vec3 a, Vec3 b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

Vec3 rotate(const Quat& q, Vec3 v);
Vec3 transformPoint(const Transform& t, Vec3 p);
Vec3 inverseTransformPoint(const Transform& t, Vec3 p);
Quat conjugate(const Quat& q);
Quat multiply(const Quat& a, const Quat& b); // a applied after b: (a * b) v = a (b v)

// An intrusive reference count, the way the layer's objects are owned: an object starts with the
// one reference of its creator and deletes itself when the last one is removed.
class Referenced {
public:
    Referenced(const Referenced&) = delete;
    Referenced& operator=(const Referenced&) = delete;

    void addReference() const { ++references; }
    void removeReference() const;
    int referenceCount() const { return references; }

protected:
    Referenced() = default;
    virtual ~Referenced() = default;

private:
    mutable int references = 1;
};

// A counted reference field: assignment adds a reference to the new object before it removes one
// from the old, so assigning an object to itself is safe.
template <typename T> class Ref {
public:
    Ref() = default;
    Ref(const Ref& other) : object(other.object) { add(object); }
    ~Ref() { remove(object); }
    Ref& operator=(const Ref& other)
    {
        set(other.object);
        return *this;
    }

    void set(T* value)
    {
        add(value);
        remove(object);
        object = value;
    }
    // Takes over the creator's reference of a new object without adding one.
    void adopt(T* value)
    {
        remove(object);
        object = value;
    }
    void clear() { set(nullptr); }

    T* get() const { return object; }
    T* operator->() const { return object; }
    explicit operator bool() const { return object != nullptr; }

private:
    static void add(T* value)
    {
        if (value)
            value->addReference();
    }
    static void remove(T* value)
    {
        if (value)
            value->removeReference();
    }

    T* object = nullptr;
};

// Per-object properties: small integer keys with 64-bit values, as the game tags its bodies and
// phantoms (what a body is bound to, its sound material, its owner).
struct Property {
    std::uint32_t key;
    std::uint64_t value;
};

class PropertyList {
public:
    bool hasProperty(std::uint32_t key) const { return find(key) != nullptr; }
    std::uint64_t getProperty(std::uint32_t key) const; // 0 when absent
    void addProperty(std::uint32_t key, std::uint64_t value);
    void editProperty(std::uint32_t key, std::uint64_t value); // absent: nothing
    void removeProperty(std::uint32_t key);
    const std::vector<Property>& all() const { return items; }

private:
    const Property* find(std::uint32_t key) const;

    std::vector<Property> items;
};

} // namespace phys
