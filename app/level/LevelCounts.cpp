/*
 * Gathers sizes and live counts from the running systems into a list of named numbers and writes
 * them as one log line. takeLevelCounts asks the systems in a fixed order through add, with
 * helpers for physics, the device and the resource groups, and formatLevelCounts joins the list
 * behind the level's name. logLevelCounts does both in one call. A scheduler, world, physics world
 * or device that does not exist still gives its entries, so their names stay in the line.
 */
#include "app/level/LevelCounts.h"

#include "app/World.h"
#include "audio/SoundInstance.h"
#include "audio/SoundVoices.h"
#include "combat/CharacterData.h"
#include "combat/CombatKind.h"
#include "core/GameSchedulers.h"
#include "core/Log.h"
#include "core/Memory.h"
#include "core/ResourceFile.h"
#include "core/ResourceManager.h"
#include "core/Scheduler.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/SharedFlag.h"
#include "gameobject/behavior/BehaviorFactory.h"
#include "physics/NavPhysicsFrame.h"
#include "physics/PhysicsWorld.h"
#include "platform/gfx/Gpu.h"
#include "render/Device.h"
#include "render/Texture.h"
#include "scene/DynamicEffectPool.h"
#include "scene/NodeGraph.h"
#include "scene/ParticlePool.h"
#include "script/ScriptState.h"
#include "script/ScriptTask.h"

namespace {

// A scheduler that does not exist counts as 0 queued tasks.
s64 queuedTasks(const Scheduler* scheduler)
{
    return scheduler ? scheduler->queuedCount() : 0;
}

void add(std::vector<LevelCount>& counts, const char* name, s64 value)
{
    LevelCount count;
    count.name.assign(name);
    count.value = value;
    counts.push_back(count);
}

// Each resource group's files and the KiB of their data areas, by the group's place in creation
// order: "files0", "kb0", "files1" ... The permanent group's are "permanentfiles" and
// "permanentkb": it keeps every character file a level has loaded, and the level list, for the
// rest of the run, so they grow with each level that brings a character not seen before.
void addResourceGroups(std::vector<LevelCount>& counts)
{
    const std::vector<ResourceGroup*>& groups = resourceGroups();
    for (size_t index = 0; index < groups.size(); ++index) {
        u64 bytes = 0;
        // A record without a file counts in the number of files but adds no bytes.
        for (const FileRecord& record : groups[index]->files)
            bytes += record.file ? record.file->dataSize() : 0;
        // The permanent group still uses up its index: if it stands at 0, the next group is
        // "files1", not "files0".
        const bool permanent = groups[index] == permanentGroup();
        FixedString<24> name;
        if (permanent)
            name.assign("permanentfiles");
        else
            name.format("files%zu", index);
        add(counts, name.c_str(), s64(groups[index]->files.size()));
        if (permanent)
            name.assign("permanentkb");
        else
            name.format("kb%zu", index);
        // Whole KiB, rounded down over the group's sum: 2047 bytes log as 1, 1023 as 0.
        add(counts, name.c_str(), s64(bytes / 1024));
    }
}

void addPhysics(std::vector<LevelCount>& counts)
{
    const PhysicsWorld* physics = fw::gamePhysicsWorld();
    add(counts, "physics", physics ? s64(physics->systems.size()) : 0);
    add(counts, "held", physics ? s64(physics->heldObjects.size()) : 0);
    add(counts, "navframes", NavPhysicsFrame::liveFrameCount());
}

void addDevice(std::vector<LevelCount>& counts)
{
    // Without a device the stats are a default DeviceStats; the render texture count comes from a
    // list of its own and is taken either way.
    const gpu::DeviceStats stats = gfx::g_gpuDevice ? gfx::g_gpuDevice->stats() : gpu::DeviceStats{};
    add(counts, "textures", stats.liveTextures);
    add(counts, "vbuffers", stats.liveVertexBuffers);
    add(counts, "ibuffers", stats.liveIndexBuffers);
    add(counts, "rendertextures", s64(gfx::liveTextures().size()));
}

} // namespace

std::vector<LevelCount> takeLevelCounts()
{
    std::vector<LevelCount> counts;
    const GameObjectManager& objects = GameObjectManager::instance();
    add(counts, "objects", s64(objects.objects().size()));
    add(counts, "deletes", s64(objects.queuedDeletes().size()));
    add(counts, "voices", SoundVoices::activeCount());
    add(counts, "sounds", SoundInstance::activeCount());
    add(counts, "threads", scriptTaskCount());
    add(counts, "frametasks", queuedTasks(Scheduler::instance()));
    add(counts, "apptasks", queuedTasks(applicationScheduler));
    add(counts, "gametasks", queuedTasks(gameScheduler));
    add(counts, "graphs", NodeGraph::liveCount);
    const fw::World* world = fw::gameInstance();
    add(counts, "instances", world ? s64(world->dynamicInstances.size()) : 0);
    add(counts, "effects", DynamicEffectPool::instance().slotCount());
    add(counts, "particles", ParticlePool::instance().reserved);
    add(counts, "behaviours", BehaviorFactoryList::instance().instanceCount());
    add(counts, "species", Species::count());
    add(counts, "speciestables", Species::tableCount());
    add(counts, "characterdata", CharacterData::count());
    add(counts, "flags", SharedFlag::liveCount());
    // The pool tells its free nodes, so the nodes in use are the pool size less those.
    add(counts, "linknodes", kLinkNodePoolSize - freeLinkNodeCount());
    addPhysics(counts);
    addDevice(counts);
    addResourceGroups(counts);
    add(counts, "luakb", scriptMemoryKilobytes());
    return counts;
}

FixedString<1024> formatLevelCounts(const char* levelName, const std::vector<LevelCount>& counts)
{
    FixedString<1024> line;
    // A null or empty name prints as "-", so a word still stands before the counts.
    line.format("level counts: %s", levelName && *levelName ? levelName : "-");
    for (const LevelCount& count : counts) {
        // Holds the longest entry: two spaces, 23 characters of name and the 20 of
        // -9223372036854775808 make 45, plus the terminator.
        FixedString<48> entry;
        entry.format(" %s %lld", count.name.c_str(), static_cast<long long>(count.value));
        line.append(entry.c_str());
    }
    return line;
}

void logLevelCounts(const char* levelName)
{
    // The line goes in as an argument, not as the format, so a % in a level name is printed as it
    // is.
    logPrintf("%s\n", formatLevelCounts(levelName, takeLevelCounts()).c_str());
}
