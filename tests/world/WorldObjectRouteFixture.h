// The fixture of the sliding-block and jump-magnet tests: the effect objects' cells and effects,
// objects made from a definition node's property block (numbers as floats, other values as
// text) with a placement matrix, and marker routes registered with the marker manager.
#pragma once

#include "EffectObjectFixture.h"
#include "gameobject/GameObjTempl.h"
#include "gameobject/GameObjectFactory.h"
#include "tools/resbuild/AttributeBlockWriter.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace routetest {

using Properties = std::vector<std::pair<std::string, std::string>>;

class RouteObjectTest : public effecttest::EffectObjectTest {
protected:
    ~RouteObjectTest() override
    {
        GameObjectManager::instance().destroyAll();
        groups.clear();
        markers.clear();
        MarkerManager::instance().reset();
    }

    // An object of the type made by create from a definition node with these properties, at the
    // place in cell 0; the definition's matrix has the rotation and position, its axis rows
    // scaled by size. In the manager's care.
    template <typename T>
    T* made(fw::GameObjectBase* (*create)(const fw::GameObjectInitData*), s32 typeId,
            const Properties& properties, const Vec3& at, const Quat& turn = kQuatIdentity,
            const Vec3& size = {1.0f, 1.0f, 1.0f})
    {
        resbuild::AttributeBlockWriter writer;
        for (const auto& [name, value] : properties) {
            char* end = nullptr;
            const f32 number = std::strtof(value.c_str(), &end);
            if (end && *end == '\0' && !value.empty())
                writer.addFloat(name, number);
            else
                writer.addText(name, value);
        }
        auto& definition = definitions.emplace_back(std::make_unique<Definition>());
        definition->block = writer.build();
        mat44FromQuatTranslation(definition->matrix, at, turn);
        for (int axis = 0; axis < 3; ++axis)
            for (int c = 0; c < 3; ++c)
                definition->matrix.m[axis][c] *= size[axis];
        definition->node.attributeBlock = definition->block.data();
        definition->node.attributeBlockSize = u32(definition->block.size());
        definition->node.worldMatrix = &definition->matrix;
        fw::GameObjectInitData record;
        record.typeId = typeId;
        record.position = at;
        record.orientation = turn;
        record.cell = cell(0);
        record.definition = &definition->node;
        auto* object = static_cast<T*>(create(&record));
        GameObjectManager::instance().adopt(object);
        return object;
    }

    Marker* marker(s32 id, const Vec3& at)
    {
        auto& made = markers.emplace_back(std::make_unique<Marker>());
        made->init(false, "route", id, at, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, nullptr);
        return made.get();
    }
    // A route of these marker ids (they need not exist).
    MarkerGroup* route(const char* name, std::vector<s32> ids)
    {
        auto& made = groups.emplace_back(std::make_unique<MarkerGroup>());
        made->name = name;
        made->ids = std::move(ids);
        MarkerManager::instance().registerGroup(made.get());
        return made.get();
    }

    struct Definition {
        std::vector<u8> block;
        Matrix44 matrix{};
        ObjectDefinitionNode node;
    };
    std::vector<std::unique_ptr<Definition>> definitions;
    std::vector<std::unique_ptr<Marker>> markers;
    std::vector<std::unique_ptr<MarkerGroup>> groups;
};

} // namespace routetest
