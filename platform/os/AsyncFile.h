// Files opened for overlapped reading, the model the disk layer is written against: a read is
// started with a record of its own, its completion is asked for later without waiting, and a
// close cancels what is still in flight. Results carry the error codes of that model (below);
// other failures carry the errno value, whose text systemErrorText gives. POSIX pread underneath:
// a read transfers its bytes when it is started and reports them through its record.
#pragma once

#include <cstdint>

namespace os {

using AsyncFileHandle = int;
constexpr AsyncFileHandle kInvalidAsyncFile = -1;

// The conditions the disk layer tells apart.
constexpr int kErrorFileNotFound = 2;
constexpr int kErrorPathNotFound = 3; // a folder on the path does not exist
constexpr int kErrorHandleEof = 38;   // the read starts at or past the end of the file
constexpr int kErrorIoIncomplete = 996;
constexpr int kErrorIoPending = 997;

// One read in flight: status words, then the file position of its first byte.
struct OverlappedRecord {
    std::uint32_t status;      // 0 when complete, else the error code
    std::uint32_t transferred; // bytes read once complete
    std::uint32_t offset;      // file position, low word
    std::uint32_t offsetHigh;  // always 0 here: 32-bit positions
    bool inFlight;
};

// Read access, others may read too, the file must exist. kInvalidAsyncFile with *error set on
// failure (kErrorFileNotFound, kErrorPathNotFound or an errno value).
AsyncFileHandle openAsyncFile(const char* path, int* error);
// Starts reading size bytes at record->offset. True when the read started (it may already be
// complete: see asyncReadResult); false with *error, kErrorHandleEof when the position is at or
// past the end of the file.
bool startAsyncRead(AsyncFileHandle file, void* destination, std::uint32_t size, OverlappedRecord* record,
                    int* error);
// Never waits. True with *transferred when the read is complete; false with *error, which is
// kErrorIoIncomplete while it is still in flight.
bool asyncReadResult(AsyncFileHandle file, OverlappedRecord* record, std::uint32_t* transferred, int* error);
// Cancels every read in flight on the file; their records complete no more.
bool cancelAsyncReads(AsyncFileHandle file);
bool closeAsyncFile(AsyncFileHandle file, int* error);
bool asyncFileSize(AsyncFileHandle file, std::uint64_t* size, int* error);

} // namespace os
