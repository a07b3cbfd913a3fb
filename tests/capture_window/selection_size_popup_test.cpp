/*
 * Drives the size popup's input together with a real capture view, so each test can compare what
 * the popup reports with what happened to the selection. Text goes in through set_text, and Enter
 * or apply() sends it through the host callbacks to the view. A success or a cancel ends in done()
 * and a closed popup; a refusal leaves the popup open with an error and the selection as it was.
 */
#include "capture_window/selection_size_popup.hpp"

#include <gtest/gtest.h>

#include "capture_view/selection_size.hpp"
#include "capture_view/view_fixture.hpp"

namespace brivanta::capture_window {
namespace {

// A popup over the fixture's 100 × 40 canvas, whose top-left stands at (-60, 10) on the desktop,
// wired to the capture view as the capture bars wire it.
struct Popup {
    // Declared before the input, which is built from this view's data and whose callbacks use it;
    // members are destroyed in reverse order, so the view outlives the input.
    capture_view::CaptureView view = capture_view::testing::pattern_view(PixelRect{5, 6, 20, 10});
    std::unique_ptr<SelectionSizeInput> input;
    int redraws = 0;

    Popup() {
        // Has to come first: the size input dereferenced further down is there only once the popup
        // is open.
        EXPECT_TRUE(capture_view::open_selection_size(view));
        SizeInputHost host;
        // The callbacks hold this object's address, so a Popup must stay where it was built.
        host.apply = [this](const capture_view::SelectionSizeOrigin& origin, const PixelRect& rect) {
            return capture_view::apply_selection_size(view, origin, rect);
        };
        host.close = [this] { capture_view::close_selection_size(view); };
        host.redraw = [this] { ++redraws; };
        input = std::make_unique<SelectionSizeInput>(*view.selection.size_input(), view.frozen.desktop_origin(), std::move(host));
    }
    void type(std::array<std::string, 4> texts) {
        for (std::size_t i = 0; i < 4; ++i) input->set_text(i, texts[i]);
    }
};

ui::KeyDownEvent key(std::string name, ui::Modifiers modifiers = {}, bool repeat = false) {
    return {std::move(name), {}, modifiers, repeat};
}

TEST(SelectionSizePopup, StartsAtTheSelectionInGlobalPixels) {
    Popup popup;
    // Canvas position plus desktop origin: -60 + 5 = -55 and 10 + 6 = 16. The size is not shifted.
    EXPECT_EQ(popup.input->texts(), (std::array<std::string, 4>{"-55", "16", "20", "10"}));
}

TEST(SelectionSizePopup, EnterAppliesTheTypedRectangle) {
    Popup popup;
    // Spaces around a number and a leading plus are accepted. Less the origin, (-60, 10) becomes
    // canvas (0, 0).
    popup.type({" -60 ", "+10", "100", "40"});  // the whole desktop, from its top-left
    EXPECT_TRUE(popup.input->key_down(key("enter")));
    EXPECT_EQ(popup.input->error(), std::nullopt);
    EXPECT_TRUE(popup.input->done());
    EXPECT_EQ(capture_view::selection_rect(popup.view), (PixelRect{0, 0, 100, 40}));
    EXPECT_EQ(popup.view.popup.kind(), toolbar::PopupKind::None);
}

TEST(SelectionSizePopup, BadInputStaysInTheErrorLine) {
    struct Case {
        std::array<std::string, 4> texts;
        const char* zh;
    };
    // The last two rows miss by one pixel: -61 lies left of the desktop's edge at -60, and a width
    // of 101 from -60 ends at 41 where the desktop ends at 40. "-3" is a valid integer, so it gets
    // the size message instead.
    const Case cases[] = {
        {{"-55", "16", "12px", "10"}, "W 必须是整数"},
        {{"-55", "", "20", "10"}, "Y 必须是整数"},
        {{"-55", "16", "-3", "10"}, "宽和高必须大于 0"},
        {{"-61", "16", "20", "10"}, "选区超出桌面范围，请调整坐标或尺寸"},
        {{"-60", "10", "101", "40"}, "选区超出桌面范围，请调整坐标或尺寸"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zh);
        Popup popup;
        popup.type(c.texts);
        popup.input->apply();
        ASSERT_TRUE(popup.input->error().has_value());
        EXPECT_EQ(popup.input->error()->zh, c.zh);
        EXPECT_FALSE(popup.input->done());
        EXPECT_EQ(popup.input->texts(), c.texts);  // what was typed stays
        EXPECT_EQ(capture_view::selection_rect(popup.view), (PixelRect{5, 6, 20, 10}));
        EXPECT_EQ(popup.view.popup.kind(), toolbar::PopupKind::SelectionSize);
    }
}

TEST(SelectionSizePopup, OnlyPlainEnterAndEscapeAct) {
    Popup popup;
    // A valid rectangle unlike the current one, so an unchanged selection shows that nothing was
    // applied.
    popup.type({"-60", "10", "30", "30"});
    ui::Modifiers control;
    control.control = true;
    // Enter with a modifier or from key repeat is consumed without acting, while an ordinary
    // letter is reported as not handled.
    EXPECT_TRUE(popup.input->key_down(key("enter", control)));
    EXPECT_TRUE(popup.input->key_down(key("enter", {}, true)));
    EXPECT_FALSE(popup.input->key_down(key("a")));
    EXPECT_FALSE(popup.input->done());
    EXPECT_EQ(capture_view::selection_rect(popup.view), (PixelRect{5, 6, 20, 10}));
    EXPECT_TRUE(popup.input->key_down(key("escape")));
    EXPECT_TRUE(popup.input->done());
    EXPECT_EQ(popup.view.popup.kind(), toolbar::PopupKind::None);
    popup.input->apply();  // after a cancel nothing applies
    EXPECT_EQ(capture_view::selection_rect(popup.view), (PixelRect{5, 6, 20, 10}));
}

TEST(SelectionSizePopup, EditingAFieldClearsTheErrorLine) {
    Popup popup;
    popup.type({"-55", "16", "12px", "10"});
    popup.input->apply();
    ASSERT_TRUE(popup.input->error().has_value());
    // Counted from here, so that only the redraw caused by the edit is measured.
    const int redraws = popup.redraws;
    popup.input->set_text(2, "12");
    EXPECT_EQ(popup.input->error(), std::nullopt);
    EXPECT_EQ(popup.redraws, redraws + 1);
    EXPECT_FALSE(popup.input->done());
    EXPECT_EQ(capture_view::selection_rect(popup.view), (PixelRect{5, 6, 20, 10}));
}

TEST(SelectionSizePopup, AStalePopupIsRefused) {
    Popup popup;
    // The same source and cursor overlay are put back, so it is the replacement itself, not a
    // difference in pixels, that makes the popup stale.
    popup.view.frozen.replace_image(popup.view.frozen.source(), popup.view.frozen.cursor_overlay());  // the frozen screen was refreshed
    popup.input->apply();
    ASSERT_TRUE(popup.input->error().has_value());
    EXPECT_EQ(popup.input->error()->en, "Capture changed; reopen the size input");
    EXPECT_FALSE(popup.input->done());
}

}  // namespace
}  // namespace brivanta::capture_window
