/*
 * Sets FFmpeg's log level, which holds for the whole process, and converts pictures with a scaler
 * that the caller keeps between calls.
 */
#include "platform/movie/MovieInternal.h"

extern "C" {
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

namespace movie {

void quietLibraryLog()
{
    av_log_set_level(AV_LOG_ERROR);
}

Result convertPicture(SwsContext** scaler, const Picture& source, const Picture& target)
{
    *scaler = sws_getCachedContext(*scaler, source.width, source.height, source.format, target.width,
                                   target.height, target.format, SWS_BILINEAR, nullptr, nullptr, nullptr);
    // The cached call frees a scaler that no longer fits, so its result, even null, must replace
    // the caller's pointer.
    if (!*scaler)
        return RESULT_DECODE;
    const int rows =
        sws_scale(*scaler, source.planes, source.strides, 0, source.height, target.planes, target.strides);
    return rows == target.height ? RESULT_OK : RESULT_DECODE;
}

} // namespace movie
