/*
 * Drives a debug-menu page that previews character bodies and their clips, by activating rows and
 * reading back the labels, the body and the controller. Each fixture test puts a resource group in
 * place first and then activates the page, which builds its rows from the list; activating it
 * again closes it and drops the rows, body and controller. Row labels carry state, such as a
 * setting's value or an instance number, so they serve both as lookup keys and as results. The
 * scheduler, permanent group and scene context are shared globals, so each test clears what it
 * set.
 */
#include "app/CharacterPreviewPage.h"

#include "body/AnimBody.h"
#include "body/CharacterKind.h"
#include "core/GameSchedulers.h"
#include "core/Heading.h"
#include "core/ResourceManager.h"
#include "core/Scheduler.h"
#include "scene/CameraStack.h"
#include "scene/SceneContext.h"
#include "tests/body/BodyFixtures.h"
#include "tests/support/ResourceFiles.h"
#include "tests/support/TempDir.h"
#include "tools/resbuild/ListResourceWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// This name lies under "characters/bodyanims/" and gets the short row label "brolk"; the flag lies
// outside and keeps its whole name, so the two cover both ways of labelling.
constexpr const char* kBrolk = "characters/bodyanims/brolk";
constexpr const char* kFlag = "props/flag/body";

resbuild::ResourceData clip()
{
    resbuild::AnimationDescription description;
    description.length = 0.5f;
    description.boneTracks = {bodytest::rawTrack("spine", 0, {60}, {0, 0, 0, 0})};
    return resbuild::writeAnimation(description);
}

// Copies the labels in row order, so the result stays usable after the rows are rebuilt or closed.
std::vector<std::string> labels(const DebugMenuItem* item)
{
    std::vector<std::string> out;
    for (const DebugMenuItem* child : item->children)
        out.emplace_back(child->label.c_str());
    return out;
}

// "animlist.res": the list, two bodies and the first one's two clips; the page in a window on a
// stack, as the root window holds it.
class CharacterPreviewPageTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The two clock values are reciprocals and must be changed together.
        clock.secondsPerTick = 1.0f / 60.0f;
        clock.tickRate = 60.0f;
        gameScheduler = &clock;
        window = new DebugMenuWindow;
        menu.push(window);
        page = new CharacterPreviewPage;
        DebugMenu::addItem(window, page);
    }
    void TearDown() override
    {
        // The menu goes first, while the clock and the resource group still stand, because many
        // tests end with the page open.
        menu.clear();
        gameScheduler = nullptr;
        setPermanentGroup(nullptr);
        // The group is unregistered above before it is destroyed, so the permanent-group pointer
        // never refers to a dead one. It stays null if a test stops before creating it.
        if (group) {
            group->unloadAll();
            destroyResourceGroup(group);
        }
    }

    // Must run before the page is activated. With withList false the file still holds the bodies
    // and clips but no "animlist" entry, which separates a missing list from a missing file.
    void writeList(bool withList = true)
    {
        resbuild::ResourceFileWriter writer;
        if (withList)
            writer.add("animlist", makeResourceTag("minf"),
                       resbuild::writeAnimList(
                           {{kFlag, "animlist.res", {}},
                            {kBrolk, "animlist.res", {"characters/brolk/a", "characters/brolk/b"}}}));
        for (const char* body : {kBrolk, kFlag})
            writer.add(body, makeResourceTag("body"), resbuild::writeBody(bodytest::fourBoneBody()));
        for (const char* name : {"characters/brolk/a", "characters/brolk/b"})
            writer.add(name, makeResourceTag("banm"), clip());
        writeResourceFile("animlist.res", writer);
        group = createResourceGroup(1 << 20, 8);
        setPermanentGroup(group);
    }

    // Matches the whole label, state included: "brolk" no longer finds a row that reads "brolk
    // [1]". A miss records a failure and returns null, which the callers do not check.
    DebugMenuItem* row(DebugMenuItem* parent, const char* label)
    {
        for (DebugMenuItem* child : parent->children)
            if (std::string(child->label.c_str()) == label)
                return child;
        ADD_FAILURE() << "no row \"" << label << "\"";
        return nullptr;
    }
    // The cast is unchecked, so the label must be that of a model row. Fetch the row before
    // showing the model, since showing it changes the label.
    PreviewModelEntry* model(const char* label) { return static_cast<PreviewModelEntry*>(row(page, label)); }
    // Walks the body's linked list of layers, one per shown model here; the page must be open, or
    // there is no body to walk.
    int layers() const
    {
        int count = 0;
        for (AnimBodyLayer* layer = page->body->layers; layer; layer = layer->next)
            ++count;
        return count;
    }

    TempDir dir;
    Scheduler clock;
    ResourceGroup* group = nullptr;
    DebugMenu menu;
    DebugMenuWindow* window = nullptr;
    CharacterPreviewPage* page = nullptr;
};

TEST_F(CharacterPreviewPageTest, OpensWithItsSettingsOffAndOneRowPerBodyAndClosesBack)
{
    writeList();
    page->activate();
    ASSERT_NE(page->body, nullptr);
    EXPECT_EQ(labels(page), (std::vector<std::string>{
                                "LOD: 0", "Dynamic LOD: false", "Multiple Body Parts: false",
                                "Clear all models", "Clear all animations",
                                "Blend animation transitions: false", "Transform...", "brolk", kFlag}))
        << "a body under \"characters/bodyanims/\" is listed by the rest of its name";
    // The second activation closes the page.
    page->activate();
    EXPECT_EQ(page->body, nullptr);
    EXPECT_EQ(page->controller, nullptr);
    EXPECT_TRUE(page->children.empty());
    EXPECT_STREQ(page->label.c_str(), kPreviewPageLabel);
}

TEST_F(CharacterPreviewPageTest, WithoutTheListThePageSaysSo)
{
    writeList(false);
    page->activate();
    EXPECT_STREQ(page->label.c_str(), "Couldn't get anim list resource.");
    EXPECT_TRUE(page->children.empty());
    // Activating the page in its error state also closes it and brings the usual label back.
    page->activate();
    EXPECT_STREQ(page->label.c_str(), kPreviewPageLabel);
}

TEST_F(CharacterPreviewPageTest, WithoutTheListFileThePageSaysSo)
{
    // An empty group with no file written: the page must report this just as it does a file
    // without the list.
    group = createResourceGroup(1 << 16, 4);
    setPermanentGroup(group);
    page->activate();
    EXPECT_STREQ(page->label.c_str(), "Couldn't get anim list resource.");
}

TEST_F(CharacterPreviewPageTest, LodCyclesThroughFourLevels)
{
    writeList();
    page->activate();
    DebugMenuItem* lod = page->children[0];
    std::vector<std::string> seen;
    // Starting from 0, four steps give 1, 2, 3 and then 0 again, so the last one proves the wrap.
    for (int i = 0; i < 4; ++i) {
        lod->activate();
        seen.emplace_back(lod->label.c_str());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"LOD: 1", "LOD: 2", "LOD: 3", "LOD: 0"}));
}

TEST_F(CharacterPreviewPageTest, AModelRowListsItsClipsOrSaysItsBodyIsMissing)
{
    writeList();
    page->activate();
    PreviewModelEntry* brolk = model("brolk");
    brolk->activate();
    EXPECT_EQ(labels(brolk),
              (std::vector<std::string>{"Show this model", "characters/brolk/a", "characters/brolk/b"}));
    // No body of this name is in the file, so opening the row gives a single message row in place
    // of "Show this model" and the clips.
    auto* stray = new PreviewModelEntry("characters/none", page);
    DebugMenu::addItem(page, stray);
    stray->activate();
    EXPECT_EQ(labels(stray), (std::vector<std::string>{"couldn't find body resource info"}));
}

TEST_F(CharacterPreviewPageTest, MultipleBodyPartsDecidesWhetherAModelReplacesTheLast)
{
    writeList();
    page->activate();
    PreviewModelEntry* brolk = model("brolk");
    PreviewModelEntry* flag = model(kFlag);
    page->showModel(brolk);
    EXPECT_STREQ(brolk->label.c_str(), "brolk [1]");
    page->showModel(flag);
    EXPECT_STREQ(brolk->label.c_str(), "brolk") << "replaced: its instance list is gone";
    EXPECT_STREQ(flag->label.c_str(), "props/flag/body [1]");
    EXPECT_EQ(layers(), 1);

    // With the setting on, brolk joins the flag instead of replacing it, and its label shows 2 as
    // the second model on the body.
    row(page, "Multiple Body Parts: false")->activate();
    page->showModel(brolk);
    EXPECT_STREQ(brolk->label.c_str(), "brolk [2]");
    page->showModel(brolk);
    EXPECT_STREQ(brolk->label.c_str(), "brolk [2]") << "the same model twice changes nothing";
    EXPECT_EQ(layers(), 2);

    row(page, "Clear all models")->activate();
    EXPECT_STREQ(brolk->label.c_str(), "brolk");
    EXPECT_STREQ(flag->label.c_str(), kFlag);
    EXPECT_EQ(page->body->layers, nullptr);
}

TEST_F(CharacterPreviewPageTest, AShownModelTakesItsSpeciesLodDistancesAndThePagesLod)
{
    writeList();
    // Nothing hands the species to the page: it is found by name, so it has to exist before the
    // model is shown.
    ZUvoSpecies species;
    species.setName("bodyanims/brolk"); // the text after "characters/"
    const f32 distances[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    std::copy(distances, distances + 4, species.lodThreshold);
    page->activate();
    page->children[0]->activate(); // LOD 1
    page->children[1]->activate(); // dynamic LOD on
    page->showModel(model("brolk"));
    EXPECT_EQ(std::vector<f32>(page->body->lodThresholds, page->body->lodThresholds + 4),
              std::vector<f32>(distances, distances + 4));
    EXPECT_EQ(page->body->manualLod, 1);
    EXPECT_TRUE(page->body->autoLod);
    // Multiple parts is off, so the flag replaces brolk, and brolk's distances (last one 4) must
    // not linger.
    page->showModel(model(kFlag));
    EXPECT_EQ(page->body->lodThresholds[3], 40.0f) << "no species: the default distances";
}

TEST_F(CharacterPreviewPageTest, AClipStartedFirstShowsItsModelAndKeepsTheModelRowOpen)
{
    writeList();
    page->activate();
    PreviewModelEntry* brolk = model("brolk");
    brolk->activate();
    // Child 0 is "Show this model", so the clips start at 1.
    DebugMenuItem* a = brolk->children[1];
    a->activate();
    EXPECT_STREQ(brolk->label.c_str(), "brolk [1]");
    EXPECT_STREQ(a->label.c_str(), "characters/brolk/a [1]");
    // This would normally close the row, but closing would drop the clip row that shows the
    // playing instance. That is also why the pointer to it is still good below.
    brolk->activate();
    EXPECT_TRUE(brolk->expanded) << "a clip started from it plays";
    EXPECT_EQ(brolk->children.size(), 3u);

    row(page, "Clear all animations")->activate();
    EXPECT_STREQ(a->label.c_str(), "characters/brolk/a");
    EXPECT_STREQ(brolk->label.c_str(), "brolk [1]") << "the model stays";
    brolk->activate();
    EXPECT_FALSE(brolk->expanded);
    EXPECT_TRUE(brolk->children.empty());
}

// A camera of its own place and orientation that follows nothing.
class StillCamera : public CameraObject {
public:
    zym::Cell* currentCell() const override { return nullptr; }
    Vec3 position() const override { return at; }
    Quat orientation() const override { return facing; }

    // The expected spots of the placement cases are worked out from this point, so moving it means
    // changing them too.
    Vec3 at = {1.0f, 2.0f, 3.0f};
    Quat facing = kQuatIdentity;
};

// The forward vector need not have unit length; the spot is the body's expected world position.
struct Placement {
    const char* what;
    Vec3 cameraForward;
    Vec3 spot;
};

class CharacterPreviewPlacement : public CharacterPreviewPageTest,
                                  public testing::WithParamInterface<Placement> {};

TEST_P(CharacterPreviewPlacement, TheBodyStandsBeforeTheViewerFacingIt)
{
    writeList();
    StillCamera camera;
    quatFromDirection(camera.facing, GetParam().cameraForward, 0.0f);
    CameraStack stack;
    stack.push(&camera);
    SceneContext context;
    context.cameraStack = &stack;
    // The context is needed only while the page opens, when the body is placed. It is cleared
    // straight after, since it and the camera are locals that die before the fixture closes the
    // page.
    setSceneContext(&context);
    page->activate();
    setSceneContext(nullptr);
    const Vec3 at = page->body->position;
    EXPECT_NEAR(at.x, GetParam().spot.x, 1e-4f);
    EXPECT_NEAR(at.y, GetParam().spot.y, 1e-4f);
    EXPECT_NEAR(at.z, GetParam().spot.z, 1e-4f);
    Vec3 forward;
    quatAxisY(forward, page->body->orientation);
    const Vec3 toViewer = camera.at - at;
    // The viewer is 2.5 away on the ground plane, so the dot product reaches 2.5 only if the
    // body's forward axis is level, of unit length and aimed at the viewer.
    EXPECT_NEAR(forward.x * toViewer.x + forward.y * toViewer.y, 2.5f, 1e-3f) << "it faces the viewer";
    stack.clear();
}

// The spot is 2.5 along the camera's heading with height kept. Level: x is 1 + 2.5 = 3.5. Tilted:
// (0, -3, 4) flattens to heading -y, renormalised, so y is 2 - 2.5 = -0.5, not the 0.5 that the
// unflattened direction would give. Straight down has no heading of its own, and +y is expected: 2
// + 2.5 = 4.5.
INSTANTIATE_TEST_SUITE_P(Cameras, CharacterPreviewPlacement,
                         testing::Values(Placement{"level", {1.0f, 0.0f, 0.0f}, {3.5f, 2.0f, 3.0f}},
                                         Placement{"tilted", {0.0f, -3.0f, 4.0f}, {1.0f, -0.5f, 3.0f}},
                                         Placement{"straight down", {0.0f, 0.0f, -1.0f}, {1.0f, 4.5f, 3.0f}}),
                         [](const testing::TestParamInfo<Placement>& info) {
                             // GoogleTest allows no spaces in parameter names, so "straight down"
                             // becomes "straight_down".
                             std::string name = info.param.what;
                             for (char& c : name)
                                 c = c == ' ' ? '_' : c;
                             return name;
                         });

TEST(FloatSliderEntry, WrapsOrLimitsAndCallsBackOnlyOnChange)
{
    FloatSliderEntry row;
    int calls = 0;
    row.setChangeCallback([](FloatSliderEntry*, void* count) { ++*static_cast<int*>(count); }, &calls);
    row.minimum = -180.0f;
    row.maximum = 180.0f;
    row.wrap = true;
    // Wrapping shifts by the whole range of 360: 190 becomes -170, and -190 becomes 170.
    row.setValue(190.0f);
    EXPECT_FLOAT_EQ(row.value, -170.0f);
    row.setValue(-190.0f);
    EXPECT_FLOAT_EQ(row.value, 170.0f);
    row.wrap = false;
    // Without wrapping the value stops at the limit, 180. Repeating 500 gives 180 again, so no
    // fourth call is made.
    row.setValue(500.0f);
    EXPECT_FLOAT_EQ(row.value, 180.0f);
    row.setValue(500.0f);
    EXPECT_EQ(calls, 3) << "the last call left the value as it was";
    // Lowering the limit below the current 180 pulls the value down to 100, which counts as a
    // change and makes the fourth call.
    row.setMaximum(100.0f);
    EXPECT_FLOAT_EQ(row.value, 100.0f) << "a new limit applies at once";
    EXPECT_EQ(calls, 4);
}

TEST_F(CharacterPreviewPageTest, EditingASliderMovesTheBodyAndCloseRestoresIt)
{
    writeList();
    page->activate();
    DebugMenuItem* transform = row(page, "Transform...");
    transform->activate();
    ASSERT_EQ(transform->children.size(), 6u);
    EXPECT_STREQ(transform->children[0]->label.c_str(), "Translate X: 0.00");
    EXPECT_STREQ(transform->children[5]->label.c_str(), "Rotate Z: 0.00");
    auto* x = static_cast<FloatSliderEntry*>(transform->children[0]);
    // Activating a slider takes over the window's input handler; the test then plays the window's
    // part and calls that handler directly.
    x->activate();
    EXPECT_EQ(FloatSliderEntry::editing(), x);
    ASSERT_NE(window->inputHandler, nullptr);
    // The first field is the elapsed time and the second the push: 2 per second x 0.5 s x 1.0 =
    // 1.00.
    const DebugMenuInput push = {0.5f, 1.0f, 0.0f, 0, 0, 0, 0, 0};
    window->inputHandler(&push, window->inputUser);
    EXPECT_STREQ(x->label.c_str(), "Translate X: 1.00") << "2 per second for half a second";
    EXPECT_FLOAT_EQ(page->body->position.x, 1.0f);
    const DebugMenuInput close = {0.5f, 0.0f, 0.0f, 0, 0, 1, 0, 0};
    window->inputHandler(&close, window->inputUser);
    EXPECT_EQ(window->inputHandler, nullptr);
    EXPECT_EQ(FloatSliderEntry::editing(), nullptr);
    EXPECT_FLOAT_EQ(page->body->position.x, 0.0f) << "close puts the value back";

    static_cast<FloatSliderEntry*>(transform->children[1])->activate();
    // Closing the parent row releases the slider in mid-edit. Were the handler left in place, the
    // window would go on calling into a row that is gone.
    transform->activate();
    EXPECT_EQ(window->inputHandler, nullptr) << "a row released while edited hands the input back";
    EXPECT_EQ(FloatSliderEntry::editing(), nullptr);
}

TEST_F(CharacterPreviewPageTest, TheToolWindowLeavesTheStackBeforeItsControllerGoes)
{
    writeList();
    page->activate();
    page->showModel(model("brolk"));
    page->openPreviewTool();
    ASSERT_EQ(menu.top(), page->toolWindow);
    EXPECT_STREQ(menu.top()->label.c_str(), kPreviewToolTitle);
    EXPECT_EQ(labels(menu.top()), (std::vector<std::string>{"Targets...", "Transform..."}));
    DebugMenuItem* targets = menu.top()->children[0];
    targets->activate();
    EXPECT_EQ(labels(targets),
              (std::vector<std::string>{"Attachment model: <none>", "Attachment point: <none>",
                                        "Clear attachment target", "Set all anim targets",
                                        "Clear all anim targets"}));
    // Sets the one shown model as a target. The open rows are rebuilt by this, so the next check
    // fetches the row from the window again instead of using the old pointer.
    targets->children[3]->activate();
    EXPECT_EQ(page->controller->targets.size(), 1u);
    EXPECT_EQ(labels(menu.top()->children[0]).size(), 5u) << "the change rebuilt the open page";
    // Closing the page must also take its tool window off the stack, leaving only the fixture's
    // window.
    page->activate();
    EXPECT_EQ(menu.top(), window);
    EXPECT_EQ(menu.windows.size(), 1u);
}

} // namespace
