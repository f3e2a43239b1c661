/*
 * Checks how the shared reverb state takes a preset from a loaded resource, what a failed lookup
 * leaves behind, and that a preset of the wrong size ends the program at load.
 */
#include "audio/ReverbState.h"

#include "core/ResourceManager.h"
#include "tests/support/ResourceFiles.h"
#include "tests/support/TempDir.h"
#include "tools/resbuild/SoundResourceWriter.h"

#include <gtest/gtest.h>

namespace {

TEST(ReverbState, AFreshStateIsEnabledInvalidAndUnchanged)
{
    // The state is a singleton, so these starting values hold only while nothing in the process
    // has set a preset.
    const ReverbState& state = ReverbState::instance();
    EXPECT_EQ(state.enabled, 1);
    EXPECT_EQ(state.valid, 0);
    EXPECT_EQ(state.changed, 0);
}

TEST(ReverbState, APresetIsCopiedByNameAndAMissingOneKeepsTheBytes)
{
    TempDir dir;
    resbuild::ResourceFileWriter writer;
    // Twelve 32-bit values make the 48 bytes that a preset needs.
    writer.add("reverb/cave", makeResourceTag("rvbw"),
               resbuild::writeReverbPreset({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    writeResourceFile("reverb.res", writer);
    ResourceGroup* group = createResourceGroup(1 << 16, 4);
    group->load("reverb.res", false, true);

    ReverbState& state = ReverbState::instance();
    state.setPresetByName("reverb/cave");
    EXPECT_EQ(state.valid, 1);
    EXPECT_EQ(state.changed, 1);
    EXPECT_EQ(state.preset.values[11], 12u);
    // Cleared by hand so that the next check shows a failed lookup marking a change too. The old
    // values stay, and only valid tells that they no longer count.
    state.changed = 0;
    state.setPresetByName("reverb/nowhere");
    EXPECT_EQ(state.valid, 0);
    EXPECT_EQ(state.changed, 1);
    EXPECT_EQ(state.preset.values[0], 1u);
    destroyResourceGroup(group);
}

TEST(ReverbStateDeathTest, AShortPresetIsRefusedAtLoad)
{
    TempDir dir;
    resbuild::ResourceFileWriter writer;
    resbuild::ResourceData shortPreset;
    shortPreset.appendU32(1);
    writer.add("reverb/short", makeResourceTag("rvbw"), shortPreset);
    writeResourceFile("short.res", writer);
    // The load runs in a child process, so its exit leaves this process and its reverb state
    // untouched.
    EXPECT_EXIT(
        {
            ResourceGroup* group = createResourceGroup(1 << 16, 4);
            group->load("short.res", false, true);
        },
        testing::ExitedWithCode(3), "reverb preset: 4 bytes, 48 needed");
}

} // namespace
