/*
 * Both setters copy into the record's own arrays; callers keep their text.
 */
#include "body/ZUvoSpeciesStandIns.h"

#include "core/String.h"

void ZUvoSpecies::setName(const char* text)
{
    strlcpy(name, sizeof name, text ? text : "");
}

void ZUvoSpecies::setResourceName(const char* text)
{
    strlcpy(resourceName, sizeof resourceName, text ? text : "");
}
