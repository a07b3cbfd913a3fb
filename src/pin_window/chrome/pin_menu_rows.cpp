/*
 * Turns static item tables and the state of one pin into the finished rows of a pin menu page.
 * Each table entry pairs an action with its labels, shortcut and check source; build_pin_menu_rows
 * picks the table for the page, puts in the separators and has item_row resolve each entry against
 * the snapshot and the context. The tables are constant, so the result depends on the arguments
 * and on the interface language that settings::pick_ui_text applies at build time. Texts are
 * copied into the rows, so a change of state or language shows only after a rebuild.
 */
#include "pin_window/chrome/pin_menu_rows.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "settings/ui_language.hpp"

namespace brivanta::pin_window {
namespace {

using Code = PinCode;
using settings::PinZoomAnchor;

// Which snapshot field sets an item's check mark.
enum class Check : std::uint8_t {
    // ItemSpec defaults to this, so an entry that names no check shows no mark, even when its
    // action is a toggle such as ToggleTextSelection.
    never,
    thumbnail,
    annotations_shown,
    flipped_horizontally,
    flipped_vertically,
    grayscale,
    inverted,
    always_on_top,
    window_shadow,
    locked,
    click_through,
    wheel_anchor,  // checked when the pin's anchor is the action's
    opacity,       // checked when the pin's opacity is the action's
};

// Entries are filled by position, so one that needs a later field passes {} for those it skips, as
// the always-on-top entry does for its English shortcut. The views point at string literals, so a
// spec owns no text.
struct ItemSpec {
    PinAction action;
    std::string_view label_zh;
    std::string_view label_en;
    std::string_view shortcut_zh = {};
    std::string_view shortcut_en = {};  // empty with a Chinese shortcut: the same literal text
    Check check = Check::never;
};

constexpr PinAction plain(Code code) { return PinAction::of(code); }

// Positions matter here: build_pin_menu_rows picks root items by index and leaves out 2 and 8.
// Inserting or moving an entry means renumbering those index lists, and an appended entry stays
// hidden until its index is added to one of them.
const std::array<ItemSpec, 15> kRootItems{{
    {plain(Code::ManagePins), "管理贴图…", "Manage pins…"},
    {plain(Code::Copy), "复制图像 / 所选文字", "Copy image / selected text", "Ctrl+C"},
    {plain(Code::CopyParagraphText), "段落复制", "Join lines", "Ctrl+Alt+C"},
    {plain(Code::Save), "图像另存为…", "Save image as…", "Ctrl+S"},
    {plain(Code::QuickSave), "快速保存", "Quick save", "Ctrl+Shift+S"},
    {plain(Code::Edit), "编辑 / 标注副本", "Edit / annotate a copy"},
    {plain(Code::Crop), "裁剪副本", "Crop a copy"},
    {plain(Code::Duplicate), "再贴一张", "Pin another copy", "Ctrl+D"},
    {plain(Code::PickColor), "拾取图像颜色", "Pick image color"},
    {plain(Code::ToggleThumbnail), "缩略收纳 / 展开", "Thumbnail / expand", "Tab", {}, Check::thumbnail},
    {plain(Code::Chrome), "显示操作栏", "Show toolbar", "Space"},
    {plain(Code::ToggleAnnotations), "显示标注（仅预览）", "Show annotations (preview)", "H", {},
     Check::annotations_shown},
    {plain(Code::Hide), "隐藏贴图（从托盘恢复）", "Hide pin (restore from tray)"},
    {plain(Code::Close), "关闭贴图（可恢复）", "Close pin (restorable)", "双击 / Esc", "Dbl-click / Esc"},
    {plain(Code::SetTitle), "设置标题…", "Set title…", "F2"},
}};

const std::array<ItemSpec, 11> kImageItems{{
    {PinAction::with_small(Code::Rotate, 1), "向右旋转 90°", "Rotate right 90°", "1"},
    {PinAction::with_small(Code::Rotate, 255), "向左旋转 90°", "Rotate left 90°", "2"},
    {plain(Code::FlipHorizontal), "水平翻转", "Flip horizontally", "3", {}, Check::flipped_horizontally},
    {plain(Code::FlipVertical), "垂直翻转", "Flip vertically", "4", {}, Check::flipped_vertically},
    {plain(Code::Grayscale), "灰度", "Grayscale", "5", {}, Check::grayscale},
    {plain(Code::Invert), "反色", "Invert colors", "6", {}, Check::inverted},
    {PinAction::with_delta(Code::Brightness, 10), "亮度 +10%", "Brightness +10%", "7"},
    {PinAction::with_delta(Code::Brightness, -10), "亮度 \u221210%", "Brightness \u221210%", "8"},
    {plain(Code::UndoAdjustment), "撤销处理", "Undo adjustment", "Ctrl+Z"},
    {plain(Code::RedoAdjustment), "重做处理", "Redo adjustment", "Ctrl+Y"},
    {plain(Code::ResetAdjustments), "重置全部图像处理", "Reset all adjustments", "0"},
}};

// The opacity actions carry a byte: 191/255 is about 75%, 128/255 about 50% and 64/255 about 25%.
// The mark needs an exact match, so a pin at 200 checks none of the four. With 18 items and 3
// separators the page takes 18 × 26 + 3 × 9 + 8 = 503, exactly kPinMenuMaxHeight, so one more row
// would exceed it.
const std::array<ItemSpec, 18> kDisplayItems{{
    {plain(Code::ToggleTopmost), "置顶", "Always on top", "T", {}, Check::always_on_top},
    {plain(Code::ToggleShadow), "窗口阴影", "Window shadow", "Y", {}, Check::window_shadow},
    {plain(Code::ToggleLock), "锁定拖动、滚轮与编辑", "Lock drag, wheel and edits", "L", {}, Check::locked},
    {plain(Code::ToggleClickThrough), "鼠标穿透（托盘恢复交互）", "Click-through (undo from tray)", "Ctrl+T", {},
     Check::click_through},
    {plain(Code::FitScreen), "适应当前屏幕", "Fit current screen", "F"},
    {plain(Code::OriginalSize), "原始尺寸 100%", "Original size 100%", "Ctrl+0 / 中键", "Ctrl+0 / middle-click"},
    {PinAction::with_zoom(Code::SetZoom, 0.25f), "缩放 25%", "Zoom 25%"},
    {PinAction::with_zoom(Code::SetZoom, 0.5f), "缩放 50%", "Zoom 50%"},
    {PinAction::with_zoom(Code::SetZoom, 1.5f), "缩放 150%", "Zoom 150%"},
    {PinAction::with_zoom(Code::SetZoom, 2.0f), "缩放 200%", "Zoom 200%"},
    {PinAction::with_zoom(Code::SetZoom, 4.0f), "缩放 400%", "Zoom 400%"},
    {PinAction::with_anchor(PinZoomAnchor::top_left), "滚轮中心：图片左上角", "Wheel anchor: image top-left", {}, {},
     Check::wheel_anchor},
    {PinAction::with_anchor(PinZoomAnchor::pointer), "滚轮中心：鼠标位置", "Wheel anchor: pointer", {}, {}, Check::wheel_anchor},
    {PinAction::with_anchor(PinZoomAnchor::center), "滚轮中心：图片中心", "Wheel anchor: image center", {}, {},
     Check::wheel_anchor},
    {PinAction::with_small(Code::SetOpacity, 255), "不透明度 100%", "Opacity 100%", {}, {}, Check::opacity},
    {PinAction::with_small(Code::SetOpacity, 191), "不透明度 75%", "Opacity 75%", {}, {}, Check::opacity},
    {PinAction::with_small(Code::SetOpacity, 128), "不透明度 50%", "Opacity 50%", {}, {}, Check::opacity},
    {PinAction::with_small(Code::SetOpacity, 64), "不透明度 25%", "Opacity 25%", {}, {}, Check::opacity},
}};

// The small value of ApplyMark tells the four mark styles apart. SetMarkColor carries 0xRRGGBB,
// which the view draws as a dot in the check column; these entries have no check, so the menu does
// not show which colour is current.
const std::array<ItemSpec, 17> kRecognizeItems{{
    {plain(Code::ToggleTextSelection), "开启 / 关闭文字选择", "Toggle text selection", "E"},
    {plain(Code::RecognizeText), "重新识别文字（本机）", "Recognize text again", "O"},
    {plain(Code::CopyText), "复制全部文字", "Copy all text", "Ctrl+Shift+C"},
    {plain(Code::CopyParagraphText), "段落复制", "Join lines", "Ctrl+Alt+C"},
    {plain(Code::CopyTable), "复制表格", "Copy table"},
    {plain(Code::ScanQr), "识别二维码", "Scan QR code"},
    {plain(Code::PickColor), "拾取图像颜色", "Pick image color"},
    {PinAction::with_small(Code::ApplyMark, 0), "高亮", "Highlight"},
    {PinAction::with_small(Code::ApplyMark, 1), "下划线", "Underline"},
    {PinAction::with_small(Code::ApplyMark, 2), "波浪线", "Wave"},
    {PinAction::with_small(Code::ApplyMark, 3), "删除线", "Strike"},
    {plain(Code::ClearTextSelection), "清除文字选区", "Clear text selection"},
    {PinAction::with_colour(Code::SetMarkColor, 0xFF4B5C), "下次标记：红色", "Next mark: red"},
    {PinAction::with_colour(Code::SetMarkColor, 0xFFD54F), "下次标记：黄色", "Next mark: yellow"},
    {PinAction::with_colour(Code::SetMarkColor, 0x30B884), "下次标记：绿色", "Next mark: green"},
    {PinAction::with_colour(Code::SetMarkColor, 0x378DE5), "下次标记：蓝色", "Next mark: blue"},
    {PinAction::with_colour(Code::SetMarkColor, 0x20252B), "下次标记：黑色", "Next mark: black"},
}};

// The span views a namespace-scope array, so it stays valid after the call. The switch has no
// default label, which lets the compiler warn when a new page is not handled; a value that matches
// no case gets the root table.
std::span<const ItemSpec> page_items(PinMenuPage page) {
    switch (page) {
    case PinMenuPage::image: return kImageItems;
    case PinMenuPage::display: return kDisplayItems;
    case PinMenuPage::recognize: return kRecognizeItems;
    case PinMenuPage::root: break;
    }
    return kRootItems;
}

// Item indices before which a submenu page inserts a separator.
std::span<const std::uint64_t> page_separators(PinMenuPage page) {
    // Static, because the returned span outlives the call. The numbers are item indices, not row
    // positions: on the display page they stand before FitScreen (4), the first wheel anchor (11)
    // and opacity 100% (14). Inserting an entry in a table shifts the numbers of its page.
    static constexpr std::array<std::uint64_t, 2> image{4, 8};
    static constexpr std::array<std::uint64_t, 3> display{4, 11, 14};
    static constexpr std::array<std::uint64_t, 3> recognize{2, 7, 12};
    switch (page) {
    case PinMenuPage::image: return image;
    case PinMenuPage::display: return display;
    case PinMenuPage::recognize: return recognize;
    case PinMenuPage::root: break;
    }
    // The root page places its separators by hand in build_pin_menu_rows, which returns before it
    // would ask here.
    return {};
}

// Reads the snapshot, except for annotations_shown, which comes from the context. For the wheel
// anchor and the opacity the action's own value is compared, and since those values differ between
// entries, at most one entry of each group is checked.
bool checked(const ItemSpec& spec, const PinMenuState& s, const PinMenuContext& c) {
    switch (spec.check) {
    case Check::never: return false;
    case Check::thumbnail: return s.thumbnail;
    case Check::annotations_shown: return c.annotations_shown;
    case Check::flipped_horizontally: return s.flipped_horizontally;
    case Check::flipped_vertically: return s.flipped_vertically;
    case Check::grayscale: return s.grayscale;
    case Check::inverted: return s.inverted;
    case Check::always_on_top: return s.always_on_top;
    case Check::window_shadow: return s.window_shadow;
    case Check::locked: return s.locked;
    case Check::click_through: return s.click_through;
    case Check::wheel_anchor: return s.wheel_anchor == spec.action.anchor();
    case Check::opacity: return s.opacity == spec.action.small();
    }
    return false;
}

// Only a bare digit counts; "Ctrl+0" fails the size test and is kept.
bool is_single_digit(std::string_view text) { return text.size() == 1 && text[0] >= '0' && text[0] <= '9'; }

// The shortcut shown for an item: digits go while the pin is annotated (the keys draw then) or
// unreadable, and the keys that the drawing bar takes over go unless the pin is locked.
std::string shown_shortcut(const ItemSpec& spec, const PinMenuState& s, const PinMenuContext& c) {
    // An empty English shortcut marks the other field as fit for both languages, such as "Ctrl+C".
    // Picking by language in that case could yield the empty text.
    std::string_view text = spec.shortcut_en.empty() ? spec.shortcut_zh
                                                     : settings::pick_ui_text(spec.shortcut_zh, spec.shortcut_en);
    // The lock plays no part here, so an annotated pin loses its digits whether or not it is
    // locked, unlike the three letter and function keys below.
    const bool keys_taken = !c.readable || c.annotation_mode;
    if (keys_taken && is_single_digit(text)) return {};
    // This text names a key and the middle click, so it passes the digit test above; only the
    // click part is kept.
    if (keys_taken && spec.action.code() == Code::OriginalSize) text = settings::pick_ui_text("中键", "Middle-click");
    const auto code = spec.action.code();
    // H, E and F2 go when the pin is unreadable, or annotated and not locked. On an annotated,
    // locked pin H still shows while the 5 of Grayscale is gone. The empty result also steers the
    // wording in tooltip().
    if ((code == Code::ToggleAnnotations || code == Code::ToggleTextSelection || code == Code::SetTitle) &&
        (!c.readable || (c.annotation_mode && !s.locked))) {
        return {};
    }
    return std::string(text);
}

// Takes an empty item.shortcut as the sign that the key does not work now, so the shortcut must be
// filled in first. Codes without a case, and actions without a code, give an empty string and so
// no tooltip.
std::string tooltip(const PinMenuItem& item, bool enabled) {
    const auto code = item.action.code();
    if (!code) return {};
    switch (*code) {
    case Code::ToggleTextSelection:
        return std::string(item.shortcut.empty()
                               ? settings::pick_ui_text("文字选择 · 收起绘制栏后按 E", "Text selection · close drawing bar for E")
                               : settings::pick_ui_text("文字选择 · E", "Text selection · E"));
    case Code::ToggleAnnotations:
        return std::string(item.shortcut.empty()
                               ? settings::pick_ui_text("标注预览显隐 · 收起绘制栏后按 H",
                                                        "Show/hide annotations · close drawing bar for H")
                               : settings::pick_ui_text("标注预览显隐 · H", "Show/hide annotations · H"));
    // This one follows availability instead of the shortcut, so the disabled row can tell why it
    // is off.
    case Code::CopyTable:
        return std::string(enabled ? settings::pick_ui_text("将完整识别结果复制为表格",
                                                            "Copy the complete OCR result as a table")
                                   : settings::pick_ui_text("没有识别出完整表格，或仍在输入；仍可复制原文",
                                                            "No complete table was recognized, or input is in "
                                                            "progress; you can still copy the text"));
    default: return {};
    }
}

// Resolves entry `index` of `items`, which must be in range because span access is not checked.
// Shortcut and enabled are set before tooltip() is called, since it reads both.
PinMenuRow item_row(std::span<const ItemSpec> items, std::uint64_t index, const PinMenuState& s,
                    const PinMenuContext& c) {
    const ItemSpec& spec = items[index];
    PinMenuItem item;
    item.action = spec.action;
    item.label = std::string(settings::pick_ui_text(spec.label_zh, spec.label_en));
    item.shortcut = shown_shortcut(spec, s, c);
    item.checked = checked(spec, s, c);
    item.enabled = !pin_menu_action_unavailable(spec.action, c);
    // Only this entry changes its label when unavailable; the others keep theirs and differ by
    // `enabled` alone.
    if (spec.action.code() == Code::CopyTable && !item.enabled) {
        item.label = std::string(settings::pick_ui_text("复制表格（不可用）", "Copy table unavailable"));
    }
    item.tooltip = tooltip(item, item.enabled);
    PinMenuRow row;
    row.kind = PinMenuRow::Kind::item;
    // This is the place in the table, not in the finished list: Copy is the first root row but has
    // item_index 1.
    row.item_index = index;
    row.item = std::move(item);
    return row;
}

PinMenuRow group_row(PinMenuPage page) {
    PinMenuRow row;
    row.kind = PinMenuRow::Kind::group;
    row.group = page;
    return row;
}

}  // namespace

// Only four codes follow a flag. With `readable` false these four are unavailable whatever their
// flags say, while other codes, and an action without a code, stay available.
bool pin_menu_action_unavailable(PinAction action, const PinMenuContext& context) {
    const bool readable = context.readable;
    const auto code = action.code();
    if (!code) return false;
    switch (*code) {
    case Code::ApplyMark: return !(readable && context.selection_can_mark);
    case Code::ClearTextSelection: return !(readable && context.selection_can_clear);
    case Code::CopyParagraphText: return !(readable && context.lines_can_join);
    case Code::CopyTable: return !(readable && context.table_can_copy);
    default: return false;
    }
}

// `readable` is not set and so keeps its default of true; a caller whose pin view is gone has to
// clear it itself.
PinMenuContext pin_menu_context(const PinMenuSnapshot& snapshot) {
    PinMenuContext context;
    context.annotation_mode = snapshot.annotation_mode;
    context.annotations_shown = snapshot.annotations_shown;
    context.selection_can_clear = snapshot.text_selection_can_clear;
    context.selection_can_mark = snapshot.text_selection_can_mark;
    context.lines_can_join = snapshot.lines_can_join;
    context.table_can_copy = snapshot.table_can_copy;
    return context;
}

std::vector<PinMenuRow> build_pin_menu_rows(PinMenuPage page, const PinMenuState& snapshot,
                                            const PinMenuContext& context) {
    const std::span<const ItemSpec> items = page_items(page);
    std::vector<PinMenuRow> rows;
    if (page == PinMenuPage::root) {
        // The root shows the most used commands; join lines and colour picking live on the
        // recognize page only.
        const auto items_at = [&](std::initializer_list<std::uint64_t> indices) {
            // The table index selects the entry and the push order decides its place on screen, so
            // the two need not agree.
            for (const std::uint64_t index : indices) rows.push_back(item_row(items, index, snapshot, context));
        };
        items_at({1, 3, 4, 5, 6, 7});
        // A default PinMenuRow has the kind separator, so emplacing one without arguments adds a
        // separator line.
        rows.emplace_back();
        for (const PinMenuPage group : {PinMenuPage::image, PinMenuPage::display, PinMenuPage::recognize}) {
            rows.push_back(group_row(group));
        }
        rows.emplace_back();
        // ToggleThumbnail, Chrome, ToggleAnnotations, SetTitle and ManagePins, in this order
        // rather than that of the table.
        items_at({9, 10, 11, 14, 0});
        rows.emplace_back();
        // Hide and Close end the list. The root then has 16 rows and 3 separators, which take 16 ×
        // 26 + 3 × 9 + 8 = 451, equal to kPinMenuMaxRootHeight; an added row means changing that
        // limit too.
        items_at({12, 13});
        return rows;
    }
    const std::span<const std::uint64_t> separators = page_separators(page);
    for (std::uint64_t index = 0; index < items.size(); ++index) {
        // The item index is compared, so separators already inserted do not shift later ones. On
        // the image page Grayscale is item 4 but ends up as row 5.
        if (std::find(separators.begin(), separators.end(), index) != separators.end()) rows.emplace_back();
        rows.push_back(item_row(items, index, snapshot, context));
    }
    return rows;
}

// Separators get an entry too, so a position in the result is the same position in `rows`.
std::vector<bool> pin_menu_focusable_rows(std::span<const PinMenuRow> rows) {
    std::vector<bool> focusable;
    focusable.reserve(rows.size());
    for (const PinMenuRow& row : rows) {
        focusable.push_back(row.is_group() || (row.is_item() && row.item.enabled));
    }
    return focusable;
}

// The root has no group row of its own, so it yields an empty string.
std::string pin_menu_group_label(PinMenuPage page) {
    switch (page) {
    case PinMenuPage::image: return std::string(settings::pick_ui_text("图像", "Image"));
    case PinMenuPage::display: return std::string(settings::pick_ui_text("显示", "Display"));
    case PinMenuPage::recognize: return std::string(settings::pick_ui_text("识别", "Recognize"));
    case PinMenuPage::root: break;
    }
    return {};
}

}  // namespace brivanta::pin_window
