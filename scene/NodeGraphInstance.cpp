/*
 * Lets a node graph follow an owner in the world. bind builds the graph, takes light references
 * for its cells, sorts out the bone bindings, root transforms and control node, and runs once.
 * Each later run first copies cells, placement, bone poses and effect inputs from the owner, then
 * evaluates. Light references follow the cell list, so once bound the cells may change only
 * through setCells.
 */
#include "scene/NodeGraphInstance.h"

#include "scene/SceneContext.h"
#include "scene/World.h"
#include "scene/nodes/TransformNode.h"

#include <algorithm>
#include <cstring>

namespace {

// The whole array is compared, unused entries included, and order counts: 3, 7 and 7, 3 are
// different lists.
bool sameCells(const CellIdList& a, const CellIdList& b)
{
    return std::memcmp(a.ids, b.ids, sizeof a.ids) == 0;
}

} // namespace

// With 12 attributes of which 2 are extra, 10 remain; less the 4 fixed ones that is 6, so 3
// inputs. The two tests keep the unsigned subtractions from wrapping.
u32 effectControlInputCount(const Node& control)
{
    // An effectControl's pair names are extra attributes of its record, with slots of their own.
    const u32 extras = control.definition ? control.definition->extraCount() : 0;
    const u32 count = control.attributeCount() > extras ? control.attributeCount() - extras : 0;
    return count > NodeGraphInstance::kFirstEffectInput ? (count - NodeGraphInstance::kFirstEffectInput) / 2
                                                        : 0;
}

NodeGraphInstance::NodeGraphInstance(Scheduler* scheduler, int group) : NodeGraph(scheduler, group)
{
    placement.reset();
    mat44Identity(inverse);
    if (SceneContext* context = sceneContext())
        instanceList = context->instanceList;
    if (instanceList)
        instanceList->push_back(this);
}

NodeGraphInstance::~NodeGraphInstance()
{
    handles.clear(); // handles read empty while the rest goes
    if (instanceList) {
        // Searched from the back: teardown deletes the newest first.
        auto at = std::find(instanceList->rbegin(), instanceList->rend(), this);
        // A reverse iterator's base() is the element after it, so it steps on once to make erase
        // hit this instance.
        if (at != instanceList->rend())
            instanceList->erase(std::next(at).base());
    }
    if (lightTable)
        referenceLights(cells, false);
    boneBindings.clear();
    effectInputs.clear();
    ownerHandle.reset();
}

bool NodeGraphInstance::bind(NodeGraphResource* graphResource, const CellIdList& inCells, GraphOwner* inOwner,
                             Allocator& graphAllocator, const Matrix44* matrix)
{
    if (!graphResource) {
        requestUnload(false);
        return false;
    }
    ownerHandle.set(inOwner);
    cells = inCells;
    placement.reset();
    if (matrix)
        placement.setMatrix(*matrix);
    if (!build(graphAllocator, graphResource, nullptr, cells, static_cast<GraphOwner*>(inOwner))) {
        requestUnload(false);
        return false;
    }
    referenceLights(cells, true);
    // collectNodes makes the bindings, rebindBones gives them bone ids and run already reads poses
    // by those ids, so this order must stay.
    collectNodes();
    rebindBones();
    unlink();
    run();
    return true;
}

void NodeGraphInstance::collectNodes()
{
    boneBindings.clear();
    for (Node** at = nodesBegin; at != nodesEnd; ++at) {
        Node* node = *at;
        TransformNode* transform = node->asTransform();
        if (!transform) {
            if (Node* found = node->asEffectControl()) {
                control = found;
                const u32 count = effectControlInputCount(*control);
                // Starts from the node's own values: with 3 inputs these are attributes 4, 5 and
                // 6.
                effectInputs.assign(control->values + kFirstEffectInput,
                                    control->values + kFirstEffectInput + count);
            }
            continue;
        }
        if (transform->transformDefinition().nameLookup)
            boneBindings.push_back({transform, 0});
        // Only roots join the placement; the other transforms hang from their own parent group.
        if (!transform->parentGroup)
            placement.addChild(transform);
    }
}

void NodeGraphInstance::rebindBones()
{
    GraphOwner* current = owner();
    if (!current)
        return;
    for (BoneBinding& binding : boneBindings)
        binding.bone = current->findBone(binding.transform->getName());
}

void NodeGraphInstance::run()
{
    if (flags & kUnloadRequested)
        return;
    // The flag is cleared so that the loss is handled once. Without a control node the request
    // stops the graph from the next tick on; this one still evaluates.
    if ((flags & kUnloadWhenOwnerLost) && !owner()) {
        flags &= ~kUnloadWhenOwnerLost;
        requestUnload(false);
    }
    syncFromOwner();
    NodeGraph::run();
    inverseValid = 0;
}

void NodeGraphInstance::syncFromOwner()
{
    GraphOwner* current = owner();
    if (!current)
        return;
    // Passed in holding the present cells, so if the owner leaves them alone setCells changes
    // nothing.
    CellIdList ownerCells = cells;
    current->getCells(ownerCells);
    setCells(ownerCells);

    Matrix44 matrix = placement.worldMatrix;
    current->getWorldMatrix(matrix);
    TransformSnapshot snapshot{};
    if (boneId != 0) {
        current->getBoneSnapshot(boneId, snapshot);
        if (snapshot.hasMatrix)
            mat44Multiply(matrix, snapshot.localMatrix, matrix);
    }
    placement.setMatrix(matrix);

    for (const BoneBinding& binding : boneBindings) {
        // One snapshot serves all the bindings; without clearing the flags, a bone the owner does
        // not fill would take the pose of the one before.
        snapshot.attributesValid = 0;
        snapshot.hasMatrix = 0;
        current->getBoneSnapshot(binding.bone, snapshot);
        binding.transform->applySnapshot(snapshot);
    }

    if (control) {
        current->getEffectInputs(effectInputs);
        for (u32 i = 0; i < effectInputs.size(); ++i)
            control->setFloatAttribute(kFirstEffectInput + i, effectInputs[i]);
    }
}

void NodeGraphInstance::linkOwner(GraphOwner* newOwner)
{
    ownerHandle.set(newOwner);
    // rebindBones returns early without an owner, so the old owner's ids must go first. The whole
    // instance's bone is cleared too: call attachToBone after this, not before.
    for (BoneBinding& binding : boneBindings)
        binding.bone = 0;
    rebindBones();
    boneId = 0;
}

void NodeGraphInstance::attachToBone(const char* name)
{
    if (GraphOwner* current = owner())
        boneId = current->findBone(name);
}

void NodeGraphInstance::setCells(const CellIdList& newCells)
{
    if (sameCells(newCells, cells))
        return;
    // The new cells take their references before the old ones drop theirs, so a cell in both
    // lists never loses a light.
    referenceLights(newCells, true);
    referenceLights(cells, false);
    cells = newCells;
    NodeGraph::setCells(cells);
}

// The list ends at the first kNoCellId or at its capacity: of 5, 9, kNoCellId, 12 only 5 and 9 are
// used. Light ids start at 1, so entry 0 is passed over.
void NodeGraphInstance::referenceLights(const CellIdList& list, bool add)
{
    const SceneContext* context = sceneContext();
    if (!lightTable || !context)
        return;
    for (int i = 0; i < CellIdList::kCapacity && list.ids[i] != kNoCellId; ++i) {
        zym::Cell* cell = context->getCellById(list.ids[i]);
        if (!cell)
            continue;
        // Ids without a light leave their entry null.
        for (u32 id = 1; id < lightCount; ++id) {
            gfx::Light* light = lightTable[id];
            if (!light)
                continue;
            if (add)
                cell->addLightRef(light);
            else
                cell->releaseLightRef(light);
        }
    }
}

const Matrix44& NodeGraphInstance::getInverseMatrix()
{
    if (!inverseValid) {
        Matrix34::invert(inverse, placement.worldMatrix);
        inverseValid = 1;
    }
    return inverse;
}

void NodeGraphInstance::requestUnload(bool deferred)
{
    if (!control || deferred) {
        flags |= kUnloadRequested;
        return;
    }
    // A request already raised is not repeated, so the node is not marked dirty again.
    if (control->values[kRequestUnload] == 1.0f)
        return;
    control->values[kRequestUnload] = 1.0f;
    control->dirtyMask |= dirtyBitOf(kRequestUnload);
    markNodeDirty(control->index);
}

// Takes the newest first and looks at the list afresh each round, since destructors may change it.
void deleteAllInstances(std::vector<NodeGraphInstance*>& list)
{
    while (!list.empty()) {
        NodeGraphInstance* last = list.back();
        list.pop_back(); // out first: its destructor then finds nothing to remove
        delete last;
    }
}
