#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "library/history_store.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::library {
namespace {

namespace fs = std::filesystem;
using std::chrono::system_clock;

// A fixed "now" on a whole second, so file ages are exact.
const system_clock::time_point kNow{std::chrono::seconds(1'800'000'000)};

class HistoryStore : public ::testing::Test {
protected:
    fs::path folder() const { return history_folder(dir_.path()); }

    // A file of `bytes` bytes whose last write lies `age` before kNow (negative: in the future).
    fs::path put(const std::string& name, std::uint64_t bytes, std::chrono::nanoseconds age) {
        fs::create_directories(folder());
        const auto path = folder() / name;
        { std::ofstream(path, std::ios::binary).put('x'); }
        fs::resize_file(path, bytes);
        const auto when = kNow - age;
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch()).count();
        const timespec times[2] = {{ns / 1'000'000'000, ns % 1'000'000'000}, {ns / 1'000'000'000, ns % 1'000'000'000}};
        EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
        return path;
    }

    std::vector<std::string> names() const {
        std::vector<std::string> out;
        auto shots = scan_history_folder(folder());
        EXPECT_TRUE(shots);
        for (const auto& shot : *shots) out.push_back(shot.path.filename().string());
        return out;
    }

    testing::TempDataDir dir_;
};

TEST_F(HistoryStore, ListsOnlyHistoryFilesNewestFirst) {
    using namespace std::chrono_literals;
    put("shot-1.png", 10, 3s);
    put("shot-2.png", 10, 1s);
    put("Shot-3.png", 10, 0s);
    put("shot-4.PNG", 10, 0s);
    put("notes.txt", 10, 0s);
    fs::create_directory(folder() / "shot-5.png");
    fs::create_symlink(folder() / "shot-1.png", folder() / "shot-6.png");
    EXPECT_EQ(names(), (std::vector<std::string>{"shot-2.png", "shot-1.png"}));
}

TEST_F(HistoryStore, MissingFolderIsEmptyAndLinkedFolderRefused) {
    EXPECT_EQ(scan_history_folder(folder())->size(), 0U);
    const fs::path elsewhere = dir_.path() / "elsewhere";
    fs::create_directory(elsewhere);
    fs::create_directory_symlink(elsewhere, folder());
    const auto listed = scan_history_folder(folder());
    ASSERT_FALSE(listed);
    EXPECT_EQ(listed.error().message().zh, "截图历史目录不是普通目录");
}

TEST_F(HistoryStore, PruningKeepsCountBytesAndAge) {
    using namespace std::chrono_literals;
    constexpr std::uint64_t MiB = 1 << 20;
    struct Case {
        const char* what;
        std::vector<std::pair<std::uint64_t, std::chrono::nanoseconds>> files; // newest first
        std::vector<std::size_t> kept;                                        // indexes
    };
    const std::vector<Case> cases = {
        {"running total counts every file visited",
         {{100 * MiB, 1s}, {100 * MiB, 2s}, {100 * MiB, 3s}, {1, 4s}}, {0, 1}},
        {"30 days to the second stays, a millisecond more goes, the future stays",
         {{1, -5s}, {1, 2'592'000s}, {1, 2'592'000s + 1ms}}, {0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder());
        for (std::size_t i = 0; i < c.files.size(); ++i)
            put("shot-" + std::to_string(i) + ".png", c.files[i].first, c.files[i].second);
        ASSERT_TRUE(prune_capture_history(folder(), kNow));
        std::vector<std::string> expected;
        for (const auto i : c.kept) expected.push_back("shot-" + std::to_string(i) + ".png");
        EXPECT_EQ(names(), expected);
    }
}

TEST_F(HistoryStore, PruningKeepsTheFiftyNewest) {
    using namespace std::chrono_literals;
    for (int i = 0; i < 51; ++i) put("shot-" + std::to_string(i) + ".png", 1 << 20, std::chrono::seconds(i + 1));
    ASSERT_TRUE(prune_capture_history(folder(), kNow));
    EXPECT_EQ(names().size(), 50U);
    EXPECT_FALSE(fs::exists(folder() / "shot-50.png"));
}

// A file replaced after the listing is not the file the listing saw: neither a deletion nor a
// read may act on it.
TEST_F(HistoryStore, ReplacedFileIsNeitherDeletedNorRead) {
    using namespace std::chrono_literals;
    put("shot-1.png", 10, 1s);
    auto shots = scan_history_folder(folder());
    ASSERT_TRUE(shots);
    ASSERT_EQ(shots->size(), 1U);
    const HistoryShot listed = shots->front();
    fs::remove(listed.path);
    put("shot-1.png", 10, 1s); // same name, size and time; another file

    const auto deleted = delete_history_shot(listed, dir_.path());
    ASSERT_FALSE(deleted);
    EXPECT_EQ(deleted.error().message().zh, "历史图片已改变，请刷新后重试");
    EXPECT_TRUE(fs::exists(listed.path));
    EXPECT_FALSE(check_history_image_identity(listed, dir_.path()));

    put("shot-1.png", 11, 1s); // rewritten in place: a new size
    auto now_listed = scan_history_folder(folder());
    HistoryShot stale = now_listed->front();
    stale.bytes = 10;
    EXPECT_EQ(check_history_entry(stale, dir_.path()).error().message().zh, "历史图片已改变，请刷新后重试");
    EXPECT_TRUE(delete_history_shot(now_listed->front(), dir_.path()));
    EXPECT_FALSE(fs::exists(listed.path));
}

TEST_F(HistoryStore, EntryOutsideTheFolderIsRefused) {
    using namespace std::chrono_literals;
    put("shot-1.png", 10, 1s);
    const auto listed = scan_history_folder(folder())->front();
    // Names are compared exactly: a folder or file name that differs only in case is another file.
    for (const fs::path& other : {dir_.path() / "shot-1.png", folder() / "sub" / "shot-1.png", folder() / "SHOT-1.png",
                                 dir_.path() / "HISTORY" / "shot-1.png",
                                 fs::path(folder().string() + "/./shot-1.png")}) {
        SCOPED_TRACE(other.string());
        HistoryShot moved = listed;
        moved.path = other;
        EXPECT_EQ(check_history_entry(moved, dir_.path()).error().message().zh, "历史图片不属于当前截图历史目录");
    }
    EXPECT_TRUE(check_history_entry(listed, dir_.path()));
}

TEST_F(HistoryStore, SavingWritesAnRgbaPngOnlyWhileTheSettingIsOn) {
    const auto places = settings::SettingsPlaces{dir_.path(), dir_.path() / "quick"};
    image::BgraImage image{{10, 20, 30, 255, 40, 50, 60, 128, 70, 80, 90, 0}, 0, 3, 1};
    ASSERT_TRUE(save_history_shot(places, image));
    EXPECT_FALSE(fs::exists(folder()));

    auto on = settings::load_settings(places);
    on.history = true;
    ASSERT_TRUE(settings::save_settings(places, on));
    ASSERT_TRUE(save_history_shot(places, image));
    ASSERT_TRUE(save_history_shot(places, image));
    auto shots = scan_history_for_library(dir_.path(), {});
    ASSERT_TRUE(shots);
    ASSERT_EQ(shots->size(), 2U);
    std::vector<std::string> counters;
    for (const auto& shot : *shots) {
        const std::string name = shot.path.filename().string();
        EXPECT_TRUE(name.starts_with("shot-")) << name;
        EXPECT_NE(name.find("-" + std::to_string(::getpid()) + "-"), std::string::npos) << name;
        EXPECT_TRUE(name.ends_with("-3x1.png")) << name;
        EXPECT_EQ(shot.size, (HistoryPixelSize{3, 1}));
        counters.push_back(name.substr(0, name.rfind('-')));
    }
    EXPECT_NE(counters[0], counters[1]); // one process, two counters
}

TEST_F(HistoryStore, DecodesInFullAndAsAThumbnailOnlyTheListedFile) {
    const auto places = settings::SettingsPlaces{dir_.path(), dir_.path() / "quick"};
    auto on = settings::load_settings(places);
    on.history = true;
    ASSERT_TRUE(settings::save_settings(places, on));
    // 960 by 200: a thumbnail of 480 by 100; the first pixel's bytes differ from each other.
    image::BgraImage image{std::vector<std::uint8_t>(960 * 200 * 4, 0), 0, 960, 200};
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        image.pixels[i] = 10;
        image.pixels[i + 1] = 60;
        image.pixels[i + 2] = 200;
        image.pixels[i + 3] = 255;
    }
    ASSERT_TRUE(save_history_shot(places, image));
    const auto shots = scan_history_for_library(dir_.path(), {});
    ASSERT_TRUE(shots);
    const auto shot = shots->front();
    const auto full = decode_history_shot(shot, dir_.path(), false, {});
    ASSERT_TRUE(full) << full.error().message().zh;
    EXPECT_EQ(full->pixels, image.pixels);
    const auto thumbnail = decode_history_shot(shot, dir_.path(), true, {});
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->width, 480U);
    EXPECT_EQ(thumbnail->height, 100U);
    EXPECT_EQ(std::vector<std::uint8_t>(thumbnail->pixels.begin(), thumbnail->pixels.begin() + 4),
              (std::vector<std::uint8_t>{10, 60, 200, 255}));

    HistoryShot turned = shot;
    turned.size = HistoryPixelSize{200, 960};
    EXPECT_EQ(decode_history_shot(turned, dir_.path(), true, {}).error().message().zh, "历史图片尺寸已改变，请刷新");
    HistoryShot stale = shot;
    stale.bytes += 1;
    EXPECT_EQ(decode_history_shot(stale, dir_.path(), true, {}).error().message().zh, "历史图片已改变，请刷新后重试");
}

TEST(HistoryFileName, PlainDecimalParts) {
    EXPECT_EQ(history_file_name(1'700'000'000'123, 4242, 0, 800, 600), "shot-1700000000123-4242-0-800x600.png");
    EXPECT_EQ(history_file_name(5, 1, 18'446'744'073'709'551'615ULL, 1, 65535), "shot-5-1-18446744073709551615-1x65535.png");
}

// The 33 bytes of a 0x0102 by 0x0304 RGBA8 PNG, with its IHDR CRC computed by zlib.
std::vector<std::uint8_t> head_of_258_by_772() {
    return {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 1, 2, 0, 0, 3, 4,
            8, 6, 0, 0, 0, 0x54, 0x89, 0x2B, 0x64};
}

TEST(PngHeaderSize, ReadsOnlyAValidHeader) {
    auto good = head_of_258_by_772();
    EXPECT_EQ(read_png_header_size(good), (HistoryPixelSize{258, 772}));
    struct Case {
        const char* what;
        std::size_t offset;
        std::uint8_t value;
    };
    for (const Case c : {Case{"signature", 1, 'Q'}, Case{"length", 11, 14}, Case{"type", 13, 'h'},
                         Case{"crc", 32, 0x0E}, Case{"width changed under its crc", 19, 3}}) {
        SCOPED_TRACE(c.what);
        auto bad = good;
        bad[c.offset] = c.value;
        EXPECT_FALSE(read_png_header_size(bad));
    }
    EXPECT_FALSE(read_png_header_size(std::span(good).first(32)));
}

}  // namespace
}  // namespace brivanta::library
