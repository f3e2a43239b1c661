// The property set of a placed object: building it from a definition node's attribute block and a
// template, reading it, and the copy-on-write setters.
#include "gameobject/ZUvoGameObject.h"

#include "core/ResourceImage.h"
#include "gameobject/GameObjTempl.h"
#include "core/ObjectAttributeBlock.h"
#include "gameobject/Props.h"

#include <cmath>
#include <string>

namespace zuvo {

void ZUvoGameObject::releaseProps()
{
    if (propsOwned)
        delete props;
    props = nullptr;
    propsOwned = 0;
    for (ZUvoGameObjectGenProps* parent : ownedParents)
        delete parent;
    ownedParents.clear();
}

void ZUvoGameObject::installProps(ZUvoGameObjectGenProps* set)
{
    // An owned set that becomes the parent of the new one lives as long as the object.
    if (propsOwned && props)
        ownedParents.push_back(props);
    props = set;
    propsOwned = 1;
}

ZUvoGameObjectGenProps& ZUvoGameObject::writableProps()
{
    // A set built from a script table (a named set, a template's copy) cannot take new values in
    // place: a new empty set of the object's own takes them and falls back to it.
    if (!props || !props->noTable) {
        auto* child = new ZUvoGameObjectGenProps;
        child->initFromTable(nullptr, props, false, false);
        installProps(child);
    }
    return *props;
}

const char* ZUvoGameObject::getPropString(const char* name, const char* defaultValue) const
{
    const char* value = defaultValue;
    if (props)
        props->getString(name, value, defaultValue);
    return value;
}

f32 ZUvoGameObject::getPropFloat(const char* name, f32 defaultValue) const
{
    f32 value = defaultValue;
    if (props)
        props->getFloat(name, value, defaultValue);
    return value;
}

f32 ZUvoGameObject::getFinitePropFloat(const char* name, f32 defaultValue) const
{
    const f32 value = getPropFloat(name, defaultValue);
    return std::isfinite(value) ? value : defaultValue;
}

bool ZUvoGameObject::getPropBool(const char* name, bool defaultValue) const
{
    bool value = defaultValue;
    if (props)
        props->getBool(name, value, defaultValue);
    return value;
}

void ZUvoGameObject::setPropString(const char* name, const char* text, int length)
{
    writableProps().setString(name, text, length);
}

void ZUvoGameObject::setPropFloat(const char* name, f32 value)
{
    writableProps().setFloat(name, value);
}

void ZUvoGameObject::setPropBool(const char* name, bool value)
{
    writableProps().setBool(name, value);
}

bool ZUvoGameObject::buildProperties(const ObjectDefinitionNode* definition, const char* setName,
                                     GameObjTempl* templ)
{
    releaseProps();
    // Without a set name no named set can match.
    if (setName)
        if (ZUvoGameObjectGenProps* named = ZUvoGameObjectGenProps::findGoProps(setName))
            props = named;

    if (definition) {
        const ObjectAttributeBlock block(definition->attributeBlock, definition->attributeBlockSize);
        char reason[160];
        if (block.check(reason, int(sizeof reason)))
            failResourceLoad(definition->name ? definition->name : "", "object attribute block: %s", reason);
        const int count = block.count();
        for (int i = 0; i < count; ++i) {
            const ObjectAttribute attribute = block.at(i);
            if (attribute.type > kAttributeText)
                continue;
            ObjectAttribute first;
            block.findFirst(attribute.name, attribute.type, first);
            const std::string name(first.name);
            switch (first.type) {
            case kAttributeBool:
                setPropBool(name.c_str(), first.boolValue);
                break;
            case kAttributeFloat:
                setPropFloat(name.c_str(), first.floatValue);
                break;
            default: {
                const std::string text(first.text);
                setPropString(name.c_str(), text.c_str(), int(text.size()));
                break;
            }
            }
        }
    }

    if (templ && props)
        installProps(ZUvoGameObjectGenProps::copy(templ->props, props));
    return true;
}

} // namespace zuvo
