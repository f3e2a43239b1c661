/*
 * Turns a creation record into an object by looking up a create function under the record's type
 * id, then optionally starts a first command and passes the object to a manager. Registration and
 * creation share one map, so a type has to be registered before a record naming it arrives.
 */
#include "gameobject/GameObjectFactory.h"

#include "core/String.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/ScriptNames.h"
#include "gameobject/behavior/Behavior.h"
#include "gameobject/behavior/BehaviorCommand.h"

extern const void* const cameramanRegistrar; // gameobject/Cameraman.cpp

namespace GameObjectFactory {

namespace {

constexpr int kWarningCapacity = 256;

// Developer diagnostics are formatted and dropped.
void warnNoFactory(s32 typeId)
{
    const char* name = GameObjectTypeNames::nameFromId(typeId);
    FixedString<kWarningCapacity> warning;
    warning.format("Game object factory for %s was not found and there is no registered default",
                   name ? name : "");
}

} // namespace

std::map<s32, CreateFunction>& registry()
{
    // A function-local static is built on the first call, so a registrar running during static
    // initialisation finds the map ready whatever the order of the source files.
    static std::map<s32, CreateFunction> functions;
    // Named here so that the game's link keeps the camera-man's registrar.
    [[maybe_unused]] static const void* const keep = cameramanRegistrar;
    return functions;
}

void registerType(s32 typeId, CreateFunction create)
{
    registry()[typeId] = create;
}

fw::GameObjectBase* create(const fw::GameObjectInitData* record)
{
    if (!record)
        return nullptr;
    const std::map<s32, CreateFunction>& functions = registry();
    auto found = functions.find(record->typeId);
    // A null function counts as missing: id 7 registered with null falls back to id 0 just as an
    // unregistered 7 does.
    if (found == functions.end() || !found->second)
        found = functions.find(kDefaultTypeId);
    if (found == functions.end() || !found->second) {
        warnNoFactory(record->typeId);
        return nullptr;
    }
    return found->second(record);
}

fw::GameObjectBase* createWithAttributes(const fw::GameObjectInitData* record, GameObjectManager* manager,
                                         BehaviorCommand* firstCommand)
{
    fw::GameObjectBase* object = create(record);
    if (!object)
        return nullptr;
    object->typeId = record->typeId;
    if (firstCommand)
        object->startBehavior(*firstCommand);
    // Adoption follows the first command, so the manager lists the object after that command has
    // been started.
    if (manager)
        manager->adopt(object);
    return object;
}

} // namespace GameObjectFactory
