/*
 * Draws the finish popup in a window from a fake host and clicks it with synthetic mouse events,
 * then checks which calls reach the host. The host's element point map links the two halves:
 * drawing fills it with a position per element id, and a click looks its target up there. The fake
 * records requests without acting on them, so the test changes the host's fields by hand and draws
 * a new frame before it looks again.
 */
#include <gtest/gtest.h>

#include "../ui/display_fixture.hpp"
#include "fake_text_field.hpp"
#include "save_panel/selection_finish_view.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::save_panel {
namespace {

// A capture view reduced to what the rail reads, recording what the rail asks of it.
class FakeRailHost : public FinishRailHost {
public:
    SelectionFinishStyle finish_style() const override { return style; }
    // Refuses each change and hands back the present style, so no parameter control can alter what
    // the popup is drawn from.
    ParameterAnswer set_finish_parameter(FinishParameterKind, float, const SelectionFinishStyle&) override {
        return {Answer::refused, style};
    }
    void focus_host(ui::Window&) override {}
    SelectionLookTable finish_looks() const override { return selection_finish::list_selection_finish_presets(); }
    std::uint8_t finish_preset() const override { return preset; }
    bool single_style() const override { return false; }
    bool finish_editable() const override { return editable; }
    bool light_theme() const override { return true; }
    SelectionFinishStyle effective_finish_style() const override { return style; }
    SharedElementPoints element_points() const override { return points; }
    TextFieldFactory text_fields() const override { return fields.factory(); }
    // Records the request but leaves preset as it is; the test assigns preset itself to show the
    // next look.
    void select_finish_preset(std::uint8_t p) override { selected.push_back(p); }
    void set_finish_hover_preset(std::uint8_t, bool) override {}
    void step_finish_preset_by_wheel(const ui::ScrollWheelEvent&) override {}
    void reset_finish_preset() override { ++resets; }
    void set_finish_border_side(bool) override {}
    void set_finish_color(int part, std::uint32_t argb) override { colours.emplace_back(part, argb); }
    void open_finish_color_dialog(int, std::uint32_t, ui::Window&) override {}
    void close_finish_popup(ui::Window&) override { ++closes; }

    SelectionFinishStyle style;
    std::uint8_t preset = 0;
    bool editable = true;
    SharedElementPoints points = std::make_shared<ElementPoints>();
    testing::FakeFieldFactory fields;
    std::vector<std::uint8_t> selected;
    std::vector<std::pair<int, std::uint32_t>> colours;
    int resets = 0;
    int closes = 0;
};

class FinishRailDisplayTest : public ui::testing::UiDisplayTest {
protected:
    void SetUp() override {
        UiDisplayTest::SetUp();
        settings::resolve_ui_language(settings::UiLanguage::english);
    }
    // The lambda reads host_ when it runs, so changes to the host's fields show up in the next
    // drawn frame without opening a second window.
    ui::Window& show() {
        return open({0, 0, 296, 600}, [this](ui::Window& window) {
            return render_selection_finish_popup(host_, 200, 100, window);
        });
    }
    void click(ui::Window& window, const std::string& id) {
        // A missing id ends this helper with a failure before at() could throw. The calling test
        // still goes on to its next line.
        ASSERT_TRUE(host_->points->contains(id)) << id;
        const auto at = host_->points->at(id);
        // Press and release share one position, so together they count as a click on one element
        // and not as a drag.
        window.post_input(ui::MouseDownEvent{ui::MouseButton::left, at, {}, 1}, 7);
        window.post_input(ui::MouseUpEvent{ui::MouseButton::left, at, {}, 1}, 7);
        spin(60);
    }

    std::shared_ptr<FakeRailHost> host_ = std::make_shared<FakeRailHost>();
};

TEST_F(FinishRailDisplayTest, RawShowsOnlyItsNoteAndCardItsRows) {
    auto& window = show();
    EXPECT_TRUE(host_->points->contains("finish-look-window"));
    EXPECT_FALSE(host_->points->contains("finish-reset"));
    EXPECT_FALSE(host_->points->contains("finish-radius"));
    click(window, "finish-look-card");
    EXPECT_EQ(host_->selected, std::vector<std::uint8_t>{2});

    host_->preset = 2;
    host_->style = selection_finish::get_selection_finish_preset(selection_finish::SelectionFinishPreset::Card);
    host_->style.shadow_color = 0x80000000;
    // Emptied so that the checks below accept points from the coming frame and not leftovers of
    // the Raw popup.
    host_->points->clear();
    draw_frame(window);
    for (const char* id : {"finish-reset", "finish-radius", "finish-blur-value", "finish-opacity-slider",
                           "finish-shadow-custom", "finish-popup", "finish-popup-scroll-top"}) {
        EXPECT_TRUE(host_->points->contains(id)) << id;
    }
    EXPECT_FALSE(host_->points->contains("finish-border-inside"));
    click(window, "finish-shadow-red");
    // Part 0 is the shadow. The red swatch arrives with alpha 0xFF, not with the 0x80 of the
    // colour it replaces.
    EXPECT_EQ(host_->colours, (std::vector<std::pair<int, std::uint32_t>>{{0, 0xFFFF5368}}));
    click(window, "finish-close");
    EXPECT_EQ(host_->closes, 1);

    // The point map is not cleared this time, so both clicks have a place to land and the editable
    // flag is what must stop them.
    host_->editable = false;
    draw_frame(window);
    click(window, "finish-reset");
    click(window, "finish-look-raw");
    EXPECT_EQ(host_->resets, 0);
    // The single entry is the Card click made at the start, while the host was still editable.
    EXPECT_EQ(host_->selected.size(), 1u);
}

}  // namespace
}  // namespace brivanta::save_panel
