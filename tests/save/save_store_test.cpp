/*
 * Exercises loading, merging and storing of save.json in a temporary data directory, and the
 * import of a legacy save.ini. Most cases load the file, change the rules in the result, store it,
 * then load again or read the raw JSON to see what reached the disk. A loaded result carries a
 * baseline beside its rules, and several holders of the same file rely on it so that each store
 * adds its own changes and leaves the others' in place. The remaining cases cover damaged files,
 * invalid rules, a failed read and a held lock.
 */
#include "save/save_store.hpp"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/store/json_file_store.hpp"
#include "platform/process.hpp"
#include "save/legacy_save_ini.hpp"
#include "settings/ui_language.hpp"
#include "support/file_text.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::save {
namespace {

using image::ImageFormat;
using image::PngCompression;
using testing::read_file;
using testing::write_file;

// The folder expected wherever the file gives no usable directory. The tests here only compare
// this path and save no image into it.
constexpr const char* kQuickFolder = "/home/user/Pictures/Lumetra";

// gtest builds a new fixture for each test, so each one starts with its own data directory and no
// save.json from an earlier test.
class SaveStoreTest : public ::testing::Test {
protected:
    // Sets the UI language before each test, so that a result that depends on it doesn't vary with
    // the machine.
    void SetUp() override { settings::resolve_ui_language(settings::UiLanguage::english); }
    settings::SettingsPlaces places() const { return {dir_.path(), kQuickFolder}; }
    std::filesystem::path file() const { return dir_.path() / "save.json"; }
    // Parses the raw file instead of calling load_save_file, so a test can see keys that the
    // loaded result has no field for. The file must exist by then.
    nlohmann::ordered_json stored() const { return nlohmann::ordered_json::parse(read_file(file())); }
    // Replaces the whole save.json first, so repeated calls within one test don't build on each
    // other.
    LoadedSaveFile load(const std::string& text) const {
        write_file(file(), text);
        return load_save_file(places());
    }

    testing::TempDataDir dir_;
};

// A missing file counts as a first start, not as a failed read: read_failed stays false, which
// leaves a later store allowed. Loading must not create the file as a side effect.
TEST_F(SaveStoreTest, NoFileGivesDefaultsAndWritesNothing) {
    const auto loaded = load_save_file(places());
    EXPECT_FALSE(loaded.read_failed);
    EXPECT_EQ(loaded.rules, default_save_rules_in(kQuickFolder));
    EXPECT_EQ(loaded.rules.filename_template, "Screenshot_{date}_{time}_{width}x{height}");
    EXPECT_TRUE(loaded.recent_folders.empty());
    EXPECT_FALSE(std::filesystem::exists(file()));
}

// A value that can't be used costs only its own key. The neighbouring keys of the same object
// still apply, and absent keys keep their defaults.
TEST_F(SaveStoreTest, ReadsLenientlyKeyByKey) {
    auto loaded = load(R"({"save": {"format": "jpg"}})");
    EXPECT_EQ(loaded.rules.encoding.format, ImageFormat::Jpeg);
    EXPECT_EQ(loaded.rules.encoding.jpeg_quality, 90);
    EXPECT_EQ(loaded.rules.directory, kQuickFolder);
    // Format names match in either case, and both jpg and jpeg select the same format.
    EXPECT_EQ(load(R"({"save": {"format": "JPEG"}})").rules.encoding.format, ImageFormat::Jpeg);
    // 0 and 101 lie just outside the accepted range. 300 would wrap to 44 if it were narrowed to a
    // byte before the range check, and so pass as valid. The quoted 90 has the wrong type. In each
    // round the other two keys must still be read.
    for (const char* quality : {"0", "101", "300", "\"90\""}) {
        loaded = load(std::string(R"({"save": {"jpeg_quality": )") + quality +
                      R"(, "png_compression": "small", "date_format": "MMdd"}})");
        EXPECT_EQ(loaded.rules.encoding.jpeg_quality, 90) << quality;
        EXPECT_EQ(loaded.rules.encoding.png_compression, PngCompression::Small) << quality;
        EXPECT_EQ(loaded.rules.date_format, "MMdd") << quality;
    }
    // Three unusable values at once: an unknown compression name, a relative directory and a
    // template with an unmatched brace. Each falls back to its own default.
    loaded = load(R"({"save": {"png_compression": "Balanced", "directory": "rel/dir", "filename_template": "a}"}})");
    EXPECT_EQ(loaded.rules.encoding.png_compression, PngCompression::Fast);
    EXPECT_EQ(loaded.rules.directory, kQuickFolder);
    EXPECT_EQ(loaded.rules.filename_template, "Screenshot_{date}_{time}_{width}x{height}");
}

// Of the first three entries only "/Shots/" is kept, since "/shots" names the same folder and
// "relative" isn't absolute. That leaves eleven places for /f0 to /f10, and /f11 onwards is cut.
TEST_F(SaveStoreTest, KeepsTwelveDistinctRecentFolders) {
    nlohmann::ordered_json folders = nlohmann::ordered_json::array({"/Shots/", "/shots", "relative"});
    for (int i = 0; i < 20; ++i) folders.push_back("/f" + std::to_string(i));
    const auto loaded = load(nlohmann::ordered_json{{"recent_directories", folders}}.dump());
    ASSERT_EQ(loaded.recent_folders.size(), 12u);
    EXPECT_EQ(loaded.recent_folders[0], "/Shots/");
    EXPECT_EQ(loaded.recent_folders[1], "/f0");
    EXPECT_EQ(loaded.recent_folders[11], "/f10");
    // Folder comparison ignores letter case, trailing separators and the direction of slashes, and
    // the case rule also covers letters outside ASCII such as Ä.
    EXPECT_TRUE(same_folder("/Shots/", "/SHOTS"));
    EXPECT_TRUE(same_folder("/Ärger\\x", "/ärger/x/"));
    EXPECT_FALSE(same_folder("/a/b", "/a/c"));
}

// Four kinds of damage: a root that isn't an object, text that isn't JSON, a byte that can't occur
// in UTF-8, and a well-formed object refused for its length alone. In each case the file is gone
// from its path after the load, yet read_failed stays false, so the user can go on saving.
TEST_F(SaveStoreTest, DamagedFilesAreSetAsideAndStoringStillWorks) {
    for (const std::string& text : {std::string("[1, 2]"), std::string("not json"), std::string("{\"a\": \"\xff\"}"),
                                   "{\"x\": \"" + std::string(70000, 'a') + "\"}"}) {
        auto loaded = load(text);
        EXPECT_FALSE(loaded.read_failed);
        EXPECT_EQ(loaded.rules, default_save_rules_in(kQuickFolder));
        EXPECT_FALSE(std::filesystem::exists(file()));
        // A real change is needed here, because storing unchanged rules writes no file.
        loaded.rules.date_format = "yyMMdd";
        ASSERT_TRUE(store_save_file(places(), loaded));
        EXPECT_EQ(stored()["save"]["date_format"], "yyMMdd");
        std::filesystem::remove(file());
    }
}

TEST_F(SaveStoreTest, StoresPrettyJsonAndOnlyWhenChanged) {
    auto loaded = load_save_file(places());
    ASSERT_TRUE(store_save_file(places(), loaded));
    EXPECT_FALSE(std::filesystem::exists(file()));  // nothing changed
    loaded.rules.encoding.format = ImageFormat::WebpLossless;
    ASSERT_TRUE(store_save_file(places(), loaded));
    // Comparing the whole text pins the key order, the two-space indent, the closing newline and
    // the name "webp" for the lossless format.
    EXPECT_EQ(read_file(file()),
              "{\n  \"schema_version\": 1,\n  \"save\": {\n    \"directory\": \"/home/user/Pictures/Lumetra\",\n"
              "    \"format\": \"webp\",\n    \"jpeg_quality\": 90,\n    \"png_compression\": \"fast\",\n"
              "    \"filename_template\": \"Screenshot_{date}_{time}_{width}x{height}\",\n"
              "    \"date_format\": \"yyyyMMdd\"\n  },\n  \"recent_directories\": []\n}\n");
    // A store moves the baseline up to what was written, so later edits to the same object are
    // measured from there.
    EXPECT_EQ(loaded.baseline, loaded.rules);
}

// Two separate reasons to refuse a store. A template with an unknown token is answered with the
// list of supported ones, and a result whose read failed is refused whatever its rules hold.
TEST_F(SaveStoreTest, RefusesAfterAFailedReadAndInvalidRules) {
    auto loaded = load_save_file(places());
    loaded.rules.filename_template = "{bad}";
    EXPECT_EQ(store_save_file(places(), loaded).error().message().en,
              "Supported: {date}, {date:format}, {time}, {width}, {height}");
    // Going back to the baseline makes the rules valid again, so the next refusal can only come
    // from read_failed.
    loaded.rules = loaded.baseline;
    loaded.read_failed = true;
    EXPECT_EQ(store_save_file(places(), loaded).error().message().en,
              "Save rules could not be read; reopen settings before saving to protect the original");
}

// Both sides load before either stores, so second still holds the old png format when it saves.
// Its store may carry over only the template it changed; writing its full copy would undo the Jpeg
// choice made by first.
TEST_F(SaveStoreTest, TwoWindowsStoringDifferentFieldsBothSurvive) {
    auto first = load_save_file(places());
    auto second = load_save_file(places());
    first.rules.encoding.format = ImageFormat::Jpeg;
    ASSERT_TRUE(store_save_file(places(), first));
    second.rules.filename_template = "shot_{date}";
    ASSERT_TRUE(store_save_file(places(), second));
    const auto merged = load_save_file(places());
    EXPECT_EQ(merged.rules.encoding.format, ImageFormat::Jpeg);
    EXPECT_EQ(merged.rules.filename_template, "shot_{date}");
}

TEST_F(SaveStoreTest, RememberedRulesMergeFieldWiseWithAnotherWindowsChange) {
    // A save panel loads, then the settings window stores a new format; the panel then saves and
    // remembers its changed template. Both changes stay.
    auto panel = load_save_file(places());
    auto settings_window = load_save_file(places());
    settings_window.rules.encoding.format = ImageFormat::Bmp;
    ASSERT_TRUE(store_save_file(places(), settings_window));
    // The panel's own baseline goes along with its rules. It shows that only the template was
    // edited here, so the outdated format in panel.rules isn't mistaken for a choice and Bmp
    // survives.
    RememberedRules remembered{panel.rules, panel.baseline};
    remembered.rules.filename_template = "panel_{time}";
    ASSERT_TRUE(record_recent_folder(places(), "/home/user/out", remembered));
    const auto merged = load_save_file(places());
    EXPECT_EQ(merged.rules.encoding.format, ImageFormat::Bmp);
    EXPECT_EQ(merged.rules.filename_template, "panel_{time}");
    EXPECT_EQ(merged.recent_folders, std::vector<std::filesystem::path>{"/home/user/out"});
}

// Each recorded folder goes to the front, so after thirteen calls /f12 leads and the oldest, /f0,
// has dropped off the end.
TEST_F(SaveStoreTest, RecentFoldersMoveToTheFrontAndStayTwelve) {
    for (int i = 0; i < 13; ++i) ASSERT_TRUE(record_recent_folder(places(), "/f" + std::to_string(i), std::nullopt));
    auto loaded = load_save_file(places());
    ASSERT_EQ(loaded.recent_folders.size(), 12u);
    EXPECT_EQ(loaded.recent_folders.front(), "/f12");
    EXPECT_EQ(loaded.recent_folders.back(), "/f1");
    // "/F5/" names the same folder as the stored "/f5". The old entry gives way to the new
    // spelling at the front, so the count stays at twelve and no folder is listed twice.
    ASSERT_TRUE(record_recent_folder(places(), "/F5/", std::nullopt));
    loaded = load_save_file(places());
    ASSERT_EQ(loaded.recent_folders.size(), 12u);
    EXPECT_EQ(loaded.recent_folders.front(), "/F5/");
    EXPECT_EQ(std::ranges::count_if(loaded.recent_folders, [](const auto& f) { return same_folder(f, "/f5"); }), 1);
    EXPECT_FALSE(record_recent_folder(places(), "relative", std::nullopt));
}

TEST_F(SaveStoreTest, ARecentFolderFailsWhileAnotherProcessHoldsTheLock) {
    // The lock lives until the end of the test, so the call below meets it held and must report
    // busy instead of writing without it.
    auto lock = core::lock_store_file(file());
    ASSERT_TRUE(lock);
    const auto recorded = record_recent_folder(places(), "/home/user/out", std::nullopt);
    ASSERT_FALSE(recorded);
    EXPECT_EQ(recorded.error().kind(), core::ErrorKind::busy);
}

// A key this code doesn't know, here "cloud", must come through a store unharmed. The date format
// is changed so that the store really rewrites the file.
TEST_F(SaveStoreTest, KeysOfNewerVersionsSurviveAStore) {
    auto loaded = load(R"({"save": {"format": "bmp"}, "cloud": {"on": true}})");
    loaded.rules.date_format = "MMdd";
    ASSERT_TRUE(store_save_file(places(), loaded));
    EXPECT_EQ(stored()["cloud"]["on"], true);
    EXPECT_EQ(stored()["save"]["format"], "bmp");
}

TEST_F(SaveStoreTest, ImportsTheLegacyIniOnce) {
    // The sample mixes the oddities the import has to accept: a byte order mark, mixed line
    // endings and "+075" read as 75. The first jpegQuality wins over the later 50, the template
    // with an unmatched brace falls back to the default, and the format under [other] doesn't
    // touch the one from [save].
    write_file(dir_.path() / "save.ini",
               "\xEF\xBB\xBF version = 1\r\n[save]\nformat = JPG\njpegQuality = +075\njpegQuality = 50\n"
               "dateFormat=yyyy-MM-dd\nfilenameTemplate = a}\ndirectory=/home/user/old\n[recent]\ndirectory01=/x\n"
               "directory3=/three\ndirectory0 = /zero\ndirectory1=/ZERO/\n[other]\nformat=bmp\n");
    const auto loaded = load_save_file(places());
    EXPECT_EQ(loaded.rules.encoding.format, ImageFormat::Jpeg);
    EXPECT_EQ(loaded.rules.encoding.jpeg_quality, 75);
    EXPECT_EQ(loaded.rules.date_format, "yyyy-MM-dd");
    EXPECT_EQ(loaded.rules.directory, "/home/user/old");
    EXPECT_EQ(loaded.rules.filename_template, "Screenshot_{date}_{time}_{width}x{height}");
    // Folders are ordered by their index, not by their place in the file, so directory0 comes
    // before directory3. "/ZERO/" repeats "/zero", and directory01 isn't accepted as a key.
    EXPECT_EQ(loaded.recent_folders, (std::vector<std::filesystem::path>{"/zero", "/three"}));
    // The import leaves a save.json and moves the old file to a backup name, so a later load has
    // no save.ini to import again.
    EXPECT_TRUE(std::filesystem::exists(file()));
    EXPECT_TRUE(std::filesystem::exists(dir_.path() / "save.ini.bak"));
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "save.ini"));
}

TEST_F(SaveStoreTest, ALegacyIniOfAnotherVersionImportsDefaults) {
    const auto defaults = default_save_rules_in(kQuickFolder);
    // One version is a different number and the other no number at all. Either way nothing from
    // the file is used: the format stays png, not bmp, and the recent list is empty.
    for (const char* version : {"2", "one"}) {
        const auto file = import_legacy_save_ini(std::string("version=") + version + "\n[save]\nformat=bmp\n"
                                                 "[recent]\ndirectory0=/a\n", defaults);
        EXPECT_EQ(file.save.format, "png") << version;
        EXPECT_TRUE(file.recent_directories.empty()) << version;
    }
    // The old file is moved aside even when its version means that only defaults are taken.
    write_file(dir_.path() / "save.ini", "version=2\n[save]\nformat=bmp\n");
    EXPECT_EQ(load_save_file(places()).rules, defaults);
    EXPECT_TRUE(std::filesystem::exists(dir_.path() / "save.ini.bak"));
}

// Runs two processes that both load save.json before either stores, one changing the format
// through the settings path and the other remembering a changed template with a recent folder.
TEST_F(SaveStoreTest, TwoProcessesStoringDifferentFieldsBothSurvive) {
    // The signal files get a directory of their own, so they don't mix with the data the two
    // processes share.
    testing::TempDataDir signals;
    const auto go = signals.path() / "go";
    std::vector<platform::Process> peers;
    for (const char* mode : {"format", "remember"}) {
        auto peer = platform::Process::spawn({testing::test_peer_path("save_store_peer"),
                                              {dir_.path().string(), mode, (signals.path() / mode).string(),
                                               go.string()},
                                              {}});
        ASSERT_TRUE(peer);
        peers.push_back(std::move(*peer));
    }
    // Each peer signals through a file named after its mode. Waiting for both before writing "go"
    // puts both loads ahead of either store, which is the overlap under test. The limit is 3000
    // rounds of 5 ms, at least 15 seconds.
    for (int waited = 0; !(std::filesystem::exists(signals.path() / "format") &&
                           std::filesystem::exists(signals.path() / "remember"));
         ++waited) {
        ASSERT_LT(waited, 3000);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    write_file(go, "go");
    for (auto& peer : peers) {
        auto code = peer.wait(30'000);
        // Two levels are checked before the exit code is read: the wait must succeed, and it must
        // have delivered a code.
        ASSERT_TRUE(code && code->has_value());
        EXPECT_EQ(**code, 0);
    }
    const auto merged = load_save_file(places());
    EXPECT_EQ(merged.rules.encoding.format, ImageFormat::Jpeg);
    EXPECT_EQ(merged.rules.filename_template, "peer_{date}");
    EXPECT_EQ(merged.recent_folders, std::vector<std::filesystem::path>{"/home/user/peer"});
}

}  // namespace
}  // namespace brivanta::save
