/*
 * Covers the path of a subtitle file from raw bytes to the cues on screen at a given moment. Bytes
 * are decoded, split into SRT or WebVTT cues, cleaned of markup and sorted; a delay then shifts
 * the time used for looking them up. Most tests feed text straight to the parser, and the limits
 * test also reads real files. Failures are compared by their English text or by their kind, since
 * a viewer sees the reason and the line it came from.
 */
#include "video/video_view_subtitles.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_data_dir.hpp"

namespace brivanta::video {
namespace {

using std::chrono::milliseconds;

// The parser stops when this flag is true, so a constant false lets it run to its end.
const std::atomic<bool> kGoOn{false};

// Only a view of the caller's text, which must outlive its use.
std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

SubtitleResult<SubtitleTrack> parse(std::string_view text) { return parse_subtitles(bytes_of(text), kGoOn); }

// Returns a word instead of failing when the text is accepted, so a missing refusal shows up in
// the comparison with the expected message.
std::string error_of(std::string_view text) {
    const auto track = parse(text);
    return track ? std::string("accepted") : track.error().text.en;
}

TEST(SubtitleTime, FollowsEachFormatsSeparators) {
    struct Case {
        const char* text;
        bool webvtt;
        std::optional<std::uint64_t> ms;
    };
    // 01:02:03,456 is 3600 + 120 + 3 = 3723 s and 456 ms. SRT takes a comma and needs the hours;
    // WebVTT takes a dot and may leave them out. Minutes and seconds have two digits and stay
    // below 60, the fraction has exactly three digits, and an hour count too big for 64 bits is
    // refused instead of wrapping round.
    const Case cases[] = {
        {"01:02:03,456", false, 3'723'456}, {"1:02:03,456", false, 3'723'456}, {"00:00:01.000", true, 1000},
        {"02:03.456", true, 123'456},       {"02:03,456", false, std::nullopt}, {"00:00:01.000", false, std::nullopt},
        {"00:00:01,000", true, std::nullopt}, {"00:60:00,000", false, std::nullopt}, {"00:00:60,000", false, std::nullopt},
        {"00:00:1,000", false, std::nullopt}, {"00:00:01,00", false, std::nullopt}, {"00:00:01,0000", false, std::nullopt},
        {"+1:00:01,000", false, std::nullopt}, {"99999999999999999999:00:00,000", false, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_subtitle_time(c.text, c.webvtt), c.ms) << c.text;
}

TEST(SubtitleParse, SrtCuesAreSortedAndCleaned) {
    // The cues start at 5, 1 and 2 s to show the sorting. The second has no index line, and both
    // kinds of line ending occur.
    const auto track = parse(
        "2\r\n00:00:05,000 --> 00:00:06,500\r\n<i>second</i> &amp;lt; &#65;&#x41;&#0; &bogus; <br>\r\n\r\n"
        "00:00:01,000 --> 00:00:09,000\r\n  long\tcue  \r\n  two  \r\n\r\n"
        "3\n00:00:02,000 --> 00:00:03,000\n<b></b>  \n");
    ASSERT_TRUE(track.has_value()) << track.error().text.en;
    EXPECT_FALSE(track->webvtt);
    ASSERT_EQ(track->cues.size(), 2u);  // the third cue is only tags and is dropped
    // The tab becomes a space and the outer blanks go, while the break between the two lines
    // stays.
    EXPECT_EQ(track->cues[0].text, "long cue\ntwo");
    // Entities are decoded once, so &amp;lt; ends as &lt; and not as a bracket. Number zero
    // becomes the replacement character, and unknown entities and tags stay as written.
    EXPECT_EQ(track->cues[1].text, "second &lt; AA\uFFFD &bogus; <br>");
    EXPECT_EQ(track->cues[1].start, milliseconds(5000));
    // Each entry is the latest end among the cues up to that one: 9000, then the larger of 9000
    // and 6500. It tells a lookup going backwards whether an earlier cue can still be showing.
    EXPECT_EQ(track->end_maxima, (std::vector<SubtitleTime>{milliseconds(9000), milliseconds(9000)}));
    // The long early cue is still found at 5.5 s through the end maxima.
    const auto active = active_subtitle_cues(*track, milliseconds(5500));
    // 5.5 s lies both in 1 to 9 s and in 5 to 6.5 s.
    ASSERT_EQ(active.size(), 2u);
    EXPECT_TRUE(active_subtitle_cues(*track, milliseconds(9000)).empty() ||
                active_subtitle_cues(*track, milliseconds(9000)).back().end <= milliseconds(9000));
    EXPECT_TRUE(active_subtitle_cues(*track, milliseconds(500)).empty());
}

TEST(SubtitleParse, WebVttHeaderBlocksAndCueSettings) {
    // The byte order mark and the title after WEBVTT are allowed. The NOTE block is skipped even
    // though it holds a valid time line, so one cue is left. The cue's name and the settings
    // behind its end time do not reach the text.
    const auto track = parse(
        "\xEF\xBB\xBFWEBVTT - a title\n\nNOTE this is skipped\n00:00:00.000 --> 00:00:01.000\n\nSTYLE\n::cue {}\n\n"
        "id-1\n00:01.000 --> 00:02.000 align:start\nhello <00:01.500>world <c.red>red</c>\n");
    ASSERT_TRUE(track.has_value()) << track.error().text.en;
    EXPECT_TRUE(track->webvtt);
    ASSERT_EQ(track->cues.size(), 1u);
    EXPECT_EQ(track->cues[0].text, "hello world red");
    EXPECT_EQ(track->cues[0].end, milliseconds(2000));
    // In SRT the same time-stamp tag stays as written.
    EXPECT_EQ(parse("1\n00:00:01,000 --> 00:00:02,000\na <00:01.500> b\n")->cues[0].text, "a <00:01.500> b");
}

TEST(SubtitleParse, EachRuleReportsItsLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"", "No subtitle text to display"},
        {"\n  \n", "No subtitle text to display"},
        {"WEBVTT\nX-TIMESTAMP-MAP =LOCAL:00:00:00.000\n", "Invalid subtitle at line 2: External subtitle timestamp mapping is not supported"},
        {"WEBVTT\n00:00.000 --> 00:01.000\nx\n", "Invalid subtitle at line 2: Missing blank line after the subtitle header"},
        {"NOTE\n00:00:00,000 --> 00:00:01,000\nx\n", "Invalid subtitle at line 1: Invalid subtitle index"},
        {"\n\n7\n", "Invalid subtitle at line 3: Missing subtitle time range"},
        {"1\n00:00:01.000 --> 00:00:02,000\nx\n", "Invalid subtitle at line 2: Invalid time range or end is not after start"},
        {"1\n00:00:01,000 --> 00:00:02,000 x\nx\n", "Invalid subtitle at line 2: Invalid time range or end is not after start"},
        {"1\n00:00:02,000 --> 00:00:02,000\nx\n", "Invalid subtitle at line 2: Invalid time range or end is not after start"},
        {"1\n00:00:01,000 --> 00:00:02,000\nok\nbad\x01\n", "Invalid subtitle at line 4: Subtitle contains invalid control characters"},
        {"\xC3\x28", "Subtitles require valid UTF-8 or BOM-marked UTF-16, without NUL characters"},
    };
    for (const Case& c : cases) EXPECT_EQ(error_of(c.text), c.error) << c.text;
    // Built with a length, since a plain literal would end at the NUL and hide it from the parser.
    const std::string with_nul("1\n00:00:01,000 --> 00:00:02,000\na\0b\n", 35);
    EXPECT_EQ(error_of(with_nul), "Subtitles require valid UTF-8 or BOM-marked UTF-16, without NUL characters");
}

TEST(SubtitleParse, Utf16WithByteOrderMarks) {
    // The last character lies above U+FFFF and takes two UTF-16 units, so pairs have to be joined
    // in both byte orders.
    const std::u16string text = u"1\n00:00:01,000 --> 00:00:02,000\n\u4F60\u597D \U0001F600\n";
    for (const bool little : {true, false}) {
        std::vector<std::uint8_t> bytes = little ? std::vector<std::uint8_t>{0xFF, 0xFE} : std::vector<std::uint8_t>{0xFE, 0xFF};
        for (const char16_t u : text) {
            const auto lo = static_cast<std::uint8_t>(u & 0xFF), hi = static_cast<std::uint8_t>(u >> 8);
            bytes.push_back(little ? lo : hi);
            bytes.push_back(little ? hi : lo);
        }
        const auto track = parse_subtitles(bytes, kGoOn);
        ASSERT_TRUE(track.has_value()) << track.error().text.en;
        EXPECT_EQ(track->cues[0].text, "\u4F60\u597D \U0001F600");
        // One more byte leaves half a unit at the end, which must be an error and not be dropped.
        bytes.push_back(0x20);
        EXPECT_EQ(parse_subtitles(bytes, kGoOn).error().kind, SubtitleErrorKind::Encoding);
    }
    // 0xD800 opens a pair, but the letter A follows instead of its second half.
    const std::vector<std::uint8_t> lone{0xFF, 0xFE, 0x00, 0xD8, 0x41, 0x00};
    EXPECT_EQ(parse_subtitles(lone, kGoOn).error().kind, SubtitleErrorKind::Encoding);
    // A NUL is refused here just as in UTF-8.
    const std::vector<std::uint8_t> nul{0xFF, 0xFE, 0x41, 0x00, 0x00, 0x00};
    EXPECT_EQ(parse_subtitles(nul, kGoOn).error().kind, SubtitleErrorKind::Encoding);
}

TEST(SubtitleParse, LimitsAtTheirBounds) {
    std::string lines(100'000, '\n');  // 100,001 lines
    // The text is blank throughout, so this answer also shows that the line count is checked
    // before the lack of text is reported.
    EXPECT_EQ(error_of(lines), "Subtitle limit exceeded: line count");
    EXPECT_EQ(error_of("1\n00:00:01,000 --> 00:00:02,000\n" + std::string(16'385, 'x') + "\n"),
              "Subtitle limit exceeded: line length");
    std::string many = "1\n00:00:01,000 --> 00:00:02,000\n";
    // The 129 short lines belong to one cue, as no blank line parts them, and are far from the
    // other limits.
    for (int i = 0; i < 129; ++i) many += "x\n";
    EXPECT_EQ(error_of(many), "Subtitle limit exceeded: lines per cue");

    testing::TempDataDir dir;
    const std::filesystem::path exact = dir.path() / "exact.srt";
    // Blank padding lines of 64 bytes bring the file to exactly the limit within the line limits.
    std::string file = "1\n00:00:01,000 --> 00:00:02,000\nx\n";
    while (file.size() + 64 <= kSubtitleFileLimit) file += std::string(63, ' ') + "\n";
    // Fills the last gap of fewer than 64 bytes, which the loop above cannot.
    file.resize(kSubtitleFileLimit, ' ');
    std::ofstream(exact, std::ios::binary) << file;
    // The limit itself is still allowed; the single byte added next is what breaks it. Each stream
    // is a temporary and closes at the end of its statement, so the file is complete when it is
    // read.
    EXPECT_TRUE(read_subtitle_file(exact, kGoOn).has_value());
    std::ofstream(exact, std::ios::binary | std::ios::app) << ' ';
    EXPECT_EQ(read_subtitle_file(exact, kGoOn).error().text.en, "Subtitle limit exceeded: file byte count");
    std::atomic<bool> cancel{true};
    // The file is too long by now, yet a cancel that was already set is what gets reported.
    EXPECT_EQ(read_subtitle_file(exact, cancel).error().kind, SubtitleErrorKind::Canceled);
    EXPECT_EQ(read_subtitle_file(dir.path() / "none.srt", kGoOn).error().kind, SubtitleErrorKind::LoadFailed);
}

TEST(SubtitleDelay, SaturatesAndShiftsTheLookup) {
    // 599'800 + 500 would be 600'300 and is held at 600'000. The result says whether the delay
    // changed, so it is true for this partial step and false for the next.
    std::int32_t delay = 599'800;
    EXPECT_TRUE(adjust_subtitle_delay(delay, 500));
    EXPECT_EQ(delay, 600'000);
    EXPECT_FALSE(adjust_subtitle_delay(delay, 500));
    delay = -600'000;
    // This sum does not fit in 32 bits, so it must not be formed there; the delay is already at
    // its lower end and stays.
    EXPECT_FALSE(adjust_subtitle_delay(delay, INT32_MIN));
    // The delay is taken off the position: 1000 - 1500 lies before the start and has no lookup
    // time, 1000 - 500 gives 500, and a negative delay adds, giving 1500.
    EXPECT_EQ(subtitle_lookup_time(1500, milliseconds(1000)), std::nullopt);
    EXPECT_EQ(subtitle_lookup_time(500, milliseconds(1000)), milliseconds(500));
    EXPECT_EQ(subtitle_lookup_time(-500, milliseconds(1000)), milliseconds(1500));
}

}  // namespace
}  // namespace brivanta::video
