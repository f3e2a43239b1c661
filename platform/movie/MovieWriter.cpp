/*
 * Turns packed BGRA pictures, and a 16-bit sound track when one is given, into a movie file
 * through FFmpeg. writeMovie checks the settings and drives one Writer on its stack: begin sets up
 * encoders, file and header, addFrame converts and encodes a picture, addAudio cuts up the sound.
 * Both tracks pass through send, which uses one shared packet to carry encoder output to the
 * muxer. Streams have to exist before the header, and both encoders have to be drained before the
 * trailer. A failure returns at once, and the destructor frees whatever had been made by then.
 */
#include "platform/movie/MovieWriter.h"

#include "platform/movie/MovieInternal.h"
#include "platform/os/FileSystem.h"

#include <algorithm>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswscale/swscale.h>
}

namespace movie {

namespace {

// Also keeps the int casts and strides in range: a row is at most 16384 bytes and a picture 64
// MiB.
constexpr std::uint32_t kMaxSide = 4096;
constexpr std::int64_t kBitRate = 4000000; // high enough that solid colours come back close
constexpr std::uint32_t kMaxAudioChannels = 8;
constexpr std::uint32_t kAudioChunk = 1024; // samples per channel in one audio frame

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
    // Works on a half-built Writer, since these FFmpeg calls accept null. The file is closed first
    // because avformat_free_context does not close pb and would take the pointer to it away.
    ~Writer()
    {
        if (output && fileOpen)
            avio_closep(&output->pb);
        avformat_free_context(output);
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_frame_free(&audioFrame);
        av_packet_free(&packet);
        avcodec_free_context(&encoder);
        avcodec_free_context(&audioEncoder);
    }

    Result begin(const std::string& path, const MovieWriteSettings& settings);
    // Opens the set-up encoder and describes its stream by it.
    bool openEncoder(AVCodecContext* encoder, const AVCodec* codec, AVStream* into);
    Result beginAudio(const MovieWriteSettings& settings);
    // Sends the frame (null: the end) and writes every packet the encoder has ready.
    Result send(AVCodecContext* to, AVStream* into, const AVFrame* source);
    Result addFrame(const std::uint8_t* pixels, std::int64_t number);
    Result addAudio(const MovieWriteSettings& settings);

    AVFormatContext* output = nullptr;
    AVCodecContext* encoder = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    // Stays null without a sound track, which is how writeMovie knows to skip addAudio.
    AVCodecContext* audioEncoder = nullptr;
    AVStream* audioStream = nullptr;
    AVFrame* audioFrame = nullptr;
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
    // One tick is one picture, so a picture's number is its timestamp: at 25 per second, number 50
    // lies at 2 seconds.
    encoder->time_base = {1, int(settings.framesPerSecond)};
    encoder->framerate = {int(settings.framesPerSecond), 1};
    encoder->pix_fmt = pixelFormatFor(*codec);
    encoder->bit_rate = kBitRate;
    // Each picture is coded on its own, so a reader can start at one without decoding those before
    // it.
    encoder->gop_size = 1;
    if (!openEncoder(encoder, codec, stream))
        return RESULT_ENCODE;
    stream->avg_frame_rate = encoder->framerate;
    // The header lists the streams, so the sound stream has to be added before it is written.
    if (settings.audioFrames > 0)
        if (const Result audio = beginAudio(settings); audio != RESULT_OK)
            return audio;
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

bool Writer::openEncoder(AVCodecContext* context, const AVCodec* codec, AVStream* into)
{
    // Has to be set before opening: such formats keep codec headers in the file header, not in
    // packets, and the encoder prepares them when it opens. The parameters are copied afterwards
    // so that they include them.
    if (output->oformat->flags & AVFMT_GLOBALHEADER)
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(context, codec, nullptr) < 0 ||
        avcodec_parameters_from_context(into->codecpar, context) < 0)
        return false;
    // Only a wish: writing the header may pick another time base, which send allows for.
    into->time_base = context->time_base;
    return true;
}

Result Writer::beginAudio(const MovieWriteSettings& settings)
{
    const AVCodec* codec = avcodec_find_encoder_by_name("pcm_s16le");
    if (!codec)
        return RESULT_ENCODE;
    audioStream = avformat_new_stream(output, nullptr);
    audioEncoder = avcodec_alloc_context3(codec);
    audioFrame = av_frame_alloc();
    if (!audioStream || !audioEncoder || !audioFrame)
        return RESULT_MEMORY;
    audioEncoder->sample_fmt = AV_SAMPLE_FMT_S16;
    audioEncoder->sample_rate = int(settings.audioRate);
    av_channel_layout_default(&audioEncoder->ch_layout, int(settings.audioChannels));
    // One tick per sample, so addAudio can use the sample index as the timestamp.
    audioEncoder->time_base = {1, int(settings.audioRate)};
    return openEncoder(audioEncoder, codec, audioStream) ? RESULT_OK : RESULT_ENCODE;
}

Result Writer::send(AVCodecContext* to, AVStream* into, const AVFrame* source)
{
    if (avcodec_send_frame(to, source) < 0)
        return RESULT_ENCODE;
    // A frame may yield no packet or several. EAGAIN means the encoder wants more input, EOF that
    // it is empty after the null frame; both end the loop normally.
    for (;;) {
        const int received = avcodec_receive_packet(to, packet);
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return RESULT_OK;
        if (received < 0)
            return RESULT_ENCODE;
        // With a muxer time base of 1/1000, picture 3 at 25 per second goes from tick 3 to tick
        // 120.
        av_packet_rescale_ts(packet, to->time_base, into->time_base);
        packet->stream_index = into->index;
        // Takes over the packet's data and leaves it blank, ready for the next receive.
        if (av_interleaved_write_frame(output, packet) < 0)
            return RESULT_ENCODE;
    }
}

Result Writer::addFrame(const std::uint8_t* pixels, std::int64_t number)
{
    // The encoder may still hold the last picture's buffer; the frame then gets a new one, so
    // queued data is not overwritten.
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
    return send(encoder, stream, frame);
}

// The whole track in chunks; the muxer interleaves it with the pictures.
Result Writer::addAudio(const MovieWriteSettings& settings)
{
    const std::size_t channels = settings.audioChannels;
    // 2500 samples per channel go out as chunks of 1024, 1024 and 452.
    for (std::uint32_t start = 0; start < settings.audioFrames; start += kAudioChunk) {
        // Drops this frame's hold on the last chunk's buffer and clears the fields, so format,
        // rate and layout are set again for each chunk.
        av_frame_unref(audioFrame);
        audioFrame->format = AV_SAMPLE_FMT_S16;
        audioFrame->sample_rate = audioEncoder->sample_rate;
        audioFrame->nb_samples = int(std::min(kAudioChunk, settings.audioFrames - start));
        if (av_channel_layout_copy(&audioFrame->ch_layout, &audioEncoder->ch_layout) < 0 ||
            av_frame_get_buffer(audioFrame, 0) < 0)
            return RESULT_MEMORY;
        // Samples are interleaved: in stereo, the chunk at 1024 begins 2048 values in.
        const std::int16_t* from = settings.audioSamples + std::size_t(start) * channels;
        std::copy(from, from + std::size_t(audioFrame->nb_samples) * channels,
                  reinterpret_cast<std::int16_t*>(audioFrame->data[0]));
        audioFrame->pts = start;
        if (const Result sent = send(audioEncoder, audioStream, audioFrame); sent != RESULT_OK)
            return sent;
    }
    return send(audioEncoder, audioStream, nullptr);
}

} // namespace

Result writeMovie(const char* path, const MovieWriteSettings& settings, const void* frames,
                  std::uint32_t frameCount)
{
    if (!path || !frames || frameCount == 0 || settings.width == 0 || settings.height == 0 ||
        settings.width > kMaxSide || settings.height > kMaxSide || settings.framesPerSecond == 0)
        return RESULT_INVALID_PARAM;
    if (settings.audioFrames > 0 && (!settings.audioSamples || settings.audioChannels == 0 ||
                                     settings.audioChannels > kMaxAudioChannels || settings.audioRate == 0))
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
    if (const Result flushed = writer.send(writer.encoder, writer.stream, nullptr); flushed != RESULT_OK)
        return flushed;
    if (writer.audioEncoder)
        if (const Result audio = writer.addAudio(settings); audio != RESULT_OK)
            return audio;
    // Also writes packets still queued for interleaving; the file itself is closed afterwards by
    // the destructor.
    return av_write_trailer(writer.output) < 0 ? RESULT_ENCODE : RESULT_OK;
}

} // namespace movie
