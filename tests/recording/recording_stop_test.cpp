/*
 * Checks how failures from several stages of stopping a recording become one error. The first
 * failure gives the kind and the opening message, and later ones are appended with the label of
 * their stage, in English and Chinese alike. StageErrors gathers them one at a time, while
 * combine_listed_errors takes a first error and a list in a single call.
 */
#include "recording/recording_stop.hpp"

#include <gtest/gtest.h>

namespace brivanta::recording {
namespace {

TEST(StageErrors, TheFirstFailureDecidesAndLaterOnesAreAppendedWithTheirStage) {
    StageErrors stages;
    // A successful result returns true and leaves nothing behind, so combining still yields no
    // error.
    EXPECT_TRUE(stages.record_result(stage_label::tail_audio, core::Result<void>{}));
    EXPECT_FALSE(combine_stage_errors(stages)) << "nothing recorded, nothing failed";

    const core::Error control =
        core::Error::bad_input({"录屏控制收据序号不连续", "Recording control receipt sequence is not contiguous"});
    const core::Error mp4 = core::Error::io({"写入 MP4 尾失败", "Finishing the MP4 failed"});
    EXPECT_FALSE(stages.record_result(stage_label::recording, core::Result<void>(control)));
    EXPECT_TRUE(stages.further().empty()) << "the first failure keeps no stage label";
    const auto alone = combine_stage_errors(stages);
    ASSERT_TRUE(alone);
    EXPECT_EQ(alone->message(), control.message());

    // A stage without an error adds nothing: the encoder handoff is absent from the joined message
    // below.
    stages.record(stage_label::encoder_handoff, std::nullopt);
    stages.record(stage_label::mp4_finalization, mp4);
    const auto both = combine_stage_errors(stages);
    ASSERT_TRUE(both);
    // The kind stays that of the first failure, although the later one is an io error.
    EXPECT_EQ(both->kind(), core::ErrorKind::bad_input);
    EXPECT_EQ(both->message().en,
              "Recording control receipt sequence is not contiguous; also failed during MP4 finalization: "
              "Finishing the MP4 failed");
    EXPECT_EQ(both->message().zh, "录屏控制收据序号不连续；MP4 收尾另有错误：写入 MP4 尾失败");
}

TEST(StageErrors, ListedErrorsStandInForAMissingFirst) {
    const core::Error a = core::Error::unavailable({"甲", "first"});
    const core::Error b = core::Error::io({"乙", "second"});
    EXPECT_FALSE(combine_listed_errors(std::nullopt, {}));
    const auto only = combine_listed_errors(std::nullopt, {{stage_label::tail_audio, a}});
    ASSERT_TRUE(only);
    EXPECT_EQ(only->message(), a.message()) << "the first listed error's stage is dropped";
    const auto two =
        combine_listed_errors(std::nullopt, {{stage_label::tail_audio, a}, {stage_label::encoder_handoff, b}});
    ASSERT_TRUE(two);
    EXPECT_EQ(two->kind(), core::ErrorKind::unavailable);
    EXPECT_EQ(two->message().en, "first; also failed during encoder handoff: second");
    // With b given as the first error, the listed one is no longer promoted and so keeps its tail
    // audio label.
    const auto first_given = combine_listed_errors(b, {{stage_label::tail_audio, a}});
    ASSERT_TRUE(first_given);
    EXPECT_EQ(first_given->message().zh, "乙；尾部音频另有错误：甲");
}

}  // namespace
}  // namespace brivanta::recording
