#include "camera/CameraScript.h"

void registerCameraLuaFunctions(lua_State*) {}
