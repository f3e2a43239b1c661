// The developer menu's root window and the tools that live on it: the option browser, player
// teleport to a named location, font switching, and saving and reading the camera and player
// placement through "CameraPos.txt". The game's root window puts its own two pages first.
#pragma once

#include "core/DebugMenu.h"
#include "core/IntrusiveList.h"
#include "core/Quat.h"
#include "core/Vector.h"
#include "scene/DebugPages.h"
#include "scene/NodeGraph.h"

#include <cstdio>
#include <ctime>
#include <string>

constexpr const char* kCameraInfoFileName = "CameraPos.txt";
constexpr const char* kNoPlayerLocations = "No PlayerLocation nodes in level";

class RootDebugWindow : public DebugMenuWindow {
public:
    RootDebugWindow(); // the build banner as title, closeRootPage as close callback
    void populate() override;

    // The close button: "Dynamic NodeGraph debug..." closes, the window asks the menu to close;
    // the other pages stay open for the next opening.
    static void closeRootPage(DebugMenuWindow* window, u32 user);

    DebugMenuItem* dynamicGraphEntry = nullptr; // a child; null until populated
};

// The game's root: "Cheats..." and "AI..." first, then the root pages.
class GameRootDebugWindow : public RootDebugWindow {
public:
    void populate() override;
};

// "Level NodeGraph debug...": the inspector page of the level graph.
class LevelGraphPage : public DebugSubMenu {
public:
    LevelGraphPage() : DebugSubMenu("Level NodeGraph debug...") {}
    void populate() override;
};

// "Debug options...": a row per option listed in the menu, sorted by label.
class DebugOptionsPage : public DebugSubMenu {
public:
    DebugOptionsPage() : DebugSubMenu("Debug options...") {}
    void populate() override;
};

// "Teleport player...": the level graph's player locations, sorted by name.
class TeleportPage : public DebugSubMenu {
public:
    TeleportPage() : DebugSubMenu("Teleport player...") {}
    ~TeleportPage() override { builtFor.reset(); }
    void populate() override;
    // A row's activate callback: puts the player at the location of the row's name when the
    // level has not changed since the page was built, then closes the menu.
    static void teleportToEntry(DebugMenuItem* item, u32 user);

    WeakObjectRef<NodeGraph> builtFor; // the level graph the rows name locations of
};

// "Change font...": every 'font' resource of the searchable files, sorted by name; choosing one
// makes it the default font.
class FontPage : public DebugSubMenu {
public:
    FontPage() : DebugSubMenu("Change font...") {}
    void populate() override;
    void clear() override; // the rows go and the label is "Change font..." again
    static void selectFont(DebugMenuItem* item, u32 user);
};

// "$HOME/Desktop/CameraPos.txt" ("USERPROFILE" answers the home folder), or "CameraPos.txt"
// without one.
std::string cameraInfoPath();

// What a camera file holds. The followed-object lines are written only when there is one.
struct CameraInfo {
    Vec3 cameraPosition{};
    Quat cameraRotation{};
    bool hasPlayer = false;
    Vec3 playerPosition{};
    Quat playerRotation{};
};
void writeCameraInfo(std::FILE* file, const char* levelName, const std::tm& localTime,
                     const Vec3& cameraPosition, const Quat& cameraRotation, const Vec3* playerPosition,
                     const Quat* playerRotation);
// The camera lines and, when both parse, the player lines. False, info untouched, when either
// camera line does not parse.
bool readCameraInfoFile(std::FILE* file, CameraInfo& info);

// The root rows' actions: both close the menu once the file was opened.
void saveCameraInfo(DebugMenuItem* item, u32 user);
void readCameraInfo(DebugMenuItem* item, u32 user);
