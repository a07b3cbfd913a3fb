/*
 * Keeps a long document's view consistent while it is resized, zoomed, edited and output. The
 * document lives in edit_, and each successful change publishes a new snapshot and revision
 * through refresh_after_edit. Positions follow one relation, screen = zoom × image + origin, and
 * the "along" helpers apply it to whichever axis the document runs on. Zooms, scrolls and refits
 * end in clamp_view. Commands enter through run, which refuses them while an output is in
 * progress; that state lasts from a successful output command until end_output.
 */
#include "long_capture/editor/long_editor_view.hpp"

#include <algorithm>
#include <cmath>
#include <string>

// The long editor's layout, fits, zoom, commands, edits and status; its pointer and keys are
// long_editor_pointer and long_editor_keys.
namespace brivanta::long_capture {
namespace {

using Cmd = LongEditorCommand;

// A floor above zero matters because the view code divides by the zoom.
constexpr float kLeastZoom = 0.0001f;
constexpr float kMostZoom = 8;
constexpr float kZoomStep = 1.25f;

// Rounds a logical length to device pixels and returns at least 1: 10 at scale 1.25 is 12.5 and
// becomes 13.
std::uint32_t device(float logical, float scale) {
    return std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::lround(std::max(logical * scale, 0.0f))));
}

// Works in whole tenths, so the value must not be negative: 45.67 becomes 457 and prints as 45.7.
std::string one_decimal(double v) {
    const auto tenths = static_cast<std::uint64_t>(std::llround(v * 10));
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

}  // namespace

// The snapshot is copied from edit_.current, which relies on edit_ being declared before snapshot_
// in the class.
LongEditor::LongEditor(long_clip::LongDocument document)
    : edit_(long_clip::new_long_edit_document(std::move(document))),
      snapshot_(std::make_shared<const long_clip::LongDocument>(edit_.current)) {}

float LongEditor::along_size() const {
    const auto& c = edit_.current;
    return static_cast<float>(c.horizontal ? c.width : c.height);
}
float LongEditor::cross_size() const {
    const auto& c = edit_.current;
    return static_cast<float>(c.horizontal ? c.height : c.width);
}
float LongEditor::margin() const { return 28 * std::max(scale_, 1.0f); }
float LongEditor::along_origin() const { return edit_.current.horizontal ? viewport_.origin_x() : viewport_.origin_y(); }
float LongEditor::canvas_along_start() const {
    return static_cast<float>(edit_.current.horizontal ? layout_.canvas.x : layout_.canvas.y);
}
float LongEditor::canvas_along_length() const {
    return static_cast<float>(edit_.current.horizontal ? layout_.canvas.width : layout_.canvas.height);
}
void LongEditor::set_along_origin(float origin) {
    if (edit_.current.horizontal) viewport_.place(viewport_.zoom(), origin, viewport_.origin_y());
    else viewport_.place(viewport_.zoom(), viewport_.origin_x(), origin);
}

void LongEditor::clamp_view() {
    const float z = viewport_.zoom();
    const auto& c = layout_.canvas;
    viewport_.place(z,
                    clamp_or_centre_image_origin(viewport_.origin_x(), static_cast<float>(edit_.current.width) * z,
                                                 static_cast<float>(c.x), static_cast<float>(c.width), margin()),
                    clamp_or_centre_image_origin(viewport_.origin_y(), static_cast<float>(edit_.current.height) * z,
                                                 static_cast<float>(c.y), static_cast<float>(c.height), margin()));
}

// Measures the canvas less a margin on both sides and never enlarges beyond 1. At scale 1, a
// canvas 856 across leaves 800, so an image 1600 across gets 0.5. Fitting the whole image also
// considers the length and takes the smaller zoom.
float LongEditor::fit_zoom(FitMode mode) const {
    const bool h = edit_.current.horizontal;
    const float canvas_cross = static_cast<float>(h ? layout_.canvas.height : layout_.canvas.width);
    const float cross = std::max(canvas_cross - 2 * margin(), 1.0f) / std::max(cross_size(), 1.0f);
    const float along = std::max(canvas_along_length() - 2 * margin(), 1.0f) / std::max(along_size(), 1.0f);
    const float fit = mode == FitMode::fit_whole ? std::min(cross, along) : cross;
    return std::clamp(fit, kLeastZoom, 1.0f);
}

// In a fit mode, recomputes the zoom but keeps the same image pixel at the canvas's start; in
// manual mode the zoom stays and only the clamp applies. With start 48, origin -952 and zoom 0.5,
// pixel 2000 is at the start; a new zoom of 0.25 gives origin -452.
void LongEditor::refit() {
    if (viewport_.fit_mode() != FitMode::manual) {
        const float old_zoom = viewport_.zoom();
        const float zoom = fit_zoom(viewport_.fit_mode());
        const float start = canvas_along_start();
        const float along = start - (start - along_origin()) / old_zoom * zoom;
        viewport_.place(zoom, viewport_.origin_x(), viewport_.origin_y());
        set_along_origin(along);
    }
    clamp_view();
}

void LongEditor::lay_out(float width, float height, float scale) {
    // Set before anything else, because device and margin below depend on it; a scale of zero or
    // less counts as 1.
    scale_ = scale > 0 ? scale : 1;
    window_width_ = width;
    window_height_ = height;
    const std::uint32_t w = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::max(width, 0.0f)));
    const std::uint32_t h = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::max(height, 0.0f)));
    const std::uint32_t toolbar = device(48, scale_), status = device(32, scale_);
    const std::uint32_t rail = device(128, scale_), pad = device(10, scale_);
    // The comparisons guard the unsigned subtractions here and below: a window too small for its
    // bars gets lengths of 1 instead of wrapping around. At 1000 by 800 and scale 1, a vertical
    // document gets a canvas of 872 by 720 at (0, 48) and a rail at x 872.
    const std::uint32_t content = h > toolbar + status + 1 ? h - toolbar - status : 1;
    if (!edit_.current.horizontal) {
        layout_.canvas = {0, toolbar, w > rail + 1 ? w - rail : 1, content};
        layout_.rail = {layout_.canvas.width, toolbar, rail, content};
    } else {
        layout_.canvas = {0, toolbar, w, content > rail + 1 ? content - rail : 1};
        layout_.rail = {0, toolbar + layout_.canvas.height, layout_.canvas.width, rail};
    }
    const auto inset = [pad](std::uint32_t length) { return length > 2 * pad + 1 ? length - 2 * pad : 1; };
    layout_.rail_inner = {layout_.rail.x + pad, layout_.rail.y + pad, inset(layout_.rail.width), inset(layout_.rail.height)};
    // An unchanged canvas size leaves the zoom and position alone, which lets run lay out again
    // before a command without disturbing the view.
    if (layout_.canvas.width == last_canvas_width_ && layout_.canvas.height == last_canvas_height_) return;
    // Canvas sides are at least 1, so two zeros can only mean that nothing has been laid out yet.
    const bool first = last_canvas_width_ == 0 && last_canvas_height_ == 0;
    last_canvas_width_ = layout_.canvas.width;
    last_canvas_height_ = layout_.canvas.height;
    if (first) {
        viewport_.place(fit_zoom(FitMode::fit_cross), static_cast<float>(layout_.canvas.x), static_cast<float>(layout_.canvas.y));
        set_along_origin(canvas_along_start() + 28 * scale_);
        clamp_view();
    } else {
        refit();
    }
}

// Keeps the image point under (x, y) where it is. With x 500, origin 100 and zoom 0.5 that is
// image pixel 800; at zoom 1 the origin becomes -300. Switching to manual mode stops a later
// resize from replacing the chosen zoom.
void LongEditor::zoom_at(float zoom, float x, float y) {
    viewport_.set_fit_mode(FitMode::manual);
    // An image so long that it fits whole only below 0.25 may still be zoomed out to that fit; for
    // others the limit is 0.25.
    const float lower = std::min(fit_zoom(FitMode::fit_whole), 0.25f);
    const float next = std::max(std::clamp(zoom, lower, kMostZoom), kLeastZoom);
    const float old = viewport_.zoom();
    viewport_.place(next, x - (x - viewport_.origin_x()) / old * next, y - (y - viewport_.origin_y()) / old * next);
    clamp_view();
}

// The delta is added to the origin in device pixels, so a negative one brings later parts of the
// image into view.
void LongEditor::scroll_by(float delta) {
    set_along_origin(along_origin() + delta);
    clamp_view();
}

// Publishes a new object rather than changing the old one, so a render still holding the previous
// snapshot keeps reading consistent data.
void LongEditor::refresh_after_edit() {
    ++revision_;
    snapshot_ = std::make_shared<const long_clip::LongDocument>(edit_.current);
    if (const auto& band = selection_.band(); band && static_cast<float>(band->second) > along_size()) selection_.clear();
    refit();
}

// Applies the edit and then scrolls so that the content at the canvas's start stays there, or what
// follows it if it was removed.
bool LongEditor::apply_edit(const LongEdit& edit) {
    const float zoom = viewport_.zoom();
    // The image pixel at the canvas's start must be taken now, since refresh_after_edit refits and
    // may change both zoom and origin.
    float p = (canvas_along_start() - along_origin()) / zoom;
    const bool h = edit_.current.horizontal;
    const auto* crop = std::get_if<image::PixelRect>(&edit);
    const auto* band = std::get_if<std::pair<std::uint32_t, std::uint32_t>>(&edit);
    auto changed = crop ? long_clip::crop_long_document(edit_, *crop)
                        : long_clip::delete_long_document_range(edit_, band->first, band->second);
    if (!changed) {
        status_.fail(changed.error().message());
        return false;
    }
    // The edit changed nothing, so the selection, last edit and revision stay as they are and no
    // error is shown.
    if (!*changed) return false;
    selection_.clear();
    last_edit_ = edit;
    refresh_after_edit();
    if (crop) {
        p -= static_cast<float>(h ? crop->x : crop->y);
        // Across the axis the origin moves by the cropped offset at the zoom before the edit, to
        // offset the pixels lost on that side.
        const float cross_shift = static_cast<float>(h ? crop->y : crop->x) * zoom;
        if (h) viewport_.place(viewport_.zoom(), viewport_.origin_x(), viewport_.origin_y() + cross_shift);
        else viewport_.place(viewport_.zoom(), viewport_.origin_x() + cross_shift, viewport_.origin_y());
        status_.tell({"已裁剪 · Ctrl+Z 撤销", "Cropped · Ctrl+Z undoes"});
    } else {
        const auto [start, end] = *band;
        const auto fs = static_cast<float>(start), fe = static_cast<float>(end);
        // When 1000 to 1500 is removed, a position of 800 stays, 1200 falls inside and becomes
        // 1000, and 2000 becomes 1500.
        p = p <= fs ? p : p < fe ? fs : p - (fe - fs);
        const std::string n = format_thousands(end - start);
        status_.tell({"已删除 " + n + " 像素 · Ctrl+Z 撤销", "Removed " + n + " px · Ctrl+Z undoes"});
    }
    // Uses the zoom as it is after the refit above; the refit that follows keeps this pixel at the
    // start unless the clamp has to move it.
    set_along_origin(canvas_along_start() - p * viewport_.zoom());
    refit();
    return true;
}

// Revert shares undo's condition, so it is offered only while there is an edit to undo. The run
// method does not call this: it checks just the busy state, and the selection edits do nothing
// without a band.
bool LongEditor::command_enabled(Cmd command) const {
    if (status_.busy()) return false;
    switch (command) {
        case Cmd::undo:
        case Cmd::revert:
            return !edit_.undo.empty();
        case Cmd::redo:
            return !edit_.redo.empty();
        case Cmd::delete_selection:
        case Cmd::keep_selection:
        case Cmd::clear_selection:
            return selection_.band().has_value();
        default:
            return true;
    }
}

std::optional<core::BilingualText> LongEditor::output_limit_refusal() const {
    const std::uint32_t w = edit_.current.width, h = edit_.current.height;
    // Widened before multiplying, because 100,000 × 50,000 already exceeds 32 bits. Both sides and
    // the area must pass: 1,200 × 30,000 has short enough sides but is refused for its 36 million
    // pixels, while exactly 32 million is accepted.
    const std::uint64_t pixels = static_cast<std::uint64_t>(w) * h;
    if (w < 65'536 && h < 65'536 && pixels <= 32'000'000) return std::nullopt;
    const std::string size = format_thousands(w) + " × " + format_thousands(h);
    return core::BilingualText{
        "长图 " + size + "（约 " + format_thousands((pixels + 9'999) / 10'000) +
            " 万像素）超过输出上限 3200 万像素或单边 65535：请拖选删去不需要的部分，或拖动边缘裁剪后再输出",
        "The image is " + size + " (about " + one_decimal(static_cast<double>(pixels) / 1e6) +
            " MP), over the 32 MP / 65535 px output limit: drag to remove parts or trim the edges first"};
}

LongEditorOutcome LongEditor::run(Cmd command) {
    LongEditorOutcome out;
    if (status_.busy()) return out;
    // Works from the window size and scale stored by the last lay_out call; output commands leave
    // the layout alone.
    if (!is_output_command(command)) lay_out(window_width_, window_height_, scale_);
    status_.clear_feedback();
    out.repaint = true;
    // Asks the window to release the pointer only if a drag was really in progress.
    const auto end_drag = [&] {
        if (drag_.is<DragIdle>()) return;
        drag_.end();
        out.release_pointer = true;
    };
    const auto canvas_centre = [&] {
        return std::pair{static_cast<float>(layout_.canvas.x) + static_cast<float>(layout_.canvas.width) / 2,
                         static_cast<float>(layout_.canvas.y) + static_cast<float>(layout_.canvas.height) / 2};
    };
    switch (command) {
        case Cmd::delete_selection:
            if (const auto band = selection_.band()) apply_edit(LongEdit{*band});
            break;
        case Cmd::keep_selection:
            if (const auto band = selection_.band()) {
                const auto& c = edit_.current;
                const std::uint32_t n = band->second - band->first;
                // Keeping a band is a crop over the full cross extent: 1000 to 1500 of a vertical
                // image 800 wide becomes a rectangle at (0, 1000), 800 by 500.
                apply_edit(LongEdit{c.horizontal ? image::PixelRect{band->first, 0, n, c.height}
                                                 : image::PixelRect{0, band->first, c.width, n}});
            }
            break;
        case Cmd::clear_selection:
            end_drag();
            selection_.clear();
            break;
        case Cmd::undo:
        case Cmd::redo:
        case Cmd::revert: {
            end_drag();
            const bool changed = command == Cmd::undo   ? long_clip::undo_long_document_edit(edit_)
                                 : command == Cmd::redo ? long_clip::redo_long_document_edit(edit_)
                                                        : long_clip::restore_original_long_document(edit_);
            if (changed) {
                selection_.clear();
                // An empty last edit tells that the old tiles cannot be re-placed by a crop or
                // band; given it, LongEditorTiles::after_edit only clears its lists.
                last_edit_.reset();
                refresh_after_edit();
                status_.clear_error();
            }
            break;
        }
        case Cmd::fit_cross:
        case Cmd::fit_whole:
            viewport_.set_fit_mode(command == Cmd::fit_cross ? FitMode::fit_cross : FitMode::fit_whole);
            refit();
            break;
        case Cmd::actual_size:
        case Cmd::zoom_in:
        case Cmd::zoom_out: {
            const auto [x, y] = canvas_centre();
            const float z = command == Cmd::actual_size ? 1
                            : command == Cmd::zoom_in   ? viewport_.zoom() * kZoomStep
                                                        : viewport_.zoom() / kZoomStep;
            // These three zoom about the canvas's centre and pass through zoom_at's limits, which
            // also leaves any fit mode.
            zoom_at(z, x, y);
            break;
        }
        case Cmd::copy:
        case Cmd::save:
        case Cmd::pin:
        case Cmd::annotate:
            end_drag();
            // A refused output becomes an error and never enters the busy state, so no end_output
            // is due for it.
            if (auto refusal = output_limit_refusal()) {
                status_.fail(std::move(*refusal));
                break;
            }
            // From here run ignores commands until end_output is called, so the caller must report
            // the end on failure as well as success.
            status_.start_output();
            status_.clear_error();
            out.output = command;
            break;
        case Cmd::return_to_capture:
            end_drag();
            out.close = true;
            break;
    }
    return out;
}

void LongEditor::end_output(std::optional<core::BilingualText> failure) {
    status_.end_output();
    if (failure) status_.fail(std::move(*failure));
}

// The order of the checks is the priority: a running output hides errors, and errors hide
// everything below. Feedback gives way to the drag hints while a drag is in progress, and the
// general hint appears only when nothing else applies.
core::BilingualText LongEditor::status_text() const {
    if (status_.busy()) return {"正在生成长图…", "Building the long image…"};
    if (status_.error()) return *status_.error();
    if (status_.feedback() && drag_.is<DragIdle>()) return *status_.feedback();
    if (drag_.is<DragSelecting>() || drag_.is<DragAdjusting>())
        return {"拖到画布边缘可自动滚动 · Esc 放弃", "Drag past the edge to auto-scroll · Esc cancels"};
    if (drag_.is<DragTrimming>()) return {"松开鼠标裁掉压暗部分 · Esc 放弃", "Release to trim the shaded part · Esc cancels"};
    if (selection_.band())
        return {"Delete 或 Enter 删除选中段 · 拖动红线调整 · 单击图片或 Esc 取消",
                "Delete or Enter removes it · drag the red lines to adjust · click or Esc clears"};
    if (edit_.current.horizontal)
        return {"左右拖动选择要删除的部分 · 拖动图片边缘裁掉开头、结尾或上下 · 滚轮浏览 · Ctrl+滚轮缩放 · 中键或空格拖动平移",
                "Drag left/right to select a part to remove · drag the image edges to trim · wheel scrolls · Ctrl+wheel "
                "zooms · middle-drag or Space pans"};
    return {"上下拖动选择要删除的部分 · 拖动图片边缘裁掉开头、结尾或两侧 · 滚轮浏览 · Ctrl+滚轮缩放 · 中键或空格拖动平移",
            "Drag up/down to select a part to remove · drag the image edges to trim · wheel scrolls · Ctrl+wheel zooms · "
            "middle-drag or Space pans"};
}

}  // namespace brivanta::long_capture
