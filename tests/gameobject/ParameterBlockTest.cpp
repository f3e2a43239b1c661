/*
 * Tests a block of ten parameters and ten inputs that a graph instance exchanges with its owner.
 * The first exchange with a vector captures its values; later ones overwrite the caller's vector
 * with the stored values. Inputs travel the other way and are only stored. The last test drives
 * the same operations through the GraphOwner interface.
 */
#include "gameobject/ParameterBlock.h"

#include "scene/nodes/TransformNode.h"

#include <gtest/gtest.h>

namespace {

TEST(ParameterBlock, FirstExchangeFixesTheValuesForLaterOnes)
{
    ParameterBlock block;
    std::vector<f32> first = {1.5f, 2.5f, 3.5f};
    block.exchangeParameters(&first);
    EXPECT_EQ(first, (std::vector<f32>{1.5f, 2.5f, 3.5f}));

    std::vector<f32> later(12);
    for (size_t i = 0; i < later.size(); ++i)
        later[i] = 100.0f + f32(i);
    block.exchangeParameters(&later);
    // The block holds ten values: three captured, seven zero. Elements 10 and 11 lie beyond it and
    // keep what the caller had.
    const std::vector<f32> expected = {1.5f, 2.5f, 3.5f, 0, 0, 0, 0, 0, 0, 0, 110.0f, 111.0f};
    EXPECT_EQ(later, expected);
    EXPECT_EQ(block.getParam(2), 3.5f);
    EXPECT_EQ(block.getParam(3), 0.0f);
}

TEST(ParameterBlock, NullExchangeDoesNotCapture)
{
    ParameterBlock block;
    block.exchangeParameters(nullptr);
    EXPECT_EQ(block.paramsCaptured, 0);
    std::vector<f32> values = {7.0f};
    block.exchangeParameters(&values);
    EXPECT_EQ(block.paramsCaptured, 1);
    EXPECT_EQ(block.getParam(0), 7.0f);
}

TEST(ParameterBlock, SetParamChangesWhatLaterExchangesReceive)
{
    ParameterBlock block;
    std::vector<f32> values = {1.0f, 2.0f};
    block.exchangeParameters(&values);
    block.setParam(1, 9.0f);
    // Valid indices are 0 to 9, so 10 and -1 are the nearest misses on either side: writes there
    // are dropped and reads give 0.
    block.setParam(10, 5.0f);
    block.setParam(-1, 5.0f);
    std::vector<f32> again = {0.0f, 0.0f};
    block.exchangeParameters(&again);
    EXPECT_EQ(again, (std::vector<f32>{1.0f, 9.0f}));
    EXPECT_EQ(block.getParam(10), 0.0f);
    EXPECT_EQ(block.getParam(-1), 0.0f);
}

TEST(ParameterBlock, InputsKeepWhatAShorterVectorDoesNotReach)
{
    ParameterBlock block;
    std::vector<f32> twelve(12, 4.0f);
    block.storeInputs(twelve);
    // Only inputs 0 and 1 are replaced; 2 to 9 still hold the 4.0 of the longer vector, whose last
    // two values were never kept.
    block.storeInputs({1.0f, 2.0f});
    EXPECT_EQ(block.getInput(0), 1.0f);
    EXPECT_EQ(block.getInput(1), 2.0f);
    EXPECT_EQ(block.getInput(2), 4.0f);
    EXPECT_EQ(block.getInput(9), 4.0f);
    EXPECT_EQ(block.getInput(10), 0.0f);
}

TEST(ParameterBlock, AnswersNoSpatialQuery)
{
    ParameterBlock block;
    std::vector<u16> cells;
    block.getCellIds(cells);
    EXPECT_TRUE(cells.empty());
    EXPECT_EQ(block.findPoint("m_head"), 0u);
    EXPECT_EQ(block.getAnimTable(), nullptr);
}

// What a graph instance asks of its owner reaches the block's own operations.
TEST(ParameterBlock, AsAGraphOwnerItKeepsTheInstancesCellsAndFeedsItsValues)
{
    ParameterBlock block;
    GraphOwner& owner = block;
    CellIdList cells;
    cells.add(3);
    owner.getCells(cells);
    EXPECT_EQ(cells.ids[0], 3) << "a block in no cell leaves the instance where it is";

    block.setParam(0, 4.0f);
    // Without this flag the next exchange would count as the first and capture the two 9.0 values
    // over the 4.0 just set.
    block.paramsCaptured = 1;
    std::vector<f32> inputs(2, 9.0f);
    owner.getEffectInputs(inputs);
    EXPECT_EQ(inputs, (std::vector<f32>{4.0f, 0.0f}));
    owner.setEffectOutputs({7.0f});
    EXPECT_EQ(block.getInput(0), 7.0f);

    EXPECT_EQ(owner.findBone("m_head"), 0u);
    TransformSnapshot snapshot{};
    // Both flags start as set, so the zeros below prove that the call clears them.
    snapshot.attributesValid = 1;
    snapshot.hasMatrix = 1;
    owner.getBoneSnapshot(1, snapshot);
    EXPECT_EQ(snapshot.attributesValid, 0);
    EXPECT_EQ(snapshot.hasMatrix, 0);
}

} // namespace
