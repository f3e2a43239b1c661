// The species record: one kind of character, read once from its script table. It names the body
// and animations, where the sounds live, how the character collides and casts its shadow, which
// control drives it, how fast it turns, walks and runs, and its physics frame settings. Every
// character of the kind points to it and only reads it. Main thread only.
#pragma once

#include "core/Types.h"
#include "physics/PhysicsFrame.h"
#include "scene/ThingType.h"

#include <vector>

struct Animation;
class LuaRef;

namespace fw {
class RTTI;
}

class ZUvoSpecies : public ThingType {
public:
    static constexpr int kAnimCount = 169; // one entry per standard animation id

    struct AnimEntry {
        const Animation* animation = nullptr; // a 'banm' resource; not owned
        u32 word = 0;
    };

    // Every field at its default; the name empty.
    ZUvoSpecies();
    // Reads every key of the table once; a missing key keeps its default.
    explicit ZUvoSpecies(const LuaRef& table);
    ZUvoSpecies(const ZUvoSpecies& other) = default;
    ZUvoSpecies& operator=(const ZUvoSpecies& other) = default;
    ~ZUvoSpecies() override;

    // Finds (loading "characters/<resourceName>.res" when needed) the body, fills the animation
    // table and finds the shadow texture.
    virtual void load();
    virtual const char* getResourceName() const { return resourceName; }
    virtual const fw::RTTI& getClassRecord() const;
    // The entry of id: the 'banm' resource of its standard name, else the one under
    // "characters/<resourceName>/<name>"; none for an unnamed or unknown id.
    virtual void loadAnim(int id);
    virtual void copyAnims(const ZUvoSpecies& other);
    virtual const char* getSoundDir() const { return soundDir; }
    virtual const char* getSoundFolderName() const { return "sounds"; }

    static const fw::RTTI& classRecord(); // "ZUvoSpecies", a root class

    // The id of a decision-table category by name, -1 when it is not registered. The game's
    // start-up sets it to the decision-table registry; unset, every name gives -1.
    using CategoryIdFn = s32 (*)(const char* name);
    static void setCategoryIdQuery(CategoryIdFn query);
    static CategoryIdFn getCategoryIdQuery();

    void setResourceName(const char* text); // cut to 79 characters; null: empty

    // The animation of id, or null.
    const Animation* animation(int id) const;

    f32 lodThreshold[4] = {10.0f, 20.0f, 30.0f, 40.0f};
    f32 lipsyncMuteFactor = 1.0f;
    char resourceName[kNameCapacity] = {};
    char soundDir[kNameCapacity] = {};
    char controlType[kNameCapacity] = {};
    f32 turnSpeed = 360.0f; // degrees per second
    f32 walkSpeed = 4.0f;
    f32 walkAnimSpeed = 1.0f;
    f32 runSpeed = 10.0f;
    f32 runAnimSpeed = 1.0f;
    f32 strafeSpeed = 6.5f;
    f32 strafeAnimSpeed = 1.0f;
    f32 strafeAngle = 45.0f; // degrees
    f32 strafeCos;           // the cosine of strafeAngle
    f32 scale = 1.0f;
    f32 shadowFadeFar = 25.0f;
    f32 shadowFadeNear = 5.0f;
    s32 featureMask = 0;
    char shadowTextureName[kNameCapacity] = {};
    const void* body = nullptr;   // a 'body' resource; not owned
    std::vector<AnimEntry> anims; // kAnimCount entries once loaded
    PhysicsFrameSettings physics; // a copy goes to each character's physics frame
    s32 aiCategory = -1;          // the "aiTable" category's id; -1: not registered
    bool doNotUseNavmesh = false; // set by the game's species; not read from the table here
};
