// Designers' spreadsheets as 'tabl' resources: a grid of cells, each empty, a number or a text,
// with named columns and rows named by their first cell, used in place from the loaded file.
// Accessors end the program with a precise message when a cell does not hold the kind the code
// expects. Tables are found with ResourceManager::find (name, 'tabl', no group).
#pragma once

#include "core/ResourceType.h"
#include "core/Types.h"

constexpr ResourceTag kDataTableTag = makeResourceTag("tabl");

// A cell tells its kind by its two top bits: 0 is empty; bit 31 unlike bit 30 a number, whose float
// is the cell shifted left by one (the lowest mantissa bit is not stored); bit 31 like bit 30 a
// self-relative reference from the cell to a zero-terminated text.
using DataTableCell = u32;

DataTableCell encodeDataTableNumber(f32 value);
f32 decodeDataTableNumber(DataTableCell cell);
bool isDataTableNumber(DataTableCell cell);

struct DataTable {
    s32 columnCount;
    RelPtr<const RelPtr<const char>> columnNames; // columnCount references to names
    s32 rowCount;
    u32 unused12;
    RelPtr<const DataTableCell> cells; // rowCount x columnCount, row after row

    // Indices outside the grid, negative or past the counts, read as an empty cell.
    bool isEmpty(int row, int column) const;
    bool isNumber(int row, int column) const;
    bool isString(int row, int column) const; // not a number: also true of an empty cell

    int findColumn(const char* name) const; // first column of that name (case-sensitive), -1 when none
    int findRow(const char* name) const;    // first row whose column 0 is the text, -1 when none

    // The default outside the grid or for an empty cell; a number cell is fatal.
    const char* getString(int row, int column, const char* fallback = "") const;
    // The default outside the grid or for an empty cell; a text cell is fatal.
    f32 getNumber(int row, int column, f32 fallback) const;

private:
    const DataTableCell* cellAt(int row, int column) const; // null outside the grid
    const char* columnName(int column) const;
    const char* rowName(int row) const;
};
static_assert(sizeof(DataTable) == 20);

// Checks a table resource of size bytes: counts, the column names, the cells and every text lie in
// the resource. Null when it does, else what is wrong.
const char* checkDataTable(const void* data, u32 size);
