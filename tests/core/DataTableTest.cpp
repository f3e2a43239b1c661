/*
 * Builds small tables with the resource writer and reads them back through DataTable, which is
 * laid directly over the resource's words. The tests cover how numbers are packed into cells, what
 * lookups return for empty cells or bad indices, and which damaged tables checkDataTable turns
 * down. Asking a filled cell for the wrong kind ends the process, so those cases run as death
 * tests.
 */
#include "core/DataTable.h"

#include "tools/resbuild/DataTableWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

using resbuild::TableCell;

// A table resource in a heap block of exactly its size.
class TableBlock {
public:
    // The size must be a multiple of four: the block is allocated as size / 4 words, but size
    // bytes are copied into it.
    explicit TableBlock(const resbuild::ResourceData& data)
        : size(data.size()), words(new u32[data.size() / 4])
    {
        std::memcpy(words.get(), data.bytes().data(), size);
    }
    // The table is a view of the block's words, so it is valid only while this object lives.
    const DataTable& table() const { return *reinterpret_cast<const DataTable*>(words.get()); }
    u32* raw() { return words.get(); }

    u32 size;

private:
    std::unique_ptr<u32[]> words;
};

// Rows named in column 0; "walk" is row 2 and "speed" column 4, as the messages below expect.
TableBlock movesTable()
{
    // "Walk" and "walk" differ only in case to test exact matching, row 3 is named by a number,
    // and the speed column mixes numbers with one text for the wrong-kind tests.
    return TableBlock(
        resbuild::writeDataTable({"name", "anim", "sound", "weight", "speed"},
                                 {
                                     {TableCell::text("idle"), TableCell::text("stand"), TableCell::empty(),
                                      TableCell::number(1), TableCell::number(0)},
                                     {TableCell::text("Walk"), TableCell::empty(), TableCell::empty(),
                                      TableCell::empty(), TableCell::number(2)},
                                     {TableCell::text("walk"), TableCell::text("step"), TableCell::empty(),
                                      TableCell::number(-2.0f), TableCell::text("abc")},
                                     {TableCell::number(5), TableCell::empty(), TableCell::empty(),
                                      TableCell::empty(), TableCell::number(3)},
                                 }));
}

// Comparing bits tells -0.0f from 0.0f, which == treats as equal.
u32 floatBits(f32 value)
{
    u32 bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

TEST(DataTable, NumbersLoseOnlyTheirLowestMantissaBit)
{
    // 1.5f is 0x3FC00000. Shifted right by one it is 0x1FE00000, and the top bit is then the
    // opposite of the sign, which gives 0x9FE00000. For -2.0f, 0xC0000000 becomes 0x60000000 and
    // the top bit stays clear.
    EXPECT_EQ(encodeDataTableNumber(1.5f), 0x9FE00000u);
    EXPECT_EQ(encodeDataTableNumber(-2.0f), 0x60000000u);
    EXPECT_EQ(decodeDataTableNumber(0x9FE00000u), 1.5f);
    EXPECT_EQ(decodeDataTableNumber(0x60000000u), -2.0f);
    // These values have a clear lowest mantissa bit, so they must come back unchanged.
    for (f32 value : {0.0f, -0.0f, 1e-30f, 3.25f, -1e30f}) {
        EXPECT_TRUE(isDataTableNumber(encodeDataTableNumber(value))) << value;
        EXPECT_EQ(floatBits(decodeDataTableNumber(encodeDataTableNumber(value))), floatBits(value)) << value;
    }
    // This is 0x3F800001; the shift drops the final 1, and 0x3F800000 comes back.
    const f32 odd = std::nextafter(1.0f, 2.0f); // lowest mantissa bit set
    EXPECT_EQ(floatBits(decodeDataTableNumber(encodeDataTableNumber(odd))), floatBits(1.0f));
}

TEST(DataTable, CellsTellTheirKind)
{
    const TableBlock block = movesTable();
    const DataTable& table = block.table();
    // Null means the table was accepted; anything else is a refusal.
    ASSERT_EQ(checkDataTable(&table, block.size), nullptr);
    EXPECT_TRUE(table.isEmpty(0, 2));
    EXPECT_TRUE(table.isString(0, 2)); // not a number, though empty
    EXPECT_TRUE(table.isNumber(0, 3));
    EXPECT_TRUE(table.isString(0, 1));
    EXPECT_FALSE(table.isNumber(0, 1));
    EXPECT_EQ(table.getNumber(2, 3, 0.0f), -2.0f);
    EXPECT_STREQ(table.getString(2, 1, "x"), "step");
}

TEST(DataTable, EmptyCellsAndIndicesOutsideGiveTheDefault)
{
    const TableBlock block = movesTable();
    const DataTable& table = block.table();
    // An empty cell counts as a string, yet asking it for a number gives the default and is not
    // fatal, unlike a cell that holds text.
    EXPECT_EQ(table.getNumber(0, 2, 7.0f), 7.0f);
    EXPECT_STREQ(table.getString(0, 2, "x"), "x");
    EXPECT_STREQ(table.getString(0, 2), "");
    EXPECT_STREQ(table.getString(-1, 0, "d"), "d");
    EXPECT_STREQ(table.getString(4, 0, "d"), "d"); // one past the last row
    EXPECT_EQ(table.getNumber(0, 5, 9.0f), 9.0f);  // one past the last column
    EXPECT_TRUE(table.isEmpty(0, 5));
    EXPECT_FALSE(table.isNumber(-1, 3));
}

TEST(DataTable, FindsRowsAndColumnsByExactText)
{
    const TableBlock block = movesTable();
    const DataTable& table = block.table();
    EXPECT_EQ(table.findColumn("speed"), 4);
    EXPECT_EQ(table.findColumn("Speed"), -1);
    EXPECT_EQ(table.findRow("walk"), 2);
    EXPECT_EQ(table.findRow("Walk"), 1);
    EXPECT_EQ(table.findRow("WALK"), -1);
    // An empty or null name matches no row, not even row 3, whose name cell holds a number.
    EXPECT_EQ(table.findRow(""), -1);
    EXPECT_EQ(table.findRow(nullptr), -1);
}

TEST(DataTable, CheckRefusesTablesThatLeaveTheirResource)
{
    TableBlock block = movesTable();
    EXPECT_NE(checkDataTable(&block.table(), block.size - 4), nullptr); // last text cut
    EXPECT_NE(checkDataTable(&block.table(), 16), nullptr);
    // With five columns this many cells can't be counted in 32 bits, so a wrapped product must not
    // make the table look small enough.
    block.raw()[2] = 0x7FFFFFFF; // row count
    EXPECT_NE(checkDataTable(&block.table(), block.size), nullptr);
    // A fresh table for each kind of damage, so that one refusal can't hide behind another.
    TableBlock noColumns = movesTable();
    noColumns.raw()[0] = 0; // four rows, but no column to name them
    EXPECT_NE(checkDataTable(&noColumns.table(), noColumns.size), nullptr);
    TableBlock far = movesTable();
    far.raw()[1] = 0x40000000; // column names far away
    EXPECT_NE(checkDataTable(&far.table(), far.size), nullptr);
}

TEST(DataTableDeathTest, WrongKindOfCellIsFatal)
{
    const TableBlock block = movesTable();
    const DataTable& table = block.table();
    // The call runs in a child process that must exit with code 3 and print a matching message.
    // The message names the row by its text in column 0 and the column by its heading, hence
    // walk/speed for 2/4.
    EXPECT_EXIT(table.getNumber(2, 4, 0.0f), testing::ExitedWithCode(3),
                "expecting number for walk/speed \\(2/4\\)\ngot 'abc'");
    EXPECT_EXIT(table.getString(1, 4, ""), testing::ExitedWithCode(3),
                "expecting string for Walk/speed \\(1/4\\)\ngot 2");
    // A row named by a number gets an empty name rather than a second report.
    EXPECT_EXIT(table.getString(3, 4, ""), testing::ExitedWithCode(3),
                "expecting string for /speed \\(3/4\\)\ngot 3");
}

} // namespace
