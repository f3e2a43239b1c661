// The developer menu's character preview: "Character preview..." puts a preview body next to the
// player, lists the bodies of the animation list "animlist" with their clips, shows one or several
// body parts, plays clips, sets the level of detail and blending, and moves and turns the body with
// the "Transform..." sliders. The companion tool window ("Targets..." and "Transform...") and the
// small helpers beside it are complete but nothing in the game opens or calls them.
#pragma once

#include "core/DebugMenu.h"
#include "core/Types.h"
#include "core/Vector.h"

#include <map>
#include <set>
#include <vector>

class AnimBody;
struct AnimBodyLayer;
class CharacterPreviewPage;

constexpr const char* kAnimListFile = "animlist.res";
constexpr const char* kPreviewPageLabel = "Character preview...";
constexpr const char* kPreviewToolTitle = "Super-Deluxe Character Preview Tool";

// The animation list's reads the pages make (and the 'minf' fuzz target repeats): the 'body'
// entries' names in table order, and one body's clips ('banm' records) in table order, false when
// the list has no entry of that name.
std::vector<const char*> animListBodies(const void* list);
bool animListClips(const void* list, const char* body, std::vector<const char*>& clips);

// A value row the pad's stick changes while it is being edited: activating starts editing, close
// restores the value from before, accept or back keep the new one.
class FloatSliderEntry : public DebugMenuItem {
public:
    using ChangeCallback = void (*)(FloatSliderEntry* row, void* user);

    FloatSliderEntry(); // 0 in the largest finite range, 5 per second, no wrapping
    ~FloatSliderEntry() override;

    static void startEditing(DebugMenuItem* item, u32 user);
    // The window's input handler while a row is edited; it edits the row being edited (one at a
    // time: only the top window receives input), so its user word is unused.
    static void editSlider(const DebugMenuInput* input, u32 user);
    static FloatSliderEntry* editing(); // null when no row is being edited

    void setValue(f32 v); // wrapped or limited; the callback when the value changed
    void setChangeCallback(ChangeCallback callback, void* user);
    void setSpeed(f32 perSecond) { speed = perSecond; }
    void setWrap(bool on) { wrap = on; }
    void setMaximum(f32 limit); // then setValue (value)
    void setMinimum(f32 limit);

    ChangeCallback onChange = nullptr;
    void* changeUser = nullptr; // not owned
    f32 valueBefore = 0.0f;
    f32 value = 0.0f;
    f32 minimum = -3.4028235e38f;
    f32 maximum = 3.4028235e38f;
    f32 speed = 5.0f; // per second at full deflection
    bool wrap = false;
};

// The tool window's model: the body it edits, the attachment and the animation targets.
class PreviewController {
public:
    static constexpr int kNameCapacity = 64;
    using ChangeCallback = void (*)(void* user);

    explicit PreviewController(AnimBody* body) : body(body) {}
    void notifyChange(); // the change callback with its user word, when one is set
    void clearAttachment();
    void setAllTargets();
    void clearAllTargets();

    AnimBody* body; // not owned
    ChangeCallback onChange = nullptr;
    void* changeUser = nullptr; // not owned
    std::map<s32, FixedString<kNameCapacity>> modelNames;
    std::map<s32, FixedString<kNameCapacity>> otherNames;
    s32 attachmentModel = -1; // -1: none
    FixedString<kNameCapacity> attachmentPoint;
    std::set<s32> targets; // animation targets of the body, by id (ordered, never by address)
    u32 spare = 0;
};

// "Transform...": six sliders for the body's position and its XYZ angles in degrees. Its rows are
// rebuilt by refresh while it is open.
class PreviewTransformPage : public DebugMenuItem {
public:
    explicit PreviewTransformPage(PreviewController* controller);
    bool expand(bool open) override;
    void refresh() override { populate(expanded); }
    void populate(bool open);
    static void applyTransformValue(FloatSliderEntry* row, void* value);

    PreviewController* controller; // not owned
    f32 values[6] = {};            // position x, y, z, angles x, y, z
};

// "Targets...": the attachment and the animation targets of the tool window's controller.
class PreviewTargetsPage : public DebugMenuItem {
public:
    explicit PreviewTargetsPage(PreviewController* controller);
    bool expand(bool open) override;
    void refresh() override { populate(expanded); }
    void populate(bool open);

    PreviewController* controller; // not owned
};

// The companion window; it keeps a plain pointer to its controller, so it must be closed and
// released before the controller goes (the page does so).
class PreviewToolWindow : public DebugMenuWindow {
public:
    explicit PreviewToolWindow(PreviewController* controller);
    ~PreviewToolWindow() override;
    void refreshTree() override; // rebuilds the pages, keeping the selected row index
    static void closeToolWindow(DebugMenuItem* item, u32 user);

    PreviewController* controller; // not owned
};

// A body or clip row: its label is the short name, with the instance list in brackets while in use.
class PreviewNameEntry : public DebugMenuItem {
public:
    static constexpr int kNameCapacity = 100;

    explicit PreviewNameEntry(const char* fullName);
    const char* shortName() const; // without a leading "characters/bodyanims/" (any case)
    void addInstance(int count);   // "%d", then ", %d" appended; the label shows the list
    void clearInstances();         // the short-name label back

    FixedString<kNameCapacity> name;
    FixedString<kNameCapacity> instances; // empty when not in use
    PreviewNameEntry* model = nullptr;    // a clip's body row; not owned
};

class PreviewModelEntry : public PreviewNameEntry {
public:
    PreviewModelEntry(const char* fullName, CharacterPreviewPage* page);
    bool expand(bool open) override;

    CharacterPreviewPage* page; // not owned
};

class CharacterPreviewPage : public DebugMenuItem {
public:
    CharacterPreviewPage();
    ~CharacterPreviewPage() override; // closes the page first
    bool expand(bool open) override;

    void showModel(PreviewModelEntry* model);
    void playAnimation(PreviewNameEntry* clip);
    void clearAllAnimations();
    void clearAllModels();
    void openPreviewTool(); // nothing without a body; nothing in the game calls it
    void loadTestEffects(); // nothing calls it

    AnimBody* body = nullptr;                // owned while open
    PreviewToolWindow* toolWindow = nullptr; // one reference; null: none
    PreviewController* controller = nullptr; // owned while open
    std::vector<PreviewNameEntry*> playing;  // clips started; children of model rows
    std::vector<PreviewModelEntry*> shown;   // models shown; children of the page
    bool blendTransitions = true;
    bool multipleBodyParts = true;
    bool dynamicLod = true;
    s32 lod = -1;

private:
    void placeBody();
    void addSettingRows();
    void close();
};

// Unreferenced helpers the menu code keeps: an empty lazily built sub-menu, a row's index under
// its parent, and the game state variable setter.
DebugMenuItem* makeEmptySubMenu(const char* label);
int rowOffsetInParent(DebugMenuItem* item);
