#pragma once
// The decoder of a video file's first video stream for the video viewer and the GIF export:
// frames of 4 bytes a pixel (B, G, R, X) in the display orientation, with their presentation
// times, read forward from any point.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "recording/media_attribute_read.hpp"

namespace brivanta::recording {

using VideoTime = std::chrono::nanoseconds;

// One stream of the file, as the details of the viewer list it.
enum class MediaStreamKind : std::uint8_t { Audio, Video, Subtitle, Other };
struct MediaStreamInfo {
    int index = 0;
    MediaStreamKind kind = MediaStreamKind::Other;
    std::string name;      // the stream's title, empty when absent
    std::string language;  // empty when absent
    std::string codec;     // the decoder's name, empty when unknown
    std::optional<std::uint32_t> sample_rate;
    std::optional<std::uint32_t> channels;
};

struct VideoSourceInfo {
    std::uint32_t frame_rate_num = 0;  // 0 when unknown
    std::uint32_t frame_rate_den = 0;
    int rotation = 0;
    std::vector<MediaStreamInfo> streams;
    // Attributes of the streams that could not be read.
    InspectionErrors inspection{};
};

struct VideoFrame {
    std::vector<std::uint8_t> pixels;  // width × height × 4, rows of width × 4 bytes
    VideoTime time{0};
};

class VideoReader {
public:
    ~VideoReader();
    VideoReader(const VideoReader&) = delete;
    VideoReader& operator=(const VideoReader&) = delete;

    // The frame size in the display orientation (rotation applied).
    std::uint32_t width() const;
    std::uint32_t height() const;
    VideoTime duration() const;
    // Clockwise degrees the stored frames are turned to be shown: 0, 90, 180 or 270.
    int rotation() const;
    // The frame rate and every stream of the file.
    VideoSourceInfo source_info() const;

    struct State;

private:
    friend core::Result<std::unique_ptr<VideoReader>> open_video_reader_with_fallback(const std::filesystem::path&);
    friend core::Result<std::optional<VideoFrame>> read_video_frame(VideoReader&);
    friend core::Result<void> seek_source_reader(VideoReader&, VideoTime);
    explicit VideoReader(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// Largest frame the reader decodes; bigger streams are refused before any frame is allocated.
inline constexpr std::uint64_t kMaxVideoFramePixels = 8192ull * 8192ull;

core::Result<std::unique_ptr<VideoReader>> open_video_reader_with_fallback(const std::filesystem::path& path);
// The next decoded frame, none at the end of the stream.
core::Result<std::optional<VideoFrame>> read_video_frame(VideoReader& reader);
// The next frame whose time plus 1 ms is not earlier than `time`.
core::Result<std::optional<VideoFrame>> read_video_frame_after(VideoReader& reader, VideoTime time);
core::Result<void> seek_source_reader(VideoReader& reader, VideoTime time);

}  // namespace brivanta::recording
