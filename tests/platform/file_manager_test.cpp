/*
 * Checks how file URIs are built, which paths are refused for revealing or opening, and how files
 * move into a trash folder. The tests that touch files work in temporary folders, and the trash
 * folder is passed in explicitly. The trash record is compared with the output of file_uri, whose
 * escaping the first test pins down.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "platform/file_manager.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::platform {
namespace {

TEST(FileManager, UrisCarryNoCharacterAReceiverCouldSplitOn) {
    EXPECT_EQ(file_uri("/home/a b/x,\"y\";$(z).png"), "file:///home/a%20b/x%2C%22y%22%3B%24%28z%29.png");
    // Escaping goes byte by byte: this one character is the three UTF-8 bytes E5 9B BE and gives
    // three escapes.
    EXPECT_EQ(file_uri("/tmp/图.png"), "file:///tmp/%E5%9B%BE.png");
}

TEST(FileManager, RevealRefusesFoldersAndLinks) {
    testing::TempDataDir data;
    std::filesystem::create_symlink("/etc/hostname", data.path() / "link");
    for (const auto& path : {data.path(), data.path() / "link"}) {
        auto refused = reveal_in_file_manager(path);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message().en, "The file no longer exists");
    }
}

TEST(FileManager, ShellOpenRefusesAMissingPath) {
    testing::TempDataDir data;
    auto refused = shell_open_path(data.path() / "gone.png");
    ASSERT_FALSE(refused);
    // The detail carries the errno value, so a caller can tell a missing path from other failures.
    EXPECT_EQ(refused.error().detail(), ENOENT);
}

TEST(FileManager, TrashKeepsBothFilesOfOneNameWithTheirRecords) {
    testing::TempDataDir data;
    const auto trash = data.path() / "Trash";
    for (const char* text : {"first", "second"}) {
        // The temporary stream closes at the end of this statement, so the text is on file before
        // the move.
        std::ofstream(data.path() / "clip, 1.mp4") << text;
        ASSERT_TRUE(move_to_trash(data.path() / "clip, 1.mp4", trash));
        EXPECT_FALSE(std::filesystem::exists(data.path() / "clip, 1.mp4"));
    }
    EXPECT_TRUE(std::filesystem::exists(trash / "files" / "clip, 1.mp4"));
    // The second file of the name gets ".1" after its extension, and its record is named to match.
    EXPECT_TRUE(std::filesystem::exists(trash / "files" / "clip, 1.mp4.1"));
    std::ifstream info(trash / "info" / "clip, 1.mp4.1.trashinfo");
    std::stringstream record;
    record << info.rdbuf();
    EXPECT_TRUE(record.str().starts_with("[Trash Info]\nPath=" + file_uri(data.path() / "clip, 1.mp4").substr(7) + "\n"));
    EXPECT_NE(record.str().find("DeletionDate="), std::string::npos);
    EXPECT_FALSE(move_to_trash(data.path() / "missing", trash));
    EXPECT_FALSE(std::filesystem::exists(trash / "info" / "missing.trashinfo"));
}

}  // namespace
}  // namespace brivanta::platform
