#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "capture_view/editor_setup.hpp"
#include "capture_window_display_fixture.hpp"
#include "../ui/xdotool.hpp"
#include "annotation/document.hpp"
#include "annotation/editor/commit.hpp"
#include "annotation/editor/operations.hpp"
#include "capture_view/capture_view.hpp"
#include "capture_view/view_fixture.hpp"
#include "platform/screen_grab.hpp"

// A capture window repaints and presents only what a frame changes. After each change of a
// sequence (the hover frame and the magnifier following the pointer, an area chosen, a stroke
// drawn and grown, another drawn over it and the first moved under it, the area moved) the
// window's pixels, as kept and as on the screen, equal those of a frame painted whole; and a
// pointer move composes no scene.
namespace brivanta::capture_window {
namespace {

using ui::testing::xdotool;

class CaptureDamageDisplay : public testing::CaptureWindowDisplayTest {
protected:
    static constexpr platform::PhysicalRect kWhole{0, 0, kWidth, kHeight};

    // The window's pixels as the display shows them, blue, green and red of each.
    static std::vector<std::uint8_t> on_screen() {
        auto snapshot = platform::snapshot_screen_rect(kWhole);
        EXPECT_TRUE(snapshot);
        if (!snapshot) return {};
        std::vector<std::uint8_t> rgb;
        rgb.reserve(std::size_t{kWidth} * kHeight * 3);
        for (std::uint32_t y = 0; y < kHeight; ++y) {
            const std::uint8_t* row = (*snapshot)->row(y);
            for (std::uint32_t x = 0; x < kWidth; ++x) rgb.insert(rgb.end(), row + x * 4, row + x * 4 + 3);
        }
        return rgb;
    }

    static std::vector<std::uint8_t> colours_of(const ui::ReadbackDone& done) {
        std::vector<std::uint8_t> rgb;
        rgb.reserve(done.bgra.size() / 4 * 3);
        for (std::size_t i = 0; i + 3 < done.bgra.size(); i += 4) rgb.insert(rgb.end(), &done.bgra[i], &done.bgra[i] + 3);
        return rgb;
    }

    static std::size_t differing(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
        if (a.size() != b.size()) return std::max(a.size(), b.size());
        std::size_t n = 0;
        for (std::size_t i = 0; i < a.size(); i += 3) n += std::memcmp(&a[i], &b[i], 3) != 0;
        return n;
    }

    // The frame after a change, as the window kept and showed it, against a frame painted whole.
    void expect_like_whole_frame(ui::Window& window) {
        draw_frame(window);
        const auto partial = colours_of(read_back(window, kWhole));
        std::vector<std::uint8_t> shown;
        // The display takes the presented part in its own time.
        EXPECT_TRUE(wait_until([&] { return differing(shown = on_screen(), partial) == 0; }, 2'000))
            << differing(shown, partial) << " pixels on screen differ from the window's";
        window.refresh_whole();
        const auto whole = colours_of(read_back(window, kWhole));
        EXPECT_EQ(differing(partial, whole), 0u);
    }

    void move_pointer(ui::Window& window, int x, int y) {
        xdotool({"mousemove", std::to_string(x), std::to_string(y)});
        ASSERT_TRUE(wait_until([&] { return view().pointer.position() == core::Point<std::int32_t>{x, y}; }));
        draw_frame(window);
    }

    // A rectangle from `from` to `to` being drawn: the scene's top object.
    void drawing(core::PointF from, core::PointF to) {
        auto object = annotation::new_annotation_object(annotation::Tool::Rectangle, from,
                                                        annotation::editor_tool_style(view().editing.editor()));
        annotation::annotation_push_point(object, to);
        capture_view::testing::hold_gesture(view().editing, annotation::DrawGesture{std::move(object)});
        capture_view::testing::ask_redraw(view().editing);
        root().redraw();
    }
};

TEST_F(CaptureDamageDisplay, PartialFramesEqualWholeFramesThroughASequenceOfChanges) {
    CaptureWindowServices services;
    services.places = {data_.path(), data_.path()};
    ui::Window& window =
        open_capture_window(capture_view::testing::pattern_screen(0, kWidth, kHeight), std::nullopt, services);
    view().switches.set_key_hints_setting(false);
    SCOPED_TRACE("hover and magnifier");
    for (const auto& [x, y] : {std::pair{150, 120}, {530, 370}, {533, 377}}) {
        move_pointer(window, x, y);
        expect_like_whole_frame(window);
    }
    {
        SCOPED_TRACE("an area chosen");
        capture_view::set_selection(view(), image::PixelRect{90, 70, 500, 380});
        root().redraw();
        expect_like_whole_frame(window);
    }
    {
        SCOPED_TRACE("a stroke drawn and grown");
        view().editing.apply(annotation::editor_set_tool, annotation::Tool::Rectangle);
        for (const float corner : {260.0f, 340.0f, 300.0f}) {
            drawing({130, 110}, {corner, corner * 0.7f});
            draw_frame(window);
            // Once the tool's bars are up, a step repaints what the old and the new stroke cover.
            const auto repainted = window.repainted_bounds();
            if (corner != 260.0f) {
                EXPECT_LT(repainted.size.width * repainted.size.height, 0.1f * kWidth * kHeight);
            }
            expect_like_whole_frame(window);
        }
        view().editing.apply(annotation::editor_commit_gesture);
        root().redraw();
        expect_like_whole_frame(window);
    }
    {
        SCOPED_TRACE("the first stroke moved under a second one");
        drawing({210, 150}, {420, 330});
        view().editing.apply(annotation::editor_commit_gesture);
        root().redraw();
        expect_like_whole_frame(window);
        for (const float dx : {7.0f, -3.0f, 11.5f}) {
            const auto& entry = view().editing.editor().document.entries.front();
            auto moved = entry.object;
            for (auto& point : moved.points) point = {point.x + dx, point.y + dx / 2};
            view().editing.apply(annotation::document_replace_object, entry.id, std::move(moved));
            root().redraw();
            draw_frame(window);
            // The first move composes the layers anew over the source; the later ones repaint
            // where the moved stroke was and is, not where the stroke over it lies.
            const auto repainted = window.repainted_bounds();
            if (dx != 7.0f) {
                EXPECT_LT(repainted.size.width * repainted.size.height, 0.1f * kWidth * kHeight);
            }
            expect_like_whole_frame(window);
        }
    }
    {
        SCOPED_TRACE("the area moved");
        capture_view::set_selection(view(), image::PixelRect{131, 95, 460, 402});
        root().redraw();
        expect_like_whole_frame(window);
    }
}

// Following the pointer over the area redraws its chrome and its hover, never the scene, and
// presents less than the window.
TEST_F(CaptureDamageDisplay, APointerMoveComposesNoSceneAndPresentsOnlyItsPart) {
    CaptureWindowServices services;
    services.places = {data_.path(), data_.path()};
    ui::Window& window = open_capture_window(capture_view::testing::pattern_screen(0, kWidth, kHeight),
                                             image::PixelRect{90, 70, 500, 380}, services);
    view().switches.set_key_hints_setting(false);
    view().editing.apply(annotation::editor_set_tool, annotation::Tool::Rectangle);
    drawing({130, 110}, {260, 200});
    view().editing.apply(annotation::editor_commit_gesture);
    view().editing.apply(annotation::editor_set_tool, annotation::Tool::Crop);
    root().redraw();
    draw_frame(window);
    const auto composed = root().scene_compositions();
    EXPECT_GT(composed, 0u);
    for (const auto& [x, y] : {std::pair{300, 300}, {310, 306}, {200, 150}}) {
        move_pointer(window, x, y);
        const auto repainted = window.repainted_bounds();
        EXPECT_LT(repainted.size.width * repainted.size.height, 0.5f * kWidth * kHeight);
    }
    EXPECT_EQ(root().scene_compositions(), composed);
}

}  // namespace
}  // namespace brivanta::capture_window
