// Writes 'tabl' resources: named columns and rows of cells, each empty, a number or a text.
#pragma once

#include "tools/resbuild/ResourceFileWriter.h"

#include <string>
#include <vector>

namespace resbuild {

struct TableCell {
    enum Kind { EMPTY, NUMBER, TEXT };

    static TableCell empty() { return {EMPTY, 0.0f, {}}; }
    static TableCell number(f32 value) { return {NUMBER, value, {}}; }
    static TableCell text(std::string value) { return {TEXT, 0.0f, std::move(value)}; }

    Kind kind;
    f32 value;
    std::string string;
};

// Rows shorter than the column list are filled with empty cells; longer ones are cut. Column 0 of
// each row is its name.
ResourceData writeDataTable(const std::vector<std::string>& columns,
                            const std::vector<std::vector<TableCell>>& rows);

} // namespace resbuild
