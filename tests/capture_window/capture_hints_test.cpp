#include "capture_window/capture_hints.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "annotation/editor/operations.hpp"
#include "capture_view/capture_help_context.hpp"
#include "capture_view/editor_setup.hpp"
#include "capture_view/view_fixture.hpp"
#include "settings/ui_language.hpp"
#include "support/language_scope.hpp"

// Which corner overlays the capture window shows for the view's state, and the help's screen.
namespace brivanta::capture_window {
namespace {

using annotation::Tool;

std::vector<std::string> texts(const ui::Element& root) {
    std::vector<std::string> found;
    std::function<void(const ui::Element&)> collect = [&](const ui::Element& e) {
        if (!e.text.empty()) found.push_back(e.text);
        for (const auto& child : e.children) collect(child);
    };
    collect(root);
    return found;
}

bool holds(const std::vector<std::string>& all, const std::string& text) {
    return std::find(all.begin(), all.end(), text) != all.end();
}

// The fixture's view on a screen large enough for the card, the pointer away from its corners.
capture_view::CaptureView view_on_large_screen() {
    auto view = capture_view::testing::pattern_view();
    capture_view::testing::replace_screens(view, {{0, 0, 1920, 1080}});
    view.frozen.choose_screen(0);
    view.pointer.move_to({960, 540});
    view.switches.set_key_hints_setting(true);
    return view;
}

// Before an area the card shows, and gives way to the chip while a status text or an awaited
// click is shown; the chip carries the status line, or the polyline's hint over an area.
TEST(CaptureHints, TheCardGivesWayToTheChip) {
    const brivanta::testing::LanguageScope english{settings::UiLanguage::english};
    auto view = view_on_large_screen();
    ASSERT_TRUE(capture_view::shortcut_hints_visible(view.switches.key_hints_setting()));
    EXPECT_TRUE(capture_hint_card(view));
    EXPECT_FALSE(capture_status_chip(view));

    view.output.set_status_message("Copied");
    EXPECT_FALSE(capture_hint_card(view));
    const auto chip = capture_status_chip(view);
    ASSERT_TRUE(chip);
    EXPECT_TRUE(holds(texts(*chip), "Copied"));

    view.output.clear_status();
    capture_view::set_selection(view, image::PixelRect{10, 5, 80, 30});
    EXPECT_FALSE(capture_hint_card(view));
    EXPECT_FALSE(capture_status_chip(view));
    view.editing.apply(annotation::editor_set_tool, Tool::Polyline);
    auto line = annotation::new_annotation_object(Tool::Polyline, {20, 10}, annotation::tool_default_style(Tool::Polyline));
    annotation::annotation_push_point(line, {40, 20});
    capture_view::testing::hold_gesture(view.editing, annotation::PolylineGesture{line});
    const auto hint = capture_status_chip(view);
    ASSERT_TRUE(hint);
    EXPECT_TRUE(holds(texts(*hint), "Click to add polyline points · Shift constrains angle · Enter / right-click finishes"));
}

// The card names the quick action the capture was started for on its last line.
TEST(CaptureHints, TheCardNamesTheQuickAction) {
    const brivanta::testing::LanguageScope english{settings::UiLanguage::english};
    auto view = view_on_large_screen();
    settings::QuickActionRecipe recipe;
    recipe.steps = {1, 0, 0};
    view.quick.set_recipe(recipe);
    const auto card = capture_hint_card(view);
    ASSERT_TRUE(card);
    EXPECT_TRUE(holds(texts(*card), settings::format_quick_action_summary(recipe)));
}

// The help goes to the screen under the selection's centre, else under the pointer.
TEST(CaptureHints, TheHelpsScreenIsUnderTheSelectionOrThePointer) {
    auto view = capture_view::testing::pattern_view();  // screens 60 × 40 at 0 and 40 × 40 at 60
    view.frozen.choose_screen(0);
    view.pointer.move_to({70, 10});
    EXPECT_EQ(capture_help_monitor(view), (ui::Bounds{{60, 0}, {40, 40}}));
    capture_view::set_selection(view, image::PixelRect{0, 0, 50, 30});  // centre (25, 15)
    EXPECT_EQ(capture_help_monitor(view), (ui::Bounds{{0, 0}, {60, 40}}));
    view.session.set_scale_factor(2);
    EXPECT_EQ(capture_help_monitor(view), (ui::Bounds{{0, 0}, {30, 20}}));
}

}  // namespace
}  // namespace brivanta::capture_window
