#include "gameobject/behavior/DecisionTable.h"

#include "core/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

std::unique_ptr<QueryExprStub> query(const char* text)
{
    return std::unique_ptr<QueryExprStub>(QueryExprStub::parse(text, text + std::strlen(text)));
}

// A default generator whose next draw is exactly `value`.
class FixedDraw {
public:
    explicit FixedDraw(u32 value)
    {
        u32 words[Random::kWords] = {};
        words[0] = value; // next() gives word 0 xor word 103
        generator = std::make_unique<Random>(words);
        previous = setGlobalRandom(generator.get());
    }
    ~FixedDraw() { setGlobalRandom(previous); }

    // The draw that makes randomFloat(1) answer `fraction`.
    static u32 forFraction(double fraction) { return u32(std::ldexp(fraction, 32)); }

private:
    std::unique_ptr<Random> generator;
    Random* previous;
};

TEST(DecisionCandidate, ScoreIsCappedAndWeightSquared)
{
    GameObjectStub object;
    object.queries = {{"alert", true}, {"hurt", true}, {"asleep", false}};
    DecisionCandidate both(1);
    both.addWeightedRule(*query("alert"), 0.7f, 0, 0);
    both.addWeightedRule(*query("hurt"), 0.7f, 0, 0);
    both.addWeightedRule(*query("asleep"), 0.9f, 0, 0);
    EXPECT_FLOAT_EQ(both.score(&object), 1.0f);
    EXPECT_FLOAT_EQ(both.weight(&object), 1.0f);

    DecisionCandidate half(2);
    half.addWeightedRule(*query("alert"), 0.5f, 0, 0);
    EXPECT_FLOAT_EQ(half.weight(&object), 0.25f);
    half.scale = 4.0f;
    EXPECT_FLOAT_EQ(half.weight(&object), 1.0f);
    half.scale = 0.0f;
    EXPECT_FLOAT_EQ(half.weight(&object), 0.0f);

    DecisionCandidate negated(3);
    negated.addWeightedRule(*query("!asleep"), 0.5f, 0, 0);
    EXPECT_FLOAT_EQ(negated.score(&object), 0.5f);
}

TEST(DecisionCandidate, RulesSortByKeyThenHeavierFirstThenAsAdded)
{
    DecisionCandidate candidate(1);
    candidate.addWeightedRule(*query("a"), 0.2f, 0, 5);
    candidate.addWeightedRule(*query("b"), 0.3f, 0, 1);
    candidate.addWeightedRule(*query("c"), 0.9f, 0, 5);
    candidate.addWeightedRule(*query("d"), 0.2f, 0, 5);
    candidate.sortRules();
    std::string order;
    for (const DecisionRule& rule : candidate.weightedRules)
        order += rule.expression->query;
    EXPECT_EQ(order, "bcad");
}

class DecisionTableTest : public testing::Test {
protected:
    DecisionCandidate* addCandidate(s32 behaviorId, const char* queryName, f32 ruleWeight)
    {
        auto candidate = std::make_unique<DecisionCandidate>(behaviorId);
        candidate->addWeightedRule(*query(queryName), ruleWeight, 0, 0);
        table.candidates.push_back(std::move(candidate));
        return table.candidates.back().get();
    }

    DecisionTable table;
    GameObjectStub object;
};

TEST_F(DecisionTableTest, DrawIsProportionalToWeight)
{
    object.queries = {{"q", true}};
    DecisionCandidate* light = addCandidate(1, "q", 0.5f);             // weight 0.25
    DecisionCandidate* heavy = addCandidate(2, "q", std::sqrt(0.75f)); // weight 0.75
    {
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
    excluded->addExclusionRule(*query("blocked"), 0, 0);
    EXPECT_EQ(table.choose(&object), nullptr);
    DecisionCandidate* open = addCandidate(2, "q", 0.1f);
    addCandidate(3, "never", 1.0f);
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
    ASSERT_EQ(object.started.size(), 1u);
    EXPECT_EQ(object.started[0].behaviorId, 7);
    SharedFlagStub* flag = table.entries[0]->sharedFlag;
    EXPECT_EQ(object.started[0].sharedFlag, flag);
    EXPECT_EQ(flag->references, 2u);

    table.update(); // still running
    EXPECT_EQ(object.started.size(), 1u);
    object.endBehavior(0);
    table.update(); // noticed the end
    EXPECT_EQ(table.entries[0]->current, nullptr);
    table.update(); // a new choice
    EXPECT_EQ(object.started.size(), 2u);
}

TEST_F(DecisionTableTest, RunningBehaviourIsStoppedWhenItBecomesExcluded)
{
    object.queries = {{"q", true}};
    DecisionCandidate* candidate = addCandidate(7, "q", 1.0f);
    candidate->addExclusionRule(*query("tired"), 0, 0);
    table.addObject(&object);
    table.update();
    object.queries["tired"] = true;
    table.update();
    EXPECT_EQ(table.entries[0]->current, nullptr);
    EXPECT_EQ(table.entries[0]->sharedFlag->set, 1);
}

TEST_F(DecisionTableTest, DetachTellsTheBehaviourAndGoneObjectsAreDropped)
{
    const int flagsBefore = liveSharedFlagCount();
    object.queries = {{"q", true}};
    addCandidate(7, "q", 1.0f);
    table.addObject(&object);
    table.update();
    SharedFlagStub* flag = object.started[0].sharedFlag;
    table.removeObject(&object);
    EXPECT_TRUE(table.entries.empty());
    EXPECT_EQ(flag->set, 1); // the behaviour still holds it and sees the stop
    EXPECT_EQ(flag->references, 1u);
    object.endBehavior(0);
    EXPECT_EQ(liveSharedFlagCount(), flagsBefore);

    {
        GameObjectStub shortLived;
        table.addObject(&shortLived);
    }
    table.update();
    EXPECT_TRUE(table.entries.empty());
}

} // namespace
