/*
 * Turns query expressions into trees, compares the trees as text, and evaluates them against
 * subjects that record what they are asked. The parser resolves names to ids through the global
 * query registry, so registerNames has to run before text using those names is parsed. Subject
 * answers queries itself, while Delegating sends them on to query objects, so both routes of an
 * evaluation are covered. The last tests convert paths to short lower-case names and check the
 * limits of the destination buffer.
 */
#include "ai/query/QueryExpr.h"

#include "ai/query/QueryRegistry.h"
#include "ai/query/QuerySet.h"
#include "tests/support/Queries.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// The names the expressions below use, under ids of the tests' own. Far enough apart that no
// name passes for another, and for none of the missing names.
const char* const kNames[] = {"alpha", "beta", "gamma"};
constexpr s32 kFirstId = 500;

// Several suites and tests call this, so the same ids and names get registered more than once in
// one run, and lookups must still give the same ids afterwards.
void registerNames()
{
    for (s32 i = 0; i < 3; ++i)
        QueryRegistry::registerQuery(kFirstId + i, kNames[i], nullptr);
}

// The tree as text: a leaf is its name, "!(x)", "&(l,r)" and "|(l,r)" the operators, "-" null.
std::string shape(const QueryExprNode* node)
{
    if (!node)
        return "-";
    // A "!" has its operand on the right. A left one does not belong there, so it is printed as
    // "+left" and makes the comparison fail instead of passing unseen.
    if (dynamic_cast<const QueryExprNot*>(node))
        return "!(" + shape(node->right.get()) + ")" + (node->left ? "+left" : "");
    if (dynamic_cast<const QueryExprAnd*>(node))
        return "&(" + shape(node->left.get()) + "," + shape(node->right.get()) + ")";
    if (dynamic_cast<const QueryExprOr*>(node))
        return "|(" + shape(node->left.get()) + "," + shape(node->right.get()) + ")";
    // What remains is a leaf. Operands on a leaf show as "+operands", and an id the registry does
    // not know as "?"; neither text occurs in an expected tree.
    const char* name = QueryRegistry::findById(node->queryId);
    return std::string(name ? name : "?") + (node->left || node->right ? "+operands" : "");
}

struct ParseCase {
    const char* text;
    const char* tree;
};

const ParseCase kParseCases[] = {
    {"alpha", "alpha"},
    {"  alpha\t", "alpha"},
    {"alpha beta", "alpha"}, // the first name only
    {"alpha&&beta", "&(alpha,beta)"},
    {"alpha && beta", "&(alpha,beta)"},
    {"alpha||beta", "|(alpha,beta)"},
    {"!alpha && beta", "&(!(alpha),beta)"},
    {"!(alpha && beta)", "!(&(alpha,beta))"},
    {"(alpha || beta) && gamma", "&(|(alpha,beta),gamma)"},
    {"alpha && (beta || gamma)", "&(alpha,|(beta,gamma))"},
    {"(alpha) && (beta)", "&(alpha,beta)"},
    {"((alpha))", "alpha"},
    {"(!alpha)", "!(alpha)"},
    // Both operators group to the right.
    {"alpha || beta && gamma", "|(alpha,&(beta,gamma))"},
    {"alpha && beta || gamma", "&(alpha,|(beta,gamma))"},
    // "!" reaches up to the split, and the last "!" before it counts.
    {"!alpha || beta", "|(!(alpha),beta)"},
    {"!!alpha", "!(alpha)"},
    // An unclosed parenthesis: the operators inside still split.
    {"(alpha || beta", "|(alpha,beta)"},
    // Names the table does not hold leave null operands; no name at all is null.
    {"alpha && omicron_sigma_tau", "&(alpha,-)"},
    {"!omicron_sigma_tau", "!(-)"},
    {"omicron_sigma_tau", "-"},
    {"", "-"},
    {"  ()  ", "-"},
    {"&&", "&(-,-)"},
};

class QueryExprParse : public testing::TestWithParam<ParseCase> {
protected:
    // Runs once before the suite's first case. Leaves hold ids rather than names, so a name
    // registered after parsing would stay a null operand.
    static void SetUpTestSuite() { registerNames(); }
};

TEST_P(QueryExprParse, BuildsTheTree)
{
    const ParseCase& c = GetParam();
    EXPECT_EQ(shape(QueryExpr::parseText(c.text).get()), c.tree) << '"' << c.text << '"';
}

INSTANTIATE_TEST_SUITE_P(Texts, QueryExprParse, testing::ValuesIn(kParseCases));

TEST(QueryExpr, ParseReadsOnlyItsRange)
{
    registerNames();
    const char* text = "alpha && beta || gamma";
    // The first 13 characters are "alpha && beta". Reading on past the end would give
    // "&(alpha,|(beta,gamma))" instead.
    EXPECT_EQ(shape(QueryExpr::parse(text, text + 13).get()), "&(alpha,beta)");
    EXPECT_EQ(shape(QueryExpr::parse(text, text + 2).get()), "-") << "\"al\" is no name";
    EXPECT_EQ(QueryExpr::parse(text, text).get(), nullptr);
    EXPECT_EQ(QueryExpr::parse(nullptr, nullptr).get(), nullptr);
    EXPECT_EQ(QueryExpr::parseText(nullptr).get(), nullptr);
}

TEST(QueryExpr, LongNamesAreCutAndLookedUpByTheirStart)
{
    // The table keeps 39 characters of a name; the parser keeps 99 of the text's.
    const std::string registered(39, 'q');
    QueryRegistry::registerQuery(kFirstId + 10, registered.c_str(), nullptr);
    const std::string text = std::string(150, 'q') + " && " + std::string(150, 'q');
    const std::unique_ptr<QueryExprNode> tree = QueryExpr::parseText(text.c_str());
    ASSERT_NE(tree, nullptr);
    // The operator is still found after the 150 characters of the first name, so the cut shortens
    // the name but not the text that is read.
    ASSERT_NE(tree->left, nullptr);
    ASSERT_NE(tree->right, nullptr);
    EXPECT_EQ(tree->left->queryId, kFirstId + 10);
    EXPECT_EQ(tree->right->queryId, kFirstId + 10);
}

// Answers the boolean queries in `answers` itself and records each one asked, in order.
class Subject : public QuerySet {
public:
    bool answerWord(s32, u32&) override { return false; }
    bool answerPoint(s32, Vec3&) override { return false; }
    bool answerBool(s32 query, bool& out) override
    {
        // Noted before the answer is looked up, so an unanswered query leaves its letter too. The
        // id must be registered, since the name found for it is read at once.
        asked += QueryRegistry::findById(query)[0];
        const auto found = answers.find(query);
        if (found == answers.end())
            return false;
        out = found->second;
        return true;
    }
    bool answerObject(s32, QuerySet*&) override { return false; }
    bool answerList(s32, QueryObjectList&) override { return false; }
    bool answerInt(s32, s32&) override { return false; }
    bool answerFloat(s32, f32&) override { return false; }
    bool answersItself(s32) override { return true; }
    AIQuery* createQuery(s32) override { return nullptr; }

    std::map<s32, bool> answers;
    std::string asked; // the first letter of each query asked
};

// One evaluation: the answers given for alpha and beta, the result, and the first letters of the
// queries asked, in order. A skipped operand leaves no letter: "a" for "alpha && beta" with alpha
// false, "ab" with alpha true.
struct EvaluateCase {
    const char* text;
    bool alpha, beta;
    bool result;
    const char* asked;
};

// gamma is never answered: it counts as false and sets the failure flag.
const EvaluateCase kEvaluateCases[] = {
    {"alpha && beta", false, true, false, "a"},
    {"alpha && beta", true, false, false, "ab"},
    {"alpha && beta", true, true, true, "ab"},
    {"alpha || beta", true, false, true, "a"},
    {"alpha || beta", false, true, true, "ab"},
    {"alpha || beta", false, false, false, "ab"},
    {"!alpha", false, false, true, "a"},
    {"!(alpha || beta)", false, true, false, "ab"},
    {"gamma || beta", false, true, true, "gb"},
    {"alpha && omicron_sigma_tau", true, true, false, "a"},
    {"omicron_sigma_tau || beta", true, true, true, "b"},
    {"!omicron_sigma_tau", false, false, true, ""},
};

class QueryExprEvaluate : public testing::TestWithParam<EvaluateCase> {
protected:
    static void SetUpTestSuite() { registerNames(); }
};

TEST_P(QueryExprEvaluate, ShortCircuitsLeftToRight)
{
    const EvaluateCase& c = GetParam();
    Subject subject;
    subject.answers = {{kFirstId, c.alpha}, {kFirstId + 1, c.beta}};
    std::unique_ptr<QueryExprNode> tree = QueryExpr::parseText(c.text);
    ASSERT_NE(tree, nullptr) << c.text;
    EXPECT_EQ(tree->evaluate(&subject, 0), c.result) << c.text;
    // Checked before the copy is evaluated below, which adds its own letters: "ab" would become
    // "abab".
    EXPECT_EQ(subject.asked, c.asked) << c.text;
    // gamma is the one name starting with "g", so the flag is expected exactly when gamma was
    // asked. A null operand counts as false without setting it, as "!omicron_sigma_tau" shows:
    // true, nothing asked, no failure.
    EXPECT_EQ(subject.queryFailed, std::strchr(c.asked, 'g') != nullptr) << c.text;
    // A deep copy answers alike, without the original.
    const std::unique_ptr<QueryExprNode> copy = tree->clone();
    const std::string before = shape(tree.get());
    // Destroys the original first; a copy that shared nodes with it would now read freed memory.
    tree.reset();
    EXPECT_EQ(shape(copy.get()), before);
    EXPECT_EQ(copy->evaluate(&subject, 0), c.result) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Expressions, QueryExprEvaluate, testing::ValuesIn(kEvaluateCases));

// Hands every query to a query object that records the argument it is given.
class Delegating : public Subject {
public:
    bool answersItself(s32) override { return false; }
    AIQuery* createQuery(s32) override { return new querytest::RecordingQuery(arguments); }
    std::vector<s32> arguments;
};

TEST(QueryExpr, OperandsGetTheSameSubjectAndArgument)
{
    registerNames();
    Delegating subject;
    // Parsed as "&(alpha,|(!(beta),gamma))". gamma is reached only if alpha and beta both answer
    // true, so three recorded arguments also show that no operand was skipped.
    const std::unique_ptr<QueryExprNode> tree = QueryExpr::parseText("alpha && !beta || gamma");
    EXPECT_TRUE(tree->evaluate(&subject, 42));
    EXPECT_EQ(subject.arguments, (std::vector<s32>{42, 42, 42}));
    EXPECT_EQ(subject.queries.size(), 3u);
    EXPECT_FALSE(tree->evaluate(nullptr, 42)) << "no subject answers nothing";
}

TEST(QueryExpr, NodesAndTheirCopiesKeepTheQueryIdOnlyInLeaves)
{
    registerNames();
    const std::unique_ptr<QueryExprNode> tree = QueryExpr::parseText("!alpha && beta");
    const std::unique_ptr<QueryExprNode> copy = tree->clone();
    for (const QueryExprNode* root : {tree.get(), copy.get()}) {
        EXPECT_EQ(root->queryId, -1);
        EXPECT_EQ(root->left->queryId, -1) << "the \"!\"";
        EXPECT_EQ(root->left->right->queryId, kFirstId);
        EXPECT_EQ(root->right->queryId, kFirstId + 1);
    }
    EXPECT_NE(copy->left.get(), tree->left.get());
}

struct ShortPathCase {
    const char* source;
    // Replaces both kinds of slash in the result; 0 keeps those of the source.
    char separator;
    const char* result;
};

const ShortPathCase kShortPathCases[] = {
    {"Data\\Textures\\Stone.Image", '/', "data/textures/stone.ima"},
    {"Data\\Textures\\Stone.Image", 0, "data\\textures\\stone.ima"},
    {"Data/Textures", '\\', "data\\textures"},
    {"Textures0123/A.b", '/', "textures/a.b"}, // a 12-character part keeps 8
    {"abcdefghij.longext", '/', "abcdefgh.lon"},
    {"a.b.c", '/', "a.b.c"},
    {"", '/', ""},
};

class ShortPathConvert : public testing::TestWithParam<ShortPathCase> {};

TEST_P(ShortPathConvert, CutsNamesToEightAndThree)
{
    const ShortPathCase& c = GetParam();
    char destination[64];
    ShortPath::convert(c.source, destination, sizeof destination, c.separator);
    EXPECT_STREQ(destination, c.result) << c.source;
}

INSTANTIATE_TEST_SUITE_P(Paths, ShortPathConvert, testing::ValuesIn(kShortPathCases));

TEST(ShortPath, StaysInsideItsDestination)
{
    char destination[8];
    std::memset(destination, 'x', sizeof destination);
    // Size 6 leaves room for five characters and the terminator, which gives "data/" with the zero
    // at index 5. Index 6 must still hold its "x".
    ShortPath::convert("Data\\Textures\\Stone.Image", destination, 6, '/');
    EXPECT_STREQ(destination, "data/");
    EXPECT_EQ(destination[6], 'x');

    std::memset(destination, 'x', sizeof destination);
    ShortPath::convert("Data", destination, 1, '/');
    EXPECT_EQ(destination[0], '\0');
    // The buffer is not refilled first: index 0 still holds the terminator from the call before,
    // and a write of the name would turn it into "d".
    ShortPath::convert("Data", destination, 0, '/');
    EXPECT_EQ(destination[0], '\0') << "size 0 writes nothing";
    EXPECT_EQ(destination[1], 'x');
}

} // namespace
