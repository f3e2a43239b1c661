/*
 * Checks option records, the sorted registry that holds them and the game's own list of options.
 * Local registries cover order, capacity and redefinition, and bare records cover stepping, ranges
 * and menu text; the later tests use the process-wide registry. Callbacks append to one shared
 * list, which a test clears just before the step it checks. Tests that change a game option put it
 * back afterwards, and options added for a test start with "test/", so the walk over the registry
 * can leave them out.
 */
#include "core/DebugOption.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Records what the change callbacks heard.
std::vector<s32> g_heard;
void hear(s32 value)
{
    g_heard.push_back(value);
}
// Maps a value v to -1000 - v, so an entry from this callback cannot be taken for one that hear
// made from the same small value.
void hearOther(s32 value)
{
    g_heard.push_back(-1000 - value);
}

// Puts a process-wide option back as it was, so tests that step one leave no trace.
class OptionRestorer {
public:
    // Copies the whole record, not just its value, so a changed range or callback is undone as
    // well. For an unknown path the pointer is null and the copy is an empty record.
    explicit OptionRestorer(const char* path)
        : option(findDebugOption(path)), saved(option ? *option : DebugOption{})
    {}
    ~OptionRestorer()
    {
        // Assigns the record directly, so no change callback runs while the old state is put back.
        if (option)
            *option = saved;
    }
    DebugOption* option;

private:
    DebugOption saved;
};

TEST(DebugOptionRegistry, NewRecordIsZeroAndHiddenAndAddedOnce)
{
    DebugOptionRegistry registry;
    DebugOption* first = registry.add("render/ui");
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->path, "render/ui");
    EXPECT_EQ(first->value, 0);
    EXPECT_EQ(first->minimum, 0);
    EXPECT_EQ(first->limit, 0);
    EXPECT_EQ(first->onChange, nullptr);
    EXPECT_EQ(first->labels, nullptr);
    EXPECT_TRUE(first->isMenuHidden());
    // Adding a known path gives back the existing record and does not raise the count.
    EXPECT_EQ(registry.add("render/ui"), first);
    EXPECT_EQ(registry.count(), 1);
}

TEST(DebugOptionRegistry, SecondDefinitionResetsTheRecord)
{
    static const char* const kFirstLabels[] = {"a", "b"};
    static const char* const kSecondLabels[] = {"x", "y", "z"};
    DebugOptionRegistry registry;
    // The settings are value, minimum, limit, labels, the flag that lists the option in the menu,
    // and the callback. The record must stay at the same address through later definitions, since
    // callers keep pointers to it.
    DebugOption* option = registry.define("shell/slow motion", {1, 0, 2, kFirstLabels, 0, hear});
    option->value = 1;
    g_heard.clear();

    EXPECT_EQ(registry.define("shell/slow motion", {2, -1, 3, kSecondLabels, 0, hearOther}), option);
    EXPECT_EQ(option->value, 2);
    EXPECT_EQ(option->minimum, -1);
    EXPECT_EQ(option->limit, 3);
    EXPECT_EQ(option->labels, kSecondLabels);
    EXPECT_EQ(option->onChange, hearOther);
    EXPECT_TRUE(g_heard.empty()) << "registration must not call the callback";

    // Labels and callback not given: the record keeps the ones it has.
    registry.define("shell/slow motion", {0, 0, 3});
    EXPECT_EQ(option->labels, kSecondLabels);
    EXPECT_EQ(option->onChange, hearOther);
    EXPECT_TRUE(option->isMenuHidden());

    // A null label table counts as not given, while the flag 1 lists the option. The flag is taken
    // from each definition: leaving it out just before had hidden the option.
    registry.define("shell/slow motion", {0, 0, 3, nullptr, 1});
    EXPECT_FALSE(option->isMenuHidden());
}

TEST(DebugOptionRegistry, KeepsByteOrderAndFindsExactPaths)
{
    // Upper case, digits and the underscore sort before lower case; a prefix before its longer
    // forms. Added in an order that no append would keep sorted.
    const char* const added[] = {
        "render/ui",        "render/bloom/show surface #", "_AI_/x", "ai/debug navigation",
        "render/Menu/draw", "render/bloom/show surface",   "1combat"};
    // In byte order "1" comes before "_" and "_" before "a", and the capital in "render/Menu"
    // comes before the small "b" of "render/bloom".
    const char* const expected[] = {"1combat",
                                    "_AI_/x",
                                    "ai/debug navigation",
                                    "render/Menu/draw",
                                    "render/bloom/show surface",
                                    "render/bloom/show surface #",
                                    "render/ui"};
    DebugOptionRegistry registry;
    std::vector<DebugOption*> records;
    for (const char* path : added)
        records.push_back(registry.add(path));

    ASSERT_EQ(registry.count(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_STREQ(registry.at(i)->path, expected[i]) << i;
    // An index on either side of the range gives null, so a caller may probe without checking the
    // count first.
    EXPECT_EQ(registry.at(-1), nullptr);
    EXPECT_EQ(registry.at(7), nullptr);

    // Records stay where they were carved while the array is re-sorted around them.
    for (size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(registry.find(added[i]), records[i]) << added[i];
    // Near misses: another case, a prefix of a stored path, and a stored path with one letter
    // more. None may match.
    EXPECT_EQ(registry.find("render/UI"), nullptr);
    EXPECT_EQ(registry.find("render/u"), nullptr);
    EXPECT_EQ(registry.find("render/uis"), nullptr);
    EXPECT_EQ(registry.find(""), nullptr);
}

TEST(DebugOptionRegistry, HoldsExactlyItsCapacity)
{
    // The registry works with these strings' own characters, so they have to stay in place for as
    // long as it is used.
    static std::vector<std::string> paths;
    for (int i = 0; i < DebugOptionRegistry::kCapacity; ++i)
        paths.push_back("option " + std::to_string(i));
    DebugOptionRegistry registry;
    // Runs only once the list is complete: a growing vector moves its strings, which would leave
    // earlier path pointers dangling.
    for (const std::string& path : paths)
        registry.add(path.c_str());
    EXPECT_EQ(registry.count(), DebugOptionRegistry::kCapacity);
    // Compares pointers, not text: the record keeps the caller's pointer and makes no copy.
    EXPECT_EQ(registry.find("option 199")->path, paths[199].c_str());
    // An existing path is still found when the registry is full.
    EXPECT_NE(registry.add("option 0"), nullptr);
}

TEST(DebugOptionRegistryDeathTest, OneMoreThanCapacityIsFatal)
{
    static std::vector<std::string> paths;
    // The loop includes the capacity itself, so it makes 201 paths, "option 0" to "option 200",
    // and the last add is the one that must fail.
    for (int i = 0; i <= DebugOptionRegistry::kCapacity; ++i)
        paths.push_back("option " + std::to_string(i));
    // The block runs in a child process, so the exit does not end the test program. Both the exit
    // code and the message on standard error are checked.
    EXPECT_EXIT(
        {
            DebugOptionRegistry registry;
            for (const std::string& path : paths)
                registry.add(path.c_str());
        },
        testing::ExitedWithCode(3),
        "DebugOptionRegistry::add - more than 200 options, cannot add \"option 200\"");
}

enum class Step { Up, Down };

// One step from a starting value. The limit is exclusive, so the largest value reached by stepping
// is limit - 1.
struct StepCase {
    s32 value;
    s32 minimum;
    s32 limit;
    Step step;
    s32 expected;
};

// With limit 101 the top is 100, so a step down from -100 lands there. A value already outside is
// brought back by one step: 500 going up gives the minimum 0, and -7 going down gives 5 - 1 = 4.
// The last two rows stand at the ends of the integer range, where adding to INT_MAX would
// overflow.
const StepCase kStepCases[] = {
    {1, 0, 2, Step::Up, 0},             // a switch toggles up ...
    {0, 0, 2, Step::Down, 1},           // ... and down
    {0, 0, 2, Step::Up, 1},             //
    {-100, -100, 101, Step::Down, 100}, // shadow direction wraps at both ends
    {100, -100, 101, Step::Up, -100},   //
    {5, 5, 30, Step::Up, 6},            //
    {500, 0, 101, Step::Up, 0},         // a script stored a value above the range
    {-7, 0, 5, Step::Down, 4},          // ... or below it
    {INT_MAX, 0, 2, Step::Up, 0},       // no overflow at the top
    {INT_MIN + 1, INT_MIN, 0, Step::Down, INT_MIN},
};

class DebugOptionStep : public testing::TestWithParam<StepCase> {};

TEST_P(DebugOptionStep, WrapsAndAnnouncesTheNewValue)
{
    const StepCase& c = GetParam();
    // A bare record orders its fields differently from the settings: path first, then value,
    // minimum, limit, callback, labels and the menu flag.
    DebugOption option{"test", c.value, c.minimum, c.limit, hear, nullptr, 1};
    g_heard.clear();
    if (c.step == Step::Up)
        option.increment();
    else
        option.decrement();
    EXPECT_EQ(option.value, c.expected);
    // Comparing the whole list demands exactly one call, with the value after wrapping and not one
    // from halfway through the step.
    EXPECT_EQ(g_heard, std::vector<s32>{c.expected});
}

INSTANTIATE_TEST_SUITE_P(Cases, DebugOptionStep, testing::ValuesIn(kStepCases));

TEST(DebugOption, SetValueStoresAnyIntegerAndCallsBack)
{
    DebugOption option{"render/shadows/alpha", 38, 0, 101, hear, nullptr, 1};
    g_heard.clear();
    // The range ends at 100, yet 500 is kept as it is: only stepping wraps, storing does not
    // clamp.
    option.setValue(500);
    EXPECT_EQ(option.value, 500);
    EXPECT_EQ(g_heard, std::vector<s32>{500});

    // Without a callback the store must still work.
    option.onChange = nullptr;
    option.setValue(-3);
    EXPECT_EQ(option.value, -3);
}

TEST(DebugOption, SetRangeMovesOnlyAValueOutside)
{
    DebugOption option{"test", 7, 0, 10, hear, nullptr, 1};
    g_heard.clear();
    // The new range allows 0 to 4, so 7 is outside. It goes to the minimum 0, not to the nearest
    // value 4, and the callback hears of it.
    option.setRange(0, 5);
    EXPECT_EQ(option.value, 0);
    EXPECT_EQ(g_heard, std::vector<s32>{0});

    option.value = 3;
    g_heard.clear();
    // 3 is the last value of the range 2 to 3, so it stays and no callback runs.
    option.setRange(2, 4);
    EXPECT_EQ(option.value, 3);
    EXPECT_EQ(option.minimum, 2);
    EXPECT_EQ(option.limit, 4);
    EXPECT_TRUE(g_heard.empty());

    // The value is set to the minimum, which is the same 3 as before, and the callback is still
    // called.
    option.setRange(3, 3); // empty range: every value is outside
    EXPECT_EQ(option.value, 3);
    EXPECT_EQ(g_heard, std::vector<s32>{3});
}

TEST(DebugOption, MenuTextShowsTheLabelOrTheNumber)
{
    // The value is used as an index, so 1 picks the second label.
    static const char* const kLabels[] = {"-20dB", "-25dB", "-30dB"};
    DebugOption option{"sound/3d falloff final", 1, 0, 3, nullptr, kLabels, 1};
    char text[100];
    option.formatMenuText(text, sizeof text);
    EXPECT_STREQ(text, "sound/3d falloff final: -25dB");

    // A value a script stored outside the range has no label to show.
    option.value = 3;
    // 3 equals the limit and would be an index one past the last label, so no label is given and
    // the text falls back to the number.
    EXPECT_EQ(option.label(), nullptr);
    option.formatMenuText(text, sizeof text);
    EXPECT_STREQ(text, "sound/3d falloff final: 3");

    // The path is cut to 60 characters before the value is added, which keeps the sign and digits
    // whole.
    const std::string longPath(70, 'p');
    DebugOption plain{longPath.c_str(), -4, -10, 10, nullptr, nullptr, 1};
    plain.formatMenuText(text, sizeof text);
    EXPECT_EQ(std::string(text), std::string(60, 'p') + ": -4");
}

// The game's variables as the design lists them, in its order (which is not quite byte order).
const char* const kGamePaths[] = {
    "1combat/combat data",
    "1combat/combat physics data",
    "1combat/free fairy cost",
    "1combat/frustrum data",
    "1combat/invincibility",
    "1combat/trollpower",
    "1combat/show collision cost",
    "1combat/speedy player",
    "_AI_/show camera distance",
    "_AI_/show group target",
    "_AI_/show navigation mesh",
    "_draw physics timers",
    "ai/aiAttacksAI",
    "ai/debug navigation",
    "ai/show 2D movement debug",
    "boss/show collision",
    "camera/basic follow/RightXY/invert",
    "camera/basic follow/distance from target",
    "camera/basic follow/lock target offset",
    "control/biped/show current anim",
    "debug/menu/ignore window focus",
    "diagnostics/log performance data",
    "disable Hud",
    "dump mem leaks",
    "game objects/display behaviors",
    "game objects/show orientation",
    "game/debug style system",
    "game/draw debug stats",
    "zuvo/camera_3platformer/draw rays",
    "zuvo/camera_3platformer/enable combat heading",
    "zuvo/debug/render game objects",
    "zuvo/update gameobjects multi per frame",
    "physics/draw rigid body sfx",
    "lod/critter lod enable",
    "lod/crossfade transitions",
    "memcard/print save info",
    "navigation/show navigation mesh",
    "navigation/show occupied cells",
    "options/heap print stats",
    "options/heap show stats",
    "options/lua heap show stats",
    "options/no particles [on load]",
    "physics/show physics frame contacts",
    "ragdoll/clamp ragdoll and rigid body velocities",
    "render/Menu/draw extents",
    "render/bloom/render sky again after glow",
    "render/bloom/show surface",
    "render/bloom/show surface #",
    "render/fade out",
    "render/pass/1 opaque",
    "render/pass/2 portals",
    "render/pass/3 transparent",
    "render/pass/4 opaque glow",
    "render/pass/5 transparent glow",
    "render/portals",
    "render/shadows/alpha",
    "render/shadows/direction X",
    "render/shadows/direction Y",
    "render/shadows/direction Z",
    "render/shadows/force fallback mode",
    "render/shadows/render character shadows",
    "render/shadows/render fallbacks",
    "render/shadows/render quad shadows",
    "render/shadows/render shadows",
    "render/shadows/single max distance",
    "render/shadows/single shadow",
    "render/show test pattern",
    "render/sky cube",
    "render/ui",
    "render/winpc/debug",
    "render/winpc/debug/reset",
    "render/winpc/renderonly",
    "render/winpc/sseskin",
    "renderer/old style sorting",
    "renderer/reuse shaders",
    "shell/animated textures enabled",
    "shell/bullet time",
    "shell/cap frame rate at 50/60 fps",
    "shell/cheat buttons enabled",
    "shell/cheat/pause on freecam",
    "shell/debug/lua",
    "shell/movie mode",
    "shell/slow motion",
    "shell/time just flies",
    "show debug output",
    "sound/3d falloff final",
    "sound/3d falloff style",
};

// Expected state of one option at start-up. The limit is exclusive, and an empty label list means
// that the record must have no label table at all.
struct GameOptionCase {
    const char* path;
    s32 value;
    s32 minimum;
    s32 limit;
    std::vector<std::string> labels;
};

// Every variable that is not an off switch.
const GameOptionCase kNonDefault[] = {
    {"1combat/trollpower", 1, 0, 2, {}},
    {"camera/basic follow/distance from target", 0, 0, 5, {"5.0m", "7.5m", "10.0m", "15.0m", "35.0m"}},
    {"game/debug style system", 1, 0, 2, {}},
    {"lod/critter lod enable", 1, 0, 2, {}},
    {"lod/crossfade transitions", 1, 0, 2, {}},
    {"memcard/print save info", 1, 0, 2, {}},
    {"navigation/show navigation mesh", 0, 0, 1001, {}},
    {"ragdoll/clamp ragdoll and rigid body velocities", 1, 0, 2, {}},
    {"render/bloom/show surface #", 0, 0, 6, {}},
    {"render/fade out", 1, 0, 2, {}},
    {"render/pass/1 opaque", 1, 0, 2, {}},
    {"render/pass/2 portals", 1, 0, 2, {}},
    {"render/pass/3 transparent", 1, 0, 2, {}},
    {"render/pass/4 opaque glow", 1, 0, 2, {}},
    {"render/pass/5 transparent glow", 1, 0, 2, {}},
    {"render/shadows/alpha", 38, 0, 101, {}},
    {"render/shadows/direction X", 31, -100, 101, {}},
    {"render/shadows/direction Y", 11, -100, 101, {}},
    {"render/shadows/direction Z", 50, 0, 101, {}},
    {"render/shadows/render character shadows", 1, 0, 2, {}},
    {"render/shadows/render fallbacks", 1, 0, 2, {}},
    {"render/shadows/render quad shadows", 1, 0, 2, {}},
    {"render/shadows/render shadows", 1, 0, 2, {}},
    {"render/shadows/single max distance", 10, 5, 30, {}},
    {"render/sky cube", 1, 0, 2, {}},
    {"render/ui", 1, 0, 2, {}},
    {"render/winpc/debug", 1, 0, 2, {}},
    {"renderer/reuse shaders", 1, 0, 2, {}},
    {"render/winpc/renderonly", 0, 0, 1000, {}},
    {"shell/animated textures enabled", 1, 0, 2, {}},
    {"shell/cap frame rate at 50/60 fps", 1, 0, 2, {}},
    {"shell/cheat buttons enabled", 1, 0, 2, {}},
    {"shell/cheat/pause on freecam", 1, 0, 2, {}},
    {"shell/slow motion", 0, 0, 3, {}},
    {"sound/3d falloff final", 2, 0, 7, {"-20dB", "-25dB", "-30dB", "-35dB", "-40dB", "-45dB", "-50dB"}},
    {"sound/3d falloff style", 0, 0, 2, {"linear", "log"}},
};

// A linear search by text. Null means that the path has no row of its own and is expected to be a
// plain off switch. The pointer leads into a static table, so it stays valid.
const GameOptionCase* nonDefault(const char* path)
{
    for (const GameOptionCase& c : kNonDefault)
        if (std::strcmp(c.path, path) == 0)
            return &c;
    return nullptr;
}

TEST(GameOptions, EveryVariableStartsWithItsSettings)
{
    for (const char* path : kGamePaths) {
        // Adds the path to each failure message in this pass, since the checks below do not name
        // it.
        SCOPED_TRACE(path);
        const DebugOption* option = findDebugOption(path);
        ASSERT_NE(option, nullptr);
        const GameOptionCase* c = nonDefault(path);
        // Declared in the loop body next to the pointer that may take its address, so it lives as
        // long as that pointer is used.
        const GameOptionCase offSwitch{path, 0, 0, 2, {}};
        if (!c)
            c = &offSwitch;
        // These are the live process-wide values, so the check holds only if tests that ran
        // earlier have put back what they stepped.
        EXPECT_EQ(option->value, c->value);
        EXPECT_EQ(option->minimum, c->minimum);
        EXPECT_EQ(option->limit, c->limit);
        if (c->labels.empty()) {
            EXPECT_EQ(option->labels, nullptr);
        } else {
            ASSERT_NE(option->labels, nullptr);
            // The record's table carries no length, so only as many labels are read as the case
            // lists. The comparison is by text, since one side is a string.
            for (size_t i = 0; i < c->labels.size(); ++i)
                EXPECT_EQ(option->labels[i], c->labels[i]);
        }
        // Only one variable is listed on the menu's option page.
        EXPECT_EQ(option->isMenuHidden(),
                  std::strcmp(path, "ragdoll/clamp ragdoll and rigid body velocities") != 0);
    }
    // A case whose path is not in the list above would never be looked up by the first loop; this
    // one requires that the registry knows it.
    for (const GameOptionCase& c : kNonDefault)
        EXPECT_NE(findDebugOption(c.path), nullptr) << c.path;
}

TEST(GameOptions, RegistryWalksThemInByteOrder)
{
    DebugOptionRegistry& registry = DebugOptionRegistry::instance();
    std::vector<std::string> walked;
    // Options that other tests added stay in the shared registry for the rest of the run, so their
    // five-character prefix is skipped, whatever order the tests run in.
    for (int i = 0; i < registry.count(); ++i)
        if (std::strncmp(registry.at(i)->path, "test/", 5) != 0)
            walked.push_back(registry.at(i)->path);
    // An equal count rules out an extra option in the registry that the list above does not have.
    ASSERT_EQ(walked.size(), std::size(kGamePaths));
    // Starts at 1, as each path is compared with the one before it. Strictly less also excludes
    // duplicates.
    for (size_t i = 1; i < walked.size(); ++i)
        EXPECT_LT(std::strcmp(walked[i - 1].c_str(), walked[i].c_str()), 0) << walked[i];

    auto position = [&](const char* path) {
        return std::find(walked.begin(), walked.end(), path) - walked.begin();
    };
    EXPECT_LT(position("1combat/trollpower"), position("_AI_/show camera distance"));
    EXPECT_LT(position("_draw physics timers"), position("ai/debug navigation"));
    EXPECT_LT(position("render/Menu/draw extents"), position("render/bloom/show surface"));
    // The list above has these two the other way round; the registry goes by bytes, and "s" comes
    // before "t".
    EXPECT_LT(position("1combat/show collision cost"), position("1combat/trollpower"));
    EXPECT_EQ(walked.back(), "zuvo/update gameobjects multi per frame");
}

TEST(GameOptions, LookupIsCaseSensitive)
{
    EXPECT_NE(findDebugOption("render/ui"), nullptr);
    EXPECT_EQ(findDebugOption("RENDER/UI"), nullptr);
    EXPECT_EQ(findDebugOption("Render/ui"), nullptr);
    // An unknown path is reported by the result and stores nothing.
    EXPECT_FALSE(setDebugOptionValue("RENDER/UI", 0));
}

TEST(GameOptions, NavigationMeshRangeStepsBetweenStops)
{
    OptionRestorer restore("navigation/show navigation mesh");
    DebugOption* option = restore.option;
    option->setValue(0);
    // Stepping moves by one and the value is then carried on to the next stop: 0 to 1 to 10, 10 to
    // 11 to 100, 100 to 101 to 1000. From 1000 the step wraps to 0.
    std::vector<s32> upward;
    for (int i = 0; i < 4; ++i) {
        option->increment();
        upward.push_back(option->value);
    }
    EXPECT_EQ(upward, (std::vector<s32>{10, 100, 1000, 0}));

    // The same stops in reverse: 0 wraps to 1000, then 999 becomes 100, 99 becomes 10 and 9
    // becomes 0.
    std::vector<s32> downward;
    for (int i = 0; i < 4; ++i) {
        option->decrement();
        downward.push_back(option->value);
    }
    EXPECT_EQ(downward, (std::vector<s32>{1000, 100, 10, 0}));

    // Storing a value follows the same rule, as the change cannot be told from a step: the values
    // one beside a stop are carried on, such as 11 to 100 and 99 to 10. 500 is beside no stop and
    // is kept.
    struct {
        s32 set;
        s32 kept;
    } const kSets[] = {{1, 10}, {99, 10}, {9, 0}, {1001, 0}, {11, 100}, {999, 100}, {101, 1000}, {500, 500}};
    for (const auto& c : kSets) {
        // True says that the path was found, not that the value was kept as given.
        EXPECT_TRUE(setDebugOptionValue("navigation/show navigation mesh", c.set));
        EXPECT_EQ(option->value, c.kept) << c.set;
    }
}

TEST(GameOptions, DumpMemLeaksRaisesTheRequest)
{
    OptionRestorer restore("dump mem leaks");
    // The request is a separate global flag that the restorer does not cover, so the test clears
    // it both before and after.
    g_dumpMemLeaksRequested = false;
    restore.option->increment();
    EXPECT_TRUE(g_dumpMemLeaksRequested);
    g_dumpMemLeaksRequested = false;
}

TEST(GameOptions, OwnerRegistrationSharesTheRecordAndAddsItsCallback)
{
    OptionRestorer restore("render/shadows/direction X");
    DebugOption* before = restore.option;
    DebugOption* handle = nullptr;
    // Registers a path that already exists: the handle gets the existing record, and the numbers
    // are the ones it starts with, so only the callback is new.
    EXPECT_EQ(registerDebugOption(handle, "render/shadows/direction X", 31, -100, 101, hear), before);
    EXPECT_EQ(handle, before);
    EXPECT_EQ(before->onChange, hear);
    g_heard.clear();
    // From 31 to 30. The restorer later removes the callback too, because it puts the whole record
    // back.
    before->decrement();
    EXPECT_EQ(g_heard, std::vector<s32>{30});
}

TEST(RegisterDebugOption, EveryShapeFillsTheHandle)
{
    static const char* const kLabels[] = {"off", "on"};
    DebugOption* handle = nullptr;

    // A new record from a path alone has an empty range and is hidden from the menu.
    EXPECT_EQ(registerDebugOption(handle, "test/path only"), handle);
    EXPECT_EQ(handle->limit, 0);
    EXPECT_TRUE(handle->isMenuHidden());

    registerDebugOption(handle, "test/range", 3, 1, 9);
    EXPECT_EQ(handle->value, 3);
    EXPECT_EQ(handle->minimum, 1);
    EXPECT_EQ(handle->limit, 9);
    EXPECT_EQ(handle->onChange, nullptr);

    // The single number after the limit is the menu flag; with 1 the option is listed.
    registerDebugOption(handle, "test/listed", 1, 0, 2, 1, hear);
    EXPECT_FALSE(handle->isMenuHidden());
    EXPECT_EQ(handle->onChange, hear);

    // With labels but no flag the option stays hidden.
    registerDebugOption(handle, "test/labels", 1, 0, 2, kLabels);
    EXPECT_EQ(handle->labels, kLabels);
    EXPECT_TRUE(handle->isMenuHidden());

    registerDebugOption(handle, "test/everything", 0, 0, 2, kLabels, 1, hear);
    EXPECT_EQ(handle->labels, kLabels);
    EXPECT_FALSE(handle->isMenuHidden());
    EXPECT_EQ(handle->onChange, hear);

    // The path-only shape changes nothing of an existing record.
    DebugOption* again = nullptr;
    // The range given earlier, 3 with limit 9, must survive. This makes the path alone the way to
    // get a handle without resetting an option that is defined elsewhere.
    registerDebugOption(again, "test/range");
    EXPECT_EQ(again->value, 3);
    EXPECT_EQ(again->limit, 9);
}

} // namespace
