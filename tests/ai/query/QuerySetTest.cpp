/*
 * Checks how a query set routes a query, either to its own answer methods or to a query object it
 * makes on demand and keeps in its map. Answerer and EchoQuery are the two ends of that route: the
 * query id decides which one is asked, and both write to the answerer's journal, so a test can
 * tell who was asked and through which slot. The answers differ as well: 7 or true from the set
 * itself, the extra value from a query object. A test that has seen queryFailed set clears it by
 * hand before checking it again.
 */
#include "ai/query/QuerySet.h"

#include "ai/query/QueryRegistry.h"
#include "core/GameSchedulers.h"
#include "core/Scheduler.h"
#include "tests/support/GameObjects.h"

#include <gtest/gtest.h>

#include <string>

namespace {

int liveQueries = 0; // echo query objects alive

// Answers with the extra value it is given, in every slot; `answers` false makes it produce none.
class EchoQuery : public AIQuery {
public:
    explicit EchoQuery(std::string& journal) : journal(journal) { ++liveQueries; }
    // Leaves the journal alone: it is a member of Answerer and is destroyed before the base
    // class's map, which still owns the query objects then.
    ~EchoQuery() override { --liveQueries; }

    bool answerWord(u32& out, s32 extra) override { return put("word", out, u32(extra)); }
    bool answerPoint(Vec3& out, s32 extra) override { return put("point", out, Vec3{f32(extra), 0, 0}); }
    bool answerBool(bool& out, s32 extra) override { return put("bool", out, extra != 0); }
    bool answerObject(QuerySet*& out, s32 extra) override
    {
        return put("object", out, extra ? self : nullptr);
    }
    bool answerList(QueryObjectList& out, s32 extra) override
    {
        // The extra value is the list's length, so it must not be negative: as a size_t it would
        // become huge.
        return put("list", out, QueryObjectList(size_t(extra), self));
    }
    bool answerInt(s32& out, s32 extra) override { return put("int", out, extra); }
    bool answerFloat(f32& out, s32 extra) override { return put("float", out, f32(extra)); }

    QuerySet* self = nullptr;
    bool answers = true;

private:
    template <typename T> bool put(const char* slot, T& out, const T& value)
    {
        // The slot is noted even when no answer follows, so a refusal shows up in the journal:
        // query 150 leaves "int" and an untouched value.
        journal += std::string(journal.empty() ? "" : " ") + slot;
        if (answers)
            out = value;
        return answers;
    }
    std::string& journal; // the answerer's
};

// Queries below 100 it answers itself (those in `answered` with 7, or true), 100 to 199 through
// an echo query object, 200 and above not at all.
class Answerer : public QuerySet {
public:
    bool answerWord(s32 query, u32& out) override { return own(query, out, 7u); }
    bool answerPoint(s32 query, Vec3& out) override { return own(query, out, Vec3{7, 7, 7}); }
    bool answerBool(s32 query, bool& out) override { return own(query, out, true); }
    bool answerObject(s32 query, QuerySet*& out) override
    {
        // T is deduced from out and from the value, so both must be QuerySet*; a plain this is an
        // Answerer* and would not compile.
        return own(query, out, static_cast<QuerySet*>(this));
    }
    bool answerList(s32 query, QueryObjectList& out) override
    {
        return own(query, out, QueryObjectList{this});
    }
    bool answerInt(s32 query, s32& out) override { return own(query, out, 7); }
    bool answerFloat(s32 query, f32& out) override { return own(query, out, 7.0f); }
    bool answersItself(s32 query) override { return query < 100; }
    AIQuery* createQuery(s32 query) override
    {
        ++made;
        if (query < 100 || query >= 200)
            return nullptr;
        auto* object = new EchoQuery(journal);
        object->self = this;
        object->answers = query != 150;
        return object;
    }

    int answered = 0; // the one query id answered itself
    int made = 0;     // createQuery calls
    std::string journal;

private:
    template <typename T> bool own(s32 query, T& out, const T& value)
    {
        // "own" goes in before the id is compared, so it means asked, not answered.
        journal += std::string(journal.empty() ? "" : " ") + "own";
        if (query != answered)
            return false;
        out = value;
        return true;
    }
};

TEST(QuerySet, KeepsTheQueryObjectsMadeOnTheirFirstRequestUntilItGoes)
{
    liveQueries = 0;
    {
        Answerer set;
        s32 value = 0;
        EXPECT_TRUE(set.evaluate(100, value, 12));
        EXPECT_EQ(value, 12);
        EXPECT_TRUE(set.evaluate(100, value, 13));
        EXPECT_EQ(value, 13);
        EXPECT_TRUE(set.evaluate(101, value, 14));
        EXPECT_EQ(set.made, 2);
        EXPECT_EQ(set.queries.size(), 2u);
        EXPECT_EQ(set.getQuery(100), set.queries.at(100).get());
        EXPECT_EQ(liveQueries, 2);

        // No query object: asked again each time, never kept.
        EXPECT_EQ(set.getQuery(200), nullptr);
        EXPECT_EQ(set.getQuery(200), nullptr);
        // Ids 100 and 101 cost one call each although 100 was evaluated twice; the two requests
        // for 200 bring the count to 4, and the map stays at two entries.
        EXPECT_EQ(set.made, 4);
        EXPECT_EQ(set.queries.size(), 2u);
        EXPECT_FALSE(set.queryFailed) << "getQuery alone sets nothing";
    }
    EXPECT_EQ(liveQueries, 0);
}

TEST(QuerySet, DirectEvaluationAsksOnlyTheQueryObject)
{
    Answerer set;
    set.answered = 100; // its own answer must not be used
    s32 value = -1;
    EXPECT_TRUE(set.evaluate(100, value, 5));
    EXPECT_EQ(value, 5);
    EXPECT_EQ(set.journal, "int");
    EXPECT_FALSE(set.queryFailed);

    // A query object that produces nothing: false, the flag untouched.
    value = -1;
    EXPECT_FALSE(set.evaluate(150, value, 5));
    EXPECT_EQ(value, -1);
    EXPECT_FALSE(set.queryFailed);

    // No query object: false and the flag; an id the set answers itself has none either.
    EXPECT_FALSE(set.evaluate(200, value, 5));
    EXPECT_TRUE(set.queryFailed);
    set.queryFailed = false;
    EXPECT_FALSE(set.evaluate(3, value, 5));
    EXPECT_TRUE(set.queryFailed);
}

// One call of evaluatePreferringObject with the extra value 9. The value starts at -1, which is
// neither 7 nor 9, so it shows who wrote it, if anyone did.
struct PreferCase {
    const char* what;
    s32 query;
    s32 answered;
    bool result;
    s32 value; // starting at -1
    const char* journal;
    bool failed;
};

// answersItself picks the route and there is no second try: query 4 with 5 answered fails without
// a query object, and query 100 gets 9 from its object although the set could answer 7.
const PreferCase kPreferCases[] = {
    {"answered itself", 4, 4, true, 7, "own", false},
    {"not answered itself: no query object is asked", 4, 5, false, -1, "own", true},
    {"a query object's answer", 100, 100, true, 9, "int", false},
    {"a query object's non-answer", 150, 0, false, -1, "int", false},
    {"no query object", 200, 0, false, -1, "", true},
};

class QuerySetPreferring : public testing::TestWithParam<PreferCase> {};

TEST_P(QuerySetPreferring, AsksTheObjectItselfWhenItAnswers)
{
    const PreferCase& c = GetParam();
    Answerer set;
    set.answered = c.answered;
    s32 value = -1;
    EXPECT_EQ(set.evaluatePreferringObject(c.query, value, 9), c.result) << c.what;
    EXPECT_EQ(value, c.value) << c.what;
    EXPECT_EQ(set.journal, c.journal) << c.what;
    EXPECT_EQ(set.queryFailed, c.failed) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, QuerySetPreferring, testing::ValuesIn(kPreferCases));

TEST(QuerySet, EachTypeGoesToItsOwnSlot)
{
    Answerer set;
    u32 word = 0;
    Vec3 point{0, 0, 0};
    bool flag = false;
    QuerySet* object = nullptr;
    QueryObjectList list;
    s32 integer = 0;
    f32 number = 0;
    // The type of the out variable picks the overload and with it the slot, so each call must
    // leave exactly its own word in the journal.
    EXPECT_TRUE(set.evaluate(100, word, 3));
    EXPECT_TRUE(set.evaluate(100, point, 3));
    EXPECT_TRUE(set.evaluate(100, flag, 3));
    EXPECT_TRUE(set.evaluate(100, object, 3));
    EXPECT_TRUE(set.evaluate(100, list, 3));
    EXPECT_TRUE(set.evaluate(100, integer, 3));
    EXPECT_TRUE(set.evaluate(100, number, 3));
    EXPECT_EQ(set.journal, "word point bool object list int float");
    EXPECT_EQ(word, 3u);
    EXPECT_EQ(point.x, 3.0f);
    EXPECT_TRUE(flag);
    EXPECT_EQ(object, &set);
    EXPECT_EQ(list.size(), 3u);
    EXPECT_EQ(integer, 3);
    EXPECT_EQ(number, 3.0f);

    set.journal.clear();
    set.answered = 1;
    EXPECT_TRUE(set.evaluatePreferringObject(1, word, 0));
    EXPECT_TRUE(set.evaluatePreferringObject(1, point, 0));
    EXPECT_TRUE(set.evaluatePreferringObject(1, object, 0));
    EXPECT_TRUE(set.evaluatePreferringObject(1, list, 0));
    EXPECT_TRUE(set.evaluatePreferringObject(1, number, 0));
    EXPECT_EQ(word, 7u);
    EXPECT_EQ(point.z, 7.0f);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(number, 7.0f);
}

// The game scheduler at a given tick for the test's length.
class GameSchedulerAt {
public:
    // Saves the current global before replacing it; the destructor puts it back before the member
    // scheduler is destroyed, so the global is not left pointing to a dead one.
    explicit GameSchedulerAt(u32 tick) : previous(gameScheduler)
    {
        scheduler.currentTick = tick;
        gameScheduler = &scheduler;
    }
    ~GameSchedulerAt() { gameScheduler = previous; }

private:
    Scheduler scheduler;
    Scheduler* previous;
};

struct TimeCase {
    u32 tick;
    f32 factor;
    s32 extra;
};

// Tick times factor, cut toward zero: 10 x -0.25 is -2.5 and becomes -2. 0x80000000 x 4 does not
// fit an s32 and stops at its maximum.
const TimeCase kTimeCases[] = {
    {10, 0.25f, 2},                                                             // 2.5, truncated
    {10, -0.25f, -2}, {600, 1.0f / 60.0f, 10}, {0x80000000u, 4.0f, 0x7FFFFFFF}, // saturated
    {7, 0.0f, 0},
};

class QuerySetTimeScaled : public testing::TestWithParam<TimeCase> {};

TEST_P(QuerySetTimeScaled, HandsTheQueryObjectTheScaledTick)
{
    const TimeCase& c = GetParam();
    GameSchedulerAt clock(c.tick);
    Answerer set;
    s32 value = -1;
    // The int slot echoes its argument, so the value is the scaled tick itself.
    EXPECT_TRUE(set.evaluateTimeScaled(100, value, c.factor));
    EXPECT_EQ(value, c.extra) << c.tick << " x " << c.factor;
}

INSTANTIATE_TEST_SUITE_P(Ticks, QuerySetTimeScaled, testing::ValuesIn(kTimeCases));

TEST(QuerySet, TimeScalingLeavesOwnAnswersAlone)
{
    Answerer set;
    set.answered = 2;
    s32 value = -1;
    {
        GameSchedulerAt clock(1000);
        EXPECT_TRUE(set.evaluateTimeScaled(2, value, 1.0f));
        EXPECT_EQ(value, 7);
        // Query 3 is the set's own but unanswered: scaling does not turn it over to a query
        // object.
        EXPECT_FALSE(set.evaluateTimeScaled(3, value, 1.0f));
        EXPECT_TRUE(set.queryFailed);
    }
    // GameSchedulerAt cannot set a null scheduler, so the global is saved and restored by hand.
    // The checks between are EXPECTs, which go on after a failure, so the restore is reached.
    Scheduler* const previous = gameScheduler;
    gameScheduler = nullptr;
    EXPECT_TRUE(set.evaluateTimeScaled(100, value, 3.0f));
    EXPECT_EQ(value, 0) << "no game scheduler: tick 0";
    gameScheduler = previous;
}

TEST(QuerySet, EvaluateBoolGivesTheAnswerOrFalse)
{
    Answerer set;
    set.answered = 5;
    EXPECT_TRUE(set.evaluateBool(5, 0));
    EXPECT_FALSE(set.queryFailed);
    EXPECT_FALSE(set.evaluateBool(6, 0)) << "not answered";
    EXPECT_TRUE(set.queryFailed);
    set.queryFailed = false;
    EXPECT_TRUE(set.evaluateBool(100, 1));
    EXPECT_FALSE(set.evaluateBool(100, 0)) << "answered false";
    // False here, like an answered false, and the flag does not tell them apart: it is set when
    // there is no query object to ask or the set itself did not answer.
    EXPECT_FALSE(set.evaluateBool(150, 1)) << "a query object's non-answer";
    EXPECT_FALSE(set.queryFailed);
}

// The game's classes answer every query themselves and make no query objects: an unanswered
// query leaves the flag set and the map empty.
TEST(QuerySet, GameObjectsAnswerThemselvesAndMakeNoQueryObjects)
{
    objecttest::PlainGameObject object;
    objecttest::PlainObject root;
    EXPECT_TRUE(object.evaluateBool(kQueryNoTarget, 0));
    EXPECT_TRUE(object.evaluateBool(kQueryAlwaysTrue, 0));
    EXPECT_FALSE(object.queryFailed);
    // 99 shows that the answer was written: -1 is the category found, not a leftover.
    s32 category = 99;
    EXPECT_TRUE(object.evaluatePreferringObject(kQueryAICategory, category, 0));
    EXPECT_EQ(category, -1) << "the game builds no decision table, so \"ai/default\" has no id";

    for (QuerySet* set : {static_cast<QuerySet*>(&object), static_cast<QuerySet*>(&root)}) {
        EXPECT_FALSE(set->evaluateBool(kQueryPlayerInTriggerZone, 0));
        EXPECT_TRUE(set->queryFailed);
        set->queryFailed = false;
        // A failed query may still write: the angle comes back as 0 here, not as the 5 it started
        // with.
        f32 angle = 5.0f;
        EXPECT_FALSE(set->evaluateTimeScaled(kQueryTriggerAngle, angle, 1.0f));
        EXPECT_EQ(angle, 0.0f);
        EXPECT_TRUE(set->queryFailed);
        s32 value = 0;
        EXPECT_FALSE(set->evaluate(kQueryAICategory, value, 0)) << "no query object to ask";
        EXPECT_TRUE(set->queries.empty());
    }
    EXPECT_FALSE(root.evaluateBool(kQueryAlwaysTrue, 0)) << "the root answers nothing";
}

} // namespace
