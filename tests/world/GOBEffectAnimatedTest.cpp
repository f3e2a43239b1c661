#include "world/GOBEffectAnimated.h"

#include "EffectObjectFixture.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatState.h"
#include "combat/CombatTarget.h"
#include "core/Log.h"
#include "gameobject/GameObjectFactory.h"
#include "gameobject/ObjectMessage.h"
#include "gameobject/ZUvoLocation.h"
#include "gameobject/behavior/EffectMover.h"
#include "script/ScriptState.h"
#include "tests/script/commands/CommandFighters.h"
#include "tests/support/GameObjects.h"
#include "tests/support/PropSets.h"
#include "tools/resbuild/AttributeBlockWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using commandfighters::CommandFighters;
using effecttest::EffectObjectTest;

// Level 3 and damage 9 match none of the values the tests expect in a hit, so a record that took
// either from the attack would fail.
constexpr const char* kGenericAttacks = R"(
    combatattackdata_list = {
        { char = "generic", name = "unblockable_hit", atklvl = 3, damage = 9.0 },
    }
)";

// A character touching the effect: its combat target keeps what it takes, and the test sets
// whether it is targetable and which combat state it is in.
class Touching final : public GameObject, public CombatTarget {
public:
    explicit Touching(const Vec3& at) : at(at) { hitPoints = maxHitPoints = 100; }

    const char* getTypeName() const override { return "Touching"; }
    void getPosition(Vec3& out) const override { out = at; }
    CombatTarget* getCombatTarget() override { return this; }
    bool isTargetable() override { return targetable; }
    bool isCatchable() override { return false; }
    s32 getCombatState() override { return state; }
    // Copies the record, as the pointer is only known to be good during the call. Nothing is taken
    // from the hit points, so the tests read the record and not its consequences.
    bool onHit(HitRecord* record) override
    {
        taken.push_back(*record);
        return true;
    }

    Vec3 at;
    bool targetable = true;
    s32 state = CS_GROUND;
    std::vector<HitRecord> taken;
};

using Properties = std::vector<std::pair<std::string, std::string>>;

// Objects placed by a definition node (record.definition) or a template, with a player standing
// at the origin and the generic unblockable hit loaded.
class AnimatedEffectTest : public EffectObjectTest {
protected:
    void SetUp() override
    {
        // The order matters: the script state has to exist before the fighters and the attacks are
        // declared in it, the list has to be declared before loadList reads it, and the player is
        // made from the declared "walker".
        createScriptState();
        fighters.declare(g_luaState);
        ASSERT_EQ(runScript(g_luaState, kGenericAttacks), "");
        CombatAttackData::loadList("generic", 0);
        player = CommandFighters::player("walker", {0.0f, 0.0f, 0.0f});
        ASSERT_NE(player, nullptr);
    }
    void TearDown() override
    {
        // The objects go before the attack data and the script state, so that none is left
        // standing on data already freed.
        GameObjectManager::instance().destroyAll();
        fighters.forget();
        freeAttackData();
        closeScriptState();
    }

    // A record of a definition node with these properties, at the place, in cell 0.
    GOBEffectAnimated* placed(const Properties& properties, const Vec3& at = {2, 0, 0})
    {
        resbuild::AttributeBlockWriter writer;
        for (const auto& [name, value] : properties) {
            char* end = nullptr;
            const f32 number = std::strtof(value.c_str(), &end);
            // A value goes in as a number only when strtof consumed all of it: "2.5" becomes a
            // float, while "fx/fx_spark" stops at its first letter and stays text. An empty string
            // also ends at its terminator, hence the extra test.
            if (end && *end == '\0' && !value.empty())
                writer.addFloat(name, number);
            else
                writer.addText(name, value);
        }
        // All blocks are kept because the one definition node is pointed at the newest each time,
        // and an object placed earlier may still refer to an older one.
        blocks.push_back(writer.build());
        definition.attributeBlock = blocks.back().data();
        definition.attributeBlockSize = u32(blocks.back().size());
        fw::GameObjectInitData record;
        record.typeId = GOBEffectAnimated::kTypeId;
        record.position = at;
        record.cell = cell(0);
        record.definition = &definition;
        return adopt(record);
    }
    static GOBEffectAnimated* adopt(const fw::GameObjectInitData& record)
    {
        // Calls create directly and not through the factory, so the type need not be registered.
        // From adopt on the manager owns the object, and destroyAll frees it.
        auto* object = static_cast<GOBEffectAnimated*>(GOBEffectAnimated::create(&record));
        GameObjectManager::instance().adopt(object);
        return object;
    }
    static Touching* touching(const Vec3& at)
    {
        // Owned by the manager as well; tests keep the bare pointer and must not delete it.
        auto* character = new Touching(at);
        GameObjectManager::instance().adopt(character);
        return character;
    }
    static bool inContactDamageGroup(fw::GameObjectBase* object)
    {
        // Works on a copy of the group, so a later change to the group does not show in it.
        GameObjectManager::ObjectList members;
        GameObjectManager::instance().copyGroup(GOBEffectAnimated::kContactDamageGroup, members);
        return std::find(members.begin(), members.end(), object) != members.end();
    }

    CommandFighters fighters;
    Combat* player = nullptr;
    ObjectDefinitionNode definition;
    std::vector<std::vector<u8>> blocks;
};

struct DamageCase {
    const char* what;
    f32 hitDamage;
    bool hits;
    s32 damage; // the record's damage when it hits
};

// Whether a hit lands depends on the float and not on the truncated number: 0.5 and 0.0 both come
// to a damage of 0, but only 0.5 leaves a record. The huge values lie outside s32, whose largest
// value is 2147483647, and are expected at its limits.
const DamageCase kDamageCases[] = {
    {"a whole damage", 4.0f, true, 4},
    {"half a point truncates to nothing", 0.5f, true, 0},
    {"a negative damage truncates toward zero", -3.7f, true, -3},
    {"huge damage saturates", 3.0e10f, true, INT_MAX},
    {"huge negative damage saturates", -3.0e10f, true, INT_MIN},
    {"infinite damage saturates", std::numeric_limits<f32>::infinity(), true, INT_MAX},
    {"zero never hits", 0.0f, false, 0},
    {"not a number never hits", std::numeric_limits<f32>::quiet_NaN(), false, 0},
};

class AnimatedEffectDamage : public AnimatedEffectTest, public testing::WithParamInterface<DamageCase> {};

TEST_P(AnimatedEffectDamage, TheHitCarriesTheDamageTruncatedTowardZero)
{
    const DamageCase& c = GetParam();
    GOBEffectAnimated* object = placed({{"effectName", "fx/fx_spark"}});
    object->hitDamage = c.hitDamage; // a property block keeps no NaN or infinity
    Touching* character = touching({2, -3, 0});
    object->hitCharacter(character);
    ASSERT_EQ(character->taken.size(), c.hits ? 1u : 0u) << c.what;
    // A hit starts the time at zero, while a touch that does no damage leaves it at its first
    // value and so uses up no interval.
    EXPECT_EQ(object->sinceLastHit, c.hits ? 0.0f : GOBEffectAnimated::kSinceLastHitInit) << c.what;
    if (!c.hits)
        return;
    const HitRecord& hit = character->taken[0];
    EXPECT_EQ(hit.damage, c.damage) << c.what;
    EXPECT_EQ(hit.attack, findAttackData("generic", "unblockable_hit", nullptr, 0)) << c.what;
    ASSERT_NE(hit.attack, nullptr);
    EXPECT_EQ(hit.attackLevel, 1) << "the second counter, not the attack's level";
    EXPECT_EQ(hit.dizzy, 1.0f);
    EXPECT_EQ(hit.attacker, nullptr);
    EXPECT_EQ(hit.target, static_cast<CombatTarget*>(character));
    EXPECT_EQ(hit.hitId, 0u);
    EXPECT_EQ(hit.ranged, 1);
    EXPECT_EQ(hit.rangedKind, 1);
    // From the character at (2, -3) toward the object at (2, 0).
    EXPECT_EQ(hit.facing[0], 0.0f);
    // The offset is (0, 3), and dividing by its length of 3 gives a unit vector.
    EXPECT_EQ(hit.facing[1], 1.0f);
    EXPECT_EQ(hit.knockback[0], 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Damages, AnimatedEffectDamage, testing::ValuesIn(kDamageCases),
                         [](const testing::TestParamInfo<DamageCase>& info) {
                             std::string name = info.param.what;
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter name, so a description may hold spaces but no other
                             // punctuation, and no two may be alike.
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

TEST_F(AnimatedEffectTest, ReadsItsPropertiesAndHitsAtMostOnceASecond)
{
    GOBEffectAnimated* object =
        placed({{"effectName", "fx/fx_spark"}, {"hitDamage", "2.5"}, {"stateInit", "3"}});
    EXPECT_EQ(object->hitDamage, 2.5f);
    EXPECT_EQ(object->stateInit, 3.0f);
    // The object stands at the default (2, 0), so the way from the character to it is (-3, -4)
    // with length 5, which gives the facing (-0.6, -0.8) below. The damage of 2.5 truncates to 2.
    Touching* character = touching({5, 4, 0});
    object->hitCharacter(character);
    ASSERT_EQ(character->taken.size(), 1u);
    EXPECT_EQ(character->taken[0].damage, 2);
    EXPECT_FLOAT_EQ(character->taken[0].facing[0], -0.6f);
    EXPECT_FLOAT_EQ(character->taken[0].facing[1], -0.8f);

    // The touch reported on the next frames hits nothing until a second has gone by.
    step();
    object->hitCharacter(character);
    object->update(0.5f);
    object->hitCharacter(character);
    EXPECT_EQ(character->taken.size(), 1u);
    // One step, the 0.5 and this remainder add up to 1.0, so the touch that follows also shows
    // that the interval's end itself already allows a hit.
    object->update(1.0f - 0.5f - effecttest::kStep);
    object->hitCharacter(character);
    EXPECT_EQ(character->taken.size(), 2u) << "exactly one second after the hit";
    // A null character is ignored; the time stays at the zero set by the hit just before.
    object->hitCharacter(nullptr);
    EXPECT_EQ(object->sinceLastHit, 0.0f);
}

TEST_F(AnimatedEffectTest, WithoutAPlayerNothingIsHitAndTheTimeSinceTheLastHitGrows)
{
    GOBEffectAnimated* object = placed({{"hitDamage", "1"}});
    Touching* character = touching({1, 0, 0});
    // The fixture's player is removed for good here, and the flush makes it unfindable before the
    // first touch.
    GameObjectManager::instance().deleteObject(player->gameObject());
    GameObjectManager::instance().flushDeletes();
    ASSERT_EQ(Combat::findPlayerCombat(), nullptr);
    object->hitCharacter(character);
    step();
    object->hitCharacter(character);
    EXPECT_TRUE(character->taken.empty());
    // Two refused touches with one step between them: the time has only grown by that step, so a
    // refusal does not start the interval again.
    EXPECT_FLOAT_EQ(object->sinceLastHit, GOBEffectAnimated::kSinceLastHitInit + effecttest::kStep);
}

// The log hook is a plain function with no place of its own for the text, so it gathers it in this
// global; a test clears it before each use.
std::string g_logged;
void keepLogLine(const char* text)
{
    g_logged += text;
}

// Whoever touches the hazard is hurt, the player or another fighting character, and each hit is
// logged as every attack's hit is.
TEST_F(AnimatedEffectTest, AnyFightingCharacterIsHurtAndEachHitIsLogged)
{
    GOBEffectAnimated* object = placed({{"hitDamage", "5"}});
    Combat* other = CommandFighters::character("walker", {1.0f, 0.0f, 0.0f});
    ASSERT_NE(other, nullptr);
    // Both counts are read before the first touch; the test asks only that they fall, since how
    // much a real fighter loses is not its subject.
    const s32 otherBefore = other->CombatTarget::hitPoints;
    const s32 playerBefore = player->CombatTarget::hitPoints;
    g_logged.clear();
    setLogHook(keepLogLine);
    object->hitCharacter(other->gameObject());
    EXPECT_LT(other->CombatTarget::hitPoints, otherBefore);
    EXPECT_EQ(object->sinceLastHit, 0.0f);
    EXPECT_NE(g_logged.find("struck by unblockable_hit (hit 0)\n"), std::string::npos) << g_logged;
    g_logged.clear();
    // The hit on the other fighter has just set the time to zero, so it is moved on by hand;
    // otherwise the player's touch would come too early and be refused.
    object->sinceLastHit = GOBEffectAnimated::kHitInterval;
    object->hitCharacter(player->gameObject());
    // Unhooked before the checks, so that nothing they log ends up in the text being searched.
    setLogHook(nullptr);
    EXPECT_LT(player->CombatTarget::hitPoints, playerBefore);
    EXPECT_NE(g_logged.find("struck by unblockable_hit (hit 0)\n"), std::string::npos) << g_logged;
}

TEST_F(AnimatedEffectTest, OnlyAnUntargetableBackdashEscapesTheHitButTheIntervalStartsAgain)
{
    // The four rows pair both flags in every way, to show that neither being untargetable nor
    // dashing back is enough alone.
    const struct {
        const char* what;
        bool targetable;
        s32 state;
        bool hit;
    } cases[] = {
        {"targetable, standing", true, CS_GROUND, true},
        {"targetable, dashing back", true, CS_BACKDASH, true},
        {"untargetable, standing", false, CS_GROUND, true},
        {"untargetable, dashing back", false, CS_BACKDASH, false},
    };
    for (const auto& c : cases) {
        // A new object for each row, because the previous one has just begun its interval and
        // would refuse the touch.
        GOBEffectAnimated* object = placed({{"hitDamage", "1"}});
        Touching* character = touching({0, 0, 0});
        character->targetable = c.targetable;
        character->state = c.state;
        object->hitCharacter(character);
        EXPECT_EQ(character->taken.size(), c.hit ? 1u : 0u) << c.what;
        // Holds for the escaped hit too: the backdash avoids the record, but the hazard still has
        // to wait before it can hurt again.
        EXPECT_EQ(object->sinceLastHit, 0.0f) << c.what;
    }
}

TEST_F(AnimatedEffectTest, ACharacterStraightAboveOrBelowIsHitWithoutADirection)
{
    GOBEffectAnimated* object = placed({{"hitDamage", "1"}}, {2, 3, 1});
    // Both places share the object's x and y, so the horizontal offset is (0, 0) and has no length
    // to divide by. The facing has to come out as zeros and not as NaN, and the height difference
    // must not leak into it.
    for (const Vec3& at : {Vec3{2, 3, 9}, Vec3{2, 3, -4}}) {
        Touching* character = touching(at);
        object->sinceLastHit = GOBEffectAnimated::kHitInterval;
        object->hitCharacter(character);
        ASSERT_EQ(character->taken.size(), 1u);
        EXPECT_EQ(character->taken[0].facing[0], 0.0f);
        EXPECT_EQ(character->taken[0].facing[1], 0.0f);
    }
}

TEST_F(AnimatedEffectTest, TheEffectFinishesAfterADeathRequestAndIsCutOtherwise)
{
    GOBEffectAnimated* requested = placed({{"effectName", "fx/fx_spark"}});
    GOBEffectAnimated* dropped = placed({{"effectName", "fx/fx_spark"}});
    // The instances are fetched while both objects still exist, because after the flush only the
    // effects can be examined.
    NodeGraphInstance* finishingEffect = requested->effectInstance();
    NodeGraphInstance* cutEffect = dropped->effectInstance();
    ASSERT_NE(finishingEffect, nullptr);
    ASSERT_NE(cutEffect, nullptr);
    // Two ways to go, carried through by the same flush: a death request lets the effect run out,
    // a plain deletion cuts it.
    ASSERT_TRUE(requested->handleMessage(ObjectMessage(GOBEffect::kMessageDeathRequest)));
    GameObjectManager::instance().deleteObject(dropped);
    GameObjectManager::instance().flushDeletes();
    EXPECT_TRUE(finishing(finishingEffect));
    EXPECT_TRUE(cut(cutEffect));
    // The pointer is only compared with the group's members and never followed, since its object
    // may be gone by now.
    EXPECT_FALSE(inContactDamageGroup(requested)) << "the group forgets both";
}

TEST_F(AnimatedEffectTest, ARecordWithoutADefiningNodeLeavesTheObjectUnplaced)
{
    // Position and cell are filled in, but with neither a definition nor a template they are not
    // enough: the object gets no location, no effect and no place in the damage group.
    fw::GameObjectInitData record;
    record.typeId = GOBEffectAnimated::kTypeId;
    record.position = {3, 0, 0};
    record.cell = cell(0);
    GOBEffectAnimated* object = adopt(record);
    EXPECT_EQ(object->location, nullptr);
    EXPECT_EQ(object->effectInstance(), nullptr);
    EXPECT_FALSE(object->effectActive);
    EXPECT_FALSE(inContactDamageGroup(object));
    EXPECT_EQ(object->getSourceNode(), nullptr);
    // It can still be moved; the cell goes nowhere but the object.
    object->setPlacement({-2, 0, 0}, kQuatIdentity, cell(1));
    EXPECT_EQ(object->cellId, 1);
}

TEST_F(AnimatedEffectTest, APlacedObjectIsLocatedFollowedByItsEffectAndInTheContactDamageGroup)
{
    GOBEffectAnimated* object = placed({{"effectName", "fx/fx_spark"}, {"hitDamage", "1"}});
    ASSERT_NE(object->location, nullptr);
    EXPECT_EQ(object->location->getCell(), cell(0));
    EXPECT_TRUE(inContactDamageGroup(object));
    EXPECT_EQ(object->sinceLastHit, GOBEffectAnimated::kSinceLastHitInit);
    NodeGraphInstance* instance = object->effectInstance();
    ASSERT_NE(instance, nullptr);
    // The effect belongs to the object's effectSource member, not to the object itself, so that
    // member is what the graph asks for cells and inputs.
    EXPECT_EQ(instance->owner(), static_cast<GraphOwner*>(&object->effectSource));

    // A move into the other cell reaches the effect and the location alike.
    const Quat turn = {0.0f, 0.0f, 0.6f, 0.8f};
    // No cell is handed over, so it has to be found from the position: x = -2 lies in cell 1,
    // while the object began at x = 2 in cell 0. The turn has unit length, as 0.36 + 0.64 = 1.
    object->setPlacement({-2, 1, 0}, turn, nullptr);
    EXPECT_EQ(object->location->getCell(), cell(1));
    ASSERT_EQ(instance->getCells().count(), 1);
    EXPECT_EQ(instance->getCells().ids[0], 1);
    CellIdList followed;
    object->effectSource.getCells(followed);
    ASSERT_EQ(followed.count(), 1);
    EXPECT_EQ(followed.ids[0], 1);

    void* out = nullptr;
    ASSERT_TRUE(object->getInterface(GOBEffectAnimated::kInterfaceTransform, out));
    f32 transform[7] = {};
    // The out pointer carries no type, so the cast has to name exactly the interface that was
    // asked for. The seven numbers are the position followed by the four parts of the turn.
    static_cast<AimTarget*>(out)->getAimTransform(transform);
    const f32 expected[7] = {-2, 1, 0, 0.0f, 0.0f, 0.6f, 0.8f};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(transform[i], expected[i]) << i;
    void* same = nullptr;
    ASSERT_TRUE(object->queryInterface(GOBEffectAnimated::kInterfaceTransform, same));
    EXPECT_EQ(same, out);
    // The two calls differ for id 0: getInterface answers with the object itself, queryInterface
    // with the WarpTarget side of its placeable member. For the transform above both gave the same
    // pointer.
    ASSERT_TRUE(object->getInterface(0, out));
    EXPECT_EQ(out, static_cast<fw::GameObjectBase*>(object)) << "interface 0 asked first: the object";
    ASSERT_TRUE(object->queryInterface(0, out));
    EXPECT_EQ(out, static_cast<WarpTarget*>(&object->placeable));

    // Only the first input takes stateInit; the second keeps its -1, which shows that inputs the
    // object does not know are left alone.
    std::vector<f32> inputs(2, -1.0f);
    object->stateInit = 4.5f;
    object->effectSource.getEffectInputs(inputs);
    EXPECT_EQ(inputs, (std::vector<f32>{4.5f, -1.0f}));
    EXPECT_EQ(object->asKind(GameObjectKind::EffectAnimated), static_cast<void*>(object));
    EXPECT_NE(object->asKind(GameObjectKind::EffectBased), nullptr);
}

TEST_F(AnimatedEffectTest, ATemplateRecordIsPlacedAndResetsToTheTemplatesPlacement)
{
    GameObjTempl templ;
    templ.name = "wheel";
    templ.typeName = "effect_animated";
    setPlacement(templ.placement, {-3, 2, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    // The last argument is the length of the text: "fx/fx_plain" has 11 characters.
    ASSERT_TRUE(templ.props.setString("effectName", "fx/fx_plain", 11));
    ASSERT_TRUE(templ.props.setFloat("hitDamage", 6.0f));
    // A template's own values count only where a named set of its type exists.
    const auto typeSet = makePropSet("effect_animated", nullptr, {}, true);
    fw::GameObjectInitData record;
    record.typeId = GOBEffectAnimated::kTypeId;
    // The record's position is taken from the template, so the place of the object and the matrix
    // it later resets to agree.
    record.position = templ.getPosition();
    record.cell = cell(1);
    record.objectTemplate = &templ;
    GOBEffectAnimated* object = adopt(record);
    ASSERT_NE(object->location, nullptr);
    EXPECT_NE(object->effectInstance(), nullptr);
    EXPECT_EQ(object->hitDamage, 6.0f);
    EXPECT_TRUE(inContactDamageGroup(object));
    const ObjectDefinitionNode* source = object->getSourceNode();
    ASSERT_NE(source, nullptr);
    ASSERT_NE(source->worldMatrix, nullptr);
    // The fourth row of the matrix holds the translation, here the template's (-3, 2, 0).
    EXPECT_EQ(source->worldMatrix->m[3][0], -3.0f);
    EXPECT_EQ(source->worldMatrix->m[3][1], 2.0f);
    EXPECT_EQ(effectMoverOf(object)->getSourceNode(), source) << "what the effect mover resets to";
    // The template is a local of this test and ends before TearDown runs, so the object that was
    // made from it is removed first.
    GameObjectManager::instance().deleteObject(object);
    GameObjectManager::instance().flushDeletes();
    // The named sets are shared by the whole process; left in place, this one would give later
    // tests a type set they did not ask for.
    ZUvoGameObjectGenProps::clearNamedSets();
}

TEST_F(AnimatedEffectTest, TheSourceNodeIsThePlacingNodeWhileItLives)
{
    resbuild::NodeGraphDescription description;
    // The node hangs under "arm", so its local x of 3 and the arm's y of 5 combine to the world
    // position (3, 5, 0) that the record repeats.
    resbuild::NodeDescription node = graphNode("gameObject", "axe", {{"localPositionX", 3.0f}});
    node.parent = "arm";
    node.objectType = "effect_animated";
    description.nodes = {graphNode("transform", "arm", {{"translateY", 5.0f}}), node};
    // Held by pointer so that the graph can be destroyed in the middle of the test while the
    // object lives on.
    auto graph = std::make_unique<BuiltGraph>(description);
    ASSERT_TRUE(graph->built);
    graph->passes(1);
    auto* placing = static_cast<GameObjectNode*>((*graph)["axe"]);
    fw::GameObjectInitData record;
    record.typeId = GOBEffectAnimated::kTypeId;
    record.position = {3, 5, 0};
    record.cell = cell(0);
    // An empty block: the object has a definition to be placed by, but no property is set.
    blocks.push_back(resbuild::AttributeBlockWriter().build());
    definition.attributeBlock = blocks.back().data();
    definition.attributeBlockSize = u32(blocks.back().size());
    record.definition = &definition; // the placing code's copy, gone once the object is made
    // With both a definition and a placing node in the record, the object reports the placing
    // node, recognised below by the name "axe".
    record.placingNode = placing;
    GOBEffectAnimated* object = adopt(record);
    const ObjectDefinitionNode* source = object->getSourceNode();
    ASSERT_NE(source, nullptr);
    EXPECT_STREQ(source->name, "axe");
    ASSERT_NE(source->worldMatrix, nullptr);
    EXPECT_EQ(source->worldMatrix->m[3][0], 3.0f);
    EXPECT_EQ(source->worldMatrix->m[3][1], 5.0f);
    // The object outlives the node that placed it, so the link has to read as null from here on
    // and not point at freed memory.
    graph.reset();
    EXPECT_EQ(object->getSourceNode(), nullptr) << "the node cleared the link as it went";
}

} // namespace
