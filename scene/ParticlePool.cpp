/*
 * Shares one fixed array of particle records among blocks that grow, shrink and move. Blocks with
 * memory sit in a ring through head in address order, so the free room around a block is found
 * from its neighbours. allocate hands out records at a block's end and goes through resize and
 * grow when it needs more room; tick trims blocks that hold too much, then packs blocks towards
 * the start. These calls can move records, so pointers into a block must be read again afterwards.
 */
#include "scene/ParticlePool.h"

#include <algorithm>
#include <cstring>

namespace {

void clearRecords(ParticleRecord* first, ParticleRecord* last)
{
    for (ParticleRecord* p = first; p != last; ++p) {
        *p = ParticleRecord{};
        p->scale = 1.0f;
    }
}

} // namespace

ParticlePool& ParticlePool::instance()
{
    static ParticlePool pool;
    return pool;
}

ParticlePool::ParticlePool(s32 records)
{
    records = std::max(records, 0);
    begin = new ParticleRecord[std::size_t(records)]();
    end = begin + records;
    head.next = head.prev = &head;
}

ParticlePool::~ParticlePool()
{
    delete[] begin;
}

ParticleRecord* ParticlePool::roomEnd(const ParticleBlock& block) const
{
    return block.next == &head ? end : block.next->begin;
}

ParticleRecord* ParticlePool::roomStart(const ParticleBlock& block) const
{
    return block.prev == &head ? begin : block.prev->capacityEnd;
}

void ParticlePool::unlinkBlock(ParticleBlock& block)
{
    block.prev->next = block.next;
    block.next->prev = block.prev;
    block.next = block.prev = nullptr;
}

void ParticlePool::linkBefore(ParticleBlock& block, ParticleBlock& after)
{
    block.next = &after;
    block.prev = after.prev;
    after.prev->next = &block;
    after.prev = &block;
}

void ParticlePool::linkInOrder(ParticleBlock& block)
{
    ParticleBlock* after = head.next;
    while (after != &head && after->begin < block.begin)
        after = after->next;
    linkBefore(block, *after);
}

// The links are left alone, so a caller that changes the address order must relink the block.
// memmove is needed because the old and new places can overlap.
void ParticlePool::moveBlock(ParticleBlock& block, ParticleRecord* to, s32 capacity)
{
    const s32 used = block.used();
    if (used > 0 && to != block.begin)
        std::memmove(static_cast<void*>(to), block.begin, std::size_t(used) * sizeof(ParticleRecord));
    block.begin = to;
    block.end = to + used;
    block.capacityEnd = to + capacity;
}

ParticleRange ParticlePool::allocate(ParticleBlock& block, s32 n)
{
    const s32 used = block.used();
    if (n <= 0)
        return {block.end, block.end};
    s32 want = std::min(used + n, block.max);
    if (want > block.capacity()) {
        const s32 capacity = block.capacity();
        // With 16 records all used, n 5 and max 100, this asks for max(32, 16 + 20) = 36. The pool
        // may give less, so want is worked out again and the range can be shorter than n.
        resize(block, std::min(std::max(2 * capacity, used + std::max(4 * n, 16)), block.max));
        want = std::min(used + n, block.capacity());
    }
    if (want <= used)
        return {block.end, block.end};
    ParticleRange range = {block.end, block.begin + want};
    clearRecords(range.first, range.last);
    block.end = range.last;
    block.peak = std::max(block.peak, want);
    return range;
}

void ParticlePool::resize(ParticleBlock& block, s32 wanted)
{
    // Taken off here and added back below, since grow may deliver less than wanted or nothing.
    reserved -= block.capacity();
    if (wanted <= 0) {
        if (listed(block))
            unlinkBlock(block);
        block.begin = block.end = block.capacityEnd = nullptr;
    } else if (wanted <= block.capacity()) {
        block.end = block.begin + std::min(block.used(), wanted);
        block.capacityEnd = block.begin + wanted;
    } else {
        grow(block, wanted);
    }
    reserved += block.capacity();
}

void ParticlePool::grow(ParticleBlock& block, s32 wanted)
{
    if (listed(block)) {
        ParticleRecord* const limit = roomEnd(block);
        if (limit - block.begin >= wanted) {
            block.capacityEnd = block.begin + wanted;
            return;
        }
        block.capacityEnd = limit;
        ParticleRecord* const start = roomStart(block);
        if (limit - start >= wanted) {
            // If the block before ends at 20, this one starts at 50, its limit is 90 and 60 are
            // wanted, it moves to 30 and leaves 20 to 30 free. The order is unchanged, so no
            // relinking.
            moveBlock(block, limit - wanted, wanted);
            return;
        }
    }
    // A gap elsewhere, searched from the last block backwards, the one before the first block
    // last: the first that holds wanted takes the block at its end, which leaves the room in
    // front of it to the block before; while none does, the largest is remembered.
    ParticleRecord* placeBegin = nullptr;
    s32 place = 0;
    for (ParticleBlock* b = head.prev;; b = b->prev) {
        ParticleRecord* const gapBegin = b == &head ? begin : b->capacityEnd;
        ParticleRecord* const gapEnd = b->next == &head ? end : b->next->begin;
        const s32 gap = s32(gapEnd - gapBegin);
        // The gaps on either side of the block itself were already tried together above.
        if (b != &block && b->next != &block) {
            if (gap >= wanted) {
                place = wanted;
                placeBegin = gapEnd - wanted;
                break;
            }
            if (gap > place) {
                place = gap;
                placeBegin = gapBegin;
            }
        }
        if (b == &head)
            break;
    }
    // Moving pays only when the best gap beats the present capacity, which may already include the
    // room behind.
    if (place <= block.capacity())
        return;
    if (listed(block))
        unlinkBlock(block);
    moveBlock(block, placeBegin, place);
    linkInOrder(block);
}

void ParticlePool::tick(f32 dt)
{
    rebalanceTimer += dt;
    if (rebalanceTimer >= kParticleRebalanceSeconds) {
        rebalanceTimer = 0.0f;
        rebalance();
    }
    compactionTimer += dt;
    if (compactionTimer >= kParticleCompactionSeconds) {
        compactionTimer = 0.0f;
        compact();
    }
}

void ParticlePool::rebalance()
{
    for (ParticleBlock* b = head.next; b != &head;) {
        ParticleBlock* const next = b->next;
        // A peak of 20 allows 30 records, so a capacity of 64 is cut to 30. A peak of 0 cuts to 0
        // and unlinks the block, which is why next is read first.
        const s32 roomy = b->peak + b->peak / 2;
        if (b->capacity() > roomy)
            resize(*b, roomy);
        b->peak = b->used();
        b = next;
    }
}

void ParticlePool::compact()
{
    if (head.next == &head || head.prev->capacityEnd < begin + size() / 2)
        return;
    ParticleRecord* destination = begin;
    s32 moved = 0;
    for (ParticleBlock* b = head.next; b != &head && moved < kParticleCompactionBudget; b = b->next) {
        if (b->begin != destination) {
            ParticleBlock* const last = head.prev;
            // A hole that holds the last block's whole capacity takes that block, and the old b is
            // looked at again in the next round if the budget allows. linkBefore is used because
            // the block's begin still holds its old address, which would sort it last.
            if (last != b && last->capacity() <= b->begin - destination) {
                unlinkBlock(*last);
                linkBefore(*last, *b);
                b = last;
            }
            moved += b->used();
            moveBlock(*b, destination, b->capacity());
        }
        destination = b->capacityEnd;
    }
}
