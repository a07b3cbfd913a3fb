/*
 * Turns the current clip view into the element tree of the side panel, keeping nothing between
 * calls. The column grows by being moved through child(), so later steps stand lower in the panel.
 * An annotation tool ends the building early with drawing help, while the clip tool goes on to
 * size, edge trims, cut records and options. Clicks leave through the callbacks in
 * ClipPropertiesActions, followed by a window refresh that lets the panel show the new state.
 */
#include "capture_window/long_clip_properties.hpp"

#include <algorithm>
#include <memory>
#include <string>

#include "annotation/editor/style_step.hpp"
#include "annotation/tool.hpp"
#include "capture_window/long_clip_tools.hpp"
#include "long_clip/clip_labels.hpp"
#include "settings/ui_language.hpp"
#include "toolbar/editor_property_row.hpp"
#include "toolbar/toolbar_icons.hpp"
#include "toolbar/toolbar_layout.hpp"
#include "ui/embedded_icons.hpp"
#include "ui/window.hpp"

namespace brivanta::capture_window {
namespace {

ui::Rgba solid(std::uint32_t rgb) { return ui::rgb(rgb); }
std::string pick(const char* zh, const char* en) { return std::string(settings::pick_ui_text(zh, en)); }
using long_clip::format_thousands;

// A disabled element is merely faded: it gets no handler, so `run` cannot fire. An enabled one
// takes over `run`, because the click comes after this function has returned.
ui::Element clickable(ui::Element e, bool enabled, const ClipChromePalette& c, std::function<void()> run) {
    if (!enabled) return std::move(e).opacity(0.35f);
    return std::move(e).cursor(ui::CursorKind::pointing_hand).hover_bg(solid(c.hover))
        .on_click([run = std::move(run)](const ui::MouseUpEvent&, ui::EventContext& cx) {
            // The click ends here instead of also acting on the elements around it, and the
            // refresh comes after `run` so that the repaint shows what `run` changed.
            cx.stop_propagation();
            run();
            cx.window().refresh();
        });
}

ui::Element note(const ClipChromePalette& c, std::string text) {
    return ui::div().margin({9, 0, 13, 0}).font_size(10).text_color(solid(c.text_secondary)).child(ui::text(std::move(text)));
}

// The growing empty div takes up the free width and so pushes the arrow to the right end; the
// arrow has no click handler.
ui::Element section(const ClipChromePalette& c, std::string title) {
    return ui::div().margin({0, 0, 9, 0}).flex_row().items(ui::Align::center).font_size(11).text_color(solid(c.text_secondary))
        .child(ui::text(std::move(title))).child(ui::div().grow(1)).child(ui::div().text_color(solid(c.text_muted)).child(ui::text("⌄")));
}

// The switch keeps no state: the tick follows `checked`, and a click anywhere on the row, not just
// on the box, calls `run`.
ui::Element switch_row(const ClipChromePalette& c, const char* id, std::string label, bool checked, std::function<void()> run) {
    auto box = ui::div().w(ui::Length::px(15)).h(ui::Length::px(15)).margin({0, 0, 0, 2}).rounded(ui::Corners::all(3)).shrink(0)
                   .flex_row().items(ui::Align::center).justify(ui::Justify::center);
    box = checked ? std::move(box).bg(solid(c.green)).child(ui::svg_icon(std::make_shared<const std::string>(ui::embedded_icon_svg("icons/check.svg")), 12, solid(c.green_surface)))
                  : std::move(box).border(ui::Edges::all(1)).border_color(solid(c.text_secondary));
    auto row = ui::div().id_as(id).h(ui::Length::px(35)).flex_row().items(ui::Align::center).gap(8).rounded(ui::Corners::all(5))
                   .child(ui::div().grow(1).font_size(11).text_color(solid(c.text_secondary)).child(ui::text(std::move(label))))
                   .child(std::move(box));
    return clickable(std::move(row), true, c, std::move(run));
}

}  // namespace

// The row's height depends on the width it may take, so the anchor with its limit must be known
// before the row can be measured.
std::optional<ClipStyleBar> long_clip_style_bar(const annotation::AnnotationEditor& editor, float window_width,
                                                float window_height, bool properties_open) {
    const toolbar::PropertyBarRequest request = toolbar::property_bar_request(editor);
    if (request.tool == annotation::Tool::Crop || request.tool == annotation::Tool::Edit) return std::nullopt;
    const auto anchor = annotation::long_clip_property_bar_anchor(editor, true, window_width, window_height, properties_open);
    // Written as a negated test so that a NaN limit is turned away along with zero and negative
    // ones.
    if (!anchor || !(anchor->limit > 0)) return std::nullopt;
    const toolbar::PropertyBarSize size = toolbar::measure_property_bar(request.tool, request.selection_count, anchor->limit);
    // The rectangle spans the whole limit, whatever width the row needs; the measurement supplies
    // the height and the compaction level.
    return ClipStyleBar{{anchor->x, anchor->y, anchor->limit, size.height}, size.level};
}

ui::Element long_clip_properties(const long_clip::LongClipView& view, const long_clip::ClipTrimFields& fields,
                                 std::optional<std::size_t> focused, const ClipChromePalette& c, const ClipPropertiesActions& actions) {
    auto column = ui::div().id_as("long-clip-properties-scroll").flex_col().w(ui::Length::full()).h(ui::Length::full())
                      .padding({14, 14, 0, 14}).font_size(13).overflow_hidden();
    const long_clip::LongClip* clip = long_clip::shown_clip(view);
    // Without a shown clip there is no size, trim or cut to read, so the empty column is the
    // result; the code below relies on `clip` not being null.
    if (!clip) return column;
    // With an annotation tool (or a focused annotation) the column speaks of drawing.
    if (const annotation::Tool tool = effective_clip_tool(view.editor); tool != annotation::Tool::Crop) {
        const bool select = tool == annotation::Tool::Edit;
        // The window lays the style controls over this spacer.
        const auto bar = long_clip_style_bar(view.editor, view.window.width, view.window.height, view.state.properties_open);
        return std::move(column)
            .child(ui::div().h(ui::Length::px(25)).margin({0, 0, 12, 0}).flex_row().items(ui::Align::center).gap(6).shrink(0)
                       .child(toolbar::tool_icon(tool, c.text, toolbar::embedded_icons(), 18))
                       .child(ui::div().font_size(12).child(ui::text(std::string(settings::pick_ui_text_pair(
                                  annotation::tool_display_name(static_cast<std::uint8_t>(tool))))))))
            .child(ui::div().id_as("long-clip-style-space").h(ui::Length::px(bar ? bar->rect.height + 12 : 0)).shrink(0))
            .child(note(c, select ? pick("单击或框选标注后在这里调整样式；Shift 加选，双击文字编辑。",
                                         "Select annotations to edit their style here; Shift adds, double-click edits text.")
                                  : pick("样式作用于选中对象；没有选中时设置下一笔。标注时图片左侧的剪辑轨仍可拖动选段。",
                                         "Styles apply to the selection, or to the next stroke. The clip rail beside the image still selects bands.")));
    }
    // The source length along the axis on which cuts are counted. The removed count and the
    // end-trim label below are measured against it.
    const std::uint32_t length = clip->horizontal ? clip->original_width : clip->original_height;
    const long_clip::ClipEdgeTrims trims = long_clip::clip_edge_trims(*clip);
    const bool has_trim = trims.top || trims.right || trims.bottom || trims.left;
    // Header with Restore all.
    column = std::move(column).child(
        ui::div().h(ui::Length::px(25)).margin({0, 0, 12, 0}).flex_row().items(ui::Align::center).gap(6).shrink(0)
            .child(ui::svg_icon(std::make_shared<const std::string>(ui::embedded_icon_svg("icons/cut.svg")), 18, solid(c.text)))
            .child(ui::div().font_size(12).child(ui::text(pick("剪辑", "Clip"))))
            .child(ui::div().grow(1))
            .child(clickable(ui::div().id_as("long-clip-button-40").padding({2, 6, 2, 6}).rounded(ui::Corners::all(4)).font_size(11)
                                 .text_color(solid(c.text_secondary)).child(ui::text(pick("全部恢复", "Restore all"))),
                             !clip->cuts.empty() || has_trim, c, actions.restore_all)));
    const auto [ow, oh] = long_clip::long_clip_output_size(*clip);
    const bool over = long_clip::long_clip_over_output_limit(*clip);
    column = std::move(column).child(ui::div().font_size(16).text_color(solid(over ? c.red : c.text)).child(ui::text(format_thousands(ow) + " × " + format_thousands(oh))));
    std::string source = pick("成品像素 · 原图 ", "Output pixels · source ") + format_thousands(clip->original_width) + " × " + format_thousands(clip->original_height);
    // The removed count compares this one axis: a vertical clip 20000 px high with an output
    // height of 14500 reads 5500, and a narrower output width does not enter into it.
    const std::uint32_t kept = clip->horizontal ? ow : oh;
    // The comparison keeps the unsigned subtraction from wrapping and leaves the note out when
    // nothing was removed. Chinese puts its verb before the number and English after it, hence a
    // pick on either side.
    if (kept < length) source += pick(" · 去掉 ", " · ") + format_thousands(length - kept) + pick("", " removed");
    column = std::move(column).child(ui::div().font_size(11).text_color(solid(c.text_secondary)).child(ui::text(source)));
    if (over)
        column = std::move(column).child(ui::div().font_size(11).text_color(solid(c.red)).child(ui::text(pick("超过 3200 万像素或单边 65535，请继续删段或裁边", "Over 32 MP or 65535 px; cut or trim further"))));

    // The edge trims.
    column = std::move(column).child(ui::div().h(ui::Length::px(14)));
    column = std::move(column).child(section(c, pick("四边裁剪", "Edge trims")));
    // Index order is top, right, bottom, left, as in `fields.texts` and `focus_field`; changing it
    // here alone would put labels on the wrong numbers.
    const char* names_zh[] = {"上", "右", "下", "左"};
    const char* names_en[] = {"Top", "Right", "Bottom", "Left"};
    const auto field = [&](std::size_t i) {
        // An empty text counts as zero. The border colour goes by rank: focus gives green,
        // otherwise zero gives the plain border and another text muted red.
        const bool zero = fields.texts[i] == "0" || fields.texts[i].empty();
        const bool has_focus = focused == i;
        // A zero basis with grow shares a row equally between its two chips, whatever their texts.
        // The focused chip appends a bar as its caret, which therefore stands at the end of the
        // text.
        auto chip = ui::div().id_as("long-clip-trim-field-" + std::to_string(i)).h(ui::Length::px(30)).p(8).grow(1).basis(ui::Length::px(0))
                        .flex_row().items(ui::Align::center).gap(6).rounded(ui::Corners::all(6)).border(ui::Edges::all(1))
                        .border_color(solid(has_focus ? c.green : zero ? c.border : c.red_muted))
                        .child(ui::div().font_size(11).text_color(solid(c.text_muted)).child(ui::text(pick(names_zh[i], names_en[i]))))
                        .child(ui::div().grow(1).text_color(solid(zero ? c.text_muted : c.red)).child(ui::text(fields.texts[i] + (has_focus ? "|" : ""))))
                        .child(ui::div().font_size(11).text_color(solid(c.text_muted)).child(ui::text("px")));
        // The handler copies the callback and the index, since a click comes after this function
        // and its locals are gone.
        return clickable(std::move(chip), true, c, [focus = actions.focus_field, i] { focus(i); });
    };
    // Opposite edges share a row: 0 and 2 are top and bottom, 3 and 1 left and right. The ids
    // follow the index, not the place on screen.
    column = std::move(column).child(ui::div().id_as("long-clip-trim-fields").flex_col().gap(8)
                                         .child(ui::div().flex_row().gap(8).child(field(0)).child(field(2)))
                                         .child(ui::div().flex_row().gap(8).child(field(3)).child(field(1))));
    if (fields.error)
        column = std::move(column).child(ui::div().margin({6, 0, 0, 0}).font_size(11).text_color(solid(c.red))
                                             .child(ui::text(std::string(settings::pick_ui_text_pair(*fields.error)))));
    column = std::move(column).child(note(c, pick("也可直接拖图片外缘；拖首尾时已裁部分会露出来，可以拖回。",
                                                  "Or drag the image edges; trimmed parts reappear while dragging and can be restored.")));

    // Everything removed.
    column = std::move(column).child(section(c, clip->cuts.empty() ? pick("删除记录", "Cuts") : pick("删除记录 ", "Cuts ") + std::to_string(clip->cuts.size())));
    auto records = ui::div().id_as("long-clip-records").flex_col();
    if (clip->cuts.empty())
        records = std::move(records).child(note(c, pick("还没有删除。在图上上下拖动，选中不要的部分后按 Delete。", "Nothing removed yet. Drag along the image, then press Delete.")));
    // Locate and Restore hand back this index, so it must still mean the same entry of
    // `clip->cuts` when the click comes; a changed list needs its rows rebuilt.
    for (std::size_t i = 0; i < clip->cuts.size(); ++i) {
        const auto [s, e] = clip->cuts[i];
        // The start is tested first, so a cut from 0 to the very end is named a start trim. For a
        // length of 20000, 0–300 is a start trim, 19500–20000 an end trim and 4000–4600 a cut of
        // 600 px; the end is exclusive, so `e - s` is the count.
        const char* kind = s == 0 ? "开头裁剪" : e == length ? "结尾裁剪" : "删除段";
        const char* kind_en = s == 0 ? "Start trim" : e == length ? "End trim" : "Cut";
        // Cuts shown in place are looked up by equality, not by index, so the two lists need not
        // be in the same order.
        const bool shown = std::ranges::find(view.state.expanded_cuts, clip->cuts[i]) != view.state.expanded_cuts.end();
        // Two numbers per record keep the ids apart: record 0 gets 1000 and 1001, record 3 gets
        // 1006 and 1007, well above the panel's fixed 40 to 42.
        const auto small_button = [&](std::size_t number, std::string label, std::function<void()> run) {
            return clickable(ui::div().id_as("long-clip-button-" + std::to_string(number)).h(ui::Length::px(24)).padding({0, 7, 0, 7})
                                 .rounded(ui::Corners::all(5)).flex_row().items(ui::Align::center).font_size(11).text_color(solid(c.text_secondary))
                                 .child(ui::text(std::move(label))),
                             true, c, std::move(run));
        };
        auto row = ui::div().id_as("long-clip-record-" + std::to_string(i)).flex_row().items(ui::Align::center).gap(2).padding({5, 4, 5, 4})
                       .rounded(ui::Corners::all(6)).hover_bg(solid(c.hover))
                       .child(ui::div().grow(1).flex_col()
                                  .child(ui::div().flex_row().gap(4).font_size(12)
                                             .child(ui::text(pick(kind, kind_en) + std::string(" ·")))
                                             .child(ui::div().text_color(solid(c.red)).child(ui::text(format_thousands(e - s))))
                                             .child(ui::text("px")))
                                  .child(ui::div().font_size(10.5f).text_color(solid(c.text_muted))
                                             .child(ui::text(pick("原图 ", "Source ") + format_thousands(s) + " – " + format_thousands(e)))))
                       .child(small_button(1000 + 2 * i, pick("定位", "Locate"), [locate = actions.locate, i] { locate(i); }))
                       .child(small_button(1001 + 2 * i, pick("恢复", "Restore"), [restore = actions.restore, i] { restore(i); }));
        if (shown) row = std::move(row).bg(solid(c.hover));
        records = std::move(records).child(std::move(row));
    }
    column = std::move(column).child(std::move(records));

    // The options and the guidance.
    const bool all_shown = !clip->cuts.empty() && std::ranges::all_of(clip->cuts, [&](const long_clip::ClipCut& cut) {
        // all_of is true for an empty list, hence the emptiness test before it: without that the
        // switch would appear on with nothing removed. One cut missing from `expanded_cuts` turns
        // it off.
        return std::ranges::find(view.state.expanded_cuts, cut) != view.state.expanded_cuts.end();
    });
    column = std::move(column).child(ui::div().h(ui::Length::px(12)));
    column = std::move(column).child(section(c, pick("选项", "Options")));
    column = std::move(column).child(switch_row(c, "long-clip-button-41", pick("吸附空白间隙（Alt 暂停）", "Snap to blank gaps (Alt pauses)"),
                                                view.state.snap_enabled, actions.toggle_snap));
    // Unlike the snap switch, this one shows a derived value, so it also turns on once the last
    // hidden cut is expanded by other means.
    column = std::move(column).child(switch_row(c, "long-clip-button-42", pick("原位显示已删除（H）", "Show removed in place (H)"), all_shown,
                                                actions.toggle_show_removed));
    column = std::move(column).child(note(c, pick("剪辑作用于图片和标注叠好的画面：跨接缝的标注会像图片一样被剪开。切到标注工具后，图片左侧的剪辑轨仍可拖动选段。",
                                                  "Clipping applies to the image with its annotations: marks crossing a seam are cut like the image. With annotation tools, the clip rail beside the image still selects bands.")));
    return ui::div().id_as("long-clip-properties").bg(solid(c.card)).border(ui::Edges{0, 0, 0, 1}).border_color(solid(c.border))
        .text_color(solid(c.text)).child(std::move(column));
}

}  // namespace brivanta::capture_window
