/*
 * Checks how LibraryDatabase opens library.sqlite3 in the workspace root: what a new file
 * receives, which existing files are refused, and what must stay untouched. Besides asking through
 * SQL, the tests look from outside at whole-file bytes, file modes and the files SQLite keeps
 * beside the database. write_database_with prepares files with chosen header values, and the next
 * open has to judge them. Bytes to compare are read before the open under test and while no
 * connection is held, so a difference can only come from that open.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include <sys/stat.h>

#include "pin/workspace/library_database.hpp"
#include "pin/workspace/pin_records.hpp"
#include "pin/workspace/workspace_store.hpp"
#include "workspace_fixtures.hpp"

namespace brivanta::pin {
namespace {

namespace fs = std::filesystem;
using testing::mode_of;
using testing::read_bytes;
using testing::WorkspaceFixture;

std::int64_t pragma(LibraryDatabase& database, std::string_view name) {
    auto statement = database.prepare("PRAGMA " + std::string(name));
    EXPECT_TRUE(statement);
    auto row = statement->step();
    // Two separate conditions: the step did not fail, and it produced a row.
    EXPECT_TRUE(row && *row);
    return statement->column_int(0);
}

// A database written by someone else: our opener made it, then its header was given these values
// and the journal was put back to the rollback mode other programs use.
void write_database_with(const fs::path& root, std::string_view settings) {
    auto database = LibraryDatabase::open(root);
    ASSERT_TRUE(database) << database.error().message().zh;
    ASSERT_TRUE(database->execute("CREATE TABLE notes(text TEXT)"));
    ASSERT_TRUE(database->execute("INSERT INTO notes VALUES('theirs')"));
    // Leaving write-ahead mode moves the log's content into the main file and removes the log. The
    // byte comparisons therefore see everything, and a log found later must come from the open
    // under test.
    ASSERT_TRUE(database->execute("PRAGMA journal_mode=DELETE"));
    // Runs the settings one statement at a time, split at semicolons. For the last one `find`
    // gives npos, so `substr` takes all that is left and removing the whole rest ends the loop.
    for (std::string_view rest = settings; !rest.empty();) {
        const auto end = rest.find(';');
        ASSERT_TRUE(database->execute(rest.substr(0, end)));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
}

TEST(LibraryDatabase, ANewDatabaseIsPrivateAndStampedAsOurs) {
    WorkspaceFixture fixture;
    {
        auto database = LibraryDatabase::open(fixture.root);
        ASSERT_TRUE(database) << database.error().message().zh;
        EXPECT_EQ(pragma(*database, "user_version"), 1);
        EXPECT_EQ(pragma(*database, "foreign_keys"), 1);
        // Checked while the database is open, since SQLite normally deletes the log when the last
        // connection closes.
        EXPECT_EQ(mode_of(fixture.root / "library.sqlite3-wal"), 0600U);
    }
    // Read after the block has closed the database, when the log has been written back and the
    // header in the main file is complete.
    const auto bytes = read_bytes(fixture.root / "library.sqlite3");
    ASSERT_GE(bytes.size(), 72U);
    // SQLite keeps the application id in the four bytes from offset 68, hence the size check of 72
    // above. Byte 18 is the write version, which is 2 in write-ahead mode.
    EXPECT_EQ(bytes.substr(68, 4), "LMTR");
    EXPECT_EQ(bytes[18], 2) << "write-ahead log";
    EXPECT_EQ(mode_of(fixture.root), 0700U);
    EXPECT_EQ(mode_of(fixture.root / "library.sqlite3"), 0600U);
}

TEST(LibraryDatabase, TheIdentityDecidesBeforeAnythingIsWritten) {
    struct Case {
        const char* name;
        const char* header;
        const char* refusal;  // none: accepted
        std::int64_t application_after;
        std::int64_t version_after;
    };
    // The row that is both foreign and newer expects the foreign message, so the application id is
    // judged before the version. An id of 0 counts as unstamped and is filled in. A version of 0
    // is raised to 1, while -1 stays as it is. Refused rows leave before their last two numbers
    // are read.
    const Case cases[] = {
        {"another application", "PRAGMA application_id=1179011410", "管理数据库属于其它应用，已保留原文件", 0, 0},
        {"a newer generation", "PRAGMA user_version=2", "管理数据库由较新版本创建，请使用新版程序", 0, 0},
        {"both foreign and newer", "PRAGMA application_id=7;PRAGMA user_version=9",
         "管理数据库属于其它应用，已保留原文件", 0, 0},
        {"unstamped, version 1", "PRAGMA application_id=0", nullptr, kLibraryApplicationId, 1},
        {"ours, version 0", "PRAGMA user_version=0", nullptr, kLibraryApplicationId, 1},
        {"version -1 is older, kept", "PRAGMA user_version=-1", nullptr, kLibraryApplicationId, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WorkspaceFixture fixture;
        write_database_with(fixture.root, c.header);
        const auto path = fixture.root / "library.sqlite3";
        const std::string before = read_bytes(path);
        auto opened = LibraryDatabase::open(fixture.root);
        if (c.refusal) {
            ASSERT_FALSE(opened);
            EXPECT_EQ(opened.error().message().zh, c.refusal);
            // A refusal has to come before the switch to write-ahead mode, as that would change
            // the header and create a log.
            EXPECT_EQ(read_bytes(path), before);
            EXPECT_FALSE(fs::exists(fixture.root / "library.sqlite3-wal"));
            // The pin tables are never written into such a file either.
            auto loaded = open_and_load_pin_workspace(fixture.root);
            ASSERT_FALSE(loaded);
            EXPECT_EQ(loaded.error().message().zh, c.refusal);
            auto registered = register_pin_record(fixture.root, testing::default_state(), testing::placement_at(0),
                                                  WindowSizing::general);
            EXPECT_FALSE(registered);
            EXPECT_EQ(read_bytes(path), before);
            continue;
        }
        ASSERT_TRUE(opened) << opened.error().message().zh;
        EXPECT_EQ(pragma(*opened, "application_id"), c.application_after);
        EXPECT_EQ(pragma(*opened, "user_version"), c.version_after);
    }
}

TEST(LibraryDatabase, LinksAndOtherKindsAreRefusedBeforeSqliteIsCalled) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& root, const fs::path& outside)> plant;
        const char* refusal;
    };
    // Each row puts one wrong entry where SQLite would look for the database or one of its
    // companion files.
    const Case cases[] = {
        {"the database is a link",
         [](const fs::path& root, const fs::path& outside) { fs::create_symlink(outside, root / "library.sqlite3"); },
         "跳过链接或尚未下载的文件/目录"},
        {"its write-ahead log is a link",
         [](const fs::path& root, const fs::path& outside) {
             fs::create_symlink(outside, root / "library.sqlite3-wal");
         },
         "跳过链接或尚未下载的文件/目录"},
        {"a folder takes the database's name",
         [](const fs::path& root, const fs::path&) { fs::create_directory(root / "library.sqlite3"); },
         "路径类型不正确"},
        {"a folder takes the journal's name",
         [](const fs::path& root, const fs::path&) { fs::create_directory(root / "library.sqlite3-journal"); },
         "路径类型不正确"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WorkspaceFixture fixture;
        fs::create_directories(fixture.root);
        // This path is never created, so the links point at nothing. An open that followed one
        // could create the file there, which the last check would catch.
        const auto outside = fixture.data.path() / "elsewhere";
        c.plant(fixture.root, outside);
        // Both ways of opening face the same planted entry and must refuse it with the same
        // message.
        for (const bool read_only : {false, true}) {
            const auto error = read_only ? LibraryDatabase::open_readonly(fixture.root).error()
                                         : LibraryDatabase::open(fixture.root).error();
            EXPECT_EQ(error.message().zh, c.refusal);
        }
        EXPECT_FALSE(fs::exists(fs::symlink_status(outside))) << "nothing was created through the link";
    }
}

TEST(LibraryDatabase, TheReadOnlyOpenCreatesNothing) {
    WorkspaceFixture fixture;
    auto missing = LibraryDatabase::open_readonly(fixture.root);
    // A missing database is not an error here: the result succeeds and holds an empty optional.
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->has_value());
    EXPECT_FALSE(fs::exists(fixture.root));

    // Both stamps are set to 0 because the writable open would fill them in, as the identity table
    // shows; finding 0 afterwards proves that this open does not.
    write_database_with(fixture.root, "PRAGMA user_version=0;PRAGMA application_id=0");
    const std::string before = read_bytes(fixture.root / "library.sqlite3");
    auto present = LibraryDatabase::open_readonly(fixture.root);
    ASSERT_TRUE(present && present->has_value());
    EXPECT_EQ(pragma(**present, "application_id"), 0) << "never stamped";
    // The notes table exists, so the insert can fail only because the connection is read-only.
    EXPECT_FALSE((*present)->execute("INSERT INTO notes VALUES('ours')"));
    // Closes the connection first, so the comparison also covers whatever closing might write.
    present->reset();
    EXPECT_EQ(read_bytes(fixture.root / "library.sqlite3"), before);
}

TEST(LibraryDatabase, AnOlderDatabaseOthersCouldReadBecomesOwnerOnly) {
    WorkspaceFixture fixture;
    // The temporary result closes the database at the end of this statement, so the mode is
    // changed on a file nobody has open.
    ASSERT_TRUE(LibraryDatabase::open(fixture.root));
    ::chmod((fixture.root / "library.sqlite3").c_str(), 0644);
    const std::string before = read_bytes(fixture.root / "library.sqlite3");
    ASSERT_TRUE(LibraryDatabase::open(fixture.root));
    EXPECT_EQ(mode_of(fixture.root / "library.sqlite3"), 0600U);
    // Only the permissions are tightened; reopening a database that is already stamped leaves its
    // content alone.
    EXPECT_EQ(read_bytes(fixture.root / "library.sqlite3"), before);
}

}  // namespace
}  // namespace brivanta::pin
