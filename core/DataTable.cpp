/*
 * Reads a grid of tagged 32-bit cells straight from the bytes of a loaded resource, without
 * copying or converting them. checkDataTable runs from the load hook and tests counts, arrays and
 * texts; the accessors rely on that and check only the indices they are given. Lookups turn a row
 * and column into a cell pointer or null through cellAt, then branch on the cell's two top bits.
 * findRow and findColumn yield the indices that getString and getNumber take.
 */
#include "core/DataTable.h"

#include "core/Log.h"
#include "core/NameTable.h"
#include "core/ResourceFile.h"

#include <cstring>

namespace {

bool isText(DataTableCell cell)
{
    return cell != 0 && !isDataTableNumber(cell);
}

// Takes the cell's address, not its value: the reference counts from where the cell lies, so a
// copied cell would lead elsewhere.
const char* cellText(const DataTableCell* cell)
{
    return reinterpret_cast<const RelPtr<const char>*>(cell)->get();
}

// Tables are read in place with no further checks, so each one is checked as its file loads.
CheckedResourceLoadHook dataTableLoadHook(kDataTableTag, "data table", checkDataTable);

} // namespace

DataTableCell encodeDataTableNumber(f32 value)
{
    u32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    // The float's sign lands in bit 30 and its complement in bit 31, so the two always differ.
    // 1.0f (0x3F800000) becomes 0x9FC00000, and 0.0f becomes 0x80000000, which keeps a stored zero
    // apart from an empty cell.
    return (bits >> 1) | (~bits & 0x80000000u);
}

f32 decodeDataTableNumber(DataTableCell cell)
{
    // The shift drops the marker bit and moves the sign back to bit 31: 0x9FC00000 gives
    // 0x3F800000, which is 1.0f.
    const u32 bits = cell << 1;
    f32 value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool isDataTableNumber(DataTableCell cell)
{
    return ((cell >> 31) ^ (cell >> 30)) & 1;
}

const DataTableCell* DataTable::cellAt(int row, int column) const
{
    if (row < 0 || column < 0 || row >= rowCount || column >= columnCount)
        return nullptr;
    // Widened before multiplying, so a large row times columnCount cannot overflow an int. With 3
    // columns, row 2 column 1 is cell 7.
    return cells.get() + (s64(row) * columnCount + column);
}

bool DataTable::isEmpty(int row, int column) const
{
    const DataTableCell* cell = cellAt(row, column);
    return !cell || *cell == 0;
}

bool DataTable::isNumber(int row, int column) const
{
    const DataTableCell* cell = cellAt(row, column);
    return cell && isDataTableNumber(*cell);
}

bool DataTable::isString(int row, int column) const
{
    return !isNumber(row, column);
}

const char* DataTable::columnName(int column) const
{
    return column >= 0 && column < columnCount ? columnNames.get()[column].get() : "";
}

// Only a text cell names its row: a number in column 0 must not send the messages below into a
// second fatal report about the name itself.
const char* DataTable::rowName(int row) const
{
    const DataTableCell* cell = cellAt(row, 0);
    return cell && isText(*cell) ? cellText(cell) : "";
}

int DataTable::findColumn(const char* name) const
{
    if (!name)
        return -1;
    for (int column = 0; column < columnCount; ++column) {
        if (std::strcmp(columnNames.get()[column].get(), name) == 0)
            return column;
    }
    return -1;
}

int DataTable::findRow(const char* name) const
{
    // An empty name finds nothing, even where a row's first cell is an empty text.
    if (!name || !*name)
        return -1;
    for (int row = 0; row < rowCount; ++row) {
        const DataTableCell* cell = cellAt(row, 0);
        // The kind is tested before the text is followed, as the bits of a number are no
        // reference.
        if (cell && isText(*cell) && std::strcmp(cellText(cell), name) == 0)
            return row;
    }
    return -1;
}

const char* DataTable::getString(int row, int column, const char* fallback) const
{
    const DataTableCell* cell = cellAt(row, column);
    // A null fallback becomes an empty text here, so callers may pass null.
    if (!cell || *cell == 0)
        return fallback ? fallback : "";
    if (isDataTableNumber(*cell))
        fatalError("expecting string for %s/%s (%d/%d)\ngot %g\n", rowName(row), columnName(column), row,
                   column, double(decodeDataTableNumber(*cell)));
    return cellText(cell);
}

f32 DataTable::getNumber(int row, int column, f32 fallback) const
{
    const DataTableCell* cell = cellAt(row, column);
    if (!cell || *cell == 0)
        return fallback;
    if (!isDataTableNumber(*cell))
        fatalError("expecting number for %s/%s (%d/%d)\ngot '%s'\n", rowName(row), columnName(column), row,
                   column, cellText(cell));
    return decodeDataTableNumber(*cell);
}

const char* checkDataTable(const void* data, u32 size)
{
    const auto* begin = static_cast<const u8*>(data);
    const u8* end = begin + size;
    // Tested before the header is read through a DataTable pointer below.
    if (reinterpret_cast<std::uintptr_t>(data) % 4 != 0)
        return "the table is not aligned to 4 bytes";
    if (size < sizeof(DataTable))
        return "the table is smaller than its header";
    const auto& table = *static_cast<const DataTable*>(data);
    if (table.columnCount < 0 || table.rowCount < 0)
        return "a negative row or column count";
    // Column 0 names each row, so rows need a column; this also bounds the rows by the size.
    if (table.rowCount > 0 && table.columnCount == 0)
        return "rows without columns";
    auto arrayFits = [&](const void* first, u64 bytes) {
        const auto* p = static_cast<const u8*>(first);
        // Compares with the bytes left after p instead of adding to p, so a huge size cannot wrap.
        // In a table of 100 bytes, an array at offset 60 has 40 bytes left, room for 10 cells.
        return p >= begin && p <= end && u64(end - p) >= bytes && (p - begin) % 4 == 0;
    };
    const RelPtr<const char>* names = table.columnNames.get();
    if (table.columnCount > 0 && !arrayFits(names, u64(table.columnCount) * 4))
        return "the column names lie outside the table";
    for (int column = 0; column < table.columnCount; ++column) {
        if (!textWithin(names[column].get(), begin, end))
            return "a column name lies outside the table or is not terminated";
    }
    // Both counts are known not to be negative here, so the product, even times 4, fits in 64
    // bits.
    const u64 cellCount = u64(table.rowCount) * u64(table.columnCount);
    const DataTableCell* cells = table.cells.get();
    if (cellCount > 0 && !arrayFits(cells, cellCount * 4))
        return "the cells lie outside the table";
    for (u64 i = 0; i < cellCount; ++i) {
        if (isText(cells[i]) && !textWithin(cellText(&cells[i]), begin, end))
            return "a text cell lies outside the table or is not terminated";
    }
    return nullptr;
}
