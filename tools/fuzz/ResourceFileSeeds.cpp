// Writes the seed corpus of the resource file fuzz target into the folder it is given: small files
// from resbuild with every part of the format in use.
#include "core/DataTable.h"
#include "tools/resbuild/DataTableWriter.h"
#include "tools/resbuild/ResourceFileWriter.h"

#include <cstdio>
#include <string>

using namespace resbuild;

namespace {

bool save(const std::string& folder, const char* name, const ResourceFileWriter& writer)
{
    std::string error;
    if (writer.write(folder + "/" + name, &error))
        return true;
    std::fprintf(stderr, "ResourceFile_seeds: %s\n", error.c_str());
    return false;
}

ResourceData words(u32 count, u32 seed)
{
    ResourceData data;
    for (u32 i = 0; i < count; ++i)
        data.appendU32(seed * 2654435761u + i);
    return data;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: ResourceFile_seeds FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    const ResourceTag test = makeResourceTag("test");
    bool ok = true;

    ResourceFileWriter linked;
    linked.addType(test, 1, 16);
    ResourceData gate = words(4, 1);
    const int gateIndex = linked.add("Gate", test, gate);
    ResourceData tower = words(6, 2);
    tower.setPointerTo(0, gateIndex, 8);
    tower.setPointer(4, 12);
    tower.setRelative(8, tower.appendString("flag"), true);
    linked.add("tower", test, tower);
    linked.addMissing("moat", test);
    linked.addUnnamed(test, words(2, 3));
    ok &= save(folder, "linked.res", linked);

    ResourceFileWriter tables;
    tables.add("tables/moves", kDataTableTag,
               writeDataTable({"name", "speed", "anim"}, {{TableCell::text("walk"), TableCell::number(1.5f),
                                                            TableCell::text("step")},
                                                           {TableCell::text("run"), TableCell::empty(),
                                                            TableCell::number(-2.0f)}}));
    tables.add("tables/empty", kDataTableTag, writeDataTable({"name"}, {}));
    ok &= save(folder, "tables.res", tables);

    ResourceFileWriter many;
    for (u32 i = 0; i < 12; ++i) {
        many.addType(makeResourceTag("ty00") + (i << 24), 1, 4u << (i % 4));
        many.add(("r" + std::to_string(i)).c_str(), makeResourceTag("ty00") + (i << 24), words(i + 1, i));
    }
    ok &= save(folder, "many.res", many);

    ResourceFileWriter streamed;
    streamed.add("music", makeResourceTag("musc"), words(3, 9));
    streamed.setStreamData(std::vector<u8>(100, 0x55));
    ok &= save(folder, "streamed.res", streamed);

    ResourceFileWriter empty;
    ok &= save(folder, "empty.res", empty);
    return ok ? 0 : 1;
}
