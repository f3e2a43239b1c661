// A 'node' resource for the benchmarks: written from a description, copied into an aligned block
// of its own and put through the load check, as a loaded file's would be.
#pragma once

#include "core/Memory.h"
#include "scene/NodeGraphResource.h"
#include "tools/resbuild/NodeGraphWriter.h"

#include <cstdio>
#include <cstring>
#include <string>

struct GraphResourceBlock {
    explicit GraphResourceBlock(const resbuild::NodeGraphDescription& description)
    {
        resbuild::ResourceData data;
        std::string error;
        if (!resbuild::writeNodeGraph(description, data, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return;
        }
        size = data.size();
        block = static_cast<u8*>(memAllocAligned(kNodeGraphAlignment, size));
        std::memcpy(block, data.bytes().data(), size);
        if (const char* reason = checkNodeGraphResource(block, size)) {
            std::fprintf(stderr, "%s\n", reason);
            return;
        }
        ready = true;
    }
    ~GraphResourceBlock() { memFreeAligned(block); }
    GraphResourceBlock(const GraphResourceBlock&) = delete;
    GraphResourceBlock& operator=(const GraphResourceBlock&) = delete;

    NodeGraphResource* resource() const { return reinterpret_cast<NodeGraphResource*>(block); }

    u8* block = nullptr;
    u32 size = 0;
    bool ready = false; // written and checked
};
