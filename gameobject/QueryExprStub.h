// Stand-in for the AI's boolean query expressions, until the query parser is built: a parsed text
// is one query name, optionally negated with a leading "!", asked of the game object through its
// boolean query hook under the query's id. The AI's QueryExpr replaces this header; its users
// then name QueryExpr.
#pragma once

#include "core/Types.h"

#include <string>

class GameObject;

class QueryExprStub {
public:
    virtual ~QueryExprStub() = default;
    // False for a name the query table does not hold exactly.
    virtual bool evaluate(GameObject* object, s32 argument) const;
    virtual QueryExprStub* clone() const;

    // The expression of the text begin .. end; null when it does not parse. The caller deletes it.
    static QueryExprStub* parse(const char* begin, const char* end);

    std::string query;
    bool negated = false;
};
