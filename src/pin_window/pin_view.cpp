#include "pin_window/pin_view.hpp"

#include <unistd.h>

#include <cmath>

#include <fmt/format.h>

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <qguiapplication_platform.h>

#include "annotation/editor/operations.hpp"
#include "pin_window/pin_action_runner.hpp"
#include "pin_window/pin_bounds.hpp"
#include "pin_window/pin_drag.hpp"
#include "pin_window/pin_finish_frame.hpp"
#include "pin_window/pin_framed_view.hpp"
#include "pin_window/pin_draw_trace.hpp"
#include "pin_window/pin_ocr_overlay.hpp"
#include "pin_window/pin_output.hpp"
#include "pin_window/pin_record_sync.hpp"
#include "pin_window/pin_sizing.hpp"
#include "pin_window/pin_steps.hpp"
#include "pin_window/pin_text_actions.hpp"
#include "pin_window/pin_title.hpp"
#include "pin_window/pin_title_editor.hpp"
#include "pin_window/pin_view_chrome.hpp"
#include "pin_window/pin_view_utility.hpp"
#include "platform/layered_window.hpp"
#include "platform/window_at_point.hpp"
#include "settings/preferences.hpp"
#include "settings/ui_language.hpp"
#include "toolbar/theme.hpp"
#include "ui/executor.hpp"

namespace brivanta::pin_window {

namespace {

// The wheel's accumulator channels: opacity with Ctrl, zoom without.
constexpr std::uint8_t kOpacityWheel = 3;
constexpr std::uint8_t kZoomWheel = 0;

// A handler of the view for one event type, held by pointer so the listeners stay small.
template <class E> struct Member {
    using Event = E;
    void (PinView::*fn)(const E&, ui::EventContext&);
};

// Keeps the shadow and the title strip with the pin window: the window manager moves, shows,
// hides and minimises the window without asking the view, and the framework's own move events
// can come before the window manager has placed it, so the server's notices about the window and
// its frame are watched among the framework's native events.
class CompanionWatch final : public QAbstractNativeEventFilter {
public:
    CompanionWatch(platform::NativeWindow native, std::weak_ptr<PinView> view) : native_(native), view_(std::move(view)) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        watch_frame();
    }
    ~CompanionWatch() override {
        if (auto* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
    }
    CompanionWatch(const CompanionWatch&) = delete;
    CompanionWatch& operator=(const CompanionWatch&) = delete;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto changed = platform::placement_change_window(message);
        if (!changed || (*changed != native_ && *changed != frame_)) return false;
        // A reparenting window manager may have given the window a new frame.
        if (*changed == native_) watch_frame();
        sync_pin_shadow(native_);
        if (auto view = view_.lock()) follow_pin_title_strip(view->title_strip);
        return false;
    }

private:
    void watch_frame() {
        auto frame = platform::top_level_of(native_);
        if (!frame || !*frame || **frame == frame_ || **frame == native_) return;
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (x11 && platform::watch_window_placement(x11->connection(), **frame)) frame_ = **frame;
    }

    platform::NativeWindow native_;
    platform::NativeWindow frame_ = 0;
    std::weak_ptr<PinView> view_;
};

void write_stderr_line(const std::string& line) {
    const std::string text = line + "\n";
    (void)!::write(STDERR_FILENO, text.data(), text.size());
}

} // namespace

PinView::PinView(ui::App& app, PinViewSetup setup)
    : zoom_(setup.zoom),
      exact(setup.exact),
      opacity(setup.opacity),
      locked(setup.locked),
      always_on_top(setup.always_on_top),
      window_shadow(setup.window_shadow),
      click_through(setup.click_through),
      adjustments(setup.adjustments),
      history(std::move(setup.history)),
      source_file(std::move(setup.source_file)),
      title(std::move(setup.title)),
      finish(pin_finish_style(std::move(setup.finish))),
      app_(app),
      base_(std::move(setup.base)),
      current_(base_) {
    zoom_anchor = context().zoom_anchor;
    shown_ = ui::RenderImage::create({current_});
}

PinView::~PinView() {
    // A recognition still running has no pin to report to.
    if (ocr.task) ocr.task->token.cancel_and_drop();
    companion_watch_.reset();
    if (shadow) destroy_pin_shadow(*shadow);
    destroy_pin_title_strip(title_strip);
}

PinContext& PinView::context() const { return app_.global<PinContext>(); }

void PinView::attach(ui::Window& window) {
    window_ = window.handle();
    trace_initial_draw(window, context().environment);
    window.focus(focus_);
    if (app_.has_global<PinChromeFactory>()) {
        if (auto& make = app_.global<PinChromeFactory>().make) chrome = make(*this);
    }
    activation_ = window.observe_activation([weak = weak_from_this()](bool active, ui::Window& w) {
        auto view = weak.lock();
        if (!view || active || !view->colour_pick.on) return;
        end_pin_colour_pick(*view);
        w.refresh();
    });
    register_pin_drop_target(*this, window);
    window.on_should_close([weak = weak_from_this()](ui::Window& w) {
        if (auto view = weak.lock()) request_pin_close(*view, w);
        return false;
    });
}

void PinView::set_up_companions(ui::Window& window) {
    const auto native = window.native_window();
    PinShadowSetup setup;
    setup.pin = native;
    setup.enabled = window_shadow;
    setup.colour = theme::theme_palette(app_).text_muted;
    setup.dpi = static_cast<std::uint32_t>(std::lround(window.scale_factor() * 96.0f));
    if (auto made = create_pin_shadow(setup)) {
        shadow = std::move(*made);
    } else {
        // The pin works on without a shadow.
        write_stderr_line("贴图阴影创建失败：" + made.error().message().zh);
    }
    if (QCoreApplication::instance()) companion_watch_ = std::make_unique<CompanionWatch>(native, weak_from_this());
    sync_companions(window);
}

void PinView::sync_companions(ui::Window& window) {
    const auto native = window.native_window();
    const auto& palette = theme::theme_palette(app_);
    const float scale = window.scale_factor();
    if (shadow) {
        const PinShadowState state{window_shadow, window.is_active(), locked, palette.text_muted,
                                   static_cast<std::uint32_t>(std::lround(scale * 96.0f))};
        // Failures are kept in the shadow's stats; the pin shows on without its glow.
        (void)set_pin_shadow_state(*shadow, state);
    }
    if (title_position == 2) {
        title_position = static_cast<std::uint8_t>(settings::load_settings(context().places).pin_title_position);
    }
    std::optional<PinTitleStyle> style;
    if (std::string text = pin_title_text(title); !text.empty()) {
        style = PinTitleStyle{std::move(text),
                              static_cast<std::uint32_t>(std::max(1L, std::lround(scale * 1000.0f))),
                              palette.surface,
                              palette.text_primary,
                              palette.border,
                              title_position,
                              pin_window_alpha(native)};
    }
    update_pin_title_strip(title_strip, native, style);
}

void PinView::set_content(std::shared_ptr<const image::BgraImage> base, std::shared_ptr<const image::BgraImage> current) {
    base_ = std::move(base);
    annotation_changed();
    set_current(std::move(current));
}

std::optional<annotation::Tool> PinView::annotation_tool() const {
    if (!annotation_mode || !annotation) return std::nullopt;
    return annotation->editor.tool;
}

core::Result<void> PinView::set_annotation_mode(bool on) {
    if (on) {
        BRIVANTA_TRY_VOID(pin_enter_annotation_edit(*this));
        // A framed pin shrinking to fit the desktop draws nothing until it fits.
        if (fitting_preview) return core::Error::busy(pin_preview_resize_text());
    } else if (annotation_mode) {
        // Leaving keeps what is being drawn or typed: a composition or fill not ready refuses.
        BRIVANTA_TRY_VOID(pin_annotation_output_ready(*this));
    }
    annotation_mode = on && !locked;
    if (auto* w = window()) w->refresh();
    return core::ok();
}

core::Result<void> PinView::select_annotation_tool(annotation::Tool tool) {
    BRIVANTA_TRY_VOID(set_annotation_mode(true));
    // The pointer draws from here: text selection and its drag end.
    if (auto* w = window()) {
        ocr.text_selection_on = false;
        end_pin_text_drag(*this, *w);
    }
    if (annotation->editor.tool != tool) annotation::editor_set_tool(annotation->editor, tool);
    return core::ok();
}

core::Result<void> PinView::complete_local_fill() { return complete_pin_local_fill(*this); }

bool PinView::annotation_history_enabled() const {
    const bool layer_steps = annotation && (!annotation->editor.document.undo_stack.empty() ||
                                            !annotation->editor.document.redo_stack.empty());
    return layer_steps || history.can_step(false) || history.can_step(true) || !snapshots.list(false).empty() ||
           !snapshots.list(true).empty();
}

annotation::AnnotationEditor* PinView::annotation_editor() {
    return annotation_mode && annotation ? &annotation->editor : nullptr;
}

void PinView::annotation_edited() {
    if (auto* w = window(); w && annotation) redraw_pin_annotations(*this, *w);
}

std::shared_ptr<const image::BgraImage> PinView::output_frame() const {
    if (annotation && annotation->frame) return annotation->frame;
    return current_;
}

std::shared_ptr<const image::BgraImage> PinView::shown_frame() const {
    return annotations_shown ? output_frame() : current_;
}

void PinView::annotation_changed() {
    annotated_ = annotation && annotation->frame ? ui::RenderImage::create({annotation->frame}) : ui::RenderImage{};
    // The toolbar's history buttons follow the annotations.
    if (chrome) chrome->pin_changed();
}

void PinView::set_current(std::shared_ptr<const image::BgraImage> current) {
    current_ = std::move(current);
    shown_ = ui::RenderImage::create({current_});
    if (auto* w = window()) w->refresh();
}

PinMenuSnapshot PinView::menu_snapshot() const {
    return {adjustments.flip_x, adjustments.flip_y, adjustments.grayscale, adjustments.invert, locked, always_on_top,
            window_shadow,      thumbnail,          opacity,              annotations_shown,  click_through,
            zoom_anchor,        has_pin_text_selection(ocr), pin_can_join_lines(*this), can_offer_pin_table(*this),
            annotation_toolbar_shown};
}

void PinView::run_action(PinAction action) {
    if (auto* w = window()) run_pin_action(*this, action, *w);
}

void PinView::show_status(core::BilingualText text) {
    status = std::move(text);
    // A repeated text shows again for its full time.
    status_bubble.seen.clear();
    if (auto* w = window()) w->refresh();
}

void PinView::show_change_notice(const core::BilingualText& text) {
    show_pin_change_notice(status_bubble, settings::pick_ui_text_pair(text), std::chrono::steady_clock::now());
    if (auto* w = window()) w->refresh();
}

void PinView::reload_zoom_anchor() {
    const auto anchor = settings::load_settings(context().places).pin_zoom_anchor;
    if (anchor == zoom_anchor) return;
    zoom_anchor = anchor;
    wheel_steps = {};
}

ui::Element PinView::render(ui::Window& window) {
    // The glow follows the framed content's rounded outline, not the window's edge.
    if (shadow && finish) set_pin_shadow_outline(*shadow, pin_framed_outline(*this, window));
    // The shadow and the title strip follow each frame right after it is presented: a zoom step
    // resizes the shadow's edges, and drawing them first would hold back the frame.
    if (companion_watch_ && !companions_queued_) {
        companions_queued_ = true;
        ui::post_to_ui([weak = weak_from_this()] {
            auto view = weak.lock();
            if (!view) return;
            view->companions_queued_ = false;
            if (auto* w = view->window()) view->sync_companions(*w);
        });
    }
    follow_pin_window_scale(*this, window);
    if (fit_pin_to_preview(*this, window)) return render_fitting_message(window);
    const auto self = weak_from_this();
    auto listen = [self](auto member) {
        return [self, member](const ui::InputEvent& event, ui::EventContext& cx) {
            auto view = self.lock();
            if (!view) return;
            using Event = typename decltype(member)::Event;
            if (const auto* e = std::get_if<Event>(&event)) (view.get()->*member.fn)(*e, cx);
        };
    };
    auto root = ui::div()
                    .id_as(std::string(kRootId))
                    .w(ui::Length::full())
                    .h(ui::Length::full())
                    .track_focus(focus_)
                    .overflow_hidden()
                    .cursor(pin_view_cursor(*this, window))
                    .on_hover([self](bool hovered, ui::Window& w) {
                        auto view = self.lock();
                        if (!view || view->pointer_inside == hovered) return;
                        view->pointer_inside = hovered;
                        if (hovered) {
                            view->reload_zoom_anchor();
                        } else {
                            view->pointer_at.reset();
                            if (view->colour_pick.on) {
                                hide_pin_colour_magnifier(*view);
                                view->show_status({"移回图像后取色", "Move back over the image to pick colors"});
                            }
                        }
                        w.refresh();
                    })
                    // Every press and release on the pin first does the press upkeep: the open
                    // menu closes, the double-click guard is read.
                    .capture(ui::EventType::mouse_down, listen(Member<ui::MouseDownEvent>{&PinView::on_press_upkeep}))
                    .capture(ui::EventType::mouse_up, listen(Member<ui::MouseUpEvent>{&PinView::on_release_upkeep}))
                    .capture(ui::EventType::mouse_up_outside, listen(Member<ui::MouseUpEvent>{&PinView::on_release_upkeep}))
                    .on(ui::EventType::key_down, listen(Member<ui::KeyDownEvent>{&PinView::on_key_down}))
                    .on(ui::EventType::mouse_down, listen(Member<ui::MouseDownEvent>{&PinView::on_mouse_down}))
                    .on(ui::EventType::mouse_move, listen(Member<ui::MouseMoveEvent>{&PinView::on_mouse_move}))
                    .on(ui::EventType::mouse_up, listen(Member<ui::MouseUpEvent>{&PinView::on_mouse_up}))
                    .on(ui::EventType::mouse_up_outside, listen(Member<ui::MouseUpEvent>{&PinView::on_mouse_up}))
                    .on(ui::EventType::scroll_wheel, listen(Member<ui::ScrollWheelEvent>{&PinView::on_wheel}))
                    .on(ui::EventType::modifiers_changed, listen(Member<ui::ModifiersChangedEvent>{&PinView::on_modifiers}))
                    .children_from(render_content_layer(window))
                    .children_from(pin_ocr_overlays(*this, window))
                    .children_from(render_pin_view_chrome(*this, window));
    // The locate badge of a control request marks the pin in its middle for a moment.
    if (std::chrono::steady_clock::now() < here_badge_until) {
        root = ui::Element(std::move(root).child(ui::div()
                                         .absolute()
                                         .left(0)
                                         .top(0)
                                         .w(ui::Length::full())
                                         .h(ui::Length::full())
                                         .flex_row()
                                         .items(ui::Align::center)
                                         .justify(ui::Justify::center)
                                         .child(ui::div()
                                                    .padding(ui::Edges::xy(12, 6))
                                                    .rounded(ui::Corners::all(6))
                                                    .bg(ui::rgba(0x2F6FEBE6))
                                                    .text_color(ui::rgba(0xFFFFFFFF))
                                                    .font_size(14)
                                                    .child(ui::text(std::string(settings::pick_ui_text("在这里", "Here")))))));
    }
    if (auto editor = render_pin_title_editor(*this, window)) {
        root = ui::Element(std::move(root).child(std::move(*editor)));
    }
    return root;
}

std::vector<ui::Element> PinView::render_content_layer(ui::Window& window) {
    if (finish) return render_pin_framed_content(*this, window);
    std::vector<ui::Element> layer;
    layer.push_back(ui::img(annotations_shown && !annotated_.is_empty() ? annotated_ : shown_)
                        .w(ui::Length::full())
                        .h(ui::Length::full()));
    return layer;
}

ui::Element PinView::render_fitting_message(ui::Window&) {
    const auto& palette = theme::theme_palette(app_);
    const auto self = weak_from_this();
    return ui::div()
        .id_as(std::string(kRootId))
        .w(ui::Length::full())
        .h(ui::Length::full())
        .track_focus(focus_)
        .overflow_hidden()
        .flex_row()
        .items(ui::Align::center)
        .justify(ui::Justify::center)
        .on(ui::EventType::key_down,
            [self](const ui::InputEvent& event, ui::EventContext& cx) {
                cx.stop_propagation();
                const auto* key = std::get_if<ui::KeyDownEvent>(&event);
                auto view = self.lock();
                if (key && view && key->key == "escape") run_pin_action(*view, PinAction::of(PinCode::Close), cx.window());
            })
        .child(ui::div()
                   .max_w(ui::Length::px(360))
                   .margin(ui::Edges::all(8))
                   .padding(ui::Edges::all(12))
                   .rounded(ui::Corners::all(6))
                   .bg(ui::rgb(palette.surface))
                   .text_color(ui::rgb(palette.text_primary))
                   .font_size(12)
                   .child(ui::text(std::string(settings::pick_ui_text_pair(status)))));
}

std::pair<double, double> PinView::screen_point(const ui::Window& window, ui::Point local) const {
    const auto bounds = window.physical_bounds();
    const double scale = window.scale_factor();
    return {bounds.x + local.x * scale, bounds.y + local.y * scale};
}

void PinView::on_key_down(const ui::KeyDownEvent& key, ui::EventContext& cx) {
    if (handle_key(key, cx.window())) cx.stop_propagation();
}

void PinView::take_key(const ui::KeyDownEvent& key) {
    if (auto* w = window()) handle_key(key, *w);
}

bool PinView::handle_key(const ui::KeyDownEvent& key, ui::Window& window) {
    alt_tap_.other_input();
    if (chrome && chrome->forward_key(key)) return true;
    if (pin_text_key(*this, window, key)) return true;
    if (!key.modifiers.control && pin_colour_pick_key(*this, window, key.key)) {
        window.refresh();
        return true;
    }
    const PinAction action =
        pin_action_for_key(key.key, key.modifiers, {annotation_toolbar_shown, pin_annotation_edit_in_progress(*this)});
    if (!action.code()) {
        const bool arrow = key.key == "left" || key.key == "right" || key.key == "up" || key.key == "down";
        if (!arrow || key.modifiers.control || key.modifiers.alt || key.modifiers.platform || locked) return false;
        const int step = key.modifiers.shift ? 10 : 1;
        auto rect = pin_window_rect(*this, window);
        rect.x += key.key == "left" ? -step : key.key == "right" ? step : 0;
        rect.y += key.key == "up" ? -step : key.key == "down" ? step : 0;
        apply_pin_window_bounds(*this, window, rect);
        return true;
    }
    if (key.is_repeat && pin_action_ignores_repeat(action, ocr.task.has_value())) return true;
    run_pin_action(*this, action, window);
    return true;
}

void PinView::on_modifiers(const ui::ModifiersChangedEvent& change, ui::EventContext& cx) {
    if (alt_tap_.modifiers_changed(change.modifiers)) {
        run_pin_action(*this, PinAction::of(PinCode::PickColor), cx.window());
        return;
    }
    pin_colour_pick_modifiers(*this, cx.window(), change.modifiers);
    cx.window().refresh();
}

void PinView::on_press_upkeep(const ui::MouseDownEvent& press, ui::EventContext& cx) {
    ui::Window& window = cx.window();
    alt_tap_.other_input();
    if (chrome) {
        (void)chrome->close_menu();
        chrome->dismiss_popup();
    }
    // A quick drag followed by a click must not read as a double-click that closes the pin.
    if (press.button == ui::MouseButton::left) {
        ignore_double_click = press.click_count == 2 && moved_by_last_gesture;
        moved_by_last_gesture = false;
    }
    // A press anywhere on the pin outside the open title input commits the title.
    if (press_outside_pin_title_editor(*this, press.position)) commit_pin_title(*this, window);
}

void PinView::on_release_upkeep(const ui::MouseUpEvent&, ui::EventContext&) {
    if (chrome) (void)chrome->close_menu();
}

void PinView::on_mouse_down(const ui::MouseDownEvent& press, ui::EventContext& cx) {
    ui::Window& window = cx.window();
    if (output_job_running) return;
    window.focus(focus_);
    if (press.button == ui::MouseButton::middle) {
        if (locked || gesture || pin_annotation_edit_in_progress(*this)) return;
        const double scale = window.scale_factor();
        auto done = set_pin_zoom(*this, window, 1.0f, {settings::PinZoomAnchor::pointer, press.position.x * scale, press.position.y * scale}, true);
        if (!done) show_status(done.error().message());
        thumbnail = false;
        return;
    }
    if (press.button == ui::MouseButton::right) end_pin_window_gesture(*this, window);
    if (press.button != ui::MouseButton::left) return;
    if (!press.modifiers.control && pin_annotation_press(*this, window, press.position, press.modifiers.shift)) {
        window.capture_pointer(std::string(kRootId));
        cx.stop_propagation();
        return;
    }
    // On recognised text a press selects, also the second of a double-click.
    if (!press.modifiers.control && pin_text_press(*this, window, press.position)) {
        cx.stop_propagation();
        return;
    }
    cx.stop_propagation();
    if (press.modifiers.control) {
        // Ctrl and a drag take the image out; also on a locked pin and while picking colours.
        if (colour_pick.on) {
            hide_pin_colour_magnifier(*this);
            show_status({"拖动结束后继续取色", "Color picking resumes after dragging"});
        }
        start_gesture(window, press.position, WindowGesture::Mode::drag_out);
        return;
    }
    if (colour_pick.on) {
        // A click copies the colour (a double-click too, twice); Alt and a press move the window.
        if (!press.modifiers.alt) {
            copy_pin_colour(*this, window, press.position);
            return;
        }
        hide_pin_colour_magnifier(*this);
        show_status({"移动结束后继续取色", "Color picking resumes after moving"});
        if (!locked) start_gesture(window, press.position, WindowGesture::Mode::move);
        return;
    }
    if (press.click_count == 2) {
        if (ignore_double_click) return;
        end_pin_window_gesture(*this, window);
        run_pin_action(*this, PinAction::of(PinCode::Close), window);
        return;
    }
    if (locked) return;
    const ui::Size viewport = window.viewport_size();
    const GestureStart start =
        pin_gesture_start(press.position.x, press.position.y, viewport.width, viewport.height, annotation_toolbar_shown);
    start_gesture(window, press.position, start.mode, start.top_edge);
}

void PinView::start_gesture(ui::Window& window, ui::Point at, WindowGesture::Mode mode, bool top_edge) {
    const auto [sx, sy] = screen_point(window, at);
    WindowGesture started;
    started.mode = mode;
    started.top_edge = top_edge;
    started.start_x = std::round(sx);
    started.start_y = std::round(sy);
    started.start_rect = window.physical_bounds();
    started.threshold = std::ceil(3.0 * window.scale_factor());
    gesture = started;
    window.capture_pointer(std::string(kRootId));
    window.refresh();
}

void PinView::on_mouse_move(const ui::MouseMoveEvent& move, ui::EventContext& cx) {
    ui::Window& window = cx.window();
    pointer_at = move.position;
    if (refresh_pin_hover_flags(*this, window, move.position)) window.refresh();
    if (update_pin_text_drag(*this, window, move.position)) {
        cx.stop_propagation();
        return;
    }
    if (pin_annotation_move(*this, window, move.position)) {
        cx.stop_propagation();
        return;
    }
    if (gesture) {
        if (move.pressed_button == ui::MouseButton::left) {
            track_gesture(window, move.position, cx);
        } else {
            // The button came up where the pin did not see it: the gesture is over.
            end_pin_window_gesture(*this, window);
            window.refresh();
        }
        return;
    }
    pin_text_hover(*this, window, move.position);
    if (ocr.text_selection_on) window.refresh();
    if (colour_pick.on) {
        sample_pin_colour_at(*this, window, move.position);
        window.refresh();
    }
}

void PinView::track_gesture(ui::Window& window, ui::Point at, ui::EventContext& cx) {
    const auto [sx, sy] = screen_point(window, at);
    cx.stop_propagation();
    const auto rect = pin_gesture_rect(*gesture, std::round(sx), std::round(sy));
    if (!rect) return;
    if (gesture->mode == WindowGesture::Mode::drag_out) {
        // The drag itself follows the pointer from here; the image is written first.
        gesture.reset();
        export_pin_output(*this, PinOutputKind::drag_out);
        return;
    }
    apply_gesture_rect(window, *rect);
}

void PinView::finish_gesture(ui::Window& window, ui::Point at) {
    const auto [sx, sy] = screen_point(window, at);
    const bool drag_out = gesture->mode == WindowGesture::Mode::drag_out;
    const bool move = gesture->mode == WindowGesture::Mode::move;
    const auto rect = drag_out ? std::nullopt : pin_gesture_rect(*gesture, std::round(sx), std::round(sy));
    const bool moved = gesture->moved;
    end_pin_window_gesture(*this, window);
    moved_by_last_gesture = move && moved;
    if (rect) apply_gesture_rect(window, *rect);
    // Picking goes on where the pin now is; a pin that did not move hides the magnifier.
    if (colour_pick.on) {
        if (moved) {
            sample_pin_colour_at(*this, window, at);
        } else {
            hide_pin_colour_magnifier(*this);
        }
    }
    window.refresh();
}

void PinView::apply_gesture_rect(ui::Window& window, const platform::PhysicalRect& rect) {
    if (gesture && gesture->mode != WindowGesture::Mode::move) {
        // The zoom follows the size; only the start size keeps exact-capture sizing.
        const PinSize frame = pin_framed_size(*this);
        const bool wider = frame.width >= frame.height;
        const double side = wider ? rect.width : rect.height;
        const double content = std::max(wider ? frame.width : frame.height, 1u);
        zoom_ = clamp_pin_zoom(frame.width, frame.height, static_cast<float>(side / content));
        const auto& start = gesture->start_rect;
        if (rect.width != start.width || rect.height != start.height) exact = false;
        thumbnail = false;
    }
    apply_pin_window_bounds(*this, window, rect);
}

void PinView::on_mouse_up(const ui::MouseUpEvent& release, ui::EventContext& cx) {
    ui::Window& window = cx.window();
    if (release.button == ui::MouseButton::right && !gesture) {
        if (chrome) {
            auto shown = chrome->show_menu(release.position);
            if (!shown) show_status(shown.error().message());
            // Picking waits while the menu is open.
            (void)pause_pin_colour_pick(*this, window);
        }
        return;
    }
    if (release.button == ui::MouseButton::left && pin_text_release(*this, window, release.position)) {
        cx.stop_propagation();
        return;
    }
    if (release.button == ui::MouseButton::left && pin_annotation_release(*this, window, release.position)) {
        window.release_pointer();
        return;
    }
    if (release.button != ui::MouseButton::left || !gesture) return;
    finish_gesture(window, release.position);
}

void PinView::on_wheel(const ui::ScrollWheelEvent& wheel, ui::EventContext& cx) {
    alt_tap_.other_input();
    if (chrome && chrome->forward_wheel(wheel)) return;
    cx.stop_propagation();
    if (output_job_running) return;
    ui::Window& window = cx.window();
    if (locked) {
        show_change_notice({"已锁定 · L 解锁", "Locked · L to unlock"});
        return;
    }
    const bool opacity_wheel = wheel.modifiers.control;
    if (!opacity_wheel) reload_zoom_anchor();
    const float notches = ui::wheel_notches(wheel);
    const std::int32_t steps = capture_view::accumulate_wheel_steps(wheel_steps, opacity_wheel ? kOpacityWheel : kZoomWheel,
                                                                    notches, std::chrono::steady_clock::now())
                                   .whole;
    if (steps == 0) return;
    if (opacity_wheel) {
        const std::uint8_t alpha = wheel.modifiers.shift ? step_opacity_fine(opacity, steps) : step_opacity_coarse(opacity, steps);
        if (alpha == opacity) {
            const auto percent = std::lround(alpha * 100.0 / 255.0);
            show_change_notice({fmt::format("不透明度 {}% · 已到极限", percent), fmt::format("Opacity {}% · At limit", percent)});
            return;
        }
        run_pin_action(*this, PinAction::with_small(PinCode::SetOpacity, alpha), window);
        return;
    }
    if (gesture || pin_annotation_edit_in_progress(*this)) return;
    const float next = wheel.modifiers.shift ? step_zoom_fine(zoom_, steps) : step_zoom_coarse(zoom_, steps);
    if (next == zoom_) {
        const auto bounds = window.physical_bounds();
        const std::string label =
            pin_info_label(zoom_, static_cast<std::uint32_t>(bounds.width), static_cast<std::uint32_t>(bounds.height));
        show_change_notice({label + " · 已到极限", label + " · At limit"});
        return;
    }
    auto done = set_pin_zoom(*this, window, next, wheel_zoom_anchor(*this, window, wheel.position), true);
    if (!done) {
        show_status(done.error().message());
        return;
    }
    thumbnail = false;
    window.refresh();
}

void broadcast_to_pin_views(std::uint8_t position, ui::App& app) {
    for (const auto handle : app.windows()) {
        (void)app.update_root<PinView>(handle, [position](PinView& view, ui::Window& window) {
            if (view.title_position == position) return;
            view.title_position = position;
            window.refresh();
        });
    }
}

void broadcast_pin_zoom_anchor(ui::App& app, settings::PinZoomAnchor anchor) {
    if (app.has_global<PinContext>()) app.global<PinContext>().zoom_anchor = anchor;
    for (const auto handle : app.windows()) {
        (void)app.update_root<PinView>(handle, [anchor](PinView& view, ui::Window& window) {
            if (view.zoom_anchor == anchor) return;
            view.zoom_anchor = anchor;
            view.wheel_steps = {};
            window.refresh();
        });
    }
}

} // namespace brivanta::pin_window
