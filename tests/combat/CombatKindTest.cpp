/*
 * Declares species through script calls to cNewSpecies, builds them by name and checks the fields
 * that result. A declaration only registers a table; Species::create makes the object on first
 * request and returns the same one afterwards. The species body is a further step, taken when it
 * is first asked for.
 */
#include "combat/CombatKind.h"

#include "core/RTTI.h"
#include "tests/combat/CombatDataFixture.h"

#include <string>

namespace {

using SpeciesTest = CombatData;

TEST_F(SpeciesTest, ReadsTheGameKeysFromTheFirstTableOfAName)
{
    run(R"(
cNewSpecies({ name = "super", startWithSuperShield = true, contactType = 2.9, shadowSize = 0.5 })
cNewSpecies({ name = "neg", contactType = -1.5, shadowSize = 3.0, isPlayerCharType = true })
cNewSpecies({ name = "super", contactType = 7 })
cNewSpecies({ runSpeed = 1 })
cNewSpecies(7)
)");
    // Counts the two "super" tables and "neg"; the nameless table and the bare number add nothing.
    EXPECT_EQ(Species::tableCount(), 3) << "a table without a name is skipped";
    EXPECT_EQ(Species::create("nobody"), nullptr);
    EXPECT_EQ(Species::count(), 0) << "an unregistered name creates nothing";
    Species* super = Species::create("super");
    ASSERT_NE(super, nullptr);
    // The table sets only startWithSuperShield, so the plain shield follows from it; "neg" sets
    // neither and stays false.
    EXPECT_TRUE(super->startWithShield);
    EXPECT_TRUE(super->startWithSuperShield);
    // Fractions are cut towards zero: 2.9 becomes 2 here and -1.5 becomes -1 below.
    EXPECT_EQ(super->contactType, 2) << "the second table of the name is not read";
    // The declared 0.5 comes out as 1.0, while the 3.0 of "neg" is kept.
    EXPECT_EQ(super->shadowSize, 1.0f);
    EXPECT_EQ(Species::create("super"), super);
    EXPECT_EQ(Species::count(), 1);
    const Species* neg = Species::create("neg");
    ASSERT_NE(neg, nullptr);
    EXPECT_EQ(neg->contactType, -1);
    EXPECT_EQ(neg->shadowSize, 3.0f);
    EXPECT_TRUE(neg->isPlayerCharType);
    EXPECT_FALSE(neg->startWithShield);
    EXPECT_EQ(std::string(super->getClassRecord().name), "Species");
    EXPECT_EQ(findSpeciesByName("neg"), neg);

    // A name the built species already hold is ignored; deleting them lets it be declared again.
    run(R"(cNewSpecies({ name = "neg", contactType = 4 }))");
    EXPECT_EQ(Species::tableCount(), 3);
    Species::deleteAll();
    EXPECT_EQ(Species::count(), 0);
    EXPECT_EQ(findSpeciesByName("neg"), nullptr);
}

// The body is loaded once; a species without a body file answers none.
TEST_F(SpeciesTest, BodyResolvesOnFirstAsk)
{
    run(R"(cNewSpecies({ name = "walker", controlType = "PlayerBipedControl", runSpeed = 6 }))");
    Species* walker = Species::create("walker");
    ASSERT_NE(walker, nullptr);
    EXPECT_FALSE(walker->bodyResolved);
    EXPECT_EQ(walker->getBody(), nullptr);
    EXPECT_TRUE(walker->bodyResolved);
    EXPECT_EQ(walker->anims.size(), size_t(ZUvoSpecies::kAnimCount));
    EXPECT_STREQ(walker->controlType, "PlayerBipedControl");
    EXPECT_EQ(walker->runSpeed, 6.0f);
}

} // namespace
