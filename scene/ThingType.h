// The thing-type description: what every thing of one kind shares (its name, anchor, collision
// shape, shadow and clipping). Every instance enters a global list while it lives, so a kind can be
// found again by name. Main thread only.
#pragma once

#include "core/Types.h"

class ThingType {
public:
    static constexpr int kNameCapacity = 80; // texts keep 79 characters

    ThingType();
    // A copy is a kind of its own: it enters the list too.
    ThingType(const ThingType& other);
    ThingType& operator=(const ThingType& other); // the fields only; the list stays as it is
    virtual ~ThingType();

    void setName(const char* text); // cut to 79 characters; null: empty

    // The registered kinds in construction order (a destroyed one leaves the list).
    static int registeredCount();
    static ThingType* registeredAt(int index); // null past the end

    char name[kNameCapacity] = {};
    s32 typeValue = 0;
    f32 anchorZ = 0.0f;
    f32 collisionAspectRatio = 1.0f;
    bool useSkeletonCollision = false;
    f32 baseCollisionRadius = 0.5f;
    f32 boundRadius = 1.0f;
    const void* shadowTexture = nullptr; // a 'surf' resource; not owned
    f32 shadowSize = 0.0f;
    f32 nearValue = 5.0f;
    f32 farValue = 25.0f;
    f32 clipPlaneOffset = 0.0f;
    f32 farClip = 1000.0f;
};

// The first registered kind whose name equals name, or null.
ThingType* findSpeciesByName(const char* name);

// Copies text into a buffer of capacity characters: at most capacity - 1 kept, always terminated;
// null gives an empty text.
void copyThingText(char* out, int capacity, const char* text);
