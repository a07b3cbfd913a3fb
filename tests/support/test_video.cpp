/*
 * Encodes raw BGR0 pictures with FFV1 and muxes them into a container that libavformat picks from
 * the path's extension. Each picture is sent to the encoder and the packets that are ready are
 * written at once; a final flush fetches the rest before the trailer. A failed step that is
 * checked throws std::runtime_error naming the step.
 */
#include "support/test_video.hpp"

#include <algorithm>
#include <stdexcept>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

namespace brivanta::testing {
namespace {

void check(int result, const char* what) {
    if (result < 0) throw std::runtime_error(what);
}

// Writes out the packets the encoder has ready. The loop ends when the encoder wants another frame
// or, after the flush, has nothing left.
void drain(AVCodecContext* codec, AVFormatContext* format, AVStream* stream, AVPacket* packet) {
    while (avcodec_receive_packet(codec, packet) == 0) {
        packet->duration = 1;  // one frame, so the container's duration covers the last frame
        // Encoder times count frames, while writing the header may have changed the stream's time
        // base. At 25 fps in a container that counts milliseconds, frame 3 becomes 120.
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        check(av_interleaved_write_frame(format, packet), "writing a packet");
    }
}

}  // namespace

void write_test_video(const std::filesystem::path& path, int width, int height, int fps,
                      const std::vector<TestVideoFrame>& frames, int rotation) {
    AVFormatContext* format = nullptr;
    check(avformat_alloc_output_context2(&format, nullptr, nullptr, path.c_str()), "output context");
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_FFV1);
    if (encoder == nullptr) throw std::runtime_error("no FFV1 encoder");
    AVStream* stream = avformat_new_stream(format, nullptr);
    AVCodecContext* codec = avcodec_alloc_context3(encoder);
    codec->width = width;
    codec->height = height;
    codec->pix_fmt = AV_PIX_FMT_BGR0;
    codec->time_base = AVRational{1, fps};
    stream->time_base = codec->time_base;
    check(avcodec_open2(codec, encoder, nullptr), "opening FFV1");
    // Copied only after the encoder is open, so that the stream also gets the extradata set up by
    // opening it.
    check(avcodec_parameters_from_context(stream->codecpar, codec), "stream parameters");
    if (rotation != 0) {
        auto* matrix = reinterpret_cast<std::int32_t*>(av_stream_new_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, 9 * 4));
        // The matrix states counter-clockwise degrees.
        av_display_rotation_set(matrix, -rotation);
    }
    check(avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE), "opening the file");
    check(avformat_write_header(format, nullptr), "header");
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    frame->format = AV_PIX_FMT_BGR0;
    frame->width = width;
    frame->height = height;
    check(av_frame_get_buffer(frame, 0), "frame buffer");
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // The encoder may still hold a reference to the last picture's buffer; this gives the
        // frame its own before the pixels are overwritten.
        check(av_frame_make_writable(frame), "writable frame");
        // Copied row by row because linesize[0] may be larger than width * 4 when rows are padded
        // for alignment.
        for (int y = 0; y < height; ++y)
            std::copy_n(frames[i].bgrx.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4, width * 4,
                        frame->data[0] + static_cast<std::ptrdiff_t>(y) * frame->linesize[0]);
        frame->pts = static_cast<std::int64_t>(i);
        check(avcodec_send_frame(codec, frame), "encoding");
        drain(codec, format, stream, packet);
    }
    // A null frame tells the encoder that no more input comes, so the drain below gets the packets
    // it held back.
    check(avcodec_send_frame(codec, nullptr), "flushing");
    drain(codec, format, stream, packet);
    check(av_write_trailer(format), "trailer");
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    avio_closep(&format->pb);
    avformat_free_context(format);
}

}  // namespace brivanta::testing
