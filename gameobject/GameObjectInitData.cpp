/*
 * Copies creation records and keeps their texts: the name in a fixed buffer, the string parameters
 * in a map for lookup with a separate list for their order.
 */
#include "gameobject/GameObjectInitData.h"

#include <cstring>

namespace fw {

GameObjectInitData& GameObjectInitData::operator=(const GameObjectInitData& other)
{
    if (this == &other)
        return *this;
    typeId = other.typeId;
    secondId = other.secondId;
    position = other.position;
    orientation = other.orientation;
    scale = other.scale;
    cell = other.cell;
    definition = other.definition;
    objectTemplate = other.objectTemplate;
    placingNode = other.placingNode;
    setName(other.name);
    trailingWord = other.trailingWord;
    parameterNames = other.parameterNames;
    parameters = other.parameters;
    return *this;
}

void GameObjectInitData::setName(const char* text)
{
    std::size_t length = 0;
    if (text)
        while (length < kNameCapacity - 1 && text[length])
            ++length;
    // memmove allows text to point into the name buffer itself, where source and target overlap.
    if (length)
        std::memmove(name, text, length);
    name[length] = '\0';
}

void GameObjectInitData::addStringParameter(const char* key, const char* value)
{
    const std::string name = key ? key : "";
    // Checked before the map is written, since the assignment below creates the key and a new name
    // would then look old.
    if (!parameters.count(name))
        parameterNames.push_back(name);
    parameters[name] = value ? value : "";
}

const char* GameObjectInitData::findStringParameter(const char* key) const
{
    const auto found = parameters.find(key ? key : "");
    return found == parameters.end() ? nullptr : found->second.c_str();
}

} // namespace fw
