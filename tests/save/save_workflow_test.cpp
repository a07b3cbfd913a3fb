/*
 * Runs quick saves of a tiny image and checks the chosen path, the bytes written and the
 * bookkeeping afterwards. A save builds the file name from the rules, steps around names already
 * taken, writes the encoded image, then records the folder and, if asked, adds the image to the
 * history. A problem before the write fails the whole save, while one after it is returned as a
 * notice next to the saved path.
 */
#include "save/save_workflow.hpp"

#include <gtest/gtest.h>

#include "core/store/json_file_store.hpp"
#include "save/save_store.hpp"
#include "settings/ui_language.hpp"
#include "support/file_text.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::save {
namespace {

using testing::read_file;
using testing::write_file;

// Settings and images live in separate temporary directories. The target "shots" doesn't exist at
// first, so its absence afterwards shows that a save touched nothing. The template uses only the
// image size, with no date or time, which makes the name shot_3x2 predictable.
class QuickSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings::resolve_ui_language(settings::UiLanguage::english);
        rules_ = default_save_rules_in(out_.path() / "shots");
        rules_.filename_template = "shot_{width}x{height}";
        image_.width = 3;
        image_.height = 2;
        // Four bytes per pixel, so the 3 by 2 image needs 24; the size has to agree with width and
        // height.
        image_.pixels.assign(3 * 2 * 4, 0x80);
    }
    settings::SettingsPlaces places() const { return {data_.path(), "/home/user/Pictures/Lumetra"}; }

    testing::TempDataDir data_;
    testing::TempDataDir out_;
    SaveRules rules_;
    image::BgraImage image_;
};

TEST_F(QuickSaveTest, SavingTwiceNumbersTheSecondAndRecordsTheFolder) {
    auto first = quick_save_image(places(), image_, rules_, {});
    ASSERT_TRUE(first) << first.error().message().en;
    EXPECT_EQ(first->saved_path, rules_.directory / "shot_3x2.png");
    EXPECT_TRUE(first->notices.empty());
    // The same rules give the same name again, so the number goes in before the extension. The
    // folder is recorded both times but listed once.
    auto second = quick_save_image(places(), image_, rules_, {});
    ASSERT_TRUE(second);
    EXPECT_EQ(second->saved_path, rules_.directory / "shot_3x2 (1).png");
    EXPECT_EQ(read_file(first->saved_path), read_file(second->saved_path));
    // A PNG file starts with one non-text byte, followed by the letters PNG.
    EXPECT_EQ(read_file(first->saved_path).substr(1, 3), "PNG");
    EXPECT_EQ(load_save_file(places()).recent_folders, std::vector<std::filesystem::path>{rules_.directory});
}

TEST_F(QuickSaveTest, NeverWritesOverTheSourceFile) {
    std::filesystem::create_directories(rules_.directory);
    // Differs from the generated name only in letter case. Where file names are case-sensitive
    // both could exist side by side, yet the save must still treat the name as taken and use
    // "(1)".
    const auto source = rules_.directory / "SHOT_3x2.png";
    write_file(source, "original");
    QuickSaveOptions options;
    options.source = source;
    auto saved = quick_save_image(places(), image_, rules_, options);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->saved_path, rules_.directory / "shot_3x2 (1).png");
    EXPECT_EQ(read_file(source), "original");
}

TEST_F(QuickSaveTest, CreatesMissingFoldersAndUsesTheRulesFormat) {
    rules_.directory = out_.path() / "a" / "b" / "c";
    rules_.encoding.format = image::ImageFormat::Jpeg;
    auto saved = quick_save_image(places(), image_, rules_, {});
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->saved_path, rules_.directory / "shot_3x2.jpg");
    // FF D8 is the marker that opens a JPEG file, so the content is checked and not just the
    // extension.
    EXPECT_EQ(read_file(saved->saved_path).substr(0, 2), "\xFF\xD8");
}

TEST_F(QuickSaveTest, ACancelledSaveWritesNothing) {
    core::CancelSource source;
    // Cancelled before the save begins, so not even the target folder may be created.
    source.cancel_and_drop();
    QuickSaveOptions options;
    options.cancel = source.token();
    auto saved = quick_save_image(places(), image_, rules_, options);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().message().en, "Quick save canceled");
    EXPECT_FALSE(std::filesystem::exists(rules_.directory));
}

TEST_F(QuickSaveTest, InvalidRulesFailBeforeAnythingIsWritten) {
    // A slash would turn the file name into a path, so the template is refused before the folder
    // is made.
    rules_.filename_template = "a/b";
    EXPECT_FALSE(quick_save_image(places(), image_, rules_, {}));
    EXPECT_FALSE(std::filesystem::exists(rules_.directory));
}

TEST_F(QuickSaveTest, FailuresAfterTheWriteBecomeNotices) {
    // Holding the lock on save.json makes the recent folder fail after the image is written, and
    // the history callback below fails as well. Both errors become notices, in that order, and the
    // save still succeeds.
    auto lock = core::lock_store_file(save_file_path(data_.path()));
    ASSERT_TRUE(lock);
    QuickSaveOptions options;
    options.add_to_history = true;
    options.history = [](const image::BgraImage&) -> core::Result<void> {
        return core::Error::io({"磁盘已满", "disk full"});
    };
    auto saved = quick_save_image(places(), image_, rules_, options);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(std::filesystem::exists(saved->saved_path));
    ASSERT_EQ(saved->notices.size(), 2u);
    EXPECT_TRUE(saved->notices[0].en.starts_with("Failed to save recent folders: "));
    EXPECT_EQ(saved->notices[1].en, "Image saved, but saving history failed: disk full");
    EXPECT_FALSE(saved->history_added);
    const auto text = format_saved_text(saved->saved_path, saved->notices);
    // The parts are joined by a full-width semicolon in the English text too.
    EXPECT_EQ(text.en, "Saved: " + saved->saved_path.string() + "；" + saved->notices[0].en + "；" +
                           saved->notices[1].en);
    EXPECT_EQ(format_saved_text("/a.png", {}).zh, "已保存：/a.png");
}

TEST_F(QuickSaveTest, SavedRulesComeFromSaveJson) {
    // The stored format is Bmp while rules_ keeps its own, so the .bmp extension shows that the
    // rules were read from save.json.
    auto loaded = load_save_file(places());
    loaded.rules = rules_;
    loaded.rules.encoding.format = image::ImageFormat::Bmp;
    ASSERT_TRUE(store_save_file(places(), loaded));
    QuickSaveOptions options;
    options.add_to_history = true;
    options.history = [](const image::BgraImage&) { return core::ok(); };
    auto saved = quick_save_with_saved_rules(places(), image_, options);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->saved_path, rules_.directory / "shot_3x2.bmp");
    EXPECT_TRUE(saved->history_added);
}

}  // namespace
}  // namespace brivanta::save
