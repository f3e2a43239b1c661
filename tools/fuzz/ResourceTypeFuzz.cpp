// libFuzzer driver for one resource type, compiled once per entry of the table in
// tools/fuzz/ResourceTypeTargets.cpp with BROLKHAVEN_FUZZ_TARGET naming the entry. An input is a
// ".res" file; it goes through the loader's checks and fixups, then every load hook the game links
// is told of every resource, as the loader does. Then the records of the target's type, looked up
// by name as the game finds them, go through the engine's first uses.
//
// What passes and what fails:
//   refused cleanly   a fatal error before the first uses whose message names the file
//   loaded            the hooks accepted every record; the first uses then run to their end
// A crash, a sanitizer report, a refusal that does not name the file, or any fatal error in the
// first uses (a bad file the hooks let through) aborts the run.
//
// fatalError ends the process, so its hook jumps back to the input's start instead. Everything
// that lives across the jump is held here (the image, the registry, the count of resources whose
// hooks ran) and released after it, so a refused input leaks nothing.
#include "tools/fuzz/ResourceTypeTargets.h"

#include "core/Log.h"
#include "core/NameTable.h"
#include "core/ResourceFile.h"
#include "core/ResourceImage.h"
#include "core/ResourceManager.h"
#include "core/String.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char kFileName[] = "fuzz/input.res";

const ResourceFuzzTarget* target = nullptr;
std::jmp_buf recovery;
char lastMessage[1000];

[[noreturn]] void recoverFromFatal(const char* text)
{
    strlcpy(lastMessage, sizeof lastMessage, text);
    std::longjmp(recovery, 1);
}

// The size of the resource whose data start at offset: every named record is one of the
// meta-data's (the loader's directory check holds that).
u32 resourceSize(const ResourceImage& image, u32 offset)
{
    const ResourceMetaEntries meta = resourceMetaEntries(image.area, image.header());
    for (s32 i = 0; i < meta.count; ++i)
        if (meta.first[i].start() == offset && meta.first[i].tag == target->tag)
            return meta.first[i].size;
    return 0;
}

void useRecords(const ResourceImage& image)
{
    const NameTable* directory = resourceDirectory(image.area, image.header());
    const auto* entries = reinterpret_cast<const ResourceDirectoryEntry*>(directory->entries());
    for (s32 i = 0; i < s32(directory->count); ++i) {
        const ResourceDirectoryEntry& entry = entries[i];
        if (entry.tag != target->tag || entry.data.isNone())
            continue;
        const u32 offset = u32(reinterpret_cast<const u8*>(entry.data.get()) - image.area);
        target->use(entry.name.get(), image.area + offset, resourceSize(image, offset));
    }
}

// A fresh copy of the process's registry for each input: a file's unknown types go into it.
ResourceTypeRegistry* copyOfTypes()
{
    auto* registry = new ResourceTypeRegistry;
    for (int i = 0; const ResourceType* type = resourceTypeAt(i); ++i)
        registry->add(type->tag, type->version, type->alignment);
    return registry;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    target = findResourceFuzzTarget(BROLKHAVEN_FUZZ_TARGET);
    if (!target) {
        std::fprintf(stderr, "no fuzz target named \"%s\"\n", BROLKHAVEN_FUZZ_TARGET);
        std::abort();
    }
    setFatalErrorHook(recoverFromFatal);
    setErrorDialogsEnabled(false);
    if (target->start)
        target->start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size)
{
    static ResourceImage image;
    static s32 told; // resources whose hooks all returned; kept in memory across the jump
    static bool loaded;
    ResourceTypeRegistry* volatile registry = copyOfTypes();
    told = 0;
    loaded = false;
    if (setjmp(recovery) == 0) {
        loadResourceImage(image, data, size, kFileName, *registry, true);
        notifyImageLoadHooks(image, kFileName, &told);
        loaded = true;
    } else if (!std::strstr(lastMessage, kFileName)) {
        std::fprintf(stderr, "fatal message without the file's name: %s\n", lastMessage);
        std::abort();
    }
    if (loaded && target->use) {
        const void* directory = resourceDirectory(image.area, image.header());
        ResourceManager::addPermanentDirectory(directory);
        if (setjmp(recovery) != 0) {
            std::fprintf(stderr, "a file its hooks accepted failed at first use: %s\n", lastMessage);
            std::abort();
        }
        useRecords(image);
        ResourceManager::removePermanentDirectory(directory);
    }
    if (loaded && target->reset)
        target->reset();
    if (image.area)
        notifyImageUnloadHooks(image, told);
    image.release();
    delete registry;
    return 0;
}
