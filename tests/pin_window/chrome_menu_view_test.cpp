#include <gtest/gtest.h>

#include "pin_window/chrome/pin_menu_view.hpp"
#include "ui/layout.hpp"

namespace brivanta::pin_window {
namespace {

// Text of 7 px a byte and 16 px high; nothing scrolls by the window's own state.
class FixedTextHost final : public ui::LayoutHost {
public:
    ui::Size measure_text(const ui::Element& e, std::optional<float>) override {
        return {7.0f * static_cast<float>(e.text.size()), 16.0f};
    }
    float scroll_offset(const ui::ElementId&) override { return 0; }
};

struct QuietHost : PinMenuHost {
    PinMenuContext query_context() override { return {}; }
    void run_action_later(PinAction) override {}
    void notify_pin_view() override {}
    void redraw_menu() override {}
    void start_hover_timer(std::uint64_t, PinMenuPage) override {}
    void refresh_region(std::uint64_t, std::uint64_t, PinMenuPage) override {}
    void hide_window_later(std::uint64_t) override {}
};

const ui::Element* find(const ui::Element& root, const std::string& id) {
    if (root.id == id) return &root;
    for (const ui::Element& child : root.children) {
        if (const ui::Element* found = find(child, id)) return found;
    }
    return nullptr;
}

TEST(PinMenuView, RowsSitWhereTheLayoutPlacesThePanels) {
    QuietHost host;
    PinMenu menu(host);
    // Near the bottom so that the root panel sits below the window top.
    const PinMenuLayout layout = compute_pin_menu_layout(300, 1000, {0, 0, 1920, 1040}, 1.0f);
    menu.reopen({}, layout);
    menu.open_page(PinMenuPage::display);
    ui::Element root = render_pin_menu(menu, true);
    FixedTextHost text;
    ui::compute_layout(root, {static_cast<float>(layout.window_width), static_cast<float>(layout.window_height)}, text);

    const ui::Element* panel = find(root, "pin-menu-panel-0");
    ASSERT_NE(panel, nullptr);
    EXPECT_FLOAT_EQ(panel->bounds.origin.y, layout.root_y);
    EXPECT_FLOAT_EQ(panel->bounds.size.height, layout.root_height);
    // First row 4 below the panel's top (1 border + 3 padding); the display group row after six
    // rows and one separator.
    const ui::Element* copy = find(root, "pin-menu-item-1");
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(copy->bounds.origin.y, layout.root_y + 4);
    EXPECT_FLOAT_EQ(copy->bounds.size.height, 26.0f);
    const ui::Element* display_group = find(root, "pin-menu-group-2");
    ASSERT_NE(display_group, nullptr);
    EXPECT_FLOAT_EQ(display_group->bounds.origin.y, layout.root_y + 4 + 7 * 26 + 9);

    // The open submenu's first row is level with its group row (unless pushed up at the bottom).
    const ui::Element* submenu = find(root, "pin-menu-panel-2");
    ASSERT_NE(submenu, nullptr);
    const core::RectF expected = pin_menu_submenu_rect(layout, PinMenuPage::display, 0);
    EXPECT_FLOAT_EQ(submenu->bounds.origin.x, expected.x);
    EXPECT_FLOAT_EQ(submenu->bounds.origin.y, expected.y);
    const ui::Element* topmost = find(root, "pin-menu-item-200");
    ASSERT_NE(topmost, nullptr);
    EXPECT_FLOAT_EQ(topmost->bounds.origin.y, expected.y + 4);
    EXPECT_EQ(display_group->style.background, pin_menu_palette(true).focus) << "the open page's group row";

    // Check marks: the 100 % opacity row is checked by default, the anchor top-left too.
    const ui::Element* opaque = find(root, "pin-menu-item-214");
    ASSERT_NE(opaque, nullptr);
    ASSERT_FALSE(opaque->children.empty());
    ASSERT_FALSE(opaque->children[0].children.empty());
    EXPECT_EQ(opaque->children[0].children[0].text, "✓");
}

TEST(PinMenuView, DisabledRowsAreDimmedWithoutHover) {
    QuietHost host;
    PinMenu menu(host);
    menu.reopen({}, compute_pin_menu_layout(300, 200, {0, 0, 1920, 1040}, 1.0f));
    menu.open_page(PinMenuPage::recognize);
    const ui::Element root = render_pin_menu(menu, false);
    const ui::Element* table = find(root, "pin-menu-item-304");
    ASSERT_NE(table, nullptr);
    EXPECT_FLOAT_EQ(table->style.opacity, 0.45f);
    EXPECT_FALSE(table->hover_background.has_value());
    const ui::Element* scan = find(root, "pin-menu-item-305");
    ASSERT_NE(scan, nullptr);
    EXPECT_EQ(scan->hover_background, pin_menu_palette(false).hover);
    EXPECT_EQ(root.style.background, ui::rgb(0x1D222A));
}

}  // namespace
}  // namespace brivanta::pin_window
