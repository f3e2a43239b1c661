// The process-wide table of physics listeners: three arrays of ten listener pointers, all null at
// first. The first array holds the phantom overlap filters: entry 0 the trigger overlap filter,
// entry 1 the character overlap filter, both put there during static construction.
#pragma once

namespace phys {
class PhantomOverlapListener;
}

constexpr int kListenerArrays = 3;
constexpr int kListenersPerArray = 10;
constexpr int kTriggerOverlapFilter = 0;
constexpr int kCharacterOverlapFilter = 1;

class PhysicsListenerTable {
public:
    static PhysicsListenerTable& instance(); // built on first use

    // Null for an index outside the array; setting one outside does nothing.
    void* get(int array, int index) const;
    void set(int array, int index, void* listener);

    phys::PhantomOverlapListener* overlapFilter(int index) const
    {
        return static_cast<phys::PhantomOverlapListener*>(get(0, index));
    }

private:
    void* listeners[kListenerArrays][kListenersPerArray] = {};
};
