/*
 * Tests renaming a file and moving it to the trash as tasks that are started and waited for. A
 * request carries the path and the identity the file had when it was loaded, and a new name makes
 * it a rename, while its absence sends the file to the trash. Each result gives an outcome and the
 * state of the old path afterwards, and the tests compare both with what is really on disk.
 */
#include "viewer/file_mutation.hpp"

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "support/temp_data_dir.hpp"

namespace brivanta::viewer {
namespace {

namespace fs = std::filesystem;

// The stream is a temporary that closes at the end of the statement, so the bytes are in the file
// before the next step looks at it.
void write_text(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Unwraps two layers without checking either, so it may only be used on a file that exists.
core::FileIdentity identity_of(const fs::path& path) { return **core::read_path_identity(path); }

TEST(FileMutation, LeafNamesFollowTheRules) {
    struct Case {
        std::string name;
        bool valid;
    };
    // A name of 255 bytes is the longest allowed. A leading space is fine, but a dot or space at
    // the end, a slash or a control character is not.
    const Case cases[] = {
        {"photo.png", true},       {" leading space.png", true}, {std::string(255, 'a'), true},
        {"日本.png", true},         {std::string(256, 'a'), false}, {"", false},
        {".", false},              {"..", false},                 {"trailing.", false},
        {"trailing ", false},      {"sub/name.png", false},       {"tab\tname", false},
    };
    for (const Case& c : cases) EXPECT_EQ(check_leaf_name(c.name).has_value(), c.valid) << c.name;
}

TEST(FileMutation, RenamesTheLoadedFileAndConfirmsItAtItsNewName) {
    testing::TempDataDir dir;
    const fs::path source = dir.path() / "a.png";
    write_text(source, "pixels");
    const auto expected = identity_of(source);
    const auto result = FileMutationTask({.path = source, .expected = expected, .serial = 7, .new_name = "b.png"}).wait();
    const auto* renamed = std::get_if<Renamed>(&result.outcome);
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->destination, dir.path() / "b.png");
    // A rename keeps the file itself, so the identity read before must be found again under the
    // new name.
    EXPECT_EQ(renamed->identity, expected);
    // This speaks of the old path, where nothing is left, and not of the renamed file.
    EXPECT_EQ(result.source_after, SourceAfterState::Missing);
    EXPECT_EQ(result.serial, 7u);
    EXPECT_EQ(read_text(dir.path() / "b.png"), "pixels");

    // The same name again is no change at all; a change of letter case is a real rename.
    const fs::path moved = dir.path() / "b.png";
    // The same expected identity still fits, since the first rename did not alter it.
    const auto same = FileMutationTask({.path = moved, .expected = expected, .new_name = "b.png"}).wait();
    EXPECT_TRUE(std::holds_alternative<Unchanged>(same.outcome));
    EXPECT_EQ(same.source_after, SourceAfterState::Same);
    const auto cased = FileMutationTask({.path = moved, .expected = expected, .new_name = "B.png"}).wait();
    EXPECT_TRUE(std::holds_alternative<Renamed>(cased.outcome));
}

TEST(FileMutation, RefusesAnExistingNameAndAFileSwappedUnderIt) {
    testing::TempDataDir dir;
    const fs::path source = dir.path() / "a.png";
    write_text(source, "mine");
    write_text(dir.path() / "taken.png", "theirs");
    const auto expected = identity_of(source);

    const auto taken = FileMutationTask({.path = source, .expected = expected, .new_name = "taken.png"}).wait();
    ASSERT_TRUE(std::holds_alternative<Failed>(taken.outcome));
    // A plain POSIX rename would silently replace this file, so both contents are read back to
    // show that neither was touched.
    EXPECT_EQ(read_text(dir.path() / "taken.png"), "theirs");
    EXPECT_EQ(read_text(source), "mine");
    EXPECT_EQ(taken.source_after, SourceAfterState::Same);

    // Another file put in its place under the same name since it was loaded.
    fs::remove(source);
    // The new file is made under another name and moved over, so the path is the same as before
    // but the identity is not.
    write_text(dir.path() / "other.png", "swapped");
    fs::rename(dir.path() / "other.png", source);
    // Runs the swapped file through both operations: a name asks for a rename, none for the trash.
    for (const std::optional<std::string>& new_name : {std::optional<std::string>("b.png"), std::optional<std::string>()}) {
        const auto swapped = FileMutationTask({.path = source, .expected = expected, .new_name = new_name,
                                                .trash_directory = dir.path() / "Trash"}).wait();
        const auto* failed = std::get_if<Failed>(&swapped.outcome);
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->message.en, "The source changed; reopen it before this operation");
        EXPECT_EQ(swapped.source_after, SourceAfterState::Changed);
        // The file now in place is a stranger to the request and must survive both attempts.
        EXPECT_EQ(read_text(source), "swapped");
    }
    EXPECT_FALSE(fs::exists(dir.path() / "b.png"));
}

TEST(FileMutation, MovesTheFileToTheTrashWithItsRecord) {
    testing::TempDataDir dir;
    const fs::path source = dir.path() / "gone.png";
    write_text(source, "bytes");
    const fs::path trash = dir.path() / "Trash";
    // No new name is given, so this is a move to the trash, into a directory of the test's own
    // instead of the user's.
    const auto result = FileMutationTask({.path = source, .expected = identity_of(source), .trash_directory = trash}).wait();
    ASSERT_TRUE(std::holds_alternative<Recycled>(result.outcome));
    EXPECT_EQ(result.source_after, SourceAfterState::Missing);
    // The trash keeps the file and its record apart, in files and info, under the same name; the
    // record's Path entry says where the file came from.
    EXPECT_EQ(read_text(trash / "files" / "gone.png"), "bytes");
    EXPECT_NE(read_text(trash / "info" / "gone.png.trashinfo").find("Path="), std::string::npos);
}

TEST(FileMutation, ACancelledRequestTouchesNothing) {
    testing::TempDataDir dir;
    const fs::path source = dir.path() / "a.png";
    write_text(source, "x");
    core::CancelSource cancel;
    (void)cancel.cancel();
    const auto result =
        FileMutationTask({.path = source, .cancel = cancel.token(), .expected = identity_of(source), .new_name = "b.png"}).wait();
    EXPECT_TRUE(std::holds_alternative<Cancelled>(result.outcome));
    // The task gave up before it looked at the file, so it cannot say what state the path is in.
    EXPECT_EQ(result.source_after, SourceAfterState::Unknown);
    EXPECT_TRUE(fs::exists(source));
}

}  // namespace
}  // namespace brivanta::viewer
