/*
 * Keeps raw storage for behaviour instances and links the pools into a list, so that a level's
 * start and end can handle them together. reserve adds a block and puts its slots on the free
 * stack, allocate pops a slot, and release pushes it back once the instance there has been
 * destroyed. At level end, destroyAll deletes what is still in use before freeing the blocks. The
 * factories stay listed, so the next level start can fill them again.
 */
#include "gameobject/behavior/BehaviorFactory.h"

#include "core/Log.h"

#include <climits>

// Multiplies in 64 bits so that a product too large is seen, not wrapped: 70000 values of 70000
// bytes make 4,900,000,000, past UINT_MAX. A negative count gives 0.
u32 poolBytes(int count, std::size_t size)
{
    const u64 bytes = u64(count > 0 ? count : 0) * u64(size);
    if (bytes > UINT_MAX)
        fatalError("Out of memory -- allocation of %d bytes failed.", INT_MAX);
    return u32(bytes);
}

void BehaviorCreateRegistry::registerCreate(int id, BehaviorCreateFunction function)
{
    functions[id] = function;
}

BehaviorCreateFunction BehaviorCreateRegistry::find(int id) const
{
    const auto found = functions.find(id);
    return found != functions.end() ? found->second : nullptr;
}

// Calling instance() here completes the list before the factory, so at process exit the list
// outlives a static factory, whose destructor still has to leave it.
BehaviorFactory::BehaviorFactory(const char* name, int initialCount, u32 instanceSize)
    : BehaviorFactory(name, initialCount, instanceSize, BehaviorFactoryList::instance())
{}

BehaviorFactory::BehaviorFactory(const char* name, int initialCount, u32 instanceSize,
                                 BehaviorFactoryList& list)
    : initialCount(initialCount), factoryName(name), instanceSize(instanceSize), list(&list)
{
    list.append(this);
}

BehaviorFactory::~BehaviorFactory()
{
    list->remove(this);
    freeStorage();
}

bool BehaviorFactory::reserveInitial()
{
    return reserve(initialCount);
}

// count is the new total, not an addition: with 4 instances, reserve(9) makes one block of 5 and
// adds slots 4 to 8, of which 8 is taken first.
bool BehaviorFactory::reserve(int count)
{
    const int extra = count - instances.size();
    if (extra <= 0)
        return true;
    blocks.reserve(blocks.size() + 1);
    instances.reserve(count);
    // Room for every slot to be free at once, so the push in release needs no heap call.
    freeSlots.reserve(count);
    // A free instance is bare storage, no object: its free state is its entry in freeSlots.
    u8* block = static_cast<u8*>(memAllocZeroed(poolBytes(extra, instanceSize)));
    blocks.push(block);
    for (int i = 0; i < extra; ++i) {
        // Pushed before the instance is added, while size() is still the index that instance will
        // get.
        freeSlots.push(instances.size());
        instances.push(block + u32(i) * instanceSize);
    }
    return true;
}

void* BehaviorFactory::allocate(int& slot)
{
    // The plus one lets an empty pool grow too, from 0 to 1.
    if (freeSlots.size() == 0 && !reserve(2 * instances.size() + 1))
        return nullptr;
    slot = freeSlots.pop();
    return instances[slot];
}

// Call only after the instance's destructor has ended. A slot pushed twice would later give two
// instances the same storage.
void BehaviorFactory::release(int slot)
{
    BH_ASSERT(slot >= 0 && slot < instances.size() && !isFree(slot), "not a slot in use");
    freeSlots.push(slot);
}

void BehaviorFactory::destroyAll()
{
    // A slot counts as in use until its own release, so an instance whose destructor ends
    // another of the same pool is still deleted once only.
    for (int slot = 0; slot < instances.size(); ++slot) {
        if (!isFree(slot))
            deleteInstance(instances[slot]);
    }
    freeStorage();
}

bool BehaviorFactory::holdsStorage() const
{
    return blocks.holdsStorage() || instances.holdsStorage() || freeSlots.holdsStorage();
}

BehaviorCreateRegistry& BehaviorFactory::registry()
{
    static BehaviorCreateRegistry functions;
    return functions;
}

// A pool holds a few dozen instances, and this runs only when a level ends.
bool BehaviorFactory::isFree(int slot) const
{
    for (int i = 0; i < freeSlots.size(); ++i) {
        if (freeSlots[i] == slot)
            return true;
    }
    return false;
}

// The block pointers are read before their own array is released. A second call, as when the
// destructor follows destroyAll, finds no blocks left to free.
void BehaviorFactory::freeStorage()
{
    instances.release();
    freeSlots.release();
    for (int i = 0; i < blocks.size(); ++i)
        memFree(blocks[i]);
    blocks.release();
}

BehaviorFactoryList& BehaviorFactoryList::instance()
{
    static BehaviorFactoryList factories;
    return factories;
}

bool BehaviorFactoryList::reserveAll(int* reserved)
{
    int done = 0;
    bool all = true;
    for (BehaviorFactory* factory = head; factory; factory = factory->next) {
        if (!factory->reserveInitial()) {
            all = false;
            break;
        }
        ++done;
    }
    if (reserved)
        *reserved = done;
    return all;
}

void BehaviorFactoryList::destroyAll()
{
    for (BehaviorFactory* factory = head; factory; factory = factory->next)
        factory->destroyAll();
}

int BehaviorFactoryList::count() const
{
    int factories = 0;
    for (const BehaviorFactory* factory = head; factory; factory = factory->next)
        ++factories;
    return factories;
}

int BehaviorFactoryList::instanceCount() const
{
    int total = 0;
    for (const BehaviorFactory* factory = head; factory; factory = factory->next)
        total += factory->instanceCount();
    return total;
}

void BehaviorFactoryList::append(BehaviorFactory* factory)
{
    factory->next = nullptr;
    if (tail)
        tail->next = factory;
    else
        head = factory;
    tail = factory;
}

// Unlinks through the previous entry, or through head for the first. Removing the last one moves
// tail back, to null if it was alone; a factory not on the list changes nothing.
void BehaviorFactoryList::remove(BehaviorFactory* factory)
{
    BehaviorFactory* previous = nullptr;
    for (BehaviorFactory* at = head; at; previous = at, at = at->next) {
        if (at != factory)
            continue;
        (previous ? previous->next : head) = at->next;
        if (tail == at)
            tail = previous;
        at->next = nullptr;
        return;
    }
}

bool prepareBehaviorPools()
{
    BehaviorFactoryList& factories = BehaviorFactoryList::instance();
    int reserved = 0;
    const bool all = factories.reserveAll(&reserved);
    // Logged on failure too, when reserved tells how many pools were filled before the stop.
    logPrintf("behaviour pools: %d reserved, %d instances\n", reserved, factories.instanceCount());
    return all;
}

void destroyBehaviorInstances()
{
    BehaviorFactoryList::instance().destroyAll();
}
