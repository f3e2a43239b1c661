// Behaviour factories: per-class pools of instance storage made ahead, so that starting a walk, a
// turn or an animation during play costs no heap call. The application fills every pool when a
// level starts and empties them all when it ends. Behaviour ids that come from no pool are made by
// the create functions of the registry kept here.
//
// A pooled class T names its factory and gives its storage back to it when deleted:
//
//     class PlayAnim final : public GameObjectBehavior {
//     public:
//         static PooledBehaviorFactory<PlayAnim> pool;
//         static void* operator new(std::size_t) = delete; // instances come from the pool only
//         static void operator delete(PlayAnim* instance, std::destroying_delete_t)
//         {
//             pool.destroy(instance);
//         }
//         int poolSlot = -1; // the pool slot while the pool holds the instance
//         ...
//     };
//
// Frames are always deleted through their virtual destructor; the destroying delete above is the
// one that deleting destructor runs, so it reads poolSlot before it ends the object.
#pragma once

#include "core/Memory.h"
#include "core/String.h"
#include "core/Types.h"

#include <cstddef>
#include <map>
#include <new>
#include <type_traits>
#include <utility>

class BehaviorBase;
class BehaviorCommand;
namespace fw {
class GameObjectBase;
}
class BehaviorFactoryList;

// Makes the behaviour of one id for an object; null counts as no behaviour.
using BehaviorCreateFunction = BehaviorBase* (*)(fw::GameObjectBase* object, BehaviorCommand& command);

// A growable array of plain values on the process heap: no storage until the first reserve, and
// growth only where asked. A heap that cannot give the block ends the program (memAllocZeroed).
template <typename T> class PoolArray {
public:
    static_assert(std::is_trivially_copyable_v<T>);

    PoolArray() = default;
    ~PoolArray() { release(); }
    PoolArray(const PoolArray&) = delete;
    PoolArray& operator=(const PoolArray&) = delete;

    // Room for count values in all; never shrinks.
    void reserve(int count);
    void push(const T& value)
    {
        if (used == capacity)
            reserve(2 * capacity + 1);
        items[used++] = value;
    }
    T pop() { return items[--used]; } // not on an empty array
    void release();                   // frees the storage: back to as constructed

    T& operator[](int index) { return items[index]; }
    const T& operator[](int index) const { return items[index]; }
    int size() const { return used; }
    bool holdsStorage() const { return items != nullptr; }

private:
    T* items = nullptr; // null until the first reserve
    int used = 0;
    int capacity = 0;
};

// The storage bytes of count values of size bytes each; past 32 bits the heap cannot give them.
u32 poolBytes(int count, std::size_t size);

// The registry of create functions by behaviour id, for the ids no pool serves.
class BehaviorCreateRegistry {
public:
    void registerCreate(int id, BehaviorCreateFunction function); // stores or replaces
    BehaviorCreateFunction find(int id) const;                    // null when the id has none

private:
    std::map<int, BehaviorCreateFunction> functions;
};

// The pool of one behaviour class: the raw instance storage, in blocks that never move while the
// pool exists, and the stack of free slots, the last one taken first. Slots count from 0 in the
// order the storage was made. The class's own template (PooledBehaviorFactory) builds and ends the
// instances.
class BehaviorFactory {
public:
    static constexpr int kNameCapacity = 80;

    // Appended to the list: the process-wide one unless a test gives its own.
    BehaviorFactory(const char* name, int initialCount, u32 instanceSize);
    BehaviorFactory(const char* name, int initialCount, u32 instanceSize, BehaviorFactoryList& list);
    // Leaves the list and frees the storage. Instances still in use are not destroyed: at the
    // end of the process what they would unlink from may be gone already.
    virtual ~BehaviorFactory();
    BehaviorFactory(const BehaviorFactory&) = delete;
    BehaviorFactory& operator=(const BehaviorFactory&) = delete;

    // Grows the pool to initialCount instances.
    virtual bool reserveInitial();
    // Deletes every instance in use, then frees all storage: the factory is as constructed again.
    virtual void destroyAll();

    // Grows the pool to count instances in one new block; always true.
    bool reserve(int count);
    // The storage of a free instance, its slot in slot; none free grows the pool to twice its
    // size plus one first (4 to 9, then 19). Null only when that growth fails.
    void* allocate(int& slot);
    // Gives the slot of a destroyed instance back; its storage stays in the pool.
    void release(int slot);

    int instanceCount() const { return instances.size(); }
    int freeCount() const { return freeSlots.size(); }
    int blockCount() const { return blocks.size(); }
    bool holdsStorage() const; // false from construction to the first reserve, and after destroyAll
    void* instanceAt(int slot) const { return instances[slot]; }
    const char* name() const { return factoryName.c_str(); }

    // The create functions by behaviour id, made on first use.
    static BehaviorCreateRegistry& registry();

    int initialCount;

protected:
    // Runs the deleting destructor of the instance in use in that storage.
    virtual void deleteInstance(void* storage) = 0;

private:
    friend class BehaviorFactoryList;

    bool isFree(int slot) const;
    void freeStorage();

    PoolArray<u8*> blocks;      // each holds the instances one reserve added, in slot order
    PoolArray<void*> instances; // by slot
    PoolArray<int> freeSlots;   // a stack: the last entry is taken first
    FixedString<kNameCapacity> factoryName;
    u32 instanceSize;
    BehaviorFactoryList* list;       // not owned
    BehaviorFactory* next = nullptr; // on the list, in construction order
};

// The factories in construction order. The process-wide list is made by the first factory's
// constructor, so static factories may be built in any order.
class BehaviorFactoryList {
public:
    BehaviorFactoryList() = default;
    BehaviorFactoryList(const BehaviorFactoryList&) = delete;
    BehaviorFactoryList& operator=(const BehaviorFactoryList&) = delete;

    static BehaviorFactoryList& instance();

    // Grows each pool to its initial count, in list order, stopping with false at the first that
    // fails. reserved, when given, receives the number of factories reserved.
    bool reserveAll(int* reserved = nullptr);
    void destroyAll(); // each factory's destroyAll, in list order

    BehaviorFactory* first() const { return head; }
    static BehaviorFactory* next(const BehaviorFactory* factory) { return factory->next; }
    int count() const;
    int instanceCount() const; // over all pools

private:
    friend class BehaviorFactory;

    void append(BehaviorFactory* factory);
    void remove(BehaviorFactory* factory);

    BehaviorFactory* head = nullptr; // not owned
    BehaviorFactory* tail = nullptr; // not owned
};

// Level start: every pool of the process-wide list grows to its initial count, and the log gets
// the line "behaviour pools: <factories> reserved, <instances> instances".
bool prepareBehaviorPools();
// Level end: every pool of the process-wide list deletes its instances and frees its storage.
void destroyBehaviorInstances();

// The pool of one class T: builds a T in free storage and gives the storage back when the T is
// deleted. T is final, since the pool's cells are sized for T, has an int poolSlot, and has the
// destroying delete of the example at the top.
template <typename T> class PooledBehaviorFactory final : public BehaviorFactory {
public:
    PooledBehaviorFactory(const char* name, int initialCount)
        : BehaviorFactory(name, initialCount, u32(sizeof(T)))
    {}
    PooledBehaviorFactory(const char* name, int initialCount, BehaviorFactoryList& list)
        : BehaviorFactory(name, initialCount, u32(sizeof(T)), list)
    {}

    // A T built in free storage from the arguments, with its poolSlot; null when the pool cannot
    // grow.
    template <typename... Args> T* create(Args&&... args)
    {
        checkPooledClass();
        int slot = -1;
        void* storage = allocate(slot);
        if (!storage)
            return nullptr;
        T* instance = ::new (storage) T(std::forward<Args>(args)...);
        instance->poolSlot = slot;
        return instance;
    }

    // The body of T's destroying delete: ends the instance in its storage and frees its slot.
    void destroy(T* instance)
    {
        const int slot = instance->poolSlot;
        instance->~T();
        release(slot);
    }

private:
    static void checkPooledClass()
    {
        static_assert(std::is_final_v<T>, "a pooled class is final: its cells are sized for it");
        static_assert(alignof(T) <= alignof(std::max_align_t), "the heap's blocks align no further");
        static_assert(std::is_same_v<decltype(T::poolSlot), int>);
        static_assert(
            requires(T * instance) { T::operator delete(instance, std::destroying_delete); },
            "a pooled class gives its storage back through a destroying delete");
    }

    void deleteInstance(void* storage) override { delete static_cast<T*>(storage); }
};

template <typename T> void PoolArray<T>::reserve(int count)
{
    if (count <= capacity)
        return;
    T* grown = static_cast<T*>(memAllocZeroed(poolBytes(count, sizeof(T))));
    for (int i = 0; i < used; ++i)
        grown[i] = items[i];
    memFree(items);
    items = grown;
    capacity = count;
}

template <typename T> void PoolArray<T>::release()
{
    memFree(items);
    items = nullptr;
    used = 0;
    capacity = 0;
}
