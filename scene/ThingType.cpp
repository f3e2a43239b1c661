/*
 * Tracks the live ThingType objects: both constructors append the object's address to one registry
 * vector and the destructor takes it out again. The name and index lookups read that vector, so
 * they see kinds in construction order. Assignment copies the fields and leaves the registry
 * alone.
 */
#include "scene/ThingType.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// A function-local static is built on first use, so kinds constructed during static initialisation
// in other files find it ready.
std::vector<ThingType*>& registry()
{
    static std::vector<ThingType*> list;
    return list;
}

} // namespace

void copyThingText(char* out, int capacity, const char* text)
{
    if (capacity <= 0)
        return;
    // Leaves room for the terminator: with capacity 80, a 100-character text gives length 79 and
    // the zero lands in out[79].
    const size_t length = text ? std::min(std::strlen(text), static_cast<size_t>(capacity - 1)) : 0;
    if (length)
        std::memcpy(out, text, length);
    out[length] = '\0';
}

ThingType::ThingType()
{
    registry().push_back(this);
}

ThingType::ThingType(const ThingType& other)
{
    *this = other;
    registry().push_back(this);
}

ThingType& ThingType::operator=(const ThingType& other)
{
    if (this == &other)
        return *this;
    std::memcpy(name, other.name, sizeof name);
    typeValue = other.typeValue;
    anchorZ = other.anchorZ;
    collisionAspectRatio = other.collisionAspectRatio;
    useSkeletonCollision = other.useSkeletonCollision;
    baseCollisionRadius = other.baseCollisionRadius;
    boundRadius = other.boundRadius;
    shadowTexture = other.shadowTexture;
    shadowSize = other.shadowSize;
    nearValue = other.nearValue;
    farValue = other.farValue;
    clipPlaneOffset = other.clipPlaneOffset;
    farClip = other.farClip;
    return *this;
}

ThingType::~ThingType()
{
    std::vector<ThingType*>& list = registry();
    const auto found = std::find(list.begin(), list.end(), this);
    if (found != list.end())
        list.erase(found);
}

void ThingType::setName(const char* text)
{
    copyThingText(name, kNameCapacity, text);
}

int ThingType::registeredCount()
{
    return static_cast<int>(registry().size());
}

ThingType* ThingType::registeredAt(int index)
{
    const std::vector<ThingType*>& list = registry();
    // Erasing a kind moves the later ones down, so an index holds only until the next destruction.
    return index >= 0 && index < static_cast<int>(list.size()) ? list[index] : nullptr;
}

ThingType* findSpeciesByName(const char* name)
{
    if (!name)
        return nullptr;
    for (ThingType* type : registry())
        if (std::strcmp(type->name, name) == 0)
            return type;
    return nullptr;
}
