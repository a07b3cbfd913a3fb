/*
 * Draws the inline finish control in a real test window, with a fake host and fake text fields,
 * and drives it by typing, mouse and keys. Each frame builds the control from the host's current
 * style. An edit goes to the host together with the style it was based on, and the answer says
 * whether it was applied, refused or stale. The tests then look at the host's style, the text in
 * the field and the recorded positions of the parts.
 */
#include <gtest/gtest.h>

#include "../ui/display_fixture.hpp"
#include "fake_text_field.hpp"
#include "save_panel/finish_parameter_control.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::save_panel {
namespace {

using Kind = FinishParameterKind;

// A capture view reduced to its finish style: every value in range is stored.
class FakeHost : public FinishControlHost {
public:
    explicit FakeHost(SelectionFinishStyle style) : style_(style) {}
    SelectionFinishStyle finish_style() const override { return style_; }
    ParameterAnswer set_finish_parameter(Kind kind, float value, const SelectionFinishStyle& expected) override {
        // The caller passes the style its edit was based on. If that no longer matches, nothing is
        // stored and the current style goes back with the answer, so an outdated control can't
        // overwrite a newer value.
        if (!(expected == style_)) return {Answer::stale, style_};
        if (value < 0 || value > finish_kind_info(kind).maximum) return {Answer::refused, style_};
        if (kind == Kind::CornerRadius) style_.corner_radius = value;
        // Opacity is edited as a percentage but kept as a fraction, so 50 is stored as 0.5.
        if (kind == Kind::ShadowOpacity) style_.shadow_opacity = value / 100;
        // Counts accepted edits only, since stale and refused ones return earlier. A test can thus
        // tell that no edit got through.
        ++stores;
        return {Answer::applied, style_};
    }
    void focus_host(ui::Window&) override { ++focus_returns; }

    SelectionFinishStyle style_;
    int stores = 0;
    int focus_returns = 0;
};

class FinishControlDisplayTest : public ui::testing::UiDisplayTest {
protected:
    void SetUp() override {
        UiDisplayTest::SetUp();
        settings::resolve_ui_language(settings::UiLanguage::english);
    }
    // Takes the style from the host at the moment of the call, so a control built from these props
    // starts out in step with its host.
    InlineControlProps props(const std::shared_ptr<FakeHost>& host, Kind kind) const {
        InlineControlProps p;
        p.host = host;
        p.points = points_;
        p.palette = panel_palette(true);
        p.style = host->style_;
        p.kind = kind;
        return p;
    }
    // The callback runs for each frame, not once, so a test can swap the host or change the style
    // between frames. The callbacks refer to local variables of the test, which must outlive the
    // frames drawn.
    ui::Window& show(std::function<InlineControlProps()> make) {
        return open({0, 0, 300, 120}, [this, make](ui::Window& window) {
            return ui::div().w(ui::Length::px(280)).child(inline_control_element(make(), fields_.factory(), window));
        });
    }

    // Shared with the control, which records here where its parts were drawn; the tests read
    // positions by name after a frame.
    SharedElementPoints points_ = std::make_shared<ElementPoints>();
    testing::FakeFieldFactory fields_;
};

TEST_F(FinishControlDisplayTest, TypedValuesApplyAtOnceAndEnterReformats) {
    SelectionFinishStyle style;
    style.corner = 1;
    auto host = std::make_shared<FakeHost>(style);
    auto& window = show([&] { return props(host, Kind::CornerRadius); });
    auto& field = *fields_.made->back();
    EXPECT_EQ(field.text(), "12");
    window.focus(field.focus_handle());
    // The value 7 is stored at once, but the text stays "007" so that typing isn't rewritten under
    // the user's hands. Enter then puts it into the short form.
    field.type("007");
    EXPECT_EQ(host->style_.corner_radius, 7);
    EXPECT_EQ(field.text(), "007");
    field.press_enter();
    EXPECT_EQ(field.text(), "7");
    // 70 is above the radius limit of 60, so the host keeps 7.
    field.type("70");
    EXPECT_EQ(host->style_.corner_radius, 7);
    draw_frame(window);
    EXPECT_TRUE(points_->contains("finish-radius-value"));
    EXPECT_TRUE(points_->contains("finish-radius-start"));
    EXPECT_EQ(points_->at("finish-radius-start").x, 8);
    // Works out to 178. The slider bar is inset by 8 at both ends, so the track runs from 8 to
    // 178.
    EXPECT_EQ(points_->at("finish-radius-end").x, 280 - 64 - 18 - 12 - 8);
}

TEST_F(FinishControlDisplayTest, AnOpacityControlWithoutShadowIsDisabledAndANewHostReplacesTheControl) {
    SelectionFinishStyle style;
    // With the shadow off, its opacity has no effect, so the control is disabled but still shows
    // its value.
    style.shadow = 0;
    auto first = std::make_shared<FakeHost>(style);
    style.shadow = 1;
    auto second = std::make_shared<FakeHost>(style);
    auto current = first;
    auto& window = show([&] { return props(current, Kind::ShadowOpacity); });
    ASSERT_EQ(fields_.made->size(), 1u);
    EXPECT_EQ(fields_.made->back()->text(), "36");
    EXPECT_FALSE(fields_.made->back()->enabled_);
    window.focus(fields_.made->back()->focus_handle());
    // The fake field sends "changed" even while disabled, so the control itself has to ignore the
    // edit.
    fields_.made->back()->type("50");
    EXPECT_EQ(first->stores, 0);

    // The existing field reports to a control tied to the first host. A new host therefore needs a
    // new control with a second field, enabled this time because its style has a shadow.
    current = second;
    draw_frame(window);
    ASSERT_EQ(fields_.made->size(), 2u);
    EXPECT_TRUE(fields_.made->back()->enabled_);
    EXPECT_EQ(fields_.made->back()->text(), "36");
}

// A press on the slider gives the control the keyboard: the arrows and End change the value,
// a typed value that Escape abandons comes back as the value, and Escape hands the keys back.
TEST_F(FinishControlDisplayTest, TheFocusedControlTakesArrowsEndAndEscape) {
    SelectionFinishStyle style;
    style.corner = 1;
    // Starts above 0, so the press at the start of the track makes a visible change.
    style.corner_radius = 3;
    auto host = std::make_shared<FakeHost>(style);
    auto& window = show([&] { return props(host, Kind::CornerRadius); });
    draw_frame(window);
    const ui::Point start{points_->at("finish-radius-start").x, points_->at("finish-radius-start").y};
    window.dispatch_input(ui::MouseDownEvent{ui::MouseButton::left, start, {}, 1});
    window.dispatch_input(ui::MouseUpEvent{ui::MouseButton::left, start, {}, 1});
    ASSERT_EQ(host->style_.corner_radius, 0);
    // Draws after each key, so the next key meets a control built from the host's current style.
    const auto key = [&](const char* name, ui::Modifiers modifiers = {}) {
        window.dispatch_input(ui::KeyDownEvent{name, "", modifiers, false});
        draw_frame(window);
    };
    // Shift makes the step 5, so 0 becomes 5, and the plain arrow then takes 1 away. End jumps to
    // 60, where another step up has no effect.
    key("right", {.shift = true});
    EXPECT_EQ(host->style_.corner_radius, 5);
    key("left");
    EXPECT_EQ(host->style_.corner_radius, 4);
    key("end");
    EXPECT_EQ(host->style_.corner_radius, 60);
    key("up");
    EXPECT_EQ(host->style_.corner_radius, 60);
    // With Control held, Home isn't a value key, so the value stays at 60 and doesn't drop to 0.
    key("home", {.control = true});
    EXPECT_EQ(host->style_.corner_radius, 60);
    EXPECT_EQ(fields_.made->back()->text(), "60");
    key("escape");
    EXPECT_EQ(host->focus_returns, 1);
}

}  // namespace
}  // namespace brivanta::save_panel
