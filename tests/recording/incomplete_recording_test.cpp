/*
 * Checks that the error of a failed recording keeps its kind and gains, in both languages, the
 * folder that holds the unfinished files.
 */
#include "recording/incomplete_recording.hpp"

#include <gtest/gtest.h>

namespace brivanta::recording {
namespace {

TEST(IncompleteRecording, AFailedTakeSaysWhereItWasKeptAndACancelledOneStaysCancelled) {
    const auto wrapped = incomplete_recording(core::Error::io({"写入失败", "Writing failed"}), "/data/.rec-1");
    EXPECT_EQ(wrapped.kind(), core::ErrorKind::io);
    EXPECT_EQ(wrapped.message().zh, "写入失败；未完成录制暂存目录：/data/.rec-1（现有文件保留，未验证可播放）");
    EXPECT_EQ(wrapped.message().en,
              "Writing failed; Incomplete recording staging folder: /data/.rec-1 (existing files kept; playability unverified)");
    // A cancellation is passed through with its own message, without any mention of the folder.
    const auto cancelled = incomplete_recording(core::Error::cancelled(), "/data/.rec-1");
    EXPECT_EQ(cancelled.kind(), core::ErrorKind::cancelled);
    EXPECT_EQ(cancelled.message(), core::Error::cancelled().message());
}

}  // namespace
}  // namespace brivanta::recording
