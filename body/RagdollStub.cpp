/*
 * Answers each request with null, touching neither world nor record.
 */
#include "body/RagdollStub.h"

namespace ragdollStub {

Ragdoll* createRagdoll(PhysicsWorld*, const void*, PhysicsOwnerKey)
{
    return nullptr;
}

} // namespace ragdollStub
