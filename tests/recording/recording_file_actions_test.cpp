/*
 * Builds a small tree of real files, folders and links, then asks verify_recording_target about
 * paths in it, for opening a file, selecting a file or opening a folder. The folder list passed
 * with a path decides which places count as recording folders. A last step makes sure
 * reveal_recording applies the same check and returns its error.
 */
#include "recording/recording_file_actions.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_data_dir.hpp"

namespace brivanta::recording {
namespace {

TEST(RecordingFileActions, OnlyFinishedRecordingsOfTheRecordingsFolders) {
    testing::TempDataDir dir;
    const auto folder = dir.path() / "recordings";
    std::filesystem::create_directories(folder);
    std::filesystem::create_directories(dir.path() / "elsewhere");
    // A directory with a recording's name: the .mp4 ending must not be enough to pass as a file.
    std::filesystem::create_directories(folder / "turned.mp4");
    for (const char* name : {"recordings/take.mp4", "elsewhere/take.mp4", "recordings/clip.mix.mp4"})
        std::ofstream(dir.path() / name) << "video";
    // Creates the file with no content. It sits in the right folder under a good name, so its zero
    // length is what gets it refused.
    std::ofstream(folder / "empty.mp4").flush();
    std::filesystem::create_symlink(folder / "take.mp4", folder / "link.mp4");
    std::filesystem::create_directory_symlink(folder, dir.path() / "linked");
    // The table keeps pointers to these two vectors, so they must outlive it.
    const std::vector<std::filesystem::path> folders = {folder};
    const std::vector<std::filesystem::path> linked_folders = {dir.path() / "linked"};
    const std::string not_ours = "The target is not a finished recording in the recording history folder";
    struct Case {
        const char* name;
        std::filesystem::path path;
        RecordingTarget kind;
        const std::vector<std::filesystem::path>* folders;
        std::optional<std::string> message;  // none: accepted; "" any refusal
    };
    // Refusals with a fixed reason are compared word for word. For the links and the directory
    // just any refusal will do, so their wording may change without breaking this test.
    const Case cases[] = {
        {"a recording", folder / "take.mp4", RecordingTarget::file, &folders, std::nullopt},
        {"a recording to select", folder / "take.mp4", RecordingTarget::select_file, &folders, std::nullopt},
        {"the folder, trailing separator", folder.string() + "/", RecordingTarget::folder, &folders, std::nullopt},
        {"the same name elsewhere", dir.path() / "elsewhere/take.mp4", RecordingTarget::file, &folders, not_ours},
        {"a remix", folder / "clip.mix.mp4", RecordingTarget::select_file, &folders, not_ours},
        {"another folder", dir.path() / "elsewhere", RecordingTarget::folder, &folders, not_ours},
        {"emptied", folder / "empty.mp4", RecordingTarget::file, &folders, "The target type changed"},
        {"became a folder", folder / "turned.mp4", RecordingTarget::file, &folders, ""},
        {"a link", folder / "link.mp4", RecordingTarget::file, &folders, ""},
        {"a linked recordings folder", dir.path() / "linked/take.mp4", RecordingTarget::file, &linked_folders, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto verified = verify_recording_target(c.path, c.kind, *c.folders);
        if (!c.message) {
            // The streamed part runs only when the expectation fails, so error() is not read on an
            // accepted path.
            EXPECT_TRUE(verified.has_value()) << verified.error().message().en;
            continue;
        }
        ASSERT_FALSE(verified.has_value());
        if (!c.message->empty()) {
            EXPECT_EQ(verified.error().message().en, *c.message);
        }
    }
    // Nothing is started for a path that fails the check.
    auto revealed = reveal_recording(dir.path() / "elsewhere/take.mp4", RecordingTarget::select_file, folders);
    ASSERT_FALSE(revealed.has_value());
    EXPECT_EQ(revealed.error().message().en, not_ours);
}

}  // namespace
}  // namespace brivanta::recording
