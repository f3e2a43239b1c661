/*
 * Collects the noted calls in one list, in call order, while logging is on.
 */
#include "app/FrameworkStandIns.h"

namespace standin {

namespace {

bool logging = false;

std::vector<const char*>& log()
{
    // Built on first use, so it is ready even during static initialisation.
    static std::vector<const char*> entries;
    return entries;
}

} // namespace

void setLogging(bool on)
{
    logging = on;
}

void note(const char* call)
{
    if (logging)
        log().push_back(call);
}

const std::vector<const char*>& calls()
{
    return log();
}
void clearCalls()
{
    log().clear();
}

} // namespace standin
