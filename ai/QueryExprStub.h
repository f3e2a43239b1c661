// Stand-in for the AI's boolean query expressions, until the query parser is built: a parsed text
// is one query name, optionally negated with a leading "!", asked of the game object. The AI's
// QueryExpr replaces this header; its users then name QueryExpr.
#pragma once

#include "core/Types.h"

#include <string>

class GameObjectStub;

class QueryExprStub {
public:
    virtual ~QueryExprStub() = default;
    virtual bool evaluate(const GameObjectStub* object, s32 argument) const;
    virtual QueryExprStub* clone() const;

    // The expression of the text begin .. end; null when it does not parse. The caller deletes it.
    static QueryExprStub* parse(const char* begin, const char* end);

    std::string query;
    bool negated = false;
};
