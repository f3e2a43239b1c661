/*
 * Keeps one shared table of borrowed listener pointers, with a single bounds check guarding both
 * reading and storing.
 */
#include "physics/PhysicsListenerTable.h"

namespace {

bool inTable(int array, int index)
{
    return array >= 0 && array < kListenerArrays && index >= 0 && index < kListenersPerArray;
}

} // namespace

PhysicsListenerTable& PhysicsListenerTable::instance()
{
    // Function-local, so registrars running during static construction find it already built.
    static PhysicsListenerTable table;
    return table;
}

void* PhysicsListenerTable::get(int array, int index) const
{
    return inTable(array, index) ? listeners[array][index] : nullptr;
}

void PhysicsListenerTable::set(int array, int index, void* listener)
{
    if (inTable(array, index))
        listeners[array][index] = listener;
}
