// Query expressions: query names combined with "&&", "||", "!" and parentheses, parsed once into a
// small tree and then evaluated against an answerer (a game object) through its boolean answers.
// "&&" and "||" have the same precedence and group to the right: an expression splits at its first
// operator outside parentheses (a || b && c is a || (b && c)); "!" applies to everything after it
// up to that split. Characters other than names, operators and parentheses are ignored.
//
// Also here: ShortPath, which shortens a path to lower-case 8.3 names.
#pragma once

#include "core/Types.h"

#include <cstddef>
#include <memory>

class QuerySet;

// The leaf, naming one query by its id, and the base of the operator nodes.
class QueryExprNode {
public:
    static constexpr int kNameCapacity = 100; // names keep 99 characters

    QueryExprNode() = default;
    explicit QueryExprNode(s32 queryId) : queryId(queryId) {}
    QueryExprNode(const QueryExprNode&) = delete;
    QueryExprNode& operator=(const QueryExprNode&) = delete;
    virtual ~QueryExprNode(); // the left operand goes first, then the right one

    // The subject's boolean answer to the query (QuerySet::evaluateBool with the argument); false
    // for no subject. The operators evaluate their operands with the same subject and argument.
    virtual bool evaluate(QuerySet* subject, s32 argument) const;
    // A deep copy.
    virtual std::unique_ptr<QueryExprNode> clone() const;

    s32 queryId = -1; // -1 in the operator nodes
    // An operand the parser could not read stays null and counts as false.
    std::unique_ptr<QueryExprNode> left;  // null in leaves and "!"
    std::unique_ptr<QueryExprNode> right; // the operand of "!"
};

// "!": not the right operand.
class QueryExprNot : public QueryExprNode {
public:
    bool evaluate(QuerySet* subject, s32 argument) const override;
    std::unique_ptr<QueryExprNode> clone() const override;
};

// "&&": the right operand is evaluated only when the left one holds.
class QueryExprAnd : public QueryExprNode {
public:
    bool evaluate(QuerySet* subject, s32 argument) const override;
    std::unique_ptr<QueryExprNode> clone() const override;
};

// "||": the right operand is evaluated only when the left one fails.
class QueryExprOr : public QueryExprNode {
public:
    bool evaluate(QuerySet* subject, s32 argument) const override;
    std::unique_ptr<QueryExprNode> clone() const override;
};

namespace QueryExpr {
// The tree of the text [begin, end); null when it holds no query name the registry finds (a name
// not found leaves a null operand in its operator). Names are looked up with
// QueryRegistry::findByName; a name longer than 99 characters is cut to 99. Nothing outside the
// range is read.
std::unique_ptr<QueryExprNode> parse(const char* begin, const char* end);
// parse over the whole terminated text; null text parses to null.
std::unique_ptr<QueryExprNode> parseText(const char* text);
} // namespace QueryExpr

namespace ShortPath {
// Copies the path into destination (destinationSize characters, terminator included) with each
// name part cut to 8 lower-case characters and each extension to 3; each "/" or "\" becomes
// separator, or stays as it is when separator is 0. The result is always terminated and cut to
// fit; a destination of size 0 is left alone.
void convert(const char* source, char* destination, std::size_t destinationSize, char separator);
} // namespace ShortPath
