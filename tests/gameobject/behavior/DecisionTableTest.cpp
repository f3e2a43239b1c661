/*
 * Checks how a decision table weighs its candidates, draws one of them, starts and stops the
 * chosen behaviour on attached objects, and is built and loaded from a data table resource. The
 * test objects answer queries from a map of names, and the global random generator can be swapped
 * for one with a known draw, so a choice can be predicted exactly. The table and the behaviour it
 * started talk through a shared, reference-counted flag, which the tests follow over alternating
 * updates of the table and the object. Query names have to be registered before an expression that
 * uses them is parsed.
 */
#include "gameobject/behavior/DecisionTable.h"

#include "core/DataTable.h"
#include "core/Random.h"
#include "core/ResourceManager.h"
#include "gameobject/ScriptNames.h"
#include "gameobject/behavior/Behavior.h"
#include "tests/support/GameObjects.h"
#include "tests/support/ResourceFiles.h"
#include "tests/support/TempDir.h"
#include "tools/resbuild/DataTableWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace {

// The query table holds every name a test asks, under ids of the tests' own.
constexpr s32 kFirstTestQuery = 1000;

// Ids count up from kFirstTestQuery in the order names are first used and last for the whole
// process, so tests can reuse a name such as "q" and get the same query.
void registerTestQuery(const char* name)
{
    static s32 nextId = kFirstTestQuery;
    // A negative id means the name is unknown. Without this check, a name used by two tests would
    // be registered again under a second id.
    if (queryNames().idFromName(name, true) < 0)
        QueryRegistry::registerQuery(nextId++, name, nullptr);
}

// Answers its boolean queries from the names it is given.
class AnsweringObject : public objecttest::PlainGameObject {
public:
    // The return value says whether the query was answered at all, and `out` carries the answer. A
    // name missing from the map gives false for both.
    bool answerBool(s32 query, bool& out) override
    {
        // Ids below kFirstTestQuery do not belong to the tests, so they are left unanswered
        // without a lookup by name.
        const char* name = query >= kFirstTestQuery ? QueryRegistry::findById(query) : nullptr;
        const auto found = name ? queries.find(name) : queries.end();
        out = found != queries.end() && found->second;
        return found != queries.end();
    }
    // The tests step the behaviour set through the object's update.
    void update(f32 dt) override { BehaviorSet::update(dt); }

    std::map<std::string, bool> queries; // by query name
};

std::unique_ptr<QueryExprNode> query(const char* text)
{
    // The '!' belongs to the expression and not to the name: "!asleep" registers "asleep" but is
    // parsed whole.
    registerTestQuery(text[0] == '!' ? text + 1 : text);
    return QueryExpr::parseText(text);
}

// A default generator whose next draw is exactly `value`.
class FixedDraw {
public:
    explicit FixedDraw(u32 value)
    {
        u32 words[Random::kWords] = {};
        words[0] = value; // next() gives word 0 xor word 103
        generator = std::make_unique<Random>(words);
        // The global generator now points into this object, so the one it replaces is kept for the
        // destructor.
        previous = setGlobalRandom(generator.get());
    }
    // The destructor body runs before the members are destroyed, so the global pointer has left
    // `generator` by the time that is freed.
    ~FixedDraw() { setGlobalRandom(previous); }

    // The draw that makes randomFloat(1) answer `fraction`.
    static u32 forFraction(double fraction) { return u32(std::ldexp(fraction, 32)); }

private:
    std::unique_ptr<Random> generator;
    Random* previous;
};

TEST(DecisionCandidate, ScoreIsCappedAndWeightSquared)
{
    AnsweringObject object;
    object.queries = {{"alert", true}, {"hurt", true}, {"asleep", false}};
    DecisionCandidate both(1);
    // The parsed node is a temporary that dies at the end of this statement, so the rule cannot
    // rely on a reference to it afterwards.
    both.addWeightedRule(*query("alert"), 0.7f, 0, 0);
    both.addWeightedRule(*query("hurt"), 0.7f, 0, 0);
    both.addWeightedRule(*query("asleep"), 0.9f, 0, 0);
    // The two true rules add up to 0.7 + 0.7 = 1.4, which the cap brings down to 1.
    EXPECT_FLOAT_EQ(both.score(&object), 1.0f);
    EXPECT_FLOAT_EQ(both.weight(&object), 1.0f);

    DecisionCandidate half(2);
    half.addWeightedRule(*query("alert"), 0.5f, 0, 0);
    // The weight is the square of the score: 0.5 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ(half.weight(&object), 0.25f);
    // A scale of 4 takes the weight from 0.25 to 1.0, and a scale of 0 removes it although the
    // rule still holds.
    half.scale = 4.0f;
    EXPECT_FLOAT_EQ(half.weight(&object), 1.0f);
    half.scale = 0.0f;
    EXPECT_FLOAT_EQ(half.weight(&object), 0.0f);

    DecisionCandidate negated(3);
    // The object answers "asleep" with false, so the negated rule holds and counts with its full
    // 0.5.
    negated.addWeightedRule(*query("!asleep"), 0.5f, 0, 0);
    EXPECT_FLOAT_EQ(negated.score(&object), 0.5f);
}

TEST(DecisionCandidate, RulesSortByKeyThenHeavierFirstThenAsAdded)
{
    DecisionCandidate candidate(1);
    // The last argument is the sort key; the one before it is the query's argument, which plays no
    // part here.
    candidate.addWeightedRule(*query("a"), 0.2f, 0, 5);
    candidate.addWeightedRule(*query("b"), 0.3f, 0, 1);
    candidate.addWeightedRule(*query("c"), 0.9f, 0, 5);
    candidate.addWeightedRule(*query("d"), 0.2f, 0, 5);
    // Key 1 puts b first. Under key 5, c leads with 0.9, while a and d tie at 0.2 and must stay in
    // the order they were added, so the sort has to be stable.
    candidate.sortRules();
    std::string order;
    for (const DecisionRule& rule : candidate.weightedRules)
        order += QueryRegistry::findById(rule.expression->queryId);
    EXPECT_EQ(order, "bcad");
}

// A behaviour that runs until it is ended.
class Chosen : public BehaviorBase {
public:
    using BehaviorBase::BehaviorBase;
};

// An object whose behaviour set makes a running behaviour of every id.
class ActingObject : public AnsweringObject {
public:
    // Accepting every id means the table tests can use arbitrary numbers such as 7 without a real
    // behaviour behind them.
    bool createBehavior(BehaviorCommand& command, BehaviorBase*& behavior) override
    {
        behavior = new Chosen(command);
        return true;
    }
};

class DecisionTableTest : public testing::Test {
protected:
    // The table owns the candidate. The returned pointer stays valid when more are added, because
    // the vector moves only the unique_ptrs and not the candidates.
    DecisionCandidate* addCandidate(s32 behaviorId, const char* queryName, f32 ruleWeight)
    {
        auto candidate = std::make_unique<DecisionCandidate>(behaviorId);
        candidate->addWeightedRule(*query(queryName), ruleWeight, 0, 0);
        table.candidates.push_back(std::move(candidate));
        return table.candidates.back().get();
    }

    // Members are destroyed in reverse order, so the object goes first while the table may still
    // list it.
    DecisionTable table;
    ActingObject object;
};

TEST_F(DecisionTableTest, DrawIsProportionalToWeight)
{
    object.queries = {{"q", true}};
    DecisionCandidate* light = addCandidate(1, "q", 0.5f);             // weight 0.25
    DecisionCandidate* heavy = addCandidate(2, "q", std::sqrt(0.75f)); // weight 0.75
    {
        // The weights add up to 1, so the draw lands at 0.3, past the light candidate's share of 0
        // to 0.25 and inside the heavy one's.
        FixedDraw draw(FixedDraw::forFraction(0.3));
        EXPECT_EQ(table.choose(&object), heavy);
    }
    {
        FixedDraw draw(FixedDraw::forFraction(0.2));
        EXPECT_EQ(table.choose(&object), light);
    }
}

TEST_F(DecisionTableTest, ExcludedOrWeightlessCandidatesAreNeverChosen)
{
    object.queries = {{"q", true}, {"blocked", true}};
    DecisionCandidate* excluded = addCandidate(1, "q", 1.0f);
    // The exclusion rule holds, so even a full weight of 1 leaves nothing to choose and the result
    // is null.
    excluded->addExclusionRule(*query("blocked"), 0, 0);
    EXPECT_EQ(table.choose(&object), nullptr);
    DecisionCandidate* open = addCandidate(2, "q", 0.1f);
    // The object has no answer for "never", so this candidate weighs nothing despite its rule
    // weight of 1.
    addCandidate(3, "never", 1.0f);
    // No fixed draw is set here, so the choice is repeated over many random values. The open
    // candidate weighs just 0.01 but must win each time, as nothing else has any weight.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(table.choose(&object), open);
}

TEST_F(DecisionTableTest, UpdateStartsWaitsAndChoosesAgain)
{
    object.queries = {{"q", true}};
    addCandidate(7, "q", 1.0f);
    table.addObject(&object);
    table.addObject(&object); // replaces the first entry
    ASSERT_EQ(table.entries.size(), 1u);

    table.update();
    ASSERT_EQ(object.byId.size(), 1u);
    EXPECT_EQ(object.byId.begin()->first, 7);
    SharedFlag* flag = table.entries[0]->sharedFlag;
    EXPECT_EQ(object.nth(0)->flag, flag);
    // One reference belongs to the table's entry and one to the running behaviour.
    EXPECT_EQ(flag->references, 2u);

    table.update(); // still running
    EXPECT_EQ(object.byId.size(), 1u);
    object.nth(0)->finish();
    object.update(0.0f); // the behaviour ends and lets go of the flag
    EXPECT_TRUE(object.byId.empty());
    // Noticing the end and choosing again take separate updates: this one only clears `current`,
    // and the next one starts a behaviour.
    table.update(); // noticed the end
    EXPECT_EQ(table.entries[0]->current, nullptr);
    table.update(); // a new choice
    ASSERT_EQ(object.byId.size(), 1u);
    // The entry kept its flag through the change, so the new behaviour shares the same one and the
    // count is back at two.
    EXPECT_EQ(flag->references, 2u);
}

TEST_F(DecisionTableTest, RunningBehaviourIsStoppedWhenItBecomesExcluded)
{
    object.queries = {{"q", true}};
    DecisionCandidate* candidate = addCandidate(7, "q", 1.0f);
    // "tired" is not in the object's map yet, so the exclusion does not hold and the candidate can
    // start.
    candidate->addExclusionRule(*query("tired"), 0, 0);
    table.addObject(&object);
    table.update();
    object.queries["tired"] = true;
    table.update();
    // The table forgets the behaviour at once and only raises the flag; the behaviour itself stays
    // in the object until the object's next update.
    EXPECT_EQ(table.entries[0]->current, nullptr);
    EXPECT_EQ(table.entries[0]->sharedFlag->set, 1);
    object.update(0.0f); // the behaviour sees the flag
    EXPECT_TRUE(object.byId.empty());
}

TEST_F(DecisionTableTest, DetachTellsTheBehaviourAndGoneObjectsAreDropped)
{
    // Taken before any entry exists, so the comparison further down shows whether a flag was
    // leaked.
    const int flagsBefore = SharedFlag::liveCount();
    object.queries = {{"q", true}};
    addCandidate(7, "q", 1.0f);
    table.addObject(&object);
    table.update();
    SharedFlag* flag = object.nth(0)->flag;
    // Removing the entry gives up its reference, but the behaviour's own reference keeps the flag
    // alive, so `flag` can still be read below.
    table.removeObject(&object);
    EXPECT_TRUE(table.entries.empty());
    EXPECT_EQ(flag->set, 1); // the behaviour still holds it and sees the stop
    EXPECT_EQ(flag->references, 1u);
    object.update(0.0f);
    EXPECT_TRUE(object.byId.empty());
    EXPECT_EQ(SharedFlag::liveCount(), flagsBefore);

    {
        objecttest::PlainGameObject shortLived;
        // The object dies at the end of this block without being removed, and the next table
        // update has to drop the entry it left behind.
        table.addObject(&shortLived);
    }
    table.update();
    EXPECT_TRUE(table.entries.empty());
}

using resbuild::TableCell;

// query, order, argument, then the candidates "Idle" and "Charge", then a last column never read.
resbuild::ResourceData ruleTable(TableCell orderOfSecondRow = TableCell::number(1))
{
    // The sign of a cell picks the kind of rule: under "Idle", 0.5 and 0.8 give weighted rules and
    // -1 an exclusion rule. The caller can replace the order cell of "hurt" to plant a cell of the
    // wrong type.
    return resbuild::writeDataTable(
        {"query", "order", "arg", "Idle", "Charge", "notes"},
        {
            {TableCell::text("near"), TableCell::number(2), TableCell::number(3.9f), TableCell::number(0.5f),
             TableCell::empty(), TableCell::number(9)},
            {TableCell::text("hurt"), orderOfSecondRow, TableCell::number(-1.5f), TableCell::number(-1),
             TableCell::number(0.25f), TableCell::empty()},
            {TableCell::text("far"), TableCell::number(2), TableCell::empty(), TableCell::number(0.8f),
             TableCell::number(0), TableCell::empty()},
            {TableCell::text("not a query"), TableCell::empty(), TableCell::empty(), TableCell::number(1),
             TableCell::number(1), TableCell::empty()},
        });
}

// The table resource in a heap block of exactly its size.
class TableBlock {
public:
    // Whole words give the block the alignment of a u32. The data size must be a multiple of 4,
    // since the division drops a remainder that the copy would still write.
    explicit TableBlock(const resbuild::ResourceData& data) : words(data.size() / 4)
    {
        std::memcpy(words.data(), data.bytes().data(), data.size());
    }
    // The table is read in place, so the reference is valid only while this block lives.
    const DataTable& table() const { return *reinterpret_cast<const DataTable*>(words.data()); }

private:
    std::vector<u32> words;
};

// Each name is followed by a space, so one rule gives "hurt " and no rules give an empty string.
std::string ruleNames(const std::vector<DecisionRule>& rules)
{
    std::string names;
    for (const DecisionRule& rule : rules)
        names += std::string(QueryRegistry::findById(rule.expression->queryId)) + " ";
    return names;
}

TEST(DecisionTableBuild, ReadsOneCandidatePerBehaviourColumn)
{
    // Column headings are looked up as behaviour names, so "Idle" can only get its id once these
    // are registered.
    registerBehaviorNames();
    for (const char* name : {"near", "hurt", "far"})
        registerTestQuery(name);
    const TableBlock block(ruleTable());
    DecisionTable table;
    table.build(block.table());
    ASSERT_EQ(table.candidates.size(), 2u); // "notes" is not read
    const DecisionCandidate& idle = *table.candidates[0];
    EXPECT_EQ(idle.behaviorId, 24);
    EXPECT_EQ(table.candidates[1]->behaviorId, -1); // "Charge" is not a behaviour name
    // Order key 1 first, then key 2 with the heavier rule first.
    EXPECT_EQ(ruleNames(idle.weightedRules), "far near ");
    // "far" and "near" share order key 2, so 0.8 comes before 0.5 although "near" is the earlier
    // row.
    EXPECT_FLOAT_EQ(idle.weightedRules[0].weight, 0.8f);
    EXPECT_EQ(idle.weightedRules[1].argument, 3); // truncated toward zero
    EXPECT_EQ(ruleNames(idle.exclusionRules), "hurt ");
    EXPECT_EQ(idle.exclusionRules[0].argument, -1);
    // The -1 in the cell only marks the rule as an exclusion; it is not kept as a weight.
    EXPECT_EQ(idle.exclusionRules[0].weight, 0.0f);
    // Empty and zero cells make no rule; a query that does not parse makes none either.
    EXPECT_EQ(ruleNames(table.candidates[1]->weightedRules), "hurt ");
    EXPECT_TRUE(table.candidates[1]->exclusionRules.empty());
}

TEST(DecisionTableBuildDeathTest, TextWhereANumberBelongsIsFatal)
{
    const TableBlock block(ruleTable(TableCell::text("soon")));
    DecisionTable table;
    // The statement runs in a child process, so the exit does not end the test run. The text is a
    // regular expression, hence the escaped brackets, and (1/1) counts from 0: second row, second
    // column.
    EXPECT_EXIT(table.build(block.table()), testing::ExitedWithCode(3),
                "expecting number for hurt/order \\(1/1\\)\ngot 'soon'");
}

class DecisionTableRegistryTest : public testing::Test {
protected:
    ~DecisionTableRegistryTest() override
    {
        // The registry is shared by the whole process, so its tables would otherwise carry over
        // into the next test.
        DecisionTableRegistry::instance().clear();
        destroyResourceGroup(group);
    }

    TempDir folder;
    ResourceGroup* group = createResourceGroup(1 << 16, 4);
};

TEST_F(DecisionTableRegistryTest, LoadsTablesByNameFromResources)
{
    EXPECT_EQ(decisionTableIdByName(kDefaultDecisionTable), -1);
    resbuild::ResourceFileWriter writer;
    writer.add("ai/brutes", kDataTableTag, ruleTable());
    writeResourceFile("ai.res", writer);
    group->load("ai.res", false, true);

    DecisionTableRegistry& registry = DecisionTableRegistry::instance();
    // Ids follow the order of loading, starting at 0. A name without a resource still gets an id
    // and an empty table, and loading a name again returns its first id.
    const s32 brutes = registry.load("AI/Brutes");
    const s32 missing = registry.load("ai/missing");
    EXPECT_EQ(brutes, 0);
    EXPECT_EQ(missing, 1);
    EXPECT_EQ(registry.load("AI/Brutes"), brutes);
    EXPECT_EQ(decisionTableIdByName("AI/Brutes"), brutes); // registered names compare exactly
    EXPECT_EQ(decisionTableIdByName("ai/brutes"), -1);
    EXPECT_STREQ(registry.nameOf(missing), "ai/missing");
    ASSERT_NE(registry.find(brutes), nullptr);
    EXPECT_EQ(registry.find(brutes)->candidates.size(), 2u); // resources are found without regard to case
    ASSERT_NE(registry.find(missing), nullptr);
    EXPECT_TRUE(registry.find(missing)->candidates.empty());
    // No object is attached to either table, so this only has to get through both, including the
    // one without candidates.
    registry.updateAll();
}

} // namespace
