#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fstream>
#include <iterator>

#include "library/library_catalog.hpp"
#include "pin/workspace/asset_names.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::library {
namespace {

namespace fs = std::filesystem;
using std::chrono::system_clock;

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A database written by SQLite itself with the given header values.
void write_database(const fs::path& path, std::int64_t application_id, std::int64_t user_version) {
    fs::create_directories(path.parent_path());
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    const std::string sql = "CREATE TABLE other (x); INSERT INTO other VALUES (42); PRAGMA application_id=" +
                            std::to_string(application_id) + "; PRAGMA user_version=" + std::to_string(user_version) + ";";
    EXPECT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
}

TEST(CatalogSchema, ForeignOrNewerDatabaseIsRefusedAndLeftByteIdentical) {
    struct Case {
        const char* what;
        std::int64_t application_id;
        std::int64_t user_version;
        const char* message;
    };
    for (const Case c : {Case{"another application", 0x12345678, 1, "管理数据库属于其它应用，已保留原文件"},
                         Case{"a newer schema", pin::kLibraryApplicationId, 2, "管理数据库由较新版本创建，请使用新版程序"}}) {
        SCOPED_TRACE(c.what);
        testing::TempDataDir dir;
        const auto database = pin::pin_workspace_root(dir.path()) / "library.sqlite3";
        write_database(database, c.application_id, c.user_version);
        const auto before = read_bytes(database);
        const auto opened = create_catalog_schema(dir.path());
        ASSERT_FALSE(opened);
        EXPECT_EQ(opened.error().message().zh, c.message);
        EXPECT_EQ(read_bytes(database), before);
        for (const auto* suffix : {"-wal", "-shm", "-journal"}) EXPECT_FALSE(fs::exists(database.string() + suffix));
        const auto read_only = pin::LibraryDatabase::open_readonly(pin::pin_workspace_root(dir.path()));
        EXPECT_FALSE(read_only);
        EXPECT_EQ(read_bytes(database), before);
    }
}

TEST(CatalogTimeEncoding, SplitsAroundNineteenSeventy) {
    struct Case {
        std::int64_t nanos_since_epoch;
        CatalogTime stored;
    };
    for (const Case c : {Case{-500'000'000, {-1, 500'000'000}}, Case{-1'000'000'000, {-1, 0}},
                         Case{-1'000'000'001, {-2, 999'999'999}}, Case{1'700'000'000'123'456'789, {1'700'000'000, 123'456'789}},
                         Case{0, {0, 0}}}) {
        SCOPED_TRACE(c.nanos_since_epoch);
        const system_clock::time_point time{std::chrono::nanoseconds(c.nanos_since_epoch)};
        EXPECT_EQ(encode_catalog_time(time), c.stored);
        EXPECT_EQ(decode_catalog_time(c.stored), time);
    }
    EXPECT_FALSE(decode_catalog_time({0, 1'000'000'000}));
    EXPECT_FALSE(decode_catalog_time({0, -1}));
    EXPECT_FALSE(decode_catalog_time({INT64_MAX, 0}));
}

class Catalog : public ::testing::Test {
protected:
    void SetUp() override {
        auto opened = create_catalog_schema(dir_.path());
        ASSERT_TRUE(opened) << opened.error().message().en;
        database_.emplace(std::move(*opened));
        // Counts every write to the rows, so a sync that should change nothing can be seen to.
        ASSERT_TRUE(database_->execute("CREATE TEMP TABLE writes (n INTEGER)"));
        ASSERT_TRUE(database_->execute("INSERT INTO writes VALUES (0)"));
        for (const char* event : {"INSERT", "UPDATE", "DELETE"})
            ASSERT_TRUE(database_->execute(std::string("CREATE TEMP TRIGGER count_") + event + " AFTER " + event +
                                           " ON main.catalog_items BEGIN UPDATE writes SET n = n + 1; END"));
    }

    std::int64_t writes() {
        auto select = database_->prepare("SELECT n FROM writes");
        EXPECT_TRUE(select && *select->step());
        return select->column_int(0);
    }

    std::vector<std::string> stored_keys() {
        std::vector<std::string> keys;
        auto rows = read_catalog_rows(*database_);
        EXPECT_TRUE(rows);
        for (const auto& row : *rows) keys.push_back(row.key);
        return keys;
    }

    static std::vector<std::string> keys_of(const std::vector<LibraryItem>& items) {
        std::vector<std::string> keys;
        for (const auto& item : items) keys.push_back(item.key);
        return keys;
    }

    core::Result<std::vector<LibraryItem>> sync(const std::vector<LibraryItem>& items, ScannedKinds scanned) {
        return sync_catalog(*database_, dir_.path(), items, scanned, {});
    }

    static LibraryItem capture(const std::string& name, std::int64_t seconds, std::int64_t nanos = 0) {
        HistoryShot shot{"/h/" + name, 100, system_clock::time_point{std::chrono::seconds(seconds) + std::chrono::nanoseconds(nanos)},
                         {}, HistoryPixelSize{40, 30}};
        return history_shot_to_item(shot);
    }

    LibraryItem recording_at(const fs::path& path, std::int64_t seconds) {
        std::vector<LibraryItem> out;
        const recording::RecordingItem item{path, path.filename().string(), 640, 480, std::chrono::milliseconds(2500), 9,
                                            system_clock::time_point{std::chrono::seconds(seconds)}};
        make_recording_entries(std::span(&item, 1), out);
        return out.front();
    }

    testing::TempDataDir dir_;
    std::optional<pin::LibraryDatabase> database_;
};

TEST_F(Catalog, UnchangedRescanWritesNothing) {
    const std::vector<LibraryItem> items = {capture("a.png", 5), capture("b.png", 7),
                                            external_image_to_item("/x/P.png", 3, std::nullopt, {2, 2})};
    const auto first = sync(items, {true, true, true});
    ASSERT_TRUE(first) << first.error().message().en;
    const auto after_first = writes();
    EXPECT_EQ(after_first, 3);
    const auto second = sync(items, {true, true, true});
    ASSERT_TRUE(second);
    EXPECT_EQ(writes(), after_first);
    EXPECT_EQ(*second, *first);
}

TEST_F(Catalog, OrdersByNanosecondsThenKey) {
    const std::vector<LibraryItem> items = {capture("b.png", 5, 1), capture("a.png", 5, 1), capture("c.png", 5, 2),
                                            capture("d.png", 4, 999'999'999)};
    const auto listed = sync(items, {true, false, false});
    ASSERT_TRUE(listed);
    EXPECT_EQ(keys_of(*listed), (std::vector<std::string>{"shot:/h/c.png", "shot:/h/a.png", "shot:/h/b.png", "shot:/h/d.png"}));
    EXPECT_EQ((*listed)[3].time, items[3].time);
}

TEST_F(Catalog, VanishedRowsGoOnlyForScannedKindsAndGoneRecordings) {
    const fs::path kept_video = dir_.path() / "kept.mp4";
    const fs::path gone_video = dir_.path() / "gone.mp4";
    std::ofstream(kept_video) << "v";
    std::ofstream(gone_video) << "v";
    const auto image = external_image_to_item("/x/P.png", 3, std::nullopt, {2, 2});
    ASSERT_TRUE(sync({capture("a.png", 5), capture("b.png", 6), recording_at(kept_video, 1), recording_at(gone_video, 2), image},
                     {true, true, true}));
    fs::remove(gone_video);

    // Captures not scanned: their rows stay and are not returned.
    auto listed = sync({recording_at(kept_video, 1)}, {false, false, false});
    ASSERT_TRUE(listed);
    EXPECT_EQ(keys_of(*listed), (std::vector<std::string>{"rec:" + kept_video.string()}));
    EXPECT_EQ(stored_keys().size(), 5U);

    // Captures scanned without b; recordings scanned with neither: the one still on disk stays.
    listed = sync({capture("a.png", 5)}, {true, false, true});
    ASSERT_TRUE(listed);
    EXPECT_EQ(keys_of(*listed), (std::vector<std::string>{"shot:/h/a.png"}));
    EXPECT_EQ(stored_keys(), (std::vector<std::string>{"shot:/h/a.png", "rec:" + kept_video.string(), "file:/x/P.png"}));
}

TEST_F(Catalog, FailedSyncLeavesTheRowsAsTheyWere) {
    ASSERT_TRUE(sync({capture("a.png", 5)}, {true, false, false}));
    const auto before = stored_keys();
    // A repeated key fails on its second sight, after the first items were written.
    const auto failed = sync({capture("new.png", 9), capture("b.png", 6), capture("b.png", 6)}, {true, false, false});
    EXPECT_FALSE(failed);
    EXPECT_EQ(stored_keys(), before);

    core::CancelSource cancel;
    ASSERT_TRUE(cancel.cancel());
    const auto cancelled = sync_catalog(*database_, dir_.path(), std::vector{capture("c.png", 1)}, {true, false, false}, cancel);
    ASSERT_FALSE(cancelled);
    EXPECT_EQ(cancelled.error().message().zh, "历史索引更新已取消");
    EXPECT_EQ(stored_keys(), before);
}

TEST_F(Catalog, StoredTitleOverridesAllButPins) {
    pin::PinRecord record;
    record.id = "pin-1";
    record.title = "Mine";
    record.status = "active";
    ASSERT_TRUE(sync({capture("a.png", 5), pin_record_to_item(record, {}, {})}, {true, true, false}));
    ASSERT_TRUE(database_->execute("UPDATE catalog_items SET title = 'Renamed'"));
    const auto listed = sync({capture("a.png", 5), pin_record_to_item(record, {}, {})}, {true, true, false});
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 2U);
    EXPECT_EQ((*listed)[0].title, "Renamed");
    EXPECT_EQ((*listed)[1].title, "Mine");
}

}  // namespace
}  // namespace brivanta::library
