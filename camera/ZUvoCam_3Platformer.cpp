#include "camera/ZUvoCam_3Platformer.h"

ZUvoCam_3Platformer::~ZUvoCam_3Platformer()
{
    followed.reset();
}
