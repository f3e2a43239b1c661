/*
 * Checks how a species is filled from a Lua table, found again by name and given its animations.
 * Every test declares its tables with ScriptTables, turns a global into a ZUvoSpecies through
 * speciesFrom and compares the resulting fields, so the ScriptTables object has to exist before
 * speciesFrom looks the global up. State that outlives a single species is put back at the end of
 * the test that sets it: the category query, the global scheduler and the permanent resource
 * group.
 */
#include "body/CharacterKind.h"

#include "body/AnimNameTable.h"
#include "core/GameSchedulers.h"
#include "core/RTTI.h"
#include "core/ResourceManager.h"
#include "core/ResourceType.h"
#include "core/Scheduler.h"
#include "script/LuaRef.h"
#include "tests/physics/ScriptTables.h"
#include "tests/support/ResourceFiles.h"
#include "tests/support/TempDir.h"
#include "tools/resbuild/BodyWriter.h"

#include <cmath>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace {

ZUvoSpecies speciesFrom(const char* global)
{
    // The species is returned as a temporary, which C++17 builds directly in the caller's
    // variable. No copy or move happens, so the address that findSpeciesByName reports can be
    // compared with that variable.
    return ZUvoSpecies(LuaRef::fromGlobalPath(global));
}

TEST(ZUvoSpecies, ATableWithOnlyANameTakesEveryDefault)
{
    ScriptTables tables(R"(knight = { name = "knight" })");
    const ZUvoSpecies species = speciesFrom("knight");
    EXPECT_STREQ(species.name, "knight");
    EXPECT_STREQ(species.getResourceName(), "knight");
    EXPECT_STREQ(species.getSoundDir(), "characters/knight/sounds");
    EXPECT_STREQ(species.getSoundFolderName(), "sounds");
    EXPECT_STREQ(species.controlType, "");
    EXPECT_EQ(species.turnSpeed, 360.0f);
    EXPECT_EQ(species.walkSpeed, 4.0f);
    EXPECT_EQ(species.runSpeed, 10.0f);
    // Derived from the run speed at a ratio of 0.65: the default 10 gives 6.5 here, and a run
    // speed of 20 gives 13 in KeysOverrideTheirDefaults.
    EXPECT_FLOAT_EQ(species.strafeSpeed, 6.5f);
    EXPECT_EQ(species.strafeAngle, 45.0f);
    // The cosine of the 45 degree strafe angle, about 0.7071. It is computed, hence the tolerance.
    EXPECT_NEAR(species.strafeCos, std::sqrt(0.5f), 1e-6f);
    EXPECT_EQ(species.farClip, 1000.0f);
    EXPECT_EQ(species.nearValue, 5.0f);
    EXPECT_EQ(species.farValue, 25.0f);
    EXPECT_EQ(species.lodThreshold[3], 40.0f);
    EXPECT_EQ(species.shadowFadeFar, 25.0f);
    EXPECT_EQ(species.shadowFadeNear, 5.0f);
    EXPECT_EQ(species.baseCollisionRadius, 0.5f);
    EXPECT_EQ(species.physics.mass, 100.0f);
    EXPECT_STREQ(species.physics.groundMarkerName.c_str(), "m_ground");
    EXPECT_EQ(species.aiCategory, -1) << "no category query";
}

TEST(ZUvoSpecies, TheCategoryIdComesFromTheQueryWithADefaultName)
{
    // The query belongs to the class, not to one species. It has to be installed before the tables
    // are read, and cleared afterwards because the defaults test expects -1 when there is no
    // query.
    ZUvoSpecies::setCategoryIdQuery([](const char* name) -> s32 {
        return std::string(name) == "ai/default" ? 3 : std::string(name) == "ai/guard" ? 7 : -1;
    });
    // Table a has no aiTable, so the query receives "ai/default" and answers 3. Table c names a
    // category the query does not know, and its -1 is stored unchanged.
    ScriptTables tables("a = { name = 'a' }; b = { name = 'b', aiTable = 'ai/guard' };"
                        "c = { name = 'c', aiTable = 'ai/none' }");
    EXPECT_EQ(speciesFrom("a").aiCategory, 3);
    EXPECT_EQ(speciesFrom("b").aiCategory, 7);
    EXPECT_EQ(speciesFrom("c").aiCategory, -1);
    ZUvoSpecies::setCategoryIdQuery(nullptr);
}

TEST(ZUvoSpecies, KeysOverrideTheirDefaults)
{
    struct Case {
        const char* table;
        const char* what;
        // Reads one field as a float, so that bool, integer and float fields can share the
        // expected column. The lambdas below capture nothing and therefore convert to this plain
        // pointer.
        float (*read)(const ZUvoSpecies&);
        float expected;
    };
    const Case cases[] = {
        {"{ name = 'a', runSpeed = 20 }", "strafe follows the run speed",
         [](const ZUvoSpecies& s) { return s.strafeSpeed; }, 13.0f},
        {"{ name = 'a', runSpeed = 20, strafeSpeed = 3 }", "strafe given",
         [](const ZUvoSpecies& s) { return s.strafeSpeed; }, 3.0f},
        {"{ name = 'a', strafeAngle = 60 }", "strafe cosine",
         [](const ZUvoSpecies& s) { return s.strafeCos; }, 0.5f},
        {"{ name = 'a', showFeatures = 6.9 }", "feature mask truncated",
         [](const ZUvoSpecies& s) { return float(s.featureMask); }, 6.0f},
        {"{ name = 'a', lodThreshold2 = 7 }", "one threshold",
         [](const ZUvoSpecies& s) { return s.lodThreshold[2]; }, 7.0f},
        {"{ name = 'a', physics = { mass = 80 } }", "physics sub-table",
         [](const ZUvoSpecies& s) { return s.physics.mass; }, 80.0f},
        {"{ name = 'a', physics = 5 }", "physics not a table",
         [](const ZUvoSpecies& s) { return s.physics.mass; }, 100.0f},
        {"{ name = 'a', useSkeletonCollision = true }", "bool key",
         [](const ZUvoSpecies& s) { return float(s.useSkeletonCollision); }, 1.0f},
    };
    for (const Case& c : cases) {
        // Each case rebinds the global t in its own ScriptTables, so a key set by one case cannot
        // show up in the next.
        ScriptTables tables((std::string("t = ") + c.table).c_str());
        EXPECT_NEAR(c.read(speciesFrom("t")), c.expected, 1e-5f) << c.what;
    }
}

TEST(ZUvoSpecies, TextsKeep79CharactersAndTheSoundFolderFollowsTheResourceName)
{
    // Longer than the text fields hold: of 100 characters the first 79 survive. With no
    // resourceName key the resource name falls back to the name and is cut to the same length.
    const std::string longName(100, 'x');
    ScriptTables tables(("long = { name = '" + longName +
                         "' }\n"
                         "named = { name = 'imp', resourceName = 'goblin', controlType = 'CombatControl' }\n"
                         "voiced = { name = 'imp', soundDir = 'voices/imp' }")
                            .c_str());
    const ZUvoSpecies longOne = speciesFrom("long");
    EXPECT_EQ(std::string(longOne.name), longName.substr(0, 79));
    EXPECT_EQ(std::string(longOne.resourceName), longName.substr(0, 79));

    const ZUvoSpecies named = speciesFrom("named");
    EXPECT_STREQ(named.getResourceName(), "goblin");
    // The default sound folder is built from the resource name, not from the name: goblin,
    // although the species is called imp. A soundDir key replaces the whole path.
    EXPECT_STREQ(named.getSoundDir(), "characters/goblin/sounds");
    EXPECT_STREQ(named.controlType, "CombatControl");
    EXPECT_STREQ(speciesFrom("voiced").getSoundDir(), "voices/imp");
}

TEST(ZUvoSpecies, EverySpeciesIsFoundByNameWhileItLives)
{
    ScriptTables tables("a = { name = 'wolf' }");
    {
        // The inner block ends the species' life before the last check, which expects the name to
        // be gone from the lookup.
        const ZUvoSpecies wolf = speciesFrom("a");
        EXPECT_EQ(findSpeciesByName("wolf"), &wolf);
        EXPECT_STREQ(wolf.getClassRecord().name, "ZUvoSpecies");
        EXPECT_EQ(wolf.getClassRecord().baseName, nullptr);
        EXPECT_EQ(fw::RTTI::findByName("ZUvoSpecies"), &ZUvoSpecies::classRecord());
    }
    EXPECT_EQ(findSpeciesByName("wolf"), nullptr);
}

TEST(ZUvoSpecies, LoadingWithoutResourcesLeavesEveryEntryEmpty)
{
    ScriptTables tables("a = { name = 'nobody' }");
    ZUvoSpecies species = speciesFrom("a");
    species.load();
    EXPECT_EQ(species.body, nullptr);
    ASSERT_EQ(species.anims.size(), size_t(ZUvoSpecies::kAnimCount));
    for (int id = 0; id < ZUvoSpecies::kAnimCount; ++id)
        EXPECT_EQ(species.animation(id), nullptr) << id;
    // One past the last id is answered with null instead of reading beyond the array.
    EXPECT_EQ(species.animation(ZUvoSpecies::kAnimCount), nullptr);

    ZUvoSpecies copy;
    // The target starts with no table and no load, so the entry count it ends up with comes from
    // the copy.
    copy.copyAnims(species);
    EXPECT_EQ(copy.anims.size(), size_t(ZUvoSpecies::kAnimCount));
}

TEST(ZUvoSpecies, LoadingReadsTheCharactersFileAndPrefersSharedAnimations)
{
    TempDir dir;
    Scheduler clock;
    // Points at a local, so it must be cleared before the test returns.
    gameScheduler = &clock;
    const ResourceTag animTag = makeResourceTag("banm");
    resbuild::AnimationDescription clip;
    clip.length = 0.5f;
    resbuild::ResourceFileWriter writer;
    // Idle exists both under its bare name and under the character's folder, while walk exists
    // under the folder alone. That tells the preferred name from the fallback.
    for (const char* name : {"idle", "characters/knight/idle", "characters/knight/walk"})
        writer.add(name, animTag, resbuild::writeAnimation(clip));
    std::filesystem::create_directories("characters");
    writeResourceFile("characters/knight.res", writer);
    ResourceGroup* group = createResourceGroup(1 << 20, 8);
    setPermanentGroup(group);

    ScriptTables tables("a = { name = 'knight' }");
    ZUvoSpecies species = speciesFrom("a");
    species.load();
    const void* shared = ResourceManager::find("idle", animTag);
    ASSERT_NE(shared, nullptr) << "the character's file is loaded when its body is missing";
    EXPECT_EQ(species.animation(1), shared) << "the bare name comes first";
    EXPECT_EQ(species.animation(2), ResourceManager::find("characters/knight/walk", animTag));
    EXPECT_EQ(species.animation(3), nullptr) << "no run clip";
    // The file holds clips and no body, so loading it cannot fill this in.
    EXPECT_EQ(species.body, nullptr);

    // The group stops being the permanent one before it is unloaded and destroyed, so the global
    // never refers to a dead group.
    setPermanentGroup(nullptr);
    group->unloadAll();
    destroyResourceGroup(group);
    gameScheduler = nullptr;
}

} // namespace
