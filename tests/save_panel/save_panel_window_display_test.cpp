#include "save_panel/save_panel_window.hpp"

#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>

#include "../ui/display_fixture.hpp"
#include "fake_text_field.hpp"
#include "save_panel/save_panel_texts.hpp"
#include "save_panel/save_panel_view.hpp"
#include "settings/ui_language.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::save_panel {
namespace {

void collect_texts(const ui::Element& element, std::vector<std::string>& out) {
    if (!element.text.empty()) out.push_back(element.text);
    for (const auto& child : element.children) collect_texts(child, out);
}

class SavePanelWindowTest : public ui::testing::UiDisplayTest {
protected:
    SavePanelWindowRequest request() {
        settings::resolve_ui_language(settings::UiLanguage::english);
        auto image = std::make_shared<image::BgraImage>();
        image->width = 64;
        image->height = 48;
        image->pixels.assign(64 * 48 * 4, 90);
        SavePanelWindowRequest r;
        r.image = image;
        r.title = capture_save_title();
        r.places = {data_.path(), out_.path()};
        r.make_field = fields_.factory();
        r.on_finish = [this](std::optional<save::SaveOutcome> outcome) { outcomes_.push_back(std::move(outcome)); };
        return r;
    }
    void click(ui::Window& window, const std::string& id) {
        auto points = app_->update_root<SavePanelView>(window.handle(), [&](SavePanelView& view, ui::Window&) {
            return *view.panel()->element_points();
        });
        ASSERT_TRUE(points);
        ASSERT_TRUE(points->contains(id)) << id;
        const auto at = points->at(id);
        window.post_input(ui::MouseDownEvent{ui::MouseButton::left, at, {}, 1}, 7);
        window.post_input(ui::MouseUpEvent{ui::MouseButton::left, at, {}, 1}, 7);
    }

    ::brivanta::testing::TempDataDir data_;
    ::brivanta::testing::TempDataDir out_;
    testing::FakeFieldFactory fields_;
    std::vector<std::optional<save::SaveOutcome>> outcomes_;
};

TEST_F(SavePanelWindowTest, OpensFocusedShowsTheExactSizeAndCancelHandsBackNothing) {
    auto handle = open_save_panel_window(*app_, request());
    ASSERT_TRUE(handle) << handle.error().message().en;
    ui::Window* window = app_->window(*handle);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->title(), "Save image");
    ASSERT_TRUE(wait_until([&] { return window->present_serial() > 0; }));
    EXPECT_EQ(window->focused(), fields_.made->at(0)->focus_handle());
    std::shared_ptr<SavePanel> panel;
    (void)app_->update_root<SavePanelView>(*handle, [&](SavePanelView& view, ui::Window&) { panel = view.panel(); });
    ASSERT_TRUE(panel);
    ASSERT_TRUE(wait_until([&] { return panel->work().encoded_bytes() != nullptr && panel->work().thumbnail(); }));
    // The information line names the exact length of the bytes a save would write.
    const auto size = file_size_text(panel->work().encoded_bytes()->size(), false);
    std::vector<std::string> shown;
    (void)app_->update_root<SavePanelView>(*handle, [&](SavePanelView& view, ui::Window& w) {
        collect_texts(view.render(w), shown);
    });
    EXPECT_NE(std::ranges::find(shown, information_line(64, 48, size).en), shown.end()) << size.en;
    draw_frame(*window);
    click(*window, "save-cancel");
    ASSERT_TRUE(wait_until([&] { return app_->window(*handle) == nullptr; }));
    spin(50);
    ASSERT_EQ(outcomes_.size(), 1u);
    EXPECT_FALSE(outcomes_[0]);
}

TEST_F(SavePanelWindowTest, AnInvalidImageOpensNothing) {
    auto r = request();
    auto bad = std::make_shared<image::BgraImage>(*r.image);
    bad->pixels.pop_back();
    r.image = bad;
    auto handle = open_save_panel_window(*app_, std::move(r));
    ASSERT_FALSE(handle);
    EXPECT_EQ(handle.error().message().en, "The image size or pixels to save are invalid");
    EXPECT_TRUE(app_->windows().empty());
    spin(20);
    EXPECT_TRUE(outcomes_.empty());
}

TEST_F(SavePanelWindowTest, SavingHandsBackThePathOnceAndCloses) {
    auto handle = open_save_panel_window(*app_, request());
    ASSERT_TRUE(handle);
    ui::Window* window = app_->window(*handle);
    std::shared_ptr<SavePanel> panel;
    (void)app_->update_root<SavePanelView>(*handle, [&](SavePanelView& view, ui::Window&) { panel = view.panel(); });
    fields_.made->at(1)->type(out_.path().string());
    fields_.made->at(0)->type("shot");
    ASSERT_TRUE(wait_until([&] { return panel->work().encoded_bytes() != nullptr; }));
    draw_frame(*window);
    click(*window, "save-submit");
    ASSERT_TRUE(wait_until([&] { return app_->window(*handle) == nullptr; }));
    spin(50);
    ASSERT_EQ(outcomes_.size(), 1u);
    ASSERT_TRUE(outcomes_[0]);
    EXPECT_EQ(outcomes_[0]->path, out_.path() / "shot.png");
    EXPECT_EQ(std::filesystem::file_size(out_.path() / "shot.png"), panel->work().encoded_bytes()->size());
}

TEST_F(SavePanelWindowTest, AnExistingFileIsReplacedOrKeptBesideANumberedOne) {
    for (const char* answer : {"save-keep-both", "save-overwrite"}) {
        outcomes_.clear();
        std::filesystem::create_directories(out_.path());
        std::ofstream(out_.path() / "a.png") << "old";
        auto handle = open_save_panel_window(*app_, request());
        ASSERT_TRUE(handle);
        ui::Window* window = app_->window(*handle);
        std::shared_ptr<SavePanel> panel;
        (void)app_->update_root<SavePanelView>(*handle, [&](SavePanelView& view, ui::Window&) { panel = view.panel(); });
        fields_.made->at(fields_.made->size() - 3)->type(out_.path().string());
        fields_.made->at(fields_.made->size() - 4)->type("a");
        ASSERT_TRUE(wait_until([&] { return panel->work().encoded_bytes() != nullptr; }));
        draw_frame(*window);
        click(*window, "save-submit");
        ASSERT_TRUE(wait_until([&] { return panel->work().pending_overwrite().has_value(); }));
        draw_frame(*window);
        click(*window, answer);
        ASSERT_TRUE(wait_until([&] { return app_->window(*handle) == nullptr; })) << answer;
        spin(50);
        ASSERT_EQ(outcomes_.size(), 1u);
        ASSERT_TRUE(outcomes_[0]);
        const auto expected = std::string(answer) == "save-keep-both" ? out_.path() / "a (2).png" : out_.path() / "a.png";
        EXPECT_EQ(outcomes_[0]->path, expected);
        EXPECT_EQ(std::filesystem::file_size(expected), panel->work().encoded_bytes()->size());
    }
}

}  // namespace
}  // namespace brivanta::save_panel
