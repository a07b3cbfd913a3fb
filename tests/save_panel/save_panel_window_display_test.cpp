/*
 * Opens real save panel windows on a display and checks what a user would see and get: focus,
 * texts, saved files, outcomes, window size and the drawn preview. The fixture supplies an image,
 * temporary folders and fake text fields, while encoding, thumbnails and saving run for real.
 * Tests therefore wait with wait_until for a result, draw a frame, and click elements at the
 * points the panel holds for them. Closing takes a while as well, so outcomes are checked after
 * the window has gone.
 */
#include "save_panel/save_panel_window.hpp"

#include <algorithm>
#include <cstdlib>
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
    // Looks up where the element with this id lies and posts a press and a release there. The
    // points come from a drawn frame, so the caller draws one first, and again after the panel's
    // content changes. A failed ASSERT leaves this helper but not the calling test.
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
    // Field 0 is the name field, which has the focus when the window opens.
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
    // The loop keeps running for a while after the window has gone, so a second outcome would show
    // in the count below.
    spin(50);
    ASSERT_EQ(outcomes_.size(), 1u);
    EXPECT_FALSE(outcomes_[0]);
}

TEST_F(SavePanelWindowTest, AnInvalidImageOpensNothing) {
    auto r = request();
    auto bad = std::make_shared<image::BgraImage>(*r.image);
    // One byte short of 64 × 48 × 4 is enough for the image to be refused. The change is made to a
    // copy, because the request's own image is const.
    bad->pixels.pop_back();
    r.image = bad;
    auto handle = open_save_panel_window(*app_, std::move(r));
    ASSERT_FALSE(handle);
    EXPECT_EQ(handle.error().message().en, "The image size or pixels to save are invalid");
    // Failure is reported through the returned handle: there is no window, and on_finish isn't
    // called later either.
    EXPECT_TRUE(app_->windows().empty());
    spin(20);
    EXPECT_TRUE(outcomes_.empty());
}

TEST_F(SavePanelWindowTest, SavingHandsBackThePathOnceAndCloses) {
    auto handle = open_save_panel_window(*app_, request());
    ASSERT_TRUE(handle);
    ui::Window* window = app_->window(*handle);
    // Holding the panel here keeps it alive after its window closes, so encoded_bytes can still be
    // compared with the file.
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
    // Both answers run against the same folder. The first pass leaves a (2).png behind, and the
    // second rewrites a.png to "old" and has the panel replace it.
    for (const char* answer : {"save-keep-both", "save-overwrite"}) {
        outcomes_.clear();
        std::filesystem::create_directories(out_.path());
        std::ofstream(out_.path() / "a.png") << "old";
        auto handle = open_save_panel_window(*app_, request());
        ASSERT_TRUE(handle);
        ui::Window* window = app_->window(*handle);
        std::shared_ptr<SavePanel> panel;
        (void)app_->update_root<SavePanelView>(*handle, [&](SavePanelView& view, ui::Window&) { panel = view.panel(); });
        // The factory keeps the fields of earlier passes, so the newest panel's are counted from
        // the end: of 8, index 5 is the folder and 4 the name.
        fields_.made->at(fields_.made->size() - 3)->type(out_.path().string());
        fields_.made->at(fields_.made->size() - 4)->type("a");
        ASSERT_TRUE(wait_until([&] { return panel->work().encoded_bytes() != nullptr; }));
        draw_frame(*window);
        click(*window, "save-submit");
        ASSERT_TRUE(wait_until([&] { return panel->work().pending_overwrite().has_value(); }));
        // The prompt's buttons have no points until a frame with the prompt is drawn.
        draw_frame(*window);
        click(*window, answer);
        ASSERT_TRUE(wait_until([&] { return app_->window(*handle) == nullptr; })) << answer;
        spin(50);
        ASSERT_EQ(outcomes_.size(), 1u);
        ASSERT_TRUE(outcomes_[0]);
        const auto expected = std::string(answer) == "save-keep-both" ? out_.path() / "a (2).png" : out_.path() / "a.png";
        EXPECT_EQ(outcomes_[0]->path, expected);
        // The size is that of the encoded bytes, not the three of "old", so the file was really
        // written.
        EXPECT_EQ(std::filesystem::file_size(expected), panel->work().encoded_bytes()->size());
    }
}

// At two device pixels per logical pixel the window is sized in logical pixels: the 1920 × 1080
// display is 960 × 540 logical, which leaves 680 × (540 − 72) for the panel.
TEST_F(SavePanelWindowTest, AtTwiceTheScaleTheWindowIsSizedInLogicalPixels) {
    // The old application has to go before another is created: Qt allows one application object
    // per process and reads the scale factor when it starts. The variable is unset right after, so
    // later tests run unscaled.
    app_.reset();
    ASSERT_EQ(::setenv("QT_SCALE_FACTOR", "2", 1), 0);
    auto created = ui::App::create();
    ::unsetenv("QT_SCALE_FACTOR");
    ASSERT_TRUE(created);
    app_ = std::move(*created);
    auto handle = open_save_panel_window(*app_, request());
    ASSERT_TRUE(handle);
    ui::Window* window = app_->window(*handle);
    ASSERT_TRUE(wait_until([&] { return window->present_serial() > 0; }));
    EXPECT_EQ(window->scale_factor(), 2.0f);
    EXPECT_EQ(window->viewport_size().width, 680.0f);
    EXPECT_EQ(window->viewport_size().height, 468.0f);
    // Physical pixels are twice the logical ones, 680 to 1360 and 468 to 936, and the window is
    // centred on the display: x is 280 and y is 72.
    const auto bounds = window->physical_bounds();
    EXPECT_EQ(bounds.width, 1360);
    EXPECT_EQ(bounds.height, 936);
    EXPECT_EQ(bounds.x, (1920 - 1360) / 2);
    EXPECT_EQ(bounds.y, (1080 - 936) / 2);
}

// The preview area keeps its 160 px however far the groups below it overflow the scroll area
// (the window as opened and a short one), and the thumbnail is fitted inside it both ways: read
// back from the frame, down a column at the area's left edge and along its middle row.
TEST_F(SavePanelWindowTest, ThePreviewKeepsItsHeightAndShowsTheWholeThumbnail) {
    struct Case {
        const char* name;
        std::uint32_t width, height;
        std::int32_t window_height;  // 0 keeps the window's own
    };
    const Case cases[] = {
        {"square, window as opened", 300, 300, 0},
        {"square, short window", 300, 300, 420},
        {"tall image", 200, 2000, 420},
        {"wide image", 3200, 80, 420},
    };
    constexpr std::uint32_t kBackground = 0x273039;
    constexpr std::uint32_t kImage = 0xE01030;
    // Packs a BGRA pixel as 0xRRGGBB, so it compares directly with the constants above; alpha is
    // dropped.
    const auto rgb_at = [](const ui::ReadbackDone& frame, std::uint32_t x, std::uint32_t y) {
        const auto* p = &frame.bgra[(std::size_t{y} * frame.width + x) * 4];
        return std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = request();
        auto image = std::make_shared<image::BgraImage>();
        image->width = c.width;
        image->height = c.height;
        image->pixels.resize(std::size_t{c.width} * c.height * 4);
        // A single opaque colour survives scaling unchanged, so an exact match finds the thumbnail
        // in the frame.
        for (std::size_t i = 0; i < image->pixels.size(); i += 4) {
            image->pixels[i] = kImage & 0xFF;
            image->pixels[i + 1] = kImage >> 8 & 0xFF;
            image->pixels[i + 2] = kImage >> 16;
            image->pixels[i + 3] = 255;
        }
        r.image = image;
        auto handle = open_save_panel_window(*app_, std::move(r));
        ASSERT_TRUE(handle);
        ui::Window* window = app_->window(*handle);
        if (c.window_height > 0) {
            auto bounds = window->physical_bounds();
            bounds.height = c.window_height;
            window->set_physical_bounds(bounds);
            // The resize may take effect later than the call; drawing sooner could read a frame of
            // the old height.
            ASSERT_TRUE(wait_until([&] { return window->physical_bounds().height == c.window_height; }));
        }
        std::shared_ptr<SavePanel> panel;
        (void)app_->update_root<SavePanelView>(*handle, [&](SavePanelView& view, ui::Window&) { panel = view.panel(); });
        // Without the thumbnail the frame would show the bare area and the edge search would find
        // nothing.
        ASSERT_TRUE(wait_until([&] { return panel->work().thumbnail().has_value(); }));
        draw_frame(*window);
        const auto bounds = window->physical_bounds();
        const auto frame = read_back(*window, {0, 0, bounds.width, bounds.height});
        ASSERT_EQ(frame.width, static_cast<std::uint32_t>(bounds.width));
        ASSERT_GT(frame.height, 200u);

        // The area starts inside the scroll area's 16 px padding (the page colour) and spans its
        // width; the area's own colour is on its top row, which no thumbnail here reaches.
        const auto page = rgb_at(frame, 8, 8);
        EXPECT_EQ(rgb_at(frame, 16, 15), page);
        EXPECT_EQ(rgb_at(frame, 16, 16), kBackground);
        // Walks down the area's left column until the page colour returns; starting at 16, it
        // should stop at 176.
        std::uint32_t bottom = 16;
        while (bottom < frame.height && rgb_at(frame, 16, bottom) != page) ++bottom;
        EXPECT_EQ(bottom - 16, 160u) << "preview height";
        // The last column of the area: with a frame 680 wide it is 663, and 664 is the first of
        // the 16 px padding.
        const std::uint32_t right = frame.width - 17;
        EXPECT_EQ(rgb_at(frame, right, 16), kBackground);
        EXPECT_EQ(rgb_at(frame, right + 1, 16), page);

        // The thumbnail: centred, with the image's proportions, so nothing of it is cut off.
        const std::uint32_t middle = 16 + 80;
        const std::uint32_t centre = frame.width / 2;
        // left and top stop on the first image pixel, end and low one past the last, so end − left
        // is the width. A search that finds nothing leaves left equal to end, which the ASSERTs
        // catch.
        std::uint32_t left = 16, end = right + 1, top = 16, low = 16 + 160;
        while (left < end && rgb_at(frame, left, middle) != kImage) ++left;
        while (end > left && rgb_at(frame, end - 1, middle) != kImage) --end;
        while (top < low && rgb_at(frame, centre, top) != kImage) ++top;
        while (low > top && rgb_at(frame, centre, low - 1) != kImage) --low;
        ASSERT_LT(left, end) << "the thumbnail shows";
        ASSERT_LT(top, low) << "the thumbnail shows";
        // Compares the margins on both sides; one pixel of difference is allowed for an odd
        // remainder.
        EXPECT_LE(std::abs(static_cast<int>(left - 16) - static_cast<int>(right + 1 - end)), 1) << "centred";
        const double shown = static_cast<double>(end - left) / static_cast<double>(low - top);
        const double wanted = static_cast<double>(c.width) / static_cast<double>(c.height);
        // The tolerance allows for whole pixels: the tall image is at most 160 high and so about
        // 16 wide, where one pixel is already 6 %.
        EXPECT_NEAR(shown / wanted, 1.0, 0.1) << end - left << " x " << low - top;

        (void)app_->update_window(*handle, [](ui::Window& w) { w.close(); });
        ASSERT_TRUE(wait_until([&] { return app_->window(*handle) == nullptr; }));
    }
}

}  // namespace
}  // namespace brivanta::save_panel
