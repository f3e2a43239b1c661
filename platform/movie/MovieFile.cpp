#include "platform/movie/MovieFile.h"

#include "platform/movie/MovieAudio.h"
#include "platform/movie/MovieInternal.h"
#include "platform/os/FileSystem.h"
#include "platform/os/Os.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace movie {

namespace {

constexpr double kDefaultFramesPerSecond = 30.0;
constexpr std::uint32_t kMaxSide = 16384;
// Packets a decoder may refuse in a row before the stream counts as ended.
constexpr int kMaxBadPackets = 64;
constexpr double kMaxFrameCount = double(std::numeric_limits<std::uint32_t>::max() / 2);

class SystemClock : public Clock {
public:
    std::int64_t microseconds() const override
    {
        const std::int64_t ticks = os::performanceCounter();
        const std::int64_t frequency = os::performanceFrequency();
        return ticks / frequency * 1000000 + ticks % frequency * 1000000 / frequency;
    }
};

double rateOf(AVRational rate)
{
    return rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0.0;
}

double framesPerSecondOf(const AVStream& stream)
{
    if (const double rate = rateOf(stream.avg_frame_rate); rate > 0.0)
        return rate;
    if (const double rate = rateOf(stream.r_frame_rate); rate > 0.0)
        return rate;
    return kDefaultFramesPerSecond;
}

std::uint32_t clampCount(double frames)
{
    if (!(frames > 0.0))
        return 0;
    return std::uint32_t(std::llround(std::min(frames, kMaxFrameCount)));
}

// The container's count, else the stream's or the file's duration at the frame rate; 0 unknown.
std::uint32_t frameCountOf(const AVFormatContext& format, const AVStream& stream, double framesPerSecond)
{
    if (stream.nb_frames > 0)
        return clampCount(double(stream.nb_frames));
    if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0)
        return clampCount(double(stream.duration) * av_q2d(stream.time_base) * framesPerSecond);
    if (format.duration != AV_NOPTS_VALUE && format.duration > 0)
        return clampCount(double(format.duration) / AV_TIME_BASE * framesPerSecond);
    return 0;
}

} // namespace

struct MovieFileData {
    ~MovieFileData()
    {
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&decoder);
        avformat_close_input(&format);
    }

    // Reads the stream's next picture into frame; false at the stream's end.
    bool readFrame();
    // Frame n's time has come: n / framesPerSecond seconds since the open, to the microsecond.
    bool frameDue(std::uint32_t frame) const;
    Result open(const char* path, std::uint32_t audioTrack, sound::System* soundOutput);

    AVFormatContext* format = nullptr;
    AVCodecContext* decoder = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    SwsContext* scaler = nullptr;
    int videoStream = -1;
    bool flushing = false; // the demuxer has ended: the decoder gives what it still holds

    const Clock* clock = nullptr; // not owned
    std::int64_t startTime = 0;   // microseconds of the clock at open
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t frameCount = 0;
    bool countEstimated = false; // from the duration: corrected by what the stream holds
    std::uint32_t currentFrame = 0;
    double framesPerSecond = kDefaultFramesPerSecond;
    std::uint32_t audioTrack = 0;
    MovieAudio audio;
};

bool MovieFileData::readFrame()
{
    int badPackets = 0;
    for (;;) {
        const int received = avcodec_receive_frame(decoder, frame);
        if (received == 0)
            return true;
        if (received == AVERROR_EOF || (received != AVERROR(EAGAIN) && ++badPackets > kMaxBadPackets))
            return false;
        if (flushing)
            return false; // a flushed decoder that asks for more has nothing left
        if (av_read_frame(format, packet) < 0) {
            flushing = true;
            avcodec_send_packet(decoder, nullptr);
            continue;
        }
        if (packet->stream_index == audio.stream() && audio.active())
            audio.decode(*packet);
        else if (packet->stream_index == videoStream && avcodec_send_packet(decoder, packet) < 0 &&
                 ++badPackets > kMaxBadPackets) {
            av_packet_unref(packet);
            return false;
        }
        av_packet_unref(packet);
    }
}

Result MovieFileData::open(const char* path, std::uint32_t track, sound::System* soundOutput)
{
    const std::string resolved = os::resolvePath(path);
    if (const int opened = avformat_open_input(&format, resolved.c_str(), nullptr, nullptr); opened < 0)
        return opened == AVERROR(ENOENT) || opened == AVERROR(EACCES) || opened == AVERROR(EISDIR)
                   ? RESULT_NOT_FOUND
                   : RESULT_NOT_A_MOVIE;
    if (avformat_find_stream_info(format, nullptr) < 0)
        return RESULT_NOT_A_MOVIE;
    const AVCodec* codec = nullptr;
    videoStream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (videoStream < 0 || !codec)
        return RESULT_NOT_A_MOVIE;
    const AVStream& stream = *format->streams[videoStream];
    decoder = avcodec_alloc_context3(codec);
    packet = av_packet_alloc();
    frame = av_frame_alloc();
    if (!decoder || !packet || !frame)
        return RESULT_MEMORY;
    if (avcodec_parameters_to_context(decoder, stream.codecpar) < 0 ||
        avcodec_open2(decoder, codec, nullptr) < 0)
        return RESULT_NOT_A_MOVIE;
    if (decoder->width <= 0 || decoder->height <= 0 || std::uint32_t(decoder->width) > kMaxSide ||
        std::uint32_t(decoder->height) > kMaxSide)
        return RESULT_NOT_A_MOVIE;
    width = std::uint32_t(decoder->width);
    height = std::uint32_t(decoder->height);
    framesPerSecond = framesPerSecondOf(stream);
    countEstimated = stream.nb_frames <= 0;
    frameCount = frameCountOf(*format, stream, framesPerSecond);
    // Before the first read, so that no sound read with the first picture is lost.
    if (soundOutput)
        audio.open(*format, videoStream, track, *soundOutput);
    // The first picture is read here: a file that only looks like a movie is refused at open.
    if (!readFrame())
        return RESULT_NOT_A_MOVIE;
    if (frameCount == 0)
        frameCount = 1;
    return RESULT_OK;
}

const Clock& systemClock()
{
    static const SystemClock clock;
    return clock;
}

MovieFile::~MovieFile()
{
    close();
}

Result MovieFile::open(const char* path, std::uint32_t audioTrack, const Clock* clock,
                       sound::System* soundOutput)
{
    close();
    if (!path)
        return RESULT_INVALID_PARAM;
    if (!os::fileExists(path))
        return RESULT_NOT_FOUND;
    quietLibraryLog();
    auto* opened = new MovieFileData;
    if (const Result result = opened->open(path, audioTrack, soundOutput); result != RESULT_OK) {
        delete opened;
        return result;
    }
    opened->clock = clock ? clock : &systemClock();
    opened->startTime = opened->clock->microseconds();
    opened->audioTrack = audioTrack;
    opened->audio.feed();
    data = opened;
    return RESULT_OK;
}

void MovieFile::close()
{
    delete data;
    data = nullptr;
}

std::uint32_t MovieFile::width() const
{
    return data ? data->width : 0;
}

std::uint32_t MovieFile::height() const
{
    return data ? data->height : 0;
}

std::uint32_t MovieFile::frameCount() const
{
    return data ? data->frameCount : 0;
}

std::uint32_t MovieFile::currentFrame() const
{
    return data ? data->currentFrame : 0;
}

double MovieFile::framesPerSecond() const
{
    return data ? data->framesPerSecond : 0.0;
}

std::uint32_t MovieFile::audioTrack() const
{
    return data ? data->audioTrack : 0;
}

bool MovieFile::hasAudio() const
{
    return data && data->audio.active();
}

bool MovieFileData::frameDue(std::uint32_t frame) const
{
    // Both readings are rounded down to a microsecond, so their difference may fall short of the
    // time between them by up to one: a frame less than a microsecond away counts as due. Else a
    // clock of fixed steps, whose steps are no whole number of microseconds, would show a frame
    // that falls on a step one step late, or not, as the readings' origin happens to round.
    const double elapsed = double(clock->microseconds() - startTime);
    return (elapsed + 1.0) * framesPerSecond > double(frame) * 1e6;
}

bool MovieFile::nextFrameDue() const
{
    return data && data->currentFrame < data->frameCount && data->frameDue(data->currentFrame);
}

bool MovieFile::lastFrameOver() const
{
    return data && data->currentFrame >= data->frameCount && data->frameDue(data->frameCount);
}

Result MovieFile::decodeFrame(void* pixels, std::int32_t pitch, std::uint32_t width, std::uint32_t height)
{
    if (!data || data->currentFrame >= data->frameCount || !pixels || width == 0 || height == 0 ||
        width > kMaxSide || height > kMaxSide || pitch < std::int32_t(width * 4))
        return RESULT_INVALID_PARAM;
    const AVFrame& frame = *data->frame;
    std::uint8_t* const targetPlanes[4] = {static_cast<std::uint8_t*>(pixels)};
    const int targetStrides[4] = {pitch};
    return convertPicture(
        &data->scaler, {frame.data, frame.linesize, frame.width, frame.height, AVPixelFormat(frame.format)},
        {targetPlanes, targetStrides, int(width), int(height), AV_PIX_FMT_BGRA});
}

void MovieFile::nextFrame()
{
    if (!data || data->currentFrame >= data->frameCount)
        return;
    ++data->currentFrame;
    if (data->currentFrame >= data->frameCount && !data->countEstimated)
        return;
    if (!data->readFrame())
        data->frameCount = data->currentFrame;
    else if (data->currentFrame >= data->frameCount)
        data->frameCount = data->currentFrame + 1; // an estimate that fell short
    data->audio.feed();
}

void MovieFile::feedAudio()
{
    if (data)
        data->audio.feed();
}

void MovieFile::forgetSoundOutput()
{
    if (data)
        data->audio.forgetOutput();
}

} // namespace movie
