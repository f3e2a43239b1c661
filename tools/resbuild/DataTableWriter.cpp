/*
 * Builds a table image in one pass: the header, an array of column name references, a row-major
 * array of 4-byte cells, then the strings. Both arrays are reserved at full size first, so strings
 * can be appended while their cells are filled in.
 */
#include "tools/resbuild/DataTableWriter.h"

#include "core/DataTable.h"

namespace resbuild {

ResourceData writeDataTable(const std::vector<std::string>& columns,
                            const std::vector<std::vector<TableCell>>& rows)
{
    const u32 columnCount = u32(columns.size());
    const u32 rowCount = u32(rows.size());
    ResourceData data;
    data.appendZeros(sizeof(DataTable));
    data.setU32(offsetof(DataTable, columnCount), columnCount);
    data.setU32(offsetof(DataTable, rowCount), rowCount);

    const u32 names = data.appendZeros(columnCount * 4);
    data.setRelative(offsetof(DataTable, columnNames), names);
    const u32 cells = data.appendZeros(rowCount * columnCount * 4);
    data.setRelative(offsetof(DataTable, cells), cells);

    for (u32 column = 0; column < columnCount; ++column)
        data.setRelative(names + column * 4, data.appendString(columns[column].c_str()));
    for (u32 row = 0; row < rowCount; ++row) {
        for (u32 column = 0; column < columnCount && column < rows[row].size(); ++column) {
            const TableCell& cell = rows[row][column];
            // With 3 columns, row 1 and column 2 give cell 5, 20 bytes into the array. Empty and
            // missing cells keep the zero they were reserved with.
            const u32 at = cells + (row * columnCount + column) * 4;
            if (cell.kind == TableCell::NUMBER)
                data.setU32(at, encodeDataTableNumber(cell.value));
            else if (cell.kind == TableCell::TEXT)
                data.setRelative(at, data.appendString(cell.string.c_str()));
        }
    }
    // The strings may end at any byte, so the image is padded to a multiple of 4.
    data.alignTo(4);
    return data;
}

} // namespace resbuild
