/*
 * Lays out the small elements that float over the shown clip: tags and bars for its cuts, the
 * preview of a collapsed cut, ruler labels, and the band and trim labels. The builders first ask
 * ShownClip::of for placement, projection and clip, and give nothing when one is absent. They turn
 * original pixel positions into logical window positions and drop or clamp them against the canvas
 * span. They keep no state: what is expanded, selected or dragged is read from the view, and
 * clicks and hovers on cuts leave through the dispatch callback with the cut's index, followed by
 * a window refresh.
 */
#include "capture_window/long_clip_chrome_labels.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "capture_window/long_clip_overlay.hpp"
#include "long_clip/clip_labels.hpp"
#include "settings/ui_language.hpp"
#include "ui/embedded_icons.hpp"
#include "ui/window.hpp"

namespace brivanta::capture_window {
namespace {

ui::Rgba solid(std::uint32_t rgb) { return ui::rgb(rgb); }
std::string pick(const char* zh, const char* en) { return std::string(settings::pick_ui_text(zh, en)); }

// A label beside the rail strip: right of it ends at Y − 8 for a vertical clip, its bottom at
// Y − 8 for a horizontal one.
ui::Element beside_rail(ui::Element e, const ClipPlacement& p, ui::Size window, float along, float half) {
    // Anchoring the far side keeps the gap to the rail whatever the label's text width. With
    // cross_start 100 in a window 800 wide, the edge is 92 and `right` is 708, so a vertical
    // clip's label ends at 92. `half` is half the label's height and centres it on `along`; a
    // horizontal clip does not use it.
    const float edge = p.cross_start - 8;
    if (p.horizontal) return std::move(e).absolute().left(along - 24).bottom(window.height - edge);
    return std::move(e).absolute().right(window.width - edge).top(along - half);
}

ui::Element cut_button(const char* id, std::string label, const ClipChromePalette& c, std::function<void()> run) {
    return ui::div().id_as(id).h(ui::Length::px(28)).padding({0, 9, 0, 9}).rounded(ui::Corners::all(6)).flex_row()
        .items(ui::Align::center).shrink(0).cursor(ui::CursorKind::pointing_hand).hover_bg(solid(c.hover)).child(ui::text(std::move(label)))
        .on_click([run = std::move(run)](const ui::MouseUpEvent&, ui::EventContext& cx) {
            // The click stops here so that it does not also act on what lies under the button.
            cx.stop_propagation();
            run();
            cx.window().refresh();
        });
}

// The shown clip with its projection and placement, and where its along positions lie on screen.
struct ShownClip {
    // `view` and `clip` are references, so a ShownClip must not outlive the view it was made from.
    const long_clip::LongClipView& view;
    ClipPlacement p;
    long_clip::LongClipProjection projection;
    const long_clip::LongClip& clip;

    static std::optional<ShownClip> of(const long_clip::LongClipView& view) {
        auto placed = clip_placement(view);
        auto projection = long_clip::shown_projection(view);
        const long_clip::LongClip* clip = long_clip::shown_clip(view);
        if (!placed || !projection || !clip) return std::nullopt;
        return ShownClip{view, *placed, std::move(*projection), *clip};
    }
    float along(std::uint32_t v) const {
        // The division brings the projected position into the logical pixels that the placement
        // uses: 300 at a window scale of 1.5 becomes 200. A position the projection cannot place
        // counts as 0.
        return long_clip::clip_original_to_window_axis(projection, view.viewport, static_cast<float>(v)).value_or(0) / view.window.scale;
    }
};

}  // namespace

std::vector<ui::Element> long_clip_cut_tags(const long_clip::LongClipView& view, const ClipChromePalette& c, ui::Size window,
                                            const ClipCutDispatch& dispatch) {
    // A cut yields at most two elements: its tag, and for an expanded cut also a bar with its
    // buttons. Ids and callbacks carry the cut's index in clip->cuts, so they stand for that cut
    // only while the list keeps its order.
    std::vector<ui::Element> out;
    const auto shown_clip = ShownClip::of(view);
    if (!shown_clip) return out;
    const ClipPlacement& p = shown_clip->p;
    const long_clip::LongClip* clip = &shown_clip->clip;
    const long_clip::LongClipProjection* projection = &shown_clip->projection;
    const float a0 = p.canvas_start, a1 = p.canvas_end;
    const std::uint32_t length = clip->horizontal ? clip->original_width : clip->original_height;
    const auto along = [&](std::uint32_t v) { return shown_clip->along(v); };
    const auto& expanded = view.state.expanded_cuts;
    const bool all_expanded = std::ranges::all_of(clip->cuts, [&](const long_clip::ClipCut& cut) {
        return std::ranges::find(expanded, cut) != expanded.end();
    });
    for (std::size_t n = 0; n < clip->cuts.size(); ++n) {
        const auto [s, e] = clip->cuts[n];
        const bool shown = std::ranges::find(expanded, clip->cuts[n]) != expanded.end();
        float o = 0, sp = 0, ep = 0;
        if (shown) {
            sp = along(s), ep = along(e);
            if (sp > a1 + 12 || ep < a0 - 12) continue;
            // The tag follows the cut's start but stays 12 inside the canvas and 12 before the
            // cut's end. With the canvas from 50 and a cut shown from 20 to 200, it stands at 62.
            // The inner max keeps the upper bound from falling below the lower one, which
            // std::clamp requires.
            o = std::clamp(sp, a0 + 12, std::max(a0 + 12, ep - 12));
        } else {
            // A collapsed cut takes up no length on screen, so its tag stands at the seam the
            // projection left for it, matched by the cut's start. Without such a seam there is no
            // tag.
            const auto seam = std::ranges::find_if(projection->seams, [&](const long_clip::ProjectionSeam& x) { return x.cut_start == s; });
            if (seam == projection->seams.end()) continue;
            const float at = p.along_start + p.scale * static_cast<float>(seam->position);
            if (at > a1 + 12 || at < a0 - 12) continue;
            // A cut at the very start has its seam at the picture's edge, so its tag is pushed
            // inwards: on a canvas from 50, a seam at 42 gives 62.
            o = s == 0 ? std::max(a0 + 12, at) : at;
        }
        // The tests above allow 12 beyond the canvas; this one drops the tags that were not pulled
        // back inside. On a canvas ending at 600, a seam at 606 passes there and is dropped here.
        if (o < a0 || o > a1) continue;
        // A shown cut's tag, and the tag whose preview is open, are drawn filled.
        const bool filled = shown || view.state.selected_cut == n;
        const ui::Rgba ink = filled ? ui::rgb(0xFFFFFF) : solid(c.red);
        auto tag = ui::div().id_as("long-clip-seam-tag-" + std::to_string(n)).h(ui::Length::px(20)).padding({0, 7, 0, 5}).flex_row()
                       .items(ui::Align::center).gap(3).rounded(ui::Corners::all(10)).border(ui::Edges::all(1))
                       .border_color(ui::rgba(rgb_with_alpha(c.red, 0.55f))).bg(solid(filled ? c.red : c.red_tint)).text_color(ink)
                       .font_size(11).cursor(ui::CursorKind::pointing_hand);
        // A cut with picture left on both sides gets the icon, one that touches an end gets an
        // arrow. On a length of 20000, a cut from 0 to 500 shows ⤒ and one from 19000 to 20000
        // shows ⤓.
        if (s > 0 && e < length) tag = std::move(tag).child(ui::svg_icon(std::make_shared<const std::string>(ui::embedded_icon_svg("icons/cut.svg")), 13, ink));
        else tag = std::move(tag).child(ui::text(s == 0 ? "⤒" : "⤓"));
        tag = std::move(tag).child(ui::text(long_clip::format_compact_length(e - s)))
                  .on_click([dispatch, n](const ui::MouseUpEvent&, ui::EventContext& cx) {
                      cx.stop_propagation();
                      dispatch(ClipCutAction::toggle_expanded, n);
                      cx.window().refresh();
                  });
        // Only a collapsed cut's tag opens its preview.
        if (!shown)
            tag = std::move(tag).on_hover([dispatch, n](bool hovered, ui::Window& w) {
                dispatch(hovered ? ClipCutAction::hover_tag : ClipCutAction::leave_tag, n);
                w.refresh();
            });
        // 10 is half the tag's height of 20, so the tag is centred on `o` beside a vertical clip.
        out.push_back(beside_rail(std::move(tag), p, window, o, 10));
        if (!shown) continue;
        const bool vertical = !p.horizontal;
        const char* zh = s == 0 ? (vertical ? "顶部已裁" : "左侧已裁") : e == length ? (vertical ? "底部已裁" : "右侧已裁") : "已删除";
        const char* en = s == 0 ? (vertical ? "Top trimmed" : "Left trimmed") : e == length ? (vertical ? "Bottom trimmed" : "Right trimmed") : "Removed";
        // The bar lies over the removed span itself. Its button ids advance by two for each cut,
        // so they never meet: cut 3 has 206 for Restore and 207 for Collapse.
        auto bar = ui::div().id_as("long-clip-expanded-" + std::to_string(n)).absolute().p(3).flex_row().items(ui::Align::center).gap(2)
                       .rounded(ui::Corners::all(8)).border(ui::Edges::all(1)).border_color(solid(c.border)).bg(solid(c.card))
                       .text_color(solid(c.text)).font_size(13)
                       .child(ui::div().flex_row().gap(4).padding({0, 8, 0, 6}).text_color(solid(c.text_secondary))
                                  .child(ui::text(pick(zh, en)))
                                  .child(ui::div().text_color(solid(c.red)).child(ui::text(long_clip::format_thousands(e - s))))
                                  .child(ui::text(pick("px · 拖动红线调整", "px · drag the red lines"))))
                       .child(cut_button(("long-clip-button-" + std::to_string(200 + 2 * n)).c_str(), pick("恢复", "Restore"), c,
                                         [dispatch, n] { dispatch(ClipCutAction::restore, n); }));
        if (!all_expanded)
            bar = std::move(bar).child(cut_button(("long-clip-button-" + std::to_string(201 + 2 * n)).c_str(), pick("收起", "Collapse"), c,
                                                  [dispatch, n] { dispatch(ClipCutAction::toggle_expanded, n); }));
        // The bar starts 8 into the cut, or 8 into the canvas when the cut begins before it, and
        // leaves 44 before the cut's end. With a canvas from 50, a cut from 20 to 400 puts it at
        // 58. In a cut too short for that, the canvas bound wins.
        const float at = std::clamp(sp + 8, a0 + 8, std::max(a0 + 8, ep - 44));
        bar = p.horizontal ? std::move(bar).left(at).top(p.cross_start + 10) : std::move(bar).left(p.cross_start + 10).top(at);
        out.push_back(std::move(bar));
    }
    return out;
}

std::optional<ui::Element> long_clip_cut_preview(const long_clip::LongClipView& view, const ClipChromePalette& c,
                                                 const std::vector<ClipCutPicture>& pictures, const ClipCutDispatch& dispatch) {
    const auto shown_clip = ShownClip::of(view);
    const auto index = view.state.selected_cut;
    // The selection is stored apart from the list of cuts, so the index is checked against the
    // list's present size before use.
    if (!shown_clip || !index || *index >= shown_clip->clip.cuts.size()) return std::nullopt;
    const long_clip::LongClip& clip = shown_clip->clip;
    const auto [s, e] = clip.cuts[*index];
    const auto seam = std::ranges::find_if(shown_clip->projection.seams, [&](const long_clip::ProjectionSeam& x) { return x.cut_start == s; });
    if (seam == shown_clip->projection.seams.end()) return std::nullopt;  // shown in place: no preview
    const ClipPlacement& p = shown_clip->p;
    const std::uint32_t length = clip.horizontal ? clip.original_width : clip.original_height;
    const char* zh = s == 0 ? "开头已裁" : e == length ? "结尾已裁" : "已删除";
    const char* en = s == 0 ? "Start trimmed" : e == length ? "End trimmed" : "Removed";
    auto images = ui::div().gap(4);
    // The pictures run along the clip's own direction: side by side for a horizontal clip, stacked
    // for a vertical one.
    images = clip.horizontal ? std::move(images).flex_row() : std::move(images).flex_col();
    for (const ClipCutPicture& picture : pictures)
        images = std::move(images).child(ui::img(picture.image, 1).w(ui::Length::px(static_cast<float>(picture.width)))
                                             .h(ui::Length::px(static_cast<float>(picture.height))).rounded(ui::Corners::all(4))
                                             .border(ui::Edges::all(1)).border_color(solid(c.border)));
    // Copied so that the handlers, which run after this function has returned, capture a plain
    // number and no reference to a local.
    const std::size_t n = *index;
    const auto action = [&](const char* id, std::string label, ClipCutAction what) {
        // A zero basis with equal growth gives both buttons the same width, however long their
        // labels are.
        return cut_button(id, std::move(label), c, [dispatch, what, n] { dispatch(what, n); }).grow(1).basis(ui::Length::px(0))
            .border(ui::Edges::all(1)).border_color(solid(c.border)).justify(ui::Justify::center);
    };
    auto panel = ui::div().id_as("long-clip-hover-preview").absolute().p(8).flex_col().gap(6).rounded(ui::Corners::all(10))
                     .border(ui::Edges::all(1)).border_color(solid(c.border)).bg(solid(c.card)).text_color(solid(c.text)).font_size(13)
                     .on_hover([dispatch, n](bool hovered, ui::Window& w) {
                         // The panel reports its own actions, distinct from the tag's, so the
                         // receiver can tell a pointer on the preview from one on the tag.
                         dispatch(hovered ? ClipCutAction::hover_preview : ClipCutAction::leave_preview, n);
                         w.refresh();
                     })
                     .child(ui::div().flex_row().gap(12).font_size(12)
                                .child(ui::text(pick(zh, en)))
                                .child(ui::div().text_color(solid(c.red)).child(ui::text(long_clip::format_thousands(e - s) + " px")))
                                .child(ui::div().grow(1))
                                .child(ui::div().text_color(solid(c.text_muted))
                                           .child(ui::text(pick("原图 ", "Source ") + long_clip::format_thousands(s) + " – " + long_clip::format_thousands(e)))))
                     .child(std::move(images))
                     .child(ui::div().flex_row().gap(6)
                                .child(action("long-clip-button-30", pick("原位展开调整", "Expand in place"), ClipCutAction::toggle_expanded))
                                .child(action("long-clip-button-31", pick("恢复", "Restore"), ClipCutAction::restore)));
    const float at = p.along_start + p.scale * static_cast<float>(seam->position);
    // The panel starts 14 past the seam but keeps 300 (horizontal) or 260 (vertical) free before
    // the canvas end for its own extent. On a vertical canvas from 50 to 650, a seam at 500 asks
    // for 514 and gets 390. On a canvas too short for that, it starts 8 inside.
    const float along = std::clamp(at + 14, p.canvas_start + 8, std::max(p.canvas_start + 8, p.canvas_end - (p.horizontal ? 300.0f : 260.0f)));
    return p.horizontal ? std::move(panel).left(along).top(p.cross_start + 12) : std::move(panel).left(p.cross_start + 12).top(along);
}

std::vector<ui::Element> long_clip_position_labels(const long_clip::LongClipView& view, const ClipChromePalette& c, ui::Size window) {
    std::vector<ui::Element> out;
    const auto shown_clip = ShownClip::of(view);
    if (!shown_clip) return out;
    const ClipPlacement& p = shown_clip->p;
    const long_clip::LongClip* clip = &shown_clip->clip;
    const float a0 = p.canvas_start, a1 = p.canvas_end;
    const auto along = [&](std::uint32_t v) { return shown_clip->along(v); };
    // The ruler labels let the pointer through, so they do not block what lies under them.
    for (const ClipRulerLabel& label : clip_ruler_labels(view))
        out.push_back(ui::div().absolute().left(p.cross_start - 43).top(label.along - 7).font_size(10)
                          .text_color(ui::rgba(rgb_with_alpha(c.text, 0.32f))).pointer_through().child(ui::text(label.text)));
    const auto& s = view.state;
    // The start label stands only while a band has its first end and no band is selected yet. Off
    // the canvas it is left out, not clamped, so it never marks a wrong position.
    if (!s.selected_band && s.band_anchor) {
        const float q = along(*s.band_anchor);
        if (q >= a0 && q <= a1) {
            auto label = ui::div().id_as("long-clip-anchor-label").h(ui::Length::px(16)).padding({1, 6, 1, 6}).rounded(ui::Corners::all(4))
                             .bg(solid(c.blue)).text_color(ui::rgb(0x0D1B2A)).font_size(11).child(ui::text(pick("起点", "Start")));
            out.push_back(beside_rail(std::move(label), p, window, q, 8));
        }
    }
    const auto* trim = s.gesture ? std::get_if<long_clip::TrimEdgeGesture>(&*s.gesture) : nullptr;
    // A press on an edge that has not moved yet shows no trim label.
    if (!trim || !trim->moved) return out;
    const long_clip::ClipEdgeTrims trims = long_clip::clip_edge_trims(*clip);
    const auto [kept_start, kept_end] = long_clip::long_clip_trimmed_along_range(*clip);
    const float qs = along(kept_start), qe = along(kept_end), m = (a0 + a1) / 2;
    const float lc = static_cast<float>(p.horizontal ? clip->original_height : clip->original_width);
    // The middle is taken over the original cross size, so it stays put while a cross edge is
    // dragged. With cross_start 100, a scale of 0.5 and 1000 pixels across, it is 350.
    const float middle = p.cross_start + p.scale * lc / 2;
    const float c0 = p.cross_start + p.scale * static_cast<float>(clip->cross_start);
    const float c1 = p.cross_start + p.scale * static_cast<float>(clip->cross_end);
    const bool v = !p.horizontal;
    struct Place {
        const char* zh;
        const char* en;
        std::uint32_t value;
        float along, cross;
    };
    // The lead edge is the top of a vertical clip and the left of a horizontal one; the cross
    // edges swap likewise, so wording and trim value are picked together. The offsets place the
    // label on the kept side of the dragged edge. Since they set its top left corner, the far
    // edges subtract more, to leave room for the label: 150 along a horizontal clip, where the
    // text runs along the clip, but 38 along a vertical one.
    Place at{};
    switch (trim->edge) {
        case long_clip::ClipEdge::lead:
            at = v ? Place{"裁掉顶部 ", "Trim top ", trims.top, qs + 10, middle + 90} : Place{"裁掉左侧 ", "Trim left ", trims.left, qs + 10, middle};
            break;
        case long_clip::ClipEdge::trail:
            at = v ? Place{"裁掉底部 ", "Trim bottom ", trims.bottom, qe - 38, middle + 90}
                   : Place{"裁掉右侧 ", "Trim right ", trims.right, qe - 150, middle};
            break;
        case long_clip::ClipEdge::cross_start:
            at = v ? Place{"裁掉左侧 ", "Trim left ", trims.left, m + 40, c0 + 20} : Place{"裁掉顶部 ", "Trim top ", trims.top, m, c0 + 12};
            break;
        case long_clip::ClipEdge::cross_end:
            at = v ? Place{"裁掉右侧 ", "Trim right ", trims.right, m + 40, c1 - 140}
                   : Place{"裁掉底部 ", "Trim bottom ", trims.bottom, m, c1 - 40};
            break;
    }
    // Only the position along the clip is clamped. On a canvas from 50 to 650, a lead edge dragged
    // to 640 asks for 650 and gets 614.
    const float a = std::clamp(at.along, a0 + 8, std::max(a0 + 8, a1 - 36));
    auto label = ui::div().id_as("long-clip-trim-label").absolute().padding({3, 9, 3, 9}).rounded(ui::Corners::all(5)).bg(solid(c.red))
                     .text_color(ui::rgb(0xFFFFFF)).font_size(12)
                     .child(ui::text(pick(at.zh, at.en) + long_clip::format_thousands(at.value) + " px"));
    out.push_back(v ? std::move(label).left(at.cross).top(a) : std::move(label).left(a).top(at.cross));
    return out;
}

}  // namespace brivanta::capture_window
