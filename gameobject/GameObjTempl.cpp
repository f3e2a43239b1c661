/*
 * Keeps maps of placed templates, markers and their groups, looks them up by lower-cased name or
 * by id, and turns templates into live objects. A record's init takes it out of its manager,
 * stores the new values and registers it again, and its destructor removes it, so the raw pointers
 * in the maps follow the records' lifetimes. Spawning stores the made object in the template's
 * weak reference, which despawning and the destructor use to find it again. Groups hold names or
 * ids instead of pointers, so spawning a group looks its templates up at the time of the call.
 */
#include "gameobject/GameObjTempl.h"

#include "core/Quat.h"
#include "gameobject/GameObjectBase.h"
#include "gameobject/GameObjectFactory.h"
#include "gameobject/GameObjectInitData.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/ScriptNames.h"
#include "script/LuaRef.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

GameObjTemplMgr g_gameObjTemplMgr;

// Folds only the ASCII letters A to Z, independent of locale: Gate_01 becomes gate_01 and other
// bytes stay as they are. Registration and lookup both build their keys here, so they must keep
// sharing the same folding.
std::string lowerCasedName(const char* name)
{
    std::string out = name ? name : "";
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

void setPlacement(Matrix44& out, const Vec3& position, const Vec3& basisX, const Vec3& basisY,
                  const Vec3& basisZ)
{
    Matrix44::setRows(out, {basisX.x, basisX.y, basisX.z, 0.0f}, {basisY.x, basisY.y, basisY.z, 0.0f},
                      {basisZ.x, basisZ.y, basisZ.z, 0.0f}, {position.x, position.y, position.z, 1.0f});
}

namespace {

template <typename Value> Value* findByName(const std::map<std::string, Value*>& map, const char* name)
{
    // A null name finds nothing, while an empty one is looked up like any other key.
    if (!name)
        return nullptr;
    const auto found = map.find(lowerCasedName(name));
    return found == map.end() ? nullptr : found->second;
}

// Erases the entry only while it points at this very record. When two records share a name, the
// one that is not in the map can go away without taking the other's entry with it.
template <typename Value>
void eraseIfSame(std::map<std::string, Value*>& map, const std::string& name, Value* value)
{
    const auto found = map.find(lowerCasedName(name.c_str()));
    if (found != map.end() && found->second == value)
        map.erase(found);
}

Vec3 normalisedRow(const Matrix44& m, int index)
{
    const Vec3 row = m.row(index);
    const f32 squared = row.x * row.x + row.y * row.y + row.z * row.z;
    // The negated comparison catches a NaN length as well as zero, and the row then comes back
    // unscaled instead of being divided. A row (0, 3, 4) has squared length 25 and becomes (0,
    // 0.6, 0.8).
    if (!(squared > 0.0f))
        return row;
    const f32 length = std::sqrt(squared);
    return {row.x / length, row.y / length, row.z / length};
}

// Also false for a null template, which despawn relies on as its null check.
bool liveSpawned(const GameObjTempl* templ)
{
    return templ && templ->spawned.target() != nullptr;
}

} // namespace

// --- template manager

void GameObjTemplMgr::activate()
{
    // Registrations and hook setters call this each time, so returning early is what keeps the
    // existing entries and an installed hook.
    if (active)
        return;
    templateMap.clear();
    groupMap.clear();
    active = true;
    spawnHook = spawnTemplateThroughFactory;
}

void GameObjTemplMgr::reset()
{
    templateMap.clear();
    groupMap.clear();
    active = false;
    spawnHook = nullptr;
    despawnHook = nullptr;
}

void GameObjTemplMgr::setSpawnHook(SpawnHook hook)
{
    // Activation comes first because it installs the default hook and would overwrite the one
    // given here. A null hook turns spawning off, since spawn returns early without one.
    activate();
    spawnHook = hook;
}

void GameObjTemplMgr::setDespawnHook(DespawnHook hook)
{
    activate();
    // A null hook brings back despawn's own deletion through the game-object manager.
    despawnHook = hook;
}

GameObjTempl* GameObjTemplMgr::findGameObjTempl(const char* name) const
{
    return active ? findByName(templateMap, name) : nullptr;
}

GameObjTemplGroup* GameObjTemplMgr::findGroupByName(const char* name) const
{
    return active ? findByName(groupMap, name) : nullptr;
}

// Matches by name, not by pointer, so a template that is not registered itself is still found in a
// group that lists its name.
GameObjTemplGroup* GameObjTemplMgr::findGroupOfTemplate(const GameObjTempl* templ) const
{
    if (!templ)
        return nullptr;
    for (const auto& [name, group] : groupMap)
        if (group->contains(templ->name.c_str()))
            return group;
    return nullptr;
}

// The index counts in the sorted order of the member set, not the order of adding: after adding
// tower and then gate, index 0 is gate. The set has no random access, so the walk takes index
// steps. The result is also null when the member's name has no registered template.
GameObjTempl* GameObjTemplMgr::getTemplateByIndex(const GameObjTemplGroup* group, int index) const
{
    if (!group || index < 0 || index >= int(group->members.size()))
        return nullptr;
    auto member = group->members.begin();
    std::advance(member, index);
    return findGameObjTempl(member->c_str());
}

void GameObjTemplMgr::registerTemplate(GameObjTempl* templ)
{
    if (!templ)
        return;
    // Activating an inactive manager clears its maps, so it must happen before the insertion or
    // the new entry would be lost.
    activate();
    templateMap[lowerCasedName(templ->name.c_str())] = templ;
}

void GameObjTemplMgr::registerGroup(GameObjTemplGroup* group)
{
    if (!group)
        return;
    activate();
    groupMap[lowerCasedName(group->name.c_str())] = group;
}

void GameObjTemplMgr::unregisterTemplate(GameObjTempl* templ)
{
    if (templ)
        eraseIfSame(templateMap, templ->name, templ);
}

void GameObjTemplMgr::unregisterGroup(GameObjTemplGroup* group)
{
    if (group)
        eraseIfSame(groupMap, group->name, group);
}

void GameObjTemplMgr::spawn(GameObjTempl* templ, bool force)
{
    if (!active || !templ || !spawnHook)
        return;
    // With force a further object is made even while one lives, and the reference then follows the
    // new one.
    if (!force && liveSpawned(templ))
        return;
    // A hook that makes nothing leaves the reference as it was.
    if (fw::GameObjectBase* object = spawnHook(*templ))
        templ->spawned.set(object);
}

void GameObjTemplMgr::despawn(GameObjTempl* templ)
{
    if (!active || !liveSpawned(templ))
        return;
    // An installed hook replaces the manager's deletion entirely. The reference is reset only
    // afterwards, so the hook can still reach the object through the template.
    if (despawnHook)
        despawnHook(*templ);
    else
        GameObjectManager::instance().deleteObject(templ->spawned.target());
    templ->spawned.reset();
}

// A member without a registered template resolves to null, which spawn ignores.
void GameObjTemplMgr::spawnGroup(const GameObjTemplGroup* group)
{
    if (group)
        for (const std::string& member : group->members)
            spawn(findGameObjTempl(member.c_str()), false);
}

void GameObjTemplMgr::despawnGroup(const GameObjTemplGroup* group)
{
    if (group)
        for (const std::string& member : group->members)
            despawn(findGameObjTempl(member.c_str()));
}

void GameObjTemplMgr::autoSpawnAll()
{
    for (const auto& [name, group] : groupMap)
        if (group->autoSpawn)
            spawnGroup(group);
}

fw::GameObjectBase* spawnTemplateThroughFactory(GameObjTempl& templ)
{
    fw::GameObjectInitData record;
    record.typeId = GameObjectTypeNames::idFromName(templ.typeName.c_str(), true);
    // An unknown type name gives a negative id; the null returned makes spawn leave the template
    // unchanged.
    if (record.typeId < 0)
        return nullptr;
    record.position = templ.getPosition();
    record.orientation = templ.getOrientation();
    record.objectTemplate = &templ;
    record.setName(templ.name.c_str());
    return GameObjectFactory::createWithAttributes(&record, &GameObjectManager::instance(), nullptr);
}

// --- templates and their groups

GameObjTempl::~GameObjTempl()
{
    // Deletes directly through the manager; an installed despawn hook is not called on this path.
    if (fw::GameObjectBase* object = spawned.target())
        GameObjectManager::instance().deleteObject(object);
    spawned.reset();
    g_gameObjTemplMgr.unregisterTemplate(this);
    handles.clear();
}

bool GameObjTempl::init(const char* templateName, const char* type, const Vec3& position, const Vec3& basisX,
                        const Vec3& basisY, const Vec3& basisZ, const LuaRef* table)
{
    g_gameObjTemplMgr.unregisterTemplate(this); // an entry under an earlier name would dangle
    // The removal above looks under the current name, so the name may change only after it.
    name = templateName ? templateName : "";
    typeName = type ? type : "";
    setPlacement(placement, position, basisX, basisY, basisZ);
    props.initFromTable(table, nullptr, false, false);
    // The first template of a name keeps the entry, and this one is stored but not found by name.
    // The check is needed because registerTemplate would replace the entry.
    if (!g_gameObjTemplMgr.findGameObjTempl(name.c_str()))
        g_gameObjTemplMgr.registerTemplate(this);
    return true;
}

Vec3 GameObjTempl::getBasisX() const
{
    return normalisedRow(placement, 0);
}
Vec3 GameObjTempl::getBasisY() const
{
    return normalisedRow(placement, 1);
}
Vec3 GameObjTempl::getBasisZ() const
{
    return normalisedRow(placement, 2);
}

Quat GameObjTempl::getOrientation() const
{
    // Works on a copy so that placement keeps its own scale while the conversion gets rows of
    // length 1.
    Matrix44 basis = placement;
    basis.setRow(0, getBasisX());
    basis.setRow(1, getBasisY());
    basis.setRow(2, getBasisZ());
    Quat q;
    quatFromMatrix(q, basis);
    // A quaternion and its negation describe the same rotation, so flipping all signs only picks
    // one form: (0, 0, 0.6, -0.8) becomes (0, 0, -0.6, 0.8).
    if (q.w < 0.0f)
        q = {-q.x, -q.y, -q.z, -q.w};
    return q;
}

GameObjTemplGroup::~GameObjTemplGroup()
{
    g_gameObjTemplMgr.unregisterGroup(this);
}

bool GameObjTemplGroup::contains(const char* member) const
{
    return members.count(lowerCasedName(member)) != 0;
}

void GameObjTemplGroup::add(const char* member)
{
    // contains depends on this folding; a name put straight into members with capitals would not
    // be found by it.
    members.insert(lowerCasedName(member));
}

// --- markers

MarkerManager& MarkerManager::instance()
{
    static MarkerManager manager;
    return manager;
}

void MarkerManager::activate()
{
    if (active)
        return;
    markerMap.clear();
    groupMap.clear();
    active = true;
}

void MarkerManager::reset()
{
    markerMap.clear();
    groupMap.clear();
    active = false;
}

Marker* MarkerManager::findById(s32 id) const
{
    // Id 0, which a marker has before init, counts as no marker even if an entry for it exists.
    if (!active || id == 0)
        return nullptr;
    const auto found = markerMap.find(id);
    return found == markerMap.end() ? nullptr : found->second;
}

Marker* MarkerManager::findByQualifiedName(const char* text) const
{
    if (!text || !*text)
        return nullptr;
    // The last dot decides, so yard.gate.12 asks for id 12.
    const char* dot = std::strrchr(text, '.');
    if (!dot || !dot[1])
        return nullptr;
    // Reading stops at the first character that is not a digit, so route.7b means 7. Without any
    // digits the result is 0, which findById answers with null.
    const long id = std::strtol(dot + 1, nullptr, 10);
    if (id < INT32_MIN || id > INT32_MAX)
        return nullptr;
    return findById(s32(id));
}

MarkerGroup* MarkerManager::findGroupByName(const char* name) const
{
    return active ? findByName(groupMap, name) : nullptr;
}

MarkerGroup* MarkerManager::findGroupOfMarker(const Marker* marker) const
{
    if (!marker)
        return nullptr;
    for (const auto& [name, group] : groupMap)
        if (group->contains(marker->id))
            return group;
    return nullptr;
}

void MarkerManager::registerMarker(Marker* marker)
{
    if (!marker)
        return;
    activate();
    // emplace leaves an existing entry alone, unlike the assignment in registerGroup, which
    // replaces it.
    markerMap.emplace(marker->id, marker);
}

void MarkerManager::unregisterMarker(Marker* marker)
{
    if (!marker)
        return;
    // A marker whose id was already taken is not in the map, so erasing by id alone would drop the
    // other marker.
    const auto found = markerMap.find(marker->id);
    if (found != markerMap.end() && found->second == marker)
        markerMap.erase(found);
}

void MarkerManager::registerGroup(MarkerGroup* group)
{
    if (!group)
        return;
    activate();
    groupMap[lowerCasedName(group->name.c_str())] = group;
}

void MarkerManager::unregisterGroup(MarkerGroup* group)
{
    if (group)
        eraseIfSame(groupMap, group->name, group);
}

Marker::~Marker()
{
    MarkerManager::instance().unregisterMarker(this);
    handles.clear();
}

bool Marker::init(bool isLinked, const char* type, s32 markerId, const Vec3& position, const Vec3& basisX,
                  const Vec3& basisY, const Vec3& basisZ, const LuaRef* table)
{
    MarkerManager& manager = MarkerManager::instance();
    manager.unregisterMarker(this); // an entry under an earlier id would be left dangling
    linked = isLinked;
    id = markerId;
    typeName = type ? type : "";
    setPlacement(transform, position, basisX, basisY, basisZ);
    // typeName has to be stored by now, since it selects the parent property set.
    props.initFromTable(table, ZUvoGameObjectGenProps::findMkProps(typeName.c_str()), false, true);
    if (!manager.isActive() || !manager.markers().count(id))
        manager.registerMarker(this);
    return true;
}

const char* Marker::getString(const char* key, const char* fallback) const
{
    const char* out = fallback;
    props.getString(key, out, fallback);
    return out;
}

f32 Marker::getFloat(const char* key, f32 fallback) const
{
    f32 out = fallback;
    props.getFloat(key, out, fallback);
    return out;
}

bool Marker::getBool(const char* key, bool fallback) const
{
    bool out = fallback;
    props.getBool(key, out, fallback);
    return out;
}

MarkerGroup::~MarkerGroup()
{
    MarkerManager::instance().unregisterGroup(this);
}

bool MarkerGroup::contains(s32 markerId) const
{
    for (const s32 entry : ids)
        if (entry == markerId)
            return true;
    return false;
}
