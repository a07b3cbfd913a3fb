/*
 * Fills a temporary data directory with real files, runs load_library over it and checks the items
 * and warnings that come back. Captures go in through seed_captures, recordings as files in the
 * recordings folder, and one test puts another program's database where the catalogue belongs.
 * Where a test loads twice, both lists must be equal.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fmt/format.h>

#include "library/history_store.hpp"
#include "library/library_loader.hpp"
#include "pin/workspace/asset_names.hpp"
#include "recording/recording_library_model.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::library {
namespace {

namespace fs = std::filesystem;

// Turns history on in the stored settings first, as save_history_shot is given the places and not
// the settings. The images are 1, 2, 3 … pixels wide and 2 high, so their sizes tell them apart. A
// failed ASSERT returns from this helper alone; the calling test goes on.
void seed_captures(const fs::path& data_dir, int count) {
    const settings::SettingsPlaces places{data_dir, data_dir / "quick"};
    auto on = settings::load_settings(places);
    on.history = true;
    ASSERT_TRUE(settings::save_settings(places, on));
    for (int i = 0; i < count; ++i) {
        const auto side = static_cast<std::uint32_t>(i + 1);
        image::BgraImage image{std::vector<std::uint8_t>(side * 2 * 4, 0x7F), 0, side, 2};
        ASSERT_TRUE(save_history_shot(places, image));
    }
}

TEST(LoadLibrary, ListsCapturesWithTheirSizesThroughTheCatalogue) {
    testing::TempDataDir dir;
    seed_captures(dir.path(), 3);
    const auto loaded = load_library(dir.path(), {});
    // The message is evaluated only on failure, so front() is not called on an empty list.
    EXPECT_TRUE(loaded.warnings.empty()) << loaded.warnings.front().en;
    ASSERT_EQ(loaded.items.size(), 3U);
    for (std::size_t i = 1; i < loaded.items.size(); ++i) EXPECT_FALSE(compare_library_items(loaded.items[i], loaded.items[i - 1]));
    for (const auto& item : loaded.items) {
        ASSERT_TRUE(std::holds_alternative<CaptureItem>(item.kind));
        const auto& path = std::get<CaptureItem>(item.kind).shot.path;
        EXPECT_EQ(item.key, "shot:" + path.string());
        ASSERT_TRUE(item.pixel_size);
        // The file name repeats the size, which ties pixel_size to the right file; the dash keeps
        // 1x2 from matching 11x2.
        EXPECT_TRUE(path.filename().string().ends_with(fmt::format("-{}x2.png", item.pixel_size->width)));
    }
    EXPECT_EQ(load_library(dir.path(), {}).items, loaded.items);
}

TEST(LoadLibrary, ListsTheFinishedRecordingsBesideTheCaptures) {
    testing::TempDataDir dir;
    seed_captures(dir.path(), 1);
    const auto folder = recording::recordings_folder(dir.path());
    fs::create_directories(folder);
    // A second of H.264 made by the system's ffmpeg, and a staging copy that is no finished take.
    ASSERT_EQ(std::system(("ffmpeg -loglevel error -f lavfi -i testsrc=size=48x32:rate=10 -t 1 -pix_fmt yuv420p -c:v libx264 '" +
                           (folder / "take.mp4").string() + "'").c_str()),
              0);
    // The copy is a playable video, so its contents give no reason to leave it out of the list.
    fs::copy_file(folder / "take.mp4", folder / ".brivanta-staging.mp4");
    const auto loaded = load_library(dir.path(), {});
    EXPECT_TRUE(loaded.warnings.empty()) << loaded.warnings.front().en;
    ASSERT_EQ(loaded.items.size(), 2U);
    const auto take = std::ranges::find_if(loaded.items, [](const LibraryItem& item) {
        return std::holds_alternative<recording::RecordingItem>(item.kind);
    });
    ASSERT_NE(take, loaded.items.end());
    EXPECT_EQ(take->key, "rec:" + (folder / "take.mp4").string());
    EXPECT_EQ(take->pixel_size, (PixelSize{48, 32}));
    ASSERT_TRUE(std::get<recording::RecordingItem>(take->kind).duration);
    // At ten frames a second one frame lasts 0.1 s, so the margin allows for one frame more or
    // less.
    EXPECT_NEAR(std::chrono::duration<double>(*std::get<recording::RecordingItem>(take->kind).duration).count(), 1.0, 0.15);
    // The catalogue keeps what the scan found: a second load lists the same.
    EXPECT_EQ(load_library(dir.path(), {}).items, loaded.items);
}

TEST(LoadLibrary, ForeignCatalogueIsAWarningAndCapturesStillList) {
    testing::TempDataDir dir;
    seed_captures(dir.path(), 2);
    const auto database = pin::pin_workspace_root(dir.path()) / "library.sqlite3";
    // SQLite creates the database file but not its folder.
    fs::create_directories(database.parent_path());
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(database.c_str(), &raw), SQLITE_OK);
    // The table makes the database non-empty and the application id marks it as another program's,
    // which is what the warning reports.
    ASSERT_EQ(sqlite3_exec(raw, "CREATE TABLE t (x); PRAGMA application_id=7;", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
    const auto loaded = load_library(dir.path(), {});
    EXPECT_EQ(loaded.items.size(), 2U);
    ASSERT_FALSE(loaded.warnings.empty());
    EXPECT_EQ(loaded.warnings.front().zh, "历史索引打开失败：管理数据库属于其它应用，已保留原文件");
}

}  // namespace
}  // namespace brivanta::library
