// layercheck ROOT [TABLE]: checks the include direction of the source tree at ROOT against the
// table of layers (ROOT/tools/layercheck/layers.txt when none is given). Prints one line per fault
// and ends with status 1 when there is any, 2 when the table cannot be read.
#include "tools/layercheck/LayerCheck.h"

#include <cstdio>
#include <fstream>
#include <sstream>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: layercheck ROOT [TABLE]\n");
        return 2;
    }
    const std::string root = argv[1];
    const std::string tablePath = argc == 3 ? argv[2] : root + "/tools/layercheck/layers.txt";
    std::ifstream in(tablePath);
    if (!in) {
        std::fprintf(stderr, "layercheck: cannot read the table %s\n", tablePath.c_str());
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    layercheck::LayerTable table;
    std::string error;
    if (!layercheck::parseLayerTable(text.str(), table, error)) {
        std::fprintf(stderr, "layercheck: %s: %s\n", tablePath.c_str(), error.c_str());
        return 2;
    }
    const std::vector<layercheck::Finding> findings = layercheck::checkTree(root, table);
    for (const layercheck::Finding& finding : findings)
        std::printf("%s\n", layercheck::formatFinding(finding).c_str());
    if (!findings.empty()) {
        std::printf("layercheck: %zu fault(s) against the layers of %s\n", findings.size(),
                    tablePath.c_str());
        return 1;
    }
    return 0;
}
