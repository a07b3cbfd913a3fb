/*
 * Drives a SavePanel through its actions, keys, fields and slider, and checks the rules, status
 * text, files and outcomes that follow. The fixture replaces outside effects with containers and
 * counters: background jobs, posted functions, folder picks, outcomes, redraws and closes. A test
 * opens a panel, acts on it, and calls run_all when it wants the queued work to finish, so states
 * such as a save in progress can be examined before that. A fixed clock makes rendered names
 * predictable.
 */
#include "save_panel/save_panel.hpp"

#include <deque>

#include <gtest/gtest.h>

#include "fake_text_field.hpp"
#include "save/save_store.hpp"
#include "settings/ui_language.hpp"
#include "support/file_text.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::save_panel {
namespace {

using Kind = SavePanelActionKind;
using Field = SavePanel::Field;

ui::KeyDownEvent key(std::string name, ui::Modifiers modifiers = {}, bool repeat = false) {
    ui::KeyDownEvent event;
    event.key = std::move(name);
    event.modifiers = modifiers;
    event.is_repeat = repeat;
    return event;
}

// Jobs wait in a queue until the test runs them, so every interleaving is chosen here.
class SavePanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The expected placeholders and status texts are the English ones, and other tests may
        // have left another language resolved.
        settings::resolve_ui_language(settings::UiLanguage::english);
        auto image = std::make_shared<image::BgraImage>();
        image->width = 6;
        image->height = 4;
        image->pixels.assign(6 * 4 * 4, 120);
        image_ = image;
    }

    settings::SettingsPlaces places() const { return {data_.path(), out_.path()}; }

    std::shared_ptr<SavePanel> open(std::optional<std::filesystem::path> source = std::nullopt) {
        SavePanelSetup setup;
        setup.places = places();
        setup.image = image_;
        setup.source_path = std::move(source);
        setup.on_finish = [this](std::optional<save::SaveOutcome> outcome) { outcomes_.push_back(std::move(outcome)); };
        setup.make_field = fields_.factory();
        setup.pick_folder = [this](const core::BilingualText&, std::function<void(FolderPicked)> done) {
            picks_.push_back(std::move(done));
        };
        setup.background = [this](std::function<std::function<void()>()> job) { jobs_.push_back(std::move(job)); };
        setup.post = [this](std::function<void()> fn) { posted_.push_back(std::move(fn)); };
        setup.redraw = [this] { ++redraws_; };
        setup.close_window = [this] { ++closes_; };
        setup.clock = [] { return save::LocalDateTime{2026, 9, 4, 15, 30, 22, 123}; };
        return SavePanel::create(std::move(setup));
    }
    // Counts back from the end of the made fields, so after a second open the helper addresses the
    // latest panel. With 8 fields made, the field of value 1 is index 8 − 4 + 1 = 5.
    testing::FakeTextField& field(Field which) { return *fields_.made->at(fields_.made->size() - 4 + static_cast<std::size_t>(which)); }
    std::size_t encodings_waiting() const { return jobs_.size(); }
    // Runs each background job and at once the completion it returns, then the posted functions.
    // Entries added to the queue being drained are run too, but a job queued by a posted function
    // stays waiting, because the first loop has ended by then.
    void run_all() {
        while (!jobs_.empty()) {
            auto job = std::move(jobs_.front());
            jobs_.pop_front();
            job()();
        }
        while (!posted_.empty()) {
            auto fn = std::move(posted_.front());
            posted_.pop_front();
            fn();
        }
    }

    ::brivanta::testing::TempDataDir data_;
    ::brivanta::testing::TempDataDir out_;
    std::shared_ptr<const image::BgraImage> image_;
    testing::FakeFieldFactory fields_;
    std::deque<std::function<std::function<void()>()>> jobs_;
    std::deque<std::function<void()>> posted_;
    std::vector<std::function<void(FolderPicked)>> picks_;
    std::vector<std::optional<save::SaveOutcome>> outcomes_;
    int redraws_ = 0;
    int closes_ = 0;
};

TEST_F(SavePanelTest, OpensWithTheMostRecentFolderAndTheRenderedName) {
    // Both folders are recorded before the panel opens, since it takes its folder from the stored
    // list; the later record comes first.
    ASSERT_TRUE(save::record_recent_folder(places(), "/tmp/older", std::nullopt));
    ASSERT_TRUE(save::record_recent_folder(places(), "/tmp/newest", std::nullopt));
    auto panel = open();
    EXPECT_EQ(field(Field::folder).text(), "/tmp/newest");
    // The default name holds date, time with milliseconds and size: 15:30:22.123 becomes
    // 153022123, and the image is 6 by 4.
    EXPECT_EQ(field(Field::name).text(), "Screenshot_20260904_153022123_6x4.png");
    EXPECT_EQ(field(Field::name).placeholder_, "File name");
    EXPECT_EQ(field(Field::date_format).placeholder_, "yyyyMMdd");
    EXPECT_EQ(panel->recent_directories().size(), 2u);
    EXPECT_TRUE(panel->remember());
    EXPECT_EQ(field(Field::name).peers_.size(), 4u);
}

TEST_F(SavePanelTest, TheNameFollowsTheTemplateUntilEditedByHand) {
    auto panel = open();
    field(Field::name_template).type("shot_{width}");
    EXPECT_EQ(field(Field::name).text(), "shot_6.png");
    panel->handle_action({Kind::insert_token, 0, "{height}"});
    // The token goes in front of the typed text here, so height 4 and width 6 render as
    // 4shot_6.png.
    EXPECT_EQ(field(Field::name_template).text(), "{height}shot_{width}");
    EXPECT_EQ(field(Field::name).text(), "4shot_6.png");
    panel->handle_action({Kind::set_date_preset, 1});
    EXPECT_EQ(field(Field::date_format).text(), "yyyy-MM-dd");
    EXPECT_EQ(panel->rules().date_format, "yyyy-MM-dd");

    // Typing in the name field breaks the link: later template and date changes still reach the
    // rules, but no longer rewrite the name.
    field(Field::name).type("mine");
    EXPECT_TRUE(panel->name_edited_by_hand());
    field(Field::name_template).type("other_{date}");
    panel->handle_action({Kind::set_date_preset, 3});
    EXPECT_EQ(field(Field::name).text(), "mine");
    EXPECT_EQ(panel->rules().filename_template, "other_{date}");
}

TEST_F(SavePanelTest, OnlyARealEncodingChangeEncodesAgain) {
    auto panel = open();
    run_all();
    // Both actions choose what is already set, so no job is queued.
    panel->handle_action({Kind::set_format, 0});
    panel->handle_action({Kind::set_png_compression, 0});
    EXPECT_EQ(encodings_waiting(), 0u);
    // The quality belongs to JPEG: with PNG chosen it is stored but encodes nothing.
    panel->handle_action({Kind::step_quality, -1});
    // The default is 90, so one step down gives 89 and the step up further on returns to 90.
    EXPECT_EQ(panel->rules().encoding.jpeg_quality, 89);
    EXPECT_EQ(encodings_waiting(), 0u);
    panel->handle_action({Kind::set_format, 1});
    EXPECT_EQ(encodings_waiting(), 1u);
    run_all();
    panel->handle_action({Kind::step_quality, 1});
    EXPECT_EQ(encodings_waiting(), 1u);
    EXPECT_EQ(panel->quality_slider().value(), 90);
}

TEST_F(SavePanelTest, QualityStaysWithinOneToHundred) {
    auto panel = open();
    auto& slider = panel->quality_slider();
    const struct {
        const char* key;
        int step;
        int start;
        int expected;
    } cases[] = {{"home", 0, 50, 1}, {"end", 0, 50, 100}, {nullptr, -1, 1, 1}, {nullptr, 1, 100, 100},
                 {"left", 0, 1, 1},  {"up", 0, 100, 100}, {"right", 0, 7, 8}};
    for (const auto& c : cases) {
        // A user change reaches the rules, which the steps start from.
        slider.set_value(c.start == 50 ? 51 : 50);
        slider.set_value_by_user(c.start);
        ASSERT_EQ(panel->rules().encoding.jpeg_quality, c.start);
        if (c.key) EXPECT_TRUE(slider.key(c.key));
        else panel->handle_action({Kind::step_quality, c.step});
        EXPECT_EQ(slider.value(), c.expected) << (c.key ? c.key : "step");
    }
    EXPECT_FALSE(slider.key("a"));
    // The last case moved from 7 to 8, and the unhandled key left that as it was.
    EXPECT_EQ(panel->rules().encoding.jpeg_quality, 8);
}

TEST_F(SavePanelTest, TheSliderFollowsThePointerOnlyAfterItsFirstPaint) {
    QualitySlider slider(50);
    // The press is accepted and starts a drag, but without a painted track there is no position to
    // map, so the value stays 50.
    EXPECT_TRUE(slider.press(10));
    EXPECT_EQ(slider.value(), 50);
    // The track runs from x 100 to 300 and maps onto 1 to 100: x 150 is a quarter of the way, 1 +
    // 0.25 × 99 = 25.75, which rounds to 26. Positions beyond the ends are clamped.
    slider.paint_geometry(100, 0, 200, 32);
    const struct {
        float x;
        int expected;
    } cases[] = {{100, 1}, {300, 100}, {200, 51}, {50, 1}, {1000, 100}, {150, 26}};
    for (const auto& c : cases) {
        slider.move_to(c.x);
        EXPECT_EQ(slider.value(), c.expected) << c.x;
    }
    slider.release();
    slider.move_to(300);
    EXPECT_EQ(slider.value(), 26);
}

TEST_F(SavePanelTest, EscapeDismissesThePromptThenCancelsOnce) {
    std::filesystem::create_directories(out_.path());
    ::brivanta::testing::write_file(out_.path() / "a.png", "old");
    auto panel = open();
    run_all();
    field(Field::folder).type(out_.path().string());
    field(Field::name).type("a");
    panel->handle_action({Kind::submit});
    ASSERT_TRUE(panel->work().pending_overwrite());
    panel->handle_key(key("escape"));
    EXPECT_FALSE(panel->work().pending_overwrite());
    EXPECT_EQ(closes_, 0);
    // An auto-repeat of Escape is handled but closes nothing, so holding the key that dismissed
    // the prompt doesn't also cancel the panel.
    EXPECT_TRUE(panel->handle_key(key("escape", {}, true)));
    EXPECT_EQ(closes_, 0);
    panel->handle_key(key("escape"));
    EXPECT_EQ(closes_, 1);
    run_all();
    ASSERT_EQ(outcomes_.size(), 1u);
    EXPECT_FALSE(outcomes_[0]);
    // The panel has already finished, so closing is allowed and no second outcome is handed back.
    EXPECT_TRUE(panel->request_close());
    run_all();
    EXPECT_EQ(outcomes_.size(), 1u);
    EXPECT_EQ(::brivanta::testing::read_file(out_.path() / "a.png"), "old");
}

TEST_F(SavePanelTest, KeepBothSavesUnderTheNextNumberAndCloses) {
    ::brivanta::testing::write_file(out_.path() / "a.png", "old");
    ::brivanta::testing::write_file(out_.path() / "a (2).png", "old");
    auto panel = open();
    run_all();
    field(Field::folder).type(out_.path().string());
    field(Field::name).type("a");
    EXPECT_TRUE(panel->handle_key(key("s", {.control = true})));
    ASSERT_TRUE(panel->work().pending_overwrite());
    panel->handle_action({Kind::keep_both});
    // The save is still queued, so this is the state in which the inputs are disabled and closing
    // is refused.
    EXPECT_TRUE(panel->work().saving());
    EXPECT_FALSE(field(Field::name).enabled_);
    EXPECT_FALSE(panel->quality_slider().enabled());
    EXPECT_FALSE(panel->request_close());
    EXPECT_TRUE(panel->handle_key(key("escape")));  // swallowed, nothing happens
    run_all();
    ASSERT_EQ(outcomes_.size(), 1u);
    ASSERT_TRUE(outcomes_[0]);
    // With a.png and a (2).png both taken, 3 is the first free number.
    EXPECT_EQ(outcomes_[0]->path, out_.path() / "a (3).png");
    EXPECT_EQ(closes_, 1);
    EXPECT_EQ(std::filesystem::file_size(out_.path() / "a (3).png"), panel->work().encoded_bytes()->size());
    EXPECT_EQ(save::load_save_file(places()).recent_folders.front(), out_.path());
}

TEST_F(SavePanelTest, AnUnfinishedCompositionBlocksEverythingButCancelling) {
    auto panel = open();
    run_all();
    field(Field::date_format).composing_ = true;
    for (const SavePanelAction& action : {SavePanelAction{Kind::set_format, 1}, SavePanelAction{Kind::toggle_remember},
                                         SavePanelAction{Kind::submit}, SavePanelAction{Kind::browse}}) {
        panel->handle_action(action);
        EXPECT_EQ(panel->work().status().en, "Confirm or cancel the IME candidate first.");
    }
    EXPECT_EQ(panel->rules().encoding.format, image::ImageFormat::Png);
    EXPECT_TRUE(panel->remember());
    EXPECT_TRUE(picks_.empty());
    // Escape and Control+S go on to the composing field.
    EXPECT_FALSE(panel->handle_key(key("escape")));
    // Passes if the key is left unhandled, or if it is handled without queuing a job.
    EXPECT_FALSE(panel->handle_key(key("s", {.control = true})) && !jobs_.empty());
    QualitySlider& slider = panel->quality_slider();
    slider.paint_geometry(0, 0, 100, 32);
    // A composition blocks the slider as well, even though its track has been painted.
    EXPECT_FALSE(slider.press(10));
    panel->handle_action({Kind::cancel});
    EXPECT_EQ(closes_, 1);
    run_all();
    ASSERT_EQ(outcomes_.size(), 1u);
    EXPECT_FALSE(outcomes_[0]);
}

TEST_F(SavePanelTest, BrowsingSetsTheFolderOrShowsThePickersFailure) {
    auto panel = open();
    run_all();
    panel->handle_action({Kind::browse});
    ASSERT_EQ(picks_.size(), 1u);
    picks_[0](std::optional<std::filesystem::path>{"/tmp/picked"});
    EXPECT_EQ(field(Field::folder).text(), "/tmp/picked");
    EXPECT_EQ(panel->rules().directory, "/tmp/picked");
    panel->handle_action({Kind::browse});
    // An empty optional means nothing was picked, so the folder stays; an error instead ends up in
    // the status text.
    picks_[1](std::optional<std::filesystem::path>{});
    EXPECT_EQ(panel->rules().directory, "/tmp/picked");
    panel->handle_action({Kind::browse});
    picks_[2](std::unexpected(core::Error::unavailable({"无", "No picker"})));
    EXPECT_EQ(panel->work().status().en, "No picker");
    // The folder comes from the path in the action, and choosing it also clears the picker's
    // error.
    panel->handle_action({Kind::choose_recent_folder, 0, "/tmp/recent"});
    EXPECT_EQ(field(Field::folder).text(), "/tmp/recent");
    EXPECT_TRUE(panel->work().status().en.empty());
}

}  // namespace
}  // namespace brivanta::save_panel
