/*
 * Holds the storage for one shared picture pointer, initially null.
 */
#include "app/save/SaveStandIns.h"

namespace languageStub {

void* questCompleteImage = nullptr;

} // namespace languageStub
