#include <gtest/gtest.h>

#include <string>

#include "capture_view/recognition/ocr_layer_commands.hpp"
#include "capture_view/recognition/ocr_panel_actions.hpp"
#include "capture_view/recognition/ocr_result_layer.hpp"
#include "view_fixture.hpp"

// The capture window's text layer over a hand-made result: the area starts at (10, 5) of the
// canvas, so every pointer position below is the layer position plus (10, 5). Line 0 "ab cd" has
// its box at x 0..50 (10 px a grapheme), line 1 "xy" at x 0..20, one line below.
namespace brivanta::capture_view {
namespace {

using testing::RecordingHost;

ocr::OcrResult two_lines() {
    ocr::OcrResult result;
    result.text = "ab cd\nxy";
    ocr::OcrLine first;
    first.text = "ab cd";
    first.box = ocr::OcrBox{0, 2, 50, 10};
    ocr::OcrLine second;
    second.text = "xy";
    second.box = ocr::OcrBox{0, 20, 20, 10};
    result.lines = {first, second};
    return result;
}

class OcrResultLayer : public ::testing::Test {
protected:
    void SetUp() override {
        install_capture_ocr_result(view_, two_lines(), false);
        ASSERT_TRUE(view_.recognised.ocr());
    }
    PointerEvent at(std::int32_t x, std::int32_t y, int clicks = 1) {
        return {{x + 10, y + 5}, ui::MouseButton::left, clicks, {}};
    }
    std::optional<std::string> selected() const {
        const auto text = selected_layer_text(*view_.recognised.ocr());
        return text ? std::optional<std::string>(*text) : std::nullopt;
    }
    // A view is built in place: one with a running recognition may not be replaced.
    CaptureView view_ = testing::pattern_view(PixelRect{10, 5, 60, 30});
    RecordingHost host_;
};

TEST_F(OcrResultLayer, ADragFromTheFirstLineToTheSecondSelectsAcrossTheBreakAndCtrlCCopiesIt) {
    ASSERT_TRUE(layer_pointer_down(view_, at(11, 7)));  // after "a"
    EXPECT_TRUE(ocr_layer_dragging(view_));
    EXPECT_TRUE(layer_pointer_move(view_, {10 + 14, 5 + 25}));
    EXPECT_TRUE(layer_pointer_up(view_, at(14, 25)));  // before "y"
    EXPECT_FALSE(ocr_layer_dragging(view_));
    EXPECT_EQ(selected(), "b cd\nx");
    ASSERT_TRUE(handle_ocr_layer_key(view_, {"c", "", {.control = true}, false}, host_));
    EXPECT_EQ(host_.copied_text, "b cd\nx");
    EXPECT_EQ(view_.output.status_message(), "已复制选中文字，可继续标记图片");
}

TEST_F(OcrResultLayer, ClickCountsPickAPositionAWordOrTheLine) {
    struct Case {
        int clicks;
        std::int32_t x;
        std::optional<std::string> want;
    } cases[] = {{1, 31, std::nullopt}, {2, 31, "cd"}, {2, 24, " "}, {3, 31, "ab cd"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clicks);
        ASSERT_TRUE(layer_pointer_down(view_, at(c.x, 7, c.clicks)));
        EXPECT_TRUE(layer_pointer_up(view_, at(c.x, 7, c.clicks)));
        EXPECT_EQ(selected(), c.want);
    }
}

TEST_F(OcrResultLayer, APressOutsideTheAreaIsTheCaptures) {
    EXPECT_FALSE(layer_pointer_down(view_, {{2, 2}, ui::MouseButton::left, 1, {}}));
    // Another area: the result no longer belongs to what is shown and closes.
    set_selection(view_, PixelRect{12, 5, 60, 30});
    EXPECT_FALSE(layer_pointer_down(view_, at(11, 7)));
    EXPECT_FALSE(view_.recognised.ocr());
}

TEST_F(OcrResultLayer, ARowClickSelectsItsLinesAndASecondClickTakesThemBack) {
    auto& state = *view_.recognised.ocr();
    EXPECT_TRUE(select_ocr_panel_rows(state, {1, 2}, false));
    EXPECT_EQ(selected(), "xy");
    EXPECT_TRUE(select_ocr_panel_rows(state, {0, 1}, true));  // Shift grows it to both lines
    EXPECT_EQ(selected(), "ab cd\nxy");
    EXPECT_TRUE(select_ocr_panel_rows(state, {0, 2}, false));
    EXPECT_EQ(selected(), std::nullopt);
}

TEST_F(OcrResultLayer, CopyModesAndTheirNothingToCopyTexts) {
    struct Case {
        std::uint8_t mode;
        std::string status;
    } cases[] = {{2, "请先在原图上选中文字"}, {3, "请先在原图上选中文字"}, {0, "已复制全文，可继续标记图片"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int{c.mode});
        host_.copied_text.reset();
        run_ocr_layer_command(view_, c.mode, host_);
        EXPECT_EQ(view_.output.status_message(), c.status);
    }
    EXPECT_EQ(host_.copied_text, "ab cd\nxy");
}

TEST_F(OcrResultLayer, ShiftAndControlWithTheArrowsMoveTheSelectionsMovingEnd) {
    ASSERT_TRUE(layer_pointer_down(view_, at(1, 7)));  // the caret before "a"
    ASSERT_TRUE(layer_pointer_up(view_, at(1, 7)));
    struct Step {
        const char* key;
        ui::Modifiers modifiers;
        std::optional<std::string> want;
    } steps[] = {
        {"right", {.shift = true}, "a"},
        {"right", {.control = true, .shift = true}, "ab"},
        {"right", {.control = true, .shift = true}, "ab cd"},
        {"down", {.shift = true}, "ab cd\nxy"},
        {"home", {}, std::nullopt},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.key);
        EXPECT_TRUE(handle_ocr_layer_key(view_, {step.key, "", step.modifiers, false}, host_));
        EXPECT_EQ(selected(), step.want);
    }
    // A plain arrow is no navigation key of the layer.
    EXPECT_FALSE(handle_ocr_layer_key(view_, {"left", "", {}, false}, host_));
}

TEST_F(OcrResultLayer, EscapeClearsTheSelectionThenClosesTheResult) {
    ASSERT_TRUE(handle_ocr_layer_key(view_, {"a", "", {.control = true}, false}, host_));
    EXPECT_EQ(selected(), "ab cd\nxy");
    ASSERT_TRUE(handle_ocr_layer_key(view_, {"escape", "", {}, false}, host_));
    EXPECT_EQ(selected(), std::nullopt);
    EXPECT_TRUE(view_.recognised.ocr());
    ASSERT_TRUE(handle_ocr_layer_key(view_, {"escape", "", {}, false}, host_));
    EXPECT_FALSE(view_.recognised.ocr());
}

}  // namespace
}  // namespace brivanta::capture_view
