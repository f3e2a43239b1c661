/*
 * Passes each node query to one installed function; with none set, the answer is false and out
 * stays untouched.
 */
#include "body/CritterEffectStandIns.h"

namespace critterEffectStandIns {

namespace {

PhysicsObjectQuery installedQuery = nullptr;

} // namespace

void setPhysicsObjectQuery(PhysicsObjectQuery query)
{
    installedQuery = query;
}

bool physicsObjectOf(Node& node, HostedPhysicsObject& out)
{
    return installedQuery && installedQuery(node, out);
}

} // namespace critterEffectStandIns
