/*
 * Builds a placed object from a creation record and starts its one effect with no source, so the
 * effect takes its transform from the matrices the base class hands it.
 */
#include "world/GOBEffectConsole.h"

#include "core/Memory.h"
#include "gameobject/ZUvoLocation.h"

void* GOBEffectConsole::operator new(std::size_t size)
{
    return memAllocZeroed(u32(size));
}

void GOBEffectConsole::operator delete(void* block)
{
    memFree(block);
}

fw::GameObjectBase* GOBEffectConsole::create(const fw::GameObjectInitData* record)
{
    if (!record)
        return nullptr;
    return new GOBEffectConsole(ZUvoGameObjectInit(*record, nullptr));
}

GOBEffectConsole::GOBEffectConsole(const ZUvoGameObjectInit& init) : GOBEffect(init)
{
    const fw::GameObjectInitData& record = init.data;
    if (record.definition || record.objectTemplate)
        this->init(record.cell, record.position, record.orientation, 1.0f);
}

GOBEffectConsole::~GOBEffectConsole()
{
    // Placing sets the flag and message 16 clears it, so an unplaced object skips this and one
    // asked to die leaves the release to the base destructor.
    if (cutEffectOnRelease)
        startEffect(nullptr, nullptr);
}

void GOBEffectConsole::init(zym::Cell* cell, const Vec3& at, const Quat& turn, f32 size)
{
    setLocation(new ZUvoLocation(at, turn, cell));
    place(cell, at, turn, size);
    startEffect(getPropString("effectConsole", nullptr), nullptr);
}
