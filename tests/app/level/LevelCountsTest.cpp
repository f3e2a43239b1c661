#include "app/level/LevelCounts.h"

#include "core/ResourceManager.h"
#include "core/Scheduler.h"
#include "ui/PrintText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> namesOf(const std::vector<LevelCount>& counts)
{
    std::vector<std::string> names;
    for (const LevelCount& count : counts)
        names.push_back(count.name.c_str());
    return names;
}

s64 valueOf(const std::vector<LevelCount>& counts, const std::string& name)
{
    for (const LevelCount& count : counts)
        if (name == count.name.c_str())
            return count.value;
    ADD_FAILURE() << "no count " << name;
    return -1;
}

// The log line: the level's name ("-" without one), then each count's name and value in order.
TEST(LevelCounts, TheLineNamesTheLevelThenEachCount)
{
    LevelCount objects;
    objects.name.assign("objects");
    objects.value = 9;
    LevelCount voices;
    voices.name.assign("voices");
    voices.value = -1;
    EXPECT_STREQ(formatLevelCounts("levels/sample", {objects, voices}).c_str(),
                 "level counts: levels/sample objects 9 voices -1");
    EXPECT_STREQ(formatLevelCounts(nullptr, {}).c_str(), "level counts: -");
    EXPECT_STREQ(formatLevelCounts("", {objects}).c_str(), "level counts: - objects 9");
}

// The groups' counts go by the groups' places in creation order, but the permanent group's by its
// own names; the frame scheduler's tasks count what a level leaves queued there, a timed text
// among them.
TEST(LevelCounts, GroupsGoByPlaceThePermanentOneByNameAndQueuedTasksCount)
{
    const s64 tasksBefore = valueOf(takeLevelCounts(), "frametasks");
    ResourceGroup* first = createResourceGroup(1 << 16, 4);
    ResourceGroup* permanent = createResourceGroup(1 << 16, 4);
    setPermanentGroup(permanent);
    createTimedText("left", 0, 0, 1, 120.0f, "");

    const std::vector<LevelCount> counts = takeLevelCounts();
    const std::vector<std::string> names = namesOf(counts);
    EXPECT_EQ(names.front(), "objects");
    EXPECT_EQ(names.back(), "luakb");
    const std::vector<std::string> groups(names.end() - 5, names.end() - 1);
    EXPECT_EQ(groups, (std::vector<std::string>{"files0", "kb0", "permanentfiles", "permanentkb"}));
    EXPECT_EQ(valueOf(counts, "files0"), 0);
    EXPECT_EQ(valueOf(counts, "frametasks"), tasksBefore + 1);

    destroyAllTimedTexts();
    EXPECT_EQ(valueOf(takeLevelCounts(), "frametasks"), tasksBefore);
    setPermanentGroup(nullptr);
    destroyResourceGroup(permanent);
    destroyResourceGroup(first);
}

} // namespace
