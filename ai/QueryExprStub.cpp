/*
 * Parses a query name with an optional leading mark of negation and puts it to a game object.
 */
#include "ai/QueryExprStub.h"

#include "gameobject/GameObjectStub.h"

#include <cctype>

bool QueryExprStub::evaluate(const GameObjectStub* object, s32 argument) const
{
    // A null object answers false, so a negated expression is true for it.
    const bool answer = object && object->answerQuery(query.c_str(), argument);
    return negated ? !answer : answer;
}

QueryExprStub* QueryExprStub::clone() const
{
    return new QueryExprStub(*this);
}

QueryExprStub* QueryExprStub::parse(const char* begin, const char* end)
{
    if (!begin || !end)
        return nullptr;
    const bool negated = begin < end && *begin == '!';
    const char* name = negated ? begin + 1 : begin;
    // Empty text and a lone "!" are both refused here, before anything is allocated.
    if (name == end)
        return nullptr;
    for (const char* c = name; c < end; ++c)
        if (!std::isalnum(static_cast<unsigned char>(*c)) && *c != '_')
            return nullptr;
    auto* expression = new QueryExprStub;
    expression->query.assign(name, end);
    expression->negated = negated;
    return expression;
}
