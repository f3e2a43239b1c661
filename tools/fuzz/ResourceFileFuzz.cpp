// libFuzzer target: a ".res" file as outside input, through the loader's own checks and fixups
// (loadResourceImage runs them in the order the loader does), then lookups over what loaded.
// Every input must load or end in fatalError with a message that names the file; nothing may
// crash or touch memory outside its area.
//
// fatalError ends the process, so here its hook jumps back to the input's start instead. The
// checks own nothing between the jump's two ends: the data area is held by the image and the type
// registry by this function, both released after the jump, so a bad input leaks nothing.
#include "core/DataTable.h"
#include "core/Log.h"
#include "core/NameTable.h"
#include "core/ResourceImage.h"
#include "core/String.h"
#include "tools/fuzz/ResourceTypeTargets.h"

#include <csetjmp>
#include <cstdlib>
#include <cstring>

namespace {

const char kFileName[] = "fuzz/input.res";

std::jmp_buf recovery;
char lastMessage[1000];

[[noreturn]] void recoverFromFatal(const char* text)
{
    strlcpy(lastMessage, sizeof lastMessage, text);
    std::longjmp(recovery, 1);
}

void useLoadedImage(const ResourceImage& image)
{
    const NameTable* directory = resourceDirectory(image.area, image.header());
    const auto* entries = reinterpret_cast<const ResourceDirectoryEntry*>(directory->entries());
    for (s32 i = 0; i < s32(directory->count); ++i)
        (void)ResourceDirectory::find(directory, entries[i].name.get());
    (void)ResourceDirectory::find(directory, "zzzz-not-there");
    const ResourceMetaEntries meta = resourceMetaEntries(image.area, image.header());
    for (s32 i = 0; i < meta.count; ++i) {
        const ResourceMetaEntry& entry = meta.first[i];
        if (entry.tag != kDataTableTag)
            continue;
        const u8* data = image.area + entry.start();
        if (const char* reason = checkDataTable(data, entry.size))
            failResourceLoad(kFileName, "data table: %s", reason);
        readDataTable(*reinterpret_cast<const DataTable*>(data));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setFatalErrorHook(recoverFromFatal);
    setErrorDialogsEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size)
{
    static ResourceImage image;
    ResourceTypeRegistry* volatile registry = new ResourceTypeRegistry;
    registerStandardResourceTypes(*registry);
    if (setjmp(recovery) == 0) {
        loadResourceImage(image, data, size, kFileName, *registry, true);
        useLoadedImage(image);
    } else if (!std::strstr(lastMessage, kFileName)) {
        std::fprintf(stderr, "fatal message without the file's name: %s\n", lastMessage);
        std::abort();
    }
    image.release();
    delete registry;
    return 0;
}
