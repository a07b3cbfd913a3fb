#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

#include "capture_view/editor_setup.hpp"
#include "capture_window_display_fixture.hpp"
#include "../ui/xdotool.hpp"
#include "annotation/editor/commit.hpp"
#include "annotation/editor/operations.hpp"
#include "annotation/object_geometry.hpp"
#include "capture_view/capture_view.hpp"
#include "capture_view/view_fixture.hpp"
#include "capture_window/capture_window_root.hpp"
#include "clipboard/clipboard_write.hpp"
#include "image/png/decoder.hpp"
#include "ui/text_input.hpp"

// What the capture window draws over its canvas, read back from presented frames: a capture window
// over a plain grey 800 × 600 canvas at the top-left corner of the display, driven through XTest.
namespace brivanta::capture_window {
namespace {

using annotation::Tool;
using ui::testing::xdotool;
using Bgr = std::array<int, 3>;

constexpr Bgr kGrey{0x90, 0x90, 0x90};
constexpr Bgr kFrameBlue{0xFF, 0x98, 0x14};
constexpr Bgr kWhite{0xFF, 0xFF, 0xFF};

Bgr dimmed(Bgr c) {
    for (int& v : c) v = static_cast<int>(std::lround(v * (255.0 - 119.0) / 255.0));
    return c;
}

// `over` blended with `colour` at `alpha`/255.
Bgr blended(Bgr over, Bgr colour, int alpha) {
    for (std::size_t i = 0; i < 3; ++i)
        over[i] = static_cast<int>(std::lround((over[i] * (255 - alpha) + colour[i] * alpha) / 255.0));
    return over;
}

std::string text(const Bgr& c) {
    return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]);
}

bool near(const Bgr& a, const Bgr& b, int tolerance = 2) {
    for (std::size_t i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > tolerance) return false;
    return true;
}

class CaptureDrawingDisplay : public testing::CaptureWindowDisplayTest {
protected:
    ui::Window& open_capture(std::optional<image::PixelRect> area,
                             const std::function<void(capture_view::CaptureViewInput&)>& adjust = {}) {
        CaptureWindowServices services;
        services.places = {data_.path(), data_.path()};
        ui::Window& window = open_capture_window(capture_view::testing::solid_screen(kWidth, kHeight, {0x90, 0x90, 0x90, 0xFF}),
                                                 area, services, adjust);
        view().switches.set_key_hints_setting(false);
        draw_frame(window);
        return window;
    }

    // The presented frame, whole.
    ui::ReadbackDone frame(ui::Window& window) {
        draw_frame(window);
        return read_back(window, {0, 0, kWidth, kHeight});
    }

    static Bgr pixel(const ui::ReadbackDone& frame, std::int32_t x, std::int32_t y) {
        const auto* p = &frame.bgra[(static_cast<std::size_t>(y) * frame.width + static_cast<std::size_t>(x)) * 4];
        return {p[0], p[1], p[2]};
    }

    // How many pixels of `box` are within 3 levels of `colour`.
    static int count_near(const ui::ReadbackDone& frame, const image::PixelRect& box, const Bgr& colour) {
        int n = 0;
        for (std::uint32_t y = box.y; y < box.y + box.height; ++y)
            for (std::uint32_t x = box.x; x < box.x + box.width; ++x)
                n += near(pixel(frame, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)), colour, 3) ? 1 : 0;
        return n;
    }

    void set_tool(ui::Window& window, Tool tool) {
        (void)app_->update_root<CaptureWindowRoot>(handle_, [&](CaptureWindowRoot& r, ui::Window&) {
            r.view().editing.apply(annotation::editor_set_tool, tool);
        });
        draw_frame(window);
    }
};

// The area's frame is a band of 3 device pixels in 0x1498FF just outside it, with 12 × 12 handles
// in that blue round an 8 × 8 white centre on its corners and edge middles; inside, the desktop
// shows as it is, outside under the dimming.
TEST_F(CaptureDrawingDisplay, FrameAndHandlesRoundTheArea) {
    ui::Window& window = open_capture(image::PixelRect{100, 60, 120, 80});
    const auto shown = frame(window);
    struct Probe {
        std::int32_t x, y;
        Bgr expected;
        const char* where;
    };
    const Probe probes[] = {
        {97, 75, kFrameBlue, "left band, outer pixel"},
        {99, 75, kFrameBlue, "left band, inner pixel"},
        {96, 75, dimmed(kGrey), "beside the band"},
        {100, 75, kGrey, "first pixel inside"},
        {98, 130, kFrameBlue, "left band, lower"},
        {222, 120, kFrameBlue, "right band"},
        {94, 54, kFrameBlue, "top-left handle rim"},
        {101, 61, kWhite, "top-left handle centre"},
        {160, 140, kWhite, "bottom-middle handle centre"},
        {225, 100, kFrameBlue, "right-middle handle rim"},
        {150, 100, kGrey, "inside"},
        {400, 400, dimmed(kGrey), "outside"},
    };
    for (const auto& p : probes)
        EXPECT_TRUE(near(pixel(shown, p.x, p.y), p.expected)) << p.where << ": " << text(pixel(shown, p.x, p.y));
}

// The crosshair guides cross at the pointer, one logical pixel wide: the dimmed desktop under
// white at 96/255 on the pointer's column and row, untouched beside them.
TEST_F(CaptureDrawingDisplay, GuidesCrossAtThePointer) {
    ui::Window& window = open_capture(std::nullopt);
    view().switches.set_magnifier(false);
    view().switches.show_guides(true);
    view().pointer.move_to({300, 200});
    const auto shown = frame(window);
    const Bgr guided = blended(dimmed(kGrey), kWhite, 0x60);
    EXPECT_TRUE(near(pixel(shown, 300, 20), guided)) << "column " << text(pixel(shown, 300, 20)) << " " << text(guided);
    EXPECT_TRUE(near(pixel(shown, 30, 200), guided)) << "row";
    EXPECT_TRUE(near(pixel(shown, 301, 20), dimmed(kGrey))) << "beside";
    EXPECT_TRUE(near(pixel(shown, 30, 201), dimmed(kGrey))) << "below";
}

// While a text is typed its caret stands after the typed text in the edit's accent, where the
// input method is told to put its candidate window; selecting the text fills it in translucent blue.
TEST_F(CaptureDrawingDisplay, TheOpenTextShowsItsCaretAndSelection) {
    ui::Window& window = open_capture(image::PixelRect{100, 100, 600, 400});
    set_tool(window, Tool::Text);
    xdotool({"mousemove", "300", "300", "click", "1"});
    ASSERT_TRUE(wait_until([&] { return view().editing.editor().text_edit.has_value(); }));
    xdotool({"type", "--delay", "20", "Wide"});
    ASSERT_TRUE(wait_until([&] { return view().editing.editor().text_edit && view().editing.editor().text_edit->object.text == "Wide"; }));
    const auto shown = frame(window);

    // The window's input handler hands the input method the drawn caret.
    auto handler = root().render(window).text_input;
    ASSERT_TRUE(handler);
    const auto caret = handler->bounds_for_range({});
    ASSERT_TRUE(caret);
    const auto box = annotation::annotation_bounds(view().editing.editor().text_edit->object);
    EXPECT_GT(caret->origin.x, box.x + box.width / 2) << "after the typed text";
    EXPECT_LE(caret->origin.x + caret->size.width, box.x + box.width + 1);
    EXPECT_GE(caret->origin.y, box.y - 1);
    EXPECT_LE(caret->origin.y + caret->size.height, box.y + box.height + 1);
    EXPECT_GT(caret->size.height, 10);
    // The caret is 1.5 pixels of 0x6C9FFC, anti-aliased: on each of its rows one pixel at least is
    // mostly that blue over the grey.
    int caret_rows = 0;
    const auto top = static_cast<std::int32_t>(caret->origin.y) + 1;
    const auto bottom = static_cast<std::int32_t>(caret->origin.y + caret->size.height) - 1;
    const auto left = static_cast<std::int32_t>(caret->origin.x) - 1;
    const auto right = static_cast<std::int32_t>(caret->origin.x + caret->size.width) + 1;
    for (auto y = top; y < bottom; ++y) {
        bool blue = false;
        for (auto x = left; x <= right; ++x) {
            const Bgr p = pixel(shown, x, y);
            blue = blue || p[0] - p[2] > 80;
        }
        caret_rows += blue ? 1 : 0;
    }
    EXPECT_GE(caret_rows, bottom - top - 1);

    const image::PixelRect inside{static_cast<std::uint32_t>(box.x + 2), static_cast<std::uint32_t>(box.y + 2),
                                  static_cast<std::uint32_t>(box.width - 4), static_cast<std::uint32_t>(box.height - 4)};
    const Bgr selected = blended(kGrey, {0xFF, 0x96, 0x57}, 0x55);
    EXPECT_EQ(count_near(shown, inside, selected), 0);
    xdotool({"key", "ctrl+a"});
    ASSERT_TRUE(wait_until([&] {
        const auto again = frame(window);
        return count_near(again, inside, selected) > 20;
    }));
}

// The resident program as the test sees it: it keeps every copy the window hands it.
class KeptCopies final : public clipboard::ResidentClipboard {
public:
    core::Result<bool> take_clipboard(std::span<const platform::ClipboardItem> items) override {
        copies.emplace_back(items.begin(), items.end());
        return true;
    }
    // The PNG of the last copy, decoded.
    std::optional<image::BgraImage> last_png() const {
        if (copies.empty()) return std::nullopt;
        for (const auto& item : copies.back()) {
            if (item.mime_type != "image/png") continue;
            struct : image::DecodeAllowance {
                core::Result<void> admit(const image::DecoderHeader&) override { return core::ok(); }
            } allowance;
            auto decoded = image::kPngDecoder.decode(item.bytes, allowance, {});
            if (decoded) return std::move(*decoded);
        }
        return std::nullopt;
    }
    std::vector<std::vector<platform::ClipboardItem>> copies;
};

// Over a chosen area with a window under the pointer, a click of the Text tool opens a text
// there: what is typed (Latin and CJK) goes into it, Enter ends the text, and the next Enter
// copies the area with the text drawn in it, the area unchanged.
TEST_F(CaptureDrawingDisplay, TheTextToolTypesIntoTheAreaAndTheCopyShowsIt) {
    KeptCopies resident;
    CaptureWindowServices services;
    services.places = {data_.path(), data_.path()};
    services.resident_clipboard = &resident;
    const image::PixelRect area{100, 100, 600, 400};
    ui::Window& window = open_capture_window(
        capture_view::testing::solid_screen(kWidth, kHeight, {0x90, 0x90, 0x90, 0xFF}), area, services,
        [](capture_view::CaptureViewInput& input) {
            platform::TopLevelWindow under;
            under.rect = {250, 250, 200, 150};  // the canvas stands at the desktop's origin
            input.window_list = {under};
        });
    view().switches.set_key_hints_setting(false);
    draw_frame(window);
    set_tool(window, Tool::Text);
    xdotool({"mousemove", "300", "300", "click", "1"});
    ASSERT_TRUE(wait_until([&] { return view().editing.editor().text_edit.has_value(); }));
    EXPECT_EQ(capture_view::selection_rect(view()), area);
    xdotool({"type", "--delay", "30", "Hello "});
    ASSERT_TRUE(wait_until([&] { return view().editing.editor().text_edit && view().editing.editor().text_edit->object.text == "Hello "; }));
    // CJK text comes through the input method: a composition, then its commit.
    auto handler = root().render(window).text_input;
    ASSERT_TRUE(handler);
    handler->replace_and_mark_text_in_range(std::nullopt, u"nihao", ui::Utf16Range{5, 5});
    handler->replace_text_in_range(std::nullopt, u"你好");
    draw_frame(window);
    ASSERT_TRUE(wait_until([&] { return view().editing.editor().text_edit && view().editing.editor().text_edit->object.text == "Hello 你好"; }))
        << (view().editing.editor().text_edit ? view().editing.editor().text_edit->object.text : std::string("no text edit"));
    EXPECT_EQ(view().editing.editor().tool, Tool::Text) << "no letter was taken for a tool";
    xdotool({"key", "Return"});
    ASSERT_TRUE(wait_until([&] { return !view().editing.editor().text_edit; }));
    ASSERT_EQ(view().editing.editor().document.entries.size(), 1u);
    const auto box = annotation::annotation_bounds(view().editing.editor().document.entries.at(0).object);
    xdotool({"key", "Return"});
    ASSERT_TRUE(wait_until([&] { return !resident.copies.empty(); }));
    const auto copied = resident.last_png();
    ASSERT_TRUE(copied);
    ASSERT_EQ(copied->width, area.width);
    ASSERT_EQ(copied->height, area.height);
    // Inside the text's box the copy differs from the plain grey; beside it, it is the grey.
    const auto at = [&](std::int64_t x, std::int64_t y) {
        const auto* p = &copied->pixels[(static_cast<std::size_t>(y - area.y) * copied->width + static_cast<std::size_t>(x - area.x)) * 4];
        return Bgr{p[0], p[1], p[2]};
    };
    int inked = 0;
    for (auto y = static_cast<std::int64_t>(box.y); y < static_cast<std::int64_t>(box.y + box.height); ++y)
        for (auto x = static_cast<std::int64_t>(box.x); x < static_cast<std::int64_t>(box.x + box.width); ++x)
            inked += near(at(x, y), kGrey, 8) ? 0 : 1;
    EXPECT_GT(inked, 100);
    EXPECT_TRUE(near(at(650, 450), kGrey)) << text(at(650, 450));
}

// A lasso shows its path in the frame blue while it is drawn, and once drawn the area outside it
// is dimmed while inside it the desktop shows.
TEST_F(CaptureDrawingDisplay, TheLassoIsDrawnAndDimsWhatItLeavesOut) {
    ui::Window& window = open_capture(image::PixelRect{100, 100, 500, 400});
    set_tool(window, Tool::Lasso);
    xdotool({"mousemove", "150", "150", "mousedown", "1"});
    for (const auto& [x, y] : {std::pair{300, 152}, {450, 155}, {450, 300}, {300, 400}, {160, 300}}) {
        xdotool({"mousemove", std::to_string(x), std::to_string(y)});
        spin(30);
    }
    ASSERT_TRUE(wait_until([&] {
        const auto* lasso = std::get_if<annotation::LassoGesture>(&view().editing.editor().gesture);
        return lasso && lasso->points.size() >= 6;
    }));
    // The path's right side runs down x = 450: its 1.5 pixels, anti-aliased, tint a pixel of each
    // row there towards the blue.
    const auto drawing = frame(window);
    int tinted_rows = 0;
    for (std::int32_t y = 200; y < 280; ++y) {
        bool tinted = false;
        for (std::int32_t x = 447; x <= 453; ++x) tinted = tinted || pixel(drawing, x, y)[0] - pixel(drawing, x, y)[2] > 60;
        tinted_rows += tinted ? 1 : 0;
    }
    EXPECT_EQ(tinted_rows, 80) << "the path's right side";
    EXPECT_TRUE(near(pixel(drawing, 550, 450), kGrey)) << "nothing dimmed while it is drawn";

    xdotool({"mousemove", "150", "152", "mouseup", "1"});
    spin(50);
    (void)app_->update_root<CaptureWindowRoot>(handle_, [](CaptureWindowRoot& r, ui::Window&) {
        (void)r.view().editing.apply(annotation::editor_commit_gesture);
    });
    ASSERT_TRUE(view().editing.editor().lasso_result.has_value());
    const auto drawn = frame(window);
    EXPECT_TRUE(near(pixel(drawn, 550, 450), dimmed(kGrey))) << "inside the area, outside the lasso";
    EXPECT_TRUE(near(pixel(drawn, 300, 250), kGrey)) << "inside the lasso";
    EXPECT_TRUE(near(pixel(drawn, 50, 50), dimmed(kGrey))) << "outside the area";
}

// The captured pointer shows at its place while its switch is on, without any annotation: as it
// is inside the area and under the dimming outside it.
TEST_F(CaptureDrawingDisplay, TheCapturedPointerShowsWithItsSwitch) {
    const auto pointer = capture_view::testing::solid_screen(24, 24, {0x20, 0xC0, 0x40, 0xFF});
    // Straddling the area's left edge.
    ui::Window& window = open_capture(image::PixelRect{300, 200, 200, 150}, [&](capture_view::CaptureViewInput& input) {
        input.cursor_overlay = capture_view::CursorOverlay{pointer, {290, 250, 24, 24}};
    });
    const Bgr green{0x20, 0xC0, 0x40};
    view().frozen.set_include_cursor(false);
    auto shown = frame(window);
    EXPECT_TRUE(near(pixel(shown, 305, 260), kGrey));
    view().frozen.set_include_cursor(true);
    shown = frame(window);
    EXPECT_TRUE(near(pixel(shown, 305, 260), green)) << "inside the area";
    EXPECT_TRUE(near(pixel(shown, 292, 260), dimmed(green))) << "outside the area";
}

// Near a corner of the area the Crop tool offers its radius handle; dragging it inward by 40
// pixels on both axes rounds the finish's corners by 40 (half the travel along the diagonal).
TEST_F(CaptureDrawingDisplay, ARadiusHandleDragRoundsTheFinish) {
    ui::Window& window = open_capture(image::PixelRect{200, 150, 300, 200});
    ASSERT_EQ(view().editing.editor().tool, Tool::Crop);
    xdotool({"mousemove", "214", "164"});
    spin(50);
    draw_frame(window);
    xdotool({"mousedown", "1"});
    ASSERT_TRUE(wait_until([&] { return view().selection.radius_drag().has_value(); }));
    draw_frame(window);  // the drag's overlay follows the pointer
    xdotool({"mousemove", "234", "184"});
    spin(30);
    xdotool({"mousemove", "254", "204"});
    ASSERT_TRUE(wait_until([&] { return view().output.finish_style().corner != 0 && view().output.finish_style().corner_radius == 40; }));
    xdotool({"mouseup", "1"});
    ASSERT_TRUE(wait_until([&] { return !view().selection.radius_drag(); }));
    EXPECT_EQ(capture_view::selection_rect(view()), (image::PixelRect{200, 150, 300, 200})) << "the area stays";
}

// A round brush tool shows its ring over the area; an open popup shows the arrow.
TEST_F(CaptureDrawingDisplay, BrushToolsShowTheirRingAndPopupsTheArrow) {
    ui::Window& window = open_capture(image::PixelRect{100, 100, 500, 400});
    set_tool(window, Tool::Pen);
    auto style = view().editing.editor().working_style;
    style.width = 12;
    capture_view::testing::set_working_style(view().editing, style);  // a ring needs 6 pixels at least
    xdotool({"mousemove", "300", "300"});
    ASSERT_TRUE(wait_until([&] { return view().pointer.position() == core::Point<std::int32_t>{300, 300}; }));
    EXPECT_EQ(root().render(window).style.cursor, ui::CursorKind::custom);
    set_tool(window, Tool::Rectangle);
    EXPECT_EQ(root().render(window).style.cursor, ui::CursorKind::crosshair);
    view().popup.show(toolbar::PopupKind::Help);
    EXPECT_EQ(root().render(window).style.cursor, ui::CursorKind::arrow);
}

}  // namespace
}  // namespace brivanta::capture_window
