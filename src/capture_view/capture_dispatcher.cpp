#include "capture_view/capture_dispatcher.hpp"

#include <atomic>
#include <memory>

#include "annotation/editor/commit.hpp"
#include "annotation/editor/group_scope.hpp"
#include "annotation/editor/operations.hpp"
#include "annotation/editor/selection.hpp"
#include "annotation/editor/selection_ops.hpp"
#include "annotation/editor/text_edit.hpp"
#include "capture_view/capture_output.hpp"
#include "capture_view/hover_target.hpp"
#include "capture_view/capture_text_press.hpp"
#include "capture_view/main_window_pages.hpp"
#include "capture_view/output_actions.hpp"
#include "capture_view/formula_panel/formula_panel_actions.hpp"
#include "capture_view/qr_panel/qr_panel_actions.hpp"
#include "capture_view/quick_action/quick_action_run.hpp"
#include "capture_view/selection_size.hpp"
#include "capture_view/state/view_gates.hpp"
#include "capture_view/style_persistence.hpp"
#include "capture_view/recognition/ocr_toolbar_start.hpp"
#include "capture_view/translation/capture_image_translate.hpp"
#include "settings/preferences.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::capture_view {

namespace {

// The rows of the recognition flyout the dispatcher runs itself (the others start recognitions).
constexpr std::uint8_t kFlyoutFormula = 3;
constexpr std::uint8_t kFlyoutTranslateImage = 4;
constexpr std::uint8_t kFlyoutScanQr = 5;

using Kind = CaptureActionKind;

bool is_one_of(Kind kind, std::initializer_list<Kind> kinds) {
    for (Kind k : kinds) {
        if (k == kind) return true;
    }
    return false;
}

void start_refresh(CaptureView& view, CaptureHost& host) {
    if (!capture_refresh_allowed(view)) {
        set_status(view, {"请先结束当前手势或关闭参数面板，再刷新截图",
                          "Finish the gesture or close the settings panel before refreshing"});
        host.redraw();
        return;
    }
    // A refresh keeps the styles; they are saved now, as an output would.
    persist_tool_styles(view);
    RefreshJob job{std::make_shared<std::atomic<bool>>(false)};
    view.jobs.start_refresh(job);
    view.popup.close();
    host.release_pointer_capture();
    set_status(view, {"正在刷新截图…", "Refreshing capture…"});
    host.start_refresh(job);
    host.redraw();
}

// The long capture and the recording work on the live desktop over the selection; once one has
// started, the frozen capture has done its part and ends.
void start_live_tool(CaptureView& view, CaptureHost& host,
                     core::Result<void> (CaptureHost::*open)(const core::DesktopRect& area)) {
    if (!is_plain_desktop_capture(view) || view.jobs.recognising() || view.jobs.saving() || view.jobs.handing_over())
        return;
    const auto area = capture_output_rect(view);
    if (!area) {
        set_status(view, area.error().message());
        return;
    }
    const core::DesktopRect global{view.frozen.desktop_origin().x + static_cast<std::int32_t>(area->x),
                                   view.frozen.desktop_origin().y + static_cast<std::int32_t>(area->y), area->width, area->height};
    if (auto started = (host.*open)(global); !started) {
        set_status(view, started.error().message());
        return;
    }
    end_capture(view, host);
}

void cancel(CaptureView& view, CaptureHost& host) {
    view.jobs.drop_handover();
    // Styles chosen in a capture that is then cancelled are still the user's latest choice.
    persist_tool_styles(view);
    end_capture(view, host);
}

// The three themes in turn (light, dark, system), stored as the only change of settings.json;
// the windows of the process follow at once.
void cycle_theme(CaptureView& view, CaptureHost& host) {
    if (!view.switches.settings_places()) return;
    const auto stored = settings::update_stored_settings(
        *view.switches.settings_places(),
        [](settings::Settings& fresh) {
            fresh.theme = static_cast<settings::Theme>((static_cast<std::uint8_t>(fresh.theme) + 1) % 3);
        },
        [](settings::SettingsFile& file, const settings::Settings& fresh) { file.theme = settings::settings_to_file(fresh).theme; });
    if (!stored) {
        set_status(view, stored.error().message());
        return;
    }
    view.switches.set_light_appearance(host.apply_theme(stored->theme));
}

// Opening the help waits for a save, a refresh, a composition in the open text and a press under
// way; between the presses of a polyline or a lasso it may open.
bool help_may_open(const CaptureView& view) {
    if (view.jobs.saving() || view.jobs.refresh() || composing_in_open_text(view)) return false;
    const auto& gesture = view.editing.editor().gesture;
    if (std::holds_alternative<std::monostate>(gesture)) return true;
    const bool between_presses = std::holds_alternative<annotation::PolylineGesture>(gesture) ||
                                 std::holds_alternative<annotation::LassoGesture>(gesture);
    return between_presses && !view.pointer_press.active();
}

// The group commands change the scope every edit works in: they wait for anything half-done.
bool group_command_busy(const CaptureView& view) {
    const auto& editor = view.editing.editor();
    const bool popup = view.popup.holds_edit();
    return view.jobs.recognising() || view.input_holds.composing() || editor.text_edit || editor.watermark.input_text ||
           editor.lasso_result || !std::holds_alternative<std::monostate>(editor.gesture) ||
           annotation::editor_pending_local_fill(editor) || popup;
}

// The kinds that leave a LocalFill being drawn as it is: history moves, clearing, Cancel and the
// finish and size popups.
bool keeps_pending_local_fill(const CaptureAction& action) {
    return is_one_of(action.kind, {Kind::Undo, Kind::Redo, Kind::ClearAll, Kind::Cancel}) ||
           (action.kind == Kind::TogglePopup && (static_cast<PopupKind>(action.payload) == PopupKind::Finish ||
                                               static_cast<PopupKind>(action.payload) == PopupKind::SelectionSize));
}

// The kinds that run while the input method composes in the open text, once the LocalFill being
// drawn is completed: switches, pages, popups and the view's zoom.
bool runs_while_composing(const CaptureAction& action) {
    return action.kind == Kind::TogglePopup ||
           is_one_of(action.kind, {Kind::OpenSettings, Kind::OpenHistory, Kind::PickColor, Kind::ToggleMagnifier,
                                   Kind::ToggleGuides, Kind::ToggleMousePointer, Kind::CycleTheme, Kind::ToggleMore,
                                   Kind::FitToWindow, Kind::ActualSize, Kind::ZoomBy});
}

// Whether the action may run beside what the editor holds: a composition in the open text refuses
// most commands (committing the text now would drop the characters being composed), the group
// commands wait for a calm editor, and most commands complete a LocalFill being drawn first. A
// refusal is said in the status line.
bool may_run_beside_editing(CaptureView& view, const CaptureAction& action) {
    const bool composing = composing_in_open_text(view);
    if (composing && !keeps_pending_local_fill(action) && !runs_while_composing(action)) {
        set_status(view, {"请先完成输入法组合文字", "Finish the IME composition first"});
        return false;
    }
    const bool group_command = is_one_of(action.kind, {Kind::EnterGroup, Kind::ExitGroup, Kind::RootGroup});
    if (!composing && group_command) {
        if (!group_command_busy(view)) return true;
        set_status(view, {"请先完成当前编辑或文字选择", "Finish the current edit or text selection first"});
        return false;
    }
    if (keeps_pending_local_fill(action)) return true;
    if (auto filled = compute_pending_local_fill(view); !filled) {
        set_status(view, filled.error().message());
        return false;
    }
    return true;
}

void run_handler(CaptureView& view, const CaptureAction& action, CaptureHost& host) {
    auto& editor = view.editing.writable_editor();
    switch (action.kind) {
        case Kind::SelectTool:
            if (action.payload <= static_cast<std::uint8_t>(annotation::Tool::SmartMosaic)) {
                annotation::editor_set_tool(editor, static_cast<annotation::Tool>(action.payload));
            }
            break;
        case Kind::Undo:
            annotation::editor_undo(editor);
            reset_text_caret(view);
            break;
        case Kind::Redo:
            annotation::editor_redo(editor);
            reset_text_caret(view);
            break;
        case Kind::ClearAll:
            annotation::editor_clear_objects(editor);
            reset_text_caret(view);
            break;
        case Kind::DeleteSelection: annotation::editor_delete_selection(editor); break;
        case Kind::Duplicate: annotation::editor_duplicate_selection(editor); break;
        case Kind::StraightenArrow: annotation::editor_straighten_arrow(editor); break;
        case Kind::GroupObjects: annotation::editor_group(editor, true); break;
        case Kind::UngroupObjects: annotation::editor_group(editor, false); break;
        case Kind::EnterGroup:
        case Kind::ExitGroup:
        case Kind::RootGroup: {
            const bool moved = action.kind == Kind::EnterGroup  ? annotation::editor_enter_group(editor)
                               : action.kind == Kind::ExitGroup ? annotation::editor_leave_group(editor)
                                                                : annotation::editor_leave_all_groups(editor);
            // A watermark text typed in the old scope does not follow into the new one.
            if (moved) {
                annotation::editor_close_watermark_input(editor);
                reset_text_caret(view);
            }
            break;
        }
        case Kind::RotateSelection: annotation::editor_rotate_selection(editor, action.value); break;
        case Kind::BringToFront: annotation::editor_arrange(editor, true); break;
        case Kind::SendToBack: annotation::editor_arrange(editor, false); break;
        case Kind::SelectCurrentScreen: {
            const auto screen = screen_index_at(view, view.pointer.position()).value_or(view.frozen.screen_index());
            if (screen < view.frozen.screens().size()) set_selection(view, view.frozen.screens()[screen]);
            break;
        }
        case Kind::SelectAll: set_selection(view, canvas_rect(view)); break;
        case Kind::Reselect: set_selection(view, std::nullopt); break;
        case Kind::DeleteNode: annotation::editor_delete_node(editor); break;
        case Kind::ApplyLasso: annotation::editor_apply_lasso(editor); break;
        case Kind::ClearLasso: annotation::editor_clear_lasso(editor); break;
        case Kind::ResetRotation: annotation::editor_reset_selection_rotation(editor); break;
        case Kind::EditText:
            annotation::editor_open_selected_text(editor);
            reset_text_caret(view);
            break;
        case Kind::CycleTheme: cycle_theme(view, host); break;
        case Kind::Finish:
            // A capture started for a quick action confirms into its steps.
            if (!confirm_quick_action(view, host)) copy_current_output(view, host);
            break;
        case Kind::Copy: copy_current_output(view, host); break;
        case Kind::ControlText: host.start_text_capture(); break;
        case Kind::OpenSettings:
        case Kind::OpenHistory: {
            // lumetra-studio shows the page; the capture stays as it is.
            const std::uint8_t page = action.kind == Kind::OpenSettings ? 2 : 1;
            if (auto shown = show_main_window_page(page); !shown) set_status(view, shown.error().message());
            break;
        }
        case Kind::Pin: host.start_pin(); break;
        case Kind::LiveWindowPin: host.start_live_window_pin(); break;
        case Kind::Save: start_capture_save(view, host, true); break;
        case Kind::QuickSave: start_capture_save(view, host, false); break;
        case Kind::Cancel: cancel(view, host); break;
        case Kind::ToggleMagnifier:
            view.switches.set_magnifier(!view.switches.magnifier());
            resample_hover_keys(view.hover_keys);
            break;
        case Kind::ToggleGuides:
            view.switches.flip_guides();
            break;
        case Kind::TogglePopup: {
            // Opening one popup closes the other; the same kind and page again closes it.
            const auto kind = static_cast<PopupKind>(action.payload);
            const bool opened = view.popup.toggle(kind, action.page);
            // The size input opens only over a selection it may change.
            if (opened && kind == PopupKind::SelectionSize && !open_selection_size(view)) view.popup.close();
            break;
        }
        case Kind::ToggleMore:
            // The toolbar's "more" opens the more popup on its tools tab; either tab closes it.
            if (view.popup.is_more_menu())
                view.popup.close();
            else
                view.popup.show(PopupKind::Tools);
            break;
        case Kind::ToggleMousePointer:
            view.frozen.set_include_cursor(!view.frozen.include_cursor());
            view.scene.invalidate();
            if (view.frozen.include_cursor() && !view.frozen.cursor_overlay()) {
                set_status(view, {"开始截图时没有可绘制的鼠标指针", "There was no drawable mouse pointer when the capture started"});
            }
            break;
        case Kind::TranslateImage: start_capture_image_translation(view, host); break;
        case Kind::ScanQr: scan_qr_now(view); break;
        case Kind::LongCapture: start_live_tool(view, host, &CaptureHost::open_long_capture); break;
        case Kind::Record: start_live_tool(view, host, &CaptureHost::open_recording); break;
        default:
            if (start_toolbar_recognition(view, action, host)) break;
            // The recognition flyout's "translate image" row.
            if (action.kind == Kind::RecognizeMenu && action.payload == kFlyoutTranslateImage) {
                start_capture_image_translation(view, host);
                break;
            }
            if (action.kind == Kind::RecognizeMenu && action.payload == kFlyoutFormula) {
                open_formula_panel(view, host);
                break;
            }
            if (action.kind == Kind::RecognizeMenu && action.payload == kFlyoutScanQr) {
                scan_qr_now(view);
                break;
            }
            // Translation, formulas, long capture, recording and the panels come with their own
            // windows; until then the window says so and keeps the capture.
            set_status(view, {"此功能尚未构建", "This feature is not built yet"});
            break;
    }
}

}  // namespace

bool capture_refresh_allowed(const CaptureView& view) {
    const auto& editor = view.editing.editor();
    // The new freeze replaces the pixels under everything the editor holds: it must hold nothing
    // half-done, nor a committed crop of the old pixels.
    const bool editor_idle = std::holds_alternative<std::monostate>(editor.gesture) && !editor.text_edit &&
                             !editor.lasso_result && !editor.watermark.input_text &&
                             !annotation::editor_pending_local_fill(editor) && !editor.document.crop_mask;
    // The more popup leaves the capture as it is; the others hold an edit of their own.
    const bool popup_allows = !view.popup.holds_edit();
    return is_plain_desktop_capture(view) && view.session.activated() && view.session.lock() &&
           view.session.lock()->still_held() && !view.jobs.refresh() && !view.jobs.saving() && !view.jobs.handing_over() &&
           !view.input_holds.toolbar_dragged() && !view.pointer_press.active() && editor_idle &&
           !view.pointer.text_caret().drag_selecting && popup_allows;
}

void dispatch_capture_action(CaptureView& view, const CaptureAction& action, CaptureHost& host) {
    if (view.session.closing()) return;
    if (action.kind == Kind::ToggleHelp) {
        // The help never opens over a save, a refresh, a composition in the open text or a press
        // still under way.
        if (!view.popup.is(PopupKind::Help) && !help_may_open(view)) return;
        if (view.popup.is(PopupKind::Help))
            view.popup.close();
        else
            view.popup.show(PopupKind::Help);
        host.redraw();
        return;
    }
    if (view.jobs.refresh()) {
        if (action.kind == Kind::Cancel) cancel_capture_refresh(view, host);
        return;
    }
    if (action.kind == Kind::Refresh) {
        start_refresh(view, host);
        return;
    }
    // Common preparation.
    if (view.pointer_press.active()) capture_view_cancel_transient(view);
    if (view.jobs.handing_over() && action.kind != Kind::Cancel) return;
    if (view.jobs.saving()) return;
    if (!may_run_beside_editing(view, action)) {
        host.redraw();
        return;
    }
    host.release_pointer_capture();
    view.output.clear_status();
    if (is_one_of(action.kind, {Kind::SelectTool, Kind::Undo, Kind::Redo, Kind::DeleteSelection, Kind::ClearAll,
                                Kind::SelectCurrentScreen, Kind::SelectAll, Kind::Reselect, Kind::Finish, Kind::Copy,
                                Kind::Save, Kind::Cancel, Kind::Pin, Kind::QuickSave, Kind::EnterGroup, Kind::ExitGroup,
                                Kind::RootGroup})) {
        capture_view_cancel_transient(view);
    }
    if (is_one_of(action.kind, {Kind::SelectTool, Kind::SelectCurrentScreen, Kind::SelectAll, Kind::Reselect, Kind::Cancel})) {
        view.selection.drop_hover_target();
        restart_control_probe(view);
    }
    if (action.kind == Kind::ToggleMousePointer) view.scene.invalidate();
    if (action.kind != Kind::ToggleMore && action.kind != Kind::TogglePopup) view.popup.close();
    run_handler(view, action, host);
    host.redraw();
}

void cancel_capture_refresh(CaptureView& view, CaptureHost& host) {
    if (!view.jobs.refresh()) return;
    view.jobs.refresh()->cancel->store(true);
    view.jobs.end_refresh();
    set_status(view, {"刷新已取消，当前截图已保留", "Refresh cancelled; capture kept"});
    host.show_again();
    host.redraw();
}

void apply_capture_refresh(CaptureView& view, core::Result<RefreshedCapture> result, const RefreshJob& job,
                           const core::DesktopRect& current_desktop, CaptureHost& host) {
    if (!view.jobs.refresh() || view.jobs.refresh()->cancel != job.cancel) return;  // stale
    view.jobs.end_refresh();
    const bool cancelled = job.cancel->load();
    if (!result) {
        if (cancelled) {
            set_status(view, {"刷新已取消，当前截图已保留", "Refresh cancelled; capture kept"});
        } else {
            const auto& text = result.error().message();
            set_status(view, {"刷新失败，当前截图已保留：" + text.zh, "Refresh failed; capture kept: " + text.en});
        }
    } else if (cancelled || !(result->desktop == current_desktop) || result->screens != view.frozen.screens()) {
        set_status(view, {"刷新已取消，当前截图已保留", "Refresh cancelled; capture kept"});
    } else {
        view.selection.drop_hover_target();
        reset_capture_view_timers(view);
        view.nudge.carried = 0;
        view.frozen.replace_image(std::move(result->source), std::move(result->cursor_overlay));
        view.session.set_window_list(std::move(result->window_list));
        view.scene.drop();
        // A toolbar dragged over the old picture goes back beside the selection.
        host.reset_toolbar_placement();
        set_status(view, {"截图已刷新", "Capture refreshed"});
    }
    host.show_again();
    host.redraw();
}

}  // namespace brivanta::capture_view
