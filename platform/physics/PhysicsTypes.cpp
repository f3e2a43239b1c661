/*
 * Does the quaternion and transform arithmetic behind placements, deletes an object when its last
 * reference goes, and keeps properties in an unsorted array that is searched from the front.
 */
#include "platform/physics/PhysicsTypes.h"

namespace phys {

// The quaternion must have unit length: a quarter turn about z, (0, 0, 0.707, 0.707), takes (1, 0,
// 0) to t = (0, 1.414, 0) and so to (0, 1, 0).
Vec3 rotate(const Quat& q, Vec3 v)
{
    // v + 2w (u x v) + 2 u x (u x v), u the vector part.
    const Vec3 u{q.x, q.y, q.z};
    const Vec3 t = cross(u, v) * 2.0f;
    return v + t * q.w + cross(u, t);
}

Vec3 transformPoint(const Transform& t, Vec3 p)
{
    return rotate(t.rotation, p) + t.translation;
}

Vec3 inverseTransformPoint(const Transform& t, Vec3 p)
{
    return rotate(conjugate(t.rotation), p - t.translation);
}

Quat conjugate(const Quat& q)
{
    return {-q.x, -q.y, -q.z, q.w};
}

Quat multiply(const Quat& a, const Quat& b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

void Referenced::removeReference() const
{
    if (--references == 0)
        delete this;
}

const Property* PropertyList::find(std::uint32_t key) const
{
    for (const Property& item : items)
        if (item.key == key)
            return &item;
    return nullptr;
}

std::uint64_t PropertyList::getProperty(std::uint32_t key) const
{
    const Property* item = find(key);
    return item ? item->value : 0;
}

// Does not look for the key first: after key 5 is added twice, lookups and edits reach the older
// entry, and removing 5 uncovers the newer one.
void PropertyList::addProperty(std::uint32_t key, std::uint64_t value)
{
    items.push_back({key, value});
}

void PropertyList::editProperty(std::uint32_t key, std::uint64_t value)
{
    if (Property* item = const_cast<Property*>(find(key)))
        item->value = value;
}

void PropertyList::removeProperty(std::uint32_t key)
{
    for (auto it = items.begin(); it != items.end(); ++it)
        if (it->key == key) {
            items.erase(it);
            return;
        }
}

} // namespace phys
