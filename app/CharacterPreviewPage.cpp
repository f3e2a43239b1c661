/*
 * Opening the page creates a preview body, stands it on the ground in front of the viewer, and
 * builds setting, transform and model rows; opening a model row lists its clips. Rows reach the
 * page through their parent or model pointers, and the page's showModel and playAnimation pass
 * names to the body and record the rows in use, so that clearing can reset their labels. Sliders
 * share one pair of global handles for the row being edited and its window. Closing must clear the
 * records before the rows are released, and let go of the tool window before the controller it
 * points at.
 */
#include "app/CharacterPreviewPage.h"

#include "body/AnimBody.h"
#include "body/CharacterKind.h"
#include "core/Euler.h"
#include "core/Heading.h"
#include "core/ListResource.h"
#include "core/NameTable.h"
#include "core/ResourceManager.h"
#include "gameobject/Cameraman.h"
#include "physics/PhysicsWorld.h"
#include "scene/CameraStack.h"
#include "scene/SceneContext.h"
#include "scene/ThingType.h"

#include <cmath>
#include <cstring>
#include <strings.h>

namespace {

constexpr ResourceTag kListTag = makeResourceTag("minf");
constexpr ResourceTag kBodyTag = makeResourceTag("body");
constexpr ResourceTag kClipTag = makeResourceTag("banm");
constexpr const char* kAnimListName = "animlist";
constexpr const char* kBodyAnimsPrefix = "characters/bodyanims/";
constexpr const char* kCharactersPrefix = "characters/";
constexpr f32 kPlaceDistance = 2.5f;
constexpr f32 kRayAbove = 2.0f;
constexpr f32 kRayBelow = 8.0f;
constexpr u32 kGroundRayFilter = 0x2010;
// Compared with a squared length, so the horizontal part must be at least about 0.032 long.
constexpr f32 kMinimumFlat = 0.001f;
constexpr f32 kDegreesPerRadian = 57.29578f;
constexpr f32 kRadiansPerDegree = 0.017453292f;
constexpr f32 kLargestFloat = 3.4028235e38f;
constexpr f32 kDefaultLodDistances[4] = {10.0f, 20.0f, 30.0f, 40.0f};
constexpr int kLodLevels = 4;
constexpr int kFirstClipRow = 1; // a model row's children: "Show this model", then the clips

// The row being edited and its window: one at a time, since only the top window receives input.
DebugMenuHandle g_editingSlider;
DebugMenuHandle g_editingWindow;

// Ends the edit without touching the row's value; restoring it is up to the caller. The window may
// already be gone, in which case just the handles are reset.
void stopEditing()
{
    if (DebugMenuItem* item = g_editingWindow.get()) {
        DebugMenuWindow* window = item->asWindow();
        window->inputHandler = nullptr;
        window->inputUser = 0;
    }
    g_editingSlider.reset();
    g_editingWindow.reset();
}

// Registers the list's file before looking the resource up. The result can be null, and both
// callers then show a message instead of rows.
const void* findAnimList()
{
    addPermanentFile(kAnimListFile);
    return ResourceManager::find(kAnimListName, kListTag);
}

const char* boolText(bool on)
{
    return on ? "true" : "false";
}

// The cast is unchecked, so this works just for rows placed directly under the page, not for rows
// nested in a model row.
CharacterPreviewPage* pageOf(DebugMenuItem* item)
{
    return static_cast<CharacterPreviewPage*>(item->parent);
}

// The setting rows of the page: each steps its setting and shows it.
void stepLod(DebugMenuItem* row, u32)
{
    CharacterPreviewPage* page = pageOf(row);
    // Steps 0, 1, 2, 3 and back to 0: from 3 the next value 4 exceeds 3. The starting value -1
    // steps to 0. The body takes the setting over in showModel, not here.
    page->lod = page->lod + 1 > kLodLevels - 1 ? 0 : page->lod + 1;
    row->setLabelFormat("LOD: %d", page->lod);
}

void toggleDynamicLod(DebugMenuItem* row, u32)
{
    CharacterPreviewPage* page = pageOf(row);
    page->dynamicLod = !page->dynamicLod;
    row->setLabelFormat("Dynamic LOD: %s", boolText(page->dynamicLod));
}

void toggleMultipleBodyParts(DebugMenuItem* row, u32)
{
    CharacterPreviewPage* page = pageOf(row);
    page->multipleBodyParts = !page->multipleBodyParts;
    row->setLabelFormat("Multiple Body Parts: %s", boolText(page->multipleBodyParts));
}

void toggleBlend(DebugMenuItem* row, u32)
{
    CharacterPreviewPage* page = pageOf(row);
    page->blendTransitions = !page->blendTransitions;
    row->setLabelFormat("Blend animation transitions: %s", boolText(page->blendTransitions));
}

void clearModelsRow(DebugMenuItem* row, u32)
{
    pageOf(row)->clearAllModels();
}

void clearAnimationsRow(DebugMenuItem* row, u32)
{
    pageOf(row)->clearAllAnimations();
}

void showModelRow(DebugMenuItem* row, u32)
{
    auto* model = static_cast<PreviewModelEntry*>(row->parent);
    model->page->showModel(model);
}

void playAnimationRow(DebugMenuItem* row, u32)
{
    auto* clip = static_cast<PreviewNameEntry*>(row);
    static_cast<PreviewModelEntry*>(clip->model)->page->playAnimation(clip);
}

DebugMenuItem* addRow(DebugMenuItem* parent, const char* label, DebugMenuItem::Callback callback)
{
    // The label goes through "%s" so that a percent sign in it is not read as a format.
    DebugMenuItem* row = DebugMenu::addText(parent, "%s", label);
    row->onActivate = callback;
    return row;
}

// The horizontal forward axis of an orientation; false when it is (nearly) vertical.
bool flatForward(const Quat& orientation, Vec3& out)
{
    // The output is overwritten even when the result is false, and it is not normalised, so
    // callers must scale it themselves.
    quatAxisY(out, orientation);
    out.z = 0.0f;
    return out.x * out.x + out.y * out.y >= kMinimumFlat;
}

} // namespace

// The animation list

std::vector<const char*> animListBodies(const void* list)
{
    // The vector holds pointers to the table's own names, not copies, so it must not outlive the
    // list.
    std::vector<const char*> names;
    for (const NameTableEntry* entry = NameTable::nextOfType(list, nullptr, kBodyTag); entry;
         entry = NameTable::nextOfType(list, entry, kBodyTag))
        names.push_back(entry->name.get());
    return names;
}

bool animListClips(const void* list, const char* body, std::vector<const char*>& clips)
{
    const NameTableEntry* entry = NameTable::findAfterHeader(list, body);
    if (!entry)
        return false;
    // An entry without a list item still counts as found: the result is true and no clip is added.
    // Names are appended to what the vector already holds.
    if (const ListItem* item = listItemOf(*entry)) {
        for (u32 i = 0; i < item->count; ++i) {
            const ListRecord* record = item->record(i);
            if (record && record->key == kClipTag)
                clips.push_back(record->name.get());
        }
    }
    return true;
}

// Sliders

FloatSliderEntry::FloatSliderEntry()
{
    onActivate = startEditing;
}

FloatSliderEntry::~FloatSliderEntry()
{
    // A row released while it is edited (its page closed or rebuilt) hands the input back.
    if (g_editingSlider.get() == this)
        stopEditing();
}

FloatSliderEntry* FloatSliderEntry::editing()
{
    // The cast holds because startEditing is the one place that sets this handle, and it sets a
    // slider row.
    return static_cast<FloatSliderEntry*>(g_editingSlider.get());
}

void FloatSliderEntry::startEditing(DebugMenuItem* item, u32)
{
    auto* row = static_cast<FloatSliderEntry*>(item);
    DebugMenuWindow* window = row->window();
    if (!window)
        return;
    // Another row's edit ends here with its current value kept. This comes before the new handles
    // are set because stopEditing resets both of them.
    if (editing())
        stopEditing();
    row->valueBefore = row->value;
    g_editingSlider.set(row);
    g_editingWindow.set(window);
    window->inputHandler = editSlider;
    window->inputUser = 0;
    row->rowState = ROW_ALERT;
}

void FloatSliderEntry::editSlider(const DebugMenuInput* input, u32)
{
    FloatSliderEntry* row = editing();
    // The row can vanish while its window still has this handler; the handler then removes itself.
    if (!row) {
        stopEditing();
        return;
    }
    // Restoring goes through setValue, so the change callback runs and whatever followed the
    // slider, such as the body's position, goes back as well.
    if (input->close)
        row->setValue(row->valueBefore);
    if (input->close || input->accept || input->back) {
        // The window is looked up before stopEditing, which resets the handle. The row's highlight
        // then depends on whether it is still the selected one.
        DebugMenuItem* window = g_editingWindow.get();
        const bool selected = window && window->asWindow()->selection() == row;
        stopEditing();
        row->setHighlighted(selected);
        return;
    }
    // Scaling by the frame time keeps the rate independent of the frame rate: at speed 120, full
    // deflection (1.0) for 0.5 seconds adds 60.
    row->setValue(row->value + row->speed * input->horizontal * input->frameTime);
}

void FloatSliderEntry::setValue(f32 v)
{
    const f32 before = value;
    if (wrap) {
        const f32 range = maximum - minimum;
        // Wrapping keeps the value from minimum up to, but not including, maximum. With -180 to
        // 180, 190 gives fmod(370, 360) = 10 and so -170; 180 itself becomes -180. An empty range
        // yields the minimum rather than dividing by zero.
        f32 rest = range != 0.0f ? std::fmod(v - minimum, range) : 0.0f;
        // fmod keeps the sign of its first argument: for -190 it gives -10, and adding 360 makes
        // 350, so the value becomes 170.
        if (rest < 0.0f)
            rest += range;
        value = minimum + rest;
    } else {
        value = v < minimum ? minimum : v > maximum ? maximum : v;
    }
    // Setting an equal value is silent, so code that needs the callback's effect regardless, such
    // as the first label, must call it directly.
    if (value != before && onChange)
        onChange(this, changeUser);
}

void FloatSliderEntry::setChangeCallback(ChangeCallback callback, void* user)
{
    onChange = callback;
    changeUser = user;
}

void FloatSliderEntry::setMaximum(f32 limit)
{
    maximum = limit;
    // Runs the current value through the new limit, which can change it and trigger the callback.
    setValue(value);
}

void FloatSliderEntry::setMinimum(f32 limit)
{
    minimum = limit;
    setValue(value);
}

// The controller

void PreviewController::notifyChange()
{
    if (onChange)
        onChange(changeUser);
}

void PreviewController::clearAttachment()
{
    attachmentModel = -1;
    attachmentPoint.assign("");
    notifyChange();
}

// Replaces the set with the ids of the body's current layers; layers added later are not included
// until this runs again. Without a body the set ends up empty.
void PreviewController::setAllTargets()
{
    targets.clear();
    if (body)
        for (AnimBodyLayer* layer = body->layers; layer; layer = layer->next)
            targets.insert(layer->id);
    notifyChange();
}

void PreviewController::clearAllTargets()
{
    targets.clear();
    notifyChange();
}

// "Transform..."

namespace {

struct SliderSpec {
    const char* verb;
    const char* axis;
};
// The order must match PreviewTransformPage::values, since one index selects both the value and
// its label.
constexpr SliderSpec kSliders[6] = {{"Translate", "X"}, {"Translate", "Y"}, {"Translate", "Z"},
                                    {"Rotate", "X"},    {"Rotate", "Y"},    {"Rotate", "Z"}};

} // namespace

PreviewTransformPage::PreviewTransformPage(PreviewController* controller)
    : DebugMenuItem("Transform..."), controller(controller)
{
    onActivate = toggleExpand;
}

bool PreviewTransformPage::expand(bool open)
{
    populate(open);
    return open;
}

void PreviewTransformPage::populate(bool open)
{
    // Old rows go first, so a refresh does not add a second set. Releasing a slider that is being
    // edited also ends its edit.
    releaseChildren();
    if (!open)
        return;
    // The values are read back from the body at each rebuild. Without a body they keep what they
    // last held, zeros at first.
    if (AnimBody* body = controller ? controller->body : nullptr) {
        const Vec3 angles = eulerFromQuat(body->orientation, EULER_XYZ);
        const f32 read[6] = {body->position.x,
                             body->position.y,
                             body->position.z,
                             angles.x * kDegreesPerRadian,
                             angles.y * kDegreesPerRadian,
                             angles.z * kDegreesPerRadian};
        std::memcpy(values, read, sizeof values);
    }
    for (int i = 0; i < 6; ++i) {
        auto* row = new FloatSliderEntry;
        const bool angle = i >= 3;
        row->minimum = angle ? -180.0f : -kLargestFloat;
        row->maximum = angle ? 180.0f : kLargestFloat;
        row->speed = angle ? 120.0f : 2.0f;
        row->wrap = angle;
        // Assigned directly, so no callback runs yet and an angle of exactly 180 is shown as such
        // instead of wrapping to -180.
        row->value = values[i];
        row->setChangeCallback(applyTransformValue, &values[i]);
        // The row must be added before applyTransformValue is called, because that function finds
        // the page through the row's parent. The direct call gives the row its first label.
        DebugMenu::addItem(this, row);
        applyTransformValue(row, &values[i]);
    }
}

void PreviewTransformPage::applyTransformValue(FloatSliderEntry* row, void* value)
{
    auto* page = static_cast<PreviewTransformPage*>(row->parent);
    f32* field = static_cast<f32*>(value);
    *field = row->value;
    // The user pointer is the address of an element of values, so the subtraction recovers its
    // index: the address of values[4] gives 4, "Rotate Y".
    const int index = int(field - page->values);
    row->setLabelFormat("%s %s: %.2f", kSliders[index].verb, kSliders[index].axis, row->value);
    AnimBody* body = page->controller ? page->controller->body : nullptr;
    // While the page is not marked expanded, just the stored value and the label are updated and
    // the body stays where it is.
    if (!page->expanded || !body)
        return;
    const f32* v = page->values;
    // All six values are applied together, so changing one slider keeps the other five. The angle
    // order must be the one populate used to read them, or the body would turn when nothing was
    // edited.
    body->orientation = quatFromEuler(
        {v[3] * kRadiansPerDegree, v[4] * kRadiansPerDegree, v[5] * kRadiansPerDegree}, EULER_XYZ);
    // The move passes the body's own first cell, so sliding does not pick a new one. The bounds
    // are recomputed last, once turn and position are both set.
    body->moveTo({v[0], v[1], v[2]}, body->cellList[0]);
    body->recomputeBounds();
}

// "Targets..."

namespace {

PreviewController* controllerOf(DebugMenuItem* row)
{
    return static_cast<PreviewTargetsPage*>(row->parent)->controller;
}

} // namespace

PreviewTargetsPage::PreviewTargetsPage(PreviewController* controller)
    : DebugMenuItem("Targets..."), controller(controller)
{
    onActivate = toggleExpand;
}

bool PreviewTargetsPage::expand(bool open)
{
    populate(open);
    return open;
}

void PreviewTargetsPage::populate(bool open)
{
    releaseChildren();
    if (!open)
        return;
    auto model = controller->modelNames.find(controller->attachmentModel);
    DebugMenu::addText(this, "Attachment model: %s",
                       model != controller->modelNames.end() ? model->second.c_str() : "<none>");
    DebugMenu::addText(this, "Attachment point: %s",
                       controller->attachmentPoint.c_str()[0] ? controller->attachmentPoint.c_str()
                                                              : "<none>");
    addRow(this, "Clear attachment target",
           [](DebugMenuItem* row, u32) { controllerOf(row)->clearAttachment(); });
    addRow(this, "Set all anim targets", [](DebugMenuItem* row, u32) { controllerOf(row)->setAllTargets(); });
    addRow(this, "Clear all anim targets",
           [](DebugMenuItem* row, u32) { controllerOf(row)->clearAllTargets(); });
}

// The tool window

PreviewToolWindow::PreviewToolWindow(PreviewController* controller) : controller(controller)
{
    // The controller has room for one listener, and it keeps a plain pointer to this window, which
    // the destructor takes back.
    controller->onChange = [](void* window) { static_cast<PreviewToolWindow*>(window)->refreshTree(); };
    controller->changeUser = this;
    setLabel(kPreviewToolTitle);
    onClose = [](DebugMenuWindow* window, u32 user) { closeToolWindow(window, user); };
    DebugMenu::addItem(this, new PreviewTargetsPage(controller));
    DebugMenu::addItem(this, new PreviewTransformPage(controller));
}

PreviewToolWindow::~PreviewToolWindow()
{
    // The page nulls the window's controller before deleting it, hence the null test. Comparing
    // changeUser avoids removing a listener that has since replaced this one.
    if (controller && controller->changeUser == this) {
        controller->onChange = nullptr;
        controller->changeUser = nullptr;
    }
}

void PreviewToolWindow::refreshTree()
{
    const s32 remembered = selectedRow;
    refresh();
    // Loops over a copy, so a change to the child list during the refresh cannot invalidate the
    // iteration.
    for (DebugMenuItem* child : std::vector<DebugMenuItem*>(children))
        child->refreshTree();
    moveSelection(0);
    // moveSelection takes a distance, so the remembered index is turned into one from where the
    // selection now stands: remembered 5 with the selection at 2 moves by 3.
    moveSelection(remembered - selectedRow);
}

void PreviewToolWindow::closeToolWindow(DebugMenuItem* item, u32)
{
    for (DebugMenuItem* at = item; at; at = at->parent) {
        DebugMenuWindow* window = at->asWindow();
        if (window && window->owner) {
            // The extra reference keeps the window alive while its owner removes it, even if the
            // owner held the last one.
            window->addReference();
            window->owner->remove(window);
            window->release();
            return;
        }
    }
}

// Name rows

PreviewNameEntry::PreviewNameEntry(const char* fullName)
{
    name.assign(fullName);
    setLabel(shortName());
}

const char* PreviewNameEntry::shortName() const
{
    // The result points into name, so it is valid as long as the entry lives and its name is
    // unchanged. "characters/bodyanims/walk" gives "walk"; a name without the prefix comes back
    // whole.
    const size_t prefix = std::strlen(kBodyAnimsPrefix);
    return strncasecmp(name.c_str(), kBodyAnimsPrefix, prefix) == 0 ? name.c_str() + prefix : name.c_str();
}

void PreviewNameEntry::addInstance(int count)
{
    if (!instances.c_str()[0]) {
        instances.format("%d", count);
    } else {
        // The old text is copied first because format writes into the buffer it would otherwise be
        // reading. Counts 1 and then 3 give "1, 3".
        FixedString<kNameCapacity> before(instances.c_str());
        instances.format("%s, %d", before.c_str(), count);
    }
    setLabelFormat("%s [%s]", shortName(), instances.c_str());
}

void PreviewNameEntry::clearInstances()
{
    instances.assign("");
    setLabel(shortName());
}

PreviewModelEntry::PreviewModelEntry(const char* fullName, CharacterPreviewPage* page)
    : PreviewNameEntry(fullName), page(page)
{
    onActivate = toggleExpand;
}

bool PreviewModelEntry::expand(bool open)
{
    // Closing is refused while a clip row is in use, because the page's playing list holds plain
    // pointers to these rows. The loop skips the first row, which is a plain text row and must not
    // be cast to a name entry.
    if (!open) {
        for (size_t i = kFirstClipRow; i < children.size(); ++i)
            if (static_cast<PreviewNameEntry*>(children[i])->instances.c_str()[0])
                return true; // a clip started from here is playing
        releaseChildren();
        return false;
    }
    const void* list = findAnimList();
    if (!list) {
        DebugMenu::addText(this, "couldn't get animlist");
        return true;
    }
    std::vector<const char*> clips;
    if (!animListClips(list, name.c_str(), clips)) {
        DebugMenu::addText(this, "couldn't find body resource info");
        return true;
    }
    // Must stay the first child: the closing loop starts at kFirstClipRow and treats every later
    // row as a clip.
    addRow(this, "Show this model", showModelRow);
    for (const char* clip : clips) {
        auto* row = new PreviewNameEntry(clip);
        row->model = this;
        row->onActivate = playAnimationRow;
        DebugMenu::addItem(this, row);
    }
    return true;
}

// The page

CharacterPreviewPage::CharacterPreviewPage() : DebugMenuItem(kPreviewPageLabel)
{
    onActivate = toggleExpand;
}

CharacterPreviewPage::~CharacterPreviewPage()
{
    if (expanded)
        close();
}

bool CharacterPreviewPage::expand(bool open)
{
    if (!open) {
        close();
        return false;
    }
    // The body is made before the list is checked, so a page that opens with the error label still
    // has one, and close deletes it.
    body = new AnimBody;
    placeBody();
    const void* list = findAnimList();
    if (!list) {
        setLabel("Couldn't get anim list resource.");
        return true;
    }
    addSettingRows();
    if (!controller)
        controller = new PreviewController(body);
    DebugMenu::addItem(this, new PreviewTransformPage(controller));
    for (const char* name : animListBodies(list))
        DebugMenu::addItem(this, new PreviewModelEntry(name, this));
    return true;
}

// The activations fill the empty labels and also step each setting once. The starting values are
// therefore one step early: -1 becomes LOD 0, and each true becomes false.
void CharacterPreviewPage::addSettingRows()
{
    lod = -1;
    dynamicLod = multipleBodyParts = blendTransitions = true;
    const DebugMenuItem::Callback settings[] = {stepLod, toggleDynamicLod, toggleMultipleBodyParts};
    for (DebugMenuItem::Callback step : settings)
        addRow(this, "", step)->activate();
    addRow(this, "Clear all models", clearModelsRow);
    addRow(this, "Clear all animations", clearAnimationsRow);
    addRow(this, "", toggleBlend)->activate();
}

void CharacterPreviewPage::close()
{
    // Clearing writes to the clip and model rows through playing and shown, so it must happen
    // before releaseChildren destroys them, and while the body still exists.
    clearAllAnimations();
    clearAllModels();
    delete body;
    body = nullptr;
    // The tool window points at the controller: it leaves its stack and is released first.
    if (toolWindow) {
        if (toolWindow->owner)
            toolWindow->owner->remove(toolWindow);
        // The window may outlive this release if something else holds a reference; with a null
        // controller its destructor will not touch the deleted one.
        toolWindow->controller = nullptr;
        toolWindow->release();
        toolWindow = nullptr;
    }
    delete controller;
    controller = nullptr;
    releaseChildren();
    // Puts the normal label back in case opening had replaced it with the error text.
    setLabel(kPreviewPageLabel);
}

// Without a camera the body stays where its constructor put it. When the camera is a Cameraman
// with a target, that target's position, orientation and cell replace the camera's as the
// reference.
void CharacterPreviewPage::placeBody()
{
    SceneContext* scene = sceneContext();
    CameraObject* camera = scene && scene->cameraStack ? scene->cameraStack->top() : nullptr;
    if (!camera)
        return;
    auto* cameraman = dynamic_cast<Cameraman*>(camera);
    fw::GameObjectBase* followed = cameraman ? cameraman->getTarget() : nullptr;
    Vec3 viewer = camera->scenePosition();
    Quat viewerOrientation = camera->orientation();
    zym::Cell* cell = camera->currentCell();
    if (followed) {
        followed->getPosition(viewer);
        viewerOrientation = followed->getOrientation();
        cell = followed->getCell();
    }
    Vec3 d;
    // The camera's direction is preferred; if it looks almost straight up or down, the viewer's
    // own is tried, and then plain +Y. One of the three gives a usable length, so the division
    // below is not by zero.
    if (!flatForward(camera->orientation(), d) && !flatForward(viewerOrientation, d))
        d = {0.0f, 1.0f, 0.0f};
    // Scales the direction to the placing distance: (0.5, 0, 0) has length 0.5 and becomes (2.5,
    // 0, 0).
    d = d * (kPlaceDistance / std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z));
    Vec3 spot = viewer + d;
    RayHit hit;
    PhysicsWorld* world = currentPhysicsWorld();
    // The ray starts 2 above the spot and ends 8 below it, so ground somewhat higher than the
    // viewer's position is found too. Without a hit the body keeps the viewer's height.
    if (world && world->castRay({spot.x, spot.y, spot.z + kRayAbove}, {spot.x, spot.y, spot.z - kRayBelow},
                                kGroundRayFilter, nullptr, hit))
        spot = hit.point;
    // The negated direction turns the body back towards the viewer.
    quatFromDirection(body->orientation, d * -1.0f, 0.0f);
    body->moveTo(spot, cell);
    body->recomputeBounds();
}

void CharacterPreviewPage::showModel(PreviewModelEntry* model)
{
    if (!body)
        return;
    // In single mode the previous model goes, and its animations with it. Otherwise models add up,
    // and one whose name is already shown, in any letter case, is ignored.
    if (!multipleBodyParts) {
        clearAllModels();
    } else {
        for (PreviewModelEntry* other : shown)
            if (strcasecmp(other->name.c_str(), model->name.c_str()) == 0)
                return;
    }
    // The defaults are written first so that a model without a matching species does not inherit
    // the distances of the one shown before.
    std::memcpy(body->lodThresholds, kDefaultLodDistances, sizeof body->lodThresholds);
    if (const char* kind = std::strstr(model->name.c_str(), kCharactersPrefix)) {
        // The species name is what follows "characters/" in the model's name, so "characters/abc"
        // looks up "abc". The cast gives null for a species of another type, which keeps the
        // defaults.
        if (auto* species =
                dynamic_cast<ZUvoSpecies*>(findSpeciesByName(kind + std::strlen(kCharactersPrefix))))
            std::memcpy(body->lodThresholds, species->lodThreshold, sizeof body->lodThresholds);
    }
    body->manualLod = lod;
    body->autoLod = dynamicLod;
    // A model the body could not add is not recorded, so its row gets no number.
    if (body->addLayer(model->name.c_str(), -1, nullptr) == -1)
        return;
    shown.push_back(model);
    // The number is the model's place in the list, starting at 1, because it was added just
    // before.
    model->addInstance(int(shown.size()));
}

void CharacterPreviewPage::playAnimation(PreviewNameEntry* clip)
{
    auto* model = static_cast<PreviewModelEntry*>(clip->model);
    // With nothing on screen, the clip's own model is shown first. Otherwise the clip is queued on
    // the body as it stands, even if it was listed under another model.
    if (shown.empty())
        showModel(model);
    if (!body || !body->queueAnimation(clip->name.c_str(), -1, blendTransitions))
        return;
    // A clip started twice is listed twice and its label shows both numbers; clearing it twice
    // does no harm.
    playing.push_back(clip);
    clip->addInstance(int(playing.size()));
}

void CharacterPreviewPage::clearAllAnimations()
{
    for (PreviewNameEntry* clip : playing)
        clip->clearInstances();
    playing.clear();
    if (body)
        body->clearQueue(-1);
}

void CharacterPreviewPage::clearAllModels()
{
    // Animations are cleared first, so no clip row stays marked as playing once the models are
    // gone.
    clearAllAnimations();
    for (PreviewModelEntry* model : shown)
        model->clearInstances();
    shown.clear();
    if (body)
        body->removeLayer(-1);
}

void CharacterPreviewPage::openPreviewTool()
{
    if (!body)
        return;
    if (!toolWindow) {
        if (!controller)
            controller = new PreviewController(body);
        toolWindow = new PreviewToolWindow(controller);
        // The page's own reference keeps the window alive after the user closes it, so the next
        // call pushes the same window again. close gives the reference up.
        toolWindow->addReference();
    }
    if (DebugMenuWindow* window = this->window())
        window->owner->push(toolWindow);
}

void CharacterPreviewPage::loadTestEffects()
{
    if (!body)
        return;
    // Both files are registered before the effect is attached; the effect is named by its path
    // without the ".res" ending.
    addPermanentFile("levels/test/ruvo/fx/fx_slug.res");
    addPermanentFile("levels/test/ruvo/fx/fx_proxy.res");
    body->attachEffectToLayer(0, "levels/test/ruvo/fx/fx_proxy");
}

DebugMenuItem* makeEmptySubMenu(const char* label)
{
    auto* item = new DebugMenuItem(label);
    item->onActivate = DebugMenuItem::toggleExpand;
    return item;
}

int rowOffsetInParent(DebugMenuItem* item)
{
    DebugMenuWindow* window = item->window();
    if (!window || !item->parent)
        return 0;
    // Zero-based distance below the parent: a parent at row 4 and an item at row 6 give 1. A
    // result of 0 can also mean that the item has no window or no parent.
    return window->rowIndex(item) - window->rowIndex(item->parent) - 1;
}
