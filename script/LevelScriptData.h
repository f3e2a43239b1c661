// The level data that the level's script files hand to the engine, entry by entry: game-object
// templates, object groups, markers and marker groups. The script side reads each entry table into
// the records below; the game-object framework, which owns the template manager and the marker
// registry, stores them through the LevelScriptData it installs. Without one the entries are read
// and dropped.
#pragma once

#include "core/Types.h"
#include "script/LuaRef.h"

#include <string>
#include <vector>

struct LevelTemplateEntry {
    std::string name;     // "goName", alias "n"; "defName" when absent
    std::string typeName; // "goType", alias "t"
    f32 position[3];      // "goPos", alias "p"
    f32 basisX[3];        // "goBasX", alias "x"
    f32 basisY[3];        // "goBasY", alias "y"
    f32 basisZ[3];        // "goBasZ", alias "z"
    LuaRef properties;    // "goProps", alias "r"; empty when the entry has none
};

struct LevelObjectGroupEntry {
    std::string name;                 // "groupName", alias "n"
    bool visible;                     // "groupVis"
    bool autoSpawn;                   // "groupAutoSpawn", alias "a"
    std::vector<std::string> members; // go0, go1, ... up to the first missing or empty one
};

struct LevelMarkerEntry {
    s32 id;               // "mkID", alias "i"
    std::string typeName; // "mkType", alias "t"
    f32 position[3];
    f32 basisX[3];
    f32 basisY[3];
    f32 basisZ[3];
    bool linked;       // "mkLinked", alias "l"
    LuaRef properties; // "mkProps", alias "r"
};

struct LevelMarkerGroupEntry {
    std::string name;     // "groupName", alias "n"
    bool visible;         // "groupVis"
    std::vector<s32> ids; // mk0, mk1, ... up to the first missing or 0
};

class LevelScriptData {
public:
    virtual ~LevelScriptData() = default;

    // Create or update by name (templates, groups; names compare lower-cased) or by id (markers).
    virtual void updateTemplate(const LevelTemplateEntry& entry) = 0;
    virtual void updateObjectGroup(const LevelObjectGroupEntry& entry) = 0; // members added once
    virtual void updateMarker(const LevelMarkerEntry& entry) = 0;
    virtual void updateMarkerGroup(const LevelMarkerGroupEntry& entry) = 0; // ids appended

    // While the template manager is active: each auto-spawn group in name order spawns those of
    // its members (in name order) that have no live object.
    virtual void autoSpawnGroups() = 0;
    // The template manager's reset of every object group, in name order.
    virtual void resetObjectGroups() = 0;
    // Destroys every template, object group, marker and marker group.
    virtual void destroyAll() = 0;
};

// The installed level data; null when the game has installed none.
LevelScriptData* levelScriptData();
void setLevelScriptData(LevelScriptData* data); // not owned
