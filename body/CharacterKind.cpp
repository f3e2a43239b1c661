/*
 * Turns a script table into the settings of one kind of character, then resolves the names in it
 * to resources. Construction only copies values and derives a few from others; nothing is looked
 * up among the resources until load() runs, which finds the body, refills the animation table
 * through loadAnim() and finds the shadow texture. The resource pointers are borrowed from the
 * resource manager, so copying a record shares them. The category query is state of the whole
 * program and must be set before a record is built from a table, since the resulting id is stored
 * once.
 */
#include "body/CharacterKind.h"

#include "body/AnimNameTable.h"
#include "core/RTTI.h"
#include "core/ResourceManager.h"
#include "core/ResourceType.h"
#include "script/LuaRef.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr ResourceTag kBodyTag = makeResourceTag("body");
constexpr ResourceTag kAnimationTag = makeResourceTag("banm");
constexpr ResourceTag kSurfaceTag = makeResourceTag("surf");
constexpr f32 kDegreesToRadians = 3.14159265358979f / 180.0f;

// The category every species names unless its table says otherwise.
constexpr const char* kDefaultCategory = "ai/default";

ZUvoSpecies::CategoryIdFn categoryIdQuery = nullptr;

// The record is entered at start-up.
const fw::RTTI& registeredRecord = ZUvoSpecies::classRecord();

void readText(const LuaRef& table, const char* key, char* out, const char* fallback)
{
    copyThingText(out, ThingType::kNameCapacity, table.getString(key, fallback));
}

} // namespace

// The cosine is computed here because it must match the default strafeAngle of 45 degrees; change
// the two together.
ZUvoSpecies::ZUvoSpecies() : strafeCos(std::cos(45.0f * kDegreesToRadians)) {}

// Delegating first puts the defaults in place, so each field can serve as its own fallback below.
ZUvoSpecies::ZUvoSpecies(const LuaRef& table) : ZUvoSpecies()
{
    readText(table, "name", name, "");
    anchorZ = table.getFloat("anchorZ", anchorZ);
    collisionAspectRatio = table.getFloat("collisionAspectRatio", collisionAspectRatio);
    useSkeletonCollision = table.getBool("useSkeletonCollision", useSkeletonCollision);
    baseCollisionRadius = table.getFloat("baseCollisionRadius", baseCollisionRadius);
    boundRadius = table.getFloat("boundRadius", boundRadius);
    shadowSize = table.getFloat("shadowSize", shadowSize);
    clipPlaneOffset = table.getFloat("clipPlaneOffset", clipPlaneOffset);
    farClip = table.getFloat("farClip", farClip);
    static const char* const lodKeys[4] = {"lodThreshold0", "lodThreshold1", "lodThreshold2",
                                           "lodThreshold3"};
    for (int i = 0; i < 4; ++i)
        lodThreshold[i] = table.getFloat(lodKeys[i], lodThreshold[i]);
    lipsyncMuteFactor = table.getFloat("lipsyncMuteFactor", lipsyncMuteFactor);
    // Falls back to the name, which must therefore be read already.
    readText(table, "resourceName", resourceName, name);
    readText(table, "soundDir", soundDir, "");
    readText(table, "controlType", controlType, "");
    turnSpeed = table.getFloat("turnSpeed", turnSpeed);
    walkSpeed = table.getFloat("walkSpeed", walkSpeed);
    walkAnimSpeed = table.getFloat("walkAnimSpeed", walkAnimSpeed);
    runSpeed = table.getFloat("runSpeed", runSpeed);
    runAnimSpeed = table.getFloat("runAnimSpeed", runAnimSpeed);
    // The fallback follows the run speed just read: with runSpeed 8 and no strafeSpeed key it is
    // 5.2. The default run speed of 10 gives the field's own 6.5.
    strafeSpeed = table.getFloat("strafeSpeed", 0.65f * runSpeed);
    strafeAnimSpeed = table.getFloat("strafeAnimSpeed", strafeAnimSpeed);
    strafeAngle = table.getFloat("strafeAngle", strafeAngle);
    // Recomputed because the angle may have changed; an angle of 60 degrees gives 0.5.
    strafeCos = std::cos(strafeAngle * kDegreesToRadians);
    scale = table.getFloat("scale", scale);
    shadowFadeFar = table.getFloat("shadowFadeFar", shadowFadeFar);
    shadowFadeNear = table.getFloat("shadowFadeNear", shadowFadeNear);
    featureMask = static_cast<s32>(table.getFloat("showFeatures", 0.0f));
    readText(table, "shadowTextureName", shadowTextureName, "");
    const char* aiTable = table.getString("aiTable", kDefaultCategory);
    aiCategory = categoryIdQuery ? categoryIdQuery(aiTable ? aiTable : "") : -1;
    if (table.kindOf("physics") == kLuaKindTable)
        readPhysicsFrameSettings(LuaRef(table, "physics"), physics);
    // This needs the final resourceName: "wolf" gives "characters/wolf/sounds".
    if (!soundDir[0]) {
        char path[kNameCapacity + 32];
        std::snprintf(path, sizeof path, "characters/%s/sounds", resourceName);
        copyThingText(soundDir, kNameCapacity, path);
    }
}

ZUvoSpecies::~ZUvoSpecies() = default;

const fw::RTTI& ZUvoSpecies::classRecord()
{
    static const fw::RTTI record("ZUvoSpecies", nullptr);
    return record;
}

const fw::RTTI& ZUvoSpecies::getClassRecord() const
{
    return classRecord();
}

void ZUvoSpecies::setCategoryIdQuery(CategoryIdFn query)
{
    categoryIdQuery = query;
}

ZUvoSpecies::CategoryIdFn ZUvoSpecies::getCategoryIdQuery()
{
    return categoryIdQuery;
}

void ZUvoSpecies::setResourceName(const char* text)
{
    copyThingText(resourceName, kNameCapacity, text);
}

// Can be called again: the table is reset and each entry looked up anew. A body that is still not
// found after the load attempt leaves the pointer null, which users of the record must check.
void ZUvoSpecies::load()
{
    char path[kNameCapacity + 16];
    std::snprintf(path, sizeof path, "characters/%s", resourceName);
    body = ResourceManager::find(path, kBodyTag);
    if (!body) {
        char file[sizeof path + 8];
        std::snprintf(file, sizeof file, "%s.res", path);
        if (ResourceGroup* group = permanentGroup())
            group->load(file, false, true);
        body = ResourceManager::find(path, kBodyTag);
    }
    anims.assign(kAnimCount, AnimEntry{});
    for (int id = 0; id < kAnimCount; ++id) {
        anims[id].word = 0;
        loadAnim(id);
    }
    shadowTexture = shadowTextureName[0] ? ResourceManager::find(shadowTextureName, kSurfaceTag) : nullptr;
}

void ZUvoSpecies::loadAnim(int id)
{
    if (id < 0 || id >= kAnimCount)
        return;
    // Lets a single entry be loaded before load() has sized the table. It must come before the
    // reference below is taken, because assign can move the entries.
    if (anims.size() != kAnimCount)
        anims.assign(kAnimCount, AnimEntry{});
    const Animation*& entry = anims[id].animation;
    // Cleared first, so an id that no longer resolves ends up null instead of keeping its former
    // clip.
    entry = nullptr;
    const char* animName = AnimNameTable::name(id);
    if (!animName || !animName[0])
        return;
    entry = static_cast<const Animation*>(ResourceManager::find(animName, kAnimationTag));
    if (entry)
        return;
    char path[2 * kNameCapacity + 16];
    std::snprintf(path, sizeof path, "characters/%s/%s", resourceName, animName);
    entry = static_cast<const Animation*>(ResourceManager::find(path, kAnimationTag));
}

void ZUvoSpecies::copyAnims(const ZUvoSpecies& other)
{
    anims = other.anims;
    // Copying from a record that was never loaded gives an empty table; resizing restores the full
    // count with null clips.
    anims.resize(kAnimCount);
}

const Animation* ZUvoSpecies::animation(int id) const
{
    // Checks the actual size, so before load() the answer is null.
    return id >= 0 && id < static_cast<int>(anims.size()) ? anims[id].animation : nullptr;
}
