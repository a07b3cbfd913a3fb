/*
 * Checks the save page's model, SaveSettings, against the save file it writes, with no window
 * open. A test builds a page over a fresh temporary folder, calls it as the controls would, then
 * compares the page's working copy and status with the rules loaded again from disk. The format,
 * the date format, PNG compression and a browsed folder reach the file at once, while typed text,
 * JPEG quality and restored defaults wait for apply.
 */
#include <gtest/gtest.h>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

#include "save/save_store.hpp"
#include "settings/ui_language.hpp"
#include "settings_window/save_page.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::settings_window {
namespace {

using image::ImageFormat;

class SavePage : public ::testing::Test {
protected:
    // The expectations compare English status text, so the language is set before a test and
    // resolved to Chinese again after it.
    void SetUp() override { settings::resolve_ui_language(settings::UiLanguage::english); }
    void TearDown() override { settings::resolve_ui_language(settings::UiLanguage::chinese); }

    // Loads the file on each call, so an expectation sees what reached the disk, not the page's
    // working copy.
    save::SaveRules stored() const { return save::load_save_file(places_).rules; }

    // Must stay above places_: members are initialised in declaration order, and the lambda below
    // reads dir_.
    testing::TempDataDir dir_;
    const settings::SettingsPlaces places_ = [this] {
        core::Environment environment;
        environment.home = dir_.path().string();
        return settings::settings_places(dir_.path(), environment);
    }();
};

TEST_F(SavePage, ChoicesStoreAtOnceWhileTypedTextWaitsForApply) {
    SaveSettings page(places_);
    EXPECT_TRUE(page.equals_defaults());
    page.edit_folder((dir_.path() / "typed").string());
    EXPECT_TRUE(page.has_unapplied_changes());

    // The typed folder is still pending here, so storing the format must write that one field and
    // not the whole working copy.
    page.set_format(ImageFormat::Jpeg);
    EXPECT_EQ(page.status()->en, "Saved.");
    EXPECT_EQ(stored().encoding.format, ImageFormat::Jpeg);
    EXPECT_NE(stored().directory, dir_.path() / "typed");  // the typed folder is not stored
    EXPECT_TRUE(page.has_unapplied_changes());
    page.set_date_format(1);
    EXPECT_EQ(stored().date_format, "yyyy-MM-dd");

    page.apply();
    EXPECT_EQ(page.status()->en, "Save rules updated; the next save and quick save use them.");
    EXPECT_EQ(stored().directory, dir_.path() / "typed");
    EXPECT_FALSE(page.has_unapplied_changes());

    // cancel goes back to the stored rules, not to the defaults.
    page.edit_template("{width}");
    page.cancel();
    EXPECT_EQ(page.working().filename_template, stored().filename_template);
    EXPECT_FALSE(page.has_unapplied_changes());
    page.restore_defaults();
    EXPECT_TRUE(page.equals_defaults());
    EXPECT_TRUE(page.has_unapplied_changes());  // nothing stored until Apply
    EXPECT_EQ(stored().encoding.format, ImageFormat::Jpeg);
}

TEST_F(SavePage, ABrowsedFolderIsStoredAtOnceAndOpenFolderOpensTheSavedOne) {
    SaveSettings page(places_);
    // This edit is left pending to show that storing a browsed folder does not carry other typed
    // text into the file.
    page.edit_template("{time}_typed");
    const auto chosen = dir_.path() / "chosen";
    page.choose_folder(chosen);
    EXPECT_EQ(stored().directory, chosen);
    EXPECT_EQ(page.working().directory, chosen);
    EXPECT_NE(stored().filename_template, "{time}_typed");  // typing stays unapplied
    EXPECT_TRUE(page.has_unapplied_changes());

    std::vector<std::filesystem::path> opened;
    const auto open = [&opened](const std::filesystem::path& folder) -> core::Result<void> {
        opened.push_back(folder);
        return core::ok();
    };
    page.open_saved_folder(open);  // not made yet
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(page.status()->en, "The save folder doesn't exist yet; it is created on the first save.");
    std::filesystem::create_directories(chosen);
    // A different folder is now typed but not applied; the opener must still receive the stored
    // one.
    page.edit_folder((dir_.path() / "typed").string());
    page.open_saved_folder(open);
    EXPECT_EQ(opened, std::vector<std::filesystem::path>{chosen});
    page.open_saved_folder([](const std::filesystem::path&) -> core::Result<void> {
        return core::Error::unavailable({"没有文件管理器", "No file manager"});
    });
    EXPECT_EQ(page.status()->en, "No file manager");
}

TEST_F(SavePage, AnOpenCompositionKeepsApplyFromStoringTheTypedText) {
    SaveSettings page(places_);
    const auto before = stored().filename_template;
    page.edit_template("{date}_typed");
    // True means an IME composition is open: the file keeps its template and the edit stays
    // pending, so the later apply(false) can store the same text.
    page.apply(true);
    EXPECT_EQ(stored().filename_template, before);
    EXPECT_TRUE(page.has_unapplied_changes());
    page.refuse_while_composing();
    EXPECT_EQ(page.status()->en, "Confirm or cancel the IME candidate first.");
    page.apply(false);
    EXPECT_EQ(stored().filename_template, "{date}_typed");
}

TEST_F(SavePage, QualityStepsStayWithinOneToAHundredAndThePreviewFollowsTheTemplate) {
    SaveSettings page(places_);
    // Pairs of step and resulting quality, run in order on one page, so a row starts where the
    // last one ended: 1 - 1 is held at 1, 2 + 500 at 100, and 100 - 37 gives 63.
    const std::pair<int, int> steps[] = {{-200, 1}, {-1, 1}, {+1, 2}, {+500, 100}, {+1, 100}, {-37, 63}};
    for (const auto& [step, quality] : steps) {
        page.step_jpeg_quality(step);
        EXPECT_EQ(page.working().encoding.jpeg_quality, quality) << step;
    }
    EXPECT_EQ(stored().encoding.jpeg_quality, 90);  // the quality waits for Apply
    ASSERT_TRUE(page.preview());
    EXPECT_EQ(*page.preview(), "Example: Screenshot_20260904_153022123_1920x1080.png");
    // The token lands at the end of the template, so the height 1080 follows "1920x1080" directly.
    page.insert_token("{height}");
    EXPECT_EQ(*page.preview(), "Example: Screenshot_20260904_153022123_1920x10801080.png");
    page.edit_template("{nope}");
    EXPECT_FALSE(page.preview());
}

// Another process changes the folder while this page stores a choice: both survive.
TEST_F(SavePage, AChoiceKeepsWhatAnotherProcessStoredMeanwhile) {
    SaveSettings page(places_);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, which skips destructors and the test runner's own reporting;
    // its result travels in the exit code.
    if (child == 0) {
        auto file = save::load_save_file(places_);
        file.rules.directory = dir_.path() / "elsewhere";
        ::_exit(save::store_save_file(places_, file) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    // The page was built before the child wrote, so its copy still has the old folder. Writing
    // that whole copy back would undo the child's change.
    page.set_png_compression(image::PngCompression::Small);
    EXPECT_EQ(stored().encoding.png_compression, image::PngCompression::Small);
    EXPECT_EQ(stored().directory, dir_.path() / "elsewhere");
}

}  // namespace
}  // namespace brivanta::settings_window
