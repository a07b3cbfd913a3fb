/*
 * Runs the save settings model against a temporary data folder, with fake text fields and
 * callbacks in place of the real dialogs. Actions go in through handle_action, and the results are
 * read from the status text, the edited and saved rules and the stored file. The tests pin down
 * when an edit reaches the file: a picked option or folder is stored at once, while typed text,
 * quality and defaults wait for Apply or Enter. A refused action must leave the saved rules as
 * they were.
 */
#include "save_panel/settings_save.hpp"

#include <gtest/gtest.h>

#include "fake_text_field.hpp"
#include "save/save_options.hpp"
#include "settings/ui_language.hpp"
#include "support/file_text.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::save_panel {
namespace {

using Kind = SaveSettingsActionKind;

// Each test gets its own data folder and fields. The model's callbacks capture the fixture, so a
// model must not be used after its test ends.
class SaveSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { settings::resolve_ui_language(settings::UiLanguage::english); }
    // The Pictures folder is named here but not created, which the open folder test relies on.
    settings::SettingsPlaces places() const { return {data_.path(), data_.path() / "Pictures"}; }
    std::shared_ptr<SaveSettings> open() {
        SaveSettingsSetup setup;
        setup.places = places();
        setup.make_field = fields_.factory();
        setup.pick_folder = [this](const core::BilingualText& prompt, std::function<void(FolderPicked)> done) {
            prompts_.push_back(prompt.en);
            // Answers before pick_folder returns, so a test can check the outcome right after
            // handle_action. picked_ is read at that moment and may be set after open().
            done(picked_);
        };
        setup.open_folder = [this](const std::filesystem::path& folder) -> core::Result<void> {
            opened_.push_back(folder);
            return open_result_;
        };
        // No field ever counts as focused, which sends an inserted placeholder to the end of the
        // template.
        setup.is_focused = [](const ui::FocusHandle&) { return false; };
        setup.focus = [this](const ui::FocusHandle& handle) { focused_ = handle; };
        return SaveSettings::create(std::move(setup));
    }
    // The fields are told apart by the order in which the model makes them, folder first and
    // template second. Both accessors need open() to have run; before that at() throws.
    testing::FakeTextField& folder() { return *fields_.made->at(0); }
    testing::FakeTextField& name_template() { return *fields_.made->at(1); }
    std::string file() const { return ::brivanta::testing::read_file(save::save_file_path(data_.path())); }

    ::brivanta::testing::TempDataDir data_;
    testing::FakeFieldFactory fields_;
    FolderPicked picked_ = std::optional<std::filesystem::path>{};
    // Starts out as success; a test assigns an error to make opening fail.
    core::Result<void> open_result_;
    std::vector<std::string> prompts_;
    std::vector<std::filesystem::path> opened_;
    std::optional<ui::FocusHandle> focused_;
};

TEST_F(SaveSettingsTest, AChoiceIsStoredAtOnceWhileTypedTextWaitsForApply) {
    auto model = open();
    folder().type("/tmp/typed");
    EXPECT_EQ(model->edited().directory, "/tmp/typed");
    model->handle_action({Kind::choose_format, 1});
    EXPECT_EQ(model->status().en, "Saved.");
    auto stored = save::load_save_file(places());
    EXPECT_EQ(stored.rules.encoding.format, image::ImageFormat::Jpeg);
    // Storing the format must not carry the half-typed folder along, so the choice is put on top
    // of the saved rules and not the edited ones.
    EXPECT_NE(stored.rules.directory, "/tmp/typed");
    EXPECT_TRUE(model->has_unapplied_changes());

    // Enter in a field does the work of Apply and stores the typed folder too.
    folder().press_enter();
    EXPECT_EQ(model->status().en, "Save rules updated; the next save and quick save use them.");
    EXPECT_EQ(save::load_save_file(places()).rules.directory, "/tmp/typed");
    EXPECT_FALSE(model->has_unapplied_changes());
}

TEST_F(SaveSettingsTest, AnInvalidTemplateIsRefusedAndDefaultsThenCancelTouchNothing) {
    auto model = open();
    model->handle_action({Kind::choose_date_preset, 2});
    // Taken after the date choice has been stored, so the later comparisons also prove that this
    // choice survives.
    const std::string before = file();
    name_template().type("{nope}");
    model->handle_action({Kind::apply});
    // The refusal lists the placeholders that are allowed, and the whole file must stay byte for
    // byte the same.
    EXPECT_EQ(model->status().en, "Supported: {date}, {date:format}, {time}, {width}, {height}");
    EXPECT_EQ(file(), before);
    EXPECT_EQ(model->saved().date_format, "yyyy.MM.dd");

    // Defaults replace the edited rules and the field texts alone. The saved rules keep
    // yyyy.MM.dd, which is what canceling brings back.
    model->handle_action({Kind::defaults});
    EXPECT_EQ(model->edited().date_format, "yyyyMMdd");
    EXPECT_EQ(name_template().text(), save::default_file_name_template());
    EXPECT_EQ(model->status().en, "Defaults filled in; click Apply to use them.");
    model->handle_action({Kind::cancel_changes});
    EXPECT_EQ(model->edited(), model->saved());
    EXPECT_EQ(model->status().en, "Changes canceled; the saved rules are kept.");
    EXPECT_EQ(file(), before);
}

TEST_F(SaveSettingsTest, QualityStepsStayInRangeAndWaitForApply) {
    auto model = open();
    const struct {
        int start;
        int step;
        int expected;
    } cases[] = {{100, 1, 100}, {1, -1, 1}, {50, 5, 55}, {3, -10, 1}};
    for (const auto& c : cases) {
        // Parks the slider on another value first, 51 for a start of 50 and 50 otherwise, so that
        // the user's move to start is a real change in each case.
        model->quality_slider().set_value(c.start == 50 ? 51 : 50);
        model->quality_slider().set_value_by_user(c.start);
        model->handle_action({Kind::step_quality, c.step});
        // Steps are held within 1 to 100: 3 - 10 would be -7 and ends at 1, and 100 + 1 stays at
        // 100.
        EXPECT_EQ(model->edited().encoding.jpeg_quality, c.expected);
    }
    EXPECT_EQ(model->saved().encoding.jpeg_quality, 90);
    EXPECT_TRUE(model->has_unapplied_changes());
}

TEST_F(SaveSettingsTest, OpenFolderStartsNothingForAMissingFolder) {
    auto model = open();
    model->handle_action({Kind::open_folder});
    EXPECT_EQ(model->status().en, "The save folder doesn't exist yet; it is created on the first save.");
    // The folder is checked before the callback is called, so nothing is launched for a missing
    // one.
    EXPECT_TRUE(opened_.empty());
    std::filesystem::create_directories(data_.path() / "Pictures");
    open_result_ = std::unexpected(core::Error::unavailable({"无法启动", "Cannot start"}));
    model->handle_action({Kind::open_folder});
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0], data_.path() / "Pictures");
    // Once the folder exists the callback does run, and its error message becomes the status as it
    // stands.
    EXPECT_EQ(model->status().en, "Cannot start");
}

TEST_F(SaveSettingsTest, BrowseStoresThePickedFolder) {
    auto model = open();
    picked_ = std::optional<std::filesystem::path>{data_.path() / "picked"};
    model->handle_action({Kind::browse});
    EXPECT_EQ(prompts_, std::vector<std::string>{"Choose the default save folder"});
    EXPECT_EQ(folder().text(), (data_.path() / "picked").string());
    EXPECT_EQ(save::load_save_file(places()).rules.directory, data_.path() / "picked");
    // Unlike a typed folder, a picked one is stored at once and leaves nothing to apply.
    EXPECT_FALSE(model->has_unapplied_changes());
}

TEST_F(SaveSettingsTest, APlaceholderGoesToTheEndOfAnUnfocusedTemplate) {
    auto model = open();
    // A caret at the start would put the text in front if it were honoured. Without focus it is
    // ignored, and the field gets the focus after the insertion.
    name_template().caret_ = 0;
    model->handle_action({Kind::insert_placeholder, 0, "{width}"});
    EXPECT_EQ(name_template().text(), save::default_file_name_template() + "{width}");
    EXPECT_EQ(model->edited().filename_template, name_template().text());
    EXPECT_EQ(focused_, name_template().focus_handle());
}

TEST_F(SaveSettingsTest, ACompositionOnlyShowsTheImeText) {
    auto model = open();
    name_template().composing_ = true;
    for (const SaveSettingsAction& action : {SaveSettingsAction{Kind::choose_format, 2}, SaveSettingsAction{Kind::apply},
                                             SaveSettingsAction{Kind::defaults}}) {
        model->handle_action(action);
        EXPECT_EQ(model->status().en, "Confirm or cancel the IME candidate first.");
    }
    EXPECT_EQ(model->saved().encoding.format, image::ImageFormat::Png);
    // The refused choice must not even reach the edited rules, or it would be stored by a later
    // Apply.
    EXPECT_EQ(model->edited().encoding.format, image::ImageFormat::Png);
    // Leaves an unapplied change behind, so that Enter would have something to store if it were
    // let through.
    model->quality_slider().set_value_by_user(40);
    name_template().press_enter();  // Enter during a composition applies nothing and says nothing
    EXPECT_EQ(model->saved().encoding.jpeg_quality, 90);
}

TEST_F(SaveSettingsTest, AnUnreadableFileRefusesEveryStore) {
    // A folder at the path of the save file makes reading it fail while the path still exists,
    // which differs from having no file yet.
    std::filesystem::create_directories(save::save_file_path(data_.path()));
    auto model = open();
    model->handle_action({Kind::choose_format, 1});
    EXPECT_TRUE(model->status().en.starts_with("Settings not saved, please retry: Save rules could not be read"));
    EXPECT_EQ(model->saved().encoding.format, image::ImageFormat::Png);
    // The failed choice stays in the edited rules, so Apply can try it again; the saved rules do
    // not move.
    EXPECT_EQ(model->edited().encoding.format, image::ImageFormat::Jpeg);
    model->handle_action({Kind::apply});
    EXPECT_TRUE(model->status().en.starts_with("Settings not saved, please retry:"));
}

}  // namespace
}  // namespace brivanta::save_panel
