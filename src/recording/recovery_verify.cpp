/*
 * Checks a staged video by decoding it from start to end within fixed limits. The file is first
 * opened and matched against the identity in its recovery manifest, and from then on only that
 * descriptor is used, not the name. Packets go to a video and an optional audio decoder, and after
 * each packet the frames that are ready are drained and added to running totals. A step that
 * refuses, fails or is cancelled yields a finished report that is passed straight up, so an empty
 * optional means "carry on". The limits must have been validated before a verification starts.
 */
#include "recording/recovery_verify.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string_view>

#include <fmt/format.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "core/file_io/bounded_read.hpp"
#include "core/file_io/file_identity.hpp"
#include "recording/av_handles.hpp"
#include "recording/av_limits.hpp"
#include "recording/recording_staging.hpp"
#include "recording/recovery_manifest.hpp"

namespace brivanta::recording {
namespace {

using Status = RecoveryVerificationStatus;
using Clock = std::chrono::steady_clock;

// The recovery record is small; anything larger is not one this program wrote.
constexpr std::uint64_t kManifestBytes = 16'384;

// Builds the report for each outcome but success. It carries no partial result: a run stopped
// after 500 frames still reports zero frames and unknown audio.
RecoveryVerificationReport ended(Status status, core::BilingualText detail) {
    return {status, RecoveryAudioResult::unknown, 0, std::move(detail)};
}

// One stream of the file and its decoder.
struct Track {
    // Stays -1 when the file has no such stream. Packet stream indexes are not negative, so an
    // absent audio track matches no packet.
    int stream = -1;
    CodecContext codec;
};

// State of one verification. The time allowance starts at construction, so opening and probing the
// file use it up as well.
class Verification {
public:
    Verification(const RecoveryVerificationLimits& limits, const core::CancelToken& cancel)
        : limits_(limits), cancel_(cancel), started_(Clock::now()) {}

    // Goes from cheap checks to costly ones: file type and size, declared frame sizes, declared
    // duration, and only then decoding. What a file declares is checked again on the decoded
    // frames in drain().
    RecoveryVerificationReport run(int fd) {
        // libavutil keeps one log level for the whole process, so this setting outlasts the run.
        ffmpeg().av_log_set_level(AV_LOG_QUIET);
        if (auto loaded = load_bounded_ffmpeg(); !loaded)
            return ended(Status::unsupported, loaded.error().message());
        struct stat status {};
        if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
            return ended(Status::failed, {"录屏文件不是普通文件", "The recording is not a regular file"});
        // The size limit applies before the demuxer has read anything from the file.
        if (static_cast<std::uint64_t>(status.st_size) > limits_.file_bytes)
            return ended(Status::limit_reached, {"文件大小超过验证上限", "The file is larger than the verification limit"});
        // The descriptor's own entry names the checked file itself, wherever its name has gone.
        const std::string source = fmt::format("/proc/self/fd/{}", fd);
        AVFormatContext* raw = nullptr;
        // Opening the /proc entry of a regular file gives a new file description with its own
        // offset, so reading starts at the beginning wherever the caller's descriptor stands.
        if (ffmpeg().avformat_open_input(&raw, source.c_str(), nullptr, nullptr) < 0)
            return ended(Status::failed, {"无法打开 MP4 文件", "Cannot open the MP4 file"});
        // Ownership is taken only after success, because a failed avformat_open_input frees the
        // context itself.
        InputFormat format(raw);
        // Comes before avformat_find_stream_info, which may decode frames while probing; an
        // oversized picture has to be refused before that.
        for (unsigned i = 0; i < raw->nb_streams; ++i)
            if (auto refused = frame_size_refusal(raw->streams[i]->codecpar)) return *refused;
        if (ffmpeg().avformat_find_stream_info(raw, nullptr) < 0)
            return ended(Status::failed, {"无法读取流信息", "Cannot read the stream information"});
        // The duration is in units of AV_TIME_BASE, a millionth of a second, and the division
        // drops the fraction: with a limit of 10 seconds, 10.9 passes here and 11 does not. An
        // unknown duration is negative and skips the test, leaving it to the frame timestamps.
        if (raw->duration > 0 && raw->duration / AV_TIME_BASE > limits_.media_duration.count())
            return ended(Status::limit_reached, {"媒体时长超过验证上限", "The media is longer than the verification limit"});
        Track video, audio;
        video.stream = ffmpeg().av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (video.stream < 0) return ended(Status::failed, {"文件中没有视频流", "The file holds no video stream"});
        // Takes the first audio stream in file order. Further audio streams are never decoded.
        for (unsigned i = 0; i < raw->nb_streams && audio.stream < 0; ++i)
            if (raw->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) audio.stream = static_cast<int>(i);
        // A decoder that is not available ends the run as unsupported, for audio just as for
        // video: an undecodable sound track is not passed over.
        if (auto refused = open_decoder(raw, video)) return *refused;
        if (audio.stream >= 0)
            if (auto refused = open_decoder(raw, audio)) return *refused;
        Packet packet(ffmpeg().av_packet_alloc());
        // One frame serves both decoders in turn, so drain() must empty it after each use.
        frame_.reset(ffmpeg().av_frame_alloc());
        if (!packet || !frame_) return ended(Status::failed, {"无法分配解码缓冲", "Cannot allocate the decoding buffers"});
        for (;;) {
            if (auto stopped = between_steps()) return *stopped;
            const int read = ffmpeg().av_read_frame(raw, packet.get());
            // Only a regular end of file leaves the loop; another read error fails the file, even
            // when earlier frames decoded well.
            if (read == AVERROR_EOF) break;
            if (read < 0) return ended(Status::failed, {"读取数据包失败", "Reading a packet failed"});
            Track* track = packet->stream_index == video.stream ? &video
                           : packet->stream_index == audio.stream ? &audio
                                                                  : nullptr;
            if (track == nullptr) {
                // The packet is reused for the next read, so its data must be released on this
                // path too.
                ffmpeg().av_packet_unref(packet.get());
                continue;
            }
            const int sent = ffmpeg().avcodec_send_packet(track->codec.get(), packet.get());
            // The decoder keeps its own reference to what it needs, so the packet can be released
            // before the result is looked at.
            ffmpeg().av_packet_unref(packet.get());
            if (sent < 0 && sent != AVERROR(EAGAIN)) return decode_error(track == &video);
            // Draining after each packet makes room for the next one and applies the limits while
            // decoding, not only at the end.
            if (auto stopped = drain(*track, raw)) return *stopped;
        }
        for (Track* track : {&video, &audio}) {
            if (!track->codec) continue;
            // A null packet tells the decoder that no more input comes. Decoders hold frames back
            // for reordering, and without this step the last ones would be neither checked nor
            // counted.
            if (ffmpeg().avcodec_send_packet(track->codec.get(), nullptr) < 0) return decode_error(track == &video);
            if (auto stopped = drain(*track, raw)) return *stopped;
        }
        // Reading and decoding can both finish without an error and still yield no picture, for
        // example when the video stream has no packets.
        if (frames_ == 0) return ended(Status::failed, {"文件中没有可解码的视频帧", "The file holds no decodable video frame"});
        // An audio error would have returned earlier, so an audio stream that got this far is
        // reported as decoded.
        return {Status::passed, audio.stream < 0 ? RecoveryAudioResult::none : RecoveryAudioResult::decoded, frames_, std::nullopt};
    }

private:
    // Looks at the size the stream declares and ignores streams that are not video. An unset size
    // of 0 by 0 passes; drain() tests the real frames.
    std::optional<RecoveryVerificationReport> frame_size_refusal(const AVCodecParameters* p) const {
        if (p->codec_type != AVMEDIA_TYPE_VIDEO) return std::nullopt;
        const auto w = static_cast<std::uint64_t>(std::max(p->width, 0)), h = static_cast<std::uint64_t>(std::max(p->height, 0));
        // The area is limited separately from the sides: with limits of 8,192 per side and
        // 40,000,000 pixels, 8,192 by 8,192 passes the side test but has 67,108,864 pixels. Both
        // factors come from int, so the product fits 64 bits.
        if (w > limits_.frame_side || h > limits_.frame_side || w * h > limits_.frame_pixels)
            return ended(Status::limit_reached, {"画面尺寸超过验证上限", "The frame size exceeds the verification limit"});
        return std::nullopt;
    }

    std::optional<RecoveryVerificationReport> open_decoder(AVFormatContext* format, Track& track) const {
        const AVCodecParameters* parameters = format->streams[track.stream]->codecpar;
        const AVCodec* decoder = ffmpeg().avcodec_find_decoder(parameters->codec_id);
        if (decoder == nullptr)
            return ended(Status::unsupported, {"系统没有此编码的解码器", "The system has no decoder for this codec"});
        // The track owns the context from here on, so it is freed on the failing paths too. The
        // stream's parameters must be copied in before the decoder is opened.
        track.codec.reset(ffmpeg().avcodec_alloc_context3(decoder));
        if (!track.codec || ffmpeg().avcodec_parameters_to_context(track.codec.get(), parameters) < 0 ||
            ffmpeg().avcodec_open2(track.codec.get(), decoder, nullptr) < 0)
            return ended(Status::unsupported, {"无法打开解码器", "Cannot open the decoder"});
        return std::nullopt;
    }

    // Asked before each packet and after each accepted frame, so one packet that yields many
    // frames cannot delay a cancellation or the time limit for long.
    std::optional<RecoveryVerificationReport> between_steps() const {
        if (cancel_.is_cancelled()) return ended(Status::cancelled, {"验证已取消", "The verification was cancelled"});
        if (Clock::now() - started_ > limits_.elapsed)
            return ended(Status::limit_reached, {"验证时间已用完", "The verification ran out of time"});
        return std::nullopt;
    }

    static RecoveryVerificationReport decode_error(bool video) {
        return video ? ended(Status::failed, {"视频数据解码失败", "Decoding the video failed"})
                     : ended(Status::failed, {"音频数据解码失败", "Decoding the audio failed"});
    }

    // Takes every frame the decoder holds now and counts it against the limits.
    std::optional<RecoveryVerificationReport> drain(Track& track, AVFormatContext* format) {
        const AVStream* stream = format->streams[track.stream];
        for (;;) {
            const int received = ffmpeg().avcodec_receive_frame(track.codec.get(), frame_.get());
            // EAGAIN means the decoder wants another packet and EOF that it is fully flushed.
            // Neither is an error, and both send run() on.
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return std::nullopt;
            if (received < 0) return decode_error(stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO);
            std::uint64_t bytes = 0;
            // Counts the size of the buffers behind the frame, which can exceed the visible
            // picture because of padding. The total covers all frames so far, not the memory in
            // use now.
            for (const AVBufferRef* buffer : frame_->buf)
                if (buffer != nullptr) bytes += buffer->size;
            decoded_bytes_ += bytes;
            if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
                // A stream can change its picture size midway, so the declared size tested at the
                // start does not vouch for each frame.
                const auto w = static_cast<std::uint64_t>(std::max(frame_->width, 0));
                const auto h = static_cast<std::uint64_t>(std::max(frame_->height, 0));
                if (w > limits_.frame_side || h > limits_.frame_side || w * h > limits_.frame_pixels) {
                    ffmpeg().av_frame_unref(frame_.get());
                    return ended(Status::limit_reached, {"画面尺寸超过验证上限", "The frame size exceeds the verification limit"});
                }
                // Counted before the comparison: with a limit of 100 frames, the 100th passes and
                // the 101st stops the run.
                if (++frames_ > limits_.video_frames) {
                    ffmpeg().av_frame_unref(frame_.get());
                    return ended(Status::limit_reached, {"视频帧数超过验证上限", "The video has more frames than the verification limit"});
                }
            } else {
                // Counts samples over all channels: 1,024 samples in stereo add 2,048. A frame
                // that names no channels counts as one.
                samples_ += static_cast<std::uint64_t>(std::max(frame_->nb_samples, 0)) *
                            static_cast<std::uint64_t>(std::max(frame_->ch_layout.nb_channels, 1));
            }
            // Read before the unref, which resets the frame's fields.
            const std::int64_t pts = frame_->best_effort_timestamp;
            ffmpeg().av_frame_unref(frame_.get());
            if (samples_ > limits_.audio_samples)
                return ended(Status::limit_reached, {"音频采样数超过验证上限", "The audio has more samples than the verification limit"});
            if (decoded_bytes_ > limits_.decoded_bytes)
                return ended(Status::limit_reached, {"解码数据量超过验证上限", "The decoded data exceeds the verification limit"});
            // Converts the timestamp to whole seconds, rounding to the nearest: 900,000 at a time
            // base of 1/90,000 is 10. This catches media that runs longer than its header
            // declares. Frames without a timestamp are left to the other limits.
            if (pts != AV_NOPTS_VALUE && stream->time_base.den > 0 &&
                ffmpeg().av_rescale_q(pts, stream->time_base, AVRational{1, 1}) > limits_.media_duration.count())
                return ended(Status::limit_reached, {"媒体时长超过验证上限", "The media is longer than the verification limit"});
            if (auto stopped = between_steps()) return stopped;
        }
    }

    const RecoveryVerificationLimits limits_;
    const core::CancelToken cancel_;
    const Clock::time_point started_;
    Frame frame_;
    // Counts video frames only, while the decoded bytes below add up over both tracks.
    std::uint64_t frames_ = 0;
    std::uint64_t samples_ = 0;
    std::uint64_t decoded_bytes_ = 0;
};

}  // namespace

// Each limit must lie above zero and at or below its hard cap, so zero cannot stand for
// "unlimited". The same lambda serves durations and plain integers because it builds its zero from
// the value's own type.
bool recovery_limits_valid(const RecoveryVerificationLimits& l) {
    const auto& cap = kRecoveryHardCaps;
    const auto within = [](auto value, auto most) { return value > decltype(value){0} && value <= most; };
    return within(l.elapsed, cap.elapsed) && within(l.media_duration, cap.media_duration) && within(l.file_bytes, cap.file_bytes) &&
           within(l.video_frames, cap.video_frames) && within(l.decoded_bytes, cap.decoded_bytes) &&
           within(l.audio_samples, cap.audio_samples) && within(l.frame_pixels, cap.frame_pixels) && within(l.frame_side, cap.frame_side);
}

// Hands out a descriptor only for the video the manifest registers. The folder name and the kind
// are tested before anything is read from disk.
core::Result<core::UniqueFd> open_registered_recovery_file(const std::filesystem::path& staging_folder, RecoveryFileKind kind) {
    const std::string name = staging_folder.filename().string();
    // A path ending in a slash has an empty file name and is refused here too.
    if (!name.starts_with(kStagingPrefix) || name.size() == kStagingPrefix.size())
        return core::Error::bad_input({"不是录屏暂存目录", "This is not a recording staging folder"});
    if (!is_recovery_mp4_kind(kind)) return core::Error::bad_input({"只能验证 MP4 文件", "Only MP4 files can be verified"});
    BRIVANTA_TRY(auto bytes, core::read_file_bounded(staging_folder / "recovery.json",
                                                     {.budget_bytes = kManifestBytes, .what = {"读取恢复清单", "reading the recovery manifest"}}));
    BRIVANTA_TRY(auto manifest, read_recovery_manifest({reinterpret_cast<const char*>(bytes.data()), bytes.size()}));
    // Only the take's own video is registered with its identity.
    if (kind != RecoveryFileKind::video || !manifest.video_identity)
        return core::Error::bad_input({"清单未登记此文件的身份", "The manifest records no identity for this file"});
    const auto path = staging_folder / recovery_file_name(kind);
    // O_NOFOLLOW refuses a symbolic link under the video's name, and O_NONBLOCK keeps the open
    // from waiting on a FIFO.
    core::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK));
    if (!fd) return core::Error::from_errno(errno, {"打开录屏文件", "opening the recording file"});
    // Read from the open descriptor, not from the path, so the identity compared belongs to the
    // very file that will be decoded, even if the name is replaced afterwards.
    BRIVANTA_TRY(const auto identity, core::read_descriptor_identity(fd.get()));
    if (identity != *manifest.video_identity)
        return core::Error::bad_input({"文件身份与清单不同", "The file's identity differs from the manifest"});
    return fd;
}

// Borrows the descriptor: it is not closed here and must stay open until the call returns. No
// manifest is consulted, so matching the identity is up to the caller.
RecoveryVerificationReport verify_recording_descriptor(int fd, const RecoveryVerificationLimits& limits, const core::CancelToken& cancel) {
    if (!recovery_limits_valid(limits)) return ended(Status::failed, {"验证上限无效", "The verification limits are invalid"});
    if (cancel.is_cancelled()) return ended(Status::cancelled, {"验证已取消", "The verification was cancelled"});
    return Verification(limits, cancel).run(fd);
}

RecoveryVerificationReport verify_recovered_recording(const std::filesystem::path& staging_folder, RecoveryFileKind kind,
                                                      const core::CancelToken& cancel, const RecoveryVerificationLimits& limits) {
    // Tested before the disk is touched. verify_recording_descriptor repeats the test because it
    // can also be called on its own.
    if (!recovery_limits_valid(limits)) return ended(Status::failed, {"验证上限无效", "The verification limits are invalid"});
    auto fd = open_registered_recovery_file(staging_folder, kind);
    // Whatever kept the file from being opened, be it a bad folder name, an unreadable manifest or
    // a different identity, is reported as failed with that error's message.
    if (!fd) return ended(Status::failed, fd.error().message());
    return verify_recording_descriptor(fd->get(), limits, cancel);
}

}  // namespace brivanta::recording
