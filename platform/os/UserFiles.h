// The user's own folders and the whole-file writes of the files kept there (the saved profile and
// the options): a write that is cut short by a crash, a power cut or a full disk must leave the
// previous file as it was, so the new bytes go to a temporary file beside it first.
#pragma once

#include <cstddef>
#include <string>

namespace os {

enum UserFolder {
    USER_FOLDER_DATA,  // $XDG_DATA_HOME, else $HOME/.local/share
    USER_FOLDER_STATE, // $XDG_STATE_HOME, else $HOME/.local/state
};

// The folder's absolute path without a final slash. A variable that is unset, empty or relative
// is ignored, as the XDG rules say; false when HOME is needed and unset too.
bool userFolder(UserFolder folder, std::string& path);

// The game's own folder below each user folder: the saves, the options and the files level
// scripts write live there.
constexpr const char* kGameFolderName = "Brolkhaven";
// userFolder's path followed by "/" and kGameFolderName; false as userFolder.
bool gameFolder(UserFolder folder, std::string& path);

bool directoryExists(const char* path);

// Replaces the file's whole content: writes the bytes to replacementPath(path), flushes them to
// the disk, renames the temporary file over the file and flushes the folder. On any failure the
// file keeps its old content (or stays absent) and the temporary file is removed; false then.
bool replaceFile(const char* path, const void* data, std::size_t size);

// The temporary file of replaceFile: the resolved path followed by ".tmp", in the same folder so
// that the rename never crosses file systems.
std::string replacementPath(const char* path);

// Test hook, called with the temporary path once its bytes are on the disk and before the rename.
// Answering false ends the replace there, as a crash at that moment would: the temporary file
// stays, the file is untouched, and replaceFile answers false. Null removes the hook.
using ReplaceFileHook = bool (*)(const char* temporaryPath);
void setReplaceFileHook(ReplaceFileHook hook);

} // namespace os
