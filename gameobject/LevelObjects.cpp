/*
 * Turns the entries of the level's scripts into templates, groups and markers, which the vectors
 * here own while the managers find them by name or id. Each update asks the manager first and
 * makes a new object only when none is found, so a repeated entry changes the existing one.
 * Spawning and despawning are passed on to the template manager. The managers hold plain pointers
 * to what is owned here, so nothing may be dropped from the vectors while a manager still needs
 * it.
 */
#include "gameobject/LevelObjects.h"

#include "core/Log.h"

namespace {

Vec3 vectorOf(const f32 value[3])
{
    return {value[0], value[1], value[2]};
}

// An empty table is passed on as null, so the init calls see one form of "no properties". The
// pointer is to the entry's own member and is good only as long as the entry.
const LuaRef* tableOf(const LuaRef& table)
{
    return table.empty() ? nullptr : &table;
}

// Only a count of one is singular: "1 marker", but "0 markers" and "2 markers".
const char* plural(size_t count)
{
    return count == 1 ? "" : "s";
}

} // namespace

LevelObjects::~LevelObjects()
{
    destroyAll();
}

LevelObjects& LevelObjects::instance()
{
    // Kept to the end of the process: nothing it holds is destroyed by the exit's own clean-up.
    static LevelObjects* objects = new LevelObjects;
    return *objects;
}

void LevelObjects::updateTemplate(const LevelTemplateEntry& entry)
{
    GameObjTempl* templ = g_gameObjTemplMgr.findGameObjTempl(entry.name.c_str());
    if (!templ) {
        templates.push_back(std::make_unique<GameObjTempl>());
        templ = templates.back().get();
    }
    // Runs for a found template as well as a new one, so a second entry of the same name
    // initialises the same object again.
    templ->init(entry.name.c_str(), entry.typeName.c_str(), vectorOf(entry.position), vectorOf(entry.basisX),
                vectorOf(entry.basisY), vectorOf(entry.basisZ), tableOf(entry.properties));
}

void LevelObjects::updateObjectGroup(const LevelObjectGroupEntry& entry)
{
    GameObjTemplGroup* group = g_gameObjTemplMgr.findGroupByName(entry.name.c_str());
    if (!group) {
        objectGroups.push_back(std::make_unique<GameObjTemplGroup>());
        group = objectGroups.back().get();
        // The name is set before registering, because the manager finds groups by name.
        group->name = entry.name;
        g_gameObjTemplMgr.registerGroup(group);
    }
    // A repeated entry replaces both flags, but its members are added to those the group already
    // has.
    group->visible = entry.visible;
    group->autoSpawn = entry.autoSpawn;
    for (const std::string& member : entry.members)
        group->add(member.c_str());
}

void LevelObjects::updateMarker(const LevelMarkerEntry& entry)
{
    Marker* marker = MarkerManager::instance().findById(entry.id);
    if (!marker) {
        markers.push_back(std::make_unique<Marker>());
        marker = markers.back().get();
    }
    marker->init(entry.linked, entry.typeName.c_str(), entry.id, vectorOf(entry.position),
                 vectorOf(entry.basisX), vectorOf(entry.basisY), vectorOf(entry.basisZ),
                 tableOf(entry.properties));
}

void LevelObjects::updateMarkerGroup(const LevelMarkerGroupEntry& entry)
{
    MarkerManager& manager = MarkerManager::instance();
    MarkerGroup* group = manager.findGroupByName(entry.name.c_str());
    if (!group) {
        markerGroups.push_back(std::make_unique<MarkerGroup>());
        group = markerGroups.back().get();
        group->name = entry.name;
        manager.registerGroup(group);
    }
    group->visible = entry.visible;
    // Ids are appended without a check for duplicates: a group holding 1, 2 that gets 2, 3 ends
    // with 1, 2, 2, 3.
    group->ids.insert(group->ids.end(), entry.ids.begin(), entry.ids.end());
}

void LevelObjects::autoSpawnGroups()
{
    if (g_gameObjTemplMgr.isActive())
        g_gameObjTemplMgr.autoSpawnAll();
}

void LevelObjects::resetObjectGroups()
{
    // Only the spawned objects go; the groups and their templates stay owned here.
    for (const auto& [name, group] : g_gameObjTemplMgr.groups())
        g_gameObjTemplMgr.despawnGroup(group);
}

void LevelObjects::destroyAll()
{
    // Groups first: a template's destructor deletes its live object, which no group then names.
    objectGroups.clear();
    markerGroups.clear();
    templates.clear();
    markers.clear();
}

void installLevelObjects()
{
    // Both managers are activated before the script data is installed, so no entry arrives through
    // it ahead of them.
    g_gameObjTemplMgr.activate();
    MarkerManager::instance().activate();
    setLevelScriptData(&LevelObjects::instance());
}

void logLevelObjects()
{
    const size_t templates = g_gameObjTemplMgr.templates().size();
    const size_t groups = g_gameObjTemplMgr.groups().size();
    const size_t markers = MarkerManager::instance().markers().size();
    logPrintf("level objects: %zu game object%s, %zu template group%s, %zu marker%s\n", templates,
              plural(templates), groups, plural(groups), markers, plural(markers));
}
