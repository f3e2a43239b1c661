/*
 * Reads files piece by piece without blocking and reports each result through a one-shot callback.
 * open puts a system handle into the first free slot, read fills in the slot's transfer fields and
 * starts a piece, and the poll task collects finished pieces, then starts the next one or hands
 * the total to the callback. All of this shares the slot table: a slot is open while its handle is
 * valid and busy while its pending pointer is set. The table has to be marked free before use,
 * which the first open sees to.
 */
#include "core/Disk.h"

#include "core/Log.h"
#include "core/Memory.h"
#include "core/Scheduler.h"
#include "core/String.h"
#include "platform/os/AsyncFile.h"

#include <cctype>

namespace disk {

namespace {

// The system works on overlapped while a piece is in flight, so a slot must keep its address; the
// fixed array below ensures that. path only serves the fatal error messages.
struct DiskSlot {
    char path[kPathCapacity];
    os::AsyncFileHandle handle;
    BoundCallback* pending; // the read in progress; null when none
    u8* destination;
    u32 fileOffset;
    s32 size;
    // Bytes received so far, which is also how far the next piece lies beyond fileOffset and
    // destination.
    s32 done;
    os::OverlappedRecord overlapped;
};

DiskSlot slots[kSlotCount];
bool slotsInitialised = false;
bool shortFileNames = false;

void issuePiece(DiskSlot& slot);

// Notices completed pieces; stays queued only while a transfer is in flight.
class DiskPollTask : public Task {
public:
    DiskPollTask() : Task(Scheduler::instance(), SCHED_LUA) {}

    void run() override
    {
        bool incomplete = false;
        for (DiskSlot& slot : slots) {
            // A finished piece that is followed by another does not count as incomplete, because
            // issuePiece queues the task itself.
            if (slot.pending && !poll(slot))
                incomplete = true;
        }
        if (incomplete)
            scheduleAt(scheduler->currentTick + 1);
    }

    // The earliest pass: later in this tick while group 2 is still to come, else the next tick.
    void schedule()
    {
        if (!isQueued())
            scheduleNow();
    }

private:
    // False while the piece is still in flight.
    static bool poll(DiskSlot& slot)
    {
        u32 transferred = 0;
        int error = 0;
        if (os::asyncReadResult(slot.handle, &slot.overlapped, &transferred, &error)) {
            slot.done += s32(transferred);
            // A short piece does not end the read. With 5 MiB asked from the start of a 3 MiB
            // file, the pieces bring 2 MiB and 1 MiB, the third meets the end of the file, and the
            // callback gets 3 MiB.
            if (slot.done < slot.size && transferred > 0)
                issuePiece(slot);
            else
                complete(slot);
            return true;
        }
        if (error == os::kErrorHandleEof) {
            complete(slot);
            return true;
        }
        if (error == os::kErrorIoIncomplete)
            return false;
        fatalError("GetOverlappedResult failed: %s (%d)", systemErrorText(error), error);
    }

public:
    // The slot's pending callback is cleared first, so the callback may read again or close.
    static void complete(DiskSlot& slot)
    {
        BoundCallback* callback = slot.pending;
        slot.pending = nullptr;
        // The total is passed by value, so a callback that starts another read, which sets done
        // back to 0, still sees this read's count.
        callback->invoke(slot.done);
    }
};

DiskPollTask& pollTask()
{
    // Built when the first piece is issued, so the scheduler is not asked for during static
    // initialisation.
    static DiskPollTask task;
    return task;
}

void issuePiece(DiskSlot& slot)
{
    const s32 remaining = slot.size - slot.done;
    // A size of 5 MiB goes out as 2, 2 and 1 MiB.
    const u32 piece = u32(remaining < kPieceSize ? remaining : kPieceSize);
    slot.overlapped = {};
    slot.overlapped.offset = slot.fileOffset + u32(slot.done);
    int error = 0;
    // A read that succeeds at once is treated like a pending one: the poll task fetches its
    // result, so both advance done in one place.
    if (os::startAsyncRead(slot.handle, slot.destination + slot.done, piece, &slot.overlapped, &error) ||
        error == os::kErrorIoPending) {
        pollTask().schedule();
        return;
    }
    if (error == os::kErrorHandleEof) {
        DiskPollTask::complete(slot);
        return;
    }
    fatalError("ReadFile(%s) failed: %s (%d)", slot.path, systemErrorText(error), error);
}

void markFree(DiskSlot& slot)
{
    slot.handle = os::kInvalidAsyncFile;
    slot.pending = nullptr;
}

// Each folder or file name keeps at most eight characters before its extension and three after.
void toShortFileName(char* path)
{
    // Counts the characters kept in the current name; at 8 the rest are dropped. A dot sets it to
    // 5, leaving room for three more: "textures/longfilename.texture" becomes
    // "TEXTURES/LONGFILE.TEX".
    int counter = 0;
    char* out = path;
    for (const char* in = path; *in; ++in) {
        const char c = *in;
        if (c == '/' || c == '\\') {
            *out++ = '/';
            counter = 0;
        } else if (c == '.') {
            *out++ = '.';
            counter = 5;
        } else if (counter < 8) {
            *out++ = char(std::toupper(static_cast<unsigned char>(c)));
            ++counter;
        }
    }
    *out = '\0';
}

DiskSlot& slotAt(int slot)
{
    // Handles mean nothing until reset has marked the slots, hence the first test.
    if (!slotsInitialised || slot < 0 || slot >= kSlotCount || slots[slot].handle == os::kInvalidAsyncFile)
        fatalError("disk: slot %d is not an open file", slot);
    return slots[slot];
}

} // namespace

void copyPath(char (&destination)[kPathCapacity], const char* path)
{
    strlcpy(destination, kPathCapacity, path ? path : "");
}

void resolvePath(char (&destination)[kPathCapacity], const char* path)
{
    copyPath(destination, path);
    if (shortFileNames)
        toShortFileName(destination);
}

void reset()
{
    // Closes no handle and deletes no pending callback, so files have to be closed beforehand.
    for (DiskSlot& slot : slots)
        markFree(slot);
    slotsInitialised = true;
}

void setShortFileNames(bool on)
{
    shortFileNames = on;
}

void open(const char* path, BoundCallback* callback)
{
    if (!slotsInitialised)
        reset();
    char resolved[kPathCapacity];
    resolvePath(resolved, path);
    int error = 0;
    // Opened before a slot is sought, so a missing file reports -1 even when all slots are taken.
    const os::AsyncFileHandle handle = os::openAsyncFile(resolved, &error);
    if (handle == os::kInvalidAsyncFile) {
        if (error == os::kErrorFileNotFound || error == os::kErrorPathNotFound) {
            callback->invoke(-1);
            return;
        }
        fatalError("CreateFile(%s) failed: %s (%d)", resolved, systemErrorText(error), error);
    }
    for (int index = 0; index < kSlotCount; ++index) {
        DiskSlot& slot = slots[index];
        if (slot.handle != os::kInvalidAsyncFile)
            continue;
        copyPath(slot.path, resolved);
        slot.handle = handle;
        slot.pending = nullptr;
        callback->invoke(index);
        return;
    }
    fatalError("disk::open(%s): Too many open files", resolved);
}

void read(int index, u32 fileOffset, void* destination, s32 size, BoundCallback* callback)
{
    DiskSlot& slot = slotAt(index);
    slot.fileOffset = fileOffset;
    slot.destination = static_cast<u8*>(destination);
    slot.size = size < 0 ? 0 : size;
    slot.pending = callback;
    slot.done = 0;
    // Comes last because a read that meets the end of the file at once completes in here and needs
    // pending and done already set.
    issuePiece(slot);
}

void close(int index, BoundCallback* callback)
{
    DiskSlot& slot = slotAt(index);
    if (slot.pending) {
        os::cancelAsyncReads(slot.handle);
        // The dropped read's callback is never invoked; it is still owned here.
        delete slot.pending;
        slot.pending = nullptr;
    }
    int error = 0;
    if (!os::closeAsyncFile(slot.handle, &error))
        fatalError("CloseHandle(%s) failed: %s (%d)", slot.path, systemErrorText(error), error);
    // Freed before the callback runs, so the callback may open another file and be given this same
    // slot.
    markFree(slot);
    callback->invoke(0);
}

void getSize(int index, BoundCallback* callback)
{
    DiskSlot& slot = slotAt(index);
    u64 size = 0;
    int error = 0;
    if (!os::asyncFileSize(slot.handle, &size, &error))
        fatalError("disk::getSize: GetFileSize failed: %s", systemErrorText(error));
    // The result is an s32, so a 3 GiB file reports 2147483647.
    callback->invoke(size > 0x7FFFFFFF ? 0x7FFFFFFF : s32(size));
}

} // namespace disk

// MemberCallback inherits this pair, so the delete in invoke and the one in close both return the
// block through memFree.
void* BoundCallback::operator new(std::size_t size)
{
    return memAllocZeroed(u32(size));
}
void BoundCallback::operator delete(void* block)
{
    memFree(block);
}
