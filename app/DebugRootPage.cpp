/*
 * Builds the root window and its tool pages from the current world, option registry and resource
 * files, and carries out what their rows do. Rows carry only a label, so the teleport and font
 * callbacks look their subject up again by name when pressed. Saving and reading the camera share
 * one text format: writeCameraInfo() and readCameraInfoFile() must agree on line order, labels,
 * units and the pitch offset. The two row actions around them gather the live values or apply the
 * parsed ones.
 */
#include "app/DebugRootPage.h"

#include "app/Application.h"
#include "app/CharacterPreviewPage.h"
#include "app/DebugCheatsPage.h"
#include "app/World.h"
#include "core/DebugMemoryPages.h"
#include "core/DebugMenuEntries.h"
#include "core/DebugOption.h"
#include "core/Euler.h"
#include "core/Heading.h"
#include "core/NameTable.h"
#include "core/ResourceFile.h"
#include "core/ResourceManager.h"
#include "gameobject/Cameraman.h"
#include "gameobject/GameObjectBase.h"
#include "gameobject/behavior/Behavior.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "platform/os/Os.h"
#include "render/text/Font.h"
#include "scene/CellIdList.h"
#include "scene/CellLookup.h"
#include "scene/GameStateDebugPages.h"
#include "scene/LevelChangeDebugPage.h"
#include "scene/NodeGraph.h"
#include "scene/NodeGraphDebugPages.h"
#include "scene/nodes/LevelNodes.h"

#include <cmath>
#include <cstring>

namespace {

constexpr f32 kDegreesPerRadian = 57.29578f;
constexpr f32 kRadiansPerDegree = 3.14159265f / 180.0f;
constexpr s32 kWarpToBehavior = 10;
constexpr ResourceTag kFontTag = makeResourceTag("font");
// Includes the terminating null, so one fgets call takes at most 254 characters.
constexpr int kCameraLineCapacity = 255;
constexpr std::size_t kCameraPathCapacity = 260;

// The application's published camera-man of the active camera, or null.
Cameraman* activeCameraman()
{
    return Cameraman::fromCamera(fw::topCamera());
}

// The character is kept in an int so that EOF stays distinct from every byte value. The newline
// itself is consumed, which leaves the file at the start of the next line.
void skipLine(std::FILE* file)
{
    for (int c = std::fgetc(file); c != EOF && c != '\n'; c = std::fgetc(file)) {
    }
}

// The format carries the line's label, so a different label converts nothing and fails, as does
// the end of the file. The output is written only when all three numbers were read; whatever
// follows them on the line is dropped.
bool readTriple(std::FILE* file, const char* format, Vec3& out)
{
    f32 a = 0.0f;
    f32 b = 0.0f;
    f32 c = 0.0f;
    if (std::fscanf(file, format, &a, &b, &c) != 3)
        return false;
    out = {a, b, c};
    skipLine(file);
    return true;
}

// Undoes the writer's conversion to degrees. The offset is taken off before the change to radians:
// a stored camera pitch of 90 with an offset of 90 becomes 0, while player angles come with an
// offset of 0.
Quat rotationOf(const Vec3& degrees, f32 pitchOffset)
{
    const Vec3 angles{(degrees.x - pitchOffset) * kRadiansPerDegree, degrees.y,
                      degrees.z * kRadiansPerDegree};
    return quatFromEuler(angles, EULER_XYZ);
}

} // namespace

RootDebugWindow::RootDebugWindow()
{
    setLabel(fw::kBuildBanner);
    onClose = closeRootPage;
    closeUser = 0;
}

void RootDebugWindow::populate()
{
    DebugMenu::addItem(this, new LevelChangePage);
    DebugMenu::addItem(this, new TeleportPage);
    DebugMenu::addItem(this, new CharacterPreviewPage);
    DebugMenu::addItem(this, new GameStateVariablesPage);
    DebugMenu::addItem(this, new DebugOptionsPage);
    DebugMenu::addItem(this, new MemoryUsagePage);
    DebugMenu::addItem(this, new LevelGraphPage);
    // Kept in a member besides being added as a child, because closeRootPage() has to find this
    // one entry again to collapse it.
    dynamicGraphEntry = new DynamicGraphListItem;
    DebugMenu::addItem(this, dynamicGraphEntry);
    DebugMenu::addItem(this, new FontPage);
    addActionRow(this, "Save out camera info", saveCameraInfo);
    addActionRow(this, "Read camera [into current cell]", readCameraInfo);
}

void LevelGraphPage::populate()
{
    const fw::World* world = fw::gameInstance();
    buildGraphPage(this, world ? world->levelGraph : nullptr);
}

void RootDebugWindow::closeRootPage(DebugMenuWindow* window, u32)
{
    // The cast relies on the callback being set only by this class's constructor, so the window is
    // a RootDebugWindow.
    auto* root = static_cast<RootDebugWindow*>(window);
    if (DebugMenuItem* entry = root->dynamicGraphEntry) {
        entry->expanded = entry->expand(false);
        entry->releaseChildren(); // the list page fills itself on activation and has no expand
        // The highlight is worked out again after the collapse, so that the entry shows it only if
        // it is the window's selection.
        entry->setHighlighted(window->selection() == entry);
    }
    window->closeRequest = true;
}

void GameRootDebugWindow::populate()
{
    // Added before the base class adds its pages, since the order of the calls is the order of the
    // rows.
    DebugMenu::addItem(this, new CheatsPage);
    DebugMenu::addItem(this, new AIPage);
    RootDebugWindow::populate();
}

void DebugOptionsPage::populate()
{
    const DebugOptionRegistry& registry = DebugOptionRegistry::instance();
    for (int i = 0; i < registry.count(); ++i) {
        DebugOption* option = registry.at(i);
        if (option && !option->isMenuHidden())
            DebugMenu::addItem(this, new DebugOptionRow(option));
    }
    refreshTree();
    sortByLabel(this);
}

void TeleportPage::populate()
{
    const fw::World* world = fw::gameInstance();
    NodeGraph* graph = world ? world->levelGraph : nullptr;
    // Cleared before the graph is checked, so that a page built without a level does not keep
    // pointing at the graph of an earlier one.
    builtFor.reset();
    if (!graph)
        return;
    builtFor.set(graph);
    for (u32 i = 0; i < graph->nodeCount(); ++i) {
        Node* node = graph->node(i);
        if (node && node->asPlayerLocation())
            addActionRow(this, node->getName(), teleportToEntry);
    }
    // Tested after the loop, so the text appears both for an empty graph and for one whose nodes
    // are not player locations.
    if (children.empty())
        DebugMenu::addText(this, "%s", kNoPlayerLocations);
    else
        sortByLabel(this);
}

void TeleportPage::teleportToEntry(DebugMenuItem* item, u32)
{
    auto* page = static_cast<TeleportPage*>(item->parent);
    fw::World* world = fw::gameInstance();
    // The null test on builtFor is needed besides the comparison: with the old graph gone and no
    // new one loaded, both sides would be null and compare equal. A stale page neither teleports
    // nor closes the menu.
    if (!page || !world || !page->builtFor.target() || page->builtFor.target() != world->levelGraph)
        return;
    world->teleportPlayerTo(item->label.c_str());
    requestWindowClose(item);
}

void FontPage::populate()
{
    for (const ResourceGroup* group : resourceGroups()) {
        if (!group || !group->searchable)
            continue;
        // A file contributes only if it is searchable, present and has a directory. Names are not
        // checked for duplicates: a font found in two files gives two rows, and both lead
        // selectFont() to the same lookup by name.
        for (const FileRecord& record : group->files) {
            const NameTable* directory =
                record.searchable && record.file ? record.file->directory() : nullptr;
            if (!directory)
                continue;
            const auto* entries = reinterpret_cast<const ResourceDirectoryEntry*>(directory->entries());
            for (u32 i = 0; i < directory->count; ++i) {
                const char* name = entries[i].name.get();
                if (entries[i].tag == kFontTag && name && name[0])
                    addActionRow(this, name, selectFont);
            }
        }
    }
    sortByLabel(this);
}

void FontPage::clear()
{
    releaseChildren();
    setLabel("Change font...");
}

void FontPage::selectFont(DebugMenuItem* item, u32)
{
    // Not found: no default font, and the next request looks the standard one up again.
    Font::setDefault(static_cast<const Font*>(ResourceManager::find(item->label.c_str(), kFontTag)));
}

std::string cameraInfoPath()
{
    const char* home = os::getEnvironment("USERPROFILE");
    if (!home || !home[0])
        return kCameraInfoFileName;
    std::string path = std::string(home) + "/Desktop/" + kCameraInfoFileName;
    // The limit counts a terminating null, so the longest path returned has 259 characters: one of
    // 300 is cut to its first 259.
    if (path.size() >= kCameraPathCapacity)
        path.resize(kCameraPathCapacity - 1);
    return path;
}

void writeCameraInfo(std::FILE* file, const char* levelName, const std::tm& localTime,
                     const Vec3& cameraPosition, const Quat& cameraRotation, const Vec3* playerPosition,
                     const Quat* playerRotation)
{
    char timeText[32];
    // In the C locale with a four-digit year this makes 24 characters and the null, which fits the
    // 32 bytes.
    std::strftime(timeText, sizeof timeText, "%a %b %e %H:%M:%S %Y", &localTime);
    std::fprintf(file, "level: %s\n", levelName ? levelName : "");
    std::fprintf(file, "time: %s\n", timeText);
    std::fprintf(file, "cameraPos: %f %f %f\n", double(cameraPosition.x), double(cameraPosition.y),
                 double(cameraPosition.z));
    Vec3 forward;
    quatAxisY(forward, cameraRotation);
    // The pitch is stored 90 degrees up, which the reader takes off again: a pitch of 0 is written
    // as 90.000000 and read back as 0. The player's pitch below is stored without an offset.
    std::fprintf(file, "cameraOrient: %f %f %f\n", double(vec3Pitch(forward) * kDegreesPerRadian + 90.0f),
                 0.0, double(vec3Heading(forward) * kDegreesPerRadian));
    // Both pointers are needed. Without them the file ends after the camera lines, which the
    // reader takes as having no player.
    if (!playerPosition || !playerRotation)
        return;
    std::fprintf(file, "playerPos: %f %f %f\n", double(playerPosition->x), double(playerPosition->y),
                 double(playerPosition->z));
    std::fprintf(file, "playerOrient: %f %f %f\n", double(quatPitch(*playerRotation) * kDegreesPerRadian),
                 0.0, double(quatHeading(*playerRotation) * kDegreesPerRadian));
}

bool readCameraInfoFile(std::FILE* file, CameraInfo& info)
{
    char line[kCameraLineCapacity];
    // Passes over the level and time lines; their contents are not checked, but a file that ends
    // before them is refused.
    for (int i = 0; i < 2; ++i)
        if (!std::fgets(line, sizeof line, file))
            return false;
    // Parsed into locals and copied to info only after both lines succeed, which is what keeps
    // info untouched on failure.
    Vec3 position;
    Vec3 orient;
    if (!readTriple(file, " cameraPos: %f %f %f", position) ||
        !readTriple(file, " cameraOrient: %f %f %f", orient))
        return false;
    info.cameraPosition = position;
    info.cameraRotation = rotationOf(orient, 90.0f);
    Vec3 playerPosition;
    Vec3 playerOrient;
    // The order matters, since each call continues where the last one left the file. If the
    // position parses but the orientation does not, hasPlayer is false and the position is
    // discarded.
    info.hasPlayer = readTriple(file, " playerPos: %f %f %f", playerPosition) &&
                     readTriple(file, " playerOrient: %f %f %f", playerOrient);
    if (info.hasPlayer) {
        info.playerPosition = playerPosition;
        info.playerRotation = rotationOf(playerOrient, 0.0f);
    }
    return true;
}

void saveCameraInfo(DebugMenuItem* item, u32)
{
    std::FILE* file = std::fopen(cameraInfoPath().c_str(), "wt");
    if (!file)
        return;
    const fw::World* world = fw::gameInstance();
    const CameraObject* camera = fw::topCamera();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    Cameraman* cameraman = activeCameraman();
    // The object saved as the player is whatever the active camera-man follows. Without a
    // camera-man or a target, null pointers go to the writer and the player lines are left out.
    fw::GameObjectBase* followed = cameraman ? cameraman->getTarget() : nullptr;
    Vec3 playerPosition{};
    Quat playerRotation{};
    if (followed) {
        followed->getPosition(playerPosition);
        playerRotation = followed->getOrientation();
    }
    // Without a camera the lines are still written, from a zero position and a default rotation,
    // so the file keeps its layout.
    writeCameraInfo(file, world ? world->levelName.c_str() : "", local, camera ? camera->position() : Vec3{},
                    camera ? camera->orientation() : Quat{}, followed ? &playerPosition : nullptr,
                    followed ? &playerRotation : nullptr);
    std::fclose(file);
    requestWindowClose(item);
}

void readCameraInfo(DebugMenuItem* item, u32)
{
    std::FILE* file = std::fopen(cameraInfoPath().c_str(), "r");
    if (!file)
        return;
    CameraInfo info;
    // A file whose camera lines do not parse leaves the camera and the player where they are.
    if (readCameraInfoFile(file, info)) {
        if (Cameraman* cameraman = activeCameraman()) {
            BehaviorCommand command(kWarpToBehavior, nullptr, 1);
            const f32 where[3] = {info.cameraPosition.x, info.cameraPosition.y, info.cameraPosition.z};
            const Quat& q = info.cameraRotation;
            const f32 turn[4] = {q.x, q.y, q.z, q.w};
            command.addVector(where);
            command.addVector4(turn);
            // The file stores no cell, so the camera-man's present one is passed as the last
            // argument, after position and rotation.
            command.addPointer(cameraman->currentCell());
            cameraman->startBehavior(command);
        }
        fw::World* world = fw::gameInstance();
        Cameraman* cameraman = activeCameraman();
        if (info.hasPlayer && world && world->levelRequest && cameraman && cameraman->getTarget()) {
            // The level request keeps only the address of the placement, so it must outlive this
            // call; a local would dangle. The initialiser runs once, and for that reason the
            // fields are assigned afresh on each read.
            static fw::PlayerPlacement placement{Vec3{}, Quat{}, kNoCellId};
            placement.position = info.playerPosition;
            placement.orientation = info.playerRotation;
            // Unlike the camera's, the player's cell is looked up from the position that was read.
            placement.cellId = world->getCellId(zym::findCellAt(info.playerPosition));
            world->levelRequest->playerPlacement = &placement;
        }
    }
    // Reached for a file that did not parse as well, so it is closed and the menu goes away in
    // either case.
    std::fclose(file);
    requestWindowClose(item);
}
