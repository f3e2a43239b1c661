// The level's placed records: object templates, which the template manager spawns into live game
// objects and despawns again, alone or by named group, and numbered markers with their groups,
// which behaviours, cameras and script commands use as targets and routes. Names of templates and
// groups compare lower-cased. The managers never own what they list: the level's data does.
#pragma once

#include "core/IntrusiveList.h"
#include "core/Matrix.h"
#include "core/Quat.h"
#include "core/Types.h"
#include "core/Vector.h"
#include "gameobject/GameObjectBase.h"
#include "gameobject/Props.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class LuaRef;

class GameObjTempl;
class GameObjTemplGroup;

// Rows 0-2 are the basis vectors X, Y, Z (fourth component 0), row 3 the position (fourth 1).
void setPlacement(Matrix44& out, const Vec3& position, const Vec3& basisX, const Vec3& basisY,
                  const Vec3& basisZ);

class GameObjTemplMgr {
public:
    using SpawnHook = fw::GameObjectBase* (*)(GameObjTempl& templ);
    using DespawnHook = void (*)(GameObjTempl& templ);

    // An inactive manager empties its maps (their entries are not destroyed), becomes active and
    // takes the default spawn hook; the first registration or hook assignment does it.
    void activate();
    bool isActive() const { return active; }
    // Back to the state before first use (tests).
    void reset();

    void setSpawnHook(SpawnHook hook);
    void setDespawnHook(DespawnHook hook);
    SpawnHook getSpawnHook() const { return spawnHook; }
    DespawnHook getDespawnHook() const { return despawnHook; }

    GameObjTempl* findGameObjTempl(const char* name) const; // null when inactive or name null
    GameObjTemplGroup* findGroupByName(const char* name) const;
    GameObjTemplGroup* findGroupOfTemplate(const GameObjTempl* templ) const; // first in name order
    GameObjTempl* getTemplateByIndex(const GameObjTemplGroup* group, int index) const;

    // Under the lower-cased name, replacing an earlier entry of that name.
    void registerTemplate(GameObjTempl* templ);
    void registerGroup(GameObjTemplGroup* group);
    void unregisterTemplate(GameObjTempl* templ); // the entry of its name
    void unregisterGroup(GameObjTemplGroup* group);

    // Without force nothing happens while the template's object lives.
    void spawn(GameObjTempl* templ, bool force);
    void despawn(GameObjTempl* templ);
    void spawnGroup(const GameObjTemplGroup* group);
    void despawnGroup(const GameObjTemplGroup* group);
    // Each auto-spawn group in name order spawns its members that have no live object.
    void autoSpawnAll();

    const std::map<std::string, GameObjTempl*>& templates() const { return templateMap; }
    const std::map<std::string, GameObjTemplGroup*>& groups() const { return groupMap; }

private:
    bool active = false;
    SpawnHook spawnHook = nullptr;
    DespawnHook despawnHook = nullptr;
    std::map<std::string, GameObjTempl*> templateMap;
    std::map<std::string, GameObjTemplGroup*> groupMap;
};

// Built before the program's entry point runs.
extern GameObjTemplMgr g_gameObjTemplMgr;

// The default spawn hook: the factory's object of the template's type (exact name), at the
// template's place, handed to the game-object manager.
fw::GameObjectBase* spawnTemplateThroughFactory(GameObjTempl& templ);

class GameObjTempl : public HandleTarget {
public:
    GameObjTempl() = default;
    GameObjTempl(const GameObjTempl&) = delete;
    GameObjTempl& operator=(const GameObjTempl&) = delete;
    // A live spawned object is deleted through the game-object manager; the template leaves the
    // manager and its references are cleared.
    virtual ~GameObjTempl();

    // Stores the texts and placement, rebuilds props from the table (null: none; no parent, not
    // listed) and registers the template unless one of its name is registered already.
    bool init(const char* name, const char* typeName, const Vec3& position, const Vec3& basisX,
              const Vec3& basisY, const Vec3& basisZ, const LuaRef* table);

    fw::GameObjectBase* getSpawned_GameObject() const { return spawned.target(); }
    // The basis row scaled to length 1; unchanged when its squared length is not above 0.
    Vec3 getBasisX() const;
    Vec3 getBasisY() const;
    Vec3 getBasisZ() const;
    Vec3 getPosition() const { return placement.row(3); }
    // The rotation of the normalised basis, its w not negative.
    Quat getOrientation() const;

    std::string name;
    std::string typeName;
    Matrix44 placement{};
    WeakObjectRef<fw::GameObjectBase> spawned;
    ZUvoGameObjectGenProps props;
    s32 pickupState = 0; // what the pickup commands mark: -1 once its pickup is taken
};

class GameObjTemplGroup {
public:
    GameObjTemplGroup() = default;
    GameObjTemplGroup(const GameObjTemplGroup&) = delete;
    GameObjTemplGroup& operator=(const GameObjTemplGroup&) = delete;
    virtual ~GameObjTemplGroup(); // leaves the template manager

    bool contains(const char* name) const; // lower-cased lookup
    void add(const char* name);            // lower-cased insert

    std::string name;
    bool visible = true;
    bool autoSpawn = false;
    std::set<std::string> members;
};

class Marker;
class MarkerGroup;

class MarkerManager {
public:
    static MarkerManager& instance();

    void activate(); // as the template manager's, without hooks
    bool isActive() const { return active; }
    void reset(); // back to the state before first use (tests)

    Marker* findById(s32 id) const; // null when inactive or id 0
    // The marker numbered by the decimal digits after the text's last "."; null when the text is
    // empty, has no "." or ends with it.
    Marker* findByQualifiedName(const char* text) const;
    MarkerGroup* findGroupByName(const char* name) const;
    MarkerGroup* findGroupOfMarker(const Marker* marker) const; // first in name order

    void registerMarker(Marker* marker); // an existing entry for the id is kept
    void unregisterMarker(Marker* marker);
    void registerGroup(MarkerGroup* group);
    void unregisterGroup(MarkerGroup* group);

    const std::map<s32, Marker*>& markers() const { return markerMap; }
    const std::map<std::string, MarkerGroup*>& groups() const { return groupMap; }

private:
    bool active = false;
    std::map<s32, Marker*> markerMap;
    std::map<std::string, MarkerGroup*> groupMap;
};

class Marker : public HandleTarget {
public:
    Marker() = default;
    Marker(const Marker&) = delete;
    Marker& operator=(const Marker&) = delete;
    virtual ~Marker(); // leaves the marker manager; references cleared

    // Stores the values, rebuilds props from the table under the marker set named by typeName,
    // and registers the marker unless its id is registered already.
    bool init(bool linked, const char* typeName, s32 id, const Vec3& position, const Vec3& basisX,
              const Vec3& basisY, const Vec3& basisZ, const LuaRef* table);

    // The props' values, else the caller's default.
    const char* getString(const char* key, const char* fallback) const;
    f32 getFloat(const char* key, f32 fallback) const;
    bool getBool(const char* key, bool fallback) const;
    Vec3 getPosition() const { return transform.row(3); }

    bool linked = false;
    s32 id = 0;
    std::string typeName;
    Matrix44 transform{};
    ZUvoGameObjectGenProps props;
};

// Followers link to a group; the group clears those links when it goes away.
class MarkerGroup : public HandleTarget {
public:
    MarkerGroup() = default;
    MarkerGroup(const MarkerGroup&) = delete;
    MarkerGroup& operator=(const MarkerGroup&) = delete;
    virtual ~MarkerGroup(); // leaves the marker manager

    bool contains(s32 markerId) const;

    std::string name;
    bool visible = true;
    std::vector<s32> ids;
};

// Lower-cased copy of a name; null reads as "".
std::string lowerCasedName(const char* name);
