// STAND-IN until the services branch lands: empty bodies of the Critter services (default effect,
// footsteps, texture variant, parameter exchange, teleport, radius) so the library links. The
// real definitions in body/CritterServices.cpp replace this file, which is then deleted.
#include "body/Critter.h"

f32 Critter::getRadius() const
{
    return AnimatedThing::getRadius();
}

void Critter::exchangeParameters(std::vector<f32>*) {}

void Critter::updateFootsteps() {}

void Critter::createDefaultEffect() {}

void Critter::stopDefaultEffect() {}

void Critter::followDefaultEffect() {}

void Critter::applyTextureVariant() {}

void Critter::teleport(const Vec3&, const Quat&) {}
