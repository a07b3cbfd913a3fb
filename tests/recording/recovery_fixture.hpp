#pragma once
// Staging folders as an interrupted take leaves them: the recovery record, a lease nobody holds
// and, when asked, the staged video (a copy of the test clip) registered in the record.
#include <filesystem>

#include <gtest/gtest.h>

#include "recording/recording_staging.hpp"

namespace brivanta::recording::testing {

inline const std::filesystem::path kTestClip = std::filesystem::path(LUMETRA_TESTS_DIR) / "fixtures/testsrc_2s.mp4";

// The folder of a take to `destination` that stopped after its video was staged.
inline std::filesystem::path interrupted_take(const std::filesystem::path& destination, bool with_video = true) {
    auto staging = RecordingStaging::prepare(destination);
    EXPECT_TRUE(staging);
    if (with_video) {
        std::filesystem::copy_file(kTestClip, staging->video_path());
        EXPECT_TRUE(staging->register_video());
    }
    EXPECT_TRUE(staging->keep_for_recovery());
    return staging->directory();
}

}  // namespace brivanta::recording::testing
