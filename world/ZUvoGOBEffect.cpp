/*
 * Plays named effects for game objects in two ways. A level-placed object starts its effect while
 * it is constructed and winds it down in its destructor. An appearance works by id instead:
 * registerEffect gives a name its id, addEffect resolves the id to a resource, and activate plays
 * that resource with the appearance as graph owner, which then supplies the transform and the
 * cells. The name tables and the one failure text are static, so appearances share them. An id has
 * to be registered and then added before activate accepts it.
 */
#include "world/ZUvoGOBEffect.h"

#include "core/Quat.h"
#include "core/RTTI.h"
#include "core/ResourceManager.h"
#include "core/String.h"
#include "gameobject/GameObjectFactory.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/ObjectMessage.h"
#include "gameobject/Props.h"
#include "scene/Node.h"
#include "scene/NodeGraph.h"
#include "scene/NodeGraphInstance.h"
#include "scene/NodeGraphResource.h"
#include "scene/SceneContext.h"
#include "scene/nodes/TransformNode.h"

#include <cstring>
#include <string>

namespace {

// ZUvoEffectAppearance is not in registerAll's list of class records, so this array is what builds
// its record, during static initialisation.
[[maybe_unused]] const fw::RTTI* const registered[] = {
    &ZUvoGOBEffect::classRecord(),
    &ZUvoEffectAppearance::classRecord(),
};

CellIdList cellListOfCell(const zym::Cell* cell)
{
    const SceneContext* context = sceneContext();
    return cellListOf(context ? context->getCellId(cell) : kNoCellId);
}

// The process-wide tables of effect names.
struct EffectTables {
    // The two maps mirror each other: registerEffect writes both and clearEffectTables empties
    // both.
    std::map<s32, std::string> names;
    std::map<std::string, s32> ids;
};

EffectTables& effectTables()
{
    // Built on first use, so other static initialisers can register names whatever order the units
    // start in.
    static EffectTables tables;
    return tables;
}

} // namespace

ZUvoGOBEffect::ZUvoGOBEffect(const ZUvoGameObjectInit& init) : ZUvoGameObject(init)
{
    const ObjectDefinitionNode* definition = init.data.definition;
    // Filled before the effect starts, because the play call below is handed this member's
    // address.
    placement = definition && definition->worldMatrix ? *definition->worldMatrix : identityMatrix();
    const char* name = nullptr;
    if (props && props->getString("effectName", name, nullptr) && name && init.data.cell) {
        playEffectByName(name, effect, cellListOfCell(init.data.cell), 0, nullptr, &placement,
                         effectScheduler(), SCHED_FX);
        effect.setMatrix(placement);
    }
    active = !effect.isNull();
}

ZUvoGOBEffect::~ZUvoGOBEffect()
{
    // The instance is reached through the handle, so the unload request has to come before the
    // release.
    if (NodeGraphInstance* instance = effect.getInstance())
        instance->requestUnload(false);
    effect.release();
}

fw::GameObjectBase* ZUvoGOBEffect::create(const fw::GameObjectInitData* record)
{
    if (!record)
        return nullptr;
    return new ZUvoGOBEffect(ZUvoGameObjectInit(*record, nullptr));
}

bool ZUvoGOBEffect::handleMessage(const ObjectMessage& message)
{
    if (message.id != kMessageRemove)
        return ZUvoGameObject::handleMessage(message);
    GameObjectManager::instance().deleteObject(this);
    return true;
}

const fw::RTTI& ZUvoGOBEffect::classRecord()
{
    // The parent is given by name, not by pointer, so this record can be built before its
    // parent's.
    static const fw::RTTI record("ZUvoGOBEffect", "zuvo::ZUvoGameObject");
    return record;
}

ZUvoEffectAppearance::ZUvoEffectAppearance(zuvo::ZUvoGameObject* owner) : ZUvoAppearance(owner) {}

ZUvoEffectAppearance::~ZUvoEffectAppearance()
{
    if (NodeGraphInstance* instance = effect.getInstance())
        instance->requestUnload(false);
    effect.release();
    handles.clear();
}

namespace {

FixedString<256>& diagnostic()
{
    // One buffer serves both classes of failure, lookups and loads. A success does not clear it,
    // so the text may belong to an earlier call.
    static FixedString<256> text;
    return text;
}

} // namespace

const char* ZUvoEffectAppearance::lastDiagnostic()
{
    return diagnostic().c_str();
}

bool ZUvoEffectAppearance::addEffect(s32 id)
{
    NodeGraphResource* resource = getEffectResource(id);
    if (!resource)
        return false;
    // Keeping the resource here spares activate a second search. Adding an id again replaces its
    // entry.
    effects[id] = resource;
    return true;
}

NodeGraphResource* ZUvoEffectAppearance::getEffectResource(s32 id) const
{
    const char* name = lookupEffectName(id);
    if (!name)
        return nullptr;
    // Room for a name with its terminator (40) plus 128 for the two folders and slashes. A
    // registered "spark" becomes "fx/appearance/spark".
    FixedString<kEffectNameCapacity + 2 * 64> path;
    path.format("%s/%s/%s", pathFirst, pathSecond, name);
    auto* resource = static_cast<NodeGraphResource*>(ResourceManager::find(path.c_str(), kNodeGraphTag));
    if (!resource)
        diagnostic().format("Fatal error: ZUvoEffectAppearance Effect (%s) res file not found.", name);
    return resource;
}

bool ZUvoEffectAppearance::activate(s32 id)
{
    // The running effect is stopped before the id is checked, so an unknown id also ends what was
    // playing.
    if (NodeGraphInstance* instance = effect.getInstance()) {
        instance->requestUnload(false);
        effect.release();
    }
    values.clear();
    if (id == kNone) {
        activeId = kNone;
        return true;
    }
    const auto found = effects.find(id);
    if (found == effects.end()) {
        diagnostic().format("Trying to activate an unknown effect (%d)", id);
        return false;
    }
    activating = true;
    activeId = id;
    effect.play(found->second, nullptr, cellListOfCell(owner ? owner->getCell() : nullptr),
                EffectHandle::kUnloadWhenOwnerLost, this, nullptr, effectScheduler(), SCHED_FX);
    activating = false;
    return true;
}

void ZUvoEffectAppearance::setTarget(ZUvoEffectAppearance* appearance)
{
    target = appearance;
    // Relinked after the new target is stored, so getWorldMatrix and getCells already answer with
    // it.
    if (NodeGraphInstance* instance = effect.getInstance())
        instance->linkOwner(this);
}

void ZUvoEffectAppearance::clearTarget()
{
    setTarget(nullptr);
}

void ZUvoEffectAppearance::getTransform(Matrix44& out) const
{
    // A target with a target of its own defers again, so a chain has to end in an appearance
    // without one.
    if (target) {
        target->getTransform(out);
        return;
    }
    out = identityMatrix();
    if (!owner)
        return;
    Vec3 position;
    owner->getPosition(position);
    mat44FromQuatTranslation(out, position, owner->getOrientation());
}

void ZUvoEffectAppearance::getCells(CellIdList& cells) const
{
    // Unlike getTransform, this looks at the direct target's owner and no further down the chain.
    const zym::Cell* cell = target && target->owner ? target->owner->getCell()
                            : owner                 ? owner->getCell()
                                                    : nullptr;
    cells = cellListOfCell(cell);
}

void ZUvoEffectAppearance::update()
{
    if (!target || !owner)
        return;
    // The cell is taken over before the position, and is left alone when the target has no owner.
    if (target->owner)
        owner->setCell(target->owner->getCell());
    Matrix44 result;
    getTransform(result);
    if (NodeGraphInstance* instance = effect.getInstance()) {
        TransformNode* attached = nullptr;
        // The first transform node whose definition has nameLookup set is the attach node, and the
        // search stops there.
        for (u32 i = 0; i < instance->nodeCount() && !attached; ++i)
            if (TransformNode* transform = instance->node(i) ? instance->node(i)->asTransform() : nullptr)
                if (transform->transformDefinition().nameLookup)
                    attached = transform;
        Node* bottom = instance->findNodeByName("bottomCenterLocator");
        TransformNode* bottomTransform = bottom ? bottom->asTransform() : nullptr;
        // The locators build on the target's transform in turn. With pure translations, a target
        // at (5, 0, 0), an attach node at (0, 0, 1) and a bottom locator at (0, 0, -2) put the
        // owner at (5, 0, -1).
        if (attached)
            mat44Multiply(result, attached->group.worldMatrix, result);
        if (bottomTransform)
            mat44Multiply(result, bottomTransform->group.worldMatrix, result);
    }
    Quat orientation;
    quatFromMatrix(orientation, result);
    owner->setOrientation(orientation);
    owner->setPosition(result.row(3));
}

s32 ZUvoEffectAppearance::registerEffect(const char* name)
{
    EffectTables& tables = effectTables();
    // Names are cut to 39 characters here and in lookupEffectId alike, so two names that agree
    // that far share one id.
    const std::string key(name ? name : "", 0, kEffectNameCapacity - 1);
    const auto found = tables.ids.find(key);
    if (found != tables.ids.end())
        return found->second;
    // One past the highest id in use: the first name gets 0, and after 0, 1 and 2 comes 3.
    const s32 id = tables.names.empty() ? 0 : tables.names.rbegin()->first + 1;
    tables.ids[key] = id;
    tables.names[id] = key;
    return id;
}

s32 ZUvoEffectAppearance::lookupEffectId(const char* name)
{
    const EffectTables& tables = effectTables();
    const auto found = tables.ids.find(std::string(name ? name : "", 0, kEffectNameCapacity - 1));
    if (found == tables.ids.end()) {
        diagnostic().format("Effect Name (%s) lookup failed.", name ? name : "");
        return kNone;
    }
    return found->second;
}

const char* ZUvoEffectAppearance::lookupEffectName(s32 id)
{
    const EffectTables& tables = effectTables();
    const auto found = tables.names.find(id);
    if (found == tables.names.end()) {
        diagnostic().format("EffectID (%d) lookup failed.", id);
        return nullptr;
    }
    // Points into the table's own string, so it must not be kept across clearEffectTables.
    return found->second.c_str();
}

void ZUvoEffectAppearance::clearEffectTables()
{
    // Numbering restarts at 0 afterwards, while appearances keep the resources they added under
    // the old ids.
    effectTables() = EffectTables{};
}

const fw::RTTI& ZUvoEffectAppearance::classRecord()
{
    static const fw::RTTI record("ZUvoEffectAppearance", "zuvo::ZUvoAppearance");
    return record;
}
