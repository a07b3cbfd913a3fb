#pragma once
// Owners of the FFmpeg objects the recording modules hold (private to the area: its headers do
// not include FFmpeg).
#include <memory>

#include "recording/ffmpeg_library.hpp"

namespace brivanta::recording {

// A demuxer opened with avformat_open_input.
struct InputFormatDeleter {
    void operator()(AVFormatContext* c) const { ffmpeg().avformat_close_input(&c); }
};
// A muxer: its file (when open) is closed with it.
struct OutputFormatDeleter {
    void operator()(AVFormatContext* c) const {
        if (c->pb != nullptr) ffmpeg().avio_closep(&c->pb);
        ffmpeg().avformat_free_context(c);
    }
};
struct CodecDeleter {
    void operator()(AVCodecContext* c) const { ffmpeg().avcodec_free_context(&c); }
};
struct FrameDeleter {
    void operator()(AVFrame* f) const { ffmpeg().av_frame_free(&f); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { ffmpeg().av_packet_free(&p); }
};
struct ScaleDeleter {
    void operator()(SwsContext* s) const { ffmpeg().sws_freeContext(s); }
};

using InputFormat = std::unique_ptr<AVFormatContext, InputFormatDeleter>;
using OutputFormat = std::unique_ptr<AVFormatContext, OutputFormatDeleter>;
using CodecContext = std::unique_ptr<AVCodecContext, CodecDeleter>;
using Frame = std::unique_ptr<AVFrame, FrameDeleter>;
using Packet = std::unique_ptr<AVPacket, PacketDeleter>;
using Scale = std::unique_ptr<SwsContext, ScaleDeleter>;

}  // namespace brivanta::recording
