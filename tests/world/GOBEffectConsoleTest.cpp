/*
 * Drives a console effect object from a hand-built definition record through to the end of its
 * effect. The fixture writes the effect name into an attribute block, creates the object from a
 * record that points at it, and gives it to the object manager. The tests then read the effect
 * instance the object started and compare its matrix, cells and way of ending. Creation has to
 * come before adoption, and queued deletions take effect at the flush.
 */
#include "world/GOBEffectConsole.h"

#include "EffectObjectFixture.h"
#include "gameobject/ObjectMessage.h"
#include "gameobject/ZUvoLocation.h"
#include "tools/resbuild/AttributeBlockWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using effecttest::EffectObjectTest;

class ConsoleEffectTest : public EffectObjectTest {
protected:
    // A record of a definition node naming the effect (none for null), at x = 3 in cell 0 and
    // turned a quarter about z.
    GOBEffectConsole* placed(const char* effectName)
    {
        resbuild::AttributeBlockWriter writer;
        // With a null name the node is still handed over, with a block that lacks the property.
        // That is a different case from a record with no node.
        if (effectName)
            writer.addText("effectConsole", effectName);
        block = writer.build();
        // The node stores a bare pointer into block. The next call of placed overwrites both, so
        // an object made earlier can't count on the node still holding its own values.
        definition.attributeBlock = block.data();
        definition.attributeBlockSize = u32(block.size());
        fw::GameObjectInitData record;
        record.typeId = GOBEffectConsole::kTypeId;
        record.position = {3, 0, 0};
        record.orientation = kQuarterTurn;
        record.scale = {2, 2, 2}; // the node's scale is not the object's
        record.cell = cell(0);
        record.definition = &definition;
        return adopt(record);
    }
    static GOBEffectConsole* adopt(const fw::GameObjectInitData& record)
    {
        auto* object = static_cast<GOBEffectConsole*>(GOBEffectConsole::create(&record));
        // Adoption lets the manager's deleteObject, flushDeletes and destroyAll deal with the
        // object.
        GameObjectManager::instance().adopt(object);
        return object;
    }

    // A turn by 90 degrees has the half angle 45, and sin 45 = cos 45 = 0.7071, which gives z and
    // w.
    static constexpr Quat kQuarterTurn = {0.0f, 0.0f, 0.70710678f, 0.70710678f};
    std::vector<u8> block;
    ObjectDefinitionNode definition;
};

TEST_F(ConsoleEffectTest, PlaysItsEffectAtItsOwnTransformWithoutFollowingAnything)
{
    GOBEffectConsole* object = placed("fx/fx_plain");
    ASSERT_NE(object->location, nullptr);
    EXPECT_EQ(object->location->getCell(), cell(0));
    EXPECT_EQ(object->scale, 1.0f);
    NodeGraphInstance* instance = object->effectInstance();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->owner(), nullptr);
    // Row 3 of the matrix holds the translation and row 0 the image of the x axis, so a quarter
    // turn about z puts the 1 into m[0][1].
    EXPECT_EQ(instance->getMatrix().m[3][0], 3.0f);
    EXPECT_NEAR(instance->getMatrix().m[0][1], 1.0f, 1e-6f) << "the x axis turned onto y";
    ASSERT_EQ(instance->getCells().count(), 1);
    EXPECT_EQ(instance->getCells().ids[0], 0);

    // No location is given, so the cell comes from tracing x = 3 to x = -3, which ends in cell 1.
    // The instance has no owner to follow, so the object itself must pass on the new matrix and
    // cell.
    object->setPlacement({-3, 0, 0}, kQuatIdentity, nullptr);
    EXPECT_EQ(instance->getMatrix().m[3][0], -3.0f);
    EXPECT_EQ(instance->getCells().ids[0], 1);
}

TEST_F(ConsoleEffectTest, AMissingEffectLeavesAPlacedObjectWithoutAnEffect)
{
    // The cast gives both list entries the type const char*; a bare nullptr would leave the list
    // without a common type.
    for (const char* name : {"fx/absent", static_cast<const char*>(nullptr)}) {
        GOBEffectConsole* object = placed(name);
        EXPECT_NE(object->location, nullptr) << (name ? name : "no property");
        EXPECT_EQ(object->effectInstance(), nullptr) << (name ? name : "no property");
        EXPECT_TRUE(object->cutEffectOnRelease);
    }
    GameObjectManager::instance().destroyAll(); // nothing to cut or finish
}

TEST_F(ConsoleEffectTest, ARecordWithoutADefiningNodeStaysUnplacedAndPlaysNothing)
{
    // Position and cell are filled in but the definition is not, and without it neither of them is
    // turned into a location.
    fw::GameObjectInitData record;
    record.typeId = GOBEffectConsole::kTypeId;
    record.position = {3, 0, 0};
    record.cell = cell(0);
    GOBEffectConsole* object = adopt(record);
    EXPECT_EQ(object->location, nullptr);
    EXPECT_EQ(object->effectInstance(), nullptr);
    EXPECT_FALSE(object->effectActive);
    EXPECT_FALSE(object->cutEffectOnRelease);
}

TEST_F(ConsoleEffectTest, TheEffectFinishesAfterADeathRequestAndIsCutOtherwise)
{
    GOBEffectConsole* requested = placed("fx/fx_spark");
    GOBEffectConsole* dropped = placed("fx/fx_spark");
    // Both instances are fetched before the flush, because the objects can't be asked afterwards.
    NodeGraphInstance* finishingEffect = requested->effectInstance();
    NodeGraphInstance* cutEffect = dropped->effectInstance();
    // The request marks its object for deletion as well, so the one flush below removes both
    // objects and the difference lies in how their effects end.
    ASSERT_TRUE(requested->handleMessage(ObjectMessage(GOBEffect::kMessageDeathRequest)));
    GameObjectManager::instance().deleteObject(dropped);
    GameObjectManager::instance().flushDeletes();
    EXPECT_TRUE(finishing(finishingEffect));
    EXPECT_TRUE(cut(cutEffect));
}

} // namespace
