/*
 * Lists the levels and cut scenes of a resource as menu rows and turns a chosen row into a level
 * change. populate makes one row per entry, with the path as its label; changeLevel reads that
 * label back, fills the shared request and hangs it on the scene's level request. The change
 * itself happens later, when the application takes the request.
 */
#include "scene/LevelChangeDebugPage.h"

#include "core/NameTable.h"
#include "core/ResourceManager.h"
#include "scene/SceneContext.h"

#include <cstring>

namespace {

constexpr ResourceTag kListTag = makeResourceTag("minf");
constexpr ResourceTag kLevelTag = makeResourceTag("levl");

void copyPath(char (&out)[fw::kLevelChangePathCapacity], const char* text)
{
    // strncpy writes no terminator when the text fills the space, so the last byte is set by hand.
    std::strncpy(out, text, sizeof out - 1);
    out[sizeof out - 1] = '\0';
}

} // namespace

fw::LevelChangeRequest& debugLevelChangeRequest()
{
    // Static because the level request keeps just a pointer, which is read after changeLevel has
    // returned.
    static fw::LevelChangeRequest request{};
    return request;
}

void fillLevelChangeRequest(fw::LevelChangeRequest& request, const char* label)
{
    // "movies/scenes/intro" becomes the cut-scene path with its prefix kept. Both branches write
    // all three texts, so nothing of an earlier choice remains.
    if (std::strncmp(label, kCutScenePrefix, std::strlen(kCutScenePrefix)) == 0) {
        copyPath(request.levelPath, "");
        copyPath(request.cutScenePath, label);
        copyPath(request.startSpotName, kCutSceneStartSpot);
    } else {
        copyPath(request.levelPath, label);
        copyPath(request.cutScenePath, "");
        copyPath(request.startSpotName, "");
    }
}

void LevelChangePage::populate()
{
    addPermanentFile(kLevelListFileName);
    const void* list = ResourceManager::find(kLevelListResourceName, kListTag);
    if (!list) {
        DebugMenu::addText(this, "Couldn't get level list resource.");
        return;
    }
    for (const NameTableEntry* entry = NameTable::nextOfType(list, nullptr, kLevelTag); entry;
         entry = NameTable::nextOfType(list, entry, kLevelTag)) {
        const char* path = entry->name.get();
        addActionRow(this, path ? path : "", changeLevel);
    }
}

void LevelChangePage::clear()
{
    releaseChildren();
    setLabel("Change level...");
}

void LevelChangePage::changeLevel(DebugMenuItem* item, u32)
{
    fw::LevelChangeRequest& request = debugLevelChangeRequest();
    // The label is copied before the window is removed below, since the row that holds it may go
    // too.
    fillLevelChangeRequest(request, item->label.c_str());
    if (SceneContext* context = sceneContext(); context && context->levelRequest)
        context->levelRequest->levelChange = &request;
    DebugMenuWindow* window = item->window();
    if (window && window->owner)
        window->owner->remove(window); // may delete the window and this row with it
}
