// Asynchronous disk files: four file slots opened for overlapped reading, read in pieces of 2 MiB
// whose completions a scheduler task (group 2 of the process-wide scheduler) notices, and closed
// with cancellation of whatever is still in flight. Every result arrives as the call of a one-shot
// BoundCallback, either inside the call that started the operation (open, close, getSize, a read
// that meets the end of the file at once) or inside the poll task; callers accept both. The slot
// index is the file's identity in every call. Main thread only.
#pragma once

#include "core/Types.h"

#include <cstddef>

// A one-shot callback: invoke calls the bound member with the result and then deletes the object.
// Whoever hands a callback to an operation hands over its ownership.
class BoundCallback {
public:
    virtual ~BoundCallback() = default;
    virtual void invoke(s32 value) = 0;

    // Zero-filled from the process heap; exhaustion is fatal.
    static void* operator new(std::size_t size);
    static void operator delete(void* block);
};

template <typename T> class MemberCallback : public BoundCallback {
public:
    using Member = void (T::*)(s32);

    MemberCallback(T* target, Member member) : target(target), member(member) {}
    void invoke(s32 value) override
    {
        (target->*member)(value);
        delete this;
    }

    T* target; // not owned
    Member member;
};

template <typename T> BoundCallback* bindCallback(T* target, void (T::*member)(s32))
{
    return new MemberCallback<T>(target, member);
}

namespace disk {

constexpr int kSlotCount = 4;
constexpr s32 kPieceSize = 2 * 1024 * 1024;
constexpr int kPathCapacity = 260;

// The path as open uses it: at most 259 characters, always terminated; null gives "".
void copyPath(char (&destination)[kPathCapacity], const char* path);

// Invokes the callback before returning: the slot 0..3, or -1 when the file or a folder on its path
// does not exist. Any other failure, and a fifth open file, is fatal.
void open(const char* path, BoundCallback* callback);
// Reads size bytes at fileOffset into destination; the callback later receives the bytes
// transferred, fewer than size when the end of the file came first. One read per slot at a time:
// issue the next from the previous one's callback.
void read(int slot, u32 fileOffset, void* destination, s32 size, BoundCallback* callback);
// Cancels a read in flight (its callback is never invoked), closes the file, frees the slot and
// invokes the callback with 0 before returning.
void close(int slot, BoundCallback* callback);
// Invokes the callback with the file's size before returning (sizes above 2 GiB are cut there).
void getSize(int slot, BoundCallback* callback);
// Marks every slot free, as the first open does by itself.
void reset();
// Rewrites paths into the classic 8.3 form before opening them; off at start.
void setShortFileNames(bool on);
// The path open would hand to the system.
void resolvePath(char (&destination)[kPathCapacity], const char* path);

} // namespace disk
