// Behaviours 8 and 9 through the fixed step: the owner's category from query 1, its place on the
// category's decision table, and the retries while the category cannot be found.
#include "gameobject/behavior/DecisionMaker.h"

#include "ai/query/QuerySet.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "gameobject/behavior/BehaviorFactory.h"
#include "gameobject/behavior/DecisionTable.h"
#include "tests/support/GameObjects.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr f32 kFrame = 1.0f / 60.0f;

// A placed object whose answer to query 1 the test sets: its own (a category, the game object's,
// or none), or, when it does not answer itself, its query object's (none, or one that answers as
// told).
class Member final : public GameObject {
public:
    // Reads the member's fields at the time of asking, so a test can change the answer after the
    // query object has been made. It holds a reference and must not outlive the member.
    class CategoryQuery final : public AIQuery {
    public:
        explicit CategoryQuery(const Member& member) : member(member) {}
        bool answerInt(s32& out, s32 extra) override
        {
            // Stored before the refusal below, so the argument is recorded even when no answer is
            // given.
            lastExtra = extra;
            if (!member.answers)
                return false;
            out = member.category;
            return true;
        }
        const Member& member;
        // Starts at -1, so the 0 expected later can only come from a real call.
        s32 lastExtra = -1;
    };

    const char* getTypeName() const override { return "Member"; }
    bool answerInt(s32 query, s32& out) override
    {
        // Refusing comes first: with answers off, the category does not matter, not even the
        // default one.
        if (!answers)
            return false;
        if (category == kDefault)
            return GameObject::answerInt(query, out);
        out = category;
        return true;
    }
    bool answersItself(s32) override { return ownAnswers; }
    AIQuery* createQuery(s32 query) override
    {
        // Only query 1 has an object here. Other queries, or the switch being off, give null,
        // which stands for having no query object.
        return hasQueryObject && query == 1 ? new CategoryQuery(*this) : nullptr;
    }

    // A marker rather than a category: it is not handed out but sends the question on to the base
    // class.
    static constexpr s32 kDefault = -100; // the game object's own answer: "ai/default"
    s32 category = kDefault;
    bool answers = true;
    bool ownAnswers = true;
    bool hasQueryObject = false;
};

class DecisionMakers : public testing::Test {
protected:
    void SetUp() override
    {
        prepareBehaviorPools();
        category = DecisionTableRegistry::instance().load("ai/default");
        // The load gives a category number, and the table is then looked up by that number, as the
        // behaviours do with the number they get from their owner.
        table = DecisionTableRegistry::instance().find(category);
    }
    void TearDown() override
    {
        // Clears the loaded tables after every test, so the next setup loads a fresh, empty one;
        // the table pointer is not to be used after this.
        DecisionTableRegistry::instance().clear();
        destroyBehaviorInstances();
    }

    WeakObjectRef<BehaviorBase> start(Member& member, s32 id)
    {
        BehaviorCommand command(id, nullptr, 1);
        // Only starts the behaviour; its work on the table is done when the member's next frame is
        // run.
        return member.startBehavior(command);
    }
    std::vector<GameObject*> listed() const
    {
        std::vector<GameObject*> objects;
        // Keeps the order of the entries, because the tests check positions as well as membership.
        for (const auto& entry : table->entries)
            objects.push_back(entry->object());
        return objects;
    }

    s32 category = -1;
    DecisionTable* table = nullptr;
};

// The owner begins in the middle of first, owner, last. It must end up at the end, first, last,
// owner, and not appear twice. A member that was not listed is simply appended.
TEST_F(DecisionMakers, StartPutsTheOwnerLastOnItsCategoryListOnce)
{
    Member first, owner, last;
    table->addObject(&first);
    table->addObject(&owner);
    table->addObject(&last);
    WeakObjectRef<BehaviorBase> made = start(owner, StartDecisionMaker::kBehaviorId);
    ASSERT_NE(made.target(), nullptr);
    EXPECT_STREQ(made.target()->getName(), "StartDecisionMaker");
    owner.updateFrame(kFrame);
    EXPECT_EQ(made.target(), nullptr) << "ended on its first update";
    EXPECT_EQ(listed(), (std::vector<GameObject*>{&first, &last, &owner}));

    Member newcomer;
    start(newcomer, StartDecisionMaker::kBehaviorId);
    newcomer.updateFrame(kFrame);
    EXPECT_EQ(listed(), (std::vector<GameObject*>{&first, &last, &owner, &newcomer}));
}

TEST_F(DecisionMakers, StopTakesTheOwnerOffAndLeavesTheListAloneWithoutIt)
{
    Member kept, owner;
    table->addObject(&kept);
    table->addObject(&owner);
    // The first pass removes the owner and the second finds it already gone. The behaviour ends
    // after one frame both times and the other entry is untouched.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "on the list" : "not on it");
        WeakObjectRef<BehaviorBase> made = start(owner, StopDecisionMaker::kBehaviorId);
        ASSERT_NE(made.target(), nullptr);
        owner.updateFrame(kFrame);
        EXPECT_EQ(made.target(), nullptr);
        EXPECT_EQ(listed(), (std::vector<GameObject*>{&kept}));
    }
}

TEST_F(DecisionMakers, ACategoryWithoutATableChangesNothingAndEnds)
{
    Member owner;
    // Only one table has been loaded, so a number 7 above its category has none.
    owner.category = category + 7;
    for (s32 id : {StartDecisionMaker::kBehaviorId, StopDecisionMaker::kBehaviorId}) {
        SCOPED_TRACE(id);
        WeakObjectRef<BehaviorBase> made = start(owner, id);
        owner.updateFrame(kFrame);
        EXPECT_EQ(made.target(), nullptr);
        EXPECT_TRUE(table->entries.empty());
        // The query itself succeeded, so the failure flag stays down; a missing table is not a
        // failed query, and the behaviour does not retry.
        EXPECT_FALSE(owner.queryFailed);
    }
}

TEST_F(DecisionMakers, WithoutACategoryTheyRetryEveryUpdate)
{
    struct Case {
        const char* name;
        bool ownAnswers;     // else the query set asks its query object
        bool hasQueryObject; // when it does not answer itself
        bool flagged;        // the owner's failure flag is set
    };
    // In the third case a query object exists and declines to answer, which does not set the
    // owner's flag. Having no object, or failing to answer for itself, does.
    const Case cases[] = {
        {"its own answer fails", true, false, true},
        {"no query object", false, false, true},
        {"the query object gives none", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Member owner;
        owner.category = category;
        owner.ownAnswers = c.ownAnswers;
        owner.hasQueryObject = c.hasQueryObject;
        owner.answers = false;
        WeakObjectRef<BehaviorBase> made = start(owner, StartDecisionMaker::kBehaviorId);
        // Three frames, so that a behaviour giving up after its first or second attempt would be
        // caught.
        for (int i = 0; i < 3; ++i)
            owner.updateFrame(kFrame);
        EXPECT_NE(made.target(), nullptr) << "still trying";
        EXPECT_EQ(owner.queryFailed, c.flagged);
        EXPECT_TRUE(table->entries.empty());

        owner.answers = true;
        // For the second case this is what makes an answer possible: the object is asked for again
        // on the next try, so its earlier absence is not final.
        owner.hasQueryObject = true;
        owner.updateFrame(kFrame);
        EXPECT_EQ(made.target(), nullptr) << "found on the next try";
        EXPECT_EQ(listed(), (std::vector<GameObject*>{&owner}));
        // An owner that answers for itself makes no use of a query object, so there is only one to
        // inspect in the other two cases.
        if (!c.ownAnswers) {
            auto* query = static_cast<Member::CategoryQuery*>(owner.getQuery(1));
            ASSERT_NE(query, nullptr);
            EXPECT_EQ(query->lastExtra, 0) << "asked with the argument 0";
        }
        // The table is shared by the cases while the owner is destroyed at the end of this one.
        // Removing it avoids a dangling entry and lets the next case find the list empty.
        table->removeObject(&owner);
    }
}

} // namespace
