#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "recording/recording_file_check.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::recording {
namespace {

TEST(RecordingFileCheck, RecordingFileIdentity) {
    brivanta::testing::TempDataDir dir;
    const auto path = dir.path() / "recording.mp4";
    std::ofstream(path) << "frames";
    const auto recorded = core::read_path_identity(path);
    ASSERT_TRUE(recorded && *recorded);
    EXPECT_TRUE(check_recording_file_unchanged(**recorded, path));

    // Replaced by another file (the old one kept under another name, so its inode stays taken),
    // then by a folder, then gone.
    std::filesystem::rename(path, dir.path() / "old.mp4");
    std::ofstream(path) << "other frames";
    const std::string changed = "The recording file changed; refresh and try again";
    EXPECT_EQ(check_recording_file_unchanged(**recorded, path).error().message().en, changed);
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    EXPECT_EQ(check_recording_file_unchanged(**recorded, path).error().message().en, changed);
    std::filesystem::remove(path);
    EXPECT_EQ(check_recording_file_unchanged(**recorded, path).error().message().en, changed);
}

}  // namespace
}  // namespace brivanta::recording
