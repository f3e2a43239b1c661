/*
 * Builds and evaluates small boolean expression trees over named queries. Parsing scans a range
 * from left to right, splits it at the first "&&" or "||" outside matched parentheses and recurses
 * on both sides; a range without such a split is read as a negation, then as a parenthesis, then
 * as a single name. Names become ids during parsing, so a finished tree no longer needs its text.
 * Evaluation descends from the root to the leaves, which ask the subject. The path shortener at
 * the end shares nothing with the trees.
 */
#include "ai/query/QueryExpr.h"

#include "ai/query/QueryRegistry.h"
#include "ai/query/QuerySet.h"

#include <cctype>
#include <cstring>

namespace {

bool isNameCharacter(char c)
{
    // The cast matters: isalnum is undefined for negative char values.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

bool holds(const std::unique_ptr<QueryExprNode>& operand, QuerySet* subject, s32 argument)
{
    // A null operand is false, so a "!" over an unknown name holds.
    return operand && operand->evaluate(subject, argument);
}

std::unique_ptr<QueryExprNode> cloneOf(const std::unique_ptr<QueryExprNode>& operand)
{
    return operand ? operand->clone() : nullptr;
}

template <typename Node>
std::unique_ptr<QueryExprNode> operatorNode(std::unique_ptr<QueryExprNode> left,
                                            std::unique_ptr<QueryExprNode> right)
{
    auto node = std::make_unique<Node>();
    node->left = std::move(left);
    node->right = std::move(right);
    return node;
}

// The first name of the range, looked up in the query table.
std::unique_ptr<QueryExprNode> parseLeaf(const char* begin, const char* end)
{
    const char* name = begin;
    while (name < end && !isNameCharacter(*name))
        ++name;
    if (name == end)
        return nullptr;
    char buffer[QueryExprNode::kNameCapacity];
    std::size_t length = 0;
    // Characters past the 99th are stepped over without being stored, which leaves room for the
    // terminator.
    for (const char* c = name; c < end && isNameCharacter(*c); ++c)
        if (length < sizeof buffer - 1)
            buffer[length++] = *c;
    buffer[length] = '\0';
    const s32 id = QueryRegistry::findByName(buffer);
    return id == -1 ? nullptr : std::make_unique<QueryExprNode>(id);
}

// The matching ")" of the "(" at open, counting nested pairs; end when there is none.
const char* matchingParenthesis(const char* open, const char* end)
{
    // For "(a(b))" the depth runs 1, 2, 1, 0, and the last ")" is returned.
    int depth = 0;
    for (const char* c = open; c < end; ++c) {
        if (*c == '(')
            ++depth;
        else if (*c == ')' && --depth == 0)
            return c;
    }
    return end;
}

} // namespace

QueryExprNode::~QueryExprNode()
{
    left.reset();
    right.reset();
}

bool QueryExprNode::evaluate(QuerySet* subject, s32 argument) const
{
    return subject && subject->evaluateBool(queryId, argument);
}

std::unique_ptr<QueryExprNode> QueryExprNode::clone() const
{
    // This makes a plain leaf-type node, so each operator overrides clone to keep its own type in
    // the copy.
    auto copy = std::make_unique<QueryExprNode>(queryId);
    copy->left = cloneOf(left);
    copy->right = cloneOf(right);
    return copy;
}

bool QueryExprNot::evaluate(QuerySet* subject, s32 argument) const
{
    return !holds(right, subject, argument);
}

std::unique_ptr<QueryExprNode> QueryExprNot::clone() const
{
    return operatorNode<QueryExprNot>(cloneOf(left), cloneOf(right));
}

bool QueryExprAnd::evaluate(QuerySet* subject, s32 argument) const
{
    return holds(left, subject, argument) && holds(right, subject, argument);
}

std::unique_ptr<QueryExprNode> QueryExprAnd::clone() const
{
    return operatorNode<QueryExprAnd>(cloneOf(left), cloneOf(right));
}

bool QueryExprOr::evaluate(QuerySet* subject, s32 argument) const
{
    return holds(left, subject, argument) || holds(right, subject, argument);
}

std::unique_ptr<QueryExprNode> QueryExprOr::clone() const
{
    return operatorNode<QueryExprOr>(cloneOf(left), cloneOf(right));
}

namespace QueryExpr {

std::unique_ptr<QueryExprNode> parse(const char* begin, const char* end)
{
    if (!begin || !end || end < begin)
        return nullptr;
    const char* start = begin;
    const char* parenthesisStop = end; // where the last look for a ")" stopped
    bool sawParenthesis = false;
    bool sawNot = false;
    for (const char* c = begin; c < end;) {
        if (*c == '(') {
            sawParenthesis = true;
            // After a "!" start must stay on it, so that "!(a || b) && c" passes "!(a || b) "
            // whole to the left side. Otherwise the left range begins inside the parenthesis: "(a
            // || b) && c" passes "a || b) ", whose leftover ")" is skipped when the operand is
            // read.
            if (!sawNot)
                start = c + 1;
            parenthesisStop = matchingParenthesis(c, end);
            // Without a match the scan goes on inside, so operators there still split.
            c = parenthesisStop < end ? parenthesisStop + 1 : c + 1;
            continue;
        }
        // Testing c + 1 against end first keeps the look-ahead inside the range.
        const bool pair = c + 1 < end && c[1] == *c;
        if (pair && *c == '&')
            return operatorNode<QueryExprAnd>(parse(start, c), parse(c + 2, end));
        if (pair && *c == '|')
            return operatorNode<QueryExprOr>(parse(start, c), parse(c + 2, end));
        if (*c == '!') {
            sawNot = true;
            start = c;
        }
        ++c;
    }
    // Here and below start has moved past at least one character, so each recursion gets a shorter
    // range and parsing ends.
    if (sawNot)
        return operatorNode<QueryExprNot>(nullptr, parse(start + 1, end));
    if (sawParenthesis)
        return parse(start, parenthesisStop);
    return parseLeaf(start, end);
}

std::unique_ptr<QueryExprNode> parseText(const char* text)
{
    return text ? parse(text, text + std::strlen(text)) : nullptr;
}

} // namespace QueryExpr

namespace ShortPath {

void convert(const char* source, char* destination, std::size_t destinationSize, char separator)
{
    if (!destination || destinationSize == 0)
        return;
    std::size_t written = 0;
    const auto put = [&](char c) {
        if (written < destinationSize - 1)
            destination[written++] = c;
    };
    // Position within the current part; characters are kept while it is below 8. A dot sets it to
    // 5, leaving three: with separator 0, "Textures/LongFileName.jpeg" becomes
    // "textures/longfile.jpe".
    int count = 0;
    for (const char* c = source ? source : ""; *c; ++c) {
        if (*c == '.') {
            put('.');
            count = 5;
        } else if (*c == '/' || *c == '\\') {
            put(separator != 0 ? separator : *c);
            count = 0;
        } else {
            if (count < 8)
                put(char(std::tolower(static_cast<unsigned char>(*c))));
            ++count;
        }
    }
    // put stops at destinationSize - 1, so this index is in range even when the path was cut.
    destination[written] = '\0';
}

} // namespace ShortPath
