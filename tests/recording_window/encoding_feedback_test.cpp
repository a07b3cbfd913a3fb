/*
 * Checks how a RecordingReport turns into text. describe_encoding_feedback gives a summary, a
 * scope sentence and a list of lines, encoding_info_rows passes these on, and take_info_text names
 * a file's format, quality and size. Most tests start from fullest_report, whose parts are filled
 * in, and then compare all lines or change one part and look for the line it affects. The language
 * is a setting shared by the whole process, so the fixture sets it around each test.
 */
#include "recording_window/encoding_feedback.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "recording_window/take_info_text.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::recording_window {
namespace {

using core::json::Tree;
using recording::RecordingReport;

class EncodingFeedbackTest : public ::testing::Test {
protected:
    // The expected texts are English, so the language has to be set before a test asks for any.
    void SetUp() override { settings::resolve_ui_language(settings::UiLanguage::english); }
    // Puts Chinese back whatever the test chose, since later tests in the same process share the
    // setting.
    void TearDown() override { settings::resolve_ui_language(settings::UiLanguage::chinese); }
};

// Builds one record of the writer's parameter checks. `set` is a Tree and not a bool so that a
// caller can pass null, which the text shows as "Set result unknown".
Tree check(std::string_view key, Tree value, std::string_view source, Tree observed, Tree set = true) {
    // Two numbers give true or false, as 120 against 60 gives false; a null on either side gives
    // null, meaning that no comparison was possible. This has to run before `value` is moved into
    // the record below.
    const Tree matches = value.is_number() && observed.is_number() ? Tree(value == observed) : Tree(nullptr);
    return Tree{{"request", {{"key", key}, {"value", std::move(value)}, {"source", source}, {"set_succeeded", std::move(set)}}},
                {"observed", observed},
                {"read_error", nullptr},
                {"matches_request", matches}};
}

// A writer report with every part the texts read: an encoder on an adapter with a diagnostic,
// colour tags, both trial steps and one check per property.
RecordingReport fullest_report() {
    // The colour tags are stored as codes and come out as names: nominal range 2 as 16–235,
    // transfer function 5 as BT.709, chroma siting 7 as Cosited. The frame rate is a pair that is
    // printed as it stands, 60/2, and not reduced to 30.
    Tree output{{"stream_id", 0},
                {"major_type", recording::kMajorTypeVideo},
                {"subtype", *recording::video_subtype_text(recording::StreamCodec::h264)},
                {"size", Tree::array({1280, 720})},
                {"fps", Tree::array({60, 2})},
                {"colorimetry",
                 {{"nominal_range", 2}, {"transfer_matrix", 1}, {"transfer_function", 5}, {"primaries", 2},
                  {"chroma_siting", 7}, {"read_errors", Tree::object()}}}};
    // The high part of the LUID is signed, hence -1, which has to appear in the text with its
    // sign.
    Tree video{{"expected_codec", "h264"},
               {"encoder", {{"clsid", nullptr}, {"name", "libx264"}, {"hardware_url", nullptr}, {"kind", "software"}}},
               {"encoder_adapter", {{"name", "Card"}, {"luid_high", -1}, {"luid_low", 77}}},
               {"encoder_adapter_diagnostic", "seen through the device"},
               {"outputs", Tree::array({output})}};
    // The odd-value cases below reach into this array by position (0 mean bitrate, 1 peak bitrate,
    // 4 B-frames, 5 buffer), so a new record belongs at the end. Rate control and quality/speed
    // have no record, which makes their lines read "unknown (not recorded)".
    Tree checks = Tree::array({
        check("mean_bitrate", 4000000, "encoding_parameters", 4000000),
        check("max_bitrate", nullptr, "product_default_not_requested", 0, nullptr),
        check("gop_frames", 120, "encoding_parameters", 60),
        check("low_latency", 1, "encoding_parameters", 1, false),
        check("b_frames", 0, "encoding_parameters", 0),
        check("buffer_bytes", nullptr, "explicit_request_withdrawal", 0, nullptr),
    });
    RecordingReport report;
    report.writer_report = Tree{{"observed_video_codec_matches_request", true},
                                {"parameter_checks", std::move(checks)},
                                {"encoding_trial",
                                 {{"inspection", {{"input", "cpu_rgb32"}, {"video", std::move(video)}}},
                                  {"finalize", {{"state", "succeeded"}}},
                                  {"reopen", {{"state", "failed"}, {"error", "gone"}}}}}};
    // The source is odd on both sides: 1281×721 is first cropped to the even 1280×720 and then
    // scaled to 640×360.
    report.resize = recording::ResizeRequest{1281, 721, 1280, 720, 640, 360};
    recording::PreparedQualityRequest prepared;
    // A request field has three states, and the text tells them apart: a number is an explicit
    // value, Clear withdraws the request, and a field left alone, as quality/speed is here, reads
    // "Inherit".
    prepared.request.mean_bitrate_bps = std::uint32_t{2500000};
    prepared.request.rate_control = recording::RateControl::peak_constrained_vbr;
    prepared.request.peak_bitrate_bps = recording::Clear{};
    prepared.request.buffer_bits = std::uint32_t{4000000};
    prepared.request.gop_frames = std::uint32_t{120};
    report.quality_request = prepared;
    report.profile = recording::QualityProfile::current_compact;
    return report;
}

TEST_F(EncodingFeedbackTest, WithoutAReportOneLineSaysSo) {
    const auto feedback = describe_encoding_feedback(std::nullopt);
    EXPECT_EQ(feedback.summary, "Encoding unknown");
    EXPECT_EQ(feedback.lines, std::vector<std::string>{"No original recording writer report"});
    // Compares just the start of the scope sentence, so its remaining words can change without
    // breaking this test.
    EXPECT_TRUE(feedback.scope.starts_with("Original recording writer snapshot; finalization is separate."));
}

TEST_F(EncodingFeedbackTest, TheFullestReportGivesEveryLineInOrder) {
    const auto feedback = describe_encoding_feedback(fullest_report());
    EXPECT_EQ(feedback.summary, "H.264 · Software encoding · CPU RGB input");
    // First come the request and what was observed, then six lines for the advanced request, then
    // eight for the properties. The property lines keep an order of their own, not that of the
    // records: the GOP record stands before low latency in both, but buffer comes last and
    // unrecorded properties still get a line.
    const std::vector<std::string> expected{
        "Requested profile: Compact MP4",
        "Resize request: source 1281×721; even-cropped 1280×720 → target 640×360 (request only; resized pixels and "
        "effectiveness unverified)",
        "Initial output type: 1280×720 · 60/2 FPS",
        "Initial output tags · nominal range: 16–235; matrix: BT.709",
        "Initial output tags · transfer: BT.709; primaries: BT.709",
        "Initial output tags · chroma siting: Cosited",
        "Observed encoder name: libx264",
        "Observed encoder adapter: Card (LUID high=-1, low=77)",
        "Adapter observation: seen through the device",
        "Original writer Finalize: Succeeded; reopen check: Failed",
        "Advanced request · mean bitrate: Explicitly set 2500000 bit/s",
        "Advanced request · rate control: Explicit peak-constrained VBR",
        "Advanced request · peak bitrate: Explicitly clear request",
        "Advanced request · buffer: Explicitly set 4000000 bit",
        "Advanced request · GOP: Explicitly set 120 maximum pictures",
        "Advanced request · quality/speed: Inherit",
        "Mean bitrate property: requested 4000000 bit/s; readback 4000000 bit/s; Requested/readback values match; Set call "
        "succeeded",
        "Peak bitrate property: requested No numeric request; readback 0 bit/s; Not requested (product default inactive); Set "
        "result unknown",
        "Rate-control property: unknown (not recorded)",
        "Maximum GOP picture-count property: requested 120; readback 60; Requested/readback values differ; Set call succeeded",
        "Quality/speed property: unknown (not recorded)",
        "Low-latency property: requested 1; readback 1; Requested/readback values match; Set call failed",
        "B-frame-count property: requested 0; readback 0; Requested/readback values match; Set call succeeded",
        "Buffer property: requested No numeric request; readback 0 byte; Not requested (explicitly withdrawn); Set result "
        "unknown",
    };
    EXPECT_EQ(feedback.lines, expected);
    RecordingReport plain = fullest_report();
    // Without a diagnostic its line is left out altogether; it does not turn into an "unknown"
    // line.
    plain.writer_report["encoding_trial"]["inspection"]["video"].erase("encoder_adapter_diagnostic");
    EXPECT_EQ(describe_encoding_feedback(plain).lines.size(), expected.size() - 1);
}

// One change to the full report and the line it must lead to. std::function is needed because
// several changes capture the `video` helper, which a plain function pointer could not hold.
struct LineCase {
    const char* name;
    std::function<void(RecordingReport&)> change;
    std::string line;  // expected among the lines
};

TEST_F(EncodingFeedbackTest, EachOddValueHasItsOwnText) {
    // The return type must be a reference: a copy would take the change and leave the report as it
    // was.
    const auto video = [](RecordingReport& r) -> Tree& { return r.writer_report["encoding_trial"]["inspection"]["video"]; };
    // Long texts are cut so that the ellipsis counts toward the limit: 200 letters become 127 and
    // "…", 128 in all, and a diagnostic 255 and "…". A control character becomes a space. Code 0
    // reads plain "Unknown", while 14 is shown with its number. A read error of the wrong type
    // makes the readback unknown even though a value was observed. 0x80000000 is one more than a
    // signed 32-bit number can hold, and the whole adapter, name included, then reads "Unknown".
    const std::vector<LineCase> cases{
        {"a long name", [&](RecordingReport& r) { video(r)["encoder"]["name"] = std::string(200, 'n'); },
         "Observed encoder name: " + std::string(127, 'n') + "…"},
        {"a name with a line feed", [&](RecordingReport& r) { video(r)["encoder"]["name"] = "lib\nx264"; },
         "Observed encoder name: lib x264"},
        {"a name with a C1 control", [&](RecordingReport& r) { video(r)["encoder"]["name"] = "lib\u0085x264"; },
         "Observed encoder name: lib x264"},
        {"a long diagnostic", [&](RecordingReport& r) { video(r)["encoder_adapter_diagnostic"] = std::string(300, 'd'); },
         "Adapter observation: " + std::string(255, 'd') + "…"},
        {"a transfer function off the table",
         [&](RecordingReport& r) { video(r)["outputs"][0]["colorimetry"]["transfer_function"] = 14; },
         "Initial output tags · transfer: Unknown (code 14); primaries: BT.709"},
        {"a transfer function of 0", [&](RecordingReport& r) { video(r)["outputs"][0]["colorimetry"]["transfer_function"] = 0; },
         "Initial output tags · transfer: Unknown; primaries: BT.709"},
        {"a value with a source that says it was not requested",
         [](RecordingReport& r) { r.writer_report["parameter_checks"][1]["request"]["value"] = 5; },
         "Peak bitrate property: requested 5 bit/s; readback 0 bit/s; Unknown (conflicting request source); Set result unknown"},
        {"both buffer keys",
         [](RecordingReport& r) {
             // The report already has a buffer_bytes record, so this second key describes the same
             // property in another unit, and the text picks neither.
             r.writer_report["parameter_checks"].push_back(check("buffer_size_native", 8, "encoding_parameters", 8));
         },
         "Buffer property: unknown (duplicate records, conflicting units or record limit)"},
        {"a buffer in native units only",
         [](RecordingReport& r) { r.writer_report["parameter_checks"][5] = check("buffer_size_native", 8, "encoding_parameters", 9); },
         "Buffer property (native unit unknown): requested 8; readback 9; Requested/readback values differ; Set call succeeded"},
        {"a read error that is a number",
         [](RecordingReport& r) { r.writer_report["parameter_checks"][4]["read_error"] = 5; },
         "B-frame-count property: requested 0; readback Unknown; Value match unknown; Set call succeeded; read error: Unknown "
         "error-field format"},
        {"a key checked twice",
         [](RecordingReport& r) { r.writer_report["parameter_checks"].push_back(r.writer_report["parameter_checks"][0]); },
         "Mean bitrate property: unknown (duplicate records or record limit)"},
        {"no advanced request", [](RecordingReport& r) { r.quality_request.reset(); }, "Advanced request DTO: not recorded"},
        {"an adapter without a name", [&](RecordingReport& r) { video(r)["encoder_adapter"]["name"] = " "; },
         "Observed encoder adapter: Unknown (LUID high=-1, low=77)"},
        {"an adapter whose high part is beyond 32 bits",
         [&](RecordingReport& r) { video(r)["encoder_adapter"]["luid_high"] = 0x8000'0000ll; }, "Observed encoder adapter: Unknown"},
    };
    for (const auto& c : cases) {
        // Built anew for each row, because the changes append to or overwrite the report and would
        // pile up otherwise.
        RecordingReport report = fullest_report();
        c.change(report);
        const auto lines = describe_encoding_feedback(report).lines;
        // Looks for the exact line anywhere in the list, as its place is covered by the test
        // above; on failure the whole list is printed.
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << c.name << "\n" << ::testing::PrintToString(lines);
        // The bound has to hold for the rows that add records too: extra checks must not lengthen
        // the list past it.
        EXPECT_LE(lines.size(), kEncodingFeedbackLines) << c.name;
    }
}

TEST_F(EncodingFeedbackTest, TheChineseLinesUseTheirOwnSeparators) {
    // Replaces the English that SetUp chose; the texts follow the setting at the time of the call.
    settings::resolve_ui_language(settings::UiLanguage::chinese);
    const auto feedback = describe_encoding_feedback(fullest_report());
    EXPECT_EQ(feedback.summary, "H.264 · 软件编码 · CPU RGB 输入");
    // Counted from 0, these are the same places as in the English list: 9 is the Finalize line and
    // 16 the first property line.
    EXPECT_EQ(feedback.lines[9], "原 writer 收尾：成功；重开检查：失败");
    EXPECT_EQ(feedback.lines[16], "平均码率属性：请求 4000000 bit/s；回读 4000000 bit/s；请求/回读数值匹配；Set 调用成功");
}

TEST_F(EncodingFeedbackTest, TheInfoRowsAreTheSummaryTheScopeAndTheLines) {
    const auto report = fullest_report();
    const auto rows = encoding_info_rows(report);
    const auto feedback = describe_encoding_feedback(report);
    EXPECT_EQ(rows.summary, feedback.summary);
    // The scope sentence goes into the status field, so its name differs from the one in the
    // feedback.
    EXPECT_EQ(rows.status, feedback.scope);
    EXPECT_EQ(rows.rows, feedback.lines);
}

TEST_F(EncodingFeedbackTest, TheTakeInfoNamesFormatQualityAndSize) {
    struct Case {
        const char* file;
        std::uint64_t bytes;
        Preset preset;
        const char* text;
    };
    // The sizes sit at the changes of unit: 1023 stays in bytes, 1024 is 1 KB, 1536 * 1024 is 1.5
    // MB, and 3 GiB and a quarter is 3.25 GB. The format comes from the file's extension in either
    // case of letters, not from the preset. A preset that does not fit the extension, such as gif
    // with a .mp4 file, reads "Standard". The ull suffix keeps the last product from overflowing
    // an int.
    for (const Case c : {Case{"a.mp4", 1023, Preset::high_quality_mp4, "MP4 · HQ · 1023 B"},
                         Case{"a.mp4", 1024, Preset::compact_mp4, "MP4 · Compact · 1 KB"},
                         Case{"a.mp4", 1536 * 1024, Preset::gif, "MP4 · Standard · 1.5 MB"},
                         Case{"a.GIF", 3ull * 1024 * 1024 * 1024 + 1024ull * 1024 * 1024 / 4, Preset::high_quality_mp4,
                              "GIF · Standard · 3.25 GB"}})
        EXPECT_EQ(take_info_text(c.file, c.bytes, c.preset), c.text) << c.file << " " << c.bytes;
}

}  // namespace
}  // namespace brivanta::recording_window
