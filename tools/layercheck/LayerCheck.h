// The include-direction check: reads the table of layers (tools/layercheck/layers.txt) and every
// quoted include of the source files under the checked folders, and names each file that includes
// a file of a higher layer, or that lies in no layer at all.
#pragma once

#include <string>
#include <vector>

namespace layercheck {

struct LayerTable {
    struct Folder {
        std::string path; // relative to the source root, without a trailing "/"
        int layer;        // 0 for the lowest line of the table
    };
    std::vector<Folder> folders;
    std::vector<std::string> unchecked; // top-level folders left out of the check

    // The layer of a path relative to the root: that of the longest folder it lies in, -1 for none.
    int layerOf(const std::string& path) const;
    bool isUnchecked(const std::string& topFolder) const;
};

// Reads a table: one line per layer, lowest first, folders separated by commas or spaces; "#"
// starts a comment; a line "unchecked: a, b" names top-level folders outside the check. False with
// a message in `error` for an unreadable table or a folder named twice.
bool parseLayerTable(const std::string& text, LayerTable& table, std::string& error);

// One fault, as "file:line: text", the file relative to the root.
struct Finding {
    std::string file;
    int line; // 0 for a fault of the whole file
    std::string text;
};

// Checks every C and C++ file under the root's top-level folders, apart from hidden and unchecked
// ones; the findings in path order, empty for a tree that keeps the direction.
std::vector<Finding> checkTree(const std::string& root, const LayerTable& table);

std::string formatFinding(const Finding& finding);

} // namespace layercheck
