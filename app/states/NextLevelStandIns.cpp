/*
 * Records each backdrop request by name through standin::note; the time step is ignored.
 */
#include "app/states/NextLevelStandIns.h"

#include "app/FrameworkStandIns.h"

namespace menuStateStub {
void loadBackdrops()
{
    standin::note("menu.loadBackdrops");
}
void updateBackdrops(f32)
{
    standin::note("menu.updateBackdrops");
}
void drawBackdrops()
{
    standin::note("menu.drawBackdrops");
}
} // namespace menuStateStub
