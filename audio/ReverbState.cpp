/*
 * Keeps the current reverb preset and its flags, and checks the size of preset resources as they
 * load. A lookup by name copies the found record into the state, so the state does not depend on
 * the resource afterwards.
 */
#include "audio/ReverbState.h"

#include "core/ResourceFile.h"
#include "core/ResourceImage.h"
#include "core/ResourceManager.h"

#include <cstring>

namespace {

constexpr ResourceTag kReverbTag = makeResourceTag("rvbw");

// A preset shorter than its record would be copied from beyond its resource.
class ReverbPresetLoadHook : public ResourceLoadHook {
public:
    ReverbPresetLoadHook() : ResourceLoadHook(kReverbTag) {}
    void onLoad(void*, u32 size) override
    {
        if (size < sizeof(ReverbPreset)) {
            const char* file = resourceFileBeingLoaded();
            failResourceLoad(file ? file : "", "reverb preset: %u bytes, %u needed", size,
                             u32(sizeof(ReverbPreset)));
        }
    }
};

ReverbPresetLoadHook reverbPresetLoadHook;

} // namespace

ReverbState& ReverbState::instance()
{
    // In member order: a zeroed preset, enabled 1, valid 0, changed 0.
    static ReverbState state = {{}, 1, 0, 0};
    return state;
}

void ReverbState::setPresetByName(const char* name)
{
    const void* found = name ? ResourceManager::find(name, kReverbTag) : nullptr;
    valid = found ? 1 : 0;
    if (found) {
        ReverbPreset record;
        std::memcpy(&record, found, sizeof record);
        setPreset(record);
        return;
    }
    // Not found: the previous preset values stay in place, and valid = 0 tells that they do not
    // belong to this name.
    changed = 1;
}

void ReverbState::setPreset(const ReverbPreset& record)
{
    preset = record;
    changed = 1;
}
