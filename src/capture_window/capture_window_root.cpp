#include "capture_window/capture_window_root.hpp"

#include <sys/syscall.h>
#include <unistd.h>

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QStyleHints>
#include <QWindow>
#include <chrono>
#include <cmath>
#include <thread>

#include "canvas/capture_hints.hpp"
#include "canvas/radius_zone.hpp"
#include "capture/last_region.hpp"
#include "capture/refresh_freeze.hpp"
#include "capture_view/brush_cursor.hpp"
#include "capture_view/activation_change.hpp"
#include "capture_view/capture_dispatcher.hpp"
#include "capture_view/capture_history.hpp"
#include "capture_view/capture_keyboard.hpp"
#include "capture_view/capture_nudge.hpp"
#include "capture_view/capture_pointer.hpp"
#include "capture_view/capture_toast.hpp"
#include "capture_view/first_surface_replay.hpp"
#include "capture_view/guides_toggle.hpp"
#include "capture_view/hover_target.hpp"
#include "capture_view/magnifier_keys.hpp"
#include "capture_view/pen_points.hpp"
#include "capture_view/presented_rect.hpp"
#include "capture_view/quick_action/quick_action_run.hpp"
#include "capture_view/selection_gate_facts.hpp"
#include "capture_view/selection_radius_drag.hpp"
#include "capture_view/capture_wheel.hpp"
#include "capture_view/output_actions.hpp"
#include "capture_view/recognition/capture_ocr_local_retry.hpp"
#include "capture_view/recognition/ocr_layer_commands.hpp"
#include "capture_view/recognition/ocr_markdown_preview.hpp"
#include "capture_view/recognition/ocr_panel_actions.hpp"
#include "capture_view/recognition/ocr_panel_press.hpp"
#include "capture_view/recognition/ocr_result_layer.hpp"
#include "capture_view/style_persistence.hpp"
#include "capture_window/capture_help.hpp"
#include "capture_window/capture_hints.hpp"
#include "capture_window/help_scroll.hpp"
#include "capture_window/image_editor_window.hpp"
#include "capture_window/recognition_scan_layer.hpp"
#include "capture_window/ocr_candidate_text_input.hpp"
#include "capture_window/ocr_local_candidate_view.hpp"
#include "capture_window/ocr_mark_bar_view.hpp"
#include "capture_window/ocr_panel.hpp"
#include "capture_window/ocr_result_editor_view.hpp"
#include "capture_window/ocr_text_layer_view.hpp"
#include "capture_window/save_panel_fields.hpp"
#include "capture_window/selection_text.hpp"
#include "clipboard/clipboard_write.hpp"
#include "grab/remote_display.hpp"
#include "library/history_store.hpp"
#include "platform/keyboard_state.hpp"
#include "platform/pointer_state.hpp"
#include "platform/surface_window.hpp"
#include "platform/screen_grab.hpp"
#include "platform/window_system.hpp"
#include "save/save_workflow.hpp"
#include "save_panel/save_panel_window.hpp"
#include "settings/command_binding.hpp"
#include "settings/preferences.hpp"
#include "settings/ui_language.hpp"
#include "toolbar/theme.hpp"
#include "toolbar/toolbar_store.hpp"
#include "ui/app.hpp"

namespace brivanta::capture_window {

namespace {

using capture_view::CaptureActionKind;

constexpr char kRootId[] = "capture-view";

}  // namespace

CaptureWindowRoot::CaptureWindowRoot(ui::Window& window, capture_view::CaptureView view,
                                     const CaptureWindowServices& services, core::DesktopRect desktop)
    : window_(window),
      view_(std::move(view)),
      text_entry_(view_, text_clipboard()),
      services_(services),
      desktop_(desktop),
      painter_(plain_capture_painter()),
      bars_(view_, services.data_dir ? toolbar::load_toolbar_config(*services.data_dir) : toolbar::default_toolbar_config(),
            [this](const capture_view::CaptureAction& action) { run_bar_action(action); }, [this] { redraw(); },
            [this] { window_.capture_pointer(kRootId); }),
      hover_(window, view_, desktop),
      activation_(window.observe_activation([this](bool active, ui::Window&) {
          if (view_.session.activated()) hover_.activated(active);
          // A text drag over the recognised text ends with the activation.
          if (!active) {
              capture_view::end_ocr_overlay_drag(view_);
              panel_press_.reset();
              retry_commit_.reset();
          }
          // What follows the pointer or the keys stops when another window takes them.
          if (!active && capture_view::capture_view_activation_changed(view_, true, window_.is_active(), *this)) {
              magnifier_.drop_sample();
              redraw();
          }
      })) {
    // The process's theme, which the bars follow: the setting, and in System mode the desktop's.
    theme::ensure_theme_state(window.app(), [places = services.places] {
        return theme::theme_settings_of(settings::load_settings(places));
    });
    // The size fields, the watermark input and the picker's hex field copy and paste as the open
    // text edit does.
    auto clipboard = text_clipboard();
    previous_field_clipboard_ =
        toolbar::set_shared_text_field_clipboard({std::move(clipboard.copy), std::move(clipboard.paste), {}});
    // Recognitions run on the window's background pool; a receipt dies with the window.
    view_.recognition.set_environment(services.environment);
    view_.recognition.lend_worker([this](std::function<capture_view::RecognitionOutcome()> work,
                                         capture_view::RecognitionReceipt receipt) {
        std::erase_if(jobs_, [](const ui::Task& task) { return !task.is_pending(); });
        jobs_.push_back(window_.spawn_background<capture_view::RecognitionOutcome>(
            std::move(work), [this, receipt = std::move(receipt)](capture_view::RecognitionOutcome outcome, ui::Window&) {
                receipt(view_, *this, std::move(outcome));
            }));
    });
    // The formula panel typesets on the same pool, after its pause on the UI thread's timer.
    view_.formula.typesetter = [this](int delay_ms, std::function<capture_view::FormulaTypesetOutput()> work,
                                      capture_view::FormulaTypesetReceipt receipt) {
        return ui::timer_once(delay_ms, [this, work = std::move(work), receipt = std::move(receipt)]() mutable {
            std::erase_if(jobs_, [](const ui::Task& task) { return !task.is_pending(); });
            jobs_.push_back(window_.spawn_background<capture_view::FormulaTypesetOutput>(
                std::move(work), [this, receipt](capture_view::FormulaTypesetOutput output, ui::Window&) {
                    receipt(view_, *this, std::move(output));
                }));
        });
    };
    view_.image_translation.lend_background([this](std::function<capture_view::ViewStep()> work) {
        std::erase_if(jobs_, [](const ui::Task& task) { return !task.is_pending(); });
        jobs_.push_back(window_.spawn_background<capture_view::ViewStep>(
            std::move(work), [this](capture_view::ViewStep step, ui::Window&) {
                if (step) step(view_, *this);
            }));
    });
}

CaptureWindowRoot::~CaptureWindowRoot() {
    if (presentation_watch_) trace_ocr_presentation(capture_view::WatchStatus::result_view_dropped, std::nullopt);
    toolbar::set_shared_text_field_clipboard(std::move(previous_field_clipboard_));
    capture_view::persist_tool_styles(view_);
}

ui::Element CaptureWindowRoot::render(ui::Window& window) {
    view_.session.set_scale_factor(window.scale_factor());
    // The view counts double clicks itself, with the platform's time and distance.
    const QStyleHints* hints = QGuiApplication::styleHints();
    const auto distance =
        static_cast<std::int32_t>(std::lround(static_cast<float>(hints->mouseDoubleClickDistance()) * view_.session.scale_factor()));
    view_.editing.set_double_click_limits(std::chrono::milliseconds(hints->mouseDoubleClickInterval()), distance, distance);
    const auto handler = [this](const ui::InputEvent& event, ui::EventContext& context) {
        // What reached a bar is the bar's; a release is never stopped here, since that would
        // cancel the click of the bar button it lands on.
        if (handle_input(event) && !std::holds_alternative<ui::MouseUpEvent>(event)) context.stop_propagation();
    };
    // A probe answer may have come in since the last move.
    sync_hover_target();
    view_.selection.set_hover_frame(hover_.frame());
    // A popup that opened or closed, or a tool switch, changes the cursor without a pointer event.
    (void)update_cursor(window.modifiers());
    // A quick action starts at the end of the frame that shows its chosen area.
    if (view_.quick.recipe() && !quick_start_pending_) {
        quick_start_pending_ = true;
        window.on_next_frame([this](ui::Window&) {
            quick_start_pending_ = false;
            capture_view::maybe_start_quick_action(view_, *this);
        });
    }
    auto root = ui::div()
        .id_as(kRootId)
        .w(ui::Length::full())
        .h(ui::Length::full())
        .cursor(cursor_.kind)
        .child(ui::canvas([this](const ui::Bounds&, ui::Painter& painter) {
                   // What this frame shows as the selection or the hovered target, by the serial it
                   // will be presented under.
                   const auto size = window_.physical_bounds();
                   capture_view::record_presented_rect(
                       view_, {window_.present_serial(), ui::pack_present_size(size.width, size.height)});
                   painter_.paint(painter);
               })
                   .painted_within(painter_.key(), {{0, 0}, window.viewport_size()})
                   .changed_only(painter_.prepare(view_, view_.session.scale_factor()))
                   .w(ui::Length::full())
                   .h(ui::Length::full()))
        .child(overlays_.render(view_, overlay_frame(window)))
        .children_from(render_ocr_layer(window))
        .on(ui::EventType::mouse_down, handler)
        .on(ui::EventType::mouse_up, handler)
        .on(ui::EventType::mouse_move, handler)
        .on(ui::EventType::scroll_wheel, handler)
        .on(ui::EventType::key_down, handler)
        .on(ui::EventType::key_up, handler)
        .on(ui::EventType::modifiers_changed, handler)
        // Any press closes an open QR card before an element sees it; the card's own press
        // brings it back.
        .capture(ui::EventType::mouse_down, [this](const ui::InputEvent&, ui::EventContext&) {
            if (view_.qr_panel.dismiss()) redraw();
        })
        // A key or the wheel between a press on the result and its release: the press is
        // forgotten, and the wheel gives the editor's lease up until the next frame.
        .capture(ui::EventType::key_down, [this](const ui::InputEvent&, ui::EventContext&) {
            drop_pending_result_press(view_, false);
            panel_press_.reset();
        })
        .capture(ui::EventType::scroll_wheel, [this](const ui::InputEvent&, ui::EventContext&) {
            drop_pending_result_press(view_, true);
            panel_press_.reset();
            redraw();
        })
        .track_focus(text_entry_.focus_handle());
    // An edit that opens takes the keyboard focus for the view, so that the window hands the
    // input method's composition to it; a field the user focuses later (a popup's) keeps it.
    const bool text_open = view_.editing.editor().text_edit.has_value();
    if (text_open && !std::exchange(text_focus_taken_, true)) window.focus(text_entry_.focus_handle());
    if (!text_open) text_focus_taken_ = false;
    if (text_open) root = ui::Element(std::move(root).input_handler(text_entry_.input_handler()));
    if (auto bars = bars_.render(window)) {
        // Only the bars themselves take the pointer: elsewhere it reaches the canvas's handles.
        root = ui::Element(std::move(root).child(ui::div()
                                                     .over_parent()
                                                     .child(std::move(*bars).pointer_through())));
    }
    // The panel's Markdown preview follows the text it shows and the theme, before it is drawn.
    capture_view::sync_ocr_markdown_preview(
        view_, theme::theme_is_light(window.app()),
        [&window](std::function<std::optional<markdown::MarkdownPreview>()> work,
                  std::function<void(std::optional<markdown::MarkdownPreview>)> done) {
            return window.spawn_background<std::optional<markdown::MarkdownPreview>>(
                std::move(work), [done = std::move(done)](std::optional<markdown::MarkdownPreview> preview, ui::Window&) {
                    done(std::move(preview));
                });
        },
        [this] { redraw(); });
    auto panel = render_ocr_panel(window);
    watch_ocr_presentation(window, panel.has_value());
    if (panel) root = ui::Element(std::move(root).child(std::move(*panel)));
    if (auto formula = formula_panel_.render(view_, *this, window, theme::theme_palette(window.app()), bars_.rectangles()))
        root = ui::Element(std::move(root).child(std::move(*formula)));
    root = ui::Element(std::move(root).children_from(qr_panel_.render(view_, *this, window, theme::theme_palette(window.app()))));
    if (auto card = capture_hint_card(view_)) root = ui::Element(std::move(root).child(std::move(*card)));
    if (auto scan = capture_recognition_scan(view_, window)) root = ui::Element(std::move(root).child(std::move(*scan)));
    if (auto chip = capture_status_chip(view_)) root = ui::Element(std::move(root).child(std::move(*chip)));
    // Without a sample the pointer may not have moved since the window opened: the magnifier then
    // starts from the system pointer.
    if (capture_view::magnifier_allowed(view_) && !magnifier_.has_sample()) sync_pointer_from_cursor();
    capture_view::sample_hover_modifier_keys(view_);
    if (auto magnifier = magnifier_.render(view_)) root = ui::Element(std::move(root).child(std::move(*magnifier)));
    if (auto help = render_help()) root = ui::Element(std::move(root).child(std::move(*help)));
    return root;
}

bool CaptureWindowRoot::guides_key_change(const ui::InputEvent& event) {
    using capture_view::KeyChange;
    capture_view::ModifierChange change;
    if (const auto* down = std::get_if<ui::KeyDownEvent>(&event)) {
        change = {down->modifiers, down->key, KeyChange::down, down->is_repeat};
    } else if (const auto* up = std::get_if<ui::KeyUpEvent>(&event)) {
        change = {up->modifiers, up->key, KeyChange::up, false};
    } else if (const auto* modifiers = std::get_if<ui::ModifiersChangedEvent>(&event)) {
        // A modifier key reports only the modifiers it leaves: the flag that moved names it.
        const auto& now = modifiers->modifiers;
        const auto& before = last_modifiers_;
        const std::pair<bool, bool> flags[] = {{before.alt, now.alt},         {before.control, now.control},
                                               {before.shift, now.shift},     {before.platform, now.platform},
                                               {before.function, now.function}};
        const char* names[] = {"alt", "control", "shift", "platform", "function"};
        change.modifiers = now;
        for (std::size_t i = 0; i < std::size(flags); ++i) {
            if (flags[i].first == flags[i].second) continue;
            change.key = names[i];
            change.change = flags[i].second ? KeyChange::down : KeyChange::up;
            break;
        }
    } else {
        return false;
    }
    last_modifiers_ = change.modifiers;
    return capture_view::guides_modifier_changed(view_, change);
}

TextEntryClipboard CaptureWindowRoot::text_clipboard() {
    TextEntryClipboard clipboard;
    clipboard.copy = [this](const std::string& text) {
        if (auto copied = copy_text_as_owner(text, services_.resident_clipboard); !copied) {
            capture_view::set_status(view_, copied.error().message());
        }
    };
    clipboard.paste = []() -> std::optional<std::string> {
        const QString text = QGuiApplication::clipboard()->text(QClipboard::Clipboard);
        if (text.isEmpty()) return std::nullopt;
        return text.toStdString();
    };
    return clipboard;
}

std::optional<ui::Element> CaptureWindowRoot::render_help() {
    if (!view_.popup.is(toolbar::PopupKind::Help) || view_.session.closing() || view_.jobs.refresh()) {
        help_labels_.reset();
        return std::nullopt;
    }
    // The hotkeys as stored when the help opened.
    if (!help_labels_) {
        const auto settings = services_.data_dir ? settings::load_settings(services_.places)
                                                 : settings::default_settings(services_.places);
        help_labels_ = {settings::command_binding_label(settings, settings::AppCommand::capture_region),
                        settings::command_binding_label(settings, settings::AppCommand::pin_clipboard)};
    }
    CaptureHelpInput input;
    input.rect = canvas::capture_help_bounds(capture_help_monitor(view_));
    input.config = bars_.config();
    input.remembered = bars_.group_tools();
    input.capture_label = help_labels_->first;
    input.pin_label = help_labels_->second;
    // Nothing in the panel takes the keyboard, so the view keeps it after the close.
    input.close = [this] {
        view_.popup.close();
        redraw();
    };
    // The panel keeps its presses to itself: none reaches the canvas under it.
    return render_capture_help(view_, std::move(input))
        .on(ui::EventType::mouse_down, [](const ui::InputEvent&, ui::EventContext& context) { context.stop_propagation(); });
}

void CaptureWindowRoot::run_bar_action(const capture_view::CaptureAction& action) {
    capture_view::dispatch_capture_action(view_, action, *this);
    redraw();
}

core::PointF CaptureWindowRoot::device_point(ui::Point logical) const {
    return {logical.x * view_.session.scale_factor(), logical.y * view_.session.scale_factor()};
}

// The remote-session detection counts presses that XTest injected. The watch is opened once the
// window took over (its own connection costs nothing the first frame waits for); a server without
// XInput 2 simply counts none.
void CaptureWindowRoot::watch_injected_presses() {
    if (std::exchange(injected_watch_tried_, true)) return;
    if (auto watch = platform::InjectedPressWatch::create()) injected_watch_ = std::move(*watch);
}

void CaptureWindowRoot::count_injected_press(const ui::MouseDownEvent& down) {
    if (down.time_ms == 0) return;  // made by the program (a replay), not by the window system
    watch_injected_presses();
    if (injected_watch_) grab::count_injected_input(injected_watch_->press_injected(down.time_ms).value_or(false));
}

core::Point<std::int32_t> CaptureWindowRoot::canvas_pixel(ui::Point logical) const {
    const float s = view_.session.scale_factor();
    return {static_cast<std::int32_t>(std::lround(logical.x * s)), static_cast<std::int32_t>(std::lround(logical.y * s))};
}

std::vector<ui::Element> CaptureWindowRoot::render_ocr_layer(ui::Window& window) {
    std::vector<ui::Element> layer;
    if (capture_view::close_stale_ocr_result(view_)) return layer;
    if (auto drawn = render_ocr_text_layer(view_, theme::theme_palette(window.app()))) layer.push_back(std::move(*drawn));
    return layer;
}

std::optional<ui::Element> CaptureWindowRoot::render_ocr_panel(ui::Window& window) {
    const auto rects = bars_.rectangles();
    const auto placement = ocr_panel_bounds(view_, rects);
    if (!placement) return std::nullopt;
    OcrPanelEvents events;
    events.run = [this](const capture_view::OcrPanelAction& action) {
        if (capture_view::apply_ocr_panel_action(view_, action, *this)) redraw();
    };
    events.press = [this](const std::string& id, const capture_view::OcrPanelAction& action,
                          const ui::MouseDownEvent& down) {
        // The release of a press on the panel is the panel's, not the canvas's.
        view_.pointer.mark_release_taken(0);
        panel_press_.reset();
        retry_commit_.reset();
        if (std::holds_alternative<capture_view::OcrPanelRowPress>(action)) {
            if (down.button == ui::MouseButton::left && capture_view::admit_ocr_panel_click(view_, window_.is_active()) &&
                capture_view::apply_ocr_panel_action(view_, action, *this)) {
                redraw();
            }
            return;
        }
        panel_press_ = capture_view::record_ocr_panel_press(view_, id, action, down, window_.is_active());
        // A retry button's press ends when the focus it found leaves.
        if (panel_press_ && commits_after_repaint(action)) retry_commit_.pressed(window_, [this] { panel_press_.reset(); });
    };
    events.click = [this](const std::string& id, const capture_view::OcrPanelAction& action, const ui::MouseUpEvent& up) {
        const auto run = capture_view::resolve_ocr_panel_click(view_, panel_press_, id, action, up, window_.is_active());
        if (run && commits_after_repaint(*run)) return retry_commit_.confirm(*run, window_);
        if (run && capture_view::apply_ocr_panel_action(view_, *run, *this)) redraw();
    };
    // A press on the panel's own surface: no control keeps it, and an open menu closes.
    events.pressed = [this] {
        view_.pointer.mark_release_taken(0);
        panel_press_.reset();
        if (view_.recognised.ocr() && (view_.recognised.ocr()->panel.menu_open() || view_.recognised.ocr()->panel.filter_popup_open())) {
            view_.recognised.ocr()->panel.close_popups();
            redraw();
        }
    };
    events.registry = ocr_panel_registry_;
    const auto& palette = theme::theme_palette(window.app());
    const ResultEditorInput editor{&view_, this, text_entry_.focus_handle(),
                                   static_cast<std::uint32_t>(text_entry_.focus_handle().id()), [this] {
                                       view_.pointer.mark_release_taken(0);
                                       panel_press_.reset();
                                   },
                                   ocr_panel_registry_};
    events.editor = [editor, &window, &palette] { return render_result_editor(editor, window, palette); };
    events.editor_buttons = [editor, &window, &palette] { return render_result_buttons(editor, window, palette); };
    auto panel = render_capture_ocr_panel(view_, placement->rect, palette, events);
    // The mark bar beside the selected text keeps clear of the panel and the toolbar.
    std::vector<core::RectF> obstacles(rects.begin(), rects.end());
    obstacles.push_back(placement->rect);
    auto bar = render_ocr_mark_bar(view_, obstacles, palette, events);
    // A line read again shows its candidate over the panel's body; an inactive window or a result
    // no longer on screen takes it away first.
    // Without the panel it stands in the corner of the screen's area.
    capture_view::revoke_stale_local_candidate(view_, window.is_active());
    const auto area = ocr_popup_area(view_);
    std::optional<ui::Element> candidate;
    if (panel || area) {
        const auto place = panel ? docked_candidate_card(placement->rect, window.viewport_size().height)
                                 : corner_candidate_card(*area);
        candidate = render_local_candidate_popup(view_, place, window, palette, events,
                                                 candidate_text_events(view_, *this, window));
    }
    if (!panel && !candidate) return std::nullopt;
    auto layer = ui::div().over_parent();
    if (panel) layer = std::move(layer).child(std::move(*panel));
    if (panel && bar) layer = std::move(layer).child(std::move(*bar));
    if (candidate) layer = std::move(layer).child(std::move(*candidate));
    const auto pointer_free = [this] {
        const auto buttons = pointer_buttons();
        return !window_.pointer_captured() && buttons && !buttons->primary;
    };
    const auto commit = [this, pointer_free](const capture_view::OcrPanelAction& action) {
        if (pointer_free() && capture_view::local_retry_can_act(view_, *this) &&
            capture_view::apply_ocr_panel_action(view_, action, *this)) {
            redraw();
        }
    };
    return retry_commit_.track(std::move(layer), pointer_free, commit);
}

void CaptureWindowRoot::trace_ocr_presentation(capture_view::WatchStatus status, std::optional<std::uint64_t> serial) {
    const std::string_view phase = capture_view::watch_status_text(status);
    capture_view::append_ocr_click_trace(view_.recognition.presenting(), phase, serial.value_or(0));
    if (!services_.ocr_click_trace) return;
    std::string line(phase);
    if (serial) line += " serial=" + std::to_string(*serial);
    services_.ocr_click_trace(line);
}

// A result installed since the last frame starts its watch; every frame then tells it whether the
// result was painted and which frame was presented last.
void CaptureWindowRoot::watch_ocr_presentation(ui::Window& window, bool painted) {
    const auto trace = [this](capture_view::WatchStatus status, std::optional<std::uint64_t> serial) {
        trace_ocr_presentation(status, serial);
    };
    const void* shown = view_.recognised.ocr() ? view_.recognised.ocr()->shown.result.get() : nullptr;
    const auto now = std::chrono::steady_clock::now();
    // Each result is watched once, from the first frame after its installation.
    if (shown && watched_result_.lock().get() != shown) {
        if (presentation_watch_) trace(capture_view::WatchStatus::result_invalidated, std::nullopt);
        watched_result_ = view_.recognised.ocr()->shown.result;
        presentation_watch_ = capture_view::start_result_presentation_watch(shown, now, trace);
    }
    if (!presentation_watch_) return;
    const capture_view::PresentationFrame frame{true, shown, window.is_active(), painted && shown != nullptr,
                                                window.present_serial(), now};
    // X11 has no compositor flush to wait for: a round trip to the server stands for it.
    const auto flush = []() -> core::Result<void> {
        QGuiApplication::sync();
        return core::ok();
    };
    if (!capture_view::check_result_presentation(*presentation_watch_, frame, trace, flush)) {
        presentation_watch_.reset();
        return;
    }
    presentation_frame_ = ui::timer_once(16, [this] { window_.refresh(); });
}

// The text layer over a recognised area takes the pointer before the capture view does; true
// when it took the event.
bool CaptureWindowRoot::offer_to_ocr_layer(const ui::InputEvent& event) {
    if (!view_.recognised.ocr()) return false;
    // A key, a wheel turn or a press elsewhere ends a press kept on the panel.
    if (!std::holds_alternative<ui::MouseUpEvent>(event) && !std::holds_alternative<ui::MouseMoveEvent>(event)) {
        panel_press_.reset();
    }
    if (const auto* down = std::get_if<ui::MouseDownEvent>(&event)) {
        // The panel keeps its own presses: one that reaches the window lies outside it and closes
        // the panel's menu and takes the keyboard from the candidate popup.
        view_.recognised.ocr()->panel.close_popups();
        capture_view::focus_local_candidate(view_, false);
        return capture_view::layer_pointer_down(
            view_, {canvas_pixel(down->position), down->button, down->click_count, down->modifiers});
    }
    if (const auto* up = std::get_if<ui::MouseUpEvent>(&event)) {
        if (!capture_view::layer_pointer_up(view_, {canvas_pixel(up->position), up->button, up->click_count, up->modifiers}))
            return false;
        window_.release_pointer();
        return true;
    }
    if (const auto* move = std::get_if<ui::MouseMoveEvent>(&event)) {
        const bool dragging = capture_view::ocr_layer_dragging(view_);
        const bool changed = capture_view::layer_pointer_move(view_, canvas_pixel(move->position));
        // Hovering changes only the highlight: the capture view still follows the pointer.
        if (changed && !dragging) redraw();
        return dragging;
    }
    if (const auto* key = std::get_if<ui::KeyDownEvent>(&event)) return capture_view::handle_ocr_layer_key(view_, *key, *this);
    return false;
}

bool CaptureWindowRoot::handle_input(const ui::InputEvent& event) {
    // The view's checks see the grip drag of the bars and the focus of the watermark field.
    view_.input_holds.set_toolbar_drag(bars_.dragging());
    view_.input_holds.set_watermark_focus(bars_.watermark_input().focused());
    if (bars_.dragging()) {
        // The toolbar's grip holds the pointer until its release.
        if (const auto* move = std::get_if<ui::MouseMoveEvent>(&event)) bars_.drag_to(move->position, false);
        if (const auto* up = std::get_if<ui::MouseUpEvent>(&event)) bars_.drag_to(up->position, true);
        view_.input_holds.set_toolbar_drag(bars_.dragging());
        if (!std::holds_alternative<ui::KeyDownEvent>(event) && !std::holds_alternative<ui::KeyUpEvent>(event)) return true;
    }
    // What reaches a bar is the bar's; a release belongs where its press was, so a drag on the
    // canvas that ends over a bar still ends on the canvas, and the view swallows the release of
    // a press a bar took (its release-suppress mark).
    const bool on_bars = bars_.take_pointer_hit();
    const bool release = std::holds_alternative<ui::MouseUpEvent>(event);
    if (on_bars && std::holds_alternative<ui::MouseDownEvent>(event)) view_.pointer.mark_release_taken(0);
    if (on_bars && !release) return false;
    if (offer_to_ocr_layer(event)) {
        if (std::holds_alternative<ui::MouseDownEvent>(event)) window_.capture_pointer(kRootId);
        redraw();
        return true;
    }
    bool changed = false;
    std::optional<ui::Modifiers> pointer_modifiers;
    if (const auto* down = std::get_if<ui::MouseDownEvent>(&event)) {
        pointer_modifiers = down->modifiers;
        count_injected_press(*down);
        const capture_view::PointerEvent pointer{canvas_pixel(down->position), down->button, down->click_count,
                                                 down->modifiers};
        if (down->button == ui::MouseButton::left) window_.capture_pointer(kRootId);
        changed = capture_view::capture_view_pointer_down(view_, pointer, *this);
        if (down->button == ui::MouseButton::left) {
            capture_view::record_pen_anchor(view_, device_point(down->position), down->time_ms, *this);
        }
    } else if (const auto* up = std::get_if<ui::MouseUpEvent>(&event)) {
        pointer_modifiers = up->modifiers;
        const capture_view::PointerEvent pointer{canvas_pixel(up->position), up->button, up->click_count, up->modifiers};
        if (up->button == ui::MouseButton::left) {
            capture_view::feed_coalesced_pen_points(view_, device_point(up->position), up->time_ms, *this);
        }
        changed = capture_view::capture_view_pointer_up(view_, pointer, *this);
    } else if (const auto* move = std::get_if<ui::MouseMoveEvent>(&event)) {
        pointer_modifiers = move->modifiers;
        capture_view::feed_coalesced_pen_points(view_, device_point(move->position), move->time_ms, *this);
        const auto pixel = canvas_pixel(move->position);
        changed = capture_view::capture_view_pointer_move(view_, pixel, move->modifiers.shift) || view_.switches.guides_shown();
        if (!capture_view::selection_rect(view_) && !view_.pointer_press.active()) {
            hover_.pointer_moved(pixel);
            sync_hover_target();
            // The hover frame steadies itself against each pointer position: every hover move
            // draws.
            changed = true;
        }
    } else if (const auto* wheel = std::get_if<ui::ScrollWheelEvent>(&event)) {
        // The open help scrolls its own list under the pointer.
        if (view_.popup.is(capture_view::PopupKind::Help)) return false;
        const capture_view::CaptureWheel turn{canvas_pixel(wheel->position), ui::wheel_notches(*wheel), wheel->modifiers};
        changed = capture_view::capture_view_scroll_wheel(view_, turn, std::chrono::steady_clock::now(), *this);
    } else if (const auto* key = std::get_if<ui::KeyDownEvent>(&event)) {
        if (bars_.digit_key(*key) || bars_.escape_key(*key)) {
            changed = true;
        } else {
            // An open text edit owns the keys the view passes on.
            const auto outcome = capture_view::capture_view_key_down(view_, *key, *this);
            changed = outcome.redraw || (!outcome.consumed && text_entry_.key_down(*key));
            // The keys the open help leaves to its list scroll it as the wheel does.
            if (!outcome.consumed && view_.popup.is(capture_view::PopupKind::Help)) {
                const auto panel = canvas::capture_help_bounds(capture_help_monitor(view_));
                if (auto turn = help_scroll_wheel(*key, panel)) window_.post_input(*turn, ui::kRealInput);
            }
        }
    } else if (const auto* key_up = std::get_if<ui::KeyUpEvent>(&event)) {
        capture_view::capture_view_key_up(view_, *key_up);
    } else if (const auto* modifiers = std::get_if<ui::ModifiersChangedEvent>(&event)) {
        changed = capture_view::hover_modifiers_changed(view_, modifiers->modifiers.shift);
    }
    changed = guides_key_change(event) || changed;
    if (std::exchange(probe_restarts_seen_, view_.selection.control_probe_restarts()) != view_.selection.control_probe_restarts()) {
        hover_.restart_probe();
    }
    text_entry_.sync();
    // The cursor tells what a press would grip: the area's edges, an object's handle, a body to
    // move.
    if (pointer_modifiers) changed = update_cursor(*pointer_modifiers) || changed;
    if (changed) redraw();
    return true;
}

bool CaptureWindowRoot::update_cursor(const ui::Modifiers& modifiers) {
    const auto cursor = capture_canvas_cursor(view_, modifiers);
    if (cursor == cursor_) return false;
    if (cursor.brush_diameter) {
        if (const auto ring = capture_view::brush_cursor_for_diameter(*cursor.brush_diameter)) {
            window_.set_custom_cursor(*ring->image,
                                      {static_cast<float>(ring->hot_spot.x), static_cast<float>(ring->hot_spot.y)});
        }
    }
    cursor_ = cursor;
    return true;
}

OverlayFrame CaptureWindowRoot::overlay_frame(ui::Window& window) {
    OverlayFrame frame;
    frame.window_size = window.viewport_size();
    frame.pointer = window.mouse_position();
    const auto [start, end] = text_entry_.selection();
    frame.text = {start, end, text_entry_.caret(), text_entry_.focus_handle().is_focused(window),
                  [this](std::optional<ui::Bounds> box) { text_entry_.set_caret_box(box); }};
    const auto at = [this](ui::Point p) {
        return core::PointF{p.x * view_.session.scale_factor(), p.y * view_.session.scale_factor()};
    };
    frame.on_radius_handle_down = [this, at](std::uint8_t corner, ui::Point pointer) {
        if (!capture_view::begin_selection_radius_drag(view_, corner, at(pointer))) return;
        // The drag's overlay holds the pointer from its first frame on, over the bars too.
        window_.capture_pointer(canvas::kRadiusDragId);
        redraw();
    };
    frame.on_radius_drag_move = [this, at](ui::Point pointer) {
        if (capture_view::move_selection_radius_drag(view_, at(pointer))) redraw();
    };
    frame.on_radius_drag_up = [this, at](ui::Point pointer) {
        (void)capture_view::move_selection_radius_drag(view_, at(pointer));
        capture_view::end_selection_radius_drag(view_);
        redraw();
    };
    return frame;
}

void CaptureWindowRoot::sync_hover_target() {
    if (capture_view::selection_rect(view_) || view_.pointer_press.active() || !view_.switches.snap_to_controls()) return;
    capture_view::set_capture_hover_target(view_, hover_.target());
}

capture_view::CaptureWindowIdentity CaptureWindowRoot::identity() const {
    return {window_.native_window(), static_cast<std::uint32_t>(::getpid()), static_cast<std::uint32_t>(::syscall(SYS_gettid))};
}

void CaptureWindowRoot::carry_out_early_action(const capture::EarlyAction& action) {
    using Kind = capture::EarlyAction::Kind;
    const auto dispatch = [this](CaptureActionKind kind) { capture_view::dispatch_capture_action(view_, {kind}, *this); };
    switch (action.kind) {
        case Kind::SelectionAction: dispatch(action.variant == 0 ? CaptureActionKind::Pin : CaptureActionKind::Finish); break;
        case Kind::MiddleOnWindow:
        case Kind::MiddleOnTarget:
            capture_view::set_selection(view_, action.rect);
            dispatch(CaptureActionKind::Pin);
            break;
        case Kind::Confirm:
            capture_view::set_selection(view_, action.rect);
            dispatch(CaptureActionKind::Finish);
            break;
        case Kind::KeyGesture:
            dispatch(action.variant == 2 ? CaptureActionKind::ControlText : CaptureActionKind::RecognizeText);
            break;
        case Kind::None: break;
    }
}

std::optional<bool> CaptureWindowRoot::take_over(capture::FirstSurfaceControl& surface, capture::CaptureErrorText* error) {
    auto early = surface.request_handover(window_.native_window());
    if (!early) {
        // The surface could not answer: the window goes on without what it held.
        (void)surface.close();
        activate_without_surface();
        return false;
    }
    if (early->cancelled) {
        (void)surface.close();
        close_window();
        return std::nullopt;
    }
    if (early->selection) {
        // The early selection is taken over as it is only while it lies inside the frozen desktop
        // and the view has nothing of its own going on.
        const auto facts = capture_view::selection_gate_facts(view_);
        if (!capture::resolve_candidate_selection(facts, facts.image_width, facts.image_height, early->selection,
                                                  facts.pointer_busy, facts.tool_busy)) {
            if (error != nullptr) error->set("快速框选尚未完成或选区超出冻结画面");
            (void)surface.close();
            close_window();
            return std::nullopt;
        }
        capture_view::set_selection(view_, *early->selection);
    }
    if (const auto index = early->screen_index; index < view_.frozen.screens().size()) view_.frozen.choose_screen(index);
    view_.pointer.move_to(early->pointer);
    // The window was mapped behind the surface without the focus. It takes the focus while the
    // surface is still mapped: a focused surface that unmaps sends the focus back to the root,
    // where a window manager moves it to a window of its own. The focus is set at the server's
    // time, since Qt's own request carries an event time older than the focus the surface took;
    // should the server refuse, Qt's request below is all there is. Keys that reach the window from
    // now on are handled after the replay, in order.
    (void)window_.take_keyboard_focus();
    auto replay = surface.check_handover(view_.session.scale_factor());
    view_.session.set_activated(true);
    window_.activate();
    hover_.activated(true);
    if (replay) {
        for (const auto& item : replay->items) {
            if (item.kind != capture::ReplayItem::Kind::Input || view_.session.closing()) continue;
            capture_view::replay_first_surface_input(
                view_, item.input, view_.session.scale_factor(), [this](const ui::InputEvent& event) { window_.dispatch_input(event); },
                *this);
        }
        // A nudge key the surface was stepping with and that is still held goes on nudging here.
        const auto& keys = replay->nudge_keys;
        if (const auto held = capture::held_nudge_key_bits(); held && keys.pressed != 0) {
            capture_view::restore_held_nudge_keys(view_, keys.step, keys.pressed, *held);
        }
    }
    if (!view_.session.closing()) carry_out_early_action(early->early_action);
    redraw();
    watch_injected_presses();
    return replay.has_value();
}

void CaptureWindowRoot::activate_without_surface() {
    view_.session.set_activated(true);
    window_.activate();
    hover_.activated(true);
    redraw();
    watch_injected_presses();
}

void CaptureWindowRoot::deactivate(const std::optional<std::string>& notice) {
    if (view_.session.lock()) view_.session.lock()->release();
    capture_view::capture_view_activation_changed(view_, true, false, *this);
    capture_view::capture_view_cancel_transient(view_);
    view_.session.set_activated(false);
    view_.input_holds.end_composition();
    hover_.activated(false);
    magnifier_.drop_sample();
    if (notice) view_.output.set_status_message(*notice);
    redraw();
}

void CaptureWindowRoot::redraw() { window_.refresh(); }

void CaptureWindowRoot::close_window() {
    // An editor asks first, whoever closes it (Escape, the window manager): unsaved changes keep
    // it open once, with the view's message.
    if (editor_ && !window_.is_closing() && !allow_editor_window_close(view_, *editor_)) {
        view_.session.reopen();
        redraw();
        return;
    }
    view_.session.close();
    window_.hide();
    window_.close();
    // A pin opened from this capture lives in the same app: the loop (and so the process) runs on
    // for it, and the pin quits the app itself when it ends with the last window. So does an
    // editor, which quits it when it closes as the last of them.
    if (pin_opened_ || editor_opened_) return;
    // The app leaves its loop once the window is gone: its close posted the window's removal, and
    // this comes after it (a window still open refuses the application's quit).
    ui::App& app = window_.app();
    if (editor_) {
        ui::post_to_ui([&app, may_end = services_.process_may_end] {
            if (!image_editor_window_open(app) && (!may_end || may_end(app))) app.quit();
        });
        return;
    }
    ui::post_to_ui([&app] { app.quit(); });
}

bool CaptureWindowRoot::request_editor_close() {
    close_window();
    return window_.is_closing();
}

core::Result<void> CaptureWindowRoot::open_translated_picture(image::BgraImage picture, const core::DesktopRect&) {
    // The translation is a new picture with no file: the editor opens where it places itself.
    BRIVANTA_TRY_VOID(open_image_editor_window(window_.app(), std::move(picture), std::nullopt, services_));
    editor_opened_ = true;
    return core::ok();
}

void CaptureWindowRoot::save_finished(const core::Result<core::BilingualText>& outcome) {
    if (editor_) return finish_editor_save(view_, *editor_, outcome, *this);
    capture_view::capture_save_finished(view_, outcome, *this);
}

namespace {

// The clipboard as the capture process keeps it: handed to the resident program when one runs,
// else through this program in its owner mode; either outlives the capture.
core::Result<clipboard::ClipboardKeeper> owner_keeper(clipboard::ResidentClipboard* resident) {
    BRIVANTA_TRY(auto owner, platform::own_clipboard_owner_program());
    return clipboard::ClipboardKeeper{resident, std::move(owner)};
}

}  // namespace

core::Result<void> copy_capture_as_owner(const image::BgraImage& image, const core::DesktopRect& placement,
                                         clipboard::ResidentClipboard* resident) {
    BRIVANTA_TRY(const auto keeper, owner_keeper(resident));
    return clipboard::copy_capture_to_clipboard(image, keeper, clipboard::ExactPlacement{placement.x, placement.y, 1.0f});
}

core::Result<void> copy_text_as_owner(const std::string& text, clipboard::ResidentClipboard* resident,
                                      std::optional<std::string_view> html) {
    BRIVANTA_TRY(const auto keeper, owner_keeper(resident));
    BRIVANTA_TRY(auto items, clipboard::text_items(text, html));
    return clipboard::write_clipboard_items(std::move(items), keeper);
}

core::Result<void> CaptureWindowRoot::copy_image(const image::BgraImage& image, const core::DesktopRect& placement) {
    BRIVANTA_TRY_VOID(copy_capture_as_owner(image, placement, services_.resident_clipboard));
    // A copied picture is output as a saved one is: the close that follows asks nothing.
    if (editor_) editor_->mark_output(editor_document_state(view_));
    return core::ok();
}

core::Result<void> CaptureWindowRoot::copy_text(const std::string& text) {
    return copy_text_as_owner(text, services_.resident_clipboard);
}

core::Result<void> CaptureWindowRoot::copy_text_and_html(const std::string& text, const std::string& html) {
    return copy_text_as_owner(text, services_.resident_clipboard, html);
}

void CaptureWindowRoot::remember_last_region(const core::DesktopRect& region) {
    if (!services_.data_dir) return;
    const capture::RelativeRegion relative{static_cast<std::uint32_t>(region.x - desktop_.x),
                                           static_cast<std::uint32_t>(region.y - desktop_.y), region.width, region.height};
    (void)capture::write_last_region(*services_.data_dir, desktop_, relative);
}

void CaptureWindowRoot::start_save(image::BgraImage image, bool with_panel, core::CancelToken cancel) {
    if (editor_ && services_.save_copy && editor_->source()) {
        std::erase_if(jobs_, [](const ui::Task& task) { return !task.is_pending(); });
        jobs_.push_back(window_.spawn_background<core::Result<core::BilingualText>>(
            [save = services_.save_copy, source = *editor_->source(), image = std::move(image), cancel = std::move(cancel)] {
                return save(image, source, cancel);
            },
            [this](core::Result<core::BilingualText> outcome, ui::Window&) { save_finished(outcome); }));
        return;
    }
    if (with_panel) {
        open_save_panel(std::move(image));
        return;
    }
    std::erase_if(jobs_, [](const ui::Task& task) { return !task.is_pending(); });
    auto places = services_.places;
    // The saved image also goes into the history, from the job, so it is not encoded twice; the
    // flag is read once the job has ended.
    auto history_added = std::make_shared<bool>(false);
    std::function<core::Result<core::BilingualText>()> work =
        [places, image = std::move(image), cancel = std::move(cancel), add = capture_view::capture_history_pending(view_),
         history_added]() -> core::Result<core::BilingualText> {
        save::QuickSaveOptions options;
        options.cancel = cancel;
        options.add_to_history = add;
        options.history = [&places](const image::BgraImage& saved) { return library::save_history_shot(places, saved); };
        BRIVANTA_TRY(auto outcome, save::quick_save_with_saved_rules(places, image, options));
        *history_added = outcome.history_added;
        return save::format_saved_text(outcome.saved_path, outcome.notices);
    };
    jobs_.push_back(window_.spawn_background<core::Result<core::BilingualText>>(
        std::move(work), [this, history_added](core::Result<core::BilingualText> outcome, ui::Window&) {
            if (*history_added) view_.quick.mark_history_saved();
            save_finished(outcome);
        }));
}

void CaptureWindowRoot::open_save_panel(image::BgraImage image) {
    save_panel::SavePanelWindowRequest request;
    request.image = std::make_shared<const image::BgraImage>(std::move(image));
    request.title = save_panel::capture_save_title();
    request.places = services_.places;
    request.make_field = save_panel_text_fields(view_.switches.light_appearance());
    // BRIVANTA_STARTUP_TRACE present, whatever its value: the panel's first draw is traced.
    request.startup_trace = services_.switches.startup_bitmap_trace;
    const ui::WindowHandle handle = window_.handle();
    request.opened_over = handle;
    ui::App& app = window_.app();
    request.on_finish = [&app, handle, image = request.image](std::optional<save::SaveOutcome> outcome) {
        (void)app.update_root<CaptureWindowRoot>(handle, [&outcome, &image](CaptureWindowRoot& root, ui::Window&) {
            root.save_panel_finished(std::move(outcome), *image);
        });
    };
    // The view's save mark (set by the save command) keeps its input closed while the panel is open.
    if (auto opened = save_panel::open_save_panel_window(app, std::move(request)); !opened) {
        view_.jobs.end_save();
        capture_view::set_status(view_, opened.error().message());
        redraw();
    }
}

void CaptureWindowRoot::save_panel_finished(std::optional<save::SaveOutcome> outcome, const image::BgraImage& saved) {
    if (!outcome) {
        // Cancelled: nothing was written; the capture comes back on top with the keyboard.
        view_.jobs.end_save();
        view_.output.clear_status();
        // An editor is a normal window: it only comes back to the front.
        if (!editor_) save_panel::raise_window_topmost(window_);
        window_.activate();
        redraw();
        return;
    }
    std::vector<core::BilingualText> notices;
    if (outcome->warning) notices.push_back(*outcome->warning);
    if (auto added = capture_view::add_capture_to_history_once(view_, *this, saved); !added)
        notices.push_back(capture_view::history_failure_text({"图片已保存，但历史保存失败：", "Image saved, but saving history failed: "},
                                                             added.error()));
    // The panel named the file; what went wrong after writing it outlives the window as a toast.
    if (!notices.empty()) {
        std::string toast;
        for (const auto& notice : notices) toast += (toast.empty() ? "" : "；") + settings::pick_ui_text_pair(notice);
        capture_view::show_capture_quick_toast(view_, *this, toast);
    }
    save_finished(save::format_saved_text(outcome->path, notices));
}

core::Result<void> CaptureWindowRoot::add_to_history(const image::BgraImage& image) {
    return library::save_history_shot(services_.places, image);
}

bool CaptureWindowRoot::show_quick_toast(const std::string& text, const core::DesktopRect& screen) {
    return services_.show_quick_toast && services_.show_quick_toast(text, screen);
}

void CaptureWindowRoot::start_refresh(const capture_view::RefreshJob& job) {
    // Escape as it is before the window hides: held from before, it is no new press.
    bool escape_down = false;
    if (auto keys = platform::read_escape_key_state()) escape_down = keys->escape;
    window_.hide();
    std::erase_if(jobs_, [](const ui::Task& task) { return !task.is_pending(); });
    capture::RefreshRequest request;
    request.layout.desktop = desktop_;
    for (const auto& screen : view_.frozen.screens()) {
        request.layout.screens.push_back({desktop_.x + static_cast<std::int32_t>(screen.x),
                                          desktop_.y + static_cast<std::int32_t>(screen.y), screen.width, screen.height});
    }
    request.session = view_.session.lock();
    request.cancelled = job.cancel;
    request.escape_was_down = std::make_shared<std::atomic<bool>>(escape_down);
    request.switches = services_.switches;
    request.windows = &platform::window_system();
    std::function<core::Result<capture_view::RefreshedCapture>()> work =
        [request = std::move(request)]() -> core::Result<capture_view::RefreshedCapture> {
        // The hide has to reach the screen before the copy: the display's queue is drained and
        // a compositor gets a frame's time.
        (void)platform::flush_display();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        BRIVANTA_TRY(auto fresh, capture::refreeze_desktop_for_refresh(request));
        const auto& frozen = fresh.frozen;
        capture_view::RefreshedCapture refreshed;
        refreshed.desktop = frozen.bounds;
        refreshed.source.canvas = {0, 0, frozen.bounds.width, frozen.bounds.height};
        for (const auto& screen : frozen.screens) {
            const image::PixelRect rect{static_cast<std::uint32_t>(screen.bounds().x - frozen.bounds.x),
                                        static_cast<std::uint32_t>(screen.bounds().y - frozen.bounds.y),
                                        screen.bounds().width, screen.bounds().height};
            refreshed.source.images.push_back({screen.shared_image(), rect});
            refreshed.screens.push_back(rect);
        }
        refreshed.cursor_overlay = cursor_overlay_of(fresh.cursor, frozen.bounds);
        refreshed.window_list = std::move(fresh.window_targets);
        return refreshed;
    };
    jobs_.push_back(window_.spawn_background<core::Result<capture_view::RefreshedCapture>>(
        std::move(work), [this, job](core::Result<capture_view::RefreshedCapture> result, ui::Window&) {
            capture_view::apply_capture_refresh(view_, std::move(result), job, desktop_, *this);
            hover_.refreshed();
        }));
}

void CaptureWindowRoot::show_again() {
    window_.show(true);
    window_.activate();
}

core::Result<void> CaptureWindowRoot::open_pin(const capture_view::PinHandoffRequest& request) {
    if (!services_.open_pin) {
        return core::Error::unavailable({"贴图窗口尚未构建，截图已保留", "Pin windows are not built yet; the capture is kept"});
    }
    pending_pin_ = request;
    const ui::WindowHandle handle = window_.handle();
    ui::App& app = window_.app();
    return services_.open_pin(app, request, [&app, handle](capture_view::PinFirstShowReport report) {
        // A capture window that is gone accepts nothing: the pin is taken down again.
        return app.update_root<CaptureWindowRoot>(handle, [&report](CaptureWindowRoot& root, ui::Window&) {
                      if (!root.pending_pin_) return false;
                      // A pin taken over keeps the app running once the capture window has gone
                      // (the accepting answer closes it).
                      const bool before = root.pin_opened_;
                      if (!report.failure) root.pin_opened_ = true;
                      const bool accepted = capture_view::finish_capture_pin_handoff(root.view_, root.identity(),
                                                                                     *root.pending_pin_, report, root);
                      if (!accepted) root.pin_opened_ = before;
                      if (!root.view_.jobs.handing_over()) root.pending_pin_.reset();
                      return accepted;
                  })
            .value_or(false);
    });
}

void CaptureWindowRoot::start_pin() { capture_view::hand_capture_to_pin(view_, identity(), *this); }

void CaptureWindowRoot::start_live_window_pin() { capture_view::start_live_window_pin(view_, identity(), *this); }

core::Result<void> CaptureWindowRoot::open_long_capture(const core::DesktopRect& area) {
    return open_live_tool(services_.open_long_capture, area);
}

core::Result<void> CaptureWindowRoot::open_recording(const core::DesktopRect& area) {
    return open_live_tool(services_.open_recording, area);
}

core::Result<void> CaptureWindowRoot::open_live_tool(const LongCaptureOpener& open, const core::DesktopRect& area) {
    if (!open) return core::Error::unavailable({"此功能尚未构建", "This feature is not built yet"});
    // The frozen picture leaves the screen first, so the first frame reads the live desktop.
    window_.hide();
    if (auto started = open(window_.app(), area); !started) {
        window_.show();
        return started;
    }
    // Like a pin, the long capture and the recording live on in this app after the capture window.
    pin_opened_ = true;
    return core::ok();
}

core::Result<void> CaptureWindowRoot::open_live_pin(const capture_view::LivePinStart& start) {
    if (!services_.open_live_pin) {
        return core::Error::unavailable({"实时贴图尚未构建", "Live pins are not built yet"});
    }
    BRIVANTA_TRY_VOID(services_.open_live_pin(window_.app(), start));
    pin_opened_ = true;
    return core::ok();
}

void CaptureWindowRoot::start_text_capture() {
    if (view_.jobs.recognising()) return;
    auto area = capture_view::selection_rect(view_);
    if (!area) area = view_.selection.hover_target();
    if (!area) {
        capture_view::set_status(view_, {"请先选择文字范围", "Select a text range first"});
        return;
    }
    capture_view::set_selection(view_, *area);
    view_.selection.drop_hover_target();
    auto job = selection_text_job(view_, desktop_, {});
    if (!job) {
        capture_view::set_status(view_, job.error().message());
        return;
    }
    view_.jobs.start_recognition();
    capture_view::set_status(view_, kCapturingText);
    // The window recognises no pixels yet: the job reads what the applications report.
    const auto sources = detection::accessibility_text_sources(
        [](const image::BgraImage&, const core::CancelToken&) -> core::Result<annotation::RecognisedText> { return {}; });
    text_job_ = window_.spawn_background<detection::TextCaptureOutcome>(
        [job = std::move(*job), sources] { return detection::run_text_capture_job(job, sources); },
        [this, area = *area](detection::TextCaptureOutcome outcome, ui::Window&) {
            const auto follow_up = apply_text_capture_result(view_, area, outcome);
            if (follow_up.copy_text) {
                if (auto copied = copy_text_as_owner(*follow_up.copy_text, services_.resident_clipboard); !copied) {
                    capture_view::set_status(view_, copied.error().message());
                }
            }
            if (follow_up.recognise) capture_view::dispatch_capture_action(view_, {CaptureActionKind::RecognizeText}, *this);
            redraw();
        });
}

void CaptureWindowRoot::release_pointer_capture() { window_.release_pointer(); }

void CaptureWindowRoot::end_toolbar_drag() { bars_.end_drag(); }

void CaptureWindowRoot::reset_toolbar_placement() { bars_.follow_selection(); }

bool CaptureWindowRoot::step_control_layer(float notches) {
    if (!hover_.wheel(notches)) return false;
    sync_hover_target();
    return true;
}

bool CaptureWindowRoot::apply_theme(settings::Theme theme) {
    ui::App& app = window_.app();
    theme::refresh_theme_state(static_cast<theme::ThemeMode>(theme), app);
    return theme::theme_is_light(app);
}

core::Result<core::Point<std::int32_t>> CaptureWindowRoot::cursor_position() {
    const QPoint at = QCursor::pos();
    const double s = window_.scale_factor();
    return core::Point<std::int32_t>{static_cast<std::int32_t>(std::lround(at.x() * s)),
                                     static_cast<std::int32_t>(std::lround(at.y() * s))};
}

core::Result<void> CaptureWindowRoot::move_cursor(core::Point<std::int32_t> point) {
    const double s = window_.scale_factor();
    QCursor::setPos(static_cast<int>(std::lround(point.x / s)), static_cast<int>(std::lround(point.y / s)));
    return core::ok();
}

bool CaptureWindowRoot::window_focused() { return window_.is_active(); }

core::Result<platform::PointerButtons> CaptureWindowRoot::pointer_buttons() { return platform::query_pointer_buttons(); }

bool CaptureWindowRoot::holds_pointer_capture() { return window_.pointer_captured(); }

bool CaptureWindowRoot::window_covers(const core::DesktopRect& rect) {
    const auto placement = platform::query_window_placement(window_.native_window());
    if (!placement) return false;
    const auto& r = placement->root_rect;
    return r.x == rect.x && r.y == rect.y && r.width >= 0 && r.height >= 0 && static_cast<std::uint32_t>(r.width) == rect.width &&
           static_cast<std::uint32_t>(r.height) == rect.height;
}

std::optional<capture_view::PresentedFrame> CaptureWindowRoot::presented_frame() {
    // The window's logical size at its scale must round to the canvas, or no frame it presents
    // can show the canvas pixel for pixel.
    const auto logical = window_.viewport_size();
    const double s = window_.scale_factor();
    if (std::lround(logical.width * s) != static_cast<long>(capture_view::canvas_width(view_)) ||
        std::lround(logical.height * s) != static_cast<long>(capture_view::canvas_height(view_))) {
        return std::nullopt;
    }
    auto& system = platform::window_system();
    const auto native = window_.native_window();
    return capture_view::PresentedFrame{system.get_window_property(native, ui::kPresentSerialProperty).value_or(0),
                                        system.get_window_property(native, ui::kPresentSizeProperty).value_or(0)};
}

std::vector<core::PointF> CaptureWindowRoot::gather_pen_samples(vector::PenSampleCursor& cursor, core::PointF position,
                                                                std::uint32_t time_ms) {
    const auto bounds = window_.physical_bounds();
    // The server files a position in its history when the pointer leaves it: the event's own
    // position, at its time, heads the history the sample walk expects.
    const auto history = [](vector::ScreenPoint at, std::uint32_t until) {
        constexpr std::size_t kHistoryLimit = 64;
        std::vector<vector::PenHistoryEntry> entries{{at, until}};
        if (auto samples = platform::pointer_motion_history(until, kHistoryLimit - 1)) {
            for (const auto& sample : *samples) entries.push_back({{sample.x, sample.y}, sample.time_ms});
        }
        return entries;
    };
    return vector::gather_pen_samples(cursor, vector::ScreenPoint{bounds.x, bounds.y}, position, time_ms, history);
}

bool CaptureWindowRoot::sync_pointer_from_cursor() {
    const auto cursor = cursor_position();
    const auto sync = sync_view_pointer(view_, cursor ? std::optional(*cursor) : std::nullopt);
    if (sync == canvas::PointerSync::moved && !capture_view::selection_rect(view_) && !view_.pointer_press.active()) {
        hover_.pointer_moved(view_.pointer.position());
        sync_hover_target();
    }
    return sync != canvas::PointerSync::lost;
}

}  // namespace brivanta::capture_window
