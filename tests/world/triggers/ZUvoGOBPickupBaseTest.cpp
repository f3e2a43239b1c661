/*
 * Checks how pickups are vetoed, shown, collected and removed. A test builds pickups from a
 * property list, usually puts a walker inside the box they share, steps the scene and reads the
 * outcome from two places. Lua functions named in the `_LuaFn` properties leave entries in the
 * `seen` table, while level scripts named in properties such as `onPickup` appear in
 * scripts.ran(). The object manager owns the pickups and a step may destroy them, so tests that
 * look for a pickup afterwards keep its id instead of its pointer.
 */
#include "world/triggers/ZUvoGOBPickupBase.h"

#include "TriggerFixture.h"
#include "scene/NodeGraphInstance.h"
#include "tests/world/EffectObjectFixture.h"
#include "world/triggers/GOBTriggerPlayerRegions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using effecttest::EffectObjectTest;
using triggertest::Properties;
using triggertest::TriggerScene;

using Names = std::vector<std::string>;

// The veto functions and the collection hook note their arguments in `seen`; the puzzle items
// hold one good entry and two of the wrong type.
constexpr const char* kPickupScripts = R"(
    seen = {}
    function allow(id, name) seen[#seen + 1] = string.format('%.0f %s', id, name) return true end
    function refuse(id, name) seen[#seen + 1] = string.format('%.0f %s', id, name) return false end
    function zero() return 0 end
    function collect(name) seen[#seen + 1] = 'collect ' .. name end
    puzzle_items = { key = { fx = 'fx/fx_coin' }, bare = 'fx/fx_coin', odd = { fx = 7 } }
)";

// "fx/fx_coin" has a control node, its grey form none: the instance tells which one plays.
class PickupTest : public EffectObjectTest, public TriggerScene {
protected:
    // The effects have to be loaded and the script functions defined before a test makes its first
    // pickup, because the veto is called and the idle effect chosen while the pickup is being
    // made. The script state is already open here, since the TriggerScene base is constructed
    // before this body runs.
    PickupTest()
    {
        resbuild::ResourceFileWriter writer;
        add(writer, "fx/fx_coin", true);
        add(writer, "fx/fx_coin_grey", false);
        writeResourceFile("pickups.res", writer);
        group->load("pickups.res", false, true);
        EXPECT_EQ(runScript(g_luaState, kPickupScripts), "");
    }
    // Destroys the pickups while `templ` still exists. TriggerScene's destructor also calls
    // destroyAll(), but it runs only after this class's members are gone, which would be too late
    // for a pickup made by fromTemplate().
    ~PickupTest() override { GameObjectManager::instance().destroyAll(); }

    // A pickup box 2 across at (5, 0, 1), placed by a definition node without a name.
    template <typename T> T* pickup(const Properties& extra)
    {
        Properties properties = {{"triggerThingShape", "Box"}};
        properties.insert(properties.end(), extra.begin(), extra.end());
        // The box spans x 4 to 6, y -1 to 1 and z 0 to 2, so a walker made at (5, 0, 0.75) starts
        // inside it and needs no velocity to collect the pickup.
        return make<T>(properties, placement({2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {5, 0, 1}));
    }
    // The same linked to the template "gem.4".
    template <typename T> T* fromTemplate(const Properties& extra)
    {
        // The fixture holds one template at a time: a second call in the same test frees the first
        // one.
        templ = std::make_unique<GameObjTempl>();
        templ->name = "gem.4";
        Properties properties = {{"triggerThingShape", "Box"}};
        properties.insert(properties.end(), extra.begin(), extra.end());
        // make() builds its record and creates the object in one go, so the steps are taken apart
        // here to set the template on the record before adopt() creates the pickup from it.
        fw::GameObjectInitData made =
            record(T::kTypeId, properties, placement({2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {5, 0, 1}));
        made.objectTemplate = templ.get();
        return adopt<T>(made);
    }
    // Walkers move first, so the pickups' update in the same step meets them at their new places.
    // The base's step() has to be called by its qualified name, or this function would call
    // itself.
    void step(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            moveWalkers();
            EffectObjectTest::step();
        }
    }
    static bool alive(s32 id) { return GameObjectManager::instance().findObject(id) != nullptr; }
    // Joins the entries with semicolons in the order the functions were called, so one comparison
    // checks the arguments, the number of calls and their order.
    std::string seen() { return scriptValue(g_luaState, "table.concat(seen, ';')"); }

    std::unique_ptr<GameObjTempl> templ;
};

// One veto and its outcome: `disabled` is the flag expected as soon as the pickup is made, `stays`
// whether the object is still alive one step later. `what` becomes part of the test's name, so it
// has to be unique and keep to letters, digits and underscores.
struct VetoCase {
    const char* what;
    s32 typeId;
    const char* veto;
    bool stays;
    bool disabled;
};

class PickupVeto : public PickupTest, public testing::WithParamInterface<VetoCase> {};

TEST_P(PickupVeto, DecidesWhetherThePickupStays)
{
    const VetoCase& c = GetParam();
    const Properties properties = {
        {"spawnVerify_LuaFn", c.veto}, {"fxNormal", "fx/fx_coin"}, {"puzzleItemType", "key"}};
    // The type is a template argument of pickup(), so the case's type id has to be turned into a
    // static type by this chain.
    ZUvoGOBPickupBase* made = nullptr;
    if (c.typeId == ZUvoGOBPickupBase::kTypeId)
        made = pickup<ZUvoGOBPickupBase>(properties);
    else if (c.typeId == GOBPickupUnique::kTypeId)
        made = pickup<GOBPickupUnique>(properties);
    else
        made = pickup<GOBPickupPuzzleItem>(properties);
    EXPECT_EQ(made->disabled, c.disabled);
    EXPECT_EQ(made->normalEffect.isNull(), c.disabled) << "a disabled pickup's effects never appear";
    // Read before the step, because a disabled pickup is destroyed during it and `made` then
    // dangles.
    const s32 id = made->objectId;
    step();
    EXPECT_EQ(alive(id), c.stays);
}

// Only a false result vetoes. In Lua the number 0 counts as true, so "zero" lets the pickup stay,
// and "seen" names a table, which is not called at all. A refused unique pickup is neither
// disabled nor removed.
INSTANTIATE_TEST_SUITE_P(
    Cases, PickupVeto,
    testing::Values(VetoCase{"BaseRefused", ZUvoGOBPickupBase::kTypeId, "refuse", false, true},
                    VetoCase{"PuzzleRefused", GOBPickupPuzzleItem::kTypeId, "refuse", false, true},
                    VetoCase{"UniqueRefusedStays", GOBPickupUnique::kTypeId, "refuse", true, false},
                    VetoCase{"ZeroIsNoVeto", ZUvoGOBPickupBase::kTypeId, "zero", true, false},
                    VetoCase{"AllowedStays", ZUvoGOBPickupBase::kTypeId, "allow", true, false},
                    VetoCase{"NotAFunctionIsNoVeto", ZUvoGOBPickupBase::kTypeId, "seen", true, false}),
    [](const testing::TestParamInfo<VetoCase>& info) { return std::string(info.param.what); });

// Both pickups occupy the same box, so the one walker reaches both, but only the refused one names
// a script; "got" in the list therefore comes from the grey pickup.
TEST_F(PickupTest, AVetoedUniquePickupShowsItsGreyEffectAndCanBeCollected)
{
    GOBPickupUnique* refused = pickup<GOBPickupUnique>(
        {{"spawnVerify_LuaFn", "refuse"}, {"fxNormal", "fx/fx_coin"}, {"onPickup", "got"}});
    ASSERT_NE(refused->normalEffect.getInstance(), nullptr);
    EXPECT_EQ(refused->normalEffect.getInstance()->controlNode(), nullptr) << "fx/fx_coin_grey plays";
    GOBPickupUnique* allowed =
        pickup<GOBPickupUnique>({{"spawnVerify_LuaFn", "allow"}, {"fxNormal", "fx/fx_coin"}});
    ASSERT_NE(allowed->normalEffect.getInstance(), nullptr);
    EXPECT_NE(allowed->normalEffect.getInstance()->controlNode(), nullptr) << "fx/fx_coin plays";

    walker({5, 0, 0.75f});
    step();
    EXPECT_TRUE(refused->triggered);
    EXPECT_EQ(scripts.ran(), Names{"got"});
}

// The entries follow the order of making. 12.7 is cut to 12, -1 wraps to 4294967295 (2^32 - 1),
// and 1e10 keeps its low 32 bits, 1410065408. The first three have no name, hence the space before
// each semicolon; the last has no `unique_ID`, which gives 0, and takes its name from the
// template.
TEST_F(PickupTest, TheVetoGetsTheWrappedIdentifierAndThePlacementsName)
{
    pickup<ZUvoGOBPickupBase>({{"spawnVerify_LuaFn", "allow"}, {"unique_ID", "12.7"}});
    pickup<ZUvoGOBPickupBase>({{"spawnVerify_LuaFn", "allow"}, {"unique_ID", "-1"}});
    pickup<ZUvoGOBPickupBase>({{"spawnVerify_LuaFn", "allow"}, {"unique_ID", "1e10"}});
    fromTemplate<ZUvoGOBPickupBase>({{"spawnVerify_LuaFn", "allow"}});
    // 1e10 is 0x2540BE400 as an integer: its low word is 0x540BE400.
    EXPECT_EQ(seen(), "12 ;4294967295 ;1410065408 ;0 gem.4");
}

// Within one pickup the `onTriggered` script starts before the `onPickup` script, and the pickup
// made first is collected first, which fixes the order of the three names. Both pickups ask for
// "collect", yet the single entry in `seen` belongs to the one that has a name.
TEST_F(PickupTest, CollectingStartsTheScriptsAndCallsTheFunctionAtOnce)
{
    ZUvoGOBPickupBase* gem = fromTemplate<ZUvoGOBPickupBase>(
        {{"onTriggered", "got"}, {"onTriggered_LuaFn", "collect"}, {"onPickup", "picked"}});
    // Placed without a node or template: the function is never called.
    ZUvoGOBPickupBase* loose =
        pickup<ZUvoGOBPickupBase>({{"onTriggered_LuaFn", "collect"}, {"onPickup", "loose picked"}});
    walker({5, 0, 0.75f});
    step();
    EXPECT_TRUE(gem->triggered);
    EXPECT_TRUE(loose->triggered);
    EXPECT_EQ(seen(), "collect gem.4") << "called within the collection, before any script ran";
    EXPECT_EQ(scripts.ran(), (Names{"got", "picked", "loose picked"}));
}

// The collecting step leaves the pickup alive, and the step after it removes it. Its id is taken
// first because `gem` must not be used after the second step.
TEST_F(PickupTest, ACollectedPickupWithoutEffectsGoesInTheNextUpdate)
{
    ZUvoGOBPickupBase* gem = pickup<ZUvoGOBPickupBase>({});
    const s32 id = gem->objectId;
    walker({5, 0, 0.75f});
    step();
    EXPECT_TRUE(alive(id));
    step();
    EXPECT_FALSE(alive(id));
}

TEST_F(PickupTest, TheFirstCollectionFinishesTheIdleEffectAndPlaysThePickupEffect)
{
    ZUvoGOBPickupBase* gem =
        pickup<ZUvoGOBPickupBase>({{"fxNormal", "fx/fx_coin"}, {"fxOnPickup", "fx/fx_spark"}});
    // The instance is remembered before the collection, so the check after the step looks at the
    // effect that was idling, whatever `normalEffect` holds by then.
    NodeGraphInstance* idle = gem->normalEffect.getInstance();
    ASSERT_NE(idle, nullptr);
    walker({5, 0, 0.75f});
    step();
    EXPECT_TRUE(finishing(idle));
    ASSERT_NE(gem->pickupEffect.getInstance(), nullptr);
    EXPECT_FALSE(finishing(gem->pickupEffect.getInstance()));
}

// The box's matrix rows have length 2, so the scaled effect's rows do too, while `fxIgnoreScale`
// leaves them at length 1. The position is taken from the placement.
TEST_F(PickupTest, EffectsTakeTheVolumesSizeUnlessToldNotTo)
{
    ZUvoGOBPickupBase* scaled = pickup<ZUvoGOBPickupBase>({{"fxNormal", "fx/fx_coin"}});
    ZUvoGOBPickupBase* plain =
        pickup<ZUvoGOBPickupBase>({{"fxNormal", "fx/fx_coin"}, {"fxIgnoreScale", "true"}});
    ASSERT_NE(scaled->normalEffect.getInstance(), nullptr);
    ASSERT_NE(plain->normalEffect.getInstance(), nullptr);
    EXPECT_NEAR(vec3Length(scaled->normalEffect.getInstance()->getMatrix().row(0)), 2.0f, 1e-5f);
    EXPECT_NEAR(vec3Length(plain->normalEffect.getInstance()->getMatrix().row(2)), 1.0f, 1e-5f);
    EXPECT_NEAR(scaled->normalEffect.getInstance()->getMatrix().row(3).x, 5.0f, 1e-5f);
}

// "bare" is a string where a table is expected, and "odd" holds the number 7 as its effect, which
// Lua would readily convert to a string, so the type itself has to be checked. The last part
// replaces the whole table by a number, which plain Lua indexing would answer with an error.
TEST_F(PickupTest, PuzzleItemsOfTheWrongTypeReadAsAbsent)
{
    const struct {
        const char* type;
        bool plays;
    } kCases[] = {{"key", true}, {"bare", false}, {"odd", false}, {"missing", false}};
    for (const auto& c : kCases) {
        GOBPickupPuzzleItem* item = pickup<GOBPickupPuzzleItem>({{"puzzleItemType", c.type}});
        EXPECT_EQ(!item->normalEffect.isNull(), c.plays) << c.type;
    }
    ASSERT_EQ(runScript(g_luaState, "puzzle_items = 3"), "");
    EXPECT_TRUE(pickup<GOBPickupPuzzleItem>({{"puzzleItemType", "key"}})->normalEffect.isNull());
}

} // namespace

namespace {

using PickupDeathTest = PickupTest;

// EXPECT_EXIT runs its statement in a child process, so neither the failed pickup nor the step
// changes this test's own scene. The veto fails while the pickup is being made, the collection
// function only during a step with a walker inside, so the two need different statements.
TEST_F(PickupDeathTest, AFailingScriptFunctionEndsTheProgram)
{
    ASSERT_EQ(runScript(g_luaState, "function broken() error('veto failed') end"), "");
    EXPECT_EXIT(pickup<ZUvoGOBPickupBase>({{"spawnVerify_LuaFn", "broken"}}), testing::ExitedWithCode(3),
                "   \\.\\.\\. error: .*veto failed");
    ZUvoGOBPickupBase* gem = fromTemplate<ZUvoGOBPickupBase>({{"onTriggered_LuaFn", "broken"}});
    walker({5, 0, 0.75f});
    EXPECT_EXIT(step(), testing::ExitedWithCode(3), "   \\.\\.\\. error: .*veto failed");
    (void)gem;
}

// Values a level's property blocks may hold, for every trigger type: each is built, updated with
// a player inside and destroyed without a fault.
TEST_F(PickupTest, HostilePropertiesBuildInertOrSoundObjects)
{
    // All values pass through record(): "nan", "inf" and "1e30" are read whole by strtof and
    // become floats, while "", "." and "fx/" stay texts. -1e30 is a finite float but far outside
    // the range of a 32-bit integer.
    const Properties kHostile[] = {
        {{"dimOverride_X", "nan"}, {"offsetOverride_Z", "inf"}},
        {{"dimOverride_Y", "-3"}, {"dimOverride_Z", "1e30"}, {"timeToReset", "nan"}, {"resetMode", "timed"}},
        {{"unique_ID", "nan"}, {"spawnVerify_LuaFn", "allow"}, {"fadeTime", "-1"}, {"fadeColor", "nan"}},
        {{"unique_ID", "-1e30"}, {"spawnVerify_LuaFn", "allow"}, {"fadeTime", "nan"}, {"teleportLoc", "."}},
        {{"puzzleItemType", ""}, {"fxNormal", "fx/"}, {"fxOnPickup", "fx/fx_coin"}, {"fadeType", ""}},
    };
    walker({5, 0, 0.75f});
    // Counted after the walker is made, so his own phantom is part of the number the world has to
    // return to once the triggers are destroyed.
    const size_t walkerPhantoms = TriggerScene::level.world->kitWorld()->phantoms().size();
    for (const Properties& hostile : kHostile) {
        pickup<ZUvoGOBTriggerThing>(hostile);
        pickup<ZUvoGOBPickupBase>(hostile);
        pickup<GOBPickupUnique>(hostile);
        pickup<GOBPickupPuzzleItem>(hostile);
        pickup<GOBTriggerPlayerRetry>(hostile);
        pickup<GOBTriggerPlayerTeleport>(hostile);
    }
    // Not-a-number sizes or offsets give no volume.
    EXPECT_EQ(pickup<ZUvoGOBTriggerThing>(kHostile[0])->phantom->phantom, nullptr);
    step(5);
    GameObjectManager::instance().destroyAll();
    EXPECT_EQ(TriggerScene::level.world->kitWorld()->phantoms().size(), walkerPhantoms)
        << "every trigger's phantom left the world";
}

} // namespace
