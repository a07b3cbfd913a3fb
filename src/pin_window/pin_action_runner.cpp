#include "pin_window/pin_action_runner.hpp"

#include <algorithm>
#include <variant>

#include "capture_view/main_window_pages.hpp"
#include "pin/content/pin_adjustments.hpp"
#include "pin_window/pin_annotation.hpp"
#include "pin_window/pin_bounds.hpp"
#include "pin_window/pin_finish_frame.hpp"
#include "pin_window/pin_colour_pick.hpp"
#include "pin_window/pin_control.hpp"
#include "pin_window/pin_duplicate.hpp"
#include "pin_window/pin_edit_copy.hpp"
#include "pin_window/pin_geometry.hpp"
#include "pin_window/pin_ocr_find.hpp"
#include "pin_window/pin_output.hpp"
#include "pin_window/pin_popups.hpp"
#include "pin_window/pin_recognition.hpp"
#include "pin_window/pin_record_sync.hpp"
#include "pin_window/pin_shadow.hpp"
#include "pin_window/pin_sizing.hpp"
#include "pin_window/pin_title_editor.hpp"
#include "pin_window/pin_text_actions.hpp"
#include "pin_window/pin_steps.hpp"
#include "pin_window/pin_view_utility.hpp"
#include "pin_window/pin_window_attributes.hpp"
#include "platform/window_attributes.hpp"
#include "settings/immediate_choices.hpp"

namespace brivanta::pin_window {

namespace {

const core::BilingualText kLockedNotice{"已锁定交互；按 L 解锁", "Interaction locked; press L to unlock"};

// The image adjustments and their undo and redo.
bool is_adjustment(PinCode code) {
    switch (code) {
    case PinCode::Rotate:
    case PinCode::FlipHorizontal:
    case PinCode::FlipVertical:
    case PinCode::Grayscale:
    case PinCode::Invert:
    case PinCode::Brightness:
    case PinCode::ResetAdjustments:
    case PinCode::UndoAdjustment:
    case PinCode::RedoAdjustment: return true;
    default: return false;
    }
}

bool refused_while_locked(PinCode code) {
    switch (code) {
    case PinCode::Edit:
    case PinCode::Crop:
    case PinCode::SetZoom:
    case PinCode::FitScreen:
    case PinCode::OriginalSize:
    case PinCode::ToggleThumbnail: return true;
    default: return is_adjustment(code);
    }
}

// The actions that take the drawing as it stands: its unfinished step is committed first.
bool needs_output_ready(PinCode code) {
    switch (code) {
    case PinCode::Edit:
    case PinCode::Crop:
    case PinCode::Duplicate:
    case PinCode::ToggleLock:
    case PinCode::ToggleClickThrough:
    case PinCode::Hide:
    case PinCode::ToggleTextSelection:
    case PinCode::CopyText:
    case PinCode::PickColor: return true;
    default: return false;
    }
}

// Locking, click-through, hiding and closing end colour picking first.
bool ends_colour_pick(PinCode code) {
    return code == PinCode::ToggleLock || code == PinCode::ToggleClickThrough || code == PinCode::Hide ||
           code == PinCode::Close;
}

bool is_zoom(PinCode code) {
    return code == PinCode::SetZoom || code == PinCode::FitScreen || code == PinCode::OriginalSize ||
           code == PinCode::ToggleThumbnail;
}

AdjustmentChange change_of(PinAction action) {
    switch (*action.code()) {
    case PinCode::Rotate: return {.turns = static_cast<std::uint8_t>(action.small() & 3)};
    case PinCode::FlipHorizontal: return {.flip_x = true};
    case PinCode::FlipVertical: return {.flip_y = true};
    case PinCode::Grayscale: return {.grayscale = true};
    case PinCode::Invert: return {.invert = true};
    case PinCode::Brightness: return {.brightness_delta = action.delta()};
    default: return {.reset = true};
    }
}

// The adjusted frame takes the window at the current zoom (a quarter turn swaps the sides), its
// centre staying where it was.
void show_adjusted_frame(PinView& view, std::shared_ptr<const image::BgraImage> frame) {
    view.set_current(std::move(frame));
    // The drawing was flattened into the image before the change: while annotating, drawing goes
    // on over the new frame.
    if (view.annotations().toolbar_shown()) (void)pin_enter_annotation_edit(view);
    if (auto* window = view.window()) {
        if (auto resized = resize_pin_window_to_finish_frame(view, *window); !resized) {
            view.show_status(resized.error().message());
        }
    }
}

// The frame of `next` off the UI thread: the shown pixels mirrored when the change allows it (a
// flip or a half turn), else the original processed again.
core::Result<image::BgraImage> adjusted_frame(const image::BgraImage& original, const image::BgraImage& shown,
                                              const pin::WireAdjustments& previous, const pin::WireAdjustments& next) {
    BRIVANTA_TRY(const auto outcome, plan_pin_geometry_change(previous, next, original.width, original.height));
    if (const auto* plan = std::get_if<PinGeometryPlan>(&outcome)) {
        image::BgraImage mirrored = shown;
        BRIVANTA_TRY_VOID(apply_pin_geometry_change(*plan, mirrored.width, mirrored.height, mirrored.pixels));
        return mirrored;
    }
    return pin::adjust_pin_pixels(original, next, 4);
}

// Applies `next` (already in the history): all zero returns to the original itself; otherwise one
// job at a time makes the new frame, and the pin takes no other adjustment until it is done, so
// the frame shown always belongs to the content's adjustments. A failed job puts the previous
// adjustments and history back.
void apply_pin_adjustments(PinView& view, const pin::WireAdjustments& next, PinAdjustmentHistory before) {
    const pin::WireAdjustments previous = view.content().adjustments();
    view.content().set_adjustments(next);
    if (next == pin::WireAdjustments{}) {
        view.show_status({});
        show_adjusted_frame(view, view.base());
        return;
    }
    view.jobs().start_background();
    view.jobs().start_image_processing();
    using Adjusted = core::Result<image::BgraImage>;
    view.app().background().spawn<Adjusted>(
        [original = view.base(), shown = view.current_frame(), previous, next]() -> Adjusted {
            return adjusted_frame(*original, *shown, previous, next);
        },
        [weak = view.weak_from_this(), previous, before = std::move(before)](Adjusted adjusted) mutable {
            auto live = weak.lock();
            if (!live) return;
            live->jobs().end_background();
            live->jobs().end_image_processing();
            if (!adjusted) {
                live->content().restore_adjustments(previous, std::move(before));
                live->show_status(adjusted.error().message());
                return;
            }
            show_adjusted_frame(*live, std::make_shared<const image::BgraImage>(std::move(*adjusted)));
        }).detach();
}

void run_adjustment(PinView& view, PinAction action, ui::Window& window) {
    if (view.jobs().background()) return;
    const auto code = *action.code();
    PinContent& content = view.content();
    std::optional<pin::WireAdjustments> next;
    PinAdjustmentHistory before = content.history();
    if (code == PinCode::UndoAdjustment || code == PinCode::RedoAdjustment) {
        const bool redo = code == PinCode::RedoAdjustment;
        // The annotations and the content snapshots take the step when theirs is the one due.
        if (step_pin_history(view, window, redo)) return;
        next = redo ? content.history().redo(content.adjustments()) : content.history().undo(content.adjustments());
    } else {
        // The annotations become part of the image the adjustment works on.
        if (auto flattened = flatten_pin_annotations(view, window); !flattened) {
            view.show_status(flattened.error().message());
            return;
        }
        content.snapshots().clear_redo();
        before = content.history();
        next = apply_adjustment_change(content.adjustments(), change_of(action));
        content.history().push(content.adjustments());
    }
    if (next) apply_pin_adjustments(view, *next, std::move(before));
}

void set_topmost(PinView& view, ui::Window& window, bool topmost) {
    auto done = platform::set_window_topmost(window.native_window(), topmost);
    if (!done) {
        view.show_status(done.error().message());
        return;
    }
    view.flags().set_always_on_top(topmost);
    sync_pin_shadow(window.native_window());
}

void toggle_click_through(PinView& view, ui::Window& window) {
    const bool on = !view.flags().click_through();
    auto done = set_pin_window_click_through(window.native_window(), on);
    if (!done) {
        view.show_status(done.error().message());
        return;
    }
    view.flags().set_click_through(on);
    dismiss_pin_popups(view);
    if (on) {
        view.show_status({"鼠标已穿透 · 托盘右键 → 恢复贴图交互", "Click-through on · tray right-click → Restore pin interaction"});
    } else {
        view.status().clear();
    }
}

void set_opacity(PinView& view, ui::Window& window, std::uint8_t value) {
    const std::uint8_t alpha = std::max<std::uint8_t>(value, 26);
    auto done = set_pin_window_opacity(window.native_window(), alpha);
    if (!done) {
        view.show_status(done.error().message());
        return;
    }
    view.presentation().set_opacity(alpha);
}

void toggle_thumbnail(PinView& view, ui::Window& window) {
    PinPresentation& presentation = view.presentation();
    const PinSize frame = pin_framed_size(view);
    core::Result<void> done = core::ok();
    if (!presentation.thumbnail()) {
        const float longer = static_cast<float>(std::max(frame.width, frame.height));
        presentation.remember_zoom_before_thumbnail();
        done = set_pin_zoom(view, window, std::min(1.0f, 160.0f / std::max(longer, 1.0f)), {}, true);
    } else {
        done = set_pin_zoom(view, window, presentation.zoom_before_thumbnail(), {}, true);
    }
    if (!done) {
        view.show_status(done.error().message());
        return;
    }
    presentation.set_thumbnail(!presentation.thumbnail());
}

void hide_pin(PinView& view, ui::Window& window) {
    if (auto hidden = hide_pin_in_workspace(view, window); !hidden) view.show_status(hidden.error().message());
}

// The Chrome action: the toolbar and annotation mode together. A locked pin refuses to open
// them, but closes them.
core::Result<void> toggle_annotation_toolbar(PinView& view, ui::Window& window) {
    if (view.annotations().toolbar_shown()) {
        BRIVANTA_TRY_VOID(view.set_annotation_mode(false));
        view.annotations().set_toolbar_shown(false);
        if (view.chrome()) (void)view.chrome()->set_toolbar_shown(false);
        return core::ok();
    }
    if (view.flags().locked()) {
        view.show_status({"已锁定，按 L 解锁后标注", "Locked; press L to unlock before annotating"});
        return core::ok();
    }
    end_pin_window_gesture(view, window);
    end_pin_text_drag(view, window);
    view.ocr().text().set_on(false);
    end_pin_colour_pick(view);
    view.status().clear();
    BRIVANTA_TRY_VOID(view.set_annotation_mode(true));
    view.annotations().set_toolbar_shown(true);
    // Drawing with the pen works without the toolbar window: a toolbar that cannot be shown is
    // no failure of annotation mode, only a notice on the pin.
    if (view.chrome()) {
        if (auto shown = view.chrome()->set_toolbar_shown(true); !shown) view.show_status(shown.error().message());
    }
    return core::ok();
}

// Hiding the editable annotations waits for a running job and for a drag; hidden ones still go
// into every export.
core::Result<void> toggle_annotation_visibility(PinView& view) {
    if (view.jobs().background() || view.mode().gesture()) {
        return core::Error::busy(core::BilingualText::untranslated("请先完成图像处理或贴图拖动"));
    }
    BRIVANTA_TRY_VOID(pin_annotation_output_ready(view));
    const bool were_shown = view.annotations().shown();
    view.annotations().set_shown(!were_shown);
    view.show_status(were_shown ? core::BilingualText{"已隐藏可编辑标注（仅预览，复制与保存仍包含标注）",
                                                      "Editable annotations hidden (preview only; copy and save still include them)"}
                                : core::BilingualText{"已显示可编辑标注", "Editable annotations shown"});
    return core::ok();
}

// The wheel anchor is a setting: it is stored, every pin of the process takes it, and the pin says
// which it is now.
core::Result<void> set_wheel_anchor(PinView& view, settings::PinZoomAnchor anchor) {
    const auto& places = view.context().places;
    settings::SettingsDraft draft{settings::load_settings(places), std::nullopt};
    if (!settings::store_pin_zoom_anchor_choice(draft, places, anchor, {})) {
        view.show_status(draft.status.value_or(core::BilingualText{}));
        return core::ok();
    }
    view.presentation().set_wheel_anchor(anchor);
    broadcast_pin_zoom_anchor(view.app(), anchor);
    const core::BilingualText name = pin_zoom_anchor_label(anchor);
    view.show_status({"滚轮缩放中心：" + name.zh, "Wheel zoom anchor: " + name.en});
    return core::ok();
}

// Where a command goes in each mode: a closing pin takes none, a window gesture no zoom (the
// gesture sets the size itself), and while colour picking is on Copy copies the colour.
struct CommandRoute {
    bool runs = true;
    bool copies_colour = false;
};
CommandRoute route_in(const PinClosing&, PinCode) { return {false, false}; }
CommandRoute route_in(const PinWindowGesturing& gesturing, PinCode code) {
    return {!is_zoom(code), gesturing.picking.has_value()};
}
CommandRoute route_in(const PinPicking&, PinCode) { return {true, true}; }
template <class Mode> CommandRoute route_in(const Mode&, PinCode) { return {}; }

// The guards every command passes: recognised text that no longer matches the content goes,
// the image being reprocessed holds back what would read it, the drawing's unfinished step is
// committed for what takes the drawing, and a locked pin refuses what would change it. A refusal
// shows its notice.
bool passes_guards(PinView& view, PinCode code, ui::Window& window) {
    check_pin_recognition_current(view);
    if ((code == PinCode::Edit || code == PinCode::Crop || code == PinCode::Duplicate) &&
        view.jobs().image_processing()) {
        view.show_status(core::BilingualText::untranslated("贴图图像正在处理，请稍后再试"));
        window.refresh();
        return false;
    }
    if (needs_output_ready(code)) {
        if (auto ready = ensure_pin_annotation_output_ready(view, window); !ready) {
            view.show_status(ready.error().message());
            if (view.chrome()) view.chrome()->pin_changed();
            window.refresh();
            return false;
        }
    }
    if (view.flags().locked() && refused_while_locked(code)) {
        view.show_status(kLockedNotice);
        window.refresh();
        return false;
    }
    return true;
}

void pick_colour(PinView& view, ui::Window& window) {
    if (view.jobs().background()) return;
    if (view.annotations().toolbar_shown() && view.chrome()) {
        (void)view.chrome()->set_toolbar_shown(false);
        view.annotations().set_toolbar_shown(false);
        view.annotations().set_mode(false);
    }
    view.ocr().text().set_on(false);
    end_pin_text_drag(view, window);
    toggle_pin_colour_pick(view, window);
}

// The wheel starts afresh, and drags end: a locked pin takes neither. The drawing input follows
// the lock (pin_annotation_takes_input); the toolbar redraws with the pin's change.
core::Result<void> toggle_lock(PinView& view, ui::Window& window) {
    view.flags().toggle_lock();
    view.presentation().restart_wheel();
    // A click pending on a panel of the recognised text was made for the other lock state.
    clear_pin_find_actions(view);
    view.ocr().panels().sensitive_cell()->clear();
    if (view.ocr().text().drag_anchor()) end_pin_text_drag(view, window);
    end_pin_window_gesture(view, window);
    core::Result<void> done = core::ok();
    if (view.mode().is<PinDrawing>()) done = pin_annotation_output_ready(view);
    window.focus(view.focus_handle());
    return done;
}

core::Result<void> run_command(PinView& view, PinAction action, ui::Window& window, bool copies_colour) {
    switch (*action.code()) {
    case PinCode::Copy:
        if (copies_colour) {
            copy_pin_colour(view, window, view.status().pointer_at());
        } else if (!run_pin_text_action(view, action, window)) {
            export_pin_output(view, PinOutputKind::copy);
        }
        return core::ok();
    case PinCode::PickColor: pick_colour(view, window); return core::ok();
    case PinCode::ManagePins: return capture_view::show_main_window_page(capture_view::kPinsPage);
    case PinCode::Duplicate: return duplicate_pin(view, window);
    case PinCode::Edit: return open_pin_copy_in_editor(view, annotation::Tool::Edit);
    case PinCode::Crop: return open_pin_copy_in_editor(view, annotation::Tool::Crop);
    case PinCode::Save: export_pin_output(view, PinOutputKind::save); return core::ok();
    case PinCode::QuickSave: export_pin_output(view, PinOutputKind::quick_save); return core::ok();
    case PinCode::SetZoom:
    case PinCode::OriginalSize: {
        const float zoom = *action.code() == PinCode::SetZoom ? action.zoom() : 1.0f;
        auto done = set_pin_zoom(view, window, zoom, {settings::PinZoomAnchor::top_left}, true);
        view.presentation().set_thumbnail(false);
        return done;
    }
    case PinCode::SetWheelAnchor: return set_wheel_anchor(view, action.anchor());
    case PinCode::FitScreen: return fit_pin_to_screen(view, window);
    case PinCode::SetOpacity: set_opacity(view, window, action.small()); return core::ok();
    case PinCode::ToggleThumbnail: toggle_thumbnail(view, window); return core::ok();
    case PinCode::ToggleTopmost: set_topmost(view, window, !view.flags().always_on_top()); return core::ok();
    case PinCode::ToggleShadow:
        view.flags().toggle_shadow();
        view.show_status(view.flags().window_shadow() ? core::BilingualText{"窗口阴影已开启", "Window shadow on"}
                                                      : core::BilingualText{"窗口阴影已关闭", "Window shadow off"});
        return core::ok();
    case PinCode::ToggleAnnotations: {
        auto done = toggle_annotation_visibility(view);
        if (done) reset_pin_recognition(view);
        return done;
    }
    case PinCode::ToggleTextSelection:
    case PinCode::RecognizeText:
    case PinCode::ScanQr:
    case PinCode::CopyText:
    case PinCode::CopySelectedText:
    case PinCode::CopyParagraphText:
    case PinCode::CopyTable:
    case PinCode::SetMarkColor:
    case PinCode::ClearTextSelection: run_pin_text_action(view, action, window); return core::ok();
    case PinCode::ToggleLock: return toggle_lock(view, window);
    case PinCode::ToggleClickThrough: toggle_click_through(view, window); return core::ok();
    case PinCode::Hide: hide_pin(view, window); return core::ok();
    case PinCode::Close: request_pin_close(view, window); return core::ok();
    case PinCode::SetTitle: begin_pin_title_edit(view, window); return core::ok();
    case PinCode::Chrome: return toggle_annotation_toolbar(view, window);
    default: break;
    }
    if (is_adjustment(*action.code())) {
        run_adjustment(view, action, window);
    } else {
        view.show_status({"此操作在贴图中尚不可用", "This command is not available on pins yet"});
    }
    return core::ok();
}

} // namespace

bool adjustment_action_is_noop(PinAction action, const pin::WireAdjustments& current) {
    const auto code = action.code();
    if (!code) return true;
    switch (*code) {
    case PinCode::ResetAdjustments: return current == pin::WireAdjustments{};
    case PinCode::Rotate: return (action.small() & 3) == 0;
    case PinCode::Brightness:
        return action.delta() == 0 || std::clamp(current.brightness + action.delta(), -100, 100) == current.brightness;
    default: return false;
    }
}


void run_pin_action(PinView& view, PinAction action, ui::Window& window) {
    const auto code = action.code();
    if (!code) return;
    if (adjustment_action_is_noop(action, view.content().adjustments())) {
        if (view.chrome() && view.chrome()->close_menu()) window.refresh();
        return;
    }
    if (view.chrome()) view.chrome()->close_menu();
    const CommandRoute route = std::visit([&](const auto& mode) { return route_in(mode, *code); }, view.mode().state());
    // A running output takes nothing more either.
    if (!route.runs || view.jobs().output()) return;
    if (!passes_guards(view, *code, window)) return;
    if (ends_colour_pick(*code)) end_pin_colour_pick(view);
    const core::Result<void> done = run_command(view, action, window, route.copies_colour);
    if (!done) view.show_status(done.error().message());
    if (view.chrome()) view.chrome()->pin_changed();
    window.refresh();
}

} // namespace brivanta::pin_window
