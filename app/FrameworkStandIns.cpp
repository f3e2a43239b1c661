#include "app/FrameworkStandIns.h"

#include "render/PrimBatch.h"
#include "render/text/Font.h"

namespace standin {

namespace {

bool logging = false;

std::vector<const char*>& log()
{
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

using standin::note;

namespace uiStub {

UIManagerStub* createUIManager()
{
    note("ui.createUIManager");
    return new UIManagerStub;
}

void destroyUIManager(UIManagerStub* manager)
{
    note("ui.destroyUIManager");
    delete manager;
}

void computeScale()
{
    note("ui.computeScale");
}
void feedPad(UIManagerStub*, int, f32)
{
    note("ui.feedPad");
}
void drawWidgets(UIManagerStub*)
{
    note("ui.drawWidgets");
}
void begin2D()
{
    note("ui.begin2D");
    Font::begin2D();
    Font::setTextTransform({1.0f, 1.0f});
}
void flushBatch()
{
    note("ui.flushBatch");
    PrimBatch::flush();
}
void drawQuad(const f32*, f32, f32, f32, f32)
{
    note("ui.drawQuad");
}
void drawLine(const f32*, f32, f32, f32, f32)
{
    note("ui.drawLine");
}
bool visibleWithParents(const WidgetStub* widget)
{
    for (; widget; widget = widget->parent)
        if (!widget->visible)
            return false;
    return true;
}
void halfExtents(f32* x, f32* y)
{
    *x = 320.0f;
    *y = 240.0f;
}
const Font* defaultFont()
{
    return Font::getDefault();
}

} // namespace uiStub

namespace gameContextStub {
void updateCaches()
{
    note("context.updateCaches");
}
bool cameraHidesHud()
{
    return false;
}
void setCameraScreenSize(f32, f32)
{
    note("context.setCameraScreenSize");
}
bool environmentVolumeFog(const Vec3&, FogRecord*)
{
    return false;
}
bool hasOverlay()
{
    return false;
}
void drawOverlay()
{
    note("context.drawOverlay");
}
void refreshCameraTransform()
{
    note("context.refreshCameraTransform");
}
} // namespace gameContextStub

namespace navMeshStub {
void drawAround(const Vec3&, f32, f32)
{
    note("navigation.drawAround");
}
} // namespace navMeshStub

namespace sceneStub {
void updateSceneTimers(f32)
{
    note("scene.updateSceneTimers");
}
} // namespace sceneStub

bool listenerOwnedByApplication = true;
