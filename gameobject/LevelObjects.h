// The level data the level's scripts hand in, kept for the template manager and the marker
// manager: this object owns every template, object group, marker and marker group the scripts
// define, and the managers list them. The game's start-up installs it as the level script data.
#pragma once

#include "gameobject/GameObjTempl.h"
#include "script/LevelScriptData.h"

#include <memory>
#include <vector>

class LevelObjects : public LevelScriptData {
public:
    LevelObjects() = default;
    ~LevelObjects() override;
    LevelObjects(const LevelObjects&) = delete;
    LevelObjects& operator=(const LevelObjects&) = delete;

    // The one the game installs.
    static LevelObjects& instance();

    void updateTemplate(const LevelTemplateEntry& entry) override;
    void updateObjectGroup(const LevelObjectGroupEntry& entry) override;
    void updateMarker(const LevelMarkerEntry& entry) override;
    void updateMarkerGroup(const LevelMarkerGroupEntry& entry) override;
    void autoSpawnGroups() override;
    void resetObjectGroups() override; // every group's objects despawned, in name order
    void destroyAll() override;

private:
    std::vector<std::unique_ptr<GameObjTempl>> templates;
    std::vector<std::unique_ptr<GameObjTemplGroup>> objectGroups;
    std::vector<std::unique_ptr<Marker>> markers;
    std::vector<std::unique_ptr<MarkerGroup>> markerGroups;
};

// Installs LevelObjects::instance() as the level script data and activates both managers.
void installLevelObjects();
// Logs "level objects: N game objects, N template groups, N markers": what the managers hold.
void logLevelObjects();
