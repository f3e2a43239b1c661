// A ".res" file loaded in memory for the writer tests: the loader's checks and fixups run, and
// resources are found by name and type.
#pragma once

#include "core/ResourceImage.h"
#include "core/ResourceType.h"

#include <memory>
#include <vector>

class LoadedImage {
public:
    LoadedImage() : image(new ResourceImage) {}
    ~LoadedImage() { image->release(); }
    const void* find(const char* name, ResourceTag tag) const
    {
        const ResourceDirectoryEntry* entry =
            ResourceDirectory::find(resourceDirectory(image->area, image->header()), name);
        return entry && entry->tag == tag ? entry->data.get() : nullptr;
    }
    // Loads the file's bytes under that name, with the standard types.
    void load(const std::vector<u8>& file, const char* name)
    {
        ResourceTypeRegistry registry;
        registerStandardResourceTypes(registry);
        loadResourceImage(*image, file.data(), file.size(), name, registry, true);
    }
    std::unique_ptr<ResourceImage> image;
};
