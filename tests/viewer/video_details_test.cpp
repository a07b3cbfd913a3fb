/*
 * Checks the texts of the video details: the line for one stream in English and Chinese, and the
 * rows for a whole source, with their limits and the wording for values that are unknown.
 */
#include "viewer/video_details.hpp"

#include <gtest/gtest.h>

namespace brivanta::viewer {
namespace {

using recording::MediaStreamInfo;
using recording::MediaStreamKind;

TEST(VideoDetails, DescribesEachStream) {
    struct Case {
        MediaStreamInfo stream;
        std::string en;
        std::string zh;
    };
    // Names are trimmed, a control character becomes a space, and text past 256 characters is cut
    // with "…". A blank name or language drops out together with its label, while a missing codec
    // is said. "a\x01" and "b" are separate literals because b is a hex digit and would otherwise
    // join the escape.
    const Case cases[] = {
        {{1, MediaStreamKind::Audio, "  Commentary\t", "eng", "aac", 48000, 2},
         "Audio stream #1 · Name: Commentary · Language: eng · Codec: aac · 48000 Hz · 2 channels",
         "音频流 #1 · 名称: Commentary · 语言: eng · 编码：aac · 48000 Hz · 2 声道"},
        {{0, MediaStreamKind::Video, "", "", "h264", {}, {}}, "Video stream #0 · Codec: h264", "视频流 #0 · 编码：h264"},
        {{3, MediaStreamKind::Other, "a\x01" "b", " ", "", {}, {}}, "Other stream #3 · Name: a b · Codec not provided",
         "其它流 #3 · 名称: a b · 编码未提供"},
        {{2, MediaStreamKind::Subtitle, std::string(300, 'n'), "", "subrip", {}, {}},
         "Subtitle stream #2 · Name: " + std::string(256, 'n') + "… · Codec: subrip",
         "字幕流 #2 · 名称: " + std::string(256, 'n') + "… · 编码：subrip"},
    };
    for (const Case& c : cases) {
        const core::BilingualText text = describe_media_stream(c.stream);
        EXPECT_EQ(text.en, c.en);
        EXPECT_EQ(text.zh, c.zh);
    }
}

TEST(VideoDetails, SourceRowsListAtMost128StreamsAndNoteEmbeddedSubtitles) {
    recording::VideoSourceInfo source{.frame_rate_num = 30000, .frame_rate_den = 1001, .rotation = 90, .streams = {}};
    for (int i = 0; i < 130; ++i)
        source.streams.push_back({i, i == 129 ? MediaStreamKind::Subtitle : MediaStreamKind::Audio, "", "", "opus", {}, {}});
    const auto rows = source_detail_rows(source);
    // Three fixed rows, 128 streams and two notes make 133, so the last stream is at 130 and the
    // notes are at 131 and 132.
    ASSERT_EQ(rows.size(), 3u + 128u + 2u);
    EXPECT_EQ(rows[0].value.en, "29.970 fps");
    EXPECT_EQ(rows[1].value.en, "90°");
    EXPECT_EQ(rows[2].value.en, "130 reported by the media source");
    EXPECT_EQ(rows[3 + 127].value.en, "Audio stream #127 · Codec: opus");
    EXPECT_EQ(rows[131].value.en, "Embedded subtitles detected; display is unsupported. Load a local SRT/VTT file.");
    EXPECT_EQ(rows[132].label.en, "Display limit");
    EXPECT_EQ(rows[132].value.en, "Showing the first 128 streams");

    const auto unknown = source_detail_rows({});
    EXPECT_EQ(unknown[0].value.en, "Not provided");
    EXPECT_EQ(unknown.size(), 3u);
}

}  // namespace
}  // namespace brivanta::viewer
