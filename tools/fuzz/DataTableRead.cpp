/*
 * Reads each cell of a table through the getter its type check selects, then tries row and column
 * lookups by name.
 */
#include "core/DataTable.h"
#include "tools/fuzz/ResourceTypeTargets.h"

void readDataTable(const DataTable& table)
{
    for (int row = 0; row < table.rowCount; ++row) {
        for (int column = 0; column < table.columnCount; ++column) {
            if (table.isNumber(row, column))
                (void)table.getNumber(row, column, 0.0f);
            else
                (void)table.getString(row, column, "");
        }
        // Lookups stop after eight rows, which bounds the findRow calls however large rowCount is.
        if (row < 8 && !table.isNumber(row, 0))
            (void)table.findRow(table.getString(row, 0, ""));
    }
    (void)table.findColumn("name");
}
