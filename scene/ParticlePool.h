// The one pool every particle system's records live in: a fixed array shared out as contiguous
// blocks, one per system, kept in a list in ascending address order. A block grows on demand (in
// place, by sliding down into the room before it, or by moving to a free gap), is cut back to
// half again its recent peak by the background rebalance and slid down towards the pool's start
// by the background compaction, so that the free room gathers at the end. Records move only in
// whole blocks; nothing is allocated per particle. Main thread only.
#pragma once

#include "render/particles/ParticleComponent.h"

// 0x40000 bytes of records.
constexpr s32 kParticlePoolRecords = 0x40000 / s32(sizeof(ParticleRecord));
constexpr f32 kParticleRebalanceSeconds = 3.33f;
constexpr f32 kParticleCompactionSeconds = 0.5f;
// A compaction stops once it has moved this many records.
constexpr s32 kParticleCompactionBudget = 1000;

class ParticlePool {
public:
    // The process's pool, made on first use and destroyed at exit.
    static ParticlePool& instance();

    explicit ParticlePool(s32 records = kParticlePoolRecords); // zero-filled
    ~ParticlePool();
    ParticlePool(const ParticlePool&) = delete;
    ParticlePool& operator=(const ParticlePool&) = delete;

    // Appends up to n records (age 0, scale 1) at the block's end, never past its max, growing it
    // when it is full; fewer or none when the pool has no room. The block may move.
    ParticleRange allocate(ParticleBlock& block, s32 n);
    // Sets the block's capacity: 0 empties it and takes it off the list; less drops its last
    // records; more grows it where room can be found, or keeps what it has.
    void resize(ParticleBlock& block, s32 wanted);
    void release(ParticleBlock& block) { resize(block, 0); }
    // Once a frame with the frame's time: the rebalance every 3.33 s, the compaction every 0.5 s.
    void tick(f32 dt);
    // Each block holding more than half again its peak is cut to that; every peak starts again
    // from the block's count.
    void rebalance();
    // Slides blocks down to close the gaps, the last block jumping into a gap it fits, once the
    // used region passes the pool's middle; stops after moving about 1000 records.
    void compact();

    ParticleBlock* firstBlock() const { return head.next == &head ? nullptr : head.next; }
    ParticleBlock* nextBlock(const ParticleBlock* block) const
    {
        return block->next == &head ? nullptr : block->next;
    }
    s32 size() const { return s32(end - begin); }

    ParticleRecord* begin = nullptr;
    ParticleRecord* end = nullptr;
    ParticleBlock head; // the list's sentinel: head.next the lowest block
    f32 compactionTimer = 0.0f;
    f32 rebalanceTimer = 0.0f;
    s32 reserved = 0; // the sum of all block capacities

private:
    bool listed(const ParticleBlock& block) const { return block.next != nullptr; }
    ParticleRecord* roomEnd(const ParticleBlock& block) const; // the next block's begin or the pool's end
    ParticleRecord*
    roomStart(const ParticleBlock& block) const; // the previous block's capacity end or the pool's start
    void unlinkBlock(ParticleBlock& block);
    void linkBefore(ParticleBlock& block, ParticleBlock& after);
    void linkInOrder(ParticleBlock& block);
    // Moves the block's records to start at to, with capacity records of room.
    void moveBlock(ParticleBlock& block, ParticleRecord* to, s32 capacity);
    void grow(ParticleBlock& block, s32 wanted);
};
