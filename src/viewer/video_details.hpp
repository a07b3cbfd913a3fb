#pragma once
// The details strip's source rows: the frame rate, the rotation and one line per stream of the
// file (kind and number, name, language, codec, sample rate, channels).
#include <vector>

#include "core/bilingual_text.hpp"
#include "recording/video_reader.hpp"

namespace brivanta::viewer {

inline constexpr std::size_t kDetailStreams = 128;

struct VideoDetailRow {
    core::BilingualText label;  // empty for a line without a label
    core::BilingualText value;
};

core::BilingualText describe_media_stream(const recording::MediaStreamInfo& stream);
std::vector<VideoDetailRow> source_detail_rows(const recording::VideoSourceInfo& source);

}  // namespace brivanta::viewer
