// Cookie crumbs: crumb names to mask bits, records made from marker names and found by exact mask.
#include "ai/AICookie.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

namespace {

struct MaskCase {
    const char* text;
    u32 mask;
};

// Case is ignored and empty names between semicolons are skipped. A path crumb needs two digits
// from 00 to 15 and takes bit 3 + n, so path03 is 64 and "spawn;PATH03" is 2 + 64 = 66. Unknown
// names add nothing, and spaces are not trimmed.
const MaskCase kMasks[] = {
    {"boss", 1u},
    {"SPAWN", 2u},
    {"Escape", 4u},
    {"path00", 1u << 3},
    {"path15", 1u << 18},
    {"spawn;PATH03", 2u + 64u},
    {"boss;;escape;", 5u},
    {"path16", 0},
    {"path3", 0},
    {"spawner", 0},
    {"spawn ", 0},
    {"door;gate", 0},
    {"", 0},
};

TEST(AICookie, MasksAreTheBitsOfTheCrumbNames)
{
    for (const MaskCase& c : kMasks)
        EXPECT_EQ(AICookie::maskFromText(c.text), c.mask) << '"' << c.text << '"';
    EXPECT_EQ(AICookie::maskFromText(nullptr), 0u);
    // Bit 3 + 7 = 10.
    EXPECT_EQ(AICookie::bitForName("path07"), 1u << 10);
    EXPECT_EQ(AICookie::bitForName("boss;spawn"), 0u) << "one name, not a list";
}

TEST(AICookie, TextIsReadToTwoHundredAndFiftyNineCharacters)
{
    // "spawn" ends at character 259 and counts; one more in front cuts it to "spaw".
    const std::string kept = std::string(254, ';') + "spawn";
    EXPECT_EQ(AICookie::maskFromText(kept.c_str()), 2u);
    const std::string cut = std::string(255, ';') + "spawn";
    EXPECT_EQ(AICookie::maskFromText(cut.c_str()), 0u);
    // Here the name starts at character 401, wholly past the limit.
    EXPECT_EQ(AICookie::maskFromText((std::string(400, ';') + "boss").c_str()), 0u);
}

TEST(AICookie, CookieNamesBeginWithThePrefixInAnyCase)
{
    EXPECT_TRUE(AICookie::isCookieName("AICookie/boss"));
    // The slash belongs to the prefix, and nothing has to follow it.
    EXPECT_TRUE(AICookie::isCookieName("aicookie/"));
    EXPECT_FALSE(AICookie::isCookieName("AICookie"));
    EXPECT_FALSE(AICookie::isCookieName("AICookies/boss"));
    EXPECT_FALSE(AICookie::isCookieName(nullptr));
}

TEST(AICookie, RecordsStartWithEmptyBoxesThatGrowByPoints)
{
    // A registry from create() is given back through destroy() at the end; the record is not freed
    // separately.
    AICookieRegistry* registry = AICookieRegistry::create();
    AICookieRecord* record = AICookie::create(*registry, "AICookie/spawn;PATH03", 17);
    EXPECT_EQ(record->mask, 66u);
    EXPECT_EQ(record->value, 17u);
    // The boxes start inside out, minimum above maximum, so the first point added sets both
    // corners without a special case for an empty box.
    for (const AICookieBox* box : {&record->bounds, &record->secondBounds}) {
        EXPECT_EQ(box->minimum.y, FLT_MAX);
        EXPECT_EQ(box->maximum.z, -FLT_MAX);
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(record->firstWords[i] | record->secondWords[i], 0u);

    record->addPoint({1, -2, 3});
    // Each axis grows on its own: x spans -4 to 1, y -2 to 5 and z 0 to 3, so neither corner of
    // the box is one of the two points.
    record->addPoint({-4, 5, 0});
    EXPECT_EQ(record->bounds.minimum.x, -4.0f);
    EXPECT_EQ(record->bounds.minimum.y, -2.0f);
    EXPECT_EQ(record->bounds.minimum.z, 0.0f);
    EXPECT_EQ(record->bounds.maximum.x, 1.0f);
    EXPECT_EQ(record->bounds.maximum.y, 5.0f);
    EXPECT_EQ(record->bounds.maximum.z, 3.0f);
    EXPECT_EQ(record->secondBounds.minimum.x, FLT_MAX) << "only the first box grows";
    AICookieRegistry::destroy(registry);
}

TEST(AICookie, LookupsMatchTheMaskExactlyInCreationOrder)
{
    AICookieRegistry registry;
    AICookieRecord* both = AICookie::create(registry, "AICookie/spawn;path03", 1);
    AICookieRecord* spawn = AICookie::create(registry, "aicookie/SPAWN", 2);
    AICookieRecord* plain = AICookie::create(registry, "AICookie/door", 3);
    AICookieRecord* spawnAgain = AICookie::create(registry, "AICookie/spawn", 4);
    // A name without the prefix still makes a record, with mask 0. The five masks are 66, 2, 0, 2
    // and 0 in order of creation.
    AICookieRecord* shortName = AICookie::create(registry, "AICook", 5);

    // Filled beforehand to show that a lookup replaces the list's contents and does not append to
    // them.
    std::vector<AICookieRecord*> found = {plain};
    EXPECT_EQ(AICookie::collect(registry, 2, found), 2) << "66 overlaps 2 but is not 2";
    EXPECT_EQ(found, (std::vector<AICookieRecord*>{spawn, spawnAgain}));
    // The order and case of the names do not matter: this text gives 66 too.
    EXPECT_EQ(AICookie::find(registry, "PATH03;spawn", found), 1);
    EXPECT_EQ(found, std::vector<AICookieRecord*>{both});
    // Mask 0 is matched exactly like any other, so it finds the records without crumbs, not all of
    // them.
    EXPECT_EQ(AICookie::find(registry, "gate", found), 2) << "names of no crumb give mask 0";
    EXPECT_EQ(found, (std::vector<AICookieRecord*>{plain, shortName}));
    // A lookup that matches nothing still empties the list left by the one before.
    EXPECT_EQ(AICookie::collect(registry, 1, found), 0);
    EXPECT_TRUE(found.empty());
}

} // namespace
