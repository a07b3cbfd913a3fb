/*
 * Copies the packets of a source's best video stream and, if it has one, its best audio stream
 * into a new MP4 without decoding them. The order is fixed: open and probe the source, add the
 * output streams, write the header, copy packets, write the trailer. A read that fails during the
 * copy ends it just as the end of the file does, so what came before is kept. A source that yields
 * no video packet is an error.
 */
#include "recording/playable_remux.hpp"

#include <vector>

#include "recording/av_handles.hpp"
#include "recording/av_limits.hpp"

namespace brivanta::recording {
namespace {

core::Error unreadable() {
    return core::Error::bad_input({"中断的录屏没有可用的画面", "The interrupted recording holds no usable video"});
}

core::Error write_failed() {
    return core::Error::io({"写入恢复的录屏失败", "Writing the recovered recording failed"});
}

}  // namespace

core::Result<RemuxSummary> remux_playable_prefix(const std::filesystem::path& source, const std::filesystem::path& destination) {
    BRIVANTA_TRY_VOID(load_bounded_ffmpeg());
    AVFormatContext* raw_in = nullptr;
    if (ffmpeg().avformat_open_input(&raw_in, source.c_str(), nullptr, nullptr) < 0) return std::unexpected(unreadable());
    InputFormat in(raw_in);
    if (ffmpeg().avformat_find_stream_info(in.get(), nullptr) < 0) return std::unexpected(unreadable());
    const int video = ffmpeg().av_find_best_stream(in.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (video < 0) return std::unexpected(unreadable());
    const int audio = ffmpeg().av_find_best_stream(in.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);

    AVFormatContext* raw_out = nullptr;
    if (ffmpeg().avformat_alloc_output_context2(&raw_out, nullptr, "mp4", destination.c_str()) < 0) return std::unexpected(write_failed());
    OutputFormat out(raw_out);
    // Input stream index to output stream index, -1 for streams left out. With audio at input 0,
    // data at 1 and video at 2 it becomes {1, -1, 0}, since video is added first.
    std::vector<int> mapping(in->nb_streams, -1);
    for (const int index : {video, audio}) {
        if (index < 0) continue;
        AVStream* stream = ffmpeg().avformat_new_stream(out.get(), nullptr);
        if (stream == nullptr || ffmpeg().avcodec_parameters_copy(stream->codecpar, in->streams[index]->codecpar) < 0)
            return std::unexpected(write_failed());
        // A tag copied from another container may not be valid in MP4; 0 lets the muxer choose
        // one.
        stream->codecpar->codec_tag = 0;
        stream->time_base = in->streams[index]->time_base;
        mapping[static_cast<std::size_t>(index)] = stream->index;
    }
    if (ffmpeg().avio_open2(&out->pb, destination.c_str(), AVIO_FLAG_WRITE, nullptr, nullptr) < 0) return std::unexpected(write_failed());
    if (ffmpeg().avformat_write_header(out.get(), nullptr) < 0) return std::unexpected(write_failed());

    RemuxSummary summary;
    const AVRational video_base = in->streams[video]->time_base;
    std::int64_t video_end = 0;
    Packet packet(ffmpeg().av_packet_alloc());
    while (ffmpeg().av_read_frame(in.get(), packet.get()) >= 0) {
        const int mapped = mapping[static_cast<std::size_t>(packet->stream_index)];
        if (mapped < 0 || packet->pts == AV_NOPTS_VALUE) {
            ffmpeg().av_packet_unref(packet.get());
            continue;
        }
        if (packet->stream_index == video) {
            // The copy starts at a picture that decodes on its own.
            if (summary.video_packets == 0 && (packet->flags & AV_PKT_FLAG_KEY) == 0) {
                ffmpeg().av_packet_unref(packet.get());
                continue;
            }
            ++summary.video_packets;
            // Packets come in decode order, so with reordered pictures the last one read need not
            // end last: times 0, 3, 1, 2 with duration 1 give 4. Taken before rescaling, in
            // video_base units.
            video_end = std::max(video_end, packet->pts + std::max<std::int64_t>(packet->duration, 0));
        } else {
            ++summary.audio_packets;
        }
        const AVRational from = in->streams[packet->stream_index]->time_base;
        packet->stream_index = mapped;
        // avformat_write_header may have changed the output time base, so it is read from the
        // stream here.
        ffmpeg().av_packet_rescale_ts(packet.get(), from, out->streams[mapped]->time_base);
        // Takes over the packet's reference and leaves the packet blank, so no unref follows.
        if (ffmpeg().av_interleaved_write_frame(out.get(), packet.get()) < 0) return std::unexpected(write_failed());
    }
    if (summary.video_packets == 0) return std::unexpected(unreadable());
    if (ffmpeg().av_write_trailer(out.get()) < 0 || ffmpeg().avio_closep(&out->pb) < 0) return std::unexpected(write_failed());
    summary.video_duration = std::chrono::nanoseconds(ffmpeg().av_rescale_q(video_end, video_base, AVRational{1, 1'000'000'000}));
    return summary;
}

}  // namespace brivanta::recording
