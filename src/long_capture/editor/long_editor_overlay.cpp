/*
 * Turns the long editor's current state into overlay positions and texts without changing the
 * editor. Image coordinates pass through the viewport's zoom and origin into window device pixels,
 * then into logical pixels relative to the canvas. The drag and the selected band decide between
 * trim chip, length chip and action bar; the hover hit recorded by the pointer code decides the
 * guide and the hint. Each call starts from an empty result, so whatever no longer applies simply
 * drops out.
 */
#include "long_capture/editor/long_editor_overlay.hpp"

#include <algorithm>
#include <string>

namespace brivanta::long_capture {
namespace {

// Keeps a chip's corner at least 4 px inside the canvas and leaves x_room by y_room for its body.
// On a canvas smaller than that room the inner max takes over, because std::clamp needs an upper
// bound that is not below its lower one.
core::PointF kept_within(core::PointF p, float x_room, float y_room, float width, float height) {
    return {std::clamp(p.x, 4.0f, std::max(4.0f, width - x_room)), std::clamp(p.y, 4.0f, std::max(4.0f, height - y_room))};
}

core::BilingualText pixels_text(std::uint64_t n) {
    const std::string t = format_thousands(n);
    return {t + " 像素", t + " px"};
}

}  // namespace

LongEditorOverlay long_editor_overlay(const LongEditor& e) {
    LongEditorOverlay out;
    // The floor keeps the divisions by s finite even at a zero scale.
    const float s = std::max(e.scale_factor(), 0.1f);
    const auto& l = e.layout();
    const auto& doc = e.edit().current;
    const bool h = doc.horizontal;
    const float z = e.viewport().zoom();
    const float cw = static_cast<float>(l.canvas.width) / s, ch = static_cast<float>(l.canvas.height) / s;
    // Image pixels to canvas logical pixels.
    const auto at_x = [&](float x) { return (e.viewport().origin_x() + x * z - static_cast<float>(l.canvas.x)) / s; };
    // With origin_y 100, zoom 0.5, canvas.y 40 and scale 2, image row 200 lands at (100 + 100 -
    // 40) / 2 = 80.
    const auto at_y = [&](float y) { return (e.viewport().origin_y() + y * z - static_cast<float>(l.canvas.y)) / s; };
    const float right = at_x(static_cast<float>(doc.width)), bottom = at_y(static_cast<float>(doc.height));
    const EditorDrag& drag = e.drag();

    if (const auto* t = drag.as<DragTrimming>()) {
        const auto& k = t->kept;
        const float kl = at_x(static_cast<float>(k.x)), kt = at_y(static_cast<float>(k.y));
        const float kr = at_x(static_cast<float>(k.x + k.width)), kb = at_y(static_cast<float>(k.y + k.height));
        // The amount cut off: the kept rectangle's offset for left and top, its missing size for
        // right and bottom. The chip sits inside the kept area next to the moving edge, so the
        // right and bottom cases step back to make room for it.
        std::uint32_t n = 0;
        core::PointF p{kl + 8, kt + 8};
        switch (t->edge) {
            case ImageEdge::left: n = k.x; break;
            case ImageEdge::top: n = k.y; break;
            case ImageEdge::right: n = doc.width - k.width; p = {kr - 120, kt + 8}; break;
            case ImageEdge::bottom: n = doc.height - k.height; p = {kl + 8, kb - 30}; break;
        }
        const std::string count = format_thousands(n);
        out.trim_chip = OverlayChip{kept_within(p, 140, 26, cw, ch), {"裁掉 " + count + " 像素", "Trim " + count + " px"}};
    }

    if (const auto& band = e.selection().band()) {
        const float a0 = h ? at_x(static_cast<float>(band->first)) : at_y(static_cast<float>(band->first));
        const float a1 = h ? at_x(static_cast<float>(band->second)) : at_y(static_cast<float>(band->second));
        const std::uint32_t n = band->second - band->first;
        // Only the length is shown while the band is changing; the action bar waits until neither
        // of these drags is running.
        if (drag.is<DragSelecting>() || drag.is<DragAdjusting>()) {
            const core::PointF p = h ? core::PointF{a1 + 6, bottom - 30} : core::PointF{right - 110, a1 + 6};
            out.length_chip = OverlayChip{kept_within(p, 110, 26, cw, ch), pixels_text(n)};
        } else {
            core::PointF p;
            if (h) {
                p.x = a1 + 8;
                // The bar goes after the band, or before it when it would come within 8 px of the
                // canvas end. With cw 1000, a band end of 700 gives 708 + 268 = 976 and stays; 730
                // gives 1006 and flips.
                if (p.x + kActionBarWidth > cw - 8) p.x = a0 - 8 - kActionBarWidth;
                p.y = std::min(bottom, ch) - 12 - kActionBarHeight;
            } else {
                p.y = a1 + 8;
                if (p.y + kActionBarHeight > ch - 8) p.y = a0 - 8 - kActionBarHeight;
                p.x = std::min(right, cw) - 12 - kActionBarWidth;
            }
            // A band that fills the canvas has no room on either side, so the clamp then lays the
            // bar over it. 276 and 44 are the bar's width and height plus the 8 px margin.
            out.action_bar = core::PointF{std::clamp(p.x, 8.0f, std::max(8.0f, cw - 276)), std::clamp(p.y, 8.0f, std::max(8.0f, ch - 44))};
            const std::string count = format_thousands(n);
            out.selected_length = {"已选 " + count + " 像素", count + " px"};
        }
    }

    const EditorPointer& pointer = e.pointer();
    // Set ahead of the early return, so a running output or a held space bar does not remove the
    // edge highlight. hover_detail holds an ImageEdge only when the hover is edge_handle.
    if (drag.is<DragIdle>() && pointer.hover == LongEditorHit::edge_handle) out.hovered_edge = static_cast<ImageEdge>(pointer.hover_detail);
    if (!drag.is<DragIdle>() || e.status().busy() || !pointer.inside || pointer.space_held) return out;
    std::optional<core::BilingualText> hint;
    switch (pointer.hover) {
        case LongEditorHit::selection_edge:
            hint = core::BilingualText{"拖动调整删除范围", "Drag to adjust the selection"};
            break;
        case LongEditorHit::edge_handle:
            switch (static_cast<ImageEdge>(pointer.hover_detail)) {
                case ImageEdge::left: hint = core::BilingualText{"拖动裁掉左侧", "Drag to trim the left side"}; break;
                case ImageEdge::top: hint = core::BilingualText{"拖动裁掉顶部", "Drag to trim the top"}; break;
                case ImageEdge::right: hint = core::BilingualText{"拖动裁掉右侧", "Drag to trim the right side"}; break;
                case ImageEdge::bottom: hint = core::BilingualText{"拖动裁掉底部", "Drag to trim the bottom"}; break;
            }
            break;
        case LongEditorHit::image:
            // The guide follows the pointer itself, so it needs only the canvas offset and the
            // scale, not the zoom.
            out.guide = ((h ? pointer.position.x : pointer.position.y) - static_cast<float>(h ? l.canvas.x : l.canvas.y)) / s;
            hint = e.selection().band() ? core::BilingualText{"按住拖动重新选择；单击取消选择", "Drag to reselect · click to clear"}
                                        : core::BilingualText{"按住拖动，选择要删除的部分", "Drag to select a part to remove"};
            break;
        default:
            break;
    }
    if (hint) {
        const core::PointF p{(pointer.position.x - static_cast<float>(l.canvas.x)) / s + 14,
                             (pointer.position.y - static_cast<float>(l.canvas.y)) / s + 16};
        out.hint = OverlayChip{kept_within(p, 230, 28, cw, ch), *hint};
    }
    return out;
}

}  // namespace brivanta::long_capture
