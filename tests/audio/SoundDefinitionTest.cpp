#include "audio/SoundDefinition.h"

#include "audio/SoundSystem.h"
#include "core/ResourceFile.h"
#include "tests/support/ResourceFiles.h"
#include "tests/support/TempDir.h"
#include "tools/resbuild/SoundResourceWriter.h"

#include <gtest/gtest.h>

namespace {

TEST(SoundDefinitionDeathTest, SamplesOutsideTheResourceAreRefusedAtLoad)
{
    TempDir dir;
    resbuild::ResourceData data = resbuild::writeSoundDefinition(resbuild::sineTone(0.01f, 440, 0.5f, 8000));
    data.setU32(0x34, data.u32At(0x34) + 1); // one byte more than the resource holds
    resbuild::ResourceFileWriter writer;
    writer.add("sounds/long", kSoundDefinitionTag, data);
    writeResourceFile("bad.res", writer);
    SoundSystem::system(); // the sound module is part of this program
    EXPECT_EXIT(loadResourceFile("bad.res", 0, true, nullptr), testing::ExitedWithCode(3),
                "sound definition: sample data reach outside the resource");
}

TEST(SoundDefinitionDeathTest, AnOffsetBeforeTheResourceIsRefused)
{
    TempDir dir;
    resbuild::ResourceData data = resbuild::writeSoundDefinition(resbuild::sineTone(0.01f, 440, 0.5f, 8000));
    data.setU32(0x38, u32(-0x1000));
    resbuild::ResourceFileWriter writer;
    writer.add("sounds/back", kSoundDefinitionTag, data);
    writeResourceFile("back.res", writer);
    EXPECT_EXIT(loadResourceFile("back.res", 0, true, nullptr), testing::ExitedWithCode(3),
                "sound definition: sample data reach outside the resource");
}

} // namespace
