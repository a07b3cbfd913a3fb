/*
 * Checks the readers that pull single facts, such as the codec, the encoder kind, step states and
 * colour tags, out of a JSON report on an encoding trial. The tests start from one report in which
 * each fact is readable, spoil a part of it, and expect the reader to answer unknown rather than
 * guess. Entries that contradict each other count as spoilt, just like values of the wrong shape.
 */
#include "recording/encoding_trial.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace brivanta::recording {
namespace {

using core::json::Tree;

// One video output that reads back in full. The empty read_errors object means that no colour
// field failed to read; the tests vary the stream id and the rate.
Tree output(std::uint32_t id, Tree fps = Tree::array({30, 1})) {
    return Tree{{"stream_id", id},
                {"major_type", kMajorTypeVideo},
                {"subtype", *video_subtype_text(StreamCodec::h264)},
                {"size", Tree::array({640, 480})},
                {"fps", std::move(fps)},
                {"colorimetry",
                 {{"nominal_range", 2}, {"transfer_matrix", 1}, {"transfer_function", 5}, {"primaries", 2},
                  {"chroma_siting", 5}, {"read_errors", Tree::object()}}}};
}

// A report whose every reader finds a known value.
Tree known_report() {
    // The encoder is consistent with itself: kind software goes with a null hardware_url. Setting
    // a URL alone is enough to make the kind unknown.
    Tree video{{"expected_codec", "h264"},
               {"encoder", {{"clsid", nullptr}, {"name", "libx264"}, {"hardware_url", nullptr}, {"kind", "software"}}},
               {"outputs", Tree::array({output(0)})}};
    // One step of each outcome, in the form the readers accept: a succeeded step carries no error,
    // a failed one carries a text.
    Tree trial{{"inspection", {{"input", "cpu_rgb32"}, {"video", std::move(video)}}},
               {"finalize", {{"state", "succeeded"}}},
               {"reopen", {{"state", "failed"}, {"error", "gone"}}}};
    // Request, observation and flag agree here. The reader compares the two numbers itself, so a
    // flag that says otherwise gives unknown, not a mismatch.
    Tree check{{"request", {{"key", "mean_bitrate"}, {"value", 4000000}, {"source", "encoding_parameters"}}},
               {"observed", 4000000},
               {"read_error", nullptr},
               {"matches_request", true}};
    return Tree{{"observed_video_codec_matches_request", true},
                {"parameter_checks", Tree::array({check})},
                {"encoding_trial", std::move(trial)}};
}

// Returns a reference into the report, so edits made through it change the report that is read
// afterwards.
Tree& video_of(Tree& report) { return report["encoding_trial"]["inspection"]["video"]; }

TEST(EncodingTrialReaders, AKnownReportReadsBackEveryFact) {
    const Tree report = known_report();
    EXPECT_EQ(observed_video_codec(report), StreamCodec::h264);
    EXPECT_EQ(encoding_input(report), VideoInput::cpu_rgb32);
    EXPECT_EQ(observed_encoder_kind(report), EncoderKind::software);
    EXPECT_EQ(observed_encoder_name(report), "libx264");
    EXPECT_EQ(trial_step_state(report, "finalize"), TrialStepState::succeeded);
    EXPECT_EQ(trial_step_state(report, "reopen"), TrialStepState::failed);
    EXPECT_EQ(parameter_value_match(report, "mean_bitrate"), ValueMatch::match);
    const auto type = initial_output_type(report);
    EXPECT_EQ(type.size, std::pair(640u, 480u));
    EXPECT_EQ(type.fps, std::pair(30u, 1u));
    EXPECT_EQ(type.nominal_range, 2u);
    EXPECT_EQ(type.chroma_siting, 5u);
}

TEST(EncodingTrialReaders, TheGuidTextFormPutsTheFourCcLittleEndianInFront) {
    // 'H' '2' '6' '4' = 0x48 0x32 0x36 0x34, read as one little-endian number.
    EXPECT_EQ(fourcc_guid_text("H264"), "34363248-0000-0010-8000-00AA00389B71");
    // A format tag is already a number, so its digits keep their order and are only padded to
    // eight: 0x1610 gives 00001610.
    EXPECT_EQ(format_tag_guid_text(0x1610), "00001610-0000-0010-8000-00AA00389B71");
}

// `spoil` changes one thing in a fresh known report, and `unknown` says whether the reader
// concerned gave up on it.
struct UnknownCase {
    const char* name;
    std::function<void(Tree&)> spoil;
    std::function<bool(const Tree&)> unknown;
};

TEST(EncodingTrialReaders, AnyValueOfAnotherShapeReadsAsUnknown) {
    // Both readers must give up together: doubt about the codec or the outputs also hides the
    // size, the rate and the colour tags.
    auto codec_unknown = [](const Tree& r) { return !observed_video_codec(r) && initial_output_type(r) == InitialOutputType{}; };
    auto kind_unknown = [](const Tree& r) { return observed_encoder_kind(r) == EncoderKind::unknown; };
    auto finalize_unknown = [](const Tree& r) { return !trial_step_state(r, "finalize"); };
    auto reopen_unknown = [](const Tree& r) { return !trial_step_state(r, "reopen"); };
    auto match_unknown = [](const Tree& r) { return parameter_value_match(r, "mean_bitrate") == ValueMatch::unknown; };
    const std::vector<UnknownCase> cases{
        {"a codec the request does not match", [](Tree& r) { r["observed_video_codec_matches_request"] = false; }, codec_unknown},
        {"two outputs of one stream id", [](Tree& r) { video_of(r)["outputs"].push_back(output(0)); }, codec_unknown},
        {"seventeen outputs",
         [](Tree& r) {
             // Adds ids 1 to 16 to the output already there, 17 in all. The ids differ, so it is
             // the number of outputs that is refused and not a repeated id.
             for (std::uint32_t i = 1; i < 17; ++i) video_of(r)["outputs"].push_back(output(i));
         },
         codec_unknown},
        {"an output of another subtype", [](Tree& r) { video_of(r)["outputs"][0]["subtype"] = fourcc_guid_text("HEVC"); }, codec_unknown},
        {"a software encoder with a hardware URL", [](Tree& r) { video_of(r)["encoder"]["hardware_url"] = "/dev/dri/renderD128"; },
         kind_unknown},
        {"an encoder with an error", [](Tree& r) { video_of(r)["encoder"]["error"] = "no access"; }, kind_unknown},
        {"a succeeded step with an error", [](Tree& r) { r["encoding_trial"]["finalize"]["error"] = "late"; }, finalize_unknown},
        {"a failed step whose error is null", [](Tree& r) { r["encoding_trial"]["reopen"]["error"] = nullptr; }, reopen_unknown},
        {"a key checked twice", [](Tree& r) { r["parameter_checks"].push_back(r["parameter_checks"][0]); }, match_unknown},
        {"a match flag that contradicts the values", [](Tree& r) { r["parameter_checks"][0]["matches_request"] = false; }, match_unknown},
        {"a read error", [](Tree& r) { r["parameter_checks"][0]["read_error"] = "busy"; }, match_unknown},
        {"an observed value beyond 32 bits", [](Tree& r) { r["parameter_checks"][0]["observed"] = 0x1'0000'0000ull; }, match_unknown},
    };
    for (const auto& c : cases) {
        // Built anew for each case, so one spoilt value cannot hide what the next one does.
        Tree report = known_report();
        c.spoil(report);
        EXPECT_TRUE(c.unknown(report)) << c.name;
    }
}

TEST(EncodingTrialReaders, AnUnexpectedReadErrorEntryHidesEveryColourTagOfItsOutput) {
    Tree sixth = output(0);
    // "gamma" is none of the five colour fields. The key alone is enough to hide them all, even
    // though its value is null.
    sixth["colorimetry"]["read_errors"]["gamma"] = nullptr;
    Tree long_error = output(0);
    long_error["colorimetry"]["read_errors"]["primaries"] = std::string(257, 'e');
    // 256 characters of two bytes each still pass.
    Tree wide_error = output(0);
    // 256 characters make 512 bytes here, so this text passes only if the limit counts characters.
    // The 257 letters above are one character too many.
    std::string wide;
    for (int i = 0; i < 256; ++i) wide += "é";
    wide_error["colorimetry"]["read_errors"]["primaries"] = wide;
    // The error belongs to primaries, so another field of the same output still reads.
    EXPECT_EQ(colorimetry_value(wide_error, "transfer_function"), 5u);
    Tree own_error = output(0);
    own_error["colorimetry"]["read_errors"]["primaries"] = "unreadable";
    for (const char* field : {"nominal_range", "transfer_matrix", "transfer_function", "primaries", "chroma_siting"}) {
        EXPECT_FALSE(colorimetry_value(sixth, field)) << field;
        EXPECT_FALSE(colorimetry_value(long_error, field)) << field;
    }
    // A read error of its own hides only that field.
    EXPECT_FALSE(colorimetry_value(own_error, "primaries"));
    EXPECT_EQ(colorimetry_value(own_error, "transfer_function"), 5u);
}

TEST(EncodingTrialReaders, OutputsAgreeOnARateByCrossMultiplicationAndKeepTheFirstPair) {
    Tree report = known_report();
    // 60/2 and 30/1 are the same rate, since 60 × 1 = 30 × 2. The pair of the first output is the
    // one returned.
    video_of(report)["outputs"].push_back(output(1, Tree::array({60, 2})));
    EXPECT_EQ(initial_output_type(report).fps, std::pair(30u, 1u));
    // 25 × 1 differs from 30 × 1, so no rate is given at all. The size is agreed on separately and
    // survives.
    video_of(report)["outputs"].push_back(output(2, Tree::array({25, 1})));
    EXPECT_FALSE(initial_output_type(report).fps);
    EXPECT_EQ(initial_output_type(report).size, std::pair(640u, 480u));
}

}  // namespace
}  // namespace brivanta::recording
