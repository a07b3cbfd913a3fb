// A pin window's part in the workspace, in this process: hiding it, from the pin or from
// elsewhere, is stored in its record and closes what it has open beside it; a close stores a
// changed picture and keeps the snapshot of an unchanged one; a pin that cannot register works on
// and says why.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <utility>

#include "annotation/editor/pointer.hpp"
#include "pin/workspace/asset_names.hpp"
#include "pin/workspace/workspace_store.hpp"
#include "pin_window/in_process_pin_fixture.hpp"
#include "pin_window/pin_host.hpp"
#include "pin_window/pin_record_sync.hpp"
#include "pin_window/pin_view.hpp"
#include "platform/window_system.hpp"
#include "support/temp_data_dir.hpp"
#include "ui/display_fixture.hpp"

namespace brivanta::pin_window {
namespace {

// What the pin asked of its chrome.
struct ChromeState {
    bool menu_open = false;
    bool toolbar_shown = false;
    int popups_dismissed = 0;
};

class RecordingChrome final : public PinChrome {
public:
    explicit RecordingChrome(std::shared_ptr<ChromeState> state) : state_(std::move(state)) {}
    core::Result<void> show_menu(ui::Point) override {
        state_->menu_open = true;
        return core::ok();
    }
    bool close_menu() override { return std::exchange(state_->menu_open, false); }
    bool forward_key(const ui::KeyDownEvent&) override { return false; }
    bool forward_wheel(const ui::ScrollWheelEvent&) override { return false; }
    core::Result<void> set_toolbar_shown(bool shown) override {
        state_->toolbar_shown = shown;
        return core::ok();
    }
    void pin_changed() override {}
    void dismiss_popup() override { ++state_->popups_dismissed; }

private:
    std::shared_ptr<ChromeState> state_;
};

class PinWorkspaceRuntimeTest : public ui::testing::UiDisplayTest {
protected:
    void SetUp() override {
        UiDisplayTest::SetUp();
        testing::install_test_pin_context(*app_, places_);
        app_->set_global(PinChromeFactory{[chrome = chrome_](PinHost&) { return std::make_unique<RecordingChrome>(chrome); }});
    }

    ui::WindowHandle open_pin() {
        auto opened = testing::open_grey_pin(*app_, 80, 60, 140, 110);
        EXPECT_TRUE(opened) << opened.error().message().zh;
        return opened ? *opened : ui::WindowHandle{};
    }

    std::optional<pin::PinRecord> stored() const {
        auto workspace = pin::open_and_load_pin_workspace(pin::pin_workspace_root(places_.data_dir));
        if (!workspace || workspace->pins.size() != 1) return std::nullopt;
        return workspace->pins.front();
    }

    template <class F> auto with_pin(ui::WindowHandle handle, F f) {
        return app_->update_root<PinView>(handle, [&](PinView& view, ui::Window& window) { return f(view, window); });
    }

    std::filesystem::path asset(const std::string& name) const {
        return pin::pin_workspace_root(places_.data_dir) / pin::kPinAssetFolder / name;
    }

    std::size_t quarantined() const {
        const auto folder = pin::pin_workspace_root(places_.data_dir) / pin::kQuarantineFolder;
        std::error_code error;
        std::size_t count = 0;
        for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) ++count;
        return count;
    }

    bool shown(ui::WindowHandle handle) {
        const auto* window = app_->window(handle);
        return window && window->is_visible();
    }

    // The toolbar and the menu open, as the user leaves them.
    void open_chrome(ui::WindowHandle pin) {
        const auto opened = with_pin(pin, [](PinView& view, ui::Window&) {
            view.run_action(PinAction::of(PinCode::Chrome));
            return view.chrome()->show_menu({10, 10}).has_value();
        });
        ASSERT_TRUE(opened.value_or(false));
        ASSERT_TRUE(chrome_->toolbar_shown);
        ASSERT_TRUE(chrome_->menu_open);
    }

    void expect_chrome_closed(ui::WindowHandle pin, const char* what) {
        EXPECT_FALSE(chrome_->toolbar_shown) << what;
        EXPECT_FALSE(chrome_->menu_open) << what;
        EXPECT_GT(chrome_->popups_dismissed, 0) << what;
        EXPECT_FALSE(with_pin(pin, [](PinView& view, ui::Window&) { return view.annotations().toolbar_shown(); }).value_or(true))
            << what;
    }

    brivanta::testing::TempDataDir data_;
    pin::PinControlPlaces places_{data_.path(), data_.path() / "runtime"};
    std::shared_ptr<ChromeState> chrome_ = std::make_shared<ChromeState>();
};

TEST_F(PinWorkspaceRuntimeTest, HidingThePinIsStoredAndClosesItsToolbarAndMenu) {
    const auto pin = open_pin();
    ASSERT_TRUE(wait_until([&] {
        const auto record = stored();
        return record && record->image_file && shown(pin);
    }));

    // The pin's own Hide: the record says hidden, so the tray and the pins page show it hidden
    // and a later refresh does not bring it back.
    open_chrome(pin);
    ASSERT_TRUE(with_pin(pin, [](PinView& view, ui::Window&) { view.run_action(PinAction::of(PinCode::Hide)); }));
    EXPECT_TRUE(wait_until([&] { return !shown(pin); }));
    ASSERT_TRUE(stored());
    EXPECT_TRUE(stored()->hidden);
    expect_chrome_closed(pin, "own hide");

    // Shown again from elsewhere, then hidden from elsewhere (the tray): the toolbar goes too.
    ASSERT_TRUE(pin::set_live_pin_hidden(places_, stored()->id, false));
    ASSERT_TRUE(wait_until([&] { return shown(pin); }));
    chrome_->popups_dismissed = 0;
    open_chrome(pin);
    ASSERT_TRUE(pin::set_live_pin_hidden(places_, stored()->id, true));
    EXPECT_TRUE(wait_until([&] { return !shown(pin); }));
    expect_chrome_closed(pin, "hidden from elsewhere");
}

// Closing a pin whose picture is what its record's snapshot shows stores the record closed at the
// window's last place and leaves the snapshot file as it is; a picture changed just before the
// close is published, and the snapshot it replaces is set aside.
TEST_F(PinWorkspaceRuntimeTest, ACloseStoresOnlyAChangedPicture) {
    struct Case {
        const char* what;
        bool draw_before_close;
    };
    for (const Case& test : {Case{"unchanged", false}, Case{"drawn on just before the close", true}}) {
        SCOPED_TRACE(test.what);
        std::filesystem::remove_all(pin::pin_workspace_root(places_.data_dir));
        const auto pin = open_pin();
        ASSERT_TRUE(wait_until([&] {
            const auto record = stored();
            return record && record->image_file && shown(pin) &&
                   !with_pin(pin, [](PinView& view, ui::Window&) { return pin_workspace_save_in_flight(view); })
                        .value_or(true);
        }));
        const auto before = *stored();
        const auto snapshot = asset(*before.image_file);
        const auto written = std::filesystem::last_write_time(snapshot);
        ASSERT_EQ(quarantined(), 0u);

        const auto placement = with_pin(pin, [&](PinView& view, ui::Window& window) {
            if (test.draw_before_close) {
                EXPECT_TRUE(view.set_annotation_mode(true));
                auto& editor = view.annotations().layer()->editor;
                annotation::editor_pointer_down(editor, {20, 20}, 3);
                annotation::editor_pointer_move(editor, {60, 40});
                annotation::editor_pointer_up(editor, {70, 50});
                view.annotation_edited();
            }
            request_pin_close(view, window);
            return pin_wire_placement(window.physical_bounds());
        });
        ASSERT_TRUE(placement);
        ASSERT_TRUE(wait_until([&] { return !app_->window(pin); }));

        const auto after = stored();
        ASSERT_TRUE(after);
        EXPECT_EQ(after->status, pin::kPinStatusClosed);
        EXPECT_EQ(after->placement, *placement);
        if (test.draw_before_close) {
            EXPECT_NE(after->image_file, before.image_file) << "the drawing is published";
            EXPECT_TRUE(after->raster_document);
            EXPECT_EQ(quarantined(), 1u) << "the replaced snapshot";
        } else {
            EXPECT_EQ(after->image_file, before.image_file);
            EXPECT_EQ(std::filesystem::last_write_time(snapshot), written) << "not written again";
            EXPECT_EQ(quarantined(), 0u);
        }
    }
}

TEST_F(PinWorkspaceRuntimeTest, APinThatCannotRegisterWorksOnAndSaysWhy) {
    // The workspace folder is a file: no record can be made.
    std::ofstream(pin::pin_workspace_root(places_.data_dir)) << "in the way";
    const auto pin = open_pin();
    ASSERT_TRUE(app_->window(pin));
    // The record is made once the pin is on screen, its start-up over.
    EXPECT_TRUE(wait_until([&] {
        return shown(pin) && platform::window_system()
                                     .get_window_property(app_->window(pin)->native_window(), "Brivanta.Pin.Starting")
                                     .value_or(1) == 0;
    })) << "the pin shows without its record";
    const auto status = with_pin(pin, [](PinView& view, ui::Window&) {
        EXPECT_FALSE(view.link().record());
        return view.status().text();
    });
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->zh.starts_with("工作区登记失败：")) << status->zh;
    EXPECT_TRUE(status->zh.ends_with("；本窗口仍可使用。")) << status->zh;
    EXPECT_TRUE(status->en.ends_with("; this window still works.")) << status->en;
}

}  // namespace
}  // namespace brivanta::pin_window
