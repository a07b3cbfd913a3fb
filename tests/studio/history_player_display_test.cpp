#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../ui/display_fixture.hpp"
#include "../ui/element_tree.hpp"
#include "main_window/main_window.hpp"
#include "main_window/main_window_view.hpp"
#include "recording/recording_library_model.hpp"
#include "settings/ui_language.hpp"
#include "studio/history_video_player.hpp"
#include "studio/history_video_popup.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::studio {
namespace {

namespace fs = std::filesystem;

using ui::testing::collect_texts;
using ui::testing::find_element;

// The History page of a data folder holding one recording, with the studio's player in its pane.
class HistoryPlayerTest : public ui::testing::UiDisplayTest {
protected:
    void SetUp() override {
        UiDisplayTest::SetUp();
        settings::resolve_ui_language(settings::UiLanguage::english);
        const fs::path folder = recording::recordings_folder(data_.path());
        fs::create_directories(folder);
        // 2 s of ffmpeg's test pattern at 160 × 90 and 10 frames a second:
        // ffmpeg -f lavfi -i testsrc=size=160x90:rate=10:duration=2 -pix_fmt yuv420p -c:v libx264 -crf 32
        clip_ = folder / "testsrc_2s.mp4";
        fs::copy_file(fs::path(LUMETRA_TESTS_DIR) / "fixtures/testsrc_2s.mp4", clip_);
    }

    ui::Window& open() {
        main_window::MainWindowServices services{data_.path(), runtime_.path(), runtime_.path() / "trash", {}};
        services.open_video_player = embedded_history_video_player();
        services.open_video_popup = popup_history_video({}, data_.path() / "video-recent.json");
        auto handle = main_window::open_main_window(*app_, services, main_window::MainPage::history);
        EXPECT_TRUE(handle) << handle.error().message().en;
        handle_ = *handle;
        return *app_->window(*handle);
    }

    template <class Fn>
    auto with_view(Fn&& fn) {
        auto result = app_->update_root<main_window::MainWindowView>(
            handle_, [&](main_window::MainWindowView& view, ui::Window& window) { return fn(view, window); });
        EXPECT_TRUE(result);
        return *result;
    }

    std::vector<std::string> texts() {
        return with_view([](main_window::MainWindowView& v, ui::Window& w) {
            std::vector<std::string> shown;
            collect_texts(v.render(w), shown);
            return shown;
        });
    }
    bool shows(const std::string& text) {
        const auto shown = texts();
        return std::ranges::find(shown, text) != shown.end();
    }

    void key(ui::Window& window, std::string name, ui::Modifiers modifiers = {}) {
        window.post_input(ui::KeyDownEvent{std::move(name), "", modifiers, false}, 7);
        spin(50);
    }

    // A left press on the element of the pane's player with `id`, as the dispatcher runs it.
    void press(std::string_view id) {
        with_view([&](main_window::MainWindowView& v, ui::Window& w) {
            const ui::Element tree = v.render(w);
            const ui::Element* element = find_element(tree, id);
            EXPECT_NE(element, nullptr) << id;
            if (!element) return 0;
            ui::EventContext context(w, ui::DispatchPhase::bubble);
            for (const auto& listener : element->listeners)
                if (listener.type == ui::EventType::mouse_down) listener.handler(ui::MouseDownEvent{}, context);
            return 0;
        });
        spin(50);
    }

    ::brivanta::testing::TempDataDir data_;
    ::brivanta::testing::TempDataDir runtime_;
    fs::path clip_;
    ui::WindowHandle handle_;
};

TEST_F(HistoryPlayerTest, AFocusedRecordingShowsItsFirstFramePausedAndMutedAndPlaysAndSteps) {
    auto& window = open();
    ASSERT_TRUE(wait_until([&] { return with_view([](auto& v, auto&) { return v.listing().items().size() == 1; }); }));
    const std::string title = window.title();
    key(window, "right");
    ASSERT_TRUE(with_view([](auto& v, auto&) { return v.video_preview().player() != nullptr; }));
    ASSERT_TRUE(wait_until([&] { return shows("0:00 / 0:02"); }));
    EXPECT_TRUE(shows("Play"));
    EXPECT_TRUE(shows("Muted"));
    EXPECT_TRUE(shows("Open viewer"));
    EXPECT_EQ(window.title(), title);

    // The first frame is drawn: the pattern's yellow bar is on the screen.
    draw_frame(window);
    spin(200);
    const auto size = window.physical_bounds();
    const auto shot = read_back(window, {0, 0, size.width, size.height});
    std::size_t yellow = 0;
    for (std::size_t i = 0; i + 3 < shot.bgra.size(); i += 4) {
        const auto* p = &shot.bgra[i];  // B, G, R, A
        if (p[2] > 170 && p[1] > 170 && p[0] < 60) ++yellow;
    }
    EXPECT_GT(yellow, 100u);

    // A press on the picture takes the keys and plays; the keys then drive the player, not the cards.
    press("video-player-area");
    EXPECT_TRUE(shows("Pause"));
    key(window, "space");
    EXPECT_TRUE(shows("Play"));
    key(window, "home");
    for (int i = 0; i < 10; ++i) key(window, "n");
    ASSERT_TRUE(wait_until([&] { return shows("0:01 / 0:02"); }));
    EXPECT_TRUE(shows("Play"));
    key(window, "space");
    ASSERT_TRUE(wait_until([&] { return shows("Replay"); }, 5'000));
    EXPECT_TRUE(shows("0:02 / 0:02"));
    EXPECT_EQ(with_view([](auto& v, auto&) { return v.listing().focused_key(); }),
              with_view([](auto& v, auto&) { return v.listing().items().front().key; }));

    // Unlike the window's button, a silent volume that is not muted says "Sound".
    key(window, "m");
    EXPECT_TRUE(shows("Sound"));
    for (int i = 0; i < 20; ++i) key(window, "down");
    EXPECT_TRUE(shows("Sound"));
    EXPECT_FALSE(shows("Muted"));

    // Ctrl+F goes on to the page's search field; Escape from the player gives the keys back to the
    // page and keeps the selection.
    key(window, "f", {.control = true});
    EXPECT_TRUE(with_view([](auto& v, auto& w) { return v.search_field().focus_handle().is_focused(w); }));
    key(window, "escape");
    press("video-embedded");
    EXPECT_TRUE(with_view([](auto& v, auto& w) { return v.video_preview().holds_focus(w); }));
    key(window, "escape");
    EXPECT_FALSE(with_view([](auto& v, auto& w) { return v.video_preview().holds_focus(w); }));
    EXPECT_TRUE(with_view([](auto& v, auto&) { return v.listing().focused_key().has_value(); }));
    EXPECT_EQ(window.title(), title);
}

// "Open video file…" plays the chosen video in the full viewer over the page; no key reaches the
// page through it, and Escape dismisses it.
TEST_F(HistoryPlayerTest, AChosenVideoPlaysInThePopupAndEscapeDismissesIt) {
    auto& window = open();
    ASSERT_TRUE(wait_until([&] { return with_view([](auto& v, auto&) { return v.listing().items().size() == 1; }); }));
    const std::string title = window.title();
    with_view([&](main_window::MainWindowView& v, ui::Window& w) {
        v.open_media_popup(clip_, w);
        return 0;
    });
    ASSERT_TRUE(with_view([](auto& v, auto&) { return v.media_popup().popup() != nullptr; }));
    ASSERT_TRUE(wait_until([&] { return shows("Pause"); }));  // it plays on opening
    EXPECT_TRUE(shows("Open video"));
    EXPECT_TRUE(shows("Export GIF"));
    // What it played goes on the recent list, as in the viewer's window.
    ASSERT_TRUE(wait_until([&] { return fs::exists(data_.path() / "video-recent.json"); }));

    key(window, "right");
    key(window, "delete");
    EXPECT_FALSE(with_view([](auto& v, auto&) { return v.listing().focused_key().has_value(); }));
    EXPECT_EQ(with_view([](auto& v, auto&) { return v.listing().visible().size(); }), 1U);
    key(window, "end");
    ASSERT_TRUE(wait_until([&] { return shows("Replay"); }));
    key(window, "space");
    EXPECT_TRUE(shows("Pause"));
    key(window, "space");
    EXPECT_TRUE(shows("Play"));
    EXPECT_EQ(window.title(), title);

    key(window, "escape");
    EXPECT_FALSE(with_view([](auto& v, auto&) { return v.media_popup().popup() != nullptr; }));
    EXPECT_TRUE(with_view([](auto& v, auto& w) { return v.focus().is_focused(w); }));
    EXPECT_FALSE(shows("Export GIF"));
    key(window, "right");  // the page has its keys again
    EXPECT_TRUE(with_view([](auto& v, auto&) { return v.listing().focused_key().has_value(); }));
}

// Opening a recording (Enter, a double click, "Play here") plays it in the popup over the page,
// not in another program's window; the pane's silent preview gives way until the popup closes.
TEST_F(HistoryPlayerTest, OpeningARecordingPlaysItInThePopupInPlaceOfThePanesPreview) {
    auto& window = open();
    ASSERT_TRUE(wait_until([&] { return with_view([](auto& v, auto&) { return v.listing().items().size() == 1; }); }));
    key(window, "right");
    ASSERT_TRUE(with_view([](auto& v, auto&) { return v.video_preview().player() != nullptr; }));
    const auto status = with_view([](auto& v, auto&) { return v.status().en; });

    key(window, "enter");
    ASSERT_TRUE(with_view([](auto& v, auto&) { return v.media_popup().popup() != nullptr; }));
    ASSERT_TRUE(wait_until([&] { return shows("Pause"); }));
    EXPECT_FALSE(with_view([](auto& v, auto&) { return v.video_preview().player() != nullptr; }));
    EXPECT_TRUE(shows("Select a video to preview"));
    EXPECT_EQ(with_view([](auto& v, auto&) { return v.status().en; }), status);

    key(window, "escape");
    EXPECT_FALSE(with_view([](auto& v, auto&) { return v.media_popup().popup() != nullptr; }));
    (void)texts();
    EXPECT_TRUE(with_view([](auto& v, auto&) { return v.video_preview().player() != nullptr; }));
}

}  // namespace
}  // namespace brivanta::studio
