#include "platform/movie/MovieWriter.h"

#include "platform/movie/MovieInternal.h"
#include "platform/os/FileSystem.h"

#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace movie {

namespace {

constexpr std::uint32_t kMaxSide = 4096;
constexpr std::int64_t kBitRate = 4000000; // high enough that solid colours come back close

// BGRA when the encoder takes it, otherwise its first format.
AVPixelFormat pixelFormatFor(const AVCodec& codec)
{
    if (!codec.pix_fmts)
        return AV_PIX_FMT_BGRA;
    for (const AVPixelFormat* format = codec.pix_fmts; *format != AV_PIX_FMT_NONE; ++format)
        if (*format == AV_PIX_FMT_BGRA)
            return AV_PIX_FMT_BGRA;
    return codec.pix_fmts[0];
}

struct Writer {
    ~Writer()
    {
        if (output && fileOpen)
            avio_closep(&output->pb);
        avformat_free_context(output);
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&encoder);
    }

    Result begin(const std::string& path, const MovieWriteSettings& settings);
    // Sends the frame (null: the end) and writes every packet the encoder has ready.
    Result send(const AVFrame* picture);
    Result addFrame(const std::uint8_t* pixels, std::int64_t number);

    AVFormatContext* output = nullptr;
    AVCodecContext* encoder = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    bool fileOpen = false;
};

Result Writer::begin(const std::string& path, const MovieWriteSettings& settings)
{
    const AVCodec* codec = settings.codec ? avcodec_find_encoder_by_name(settings.codec) : nullptr;
    if (!codec || !settings.container ||
        avformat_alloc_output_context2(&output, nullptr, settings.container, path.c_str()) < 0)
        return RESULT_ENCODE;
    stream = avformat_new_stream(output, nullptr);
    encoder = avcodec_alloc_context3(codec);
    frame = av_frame_alloc();
    packet = av_packet_alloc();
    if (!stream || !encoder || !frame || !packet)
        return RESULT_MEMORY;
    encoder->width = int(settings.width);
    encoder->height = int(settings.height);
    encoder->time_base = {1, int(settings.framesPerSecond)};
    encoder->framerate = {int(settings.framesPerSecond), 1};
    encoder->pix_fmt = pixelFormatFor(*codec);
    encoder->bit_rate = kBitRate;
    encoder->gop_size = 1;
    if (output->oformat->flags & AVFMT_GLOBALHEADER)
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(encoder, codec, nullptr) < 0 ||
        avcodec_parameters_from_context(stream->codecpar, encoder) < 0)
        return RESULT_ENCODE;
    stream->time_base = encoder->time_base;
    stream->avg_frame_rate = encoder->framerate;
    if (!(output->oformat->flags & AVFMT_NOFILE)) {
        if (avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
            return RESULT_NOT_FOUND;
        fileOpen = true;
    }
    frame->format = encoder->pix_fmt;
    frame->width = encoder->width;
    frame->height = encoder->height;
    if (av_frame_get_buffer(frame, 0) < 0)
        return RESULT_MEMORY;
    return avformat_write_header(output, nullptr) < 0 ? RESULT_ENCODE : RESULT_OK;
}

Result Writer::send(const AVFrame* picture)
{
    if (avcodec_send_frame(encoder, picture) < 0)
        return RESULT_ENCODE;
    for (;;) {
        const int received = avcodec_receive_packet(encoder, packet);
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return RESULT_OK;
        if (received < 0)
            return RESULT_ENCODE;
        av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
        packet->stream_index = stream->index;
        if (av_interleaved_write_frame(output, packet) < 0)
            return RESULT_ENCODE;
    }
}

Result Writer::addFrame(const std::uint8_t* pixels, std::int64_t number)
{
    if (av_frame_make_writable(frame) < 0)
        return RESULT_MEMORY;
    std::uint8_t* const sourcePlanes[4] = {const_cast<std::uint8_t*>(pixels)};
    const int sourceStrides[4] = {encoder->width * 4};
    const Result converted = convertPicture(
        &scaler, {sourcePlanes, sourceStrides, encoder->width, encoder->height, AV_PIX_FMT_BGRA},
        {frame->data, frame->linesize, frame->width, frame->height, encoder->pix_fmt});
    if (converted != RESULT_OK)
        return converted;
    frame->pts = number;
    return send(frame);
}

} // namespace

Result writeMovie(const char* path, const MovieWriteSettings& settings, const void* frames,
                  std::uint32_t frameCount)
{
    if (!path || !frames || frameCount == 0 || settings.width == 0 || settings.height == 0 ||
        settings.width > kMaxSide || settings.height > kMaxSide || settings.framesPerSecond == 0)
        return RESULT_INVALID_PARAM;
    quietLibraryLog();
    Writer writer;
    if (const Result begun = writer.begin(os::resolvePath(path), settings); begun != RESULT_OK)
        return begun;
    const auto* pixels = static_cast<const std::uint8_t*>(frames);
    const std::size_t frameBytes = std::size_t(settings.width) * settings.height * 4;
    for (std::uint32_t number = 0; number < frameCount; ++number)
        if (const Result added = writer.addFrame(pixels + number * frameBytes, number); added != RESULT_OK)
            return added;
    if (const Result flushed = writer.send(nullptr); flushed != RESULT_OK)
        return flushed;
    return av_write_trailer(writer.output) < 0 ? RESULT_ENCODE : RESULT_OK;
}

} // namespace movie
