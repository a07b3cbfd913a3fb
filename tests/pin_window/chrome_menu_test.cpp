/*
 * Checks the pin's context menu from its data up to its behaviour. Rows are built from a page, a
 * snapshot of the pin and a context, and are compared by label, check mark, shortcut and
 * availability. The menu itself is driven with keys, clicks, pointer moves and wheel steps against
 * a recording host, so actions, timers and hides that would happen later are played back by hand.
 * The rest checks plain geometry: window placement, submenu panels, the window region and the aim
 * rule. Row numbers count separators, item indexes do not, and many expected numbers depend on
 * that difference.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pin_window/chrome/pin_menu.hpp"
#include "pin_window/chrome/pin_menu_layout.hpp"
#include "pin_window/chrome/pin_menu_rows.hpp"

namespace brivanta::pin_window {
namespace {

using namespace std::chrono_literals;

std::vector<std::string> labels(const std::vector<PinMenuRow>& rows) {
    std::vector<std::string> out;
    for (const PinMenuRow& row : rows) {
        if (row.is_item()) out.push_back(row.item.label);
        if (row.is_group()) out.push_back("<" + pin_menu_group_label(row.group) + ">");
        if (row.kind == PinMenuRow::Kind::separator) out.push_back("|");
    }
    return out;
}

// Returns the first match as a pointer into the caller's vector, so the vector must outlive it;
// item_of copies the item for that reason. Groups and separators are not searched, and no match
// gives null.
const PinMenuRow* find_row(const std::vector<PinMenuRow>& rows, const std::string& label) {
    for (const PinMenuRow& row : rows) {
        if (row.is_item() && row.item.label == label) return &row;
    }
    return nullptr;
}

// The item of one page with that label (a copy, so that the built rows may go).
PinMenuItem item_of(PinMenuPage page, const PinMenuState& snapshot, const PinMenuContext& context,
                    const std::string& label) {
    const std::vector<PinMenuRow> rows = build_pin_menu_rows(page, snapshot, context);
    const PinMenuRow* row = find_row(rows, label);
    if (row) return row->item;
    // An unknown label yields a default item instead of a null dereference, with a label that says
    // what was looked for.
    PinMenuItem missing;
    missing.label = "<missing " + label + ">";
    return missing;
}

TEST(PinMenuRows, RootListIsFixedAndSubmenusCarryTheRest) {
    const std::vector<std::string> root = labels(build_pin_menu_rows(PinMenuPage::root, {}, {}));
    const std::vector<std::string> expected{
        "复制图像 / 所选文字", "图像另存为…", "快速保存", "编辑 / 标注副本", "裁剪副本", "再贴一张", "|",
        "<图像>", "<显示>", "<识别>", "|",
        "缩略收纳 / 展开", "显示操作栏", "显示标注（仅预览）", "设置标题…", "管理贴图…", "|",
        "隐藏贴图（从托盘恢复）", "关闭贴图（可恢复）"};
    EXPECT_EQ(root, expected);

    const std::vector<PinMenuRow> recognize = build_pin_menu_rows(PinMenuPage::recognize, {}, {});
    EXPECT_NE(find_row(recognize, "段落复制"), nullptr);
    EXPECT_NE(find_row(recognize, "拾取图像颜色"), nullptr);

    // Separators: image before 4 and 8, display before 4, 11, 14, recognize before 2, 7, 12.
    const auto separator_positions = [](PinMenuPage page) {
        std::vector<std::size_t> at;
        const std::vector<PinMenuRow> rows = build_pin_menu_rows(page, {}, {});
        for (std::size_t k = 0; k < rows.size(); ++k) {
            // Records the item index of the row after the separator, not the separator's row
            // number. Reading rows[k + 1] needs a page that never ends in a separator.
            if (rows[k].kind == PinMenuRow::Kind::separator) at.push_back(rows[k + 1].item_index);
        }
        return at;
    };
    EXPECT_EQ(separator_positions(PinMenuPage::image), (std::vector<std::size_t>{4, 8}));
    EXPECT_EQ(separator_positions(PinMenuPage::display), (std::vector<std::size_t>{4, 11, 14}));
    EXPECT_EQ(separator_positions(PinMenuPage::recognize), (std::vector<std::size_t>{2, 7, 12}));
    const std::vector<PinMenuRow> image = build_pin_menu_rows(PinMenuPage::image, {}, {});
    // The label holds the minus sign U+2212, not a hyphen. The escape takes exactly four hex
    // digits, so the 10 after it is plain text.
    EXPECT_EQ(item_of(PinMenuPage::image, {}, {}, "亮度 \u221210%").action,
              PinAction::with_delta(PinCode::Brightness, -10));
}

TEST(PinMenuRows, CheckMarksFollowTheSnapshot) {
    struct Case {
        const char* name;
        PinMenuState snapshot;
        std::vector<std::string> checked;
    };
    // Topmost, shadow and the wheel anchor off, so each case names every mark it expects.
    PinMenuState plain;
    plain.always_on_top = false;
    plain.window_shadow = false;
    plain.wheel_anchor = settings::PinZoomAnchor::top_left;
    PinMenuState odd_opacity = plain;
    // Opacity is out of 255: 200 is 78.4 % and matches no preset row, while 191 is 74.9 % and
    // ticks the 75 % row.
    odd_opacity.opacity = 200;
    PinMenuState three_quarters = plain;
    three_quarters.opacity = 191;
    three_quarters.wheel_anchor = settings::PinZoomAnchor::center;
    three_quarters.locked = true;
    three_quarters.click_through = true;
    const Case cases[] = {
        {"opacity 200 is no preset", odd_opacity, {"滚轮中心：图片左上角"}},
        {"opacity 191 and centre anchor", three_quarters,
         {"锁定拖动、滚轮与编辑", "鼠标穿透（托盘恢复交互）", "滚轮中心：图片中心", "不透明度 75%"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> checked;
        // Marks are collected in page order and compared as a whole list, so an extra mark fails
        // as surely as a missing one.
        for (const PinMenuRow& row : build_pin_menu_rows(PinMenuPage::display, c.snapshot, {})) {
            if (row.is_item() && row.item.checked) checked.push_back(row.item.label);
        }
        EXPECT_EQ(checked, c.checked);
    }
    PinMenuState flipped;
    flipped.flipped_vertically = true;
    flipped.thumbnail = true;
    EXPECT_TRUE(item_of(PinMenuPage::image, flipped, {}, "垂直翻转").checked);
    EXPECT_FALSE(item_of(PinMenuPage::image, flipped, {}, "水平翻转").checked);
    // This mark follows the context, while the thumbnail mark below follows the snapshot and holds
    // with an empty context.
    const PinMenuContext shown{.annotations_shown = true};
    EXPECT_TRUE(item_of(PinMenuPage::root, flipped, shown, "显示标注（仅预览）").checked);
    EXPECT_TRUE(item_of(PinMenuPage::root, flipped, {}, "缩略收纳 / 展开").checked);
}

TEST(PinMenuRows, ShortcutsGiveWayToTheDrawingBar) {
    struct Case {
        const char* name;
        PinMenuContext context;
        bool locked;
        const char* rotate;      // image page, a digit
        const char* original;    // display page
        const char* preview;     // root page
        const char* selection;   // recognize page
        const char* title;
    };
    // The digit and Ctrl+0 disappear whenever annotating, locked or not, but H, E and F2 come back
    // once the pin is locked. An unreadable pin loses them even when locked. Middle click and
    // Ctrl+Z stay in all four cases.
    const Case cases[] = {
        {"plain pin", {}, false, "1", "Ctrl+0 / 中键", "H", "E", "F2"},
        {"annotating, unlocked", {.annotation_mode = true}, false, "", "中键", "", "", ""},
        {"annotating, locked", {.annotation_mode = true}, true, "", "中键", "H", "E", "F2"},
        {"pin view gone", {.readable = false}, true, "", "中键", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PinMenuState snapshot;
        snapshot.locked = c.locked;
        EXPECT_EQ(item_of(PinMenuPage::image, snapshot, c.context, "向右旋转 90°").shortcut,
                  c.rotate);
        EXPECT_EQ(item_of(PinMenuPage::image, snapshot, c.context, "撤销处理").shortcut,
                  "Ctrl+Z");
        EXPECT_EQ(item_of(PinMenuPage::display, snapshot, c.context, "原始尺寸 100%").shortcut,
                  c.original);
        const PinMenuItem preview = item_of(PinMenuPage::root, snapshot, c.context, "显示标注（仅预览）");
        EXPECT_EQ(preview.shortcut, c.preview);
        // Tests the first character, so an empty expected shortcut selects the longer tooltip,
        // which says to put the drawing bar away first.
        EXPECT_EQ(preview.tooltip, *c.preview ? "标注预览显隐 · H" : "标注预览显隐 · 收起绘制栏后按 H");
        EXPECT_EQ(item_of(PinMenuPage::recognize, snapshot, c.context, "开启 / 关闭文字选择").shortcut,
                  c.selection);
        EXPECT_EQ(item_of(PinMenuPage::root, snapshot, c.context, "设置标题…").shortcut,
                  c.title);
    }
}

// The menu's context is the pin's snapshot at each render: a pin with its annotation toolbar
// shown hides the digits (they choose tools then).
TEST(PinMenuRows, TheContextComesFromThePinsSnapshot) {
    PinMenuState snapshot;
    snapshot.annotation_mode = true;
    snapshot.annotations_shown = true;
    snapshot.lines_can_join = true;
    const PinMenuContext context = pin_menu_context(snapshot);
    EXPECT_TRUE(context.readable);
    EXPECT_TRUE(context.annotation_mode);
    EXPECT_TRUE(context.annotations_shown);
    EXPECT_TRUE(context.lines_can_join);
    // Not set in the snapshot, so it must stay false: the flags are carried over one by one, not
    // switched on together.
    EXPECT_FALSE(context.table_can_copy);
    EXPECT_EQ(item_of(PinMenuPage::image, snapshot, context, "向右旋转 90°").shortcut, "");
}

TEST(PinMenuRows, UnavailableRowsAreDimmedAndSkipped) {
    const PinMenuContext marks_only{.selection_can_mark = true};
    const std::vector<PinMenuRow> rows = build_pin_menu_rows(PinMenuPage::recognize, {}, marks_only);
    // The label itself changes with availability, so a search for the plain name would find
    // nothing here; with a table ready the suffix is gone.
    const PinMenuRow* table = find_row(rows, "复制表格（不可用）");
    ASSERT_NE(table, nullptr);
    EXPECT_FALSE(table->item.enabled);
    EXPECT_EQ(table->item.tooltip, "没有识别出完整表格，或仍在输入；仍可复制原文");
    EXPECT_TRUE(find_row(rows, "高亮")->item.enabled);
    EXPECT_FALSE(find_row(rows, "段落复制")->item.enabled);
    EXPECT_FALSE(find_row(rows, "清除文字选区")->item.enabled);
    const PinMenuContext table_ready{.table_can_copy = true};
    EXPECT_TRUE(item_of(PinMenuPage::recognize, {}, table_ready, "复制表格").enabled);
    const std::vector<bool> focusable = pin_menu_focusable_rows(rows);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        // The focus flags run parallel to the rows, separators included, so one index serves both.
        // On the root page group rows take focus too, as the key walk below relies on.
        EXPECT_EQ(focusable[k], rows[k].is_item() && rows[k].item.enabled) << k;
    }
}

// A stand-in pin view: records what the menu asks of it.
struct FakeHost : PinMenuHost {
    PinMenuContext context;
    std::vector<PinAction> actions;
    std::vector<std::pair<std::uint64_t, PinMenuPage>> timers;
    std::vector<std::uint64_t> hides;
    std::vector<PinMenuPage> regions;
    int notifications = 0;

    PinMenuContext query_context() override { return context; }
    // Stored, not run, so a case can check that the menu has closed and which action it handed
    // over.
    void run_action_later(PinAction action) override { actions.push_back(action); }
    void notify_pin_view() override { ++notifications; }
    void redraw_menu() override {}
    // No clock runs here. A case passes the stored generation and page to fire_hover_timer to play
    // the delay's end, even for a timer that was cancelled meanwhile.
    void start_hover_timer(std::uint64_t generation, PinMenuPage page) override { timers.emplace_back(generation, page); }
    void refresh_region(std::uint64_t, std::uint64_t, PinMenuPage page) override { regions.push_back(page); }
    void hide_window_later(std::uint64_t generation) override { hides.push_back(generation); }
};

struct OpenMenu : ::testing::Test {
    FakeHost host;
    // The menu is built from the host, so the host must be declared above it: members are
    // constructed in order and destroyed in reverse.
    PinMenu menu{host};
    PinMenuLayout layout = compute_pin_menu_layout(100, 100, {0, 0, 1920, 1040}, 1.0f);
    void SetUp() override {
        menu.reopen({}, layout);
        menu.refresh_context();
    }
    bool key(std::string_view name) { return menu.handle_key({name, false}); }
};

TEST_F(OpenMenu, KeysWalkFocusableRowsAndWrap) {
    EXPECT_TRUE(key("end"));
    EXPECT_EQ(menu.focus(), (PinMenuFocus{true, PinMenuPage::root, 18}));
    EXPECT_EQ(menu.rows(PinMenuPage::root)[18].item.label, "关闭贴图（可恢复）");
    EXPECT_TRUE(key("down"));
    EXPECT_EQ(menu.focus().row, 0u) << "down on the last row wraps to the first";
    EXPECT_TRUE(key("up"));
    EXPECT_EQ(menu.focus().row, 18u);
    EXPECT_FALSE(menu.handle_key({"down", true})) << "modified keys go on to the pin";

    // Walking onto a group row opens its page; "right" enters it at its first row.
    for (int k = 0; k < 7; ++k) key("down");  // 0-5, then past the separator to 7
    EXPECT_EQ(menu.focus().row, 7u);
    // The page is open, but focus is still on the group row in the root list; it moves into the
    // page only with "right".
    EXPECT_EQ(menu.open_page(), PinMenuPage::image);
    key("right");
    EXPECT_EQ(menu.focus(), (PinMenuFocus{true, PinMenuPage::image, 0}));
    key("left");
    EXPECT_EQ(menu.open_page(), PinMenuPage::root);
    EXPECT_EQ(menu.focus(), (PinMenuFocus{true, PinMenuPage::root, 7}));
}

TEST_F(OpenMenu, UnavailableCopyTableIsSkippedAndInert) {
    menu.activate_row(PinMenuPage::root, 9);  // the recognize group: focus on its first row
    EXPECT_EQ(menu.focus(), (PinMenuFocus{true, PinMenuPage::recognize, 0}));
    // Rows: 0 selection, 1 recognize, | , 3 copy all, 4 join lines (off), 5 copy table (off), 6 scan.
    key("down");
    key("down");
    EXPECT_EQ(menu.focus().row, 3u);
    key("down");
    EXPECT_EQ(menu.focus().row, 6u) << "join lines and copy table are skipped";
    // Mouse and keyboard reach a row by different calls, and both must leave a disabled row
    // without effect: the menu stays open and nothing is handed over.
    menu.click_row(PinMenuPage::recognize, 5);
    menu.activate_row(PinMenuPage::recognize, 5);
    EXPECT_TRUE(menu.shown());
    EXPECT_TRUE(host.actions.empty());
}

TEST_F(OpenMenu, ChoosingAnItemClosesAndHandsTheActionOver) {
    menu.activate_row(PinMenuPage::root, 8);  // display
    menu.click_row(PinMenuPage::display, 9);  // zoom 150 %: item 8, after the separator before item 4
    // The menu counts as closed at once, while the action and the hiding of the window are left to
    // the host for later.
    EXPECT_FALSE(menu.shown());
    ASSERT_EQ(host.actions.size(), 1u);
    EXPECT_EQ(host.actions[0], PinAction::with_zoom(PinCode::SetZoom, 1.5f));
    ASSERT_EQ(host.hides.size(), 1u);
    EXPECT_TRUE(menu.hidden_with(host.hides[0]));
    // Re-opened before the hide task ran: the stale hide must not apply.
    const std::uint64_t generation = menu.reopen({}, layout);
    EXPECT_FALSE(menu.hidden_with(host.hides[0]));
    EXPECT_TRUE(menu.current_open(generation));
    EXPECT_EQ(menu.open_page(), PinMenuPage::root);
}

TEST_F(OpenMenu, AimToleranceDelaysTheSwitchAcrossAnotherGroup) {
    const auto t0 = PinMenuClock::time_point{} + 10s;
    const float row_x = 60;
    // Root rows 7-9 are the groups: tops at 4 + 6 × 26 + 9 = 169, 195, 221 (root at y 0).
    ASSERT_EQ(menu.layout().root_y, 0.0f);
    // y 180 lies in row 7 (169 to 195). With no submenu open there is nothing to aim at, so the
    // page opens at once.
    menu.pointer_moved({row_x, 180, t0}, {PinMenuHoverTarget::Kind::group_row, PinMenuPage::root, 7});
    EXPECT_EQ(menu.open_page(), PinMenuPage::image);
    // A quick, mostly horizontal move toward the image submenu that crosses the Display row.
    menu.pointer_moved({row_x + 40, 200, t0 + 20ms}, {PinMenuHoverTarget::Kind::group_row, PinMenuPage::root, 8});
    EXPECT_EQ(menu.open_page(), PinMenuPage::image);
    ASSERT_EQ(host.timers.size(), 1u);
    EXPECT_EQ(menu.pending_hover(), PinMenuPage::display);
    // Resting there for the delay switches.
    menu.fire_hover_timer(host.timers[0].first, host.timers[0].second);
    EXPECT_EQ(menu.open_page(), PinMenuPage::display);

    // A slow move (over 150 ms since the last one) switches at once.
    menu.pointer_moved({row_x + 80, 230, t0 + 400ms}, {PinMenuHoverTarget::Kind::group_row, PinMenuPage::root, 9});
    EXPECT_EQ(menu.open_page(), PinMenuPage::recognize);
    // Entering the submenu panel cancels a pending switch; a stale timer does nothing.
    menu.pointer_moved({row_x + 100, 200, t0 + 410ms}, {PinMenuHoverTarget::Kind::group_row, PinMenuPage::root, 8});
    ASSERT_EQ(menu.pending_hover(), PinMenuPage::display);
    menu.pointer_moved({260, 200, t0 + 420ms}, {PinMenuHoverTarget::Kind::submenu_panel});
    // Fires the timer of the cancelled switch. Without the check for a pending hover, the page
    // would jump to Display while the pointer is already inside the submenu.
    menu.fire_hover_timer(host.timers.back().first, PinMenuPage::display);
    EXPECT_EQ(menu.open_page(), PinMenuPage::recognize);
}

TEST(PinMenuAimRule, TriangleTowardTheNearEdge) {
    const core::RectF right_panel{248, 100, 248, 300};
    // Both panels have their near edge at x 248: the left side of the right panel and, when
    // flipped, the right side of the left one.
    const core::RectF left_panel{0, 100, 248, 300};
    struct Case {
        const char* name;
        core::PointF from, to;
        core::RectF rect;
        bool flipped;
        bool heads;
    };
    // The triangle runs from the old point to the two ends of the near edge. In the flipped case
    // from (400, 200), 20 of 152 px to the edge are covered at x 380, where the plain triangle
    // spans about y 187 to 226, so y 205 counts as heading there. Zero width and NaN give false.
    const Case cases[] = {
        {"straight right", {100, 200}, {120, 200}, right_panel, false, true},
        {"too steep", {100, 200}, {110, 250}, right_panel, false, false},
        {"moving away", {100, 200}, {90, 200}, right_panel, false, false},
        {"above the widened triangle", {100, 200}, {200, 80}, right_panel, false, false},
        {"past the edge", {100, 200}, {250, 200}, right_panel, false, false},
        {"flipped, heading left", {400, 200}, {380, 205}, left_panel, true, true},
        {"flipped, heading right", {400, 200}, {420, 200}, left_panel, true, false},
        {"empty panel", {100, 200}, {120, 200}, {248, 100, 0, 300}, false, false},
        {"not finite", {100, 200}, {120, std::numeric_limits<float>::quiet_NaN()}, right_panel, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pointer_heads_to_submenu(c.from, c.to, c.rect, c.flipped), c.heads);
    }
}

TEST_F(OpenMenu, WheelScrollsTheListUnderThePointer) {
    menu.open_page(PinMenuPage::display);
    ASSERT_TRUE(menu.open_submenu_rect());
    // Over the root panel: the submenu closes; the root list fits, so nothing scrolls.
    EXPECT_TRUE(menu.scroll({20, 20}, -3, true));
    EXPECT_EQ(menu.open_page(), PinMenuPage::root);
    EXPECT_EQ(menu.root_scroll(), 0.0f);
    EXPECT_FALSE(menu.scroll({20, 20}, -3, false)) << "a hidden window takes no wheel";
    // The window is 503 px high but the root panel only 451, so y 499 is inside the window and
    // outside the panel.
    EXPECT_FALSE(menu.scroll({20, 499}, -3, true)) << "below the root panel";

    // A short work area cuts the display page (18 rows + 3 separators = 503 px) to 300 px.
    const PinMenuLayout short_layout = compute_pin_menu_layout(100, 0, {0, 0, 1920, 300}, 1.0f);
    menu.reopen({}, short_layout);
    menu.open_page(PinMenuPage::display);
    const core::RectF submenu = *menu.open_submenu_rect();
    EXPECT_EQ(submenu.height, 300.0f);
    EXPECT_TRUE(menu.scroll({submenu.x + 10, submenu.y + 10}, -2, true));
    // One wheel step is 16 px, and offsets are negative as the list moves up.
    EXPECT_EQ(menu.submenu_scroll(), -32.0f);
    EXPECT_TRUE(menu.scroll({submenu.x + 10, submenu.y + 10}, -100, true));
    // Clamped to the hidden part, 203 px, however many steps come in; the other way it stops at 0.
    EXPECT_EQ(menu.submenu_scroll(), -(503.0f - 300.0f));
    EXPECT_TRUE(menu.scroll({submenu.x + 10, submenu.y + 10}, 100, true));
    EXPECT_EQ(menu.submenu_scroll(), 0.0f);
}

TEST(PinMenuLayout, PlacementAtThePointer) {
    struct Case {
        const char* name;
        std::int32_t x, y;
        PinMenuWorkArea work;
        float scale;
        std::int32_t left, top;
        std::uint32_t width, height;
        float root_x, root_y;
        bool flipped;
    };
    const PinMenuWorkArea full{0, 0, 1920, 1040};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The window is sized for two 248 px panels and the tallest page, 503. Flipped, it starts 248
    // px further left so that the root stays at the pointer: 1600 - 248 = 1352. If that still
    // overflows it is clamped, 1920 - 496 = 1424. Window values are physical and root offsets
    // logical: at scale 2 the top is 1040 - 1006 = 34, and the root offset stays 52, the
    // difference of 503 and 451.
    const Case cases[] = {
        {"room on the right", 300, 200, full, 1, 300, 200, 496, 503, 0, 0, false},
        {"flipped near the right edge", 1600, 200, full, 1, 1352, 200, 496, 503, 248, 0, true},
        {"both clamped, flipped still nearer", 1900, 200, full, 1, 1424, 200, 496, 503, 248, 0, true},
        {"near the bottom", 300, 1000, full, 1, 300, 537, 496, 503, 0, 52, false},
        {"small work area", 50, 50, {10, 20, 400, 300}, 1, 10, 20, 400, 300, 0, 0, false},
        {"scale 2: root 902 high, window 1006", 300, 200, full, 2, 300, 34, 992, 1006, 0, 52, false},
        {"scale NaN is 1", 300, 200, full, nan, 300, 200, 496, 503, 0, 0, false},
        {"scale 0 is 1", 300, 200, full, 0, 300, 200, 496, 503, 0, 0, false},
        {"negative origin", -1500, -100, {-1920, -200, 1920, 1080}, 1, -1500, -100, 496, 503, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PinMenuLayout l = compute_pin_menu_layout(c.x, c.y, c.work, c.scale);
        EXPECT_EQ(l.window_left, c.left);
        EXPECT_EQ(l.window_top, c.top);
        EXPECT_EQ(l.window_width, c.width);
        EXPECT_EQ(l.window_height, c.height);
        EXPECT_FLOAT_EQ(l.root_x, c.root_x);
        EXPECT_FLOAT_EQ(l.root_y, c.root_y);
        EXPECT_EQ(l.flipped, c.flipped);
    }
    // Near the bottom: the root (451) ends at the work area's bottom; the window (503) too.
    const PinMenuLayout bottom = compute_pin_menu_layout(300, 1000, full, 1);
    EXPECT_EQ(bottom.window_top + static_cast<std::int32_t>(bottom.root_y + bottom.root_height), 1040);
    const PinMenuLayout small = compute_pin_menu_layout(50, 50, {10, 20, 400, 300}, 1);
    // Two panels share the reduced width, 400 / 2.
    EXPECT_FLOAT_EQ(small.panel_width, 200.0f);
    EXPECT_FLOAT_EQ(small.root_height, 300.0f);
}

TEST(PinMenuLayout, SubmenuPanelsAndRegion) {
    const PinMenuLayout layout = compute_pin_menu_layout(300, 200, {0, 0, 1920, 1040}, 1.5f);
    // The image group row (root row 7, one separator above) starts 4 + 6 × 26 + 9 below the root.
    const core::RectF image = pin_menu_submenu_rect(layout, PinMenuPage::image, 0);
    EXPECT_FLOAT_EQ(image.x, 248.0f);
    // 4 px above the group row's top at 169, because the panel has the same 4 px above its own
    // first row; the two rows end up level.
    EXPECT_FLOAT_EQ(image.y, 6 * 26 + 9);
    EXPECT_FLOAT_EQ(image.height, 11 * 26 + 2 * 9 + 8);
    // A scrolled root list moves the panel with its group row, never above the window.
    EXPECT_FLOAT_EQ(pin_menu_submenu_rect(layout, PinMenuPage::image, -40).y, 6 * 26 + 9 - 40);
    EXPECT_FLOAT_EQ(pin_menu_submenu_rect(layout, PinMenuPage::image, -400).y, 0.0f);
    // The recognize page (17 rows, 3 separators: 477) is pushed up to end at the window bottom.
    const core::RectF recognize = pin_menu_submenu_rect(layout, PinMenuPage::recognize, 0);
    EXPECT_FLOAT_EQ(recognize.height, 477.0f);
    // The window height is physical and must be divided by the scale before it is compared with
    // logical panel coordinates.
    EXPECT_FLOAT_EQ(recognize.y + recognize.height, static_cast<float>(layout.window_height) / 1.5f);

    const std::vector<PinMenuPhysicalRect> region = pin_menu_region_list(layout, image);
    ASSERT_EQ(region.size(), 2u);
    EXPECT_EQ(region[0], (PinMenuPhysicalRect{0, 0, 372, 677}));  // 248 × 1.5, 451 × 1.5 rounded
    // The image panel scaled by 1.5: 248 gives 372, 165 gives 247.5 rounded to 248, and 312 gives
    // 468.
    EXPECT_EQ(region[1], (PinMenuPhysicalRect{372, 248, 372, 468}));
    EXPECT_EQ(pin_menu_corner_diameter(layout), 24);
    // A negative size becomes 0, so the region never gets an inverted rectangle.
    EXPECT_EQ(pin_menu_rect_to_physical({1.2f, 1.2f, 0.1f, -5}, 1.0f), (PinMenuPhysicalRect{1, 1, 0, 0}));
}

TEST(PinMenuLayout, ElementIdsForTheSelfTests) {
    std::vector<std::string> ids;
    for (const PinMenuPage page : {PinMenuPage::root, PinMenuPage::display, PinMenuPage::recognize}) {
        for (const PinMenuRow& row : build_pin_menu_rows(page, {}, {})) {
            // Separators are left out; ids are gathered from items and groups alone.
            if (row.kind != PinMenuRow::Kind::separator) ids.push_back(pin_menu_row_element_id(row));
        }
    }
    for (const char* id : {"item-1", "pin-menu-grouptab-1", "pin-menu-grouptab-3", "pin-menu-zoom-150", "item-9",
                           "pin-menu-anchor-pointer", "pin-menu-copy-paragraph-text", "pin-menu-copy-table-text",
                           "pin-menu-mark-wave", "pin-menu-clear-text-selection", "pin-menu-mark-color-ff4b5c",
                           "pin-menu-mark-color-20252b"}) {
        // Each listed id must occur somewhere among the three pages; further ids and their order
        // are not checked.
        EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
    }
}

}  // namespace
}  // namespace brivanta::pin_window
