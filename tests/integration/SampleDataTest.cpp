// The sample data set as the build makes it: every manifest under data/sample builds with
// resbuild's manifest reader and loads through the resource loader with the game's load hooks
// (level record, node graph, font, texture, shader and script checks), the resources the start-up
// and the level flow ask for are there by name, and the scripts compile and do what the level
// needs.
#include "ai/navigation/LevelNavMesh.h"
#include "ai/navigation/NavMesh.h"
#include "audio/MusicStreams.h"
#include "audio/SoundDefinition.h"
#include "body/AnimNameTable.h"
#include "body/AnimTrack.h"
#include "body/BodyResource.h"
#include "combat/CharacterComboSet.h"
#include "combat/CharacterData.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatDataLoading.h"
#include "combat/CombatGlobals.h"
#include "combat/CombatKind.h"
#include "core/NameTable.h"
#include "core/ResourceFile.h"
#include "core/ResourceManager.h"
#include "core/Scheduler.h"
#include "gameobject/GameObjTempl.h"
#include "gameobject/LevelObjects.h"
#include "gameobject/Props.h"
#include "physics/NavPhysicsFrame.h"
#include "physics/PhysicsWorld.h"
#include "render/text/Font.h"
#include "scene/NodeGraph.h"
#include "scene/NodeGraphResource.h"
#include "scene/NodeType.h"
#include "scene/draw/LevelRecord.h"
#include "script/LevelScriptManager.h"
#include "script/ScriptHost.h"
#include "script/ScriptResource.h"
#include "script/ScriptState.h"
#include "script/ScriptTask.h"
#include "script/commands/ScriptCommands.h"
#include "tools/resbuild/Manifest.h"

#include "tests/script/ScriptFixture.h"
#include "tests/support/ResourceFiles.h"
#include "tests/support/Scripts.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* const kSampleFolder = BROLKHAVEN_SAMPLE_DATA;
const char* const kManifestSuffix = ".res.lua";
const char* const kLevel = "levels/sample";

// The ".res" files the sample's manifests make, relative to the data folder, in name order.
std::vector<std::string> sampleFiles()
{
    std::vector<std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(kSampleFolder)) {
        const std::string path = fs::relative(entry.path(), kSampleFolder).generic_string();
        const std::string suffix = kManifestSuffix;
        if (entry.is_regular_file() && path.size() > suffix.size() &&
            path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
            files.push_back(path.substr(0, path.size() - 4)); // without ".lua"
    }
    std::sort(files.begin(), files.end());
    return files;
}

struct LuaState {
    std::unique_ptr<lua_State, void (*)(lua_State*)> state{luaL_newstate(), lua_close};
    lua_State* get() const { return state.get(); }
};

// The size of each level record as its file loads: the checks are run again on exactly that.
class LevelSizes : public ResourceLoadHook {
public:
    LevelSizes() : ResourceLoadHook(makeResourceTag("levl")) {}
    void onLoad(void* data, u32 size) override { sizes.emplace_back(data, size); }
    std::vector<std::pair<const void*, u32>> sizes;
};

// The sample built into a fresh folder and loaded into one resource group.
class SampleData : public testing::Test {
protected:
    void SetUp() override
    {
        files = sampleFiles();
        group = createResourceGroup(16u << 20, 64);
        for (const std::string& file : files) {
            resbuild::ResourceFileWriter writer;
            std::string error;
            const std::string manifest = std::string(kSampleFolder) + "/" + file + ".lua";
            ASSERT_TRUE(resbuild::readManifest(manifest, writer, error)) << error;
            if (fs::path(file).has_parent_path())
                fs::create_directories(fs::path(file).parent_path());
            writeResourceFile(file, writer);
            loaded.push_back(group->load(file.c_str(), false, true));
        }
    }
    void TearDown() override { destroyResourceGroup(group); }

    // Every resource of the loaded files whose type is tag, by name.
    std::vector<std::pair<std::string, const void*>> resourcesOf(ResourceTag tag) const
    {
        std::vector<std::pair<std::string, const void*>> found;
        for (const ResourceFile* file : loaded) {
            const NameTable* directory = file ? file->directory() : nullptr;
            if (!directory)
                continue;
            const auto* entries = reinterpret_cast<const ResourceDirectoryEntry*>(directory->entries());
            for (u32 i = 0; i < directory->count; ++i)
                if (entries[i].tag == tag)
                    found.emplace_back(entries[i].name.get(), entries[i].data.get());
        }
        return found;
    }

    // The sample level's record as its file loaded, with its size; null (and 0) when it did not.
    std::pair<const void*, u32> sampleLevelRecord() const
    {
        const void* record = ResourceManager::find(kLevel, makeResourceTag("levl"));
        for (const auto& loadedRecord : levelSizes.sizes)
            if (record && loadedRecord.first == record)
                return loadedRecord;
        return {nullptr, 0};
    }

    // The sample level record's navigation mesh, built into `mesh`.
    testing::AssertionResult buildLevelMesh(NavMesh& mesh) const
    {
        const auto [record, recordSize] = sampleLevelRecord();
        if (!record)
            return testing::AssertionFailure() << "the sample level's record did not load";
        const u8* block = nullptr;
        std::size_t size = 0;
        if (!findLevelNavMeshBlock(record, recordSize, block, size))
            return testing::AssertionFailure() << "the level record names no navigation block";
        if (!mesh.build(block, size))
            return testing::AssertionFailure() << "the level's navigation block is refused";
        return testing::AssertionSuccess();
    }

    TempDir dir;
    LevelSizes levelSizes;
    std::vector<std::string> files;
    std::vector<ResourceFile*> loaded;
    ResourceGroup* group = nullptr;
};

TEST_F(SampleData, EveryManifestBuildsAndItsFileLoads)
{
    for (const char* expected : {"fx.res", "interface.res", "levels/sample.res", "loc/eng/levels/legal.res",
                                 "loc/eng/levels/sample.res", "lua.res", "system.res"})
        EXPECT_NE(std::find(files.begin(), files.end(), expected), files.end()) << expected;
    ASSERT_EQ(loaded.size(), files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        ASSERT_NE(loaded[i], nullptr) << files[i];
        EXPECT_EQ(loaded[i]->state(), RESOURCE_FILE_LOADED) << files[i];
    }
}

struct NamedResource {
    const char* name;
    const char* tag;
};

// What the start-up, the legal screen and the level flow look up by name.
const NamedResource kAskedFor[] = {
    {"interface/Plain Regular28", "font"},
    {"lua/init", "lua!"},
    {"loc/eng/textures/legal_0.tif", "surf"},
    {"interface/loading.tif", "surf"},
    {"levels/sample", "levl"},
    {"levels/sample/levelscript", "lua!"},
    {"levels/sample/graph", "node"},
    {"levels/sample/textures/flagstones", "surf"},
    {"levels/sample/shaders/flagstones", "gshd"},
    {"fx/fx_lantern", "node"},
    {"sounds/fx_lantern", "wave"},
    // The effects the hall's chain and the gate's blade play.
    {"fx/fx_chain", "node"},
    {"fx/fx_blade", "node"},
    {"props/banner/body", "body"},
    {"props/banner/sway", "banm"},
    // The walker's greeting, which the level's localised file holds.
    {"loc/eng/sounds/walker_hello", "wave"},
};

// The start-up's species' bodies and the clips their characters play, by resource name.
const NamedResource kCharacterResources[] = {
    {"characters/sample_hero", "body"},
    {"characters/sample_hero/idle", "banm"},
    {"characters/sample_hero/walk", "banm"},
    {"characters/sample_hero/run", "banm"},
    {"characters/sample_walker", "body"},
    {"characters/sample_walker/idle", "banm"},
    {"characters/sample_walker/walk", "banm"},
    // The walker's fighting control stands it with "bp_idle" and moves it with "bp_run".
    {"characters/sample_walker/bp_idle", "banm"},
    {"characters/sample_walker/bp_run", "banm"},
};

// The clips a fighting control plays, which both fighters' bodies have: idle and fidget, gaits,
// jumps and falls, skids, the backdash, the guard, the recoils, down, up and death.
const char* const kFighterClips[] = {
    "bp_idle",
    "fidget_01",
    "bp_walk",
    "bp_run",
    "bp_jump_up",
    "bp_jump_down",
    "bp_jump_land",
    "fall_up",
    "fall_down",
    "bp_skid",
    "bp_skid_left",
    "bp_skid_right",
    "backdash",
    "bp_block",
    "bp_recoil_01",
    "bp_recoil_02",
    "bp_recoil_01_stun",
    "knockdown_1",
    "voluntary_getup_anim_1",
    "death",
};

TEST_F(SampleData, TheResourcesTheGameAsksForAreThere)
{
    for (const NamedResource& resource : kAskedFor)
        EXPECT_NE(ResourceManager::find(resource.name, makeResourceTag(resource.tag)), nullptr)
            << resource.name;
    for (const NamedResource& resource : kCharacterResources)
        EXPECT_NE(ResourceManager::find(resource.name, makeResourceTag(resource.tag)), nullptr)
            << resource.name;
    EXPECT_NE(Font::getDefault(), nullptr) << "the default font";
}

// The walker's body has the jaw its spoken lines open and close: the bone "head_jaw", under its head.
TEST_F(SampleData, TheWalkersBodyHasAJawUnderItsHead)
{
    const auto* body = static_cast<const BodyResource*>(
        ResourceManager::find("characters/sample_walker", makeResourceTag("body")));
    ASSERT_NE(body, nullptr);
    const int jaw = body->findBoneIndex("head_jaw");
    ASSERT_GE(jaw, 0);
    ASSERT_GE(body->bone(jaw).parent, 0);
    EXPECT_STREQ(body->boneName(body->bone(jaw).parent), "head");
}

// The walker's greeting carries the lip data its jaw follows over its whole length: loud in the
// middle of each of its three notes and silent in the middle of the two rests between them (notes
// and rests of 0.3, 0.15, 0.3, 0.15 and 0.45 s).
TEST_F(SampleData, TheWalkersGreetingOpensTheJawOnItsNotesAndClosesItInItsRests)
{
    const auto* line = static_cast<const SoundDefinition*>(
        ResourceManager::find("loc/eng/sounds/walker_hello", makeResourceTag("wave")));
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(line->hasLipData());
    EXPECT_NEAR(line->lipDuration, 1.35f, 0.05f);
    const s32 peak = s32(line->lipPeak);
    for (const f32 note : {0.15f, 0.6f, 1.125f})
        EXPECT_GT(line->lipValueAt(note), peak / 2) << "a note at " << note << " s";
    for (const f32 rest : {0.375f, 0.825f})
        EXPECT_LT(line->lipValueAt(rest), peak / 10) << "a rest at " << rest << " s";
}

// The value of a body's marker in a clip at time t.
f32 markerValueAt(const BodyResource& body, int marker, const Animation& clip, f32 t)
{
    f32 sample[kPoseComponents] = {};
    Animation::sampleMarker(&body.marker(marker), &clip, t, sample, 0, kPoseComponents);
    return sample[POSE_WEIGHT];
}

// Where a marker's value stands at 0.5 or more (a fighter's hit window), sampled `samples` + 1
// times over the clip: each window's first and last time above, in order.
struct MarkerWindow {
    f32 rise = -1.0f;
    f32 fall = -1.0f; // the first sample below again; -1 while the window is still open
};

std::vector<MarkerWindow> markerWindows(const BodyResource& body, int marker, const Animation& clip,
                                        int samples)
{
    std::vector<MarkerWindow> windows;
    bool open = false;
    for (int i = 0; i <= samples; ++i) {
        const f32 t = clip.length * f32(i) / f32(samples);
        const bool now = markerValueAt(body, marker, clip, t) >= 0.5f;
        if (now && !open)
            windows.push_back({t, -1.0f});
        else if (!now && open)
            windows.back().fall = t;
        open = now;
    }
    return windows;
}

// The ice dragon's body: a bone for each of the ten collision parts its control keeps on the
// body, the jaw its breath comes from under its head, the attack marker, and a ragdoll, whose
// bodies the parts are.
TEST_F(SampleData, TheIceDragonsBodyHasABoneForEachCollisionPart)
{
    const auto* body = static_cast<const BodyResource*>(
        ResourceManager::find("characters/icedragon", makeResourceTag("body")));
    ASSERT_NE(body, nullptr);
    for (const char* part :
         {"root", "L_knee", "R_knee", "neck", "head", "L_wrist", "R_wrist", "L_wing", "R_wing", "tail"})
        EXPECT_GE(body->findBoneIndex(part), 0) << part;
    const int jaw = body->findBoneIndex("head_jaw");
    ASSERT_GE(jaw, 0);
    EXPECT_STREQ(body->boneName(body->bone(jaw).parent), "head");
    EXPECT_GE(body->findMarkerIndex("m_attack"), 0);
    EXPECT_FALSE(body->ragdollPackfile.isNone()) << "a ragdoll";
    for (const char* clip : {"bp_idle", "turn_left", "turn_right", "attack_swipe", "attack_doubleswipe",
                             "roar", "bp_recoil_01", "bp_recoil_02", "attack_wingblast", "defeat_roar"}) {
        EXPECT_NE(AnimNameTable::find(clip), 0) << clip;
        const std::string name = std::string("characters/icedragon/") + clip;
        const auto* animation =
            static_cast<const Animation*>(ResourceManager::find(name.c_str(), makeResourceTag("banm")));
        ASSERT_NE(animation, nullptr) << name;
        EXPECT_GT(animation->length, 0.0f) << name;
    }
}

// The dragon's attack marker opens its hit window (a value of 0.5 or more, which the dragon's
// control reads) once in a swipe and in a wing blast and twice in a double swipe, never at a
// clip's start or end, and stays shut through the clips that strike nothing.
TEST_F(SampleData, TheIceDragonsSwipesOpenTheirHitWindowsMidSwing)
{
    const auto* body = static_cast<const BodyResource*>(
        ResourceManager::find("characters/icedragon", makeResourceTag("body")));
    ASSERT_NE(body, nullptr);
    const int marker = body->findMarkerIndex("m_attack");
    ASSERT_GE(marker, 0);
    const std::pair<const char*, int> kWindows[] = {
        {"attack_swipe", 1}, {"attack_doubleswipe", 2}, {"attack_wingblast", 1}, {"bp_idle", 0},
        {"roar", 0},         {"turn_left", 0}};
    for (const auto& [clipName, windows] : kWindows) {
        const std::string name = std::string("characters/icedragon/") + clipName;
        const auto* clip =
            static_cast<const Animation*>(ResourceManager::find(name.c_str(), makeResourceTag("banm")));
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_LT(markerValueAt(*body, marker, *clip, 0.0f), 0.5f) << name;
        EXPECT_LT(markerValueAt(*body, marker, *clip, clip->length), 0.5f) << name;
        EXPECT_EQ(markerWindows(*body, marker, *clip, 240).size(), std::size_t(windows)) << name;
    }
}

// Each fighter's body has every clip of its control under the name its species looks the
// standard animation up by, and each of those names is one of the standard animations.
TEST_F(SampleData, BothFightersHaveTheClipsTheirControlPlays)
{
    EXPECT_NE(ResourceManager::find("characters/practice_goblin", makeResourceTag("body")), nullptr);
    for (const char* character : {"sample_hero", "practice_goblin"})
        for (const char* clip : kFighterClips) {
            EXPECT_NE(AnimNameTable::find(clip), 0) << clip;
            const std::string name = std::string("characters/") + character + "/" + clip;
            const auto* animation =
                static_cast<const Animation*>(ResourceManager::find(name.c_str(), makeResourceTag("banm")));
            ASSERT_NE(animation, nullptr) << name;
            EXPECT_GT(animation->length, 0.0f) << name;
        }
}

// The developer menu's lists name what the sample holds: each 'levl' entry of "levellist" a
// level of the sample or the puppet show under "movies/scenes/"; each 'body' entry of "animlist"
// a body, the file it lies in, and as its 'banm' records every clip of that file, by name.
TEST_F(SampleData, TheMenusListsNameTheSamplesLevelsBodiesAndClips)
{
    const void* levels = ResourceManager::find("levellist", makeResourceTag("minf"));
    ASSERT_NE(levels, nullptr);
    std::vector<std::string> choices;
    for (const NameTableEntry* entry = NameTable::nextOfType(levels, nullptr, makeResourceTag("levl")); entry;
         entry = NameTable::nextOfType(levels, entry, makeResourceTag("levl")))
        choices.push_back(entry->name.get());
    EXPECT_EQ(choices, (std::vector<std::string>{"levels/sample", "levels/sample_arena", "movies/scenes/sample"}));
    for (const std::string& choice : choices)
        if (choice.rfind("movies/scenes/", 0) != 0)
            EXPECT_NE(ResourceManager::find(choice.c_str(), makeResourceTag("levl")), nullptr) << choice;

    const void* bodies = ResourceManager::find("animlist", makeResourceTag("minf"));
    ASSERT_NE(bodies, nullptr);
    std::vector<std::string> listed;
    for (const NameTableEntry* entry = NameTable::nextOfType(bodies, nullptr, makeResourceTag("body")); entry;
         entry = NameTable::nextOfType(bodies, entry, makeResourceTag("body"))) {
        const std::string name = entry->name.get();
        listed.push_back(name);
        EXPECT_EQ(NameTable::findAfterHeader(bodies, name.c_str()), entry) << name << ": found by the search";
        EXPECT_NE(ResourceManager::find(name.c_str(), makeResourceTag("body")), nullptr) << name;
        // Word 1 leads to the body's block: a reference to its file's name, then its records.
        const auto* block = reinterpret_cast<const RelPtr<const u8>*>(&entry->word1)->get();
        ASSERT_NE(block, nullptr) << name;
        const char* file = reinterpret_cast<const RelPtr<const char>*>(block)->get();
        ASSERT_NE(file, nullptr) << name;
        EXPECT_EQ(std::string(file), name + ".res");
        const u32 count = *reinterpret_cast<const u32*>(block + 4);
        const auto* slots = reinterpret_cast<const RelPtr<const RelPtr<const u8>>*>(block + 8)->get();
        std::vector<std::string> records;
        for (u32 i = 0; i < count; ++i) {
            const u8* record = slots[i].get();
            ASSERT_NE(record, nullptr) << name;
            EXPECT_EQ(*reinterpret_cast<const u32*>(record + 8), makeResourceTag("banm")) << name;
            records.push_back(reinterpret_cast<const RelPtr<const char>*>(record)->get());
            EXPECT_EQ(PointerTable::findByName(block, records.back().c_str()), record) << records.back();
        }
        std::vector<std::string> clips;
        for (const auto& [clip, data] : resourcesOf(makeResourceTag("banm")))
            if (clip.rfind(name + "/", 0) == 0)
                clips.push_back(clip);
        std::sort(records.begin(), records.end());
        std::sort(clips.begin(), clips.end());
        EXPECT_EQ(records, clips) << name;
    }
    EXPECT_EQ(listed, (std::vector<std::string>{"characters/icedragon", "characters/practice_goblin",
                                                "characters/sample_hero", "characters/sample_walker"}));
}

// The hero's three punches and the goblins' swipe: the attack marker's value is 0 as each swing
// starts and ends, and rises through 0.5 once, in the middle of the swing, where the blow lands.
TEST_F(SampleData, TheFightersBlowsRaiseTheAttackMarkerMidSwing)
{
    const NamedResource kBlows[] = {{"sample_hero", "attack_1"},
                                    {"sample_hero", "attack_2"},
                                    {"sample_hero", "attack_3"},
                                    {"practice_goblin", "attack_1"}};
    for (const auto& [character, punch] : kBlows) {
        const std::string bodyName = std::string("characters/") + character;
        const auto* body = static_cast<const BodyResource*>(
            ResourceManager::find(bodyName.c_str(), makeResourceTag("body")));
        ASSERT_NE(body, nullptr) << bodyName;
        const int marker = body->findMarkerIndex("m_attack");
        ASSERT_GE(marker, 0) << bodyName;
        const std::string name = bodyName + "/" + punch;
        const auto* clip =
            static_cast<const Animation*>(ResourceManager::find(name.c_str(), makeResourceTag("banm")));
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_LT(markerValueAt(*body, marker, *clip, 0.0f), 0.5f) << name;
        EXPECT_LT(markerValueAt(*body, marker, *clip, clip->length), 0.5f) << name;
        // Sampled every 1/120 s: one window, rising before the middle and falling after it.
        const std::vector<MarkerWindow> windows = markerWindows(*body, marker, *clip, 120);
        ASSERT_EQ(windows.size(), 1u) << name;
        EXPECT_GT(windows[0].rise, 0.05f) << name;
        EXPECT_LT(windows[0].rise, 0.5f * clip->length) << name;
        EXPECT_GT(windows[0].fall, 0.4f * clip->length) << name;
        EXPECT_LT(windows[0].fall, clip->length) << name;
    }
}

TEST_F(SampleData, TheLevelRecordPassesItsChecksAndNamesItsGraph)
{
    // The sample level, the ice dragon's arena, the front end's level and the three castle-smash
    // fields.
    const auto levels = resourcesOf(makeResourceTag("levl"));
    ASSERT_EQ(levels.size(), 6u);
    ASSERT_EQ(levelSizes.sizes.size(), 6u);
    const auto [loaded, size] = sampleLevelRecord();
    ASSERT_NE(loaded, nullptr);
    const auto& record = *static_cast<const LevelRecord*>(loaded);
    ASSERT_EQ(zym::checkLevelCells(&record, size), nullptr);
    ASSERT_EQ(checkLevelRecord(&record, size), nullptr);

    EXPECT_EQ(record.definition()->cellCount, 4u) << "three rooms and the sky";
    EXPECT_EQ(record.definition()->portalCount, 2u);
    EXPECT_EQ(record.skyCellId, 3);
    EXPECT_GE(record.levelMeshCount, 3);
    ASSERT_NE(record.levelGraphName(), nullptr);
    EXPECT_STREQ(record.levelGraphName(), "levels/sample/graph");

    const void* graph = ResourceManager::find(record.levelGraphName(), makeResourceTag("node"));
    ASSERT_NE(graph, nullptr);
    // The level's graph, the lanterns', the chain's, the blade's, the door's and the lever's effects
    // of fx.res, its crate, coin and fairy-dust mote with the crate's and the mote's flashes, its
    // three effects of the fight (the hit's flash, the powered hit's and the block's sparks),
    // interface.res's three text box frame parts, the arena's graph and the front end level's; and
    // each castle-smash field's graph with the match's 37 effects: three castles' bricks, towers
    // and target towers, the prison and fire castles' pillars and lintels, the footing, the doors,
    // two weapons, eight kinds of ammunition, seven balloons and five flashes.
    constexpr u32 kFieldGraphs = 1 + 37;
    const auto graphs = resourcesOf(makeResourceTag("node"));
    ASSERT_EQ(graphs.size(), 19u + 3u * kFieldGraphs);
    const auto level =
        std::find_if(graphs.begin(), graphs.end(), [&](const auto& g) { return g.second == graph; });
    EXPECT_NE(level, graphs.end());
    // The graph places the camera, the light and the start spot the level flow spawns the player
    // at (without one the player counts as dead and the screen stays dark).
    const auto& resource = *static_cast<const NodeGraphResource*>(graph);
    std::vector<std::string> nodes;
    for (u32 i = 0; i < resource.nodeCount; ++i) {
        const NodeDefinition& node = *resource.nodes.get()[i].get();
        const char* type = node.typeName();
        nodes.push_back(std::string(type ? type : "") + " " + node.name.get());
    }
    // A node named "navmesh" tells the game that the level has a navigation mesh.
    for (const char* node :
         {"camera camera", "light lamp", "locator startspot", "body banner", "transform navmesh"})
        EXPECT_NE(std::find(nodes.begin(), nodes.end(), node), nodes.end()) << node;

    // Node values hold angles in radians: a field of view written in degrees turns the view over.
    const NodeAttributeDef* fov = NodeTypeDescriptor::find("camera")->findAttributeByName("fov");
    ASSERT_NE(fov, nullptr);
    const auto camera = std::find(nodes.begin(), nodes.end(), "camera camera") - nodes.begin();
    ASSERT_LT(u32(camera), resource.nodeCount);
    const u32 bits = resource.nodes.get()[camera].get()->initialValues.get()[fov->index];
    f32 radians = 0.0f;
    std::memcpy(&radians, &bits, sizeof radians);
    EXPECT_GT(radians, 0.1f);
    EXPECT_LT(radians, 3.0f);
}

struct SolidRay {
    const char* what;
    Vec3 from;
    Vec3 to;
    bool hits;
    Vec3 point; // where it hits
};

// Rays through the level's physics, against the geometry the level draws.
const SolidRay kSolidRays[] = {
    {"down from the start spot to the gate's floor", {0, -8, 3}, {0, -8, -3}, true, {0, -8, 0}},
    {"down to the hall's floor", {1, 8, 3}, {1, 8, -3}, true, {1, 8, 0}},
    {"down to the top of the yard's mound", {0, 18, 3}, {0, 18, -3}, true, {0, 18, 1}},
    {"down to the red block in the gate",
     {-3.25f, -5.25f, 3},
     {-3.25f, -5.25f, -3},
     true,
     {-3.25f, -5.25f, 1.5f}},
    {"across the gate to its side wall", {0, -8, 1}, {-10, -8, 1}, true, {-4.9f, -8, 1}},
    {"into the hall's pillar", {0, 5.4f, 1}, {-4, 5.4f, 1}, true, {-2, 5.4f, 1}},
    {"beside the doorway into its wall", {3, -1, 1}, {3, 1, 1}, true, {3, -0.1f, 1}},
    {"through the doorway", {0, -1, 1}, {0, 1, 1}, false, {}},
    {"up the gate into the open sky", {0, -8, 1}, {0, -8, 20}, false, {}},
};

TEST_F(SampleData, TheLevelGraphHoldsTheSolidsOfWhatTheLevelDraws)
{
    auto* graph = static_cast<NodeGraphResource*>(
        ResourceManager::find("levels/sample/graph", makeResourceTag("node")));
    ASSERT_NE(graph, nullptr);
    ASSERT_NE(graph->physicsSection.get(), nullptr);
    PhysicsWorld physics;
    NodeGraph level(nullptr, 0); // its nodes are not needed: no body binds to one
    auto* record = reinterpret_cast<PhysicsPackfileResource*>(const_cast<u8*>(graph->physicsSection.get()));
    ASSERT_NE(physics.addNodeGraphSystem(level, record), nullptr);
    for (const SolidRay& ray : kSolidRays) {
        RayHit hit{};
        const bool hits = physics.castRay(ray.from, ray.to, kRayBodiesAndPhantoms, nullptr, hit);
        EXPECT_EQ(hits, ray.hits) << ray.what;
        if (!hits || !ray.hits)
            continue;
        EXPECT_NEAR(hit.point.x, ray.point.x, 0.02f) << ray.what;
        EXPECT_NEAR(hit.point.y, ray.point.y, 0.02f) << ray.what;
        EXPECT_NEAR(hit.point.z, ray.point.z, 0.02f) << ray.what;
    }
    physics.removeBodies(level);
}

struct NavPoint {
    const char* what;
    Vec3 at; // on the floor
    bool onMesh;
};

// Places on the level's floors: where walkers go, and where solids stand in their way (a walker's
// radius about them included).
const NavPoint kNavPoints[] = {
    {"the walker's corner of the gate", {-4.4f, -8.5f, 0}, true},
    {"the yard's marker 3", {-0.6f, 14.5f, 0}, true},
    {"the gate's doorway", {0, 0, 0}, true},
    {"between the hall's pillars", {0, 5.4f, 0}, true},
    {"the far doorway", {1.2f, 12, 0}, true},
    {"the top of the yard's mound", {0, 18, 1}, true},
    {"the yard's marker 7, the sentry's first", {4.2f, 16.8f, 0}, true},
    {"the yard's marker 8, the sentry's second", {4.2f, 20.5f, 0}, true},
    {"the red block", {-3.25f, -5.25f, 0}, false},
    {"beside the red block", {-2.2f, -5.25f, 0}, false},
    {"the yellow block", {3.25f, -2.25f, 0}, false},
    {"a hall pillar", {-2.4f, 5.4f, 0}, false},
    {"the lift's deck", {-1.8f, 1.2f, 0}, false},
    {"the doorway's left jamb", {-3, 0, 0}, false},
    {"close inside the doorway's right jamb", {1.8f, -0.2f, 0}, false},
    {"the yard's green block", {0, 20, 1}, false},
    {"against the gate's side wall", {-4.8f, -8, 0}, false},
    {"outside the level", {0, 30, 0}, false},
};

// The level record's navigation block builds into a mesh over the floors that leaves out what
// stands on them; the walker's corner of the gate and its marker in the yard are joined by a path,
// while the straight way between them leaves the mesh (at the red block).
TEST_F(SampleData, TheLevelsNavigationMeshGoesRoundWhatStandsOnItsFloors)
{
    NavMesh mesh;
    ASSERT_TRUE(buildLevelMesh(mesh));
    for (const NavPoint& point : kNavPoints) {
        const NavTriangle* under = mesh.findContainingTriangle(point.at, kCritterAreaMask);
        EXPECT_EQ(under != nullptr, point.onMesh) << point.what;
        if (under) {
            EXPECT_NEAR(under->centroid.z, point.at.z, 0.05f) << point.what << ": at the floor's height";
        }
    }

    const Vec3 corner = kNavPoints[0].at, marker = kNavPoints[1].at;
    const NavTriangle* from = mesh.findContainingTriangle(corner, kCritterAreaMask);
    const NavTriangle* to = mesh.findContainingTriangle(marker, kCritterAreaMask);
    ASSERT_NE(from, nullptr);
    ASSERT_NE(to, nullptr);
    EXPECT_EQ(mesh.walkSegment(from, corner, marker, 0.0f, kCritterAreaMask), nullptr) << "no straight way";
    NavPath path;
    ASSERT_TRUE(mesh.findPath(path, from, to, marker, kCritterAreaMask, 1, corner));
    EXPECT_EQ(path.triangles.front(), mesh.indexOf(from));
    EXPECT_EQ(path.triangles.back(), mesh.indexOf(to));
}

TEST_F(SampleData, EveryScriptCompiles)
{
    const auto scripts = resourcesOf(makeResourceTag("lua!"));
    ASSERT_GE(scripts.size(), 2u);
    for (const auto& [name, data] : scripts) {
        const ScriptChunk chunk = scriptChunkAt(data);
        LuaState lua;
        EXPECT_EQ(luaL_loadbuffer(lua.get(), chunk.bytes, chunk.size, name.c_str()), 0)
            << name << ": " << lua_tostring(lua.get(), -1);
    }
}

int recordNothing(lua_State*)
{
    return 0;
}

// print's lines go to the list `printed`.
int recordPrint(lua_State* L)
{
    lua_getglobal(L, "printed");
    lua_pushvalue(L, 1);
    lua_rawseti(L, -2, int(lua_objlen(L, -2)) + 1);
    return 0;
}

// setKeyRemapping's switch goes to `gameKeys`.
int recordKeyRemapping(lua_State* L)
{
    lua_pushboolean(L, lua_toboolean(L, 1));
    lua_setglobal(L, "gameKeys");
    return 0;
}

// cNewSpecies's tables go to `species` by their names.
int recordSpecies(lua_State* L)
{
    lua_getglobal(L, "species");
    lua_getfield(L, 1, "name");
    lua_pushvalue(L, 1);
    lua_settable(L, -3);
    return 0;
}

// require runs the start-up script resource of that name, as the game's script state does.
int recordRequire(lua_State* L)
{
    const char* name = luaL_checkstring(L, 1);
    const ScriptChunk chunk = findScriptChunk(name);
    if (!chunk.bytes)
        return luaL_error(L, "could not load package `%s'", name);
    if (luaL_loadbuffer(L, chunk.bytes, chunk.size, name) != 0)
        return lua_error(L);
    lua_call(L, 0, 0);
    return 0;
}

// setAIDefaults's table goes to `aiDefaults`, and whether any species was declared before it to
// `speciesBeforeAIDefaults`.
int recordAIDefaults(lua_State* L)
{
    lua_pushvalue(L, 1);
    lua_setglobal(L, "aiDefaults");
    lua_getglobal(L, "species");
    lua_pushnil(L);
    const bool any = lua_next(L, -2) != 0;
    lua_settop(L, 0);
    lua_pushboolean(L, any);
    lua_setglobal(L, "speciesBeforeAIDefaults");
    return 0;
}

// LuaCommand_PrintText's texts go to the list `texts`.
int recordText(lua_State* L)
{
    lua_getglobal(L, "texts");
    lua_getfield(L, 1, "textToPrint");
    lua_rawseti(L, -2, int(lua_objlen(L, -2)) + 1);
    return 0;
}

// setNextFuncTimer's seconds and function name go to `timerSeconds` and `timerFunction`.
int recordTimer(lua_State* L)
{
    lua_pushvalue(L, 2);
    lua_setglobal(L, "timerFunction");
    lua_pushvalue(L, 1);
    lua_setglobal(L, "timerSeconds");
    return 0;
}

// cnd_RunScript_NoWait's script names go to the list `threads`.
int recordThread(lua_State* L)
{
    lua_getglobal(L, "threads");
    lua_getfield(L, 1, "scriptToCall");
    lua_rawseti(L, -2, int(lua_objlen(L, -2)) + 1);
    return 0;
}

// loadMusicThemes's table paths and playMusicTheme's theme names go to the lists `themeTables`
// and `themesPlayed`.
int recordThemeTable(lua_State* L)
{
    lua_getglobal(L, "themeTables");
    lua_pushvalue(L, 1);
    lua_rawseti(L, -2, int(lua_objlen(L, -2)) + 1);
    return 0;
}

int recordThemePlayed(lua_State* L)
{
    lua_getglobal(L, "themesPlayed");
    lua_pushvalue(L, 1);
    lua_rawseti(L, -2, int(lua_objlen(L, -2)) + 1);
    return 0;
}

// A script state with the engine functions the sample's scripts call, each recording its call.
class RecordingState {
public:
    RecordingState()
    {
        luaL_openlibs(L);
        EXPECT_EQ(runScript(L, "texts = {} threads = {} themeTables = {} themesPlayed = {} printed = {}"
                               " species = {}"),
                  "");
        // Nodes are plain tables by name, keeping what the script sets on them.
        EXPECT_EQ(runScript(L, "nodes = {} function findNode(name) nodes[name] = nodes[name] or {}"
                               " return nodes[name] end"),
                  "");
        lua_register(L, "dprint", recordNothing);
        lua_register(L, "print", recordPrint);
        lua_register(L, "cNewSpecies", recordSpecies);
        lua_register(L, "setAIDefaults", recordAIDefaults);
        lua_register(L, "require", recordRequire);
        lua_register(L, "LuaCommand_PrintText", recordText);
        lua_register(L, "setNextFuncTimer", recordTimer);
        lua_register(L, "cnd_RunScript_NoWait", recordThread);
        lua_register(L, "LuaCommand_TimerAssign", recordNothing); // the dip's timer
        lua_register(L, "loadMusicThemes", recordThemeTable);
        lua_register(L, "playMusicTheme", recordThemePlayed);
        lua_register(L, "setKeyRemapping", recordKeyRemapping);
        // The camera's settings and its target, kept as the script gives them.
        EXPECT_EQ(runScript(L, "function cSetCameraData(t) cameraSettings = t end"
                               " function cCamera_SetTarget_Player(t) cameraTarget = t or {} end"),
                  "");
        // What the script asks of the HUD, kept as it gives it.
        EXPECT_EQ(runScript(L, "function cHUD_Display_LevelTitle(t) hudTitle = t end"
                               " function cHUD_Display_HelpString(t) hudHelp = t.locKey end"
                               " function cGame_Puzzle_Pickups(t) hudPuzzle = t end"),
                  "");
        // The welcome dialog's widgets belong to the interface, which is not here: no menu opens.
        for (const char* name : {"createWidget", "makeVector", "pop_menu"})
            lua_register(L, name, recordNothing);
        // The level's placed records go to the game-object framework, which is not here.
        for (const char* name : {"cNewGoProps", "cnd_GObjTempl_Update", "cnd_GObjGroups_Update",
                                 "cnd_Marker_Update", "cnd_MkGroups_Update"})
            lua_register(L, name, recordNothing);
        // The combat data, which the start-up runs before any level script and which the level
        // script reads the hero's hit points from; the species it declares go unrecorded here.
        lua_register(L, "cNewSpecies", recordNothing);
        EXPECT_EQ(run("lua/combat", ""), "");
        lua_register(L, "cNewSpecies", recordSpecies);
    }

    // Runs the script resource, then the Lua text; the error message, or "" when both ran.
    std::string run(const char* script, const char* then)
    {
        const ScriptChunk chunk = findScriptChunk(script);
        if (!chunk.bytes)
            return std::string("no script ") + script;
        if (luaL_loadbuffer(L, chunk.bytes, chunk.size, script) != 0 || lua_pcall(L, 0, 0, 0) != 0 ||
            luaL_dostring(L, then) != 0)
            return lua_tostring(L, -1) ? lua_tostring(L, -1) : "error";
        return "";
    }

    // The expression's value as tostring gives it.
    std::string value(const char* expression)
    {
        luaL_dostring(L, (std::string("return tostring(") + expression + ")").c_str());
        const char* text = lua_tostring(L, -1);
        std::string result = text ? text : lua_typename(L, lua_type(L, -1));
        lua_pop(L, 1);
        return result;
    }

private:
    LuaState state;
    lua_State* L = state.get();
};

TEST_F(SampleData, TheLevelScriptPrintsAndItsTimerPrintsAgain)
{
    RecordingState lua;
    const std::string script = std::string(kLevel) + "/levelscript";
    ASSERT_EQ(lua.run(script.c_str(), "onLevelStart('levels/sample')"), "");
    EXPECT_EQ(lua.value("#texts"), "1");
    EXPECT_EQ(lua.value("type(texts[1])"), "string");
    EXPECT_EQ(lua.value("type(_G[timerFunction])"), "function") << "the timer names a function";
    EXPECT_EQ(lua.value("timerSeconds > 0"), "true");

    ASSERT_EQ(lua.value("pcall(_G[timerFunction])"), "true");
    EXPECT_EQ(lua.value("#texts"), "2");
}

TEST_F(SampleData, TheLevelScriptWalksTheKeeperAndItsTimerHasItWave)
{
    RecordingState lua;
    const std::string script = std::string(kLevel) + "/levelscript";
    ASSERT_EQ(lua.run(script.c_str(), "onLevelStart('levels/sample')"), "");
    EXPECT_EQ(lua.value("nodes.keeper.activeAnim"), "2") << "walk";
    EXPECT_EQ(lua.value("nodes.keeper.loopAnim"), "1");
    EXPECT_EQ(lua.value("nodes.keeper.playAnim"), "1");
    EXPECT_EQ(lua.value("gameKeys"), "true") << "W, A, S and D move the hero";
    ASSERT_EQ(lua.value("pcall(_G[timerFunction])"), "true");
    EXPECT_EQ(lua.value("nodes.keeper.activeAnim"), "3") << "wave";
    EXPECT_EQ(lua.value("nodes.keeper.loopAnim"), "0") << "once";
}

// As play begins the level script shows on the HUD its title and location, a help line (its
// "<X>" the pad's cross button) and a counter of three keys from none, each key naming a text of
// "lua/menus" (within the HUD's key lengths, 15 and 23 characters) or its item's icon; the timer
// clears the help line.
TEST_F(SampleData, TheLevelScriptShowsItsTitleHelpLineAndKeyCounterOnTheHud)
{
    RecordingState lua;
    ASSERT_EQ(lua.run("lua/menus", ""), "");
    const std::string script = std::string(kLevel) + "/levelscript";
    ASSERT_EQ(lua.run(script.c_str(), "onLevelStart('levels/sample') sampleShowHud()"), "");
    EXPECT_EQ(lua.value("dialogueLines.sec_levellist[hudTitle.locTitle].text"), "The Sample Keep");
    EXPECT_EQ(lua.value("type(dialogueLines.sec_menus[hudTitle.locLocation].text)"), "string");
    EXPECT_EQ(lua.value("type(dialogueLines.sec_menus.menus_311.text)"), "string") << "the location's heading";
    EXPECT_EQ(lua.value("#hudTitle.locTitle <= 15 and #hudTitle.locLocation <= 15"), "true");
    EXPECT_EQ(lua.value("dialogueLines.sec_sample[hudHelp].text"), "Press <X> to jump");
    EXPECT_EQ(lua.value("#hudHelp <= 23"), "true");
    EXPECT_EQ(lua.value("hudPuzzle.active"), "true");
    EXPECT_EQ(lua.value("hudPuzzle.showZeroInHud"), "true");
    EXPECT_EQ(lua.value("hudPuzzle.targetCount"), "3");
    EXPECT_EQ(lua.value("puzzle_items[hudPuzzle.type].icon"), "interface/icon_key.tif");
    ASSERT_EQ(lua.value("pcall(_G[timerFunction])"), "true");
    EXPECT_EQ(lua.value("hudHelp"), "") << "the timer clears the help line";
}

// As the level starts its script tunes the follow camera: behind the hero and a little above
// him, near where the level's old fixed camera stood, with four probe rays close beside its line
// of sight, which the gate's doorway, the hero's way to the hall, leaves clear.
TEST_F(SampleData, TheLevelScriptTunesTheFollowCamera)
{
    RecordingState lua;
    const std::string script = std::string(kLevel) + "/levelscript";
    ASSERT_EQ(lua.run(script.c_str(), "onLevelStart('levels/sample')"), "");
    EXPECT_EQ(lua.value("cameraSettings.followDistance"), "8");
    EXPECT_EQ(lua.value("cameraSettings.pitchDefault"), "-6");
    EXPECT_EQ(lua.value("cameraSettings.rayCasts"), "4");
    EXPECT_EQ(lua.value("cameraSettings.rayCastSpacing"), "0.2");
    EXPECT_EQ(lua.value("cameraTarget"), "nil") << "the camera is not there yet as the level starts";
}

// The level's start and then its timer each start a level script thread through the start-up
// script's entry; each thread yields a sleep before it prints, so its line comes only from a
// thread that the engine resumes.
TEST_F(SampleData, TheTimerStartsAThreadThatPrintsAfterItSleeps)
{
    RecordingState lua;
    ASSERT_EQ(lua.run("lua/init", "startThread = coroutine.create(game_level_scriptManager_runScript) "
                                  "thread = coroutine.create(game_level_scriptManager_runScript)"),
              "");
    const std::string script = std::string(kLevel) + "/levelscript";
    ASSERT_EQ(lua.run(script.c_str(), "onLevelStart('levels/sample')"), "");
    // The sentry's thread made this count move from two to three, the blade's to four, the
    // purse's to five.
    ASSERT_EQ(lua.value("#threads"), "5")
        << "the level's start begins five: its own, the walker's, the sentry's, the blade's, the purse's";
    EXPECT_EQ(lua.value("select(2, coroutine.resume(startThread, threads[1]))"), "10") << "it sleeps first";
    EXPECT_EQ(lua.value("#printed"), "0");
    EXPECT_EQ(lua.value("coroutine.resume(startThread)"), "true");
    EXPECT_EQ(lua.value("coroutine.status(startThread)"), "dead");
    EXPECT_EQ(lua.value("printed[#printed]"), "sample: the level-start thread woke");
    // Play has begun once it wakes, and with it the level's camera, which it points at the hero.
    EXPECT_EQ(lua.value("cameraTarget.transitionTime"), "0.5");

    ASSERT_EQ(lua.run(script.c_str(), "_G[timerFunction]()"), "");
    ASSERT_EQ(lua.value("#threads"), "6");
    EXPECT_EQ(lua.value("select(2, coroutine.resume(thread, threads[6]))"), "30") << "it sleeps first";
    EXPECT_EQ(lua.value("#texts"), "2");
    EXPECT_EQ(lua.value("coroutine.resume(thread)"), "true");
    EXPECT_EQ(lua.value("coroutine.status(thread)"), "dead");
    EXPECT_EQ(lua.value("#texts"), "3");
    EXPECT_NE(lua.value("texts[3]"), lua.value("texts[2]"));
}

// The practice goblin's template names "goblinDefeated" as his death script. Run as the engine
// runs a death script, it prints that he is beaten and starts one thread, which sleeps six seconds
// before it spawns the level's auto-spawned groups again and only then says he is back.
TEST_F(SampleData, TheGoblinsDeathScriptBringsHimBackSixSecondsLater)
{
    RecordingState lua;
    ASSERT_EQ(lua.run("lua/init", "thread = coroutine.create(game_level_scriptManager_runScript)"), "");
    const std::string script = std::string(kLevel) + "/levelscript";
    ASSERT_EQ(lua.run(script.c_str(),
                      "templates = {} function cnd_GObjTempl_Update(t) templates[t.goName] = t end "
                      "function yieldSeconds(s) return coroutine.yield('sleep ' .. s) end "
                      "function cnd_GObjTempl_AutoSpawn() printed[#printed + 1] = 'spawned' end"),
              "");
    ASSERT_EQ(lua.run(script.c_str(), "onDeath = templates.Goblin01.goProps.onDeath"), "");
    EXPECT_EQ(lua.value("templates.Goblin01.goType"), "combat");
    EXPECT_EQ(lua.value("templates.Goblin01.goProps.character"), "practice_goblin");
    ASSERT_EQ(lua.value("onDeath"), "goblinDefeated");
    ASSERT_EQ(lua.value("#threads"), "0");

    ASSERT_EQ(lua.value("pcall(game_level_scriptManager_runScript, onDeath)"), "true");
    EXPECT_EQ(lua.value("#printed"), "1");
    EXPECT_EQ(lua.value("printed[1]"), "sample: the practice goblin is beaten");
    ASSERT_EQ(lua.value("#threads"), "1") << "the return waits on a thread of its own";

    EXPECT_EQ(lua.value("select(2, coroutine.resume(thread, threads[1]))"), "sleep 6");
    EXPECT_EQ(lua.value("#printed"), "1") << "nothing before the sleep ends";
    EXPECT_EQ(lua.value("coroutine.resume(thread)"), "true");
    EXPECT_EQ(lua.value("coroutine.status(thread)"), "dead");
    EXPECT_EQ(lua.value("table.concat(printed, '|')"),
              "sample: the practice goblin is beaten|spawned|sample: the practice goblin is back");
}

// The level's start begins the walker's thread. It sleeps a few frames, sends the walker to the
// yard's marker 3 with the navigate-to-point behaviour and waits for the behaviour to end (the
// command suspends it); only then does it say the walker reached the yard, and then it sends the
// walker round the yard's route, whose end runs "sampleWalkerRouteDone".
TEST_F(SampleData, TheWalkersThreadSaysItReachedTheYardOnlyOnceItsWalkHasEnded)
{
    RecordingState lua;
    ASSERT_EQ(lua.run("lua/init", "walker = coroutine.create(game_level_scriptManager_runScript)"), "");
    const std::string script = std::string(kLevel) + "/levelscript";
    ASSERT_EQ(lua.run(script.c_str(), "function executeBehaviorFromTemplate(t) sent = t "
                                      "return coroutine.yield('walking') end "
                                      "function cActor_Follow_Route(t) route, saidBefore = t, #printed end "
                                      "onLevelStart('levels/sample')"),
              "");
    ASSERT_EQ(lua.value("threads[2]"), "sampleWalkerThread");
    EXPECT_EQ(lua.value("select(2, coroutine.resume(walker, threads[2])) > 0"), "true") << "it sleeps first";
    EXPECT_EQ(lua.value("sent"), "nil");
    EXPECT_EQ(lua.value("select(2, coroutine.resume(walker))"), "walking");
    EXPECT_EQ(lua.value("sent.actor"), "walker");
    EXPECT_EQ(lua.value("sent.behavior"), "NavToPoint");
    EXPECT_EQ(lua.value("sent.targetMarker"), "yard.3");
    EXPECT_EQ(lua.value("sent.wait"), "true");
    EXPECT_EQ(lua.value("#printed"), "0") << "nothing while it walks";
    EXPECT_EQ(lua.value("route"), "nil") << "no route before the yard";
    EXPECT_EQ(lua.value("coroutine.resume(walker)"), "true");
    EXPECT_EQ(lua.value("coroutine.status(walker)"), "dead");
    EXPECT_EQ(lua.value("table.concat(printed, '|')"), "sample: the walker reached the yard");
    EXPECT_EQ(lua.value("saidBefore"), "1") << "the route follows the line";
    EXPECT_EQ(lua.value("route.actor"), "walker");
    EXPECT_EQ(lua.value("route.routeStart"), "WalkerRoute");
    EXPECT_EQ(lua.value("route.onArrive"), "sampleWalkerRouteDone");
}

// The walker's route after marker 3, where it arrives: the places of the yard's markers 4, 5 and
// 6 on the floor, as the level script places them.
const Vec3 kWalkerRoute[] = {{-1.6f, 13.4f, 0}, {1.2f, 16.0f, 0}, {-0.6f, 14.5f, 0}};

// The route's markers are 4, 5 and 6 of the group "WalkerRoute", in that order and nothing after
// them, each at its place and naming an "onArrive" script that says the walker passed it. The
// route's end has the walker sing its greeting, and only the greeting's "onDone" says it has spoken.
TEST_F(SampleData, TheWalkersRouteSaysWhereItPassedAndEndsInItsGreeting)
{
    RecordingState lua;
    const std::string script = std::string(kLevel) + "/levelscript";
    ASSERT_EQ(lua.run(script.c_str(), "markers, markerGroups = {}, {} "
                                      "function cnd_Marker_Update(t) markers[t.mkID] = t end "
                                      "function cnd_MkGroups_Update(t) markerGroups[t.groupName] = t end "
                                      "function cActor_Dialog_Play(t) spoken = t end"),
              "");
    ASSERT_EQ(lua.run(script.c_str(), ""), "") << "placed again, through the recording functions";
    const auto equals = [](const std::string& expression, f32 number) {
        return "math.abs(" + expression + " - (" + std::to_string(number) + ")) < 1e-4";
    };
    for (int i = 0; i < 3; ++i) {
        const std::string id = std::to_string(4 + i), marker = "markers[" + id + "]";
        EXPECT_EQ(lua.value(("markerGroups.WalkerRoute.mk" + std::to_string(i + 1)).c_str()), id);
        EXPECT_EQ(lua.value(equals(marker + ".mkPos[1]", kWalkerRoute[i].x).c_str()), "true") << id;
        EXPECT_EQ(lua.value(equals(marker + ".mkPos[2]", kWalkerRoute[i].y).c_str()), "true") << id;
        EXPECT_EQ(lua.value((marker + ".mkPos[3]").c_str()), "0") << id << ": on the floor";
        ASSERT_EQ(lua.value(("pcall(_G[" + marker + ".mkProps.onArrive])").c_str()), "true") << id;
        EXPECT_EQ(lua.value("printed[#printed]"), "sample: the walker passed marker " + id);
    }
    EXPECT_EQ(lua.value("markerGroups.WalkerRoute.mk4"), "nil");

    ASSERT_EQ(lua.value("pcall(sampleWalkerRouteDone)"), "true");
    EXPECT_EQ(lua.value("spoken.actor"), "walker");
    EXPECT_EQ(lua.value("spoken.soundRes"), "loc/eng/sounds/walker_hello");
    EXPECT_EQ(lua.value("#printed"), "3") << "nothing said as the line starts";
    ASSERT_EQ(lua.value("pcall(_G[spoken.onDone])"), "true");
    EXPECT_EQ(lua.value("printed[#printed]"), "sample: the walker has spoken");
}

// The route's walker moves straight from marker to marker, so each leg, from marker 3 on, stays on
// the level's navigation mesh: clear of the orange block, the green block and the walls.
TEST_F(SampleData, EachLegOfTheWalkersRouteIsAStraightWalkOnTheMesh)
{
    NavMesh mesh;
    ASSERT_TRUE(buildLevelMesh(mesh));
    Vec3 from = kNavPoints[1].at; // marker 3
    for (const Vec3& to : kWalkerRoute) {
        const NavTriangle* start = mesh.findContainingTriangle(from, kCritterAreaMask);
        ASSERT_NE(start, nullptr) << from.x << ", " << from.y;
        EXPECT_NE(mesh.walkSegment(start, from, to, 0.0f, kCritterAreaMask), nullptr)
            << "from " << from.x << ", " << from.y << " to " << to.x << ", " << to.y;
        from = to;
    }
}

// The level script loads its theme table and plays a theme of it, whose segments name streams of
// the streams file (and of the demo data set's copy of it) that the music player accepts.
TEST_F(SampleData, TheLevelScriptPlaysAThemeMadeOfTheStreamsFilesStreams)
{
    RecordingState lua;
    const std::string script = std::string(kLevel) + "/levelscript";
    ASSERT_EQ(lua.run(script.c_str(), "onLevelStart('levels/sample')"), "");
    ASSERT_EQ(lua.value("#themeTables"), "1");
    ASSERT_EQ(lua.value("#themesPlayed"), "1");
    ASSERT_EQ(lua.run(script.c_str(), R"(
        resources = {}
        for _, theme in ipairs(_G[themeTables[1]]) do
            if theme.id == themesPlayed[1] then
                for _, segment in ipairs(theme.segments) do
                    resources[#resources + 1] = segment.resource
                end
            end
        end)"),
              "");
    const int count = std::atoi(lua.value("#resources").c_str());
    ASSERT_GE(count, 1) << "the theme played is in the table loaded";
    for (const char* streamsFile : {"streams.res", "demomusic.res"}) {
        const auto file = std::find(files.begin(), files.end(), streamsFile);
        ASSERT_NE(file, files.end()) << streamsFile;
        const ResourceFile* streams = loaded[size_t(file - files.begin())];
        ASSERT_NE(streams, nullptr);
        for (int i = 1; i <= count; ++i) {
            const std::string name = lua.value(("resources[" + std::to_string(i) + "]").c_str());
            const ResourceDirectoryEntry* entry = ResourceDirectory::find(streams->directory(), name.c_str());
            ASSERT_NE(entry, nullptr) << streamsFile << " " << name;
            EXPECT_EQ(entry->tag, makeResourceTag("musc")) << name;
            const auto* header = reinterpret_cast<const MusicStreamHeader*>(entry->data.get());
            EXPECT_EQ(checkMusicStreamHeader(header, sizeof *header), nullptr) << name;
            EXPECT_GE(header->dataSize, header->sampleRate * header->channelCount * 2) << "a second at least";
        }
    }
}

TEST_F(SampleData, TheStartUpScriptDefinesWhatTheStartUpCalls)
{
    RecordingState lua;
    ASSERT_EQ(lua.run("lua/init", "recordedPrint = print redefinePrint()"), "");
    EXPECT_EQ(lua.value("print == recordedPrint"), "true") << "print stays the one it was";
    EXPECT_EQ(lua.value("type(elemDefaults)"), "table");
}

// The level starts the player as the default character, a species the start-up declares with
// the fighting control; player 1's left stick is its movement, and its run ("bp_run", the fighting
// control's) prints a line.
TEST_F(SampleData, TheStartUpScriptDeclaresTheHeroAndHowThePlayerMovesHim)
{
    RecordingState lua;
    ASSERT_EQ(lua.run("lua/init", "hero = species[combat_data_stuff.default_starting_char]"), "");
    ASSERT_EQ(lua.value("type(hero)"), "table") << "the default character is a declared species";
    EXPECT_EQ(lua.value("hero.name"), "sample_hero");
    EXPECT_EQ(lua.value("hero.controlType"), "CombatControl");
    EXPECT_EQ(lua.value("hero.runSpeed > hero.walkSpeed"), "true");
    EXPECT_EQ(lua.value("type(hero.physics)"), "table");
    EXPECT_EQ(lua.value("controllerMaps.controlMapping1.ps2.stickLeftAnalog"), "movement");
    EXPECT_EQ(lua.value("type(controllerMaps.controlMapping1.id)"), "string");
    ASSERT_EQ(
        lua.run("lua/init", "redefinePrint() printed = {} anim_sound_effects[hero.name].bp_run.script(1)"),
        "");
    EXPECT_EQ(lua.value("printed[1]"), "sample_hero: run");
    EXPECT_EQ(lua.value("#printed"), "1");
}

// The start-up's combat data on the game's own script state and loaders: both species, the hero's
// attacks, his combo's steps and their records, his special move of kind 10, the shared hit and
// both character rows.
TEST_F(SampleData, TheStartUpCombatDataLoadsWithTheGameLoaders)
{
    createScriptState();
    lua_State* L = g_luaState;
    registerSpeciesCommand(L);
    lua_register(L, "dprint", recordNothing);
    lua_register(L, "setAIDefaults", recordNothing);
    ASSERT_EQ(loadScriptResource(L, "lua/init"), 0);
    ASSERT_EQ(scriptPCall(L, 0, 0), 0) << lua_tostring(L, -1);
    loadCombatData();
    CombatAttackData::loadList("generic", 0);
    loadCharacterCombatData("sample_hero");

    const Species* hero = Species::create("sample_hero");
    ASSERT_NE(hero, nullptr);
    EXPECT_TRUE(hero->isPlayerCharType);
    const Species* goblin = Species::create("practice_goblin");
    ASSERT_NE(goblin, nullptr);
    EXPECT_STREQ(goblin->controlType, "CombatControl");
    const Species* walker = Species::create("sample_walker");
    ASSERT_NE(walker, nullptr);
    EXPECT_STREQ(walker->controlType, "CombatControl");
    EXPECT_FALSE(walker->isPlayerCharType);
    EXPECT_EQ(attackDataCountOf("sample_hero"), 4);
    const CombatAttackData* third = findAttackData("sample_hero", "attack_3", nullptr, 0);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->atklvl, 3);
    EXPECT_GT(third->hitstop, 0);
    EXPECT_EQ(third->hitRegions, 0x022u);
    EXPECT_NE(findAttackData("generic", "med_hit", nullptr, 0), nullptr);
    EXPECT_NE(findAttackData("generic", "unblockable_hit", nullptr, 0), nullptr)
        << "what the blade strikes with";

    CharacterComboSet set;
    buildCharacterComboSet(set, "sample_hero", 0);
    ASSERT_EQ(set.combos.size(), 1u);
    const ComboDef& combo = *set.combos[0].combo;
    EXPECT_EQ(combo.name, "hero_combo");
    ASSERT_EQ(combo.strings.size(), 3u);
    for (int step = 0; step < 3; ++step) {
        const CombatAttackData* record =
            findAttackData("sample_hero", combo.strings[size_t(step)].name.c_str(), nullptr, 0);
        ASSERT_NE(record, nullptr) << step;
        EXPECT_EQ(record->atklvl, step + 1);
    }
    ASSERT_EQ(set.specialMoves.size(), 1u);
    EXPECT_EQ(set.specialMoves[0].move->kind, kMoveKindSpecial);
    EXPECT_EQ(set.specialMoves[0].move->attacks[0].name, "hero_spin");
    // The goblins' one blow, a combo of one swipe, which the sentry swings.
    loadCharacterCombatData("practice_goblin");
    EXPECT_EQ(attackDataCountOf("practice_goblin"), 1);
    CharacterComboSet goblinSet;
    buildCharacterComboSet(goblinSet, "practice_goblin", 0);
    ASSERT_EQ(goblinSet.combos.size(), 1u);
    ASSERT_EQ(goblinSet.combos[0].combo->strings.size(), 1u);
    EXPECT_NE(
        findAttackData("practice_goblin", goblinSet.combos[0].combo->strings[0].name.c_str(), nullptr, 0),
        nullptr);

    const CharacterData* heroRow = CharacterData::find("sample_hero", 0);
    const CharacterData* goblinRow = CharacterData::find("practice_goblin", 0);
    ASSERT_NE(heroRow, nullptr);
    ASSERT_NE(goblinRow, nullptr);
    EXPECT_GT(heroRow->hp, goblinRow->hp);
    const CharacterData* walkerRow = CharacterData::find("sample_walker", 0);
    ASSERT_NE(walkerRow, nullptr);
    EXPECT_NE(walkerRow->alignment, heroRow->alignment) << "a side of its own";
    EXPECT_NE(walkerRow->alignment, goblinRow->alignment);
    EXPECT_GT(pushbackStrengthTable[2], pushbackStrengthTable[0]);

    freeLevelCombatTables();
    resetCombatGlobals();
    Species::deleteAll();
    Species::forgetTables();
    closeScriptState();
}

// The walker is a fighting character of its own species in a group that spawns as the level
// starts, at its corner of the gate; "yard.3", the marker its thread sends it to, is marker 3 of
// the yard's marker group, on the floor there. Both places are on the navigation mesh (kNavPoints).
TEST_F(SampleData, TheWalkerSpawnsInItsCornerAndItsMarkerIsInTheYard)
{
    RecordingState lua;
    const std::string script = std::string(kLevel) + "/levelscript";
    ASSERT_EQ(lua.run(script.c_str(), "templates, groups, markers, markerGroups = {}, {}, {}, {} "
                                      "function cnd_GObjTempl_Update(t) templates[t.goName] = t end "
                                      "function cnd_GObjGroups_Update(t) groups[t.groupName] = t end "
                                      "function cnd_Marker_Update(t) markers[t.mkID] = t end "
                                      "function cnd_MkGroups_Update(t) markerGroups[t.groupName] = t end"),
              "");
    ASSERT_EQ(lua.run(script.c_str(), ""), "");
    EXPECT_EQ(lua.value("templates.walker.goType"), "combat");
    EXPECT_EQ(lua.value("templates.walker.goProps.character"), "sample_walker");
    EXPECT_EQ(lua.value("groups.Walkers.go1"), "walker");
    EXPECT_EQ(lua.value("groups.Walkers.groupAutoSpawn"), "true");
    // A Lua test that the expression's value is the number.
    const auto equals = [](const char* expression, f32 number) {
        return "math.abs(" + std::string(expression) + " - (" + std::to_string(number) + ")) < 1e-4";
    };
    const Vec3 corner = kNavPoints[0].at, place = kNavPoints[1].at;
    EXPECT_EQ(lua.value(equals("templates.walker.goPos[1]", corner.x).c_str()), "true");
    EXPECT_EQ(lua.value(equals("templates.walker.goPos[2]", corner.y).c_str()), "true");
    EXPECT_EQ(lua.value("markerGroups.yard.mk1"), "3");
    EXPECT_EQ(lua.value(equals("markers[3].mkPos[1]", place.x).c_str()), "true");
    EXPECT_EQ(lua.value(equals("markers[3].mkPos[2]", place.y).c_str()), "true");
    EXPECT_EQ(lua.value("markers[3].mkPos[3]"), "0") << "on the floor";
}

// The start-up gives every species' AI statistics their starting values before it declares the
// first species, which copies them, and the seek-and-destroy command's defaults table.
TEST_F(SampleData, TheStartUpSetsTheAIDefaultsBeforeItsSpecies)
{
    RecordingState lua;
    ASSERT_EQ(lua.run("lua/init", ""), "");
    ASSERT_EQ(lua.value("type(aiDefaults)"), "table");
    EXPECT_EQ(lua.value("speciesBeforeAIDefaults"), "false");
    EXPECT_EQ(lua.value("type(species.practice_goblin)"), "table") << "the species came after it";
    const char* const kDefaults[][2] = {{"aiDefaults.speedScale", "1"},
                                        {"aiDefaults.attackRadius", "1.5"},
                                        {"aiDefaults.timeBetweenNavigations", "1"},
                                        {"aiDefaults.doNotGoFurtherThan", "40"},
                                        {"Game_CmdDefs.AICommand_Seek_And_Destroy.attackInterval", "1.5"}};
    for (const auto& [key, value] : kDefaults)
        EXPECT_EQ(lua.value(key), value) << key;
}

// The sentry's round in the yard: markers 7 and 8 of the group "SentryRoute".
const Vec3 kSentryRoute[] = {{4.2f, 16.8f, 0}, {4.2f, 20.5f, 0}};
// It spawns midway along the round: a walk to the point it stands on would have no way across it.
const Vec3 kSentrySpawn = {4.2f, 18.6f, 0};
// Where the hero starts, and where the end-to-end run stops him in the hall, left of its far
// doorway.
const Vec3 kStartSpot = {1.5f, -5, 0};
const Vec3 kInTheHall = {-1.2f, 10, 0};
constexpr f32 kSentryHearing = 14;

// The sentry is a practice goblin that seeks and destroys what it hears within 14, spawned with
// the level midway along its round; the practice goblin and the walker have no command for
// seeing the player. Its round's markers say it turned at each; the start spot is beyond its
// hearing from anywhere on the round, the hall's spot within it from the round's near end. Both
// legs of the round are straight walks on the mesh.
TEST_F(SampleData, TheSentryKeepsWatchOverTheYardFromItsRound)
{
    RecordingState lua;
    const std::string script = std::string(kLevel) + "/levelscript";
    ASSERT_EQ(lua.run(script.c_str(), "templates, groups, markers, markerGroups = {}, {}, {}, {} "
                                      "function cnd_GObjTempl_Update(t) templates[t.goName] = t end "
                                      "function cnd_GObjGroups_Update(t) groups[t.groupName] = t end "
                                      "function cnd_Marker_Update(t) markers[t.mkID] = t end "
                                      "function cnd_MkGroups_Update(t) markerGroups[t.groupName] = t end"),
              "");
    ASSERT_EQ(lua.run(script.c_str(), ""), "");
    EXPECT_EQ(lua.value("templates.sentry.goType"), "combat");
    EXPECT_EQ(lua.value("templates.sentry.goProps.character"), "practice_goblin");
    EXPECT_EQ(lua.value("templates.sentry.goProps.seePlayerAICommand"), "seekAndDestroy");
    EXPECT_EQ(lua.value("templates.sentry.goProps.hearingRadius"), "14");
    EXPECT_EQ(lua.value("groups.Sentries.go1"), "sentry");
    EXPECT_EQ(lua.value("groups.Sentries.groupAutoSpawn"), "true");
    EXPECT_EQ(lua.value("templates.Goblin01.goProps.seePlayerAICommand"), "nil");
    EXPECT_EQ(lua.value("templates.walker.goProps.seePlayerAICommand"), "nil");
    const auto equals = [](const std::string& expression, f32 number) {
        return "math.abs(" + expression + " - (" + std::to_string(number) + ")) < 1e-4";
    };
    EXPECT_EQ(lua.value(equals("templates.sentry.goPos[1]", kSentrySpawn.x).c_str()), "true");
    EXPECT_EQ(lua.value(equals("templates.sentry.goPos[2]", kSentrySpawn.y).c_str()), "true");
    for (int i = 0; i < 2; ++i) {
        const std::string id = std::to_string(7 + i), marker = "markers[" + id + "]";
        EXPECT_EQ(lua.value(("markerGroups.SentryRoute.mk" + std::to_string(i + 1)).c_str()), id);
        EXPECT_EQ(lua.value(equals(marker + ".mkPos[1]", kSentryRoute[i].x).c_str()), "true") << id;
        EXPECT_EQ(lua.value(equals(marker + ".mkPos[2]", kSentryRoute[i].y).c_str()), "true") << id;
        EXPECT_EQ(lua.value((marker + ".mkPos[3]").c_str()), "0") << id << ": on the floor";
        ASSERT_EQ(lua.value(("pcall(_G[" + marker + ".mkProps.onArrive])").c_str()), "true") << id;
        EXPECT_EQ(lua.value("printed[#printed]"), "sample: the sentry turned");
    }
    EXPECT_EQ(lua.value("markerGroups.SentryRoute.mk3"), "nil");

    const auto flatDistance = [](const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.y - b.y); };
    for (const Vec3& point : kSentryRoute)
        EXPECT_GT(flatDistance(point, kStartSpot), kSentryHearing) << point.y << ": the start spot unheard";
    EXPECT_LT(flatDistance(kSentryRoute[0], kInTheHall), kSentryHearing) << "the hall heard";

    NavMesh mesh;
    ASSERT_TRUE(buildLevelMesh(mesh));
    for (int i = 0; i < 2; ++i) {
        const Vec3 from = kSentryRoute[i], to = kSentryRoute[1 - i];
        const NavTriangle* start = mesh.findContainingTriangle(from, kCritterAreaMask);
        ASSERT_NE(start, nullptr) << from.y;
        EXPECT_NE(mesh.walkSegment(start, from, to, 0.0f, kCritterAreaMask), nullptr) << "from " << from.y;
    }
}

// The level's start begins the sentry's thread. It sleeps until the sentry is in the level, sends it
// round its route for good, then asks every few frames who is within reach of the hero and of the
// practice goblin's spot: company for the hero away from the goblin is the sentry, and the thread
// says so once and ends; the hero beside the goblin, or alone, says nothing.
TEST_F(SampleData, TheSentrysThreadPatrolsAndSaysWhenTheSentryReachesTheHero)
{
    RecordingState lua;
    ASSERT_EQ(lua.run("lua/init", "sentry = coroutine.create(game_level_scriptManager_runScript)"), "");
    const std::string script = std::string(kLevel) + "/levelscript";
    // The queries' answers come from `answers` by their centre: the hero, or the named object; each
    // runs its "onTrue" at once when its answer is true.
    ASSERT_EQ(lua.run(script.c_str(),
                      "answers, asked = {}, {} "
                      "function cAICommand_Patrol(t) patrol = t end "
                      "function cQuery_If_Objects_In_Radius(t) "
                      "  local about = t.targetObject or 'hero' asked[#asked + 1] = about "
                      "  if answers[about] and t.minObjectsForTrue == 2 and t.objType == 'combat' "
                      "    then _G[t.onTrue]() end end "
                      "onLevelStart('levels/sample')"),
              "");
    ASSERT_EQ(lua.value("threads[3]"), "sampleSentryThread");
    EXPECT_EQ(lua.value("select(2, coroutine.resume(sentry, threads[3])) > 0"), "true") << "it sleeps first";
    EXPECT_EQ(lua.value("patrol"), "nil");
    EXPECT_EQ(lua.value("select(2, coroutine.resume(sentry)) > 0"), "true") << "it looks, then sleeps";
    EXPECT_EQ(lua.value("patrol.npc"), "sentry");
    EXPECT_EQ(lua.value("patrol.routeStart"), "SentryRoute");
    EXPECT_EQ(lua.value("patrol.loop"), "true");
    EXPECT_EQ(lua.value("table.concat(asked, ' ')"), "hero Goblin01");

    struct Look {
        bool byHero, byGoblin;
    };
    // The hero beside the goblin, then alone, then with the sentry.
    for (const Look look : {Look{true, true}, Look{false, false}, Look{true, false}}) {
        ASSERT_EQ(lua.value("coroutine.status(sentry)"), "suspended");
        EXPECT_EQ(lua.value("#printed"), "0");
        const std::string set = std::string("answers = { hero = ") + (look.byHero ? "true" : "false") +
                                ", Goblin01 = " + (look.byGoblin ? "true" : "false") + " }";
        ASSERT_EQ(lua.run(script.c_str(), set.c_str()), "");
        EXPECT_EQ(lua.value("coroutine.resume(sentry)"), "true");
    }
    // Each look's answers are read after the thread's sleep that follows it.
    EXPECT_EQ(lua.value("#printed"), "0");
    EXPECT_EQ(lua.value("coroutine.resume(sentry)"), "true");
    EXPECT_EQ(lua.value("coroutine.status(sentry)"), "dead");
    EXPECT_EQ(lua.value("table.concat(printed, '|')"), "sample: the sentry came to the hero");
}

// The blade is a template of an animated effect playing "fx/fx_blade" in the gate, spawned as the
// level starts, that strikes as hard as the hero has hit points; its type's named set, which
// carries a template's properties to its object, is there. The level's start begins its thread:
// that sleeps until play has begun, then makes marker 9, at the start spot, the checkpoint and
// sets the blade turning a quarter turn about the upright and back for good. The checkpoint's
// "onReSpawn" script says the hero is back and begins the thread again.
TEST_F(SampleData, TheBladesThreadSetsTheCheckpointAndSwingsTheBladeForGood)
{
    RecordingState lua;
    ASSERT_EQ(lua.run("lua/init", "blade = coroutine.create(game_level_scriptManager_runScript)"), "");
    const std::string script = std::string(kLevel) + "/levelscript";
    ASSERT_EQ(lua.run(script.c_str(), "templates, groups, markers, markerGroups, sets = {}, {}, {}, {}, {} "
                                      "function cNewGoProps(t) sets[t.name] = t end "
                                      "function cnd_GObjTempl_Update(t) templates[t.goName] = t end "
                                      "function cnd_GObjGroups_Update(t) groups[t.groupName] = t end "
                                      "function cnd_Marker_Update(t) markers[t.mkID] = t end "
                                      "function cnd_MkGroups_Update(t) markerGroups[t.groupName] = t end "
                                      "function cLevel_CheckPoint(t) checkpoint = t end "
                                      "function cEffect_Anim_Rotate(t) rotate = t end"),
              "");
    ASSERT_EQ(lua.run(script.c_str(), "onLevelStart('levels/sample')"), "");
    EXPECT_EQ(lua.value("templates.blade.goType"), "effect_animated");
    EXPECT_EQ(lua.value("type(sets.effect_animated)"), "table")
        << "the set the template's properties go through";
    EXPECT_EQ(lua.value("templates.blade.goProps.effectName"), "fx/fx_blade");
    EXPECT_EQ(lua.value("templates.blade.goProps.cell"), "gate");
    EXPECT_EQ(lua.value("templates.blade.goProps.hitDamage"), "300");
    EXPECT_EQ(lua.value("templates.blade.goProps.hitDamage == characterdata_list.sample_hero.hp"), "true");
    EXPECT_EQ(lua.value("groups.Blades.go1"), "blade");
    EXPECT_EQ(lua.value("groups.Blades.groupAutoSpawn"), "true");
    EXPECT_EQ(lua.value("markerGroups.Checkpoints.mk1"), "9");
    const auto equals = [](const std::string& expression, f32 number) {
        return "math.abs(" + expression + " - (" + std::to_string(number) + ")) < 1e-4";
    };
    EXPECT_EQ(lua.value(equals("markers[9].mkPos[1]", kStartSpot.x).c_str()), "true");
    EXPECT_EQ(lua.value(equals("markers[9].mkPos[2]", kStartSpot.y).c_str()), "true");

    ASSERT_EQ(lua.value("threads[4]"), "sampleBladeThread");
    EXPECT_EQ(lua.value("select(2, coroutine.resume(blade, threads[4])) > 0"), "true") << "it sleeps first";
    EXPECT_EQ(lua.value("checkpoint"), "nil") << "play clears a checkpoint set before it begins";
    EXPECT_EQ(lua.value("rotate"), "nil");
    EXPECT_EQ(lua.value("coroutine.resume(blade)"), "true");
    EXPECT_EQ(lua.value("coroutine.status(blade)"), "dead");
    EXPECT_EQ(lua.value("checkpoint.location"), "Checkpoints.9");
    EXPECT_EQ(lua.value("rotate.effect"), "blade");
    EXPECT_EQ(lua.value("rotate.axis"), "z");
    EXPECT_EQ(lua.value("rotate.angle"), "90");
    EXPECT_EQ(lua.value("rotate.loopDelay"), "0") << "it swings back and on";

    // The fall's clean-up ends every level thread: the checkpoint's script begins the threads of
    // the level's play again, the blade's among them, as the level's start began them.
    ASSERT_EQ(lua.value("pcall(_G[checkpoint.onReSpawn])"), "true");
    EXPECT_EQ(lua.value("printed[#printed]"), "sample: the hero is back at the start");
    EXPECT_EQ(lua.value("table.concat(threads, ' ', 6)"),
              "sampleWalkerThread sampleSentryThread sampleBladeThread samplePurseThread");
    EXPECT_EQ(lua.value("table.concat(threads, ' ', 2, 5)"), lua.value("table.concat(threads, ' ', 6)"));
}

// The level script's placed records on the game's own script state: the lamp's template and its
// group exist, and nothing spawns them. Asked whether they are spawned, each answers false and
// runs its "onFalse", and only that.
TEST_F(SampleData, TheLampTemplateAndItsGroupAreNotSpawned)
{
    Scheduler scheduler;
    createScriptState();
    lua_State* L = g_luaState;
    answerScriptSchedulers(scheduler, false);
    installLevelObjects();
    registerPropsScripts(L);
    registerLevelScriptFunctions(L);
    registerGameScriptCommands(L);
    ASSERT_EQ(runScript(L, kLevelVariableScripts), "");
    // The combat data the start-up runs first, without its species, which the start-up declares.
    lua_register(L, "cNewSpecies", recordNothing);
    EXPECT_EQ(loadScriptResource(L, "lua/combat"), 0);
    EXPECT_EQ(scriptPCall(L, 0, 0), 0) << lua_tostring(L, -1);
    const std::string script = std::string(kLevel) + "/levelscript";
    EXPECT_EQ(loadScriptResource(L, script.c_str()), 0);
    EXPECT_EQ(scriptPCall(L, 0, 0), 0) << lua_tostring(L, -1);
    const GameObjTempl* lamp = g_gameObjTemplMgr.findGameObjTempl("Lamp01");
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->getSpawned_GameObject(), nullptr);
    ASSERT_NE(g_gameObjTemplMgr.findGroupByName("Lamps"), nullptr);

    for (const char* target : {"Lamp01", "Lamps"}) {
        const std::string ask = std::string("ran = {} cQuery_If_Objects_Spawned({targetObject = '") + target +
                                "', onTrue = 'lampSpawned', onFalse = 'lampNotSpawned'})";
        ASSERT_EQ(runScript(L, ask.c_str()), "");
        for (int i = 0; i < 3; ++i)
            scheduler.run(scheduler.currentTick + 1, 1.0f);
        EXPECT_EQ(scriptValue(L, "table.concat(ran, ' ')"), "lampNotSpawned") << target;
    }

    scheduler.clear();
    cancelAllScriptTasks();
    scriptHost() = ScriptHost{};
    LevelObjects::instance().destroyAll();
    g_gameObjTemplMgr.reset();
    MarkerManager::instance().reset();
    setLevelScriptData(nullptr);
    ZUvoGameObjectGenProps::clearNamedSets();
    closeScriptState();
}

// The castle-smash fields: what the match looks up by name while a field runs, which each field's
// own file holds, the HUD's pictures among them; the end scrolls are in the multiplayer levels'
// localised file.
const char* const kFields[] = {"levels/multiplayer/multiplayer01", "levels/multiplayer/multiplayer02",
                               "levels/multiplayer/multiplayer03"};
const char* const kSmashHudPictures[] = {
    "wind_oldman.tif", "pirate_cloak_flag.tif", "oil_blotch.tif", "tower_rebuild_meter.tif",
    "tower_rebuild_fill.tif", "minimap_tower.tif", "minimap_tower_target.tif", "minimap_wall.tif",
    "minimap_blast_0.tif", "minimap_blast_1.tif", "minimap_ammo.tif", "ui_round_marker_empty.tif",
    "ui_round_marker_full.tif", "ui_frame_gold.tif", "tower_icon.tif", "points_x3.tif",
    "ui_portrait_brolk.tif", "ui_portrait_barb.tif", "ui_portrait_lirra.tif", "ui_portrait_cyclops.tif",
    "ui_portrait_gnome.tif", "shot_meter.tif", "shot_meter_fill.tif", "timer_frame.tif", "timer_digit.tif",
    "timer_digit_01.tif", "ui_frame_splitscreen_top.tif", "ui_frame_splitscreen_bottom.tif",
    "minimap_attackarrow.tif",
};
// The effects the match's objects start by name: balloons, trails and hit flashes.
const char* const kSmashEffects[] = {
    "fx/fx_multi_balloon_oil", "fx/fx_multi_balloon_tower", "fx/fx_multi_balloon_ammo_gold",
    "fx/fx_multi_balloon_ammo_cow", "fx/fx_multi_balloon_ammo_fire", "fx/fx_multi_balloon_500",
    "fx/fx_multi_balloon_1000", "fx/fx_multi_ammotrail", "fx/fx_multi_ammotrail_fire",
    "fx/fx_multi_groundhit", "fx/fx_multi_wallhit",
};

// The file's resource of that name and type; null when the file has none.
const void* findInFile(const ResourceFile* file, const std::string& name, ResourceTag tag)
{
    const NameTable* directory = file ? file->directory() : nullptr;
    if (!directory)
        return nullptr;
    const auto* entries = reinterpret_cast<const ResourceDirectoryEntry*>(directory->entries());
    for (u32 i = 0; i < directory->count; ++i)
        if (entries[i].tag == tag && name == entries[i].name.get())
            return entries[i].data.get();
    return nullptr;
}

// Whether the graph has a node of that name.
bool graphHasNode(const void* resource, const char* name)
{
    const auto* graph = static_cast<const NodeGraphResource*>(resource);
    if (!graph)
        return false;
    for (u32 i = 0; i < graph->nodeCount; ++i) {
        const NodeDefinition* node = graph->nodes.get()[i].get();
        if (node && node->name.get() && std::strcmp(node->name.get(), name) == 0)
            return true;
    }
    return false;
}

TEST_F(SampleData, EachCastleSmashFieldHoldsItsLevelItsPicturesAndItsEffects)
{
    const ResourceTag surface = makeResourceTag("surf"), nodeTag = makeResourceTag("node");
    for (const char* field : kFields) {
        const auto at = std::find(files.begin(), files.end(), std::string(field) + ".res");
        ASSERT_NE(at, files.end()) << field;
        const ResourceFile* file = loaded[std::size_t(at - files.begin())];
        EXPECT_NE(findInFile(file, field, makeResourceTag("levl")), nullptr) << field;
        EXPECT_NE(findInFile(file, std::string(field) + "/graph", nodeTag), nullptr) << field;
        EXPECT_NE(findInFile(file, std::string(field) + "/levelscript", makeResourceTag("lua!")), nullptr) << field;
        for (const char* picture : kSmashHudPictures)
            EXPECT_NE(findInFile(file, std::string("menus/ingame_multiplayer/") + picture, surface), nullptr)
                << field << ": " << picture;
        for (const char* effect : kSmashEffects)
            EXPECT_NE(findInFile(file, effect, nodeTag), nullptr) << field << ": " << effect;
    }
    for (const char* scroll : {"loc/eng/multiplayer03/victory_scroll.tif", "loc/eng/multiplayer03/defeat_scroll.tif"})
        EXPECT_NE(ResourceManager::find(scroll, surface), nullptr) << scroll;
}

// The definitions the match spawns by name (the castles' pieces by castle type, the doors, the
// weapons, the ammunition by kind, the balloon and the side actors by character), as the field's
// script makes them.
const char* const kSmashDefinitions[] = {
    "multi_smash_brick_0", "multi_smash_brick_prison_0", "multi_smash_brick_fire_0",
    "multi_smash_brick_long_0", "multi_smash_brick_long_prison_0", "multi_smash_brick_long_prison_1",
    "multi_smash_brick_long_fire_0", "multi_smash_brick_long_fire_1", "multi_smash_tower_worst_0",
    "multi_smash_tower_prison_0", "multi_smash_tower_fire_0", "multi_smash_doors",
    "multi_weapon_catapult", "multi_weapon_crossbow",
    "multi_smash_ammo_rock_0", "multi_smash_ammo_rock_1", "multi_smash_ammo_rock_2", "multi_smash_ammo_rock_3",
    "multi_smash_ammo_bolt_0", "multi_smash_ammo_bolt_1", "multi_smash_ammo_bolt_2", "multi_smash_ammo_bolt_3",
};
const char* const kSmashTowers[] = {"multi_smash_tower_worst_0", "multi_smash_tower_prison_0",
                                    "multi_smash_tower_fire_0"};
const char* const kSmashActors[] = {"multi_actor_brolk_knight", "multi_actor_barb", "multi_actor_lirra",
                                    "multi_actor_cyclops", "multi_actor_dwarves"};

TEST_F(SampleData, TheCastleSmashFieldsScriptMakesEveryDefinitionTheMatchSpawns)
{
    RecordingState lua;
    const char* script = "levels/multiplayer/multiplayer02/levelscript";
    ASSERT_EQ(lua.run(script, "props, markers, markerGroups = {}, {}, {} "
                              "function cNewGoProps(t) props[t.name] = t end "
                              "function cnd_Marker_Update(t) markers[t.mkID] = t end "
                              "function cnd_MkGroups_Update(t) markerGroups[t.groupName] = t end"),
              "");
    ASSERT_EQ(lua.run(script, ""), "");
    const auto effectOf = [&lua](const std::string& definition) {
        return lua.value(("props." + definition + " and props." + definition + ".effectName").c_str());
    };
    const ResourceTag nodeTag = makeResourceTag("node");
    for (const char* definition : kSmashDefinitions) {
        const std::string effect = effectOf(definition);
        EXPECT_NE(ResourceManager::find(effect.c_str(), nodeTag), nullptr) << definition << ": " << effect;
    }
    // A tower made a target shows its effect's "_target" form.
    for (const char* tower : kSmashTowers) {
        const std::string target = effectOf(tower) + "_target";
        EXPECT_NE(ResourceManager::find(target.c_str(), nodeTag), nullptr) << target;
    }
    // The catapult is the weapon whose effect's name says so; both hold their ammunition at
    // "pEmitter1".
    const std::string catapult = effectOf("multi_weapon_catapult"), crossbow = effectOf("multi_weapon_crossbow");
    EXPECT_NE(catapult.find("catapult"), std::string::npos) << catapult;
    EXPECT_EQ(crossbow.find("catapult"), std::string::npos) << crossbow;
    for (const std::string& weapon : {catapult, crossbow})
        EXPECT_TRUE(graphHasNode(ResourceManager::find(weapon.c_str(), nodeTag), "pEmitter1")) << weapon;
    // The balloon pops at one hit; its effect comes from its reward.
    EXPECT_EQ(lua.value("props.multi_smash_powerup.hitPoints"), "1");
    // Every side actor stands on a body the start-up's species declare.
    for (const char* actor : kSmashActors)
        EXPECT_EQ(lua.value(("props." + std::string(actor) + " and props." + actor + ".resourceName").c_str()),
                  "sample_walker")
            << actor;

    // Each side's marker set: base, two anchors and the balloon spot, four markers; each side
    // faces the other (its Y axis points at the other side's base).
    for (int side = 0; side < 2; ++side) {
        const std::string group = "markerGroups.player_" + std::to_string(side);
        ASSERT_EQ(lua.value((group + " ~= nil").c_str()), "true") << group;
        for (int index = 1; index <= 4; ++index)
            EXPECT_EQ(lua.value(("markers[" + group + ".mk" + std::to_string(index) + "] ~= nil").c_str()), "true")
                << group << " marker " << index;
        EXPECT_EQ(lua.value(("markerGroups.player_" + std::to_string(side) + ".mk5").c_str()), "nil") << group;
        const std::string base = "markers[" + group + ".mk1]";
        const std::string other = "markers[markerGroups.player_" + std::to_string(1 - side) + ".mk1]";
        EXPECT_EQ(lua.value(("(" + other + ".mkPos[2] - " + base + ".mkPos[2]) * " + base + ".mkBasY[2] > 0").c_str()),
                  "true")
            << group;
    }
}

// The castle-smash set-up menu as "lua/menus" builds it, over a stand-in of the set-up state's
// script functions that keeps the options: its rows show the options' values; a row's click moves
// player 1's cursor there and steps that option; while the menu is open the menus' accept button
// is Square, which leaves Cross to the state; Triangle's cancel goes back to the main menu and the
// state's launch (which dismisses the menu) does not.
TEST_F(SampleData, TheCastleSmashSetUpMenuStepsTheStatesOptionsAndLeavesCrossToTheState)
{
    RecordingState lua;
    ASSERT_EQ(lua.run("lua/menus", ""), "");
    ASSERT_EQ(lua.run("lua/menus",
                      "options = { [0] = 0, 1, 1, 1, 0, 0, 3, 5 } cursor = nil steps = {} states = {} "
                      "function cState_NetMatch_GameSetup_GetOptionValue(row) return options[row] end "
                      "function cState_NetMatch_GameSetup_IncDec(action, player, row) "
                      "  if action < 2 then cursor = row else options[cursor] = options[cursor] + 1 end "
                      "  menuMultiPlayer_1_Update() end "
                      "function change_gameState(name) states[#states + 1] = name end "
                      "function multiplayerMouseEventContainer() end function registerMouseEvents() end "
                      // The menu's widgets: the root keeps its description; its fourth child, the
                      // list, holds one button per row that keeps its text.
                      "rows = {} "
                      "local function widget(kids) return { getChild = function(self, i) return kids[i] end, "
                      "  setProperty = function(self, k, v) self[k] = v end, "
                      "  getProperty = function(self, k) return self[k] end } end "
                      "function createWidget(kind, description) menu = description "
                      "  for i = 0, 7 do rows[i] = widget({}) end "
                      "  return widget({ [3] = widget(rows) }) end "
                      "acceptBefore = getUIButtonID('Accept') "
                      "gotoMenu_MultiPlayer_1() "
                      "for i = 0, 7 do rows[i].text = menu.table.buttonlist.buttons[i + 1].text end"),
              "");
    EXPECT_EQ(lua.value("acceptBefore"), "3") << "Cross accepts on the main menu";
    EXPECT_EQ(lua.value("getUIButtonID('Accept')"), "0") << "Square accepts on the set-up menu";
    EXPECT_EQ(lua.value("getUIButtonID('Cross')"), "3");
    EXPECT_EQ(lua.value("getUIButtonID('Cancel')"), "1");
    EXPECT_EQ(lua.value("rows[0].text"), "Player 1: The Knight");
    EXPECT_EQ(lua.value("rows[3].text"), "Player 2's castle: Prison");
    EXPECT_EQ(lua.value("rows[6].text"), "Rounds: 3");
    EXPECT_EQ(lua.value("rows[7].text"), "Targets to defend: 5");

    // Square on the third row: the cursor goes there and player 2's character steps on.
    ASSERT_EQ(lua.run("lua/menus", "menu.table.buttonlist.buttons[3].click()"), "");
    EXPECT_EQ(lua.value("cursor"), "2");
    EXPECT_EQ(lua.value("rows[2].text"), "Player 2: The Ranger");
    // The points race shows its limit as a time.
    ASSERT_EQ(lua.run("lua/menus", "options[5] = 1 options[7] = 90 menuMultiPlayer_1_Update()"), "");
    EXPECT_EQ(lua.value("rows[5].text"), "Game: Points race");
    EXPECT_EQ(lua.value("rows[7].text"), "Time limit: 1:30");

    // The launch dismisses the menu without a cancel: nothing changes state, Cross accepts again.
    ASSERT_EQ(lua.run("lua/menus",
                      "local root = { getProperty = function(self, k) return k == 'canceled' and cancel end } "
                      "cancel = false menu.dismiss(nil, root) afterLaunch = #states "
                      "acceptAfter = getUIButtonID('Accept') "
                      "gotoMenu_MultiPlayer_1() cancel = true menu.dismiss(nil, root)"),
              "");
    EXPECT_EQ(lua.value("afterLaunch"), "0");
    EXPECT_EQ(lua.value("acceptAfter"), "3");
    EXPECT_EQ(lua.value("states[1]"), "menustate") << "Triangle goes back to the main menu";
}

} // namespace
