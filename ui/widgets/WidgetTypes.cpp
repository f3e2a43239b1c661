// The twenty widget type names, family by family. A new family adds its register call here.
#include "ui/widgets/ImageWidget.h"
#include "ui/widgets/Root3dWidget.h"
#include "ui/widgets/RootWidget.h"
#include "ui/widgets/StackingContainer.h"
#include "ui/widgets/WidgetFactory.h"
#include "ui/widgets/ZUvoEffect.h"
#include "ui/widgets/ZUvoTextBlock.h"

void registerWidgetTypes()
{
    registerBaseWidgetTypes();
    registerImageWidgetTypes();
    registerEffectWidgetTypes();
    registerRootWidgetTypes();
    registerListWidgetTypes();
    registerRoot3dWidgetTypes();
    registerTextBlockWidgetTypes();
}
