/*
 * Opens a video through FFmpeg and hands out its frames one by one, scaled to the size found at
 * opening, converted to four-byte pixels and turned upright. Opening fills a shared state with the
 * demuxer, the decoder, the rotation and the time base, and the read and seek functions then
 * advance that state. A seek lands at or before the wanted time, so a caller who needs an exact
 * position follows it with the read that skips earlier frames. Times are nanoseconds outside and
 * stream time base units inside.
 */
#include "recording/video_reader.hpp"

#include "recording/av_decode.hpp"
#include "recording/av_handles.hpp"
#include "recording/av_limits.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace brivanta::recording {
namespace {

core::Error decode_failed() { return core::Error::bad_input({"视频解码失败", "Video decoding failed"}); }

core::Error open_failed(const char* zh, const char* en) { return core::Error::bad_input({zh, en}); }


// The stream's display matrix as clockwise quarter turns.
int stream_rotation(const AVStream* stream) {
    const std::uint8_t* matrix = ffmpeg().av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
    if (matrix == nullptr) return 0;
    // av_display_rotation_get answers counter-clockwise degrees.
    const double degrees = -ffmpeg().av_display_rotation_get(reinterpret_cast<const std::int32_t*>(matrix));
    // Rounding NaN to an integer has no defined result, so a matrix that yields it counts as
    // unrotated.
    if (std::isnan(degrees)) return 0;
    const int quarter = static_cast<int>(std::lround(degrees / 90.0));
    // The double remainder brings negative turns into 0 to 3. FFmpeg's 90 degrees
    // counter-clockwise becomes -90 above, so quarter is -1, then 3, and the result is 270.
    return ((quarter % 4) + 4) % 4 * 90;
}

// Turns a B, G, R, X frame clockwise by `rotation` degrees.
std::vector<std::uint8_t> rotate_frame(const std::vector<std::uint8_t>& in, std::uint32_t w, std::uint32_t h, int rotation) {
    if (rotation == 0) return in;
    // For 90 and 270 the output is h pixels wide and w high. With w = 3 and h = 2, the top-left
    // pixel goes to index 1 at 90 degrees (top right) and to index 4 at 270 (bottom left). Rows
    // must carry no padding, since the indexes assume exactly w pixels a row.
    std::vector<std::uint8_t> out(in.size());
    // Moving whole 32-bit values keeps the byte order inside a pixel unchanged.
    const auto* src = reinterpret_cast<const std::uint32_t*>(in.data());
    auto* dst = reinterpret_cast<std::uint32_t*>(out.data());
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::uint32_t p = src[static_cast<std::size_t>(y) * w + x];
            if (rotation == 90) dst[static_cast<std::size_t>(x) * h + (h - 1 - y)] = p;
            else if (rotation == 180) dst[static_cast<std::size_t>(h - 1 - y) * w + (w - 1 - x)] = p;
            else dst[static_cast<std::size_t>(w - 1 - x) * h + y] = p;
        }
    return out;
}

}  // namespace

// Members are destroyed in reverse order, so the demuxer declared first is released last. The
// frame and packet allocations may come back null, which the open function checks before it
// returns a reader.
struct VideoReader::State {
    InputFormat format;
    CodecContext codec;
    Frame frame{ffmpeg().av_frame_alloc()};
    Packet packet{ffmpeg().av_packet_alloc()};
    Scale scale;
    int stream = -1;
    AVRational time_base{1, 1};
    std::uint32_t coded_width = 0;
    std::uint32_t coded_height = 0;
    int rotation = 0;
    VideoTime duration{0};
    DecodeCursor cursor;
    // The time of the last frame returned, reused for a frame that carries no timestamp.
    VideoTime last_time{0};
};

VideoReader::VideoReader(std::unique_ptr<State> state) : state_(std::move(state)) {}
VideoReader::~VideoReader() = default;

std::uint32_t VideoReader::width() const {
    // A quarter turn swaps the sides: 1920×1080 stored with rotation 90 is reported as 1080×1920,
    // matching the layout the rotation step writes.
    return state_->rotation % 180 == 0 ? state_->coded_width : state_->coded_height;
}
std::uint32_t VideoReader::height() const {
    return state_->rotation % 180 == 0 ? state_->coded_height : state_->coded_width;
}
VideoTime VideoReader::duration() const { return state_->duration; }
int VideoReader::rotation() const { return state_->rotation; }

VideoSourceInfo VideoReader::source_info() const {
    const AVFormatContext* format = state_->format.get();
    VideoSourceInfo info;
    const AVRational rate = format->streams[state_->stream]->avg_frame_rate;
    // An unknown rate such as 0/0 leaves both fields at 0, so a user of the rate must test the
    // denominator before dividing.
    if (rate.num > 0 && rate.den > 0) {
        info.frame_rate_num = static_cast<std::uint32_t>(rate.num);
        info.frame_rate_den = static_cast<std::uint32_t>(rate.den);
    }
    info.rotation = state_->rotation;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* stream = format->streams[i];
        const AVCodecParameters* p = stream->codecpar;
        MediaStreamInfo one;
        one.index = static_cast<int>(i);
        one.kind = p->codec_type == AVMEDIA_TYPE_AUDIO      ? MediaStreamKind::Audio
                   : p->codec_type == AVMEDIA_TYPE_VIDEO    ? MediaStreamKind::Video
                   : p->codec_type == AVMEDIA_TYPE_SUBTITLE ? MediaStreamKind::Subtitle
                                                            : MediaStreamKind::Other;
        // A missing or unreadable title becomes an empty string; the inspection record is passed
        // along to collect read errors.
        one.name = read_stream_text_attribute(one.index, stream->metadata, "title", info.inspection).value_or("");
        one.language = read_stream_text_attribute(one.index, stream->metadata, "language", info.inspection).value_or("");
        if (const AVCodecDescriptor* codec = ffmpeg().avcodec_descriptor_get(p->codec_id)) one.codec = codec->name;
        if (p->codec_type == AVMEDIA_TYPE_AUDIO) {
            if (p->sample_rate > 0) one.sample_rate = static_cast<std::uint32_t>(p->sample_rate);
            if (p->ch_layout.nb_channels > 0) one.channels = static_cast<std::uint32_t>(p->ch_layout.nb_channels);
        }
        info.streams.push_back(std::move(one));
    }
    return info;
}

core::Result<std::unique_ptr<VideoReader>> open_video_reader_with_fallback(const std::filesystem::path& path) {
    ffmpeg().av_log_set_level(AV_LOG_QUIET);
    BRIVANTA_TRY_VOID(load_bounded_ffmpeg());
    auto state = std::make_unique<VideoReader::State>();
    AVFormatContext* raw = nullptr;
    if (ffmpeg().avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0)
        return open_failed("无法打开视频文件", "Cannot open the video file");
    // The handle takes ownership at once, so every later early return closes the input. A failed
    // open leaves raw null and nothing to release.
    state->format.reset(raw);
    // Sizes the container declares are refused before stream probing decodes a frame of them.
    for (unsigned i = 0; i < raw->nb_streams; ++i) {
        // Cover art is skipped here. Negative sizes are raised to 0 before the cast, which would
        // otherwise turn them into huge unsigned values.
        const AVStream* declared = raw->streams[i];
        if (declared->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(declared->disposition & AV_DISPOSITION_ATTACHED_PIC) &&
            static_cast<std::uint64_t>(std::max(declared->codecpar->width, 0)) *
                    static_cast<std::uint64_t>(std::max(declared->codecpar->height, 0)) >
                kMaxVideoFramePixels)
            return open_failed("视频画面尺寸无效或过大", "The video frame size is invalid or too large");
    }
    if (ffmpeg().avformat_find_stream_info(raw, nullptr) < 0)
        return open_failed("无法读取视频流信息", "Cannot read the video's stream information");
    const AVCodec* decoder = nullptr;
    state->stream = ffmpeg().av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (state->stream < 0 || decoder == nullptr)
        return open_failed("视频文件中没有可解码的视频流", "The file holds no video stream that can be decoded");
    AVStream* stream = raw->streams[state->stream];
    const AVCodecParameters* parameters = stream->codecpar;
    // Probing can fill in or change the size, so the chosen stream is checked again, and this time
    // a zero or negative side is refused as well. The later casts to unsigned rely on it.
    if (parameters->width <= 0 || parameters->height <= 0 ||
        static_cast<std::uint64_t>(parameters->width) * static_cast<std::uint64_t>(parameters->height) > kMaxVideoFramePixels)
        return open_failed("视频画面尺寸无效或过大", "The video frame size is invalid or too large");
    state->codec.reset(ffmpeg().avcodec_alloc_context3(decoder));
    if (!state->codec || ffmpeg().avcodec_parameters_to_context(state->codec.get(), parameters) < 0 ||
        ffmpeg().avcodec_open2(state->codec.get(), decoder, nullptr) < 0)
        return open_failed("无法打开视频解码器", "Cannot open the video decoder");
    if (!state->frame || !state->packet) return core::Error::internal("无法分配视频帧");
    state->time_base = stream->time_base;
    state->coded_width = static_cast<std::uint32_t>(parameters->width);
    state->coded_height = static_cast<std::uint32_t>(parameters->height);
    state->rotation = stream_rotation(stream);
    if (stream->duration > 0) {
        // The stream's own duration is preferred: 180000 units of 1/90000 s become 2,000,000,000
        // ns. The container's duration is the second choice, and with neither the reader reports
        // 0.
        state->duration = VideoTime(ffmpeg().av_rescale_q(stream->duration, stream->time_base, AVRational{1, 1'000'000'000}));
    } else if (raw->duration > 0) {
        state->duration = VideoTime(ffmpeg().av_rescale_q(raw->duration, AVRational{1, AV_TIME_BASE}, AVRational{1, 1'000'000'000}));
    }
    // The constructor is private, so std::make_unique could not call it; this function is a
    // friend.
    return std::unique_ptr<VideoReader>(new VideoReader(std::move(state)));
}

core::Result<std::optional<VideoFrame>> read_video_frame(VideoReader& reader) {
    VideoReader::State& s = *reader.state_;
    BRIVANTA_TRY(const bool decoded, decode_next_frame(s.format.get(), s.codec.get(), s.packet.get(), s.frame.get(), s.stream,
                                                       s.cursor, decode_failed()));
    if (!decoded) return std::optional<VideoFrame>();
    AVFrame* f = s.frame.get();
    // A stream may change its size midway; the output keeps the size the reader reported.
    const int w = static_cast<int>(s.coded_width);
    const int h = static_cast<int>(s.coded_height);
    // The call either hands the old context back or frees it and makes a new one. Ownership is
    // therefore released before the call and taken again from its result; keeping the old handle
    // could free the context twice.
    s.scale.reset(ffmpeg().sws_getCachedContext(s.scale.release(), f->width, f->height, static_cast<AVPixelFormat>(f->format), w, h,
                                       AV_PIX_FMT_BGR0, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!s.scale) return decode_failed();
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    std::uint8_t* planes[4] = {pixels.data(), nullptr, nullptr, nullptr};
    // Rows are packed at exactly w × 4 bytes, the layout the rotation step needs.
    const int strides[4] = {w * 4, 0, 0, 0};
    if (ffmpeg().sws_scale(s.scale.get(), f->data, f->linesize, 0, f->height, planes, strides) != h) return decode_failed();
    // FFmpeg's best-effort estimate comes first, then the frame's own timestamp, and with neither
    // the previous frame's time is repeated.
    const std::int64_t pts = f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts;
    VideoFrame out;
    out.time = pts == AV_NOPTS_VALUE ? s.last_time
                                     : VideoTime(ffmpeg().av_rescale_q(pts, s.time_base, AVRational{1, 1'000'000'000}));
    // Streams may start with negative timestamps; these are raised to 0 before being remembered.
    out.time = std::max(out.time, VideoTime(0));
    s.last_time = out.time;
    out.pixels = rotate_frame(pixels, s.coded_width, s.coded_height, s.rotation);
    ffmpeg().av_frame_unref(f);
    return std::optional<VideoFrame>(std::move(out));
}

// Earlier frames are decoded and dropped, so the cost grows with the distance from the current
// position. The end of the stream comes back as an empty optional.
core::Result<std::optional<VideoFrame>> read_video_frame_after(VideoReader& reader, VideoTime time) {
    for (;;) {
        BRIVANTA_TRY(std::optional<VideoFrame> frame, read_video_frame(reader));
        // The tolerance absorbs timestamp rounding: in a 1/1000 s time base a frame due at 33.333
        // ms is stored as 33 ms, and 33 + 1 still reaches 33.333.
        if (!frame || frame->time + std::chrono::milliseconds(1) >= time) return frame;
    }
}

core::Result<void> seek_source_reader(VideoReader& reader, VideoTime time) {
    VideoReader::State& s = *reader.state_;
    const std::int64_t target = ffmpeg().av_rescale_q(time.count(), AVRational{1, 1'000'000'000}, s.time_base);
    // The flag asks for a key frame at or before the target, because decoding has to start from
    // one. On failure the decoder and cursor are left as they were.
    if (ffmpeg().av_seek_frame(s.format.get(), s.stream, target, AVSEEK_FLAG_BACKWARD) < 0)
        return core::Error::io({"视频定位失败", "Seeking the video failed"});
    // Frames buffered from the old position would otherwise come out after the jump. The cursor is
    // reset too, so that an end reached earlier does not carry over.
    ffmpeg().avcodec_flush_buffers(s.codec.get());
    s.cursor = {};
    s.last_time = VideoTime(0);
    return core::ok();
}

}  // namespace brivanta::recording
