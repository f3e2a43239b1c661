#include "app/save/SaveStandIns.h"

namespace languageStub {

void* loadingScrollImage = nullptr;
void* questCompleteImage = nullptr;

void refreshFrontEndBackdrops() {}

} // namespace languageStub
