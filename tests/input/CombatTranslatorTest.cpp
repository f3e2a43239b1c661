/*
 * Checks that the translator's type record is found by name, names its parent and has no create
 * function.
 */
#include "input/CombatTranslator.h"

#include <gtest/gtest.h>

namespace {

TEST(CombatTranslator, RecordNamesItsParent)
{
    const fw::RTTI* record = fw::RTTI::findByName("CombatTranslator");
    ASSERT_EQ(record, &CombatTranslator::classRecord());
    EXPECT_STREQ(record->baseName, "ZUvoBipedTranslator");
    EXPECT_EQ(record->createFn, nullptr);
}

} // namespace
