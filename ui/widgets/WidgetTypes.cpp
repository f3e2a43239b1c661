// The twenty widget type names, family by family. A new family adds its register call here.
#include "ui/widgets/WidgetFactory.h"

void registerWidgetTypes()
{
    registerBaseWidgetTypes();
}
