/*
 * Builds the text rows that describe a video source, in Chinese and English side by side.
 * `source_detail_rows` puts the general facts first, then a line per stream from
 * `describe_media_stream`, then notices about subtitles and the display limit. Names and languages
 * pass through `shown_value`, so blank ones leave no trace in the line.
 */
#include "viewer/video_details.hpp"

#include <fmt/format.h>

#include "core/utf8.hpp"

namespace brivanta::viewer {

namespace {

// Trimmed, cut to 256 characters with "…", control characters as spaces; empty when blank.
std::string shown_value(const std::string& raw) {
    const auto first = raw.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    // The search from the end cannot fail here, as a non-blank character was already found.
    const std::string trimmed = raw.substr(first, raw.find_last_not_of(" \t\r\n") - first + 1);
    std::string out;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < trimmed.size(); ++i) {
        // Continuation bytes are not counted, so the cut falls between characters and never inside
        // one. The first byte of character 257 triggers it; a text of exactly 256 characters gets
        // no "…".
        if (!core::is_utf8_continuation(trimmed[i]) && characters++ == 256) return out + "…";
        // A plain `char` may be signed, and the bytes of non-ASCII text would then be negative and
        // turn into spaces.
        const auto byte = static_cast<unsigned char>(trimmed[i]);
        out += byte < 0x20 || byte == 0x7F ? ' ' : trimmed[i];
    }
    return out;
}

// Adds to both languages at once so that their parts stay in step; the separator goes in only from
// the second part on.
void add(core::BilingualText& text, const std::string& zh, const std::string& en) {
    text.zh += (text.zh.empty() ? "" : " · ") + zh;
    text.en += (text.en.empty() ? "" : " · ") + en;
}

}  // namespace

core::BilingualText describe_media_stream(const recording::MediaStreamInfo& stream) {
    using recording::MediaStreamKind;
    core::BilingualText text;
    const auto kind = stream.kind == MediaStreamKind::Audio      ? std::pair("音频流", "Audio stream")
                      : stream.kind == MediaStreamKind::Video    ? std::pair("视频流", "Video stream")
                      : stream.kind == MediaStreamKind::Subtitle ? std::pair("字幕流", "Subtitle stream")
                                                                 : std::pair("其它流", "Other stream");
    // The parts join in a fixed order, for example "Audio stream #1 · Language: eng · Codec: aac ·
    // 48000 Hz · 2 channels".
    add(text, fmt::format("{} #{}", kind.first, stream.index), fmt::format("{} #{}", kind.second, stream.index));
    if (const std::string name = shown_value(stream.name); !name.empty()) add(text, "名称: " + name, "Name: " + name);
    if (const std::string language = shown_value(stream.language); !language.empty())
        add(text, "语言: " + language, "Language: " + language);
    // A missing codec is stated in words, while the other missing values are left out.
    if (stream.codec.empty()) {
        add(text, "编码未提供", "Codec not provided");
    } else {
        add(text, "编码：" + stream.codec, "Codec: " + stream.codec);
    }
    if (stream.sample_rate) add(text, fmt::format("{} Hz", *stream.sample_rate), fmt::format("{} Hz", *stream.sample_rate));
    if (stream.channels) add(text, fmt::format("{} 声道", *stream.channels), fmt::format("{} channels", *stream.channels));
    return text;
}

std::vector<VideoDetailRow> source_detail_rows(const recording::VideoSourceInfo& source) {
    std::vector<VideoDetailRow> rows;
    // Either half at zero counts as no rate, which also avoids a division by zero. A rate of
    // 30000/1001 shows as "29.970 fps".
    const bool rate = source.frame_rate_num != 0 && source.frame_rate_den != 0;
    const std::string fps =
        rate ? fmt::format("{:.3f} fps", static_cast<double>(source.frame_rate_num) / static_cast<double>(source.frame_rate_den)) : "";
    rows.push_back({{"来源帧率", "Source frame rate"},
                    rate ? core::BilingualText::untranslated(fps) : core::BilingualText{"未提供", "Not provided"}});
    rows.push_back({{"来源旋转", "Source rotation"}, core::BilingualText::untranslated(fmt::format("{}°", source.rotation))});
    rows.push_back({{"来源流", "Source streams"},
                    {fmt::format("媒体源报告 {} 路", source.streams.size()),
                     fmt::format("{} reported by the media source", source.streams.size())}});
    for (std::size_t i = 0; i < source.streams.size() && i < kDetailStreams; ++i)
        rows.push_back({{}, describe_media_stream(source.streams[i])});
    // Looks through all streams, including those past the display limit, and stops at the first
    // subtitle so the notice appears once.
    for (const auto& stream : source.streams) {
        if (stream.kind != recording::MediaStreamKind::Subtitle) continue;
        rows.push_back({{},
                        {"已探测到内嵌字幕，暂不显示；可载入本地 SRT/WebVTT 字幕。",
                         "Embedded subtitles detected; display is unsupported. Load a local SRT/VTT file."}});
        break;
    }
    // With 130 streams the count row says 130, 128 lines follow, and this row explains the
    // difference.
    if (source.streams.size() > kDetailStreams)
        rows.push_back({{"显示范围", "Display limit"},
                        {fmt::format("仅显示前 {} 路", kDetailStreams), fmt::format("Showing the first {} streams", kDetailStreams)}});
    return rows;
}

}  // namespace brivanta::viewer
