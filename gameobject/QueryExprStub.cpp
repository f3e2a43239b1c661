/*
 * Parses one optionally negated query name and later answers it by turning the name into an id and
 * asking the object's boolean hook.
 */
#include "gameobject/QueryExprStub.h"

#include "gameobject/GameObject.h"
#include "gameobject/ScriptNames.h"

#include <cctype>

bool QueryExprStub::evaluate(GameObject* object, s32 argument) const
{
    const s32 id = object ? queryNames().idFromName(query.c_str(), true) : -1;
    u8 value = 0;
    // A negative id stops the test before the object is used, so a null object answers false,
    // which negation turns into true.
    const bool answer = id >= 0 && object->queryBool(id, argument, value) && value;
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
    // Catches an empty text and a lone "!".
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
