/*
 * Draws a pin window and routes its input. A render stacks the image, the overlays of the
 * recognised text and the chrome in one root element, whose listeners reach the view through weak
 * pointers. Keys run along a chain of takers that ends in a handler picked by the current mode. A
 * left press can start a window gesture, which moves track and a release finishes. The shadow and
 * the title strip live outside the element tree and are kept in step by native window notices and
 * by a callback queued from render. The view must be held by a shared_ptr before attach, which
 * uses weak_from_this.
 */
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
#include "pin_window/pin_candidate_keys.hpp"
#include "pin_window/pin_drag.hpp"
#include "pin_window/pin_finish_frame.hpp"
#include "pin_window/pin_framed_view.hpp"
#include "pin_window/pin_draw_trace.hpp"
#include "pin_window/pin_find_bar_view.hpp"
#include "pin_window/pin_local_retry_view.hpp"
#include "pin_window/pin_ocr_local_retry.hpp"
#include "pin_window/pin_ocr_find.hpp"
#include "pin_window/pin_ocr_overlay.hpp"
#include "pin_window/pin_ocr_sensitive.hpp"
#include "pin_window/pin_sensitive_panel_view.hpp"
#include "pin_window/pin_output.hpp"
#include "pin_window/pin_record_sync.hpp"
#include "pin_window/pin_sizing.hpp"
#include "pin_window/pin_steps.hpp"
#include "pin_window/pin_text_actions.hpp"
#include "pin_window/pin_text_pin.hpp"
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
        // The window may already sit in a frame when the watch begins. If none is found, frame_
        // stays 0 and the next notice about the pin window looks again.
        watch_frame();
    }
    ~CompanionWatch() override {
        // The application object can be gone before the view is, and then there is no filter list
        // left to leave.
        if (auto* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
    }
    // The application keeps this object's address in its filter list, so a copy would never be
    // called and the original must not change its place.
    CompanionWatch(const CompanionWatch&) = delete;
    CompanionWatch& operator=(const CompanionWatch&) = delete;

    // Only listens: each path returns false, so the framework still handles the event itself. The
    // type is tested first because the message is an XCB event only under that name, and reading
    // it as one under another would be wrong.
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto changed = platform::placement_change_window(message);
        if (!changed || (*changed != native_ && *changed != frame_)) return false;
        // A reparenting window manager may have given the window a new frame.
        if (*changed == native_) watch_frame();
        sync_pin_shadow(native_);
        // The shadow is found by the native window alone, but the strip belongs to the view, so it
        // is left out once the view has gone.
        if (auto view = view_.lock()) follow_pin_title_strip(view->title().strip());
        return false;
    }

private:
    // Asks for the top-level window around the pin and subscribes to its placement notices.
    // Nothing changes when the lookup fails, finds none, finds the frame already watched, or finds
    // the pin itself, which then has no frame. frame_ is set only after the subscription worked,
    // so a failed one is tried again at the next notice about the pin window.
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

// Joins the text and its newline first so that both go out in one write. A failed or short write
// is ignored; the negation before the cast is there because a cast to void alone does not quiet
// GCC's unused-result warning.
void write_stderr_line(const std::string& line) {
    const std::string text = line + "\n";
    (void)!::write(STDERR_FILENO, text.data(), text.size());
}

// The key map's command, else an arrow that moves an unlocked pin by 1 (with Shift 10) pixels.
bool command_key(PinView& view, ui::Window& window, const ui::KeyDownEvent& key) {
    const PinAction action = pin_action_for_key(
        key.key, key.modifiers, {view.annotations().toolbar_shown(), pin_annotation_edit_in_progress(view)});
    if (!action.code()) {
        const bool arrow = key.key == "left" || key.key == "right" || key.key == "up" || key.key == "down";
        // Shift is left out of this test because it only picks the larger step. An arrow with
        // Ctrl, Alt or the platform key, or on a locked pin, is reported as not taken.
        if (!arrow || key.modifiers.control || key.modifiers.alt || key.modifiers.platform || view.flags().locked()) {
            return false;
        }
        const int step = key.modifiers.shift ? 10 : 1;
        auto rect = pin_window_rect(view, window);
        // One key changes one axis. Shift and left take x from 200 to 190 and leave y alone; y
        // grows downwards, so up subtracts.
        rect.x += key.key == "left" ? -step : key.key == "right" ? step : 0;
        rect.y += key.key == "up" ? -step : key.key == "down" ? step : 0;
        apply_pin_window_bounds(view, window, rect);
        return true;
    }
    // A repeat that is ignored still counts as taken, so holding the key down neither runs the
    // command again nor lets the key travel on.
    if (key.is_repeat && pin_action_ignores_repeat(action, view.ocr().job().task().has_value())) return true;
    run_pin_action(view, action, window);
    return true;
}

// The picker's own keys (P, C, Esc) without Ctrl.
bool picker_key(PinView& view, ui::Window& window, const ui::KeyDownEvent& key) {
    // Ctrl is tested before the picker sees the key, so while picking Ctrl+C still reaches the key
    // map through command_key, and only a plain C goes to the picker.
    if (key.modifiers.control || !pin_colour_pick_key(view, window, key.key)) return false;
    window.refresh();
    return true;
}

// Where a key goes in each mode, once the chrome and the recognised text had theirs: the picker
// takes its keys first while it is on (also under a window gesture), a pin shrinking to fit takes
// only Esc (which closes it), and a closing pin takes no command.
bool key_in_mode(PinView& view, ui::Window& window, const ui::KeyDownEvent& key, const PinPicking&) {
    return picker_key(view, window, key) || command_key(view, window, key);
}
bool key_in_mode(PinView& view, ui::Window& window, const ui::KeyDownEvent& key, const PinWindowGesturing& gesturing) {
    return (gesturing.picking && picker_key(view, window, key)) || command_key(view, window, key);
}
bool key_in_mode(PinView& view, ui::Window& window, const ui::KeyDownEvent& key, const PinFitting&) {
    if (key.key != "escape") return false;
    run_pin_action(view, PinAction::of(PinCode::Close), window);
    return true;
}
bool key_in_mode(PinView&, ui::Window&, const ui::KeyDownEvent&, const PinClosing&) { return false; }
// Serves the modes that have no overload above. An exact non-template overload wins over this
// template, so a mode added to the state later gets the plain commands until it is given an
// overload of its own.
template <class Mode> bool key_in_mode(PinView& view, ui::Window& window, const ui::KeyDownEvent& key, const Mode&) {
    return command_key(view, window, key);
}

} // namespace

// The PinContext global has to be set before a view is built, as the zoom anchor is read from it.
// Members are initialised in the order the class declares them, and shown_ reads content_, so
// content_ must be declared ahead of it.
PinView::PinView(ui::App& app, PinViewSetup setup)
    : app_(app),
      content_(std::move(setup.base), setup.adjustments, std::move(setup.history), std::move(setup.source_file),
               setup.text_canvas, setup.text_light),
      presentation_(setup.zoom, setup.exact, setup.opacity, pin_finish_style(std::move(setup.finish)),
                    app.global<PinContext>().zoom_anchor),
      flags_(setup.locked, setup.always_on_top, setup.window_shadow, setup.click_through),
      title_(std::move(setup.title)),
      shown_(ui::RenderImage::create({content_.current()})) {}

PinView::~PinView() {
    // A recognition still running has no pin to report to.
    ocr_.job().cancel();
    // The watch goes before the shadow and the strip, so that no window notice can ask for an
    // update of a companion that is being destroyed.
    companion_watch_.reset();
    if (shadow_) destroy_pin_shadow(*shadow_);
    destroy_pin_title_strip(title_.strip());
}

PinContext& PinView::context() const { return app_.global<PinContext>(); }

// Ties the view to its window: stores the handle, takes the focus and registers the callbacks.
// They hold weak pointers, so one that fires after the view is gone does nothing and does not keep
// the view alive.
void PinView::attach(ui::Window& window) {
    window_ = window.handle();
    trace_initial_draw(window, context().environment);
    window.focus(focus_);
    // The chrome is optional. Without a factory, or with one whose make is empty, chrome_ stays
    // null, which is why the handlers below test it before each use.
    if (app_.has_global<PinChromeFactory>()) {
        if (auto& make = app_.global<PinChromeFactory>().make) chrome_ = make(*this);
    }
    activation_ = window.observe_activation([weak = weak_from_this()](bool active, ui::Window& w) {
        auto view = weak.lock();
        if (!view || active) return;
        // An inactive pin keeps nothing half done: the line retry is revoked, the hover and the
        // pointer gesture end (the release would go to another window) and the open popup closes.
        // The progress sweep hides by itself while the window is inactive.
        discard_pin_local_candidate(*view, kRetryBlurReason);
        // Clicks pending on the find bar or the sensitive review wait for a frame the user no
        // longer sees.
        clear_pin_find_actions(*view);
        reset_pin_sensitive_state(*view);
        (void)view->status().pointer_hovers(false);
        // An Alt press seen before the switch must not pair with a later release, since
        // on_modifiers takes a finished Alt tap as the command to pick a colour.
        view->alt_tap_.other_input();
        end_pin_window_gesture(*view, w);
        if (view->chrome_) view->chrome_->dismiss_popup();
        if (view->mode().picking()) end_pin_colour_pick(*view);
        w.refresh();
    });
    register_pin_drop_target(*this, window);
    // The answer is false in each case, so the framework does not close the window by itself; the
    // wish to close goes through request_pin_close instead.
    window.on_should_close([weak = weak_from_this()](ui::Window& w) {
        if (auto view = weak.lock()) request_pin_close(*view, w);
        return false;
    });
}

// Creates the shadow, then the watch, then brings both companions to the current state. The native
// window must exist by now, as the shadow and the watch are bound to it.
void PinView::set_up_companions(ui::Window& window) {
    const auto native = window.native_window();
    PinShadowSetup setup;
    setup.pin = native;
    setup.enabled = flags_.window_shadow();
    setup.colour = theme::theme_palette(app_).text_muted;
    // A scale of 1 stands for 96 dpi, so 1.25 gives 120 and 1.5 gives 144.
    setup.dpi = static_cast<std::uint32_t>(std::lround(window.scale_factor() * 96.0f));
    if (auto made = create_pin_shadow(setup)) {
        shadow_ = std::move(*made);
    } else {
        // The pin works on without a shadow.
        write_stderr_line("贴图阴影创建失败：" + made.error().message().zh);
    }
    // A framed pin's glow follows the outline its frames were drawn with.
    if (shadow_ && presentation_.finish()) set_pin_shadow_outline(*shadow_, pin_framed_outline(*this, window));
    // The watch installs itself on the application object and cannot exist without one. render
    // queues its companion updates only while the watch is there.
    if (QCoreApplication::instance()) companion_watch_ = std::make_unique<CompanionWatch>(native, weak_from_this());
    sync_companions(window);
}

// Gives the shadow and the title strip the whole current state instead of single changes, so it
// can be called at any time and as often as needed.
void PinView::sync_companions(ui::Window& window) {
    const auto native = window.native_window();
    const auto& palette = theme::theme_palette(app_);
    const float scale = window.scale_factor();
    if (shadow_) {
        const PinShadowState state{flags_.window_shadow(), window.is_active(), flags_.locked(), palette.text_muted,
                                   static_cast<std::uint32_t>(std::lround(scale * 96.0f))};
        // Failures are kept in the shadow's stats; the pin shows on without its glow.
        (void)set_pin_shadow_state(*shadow_, state);
    }
    // The saved position is read once, at the first sync. From then on a new choice arrives
    // through broadcast_to_pin_views, so the settings are not loaded with each frame.
    if (!title_.position()) {
        title_.set_position(static_cast<std::uint8_t>(settings::load_settings(context().places).pin_title_position));
    }
    // Stays empty for a pin without title text, and the strip is then updated with no style at
    // all.
    std::optional<PinTitleStyle> style;
    if (std::string text = pin_title_text(title_.title()); !text.empty()) {
        // The scale is passed on in thousandths, 1.25 as 1250. The lower bound of 1 is applied
        // before the cast to unsigned, so the scale can neither become 0 nor wrap round from a
        // negative number.
        style = PinTitleStyle{std::move(text),
                              static_cast<std::uint32_t>(std::max(1L, std::lround(scale * 1000.0f))),
                              palette.surface,
                              palette.text_primary,
                              palette.border,
                              *title_.position(),
                              pin_window_alpha(native)};
    }
    update_pin_title_strip(title_.strip(), native, style);
}

// The window is refreshed for the new image by set_current, which comes last, when the base and
// the annotated image have already been renewed. The next frame therefore does not mix old and new
// pictures.
void PinView::set_content(std::shared_ptr<const image::BgraImage> base, std::shared_ptr<const image::BgraImage> current) {
    content_.set_base(std::move(base));
    annotation_changed();
    set_current(std::move(current));
}

std::optional<annotation::Tool> PinView::annotation_tool() const {
    const PinAnnotationLayer* layer = annotations_.layer();
    if (!annotations_.mode_on() || !layer) return std::nullopt;
    return layer->editor.tool;
}

// Entering prepares the annotation layer first, and leaving first asks whether the drawing can be
// kept, so an error from either returns before the mode is changed. Switching off a mode that is
// already off skips the check.
core::Result<void> PinView::set_annotation_mode(bool on) {
    if (on) {
        BRIVANTA_TRY_VOID(pin_enter_annotation_edit(*this));
        // A framed pin shrinking to fit the desktop draws nothing until it fits.
        if (mode_.is<PinFitting>()) return core::Error::busy(pin_preview_resize_text());
    } else if (annotations_.mode_on()) {
        // Leaving keeps what is being drawn or typed: a composition or fill not ready refuses.
        BRIVANTA_TRY_VOID(pin_annotation_output_ready(*this));
    }
    // A lock wins over the request: on a locked pin the mode stays off and the call still reports
    // success.
    annotations_.set_mode(on && !flags_.locked());
    if (auto* w = window()) w->refresh();
    return core::ok();
}

core::Result<void> PinView::select_annotation_tool(annotation::Tool tool) {
    BRIVANTA_TRY_VOID(set_annotation_mode(true));
    // The pointer draws from here: text selection and its drag end.
    if (auto* w = window()) {
        ocr_.text().set_on(false);
        end_pin_text_drag(*this, *w);
    }
    // Relies on set_annotation_mode having succeeded just above, as the layer is used here without
    // a test.
    auto& editor = annotations_.layer()->editor;
    // Choosing the tool that is already active leaves the editor as it is.
    if (editor.tool != tool) annotation::editor_set_tool(editor, tool);
    return core::ok();
}

core::Result<void> PinView::complete_local_fill() { return complete_pin_local_fill(*this); }

// Looks in three stores, each in both directions: the undo and redo stacks of the annotation
// layer, the content's own history and its snapshots. One step in one of them is enough. The layer
// counts even while annotation mode is off.
bool PinView::annotation_history_enabled() const {
    const PinAnnotationLayer* layer = annotations_.layer();
    const bool layer_steps =
        layer && (!layer->editor.document.undo_stack.empty() || !layer->editor.document.redo_stack.empty());
    const auto& history = content_.history();
    const auto& snapshots = content_.snapshots();
    return layer_steps || history.can_step(false) || history.can_step(true) || !snapshots.list(false).empty() ||
           !snapshots.list(true).empty();
}

// Points into the annotation layer and is null unless the mode is on and a layer exists. Ask for
// it again on each use; a kept pointer is valid only as long as that layer.
annotation::AnnotationEditor* PinView::annotation_editor() {
    PinAnnotationLayer* layer = annotations_.layer();
    return annotations_.mode_on() && layer ? &layer->editor : nullptr;
}

void PinView::annotation_edited() {
    if (auto* w = window(); w && annotations_.layer()) redraw_pin_annotations(*this, *w);
}

// Prefers the layer's frame, whether or not the annotations are shown at the moment, and falls
// back to the current image when the layer has drawn none. shown_frame is the one that respects
// the switch.
std::shared_ptr<const image::BgraImage> PinView::output_frame() const {
    const PinAnnotationLayer* layer = annotations_.layer();
    if (layer && layer->frame) return layer->frame;
    return content_.current();
}

std::shared_ptr<const image::BgraImage> PinView::shown_frame() const {
    return annotations_.shown() ? output_frame() : content_.current();
}

// Call this after the layer or its frame has changed. The drawable image is rebuilt from the
// frame, or emptied when there is none, and render_content_layer takes an empty one as the sign to
// draw shown_.
void PinView::annotation_changed() {
    const PinAnnotationLayer* layer = annotations_.layer();
    annotated_ = layer && layer->frame ? ui::RenderImage::create({layer->frame}) : ui::RenderImage{};
    install_text_pin_layer(*this);
    // The toolbar's history buttons follow the annotations.
    if (chrome_) chrome_->pin_changed();
}

void PinView::set_current(std::shared_ptr<const image::BgraImage> current) {
    content_.set_current(std::move(current));
    // Built from content_ after the update above, so the drawable image and the stored one stay
    // the same picture.
    shown_ = ui::RenderImage::create({content_.current()});
    if (auto* w = window()) w->refresh();
}

PinMenuSnapshot PinView::menu_snapshot() const {
    const auto& adjustments = content_.adjustments();
    PinMenuSnapshot snapshot;
    snapshot.flipped_horizontally = adjustments.flip_x;
    snapshot.flipped_vertically = adjustments.flip_y;
    snapshot.grayscale = adjustments.grayscale;
    snapshot.inverted = adjustments.invert;
    snapshot.locked = flags_.locked();
    snapshot.always_on_top = flags_.always_on_top();
    snapshot.window_shadow = flags_.window_shadow();
    snapshot.thumbnail = presentation_.thumbnail();
    snapshot.opacity = presentation_.opacity();
    snapshot.annotations_shown = annotations_.shown();
    snapshot.click_through = flags_.click_through();
    snapshot.wheel_anchor = presentation_.wheel_anchor();
    snapshot.text_selection_can_clear = ocr_.has_text_selection();
    // Reads the field set on the line above, so these two must keep their order. Marking needs a
    // selection as well as the permission of the find bar.
    snapshot.text_selection_can_mark = snapshot.text_selection_can_clear && pin_find_marking_allowed(*this);
    snapshot.lines_can_join = pin_can_join_lines(*this);
    snapshot.table_can_copy = can_offer_pin_table(*this);
    snapshot.annotation_mode = annotations_.toolbar_shown();
    return snapshot;
}

void PinView::run_action(PinAction action) {
    if (auto* w = window()) run_pin_action(*this, action, *w);
}

void PinView::show_status(core::BilingualText text) {
    status_.show(std::move(text));
    if (auto* w = window()) w->refresh();
}

void PinView::show_change_notice(const core::BilingualText& text) {
    show_pin_change_notice(status_.bubble(), settings::pick_ui_text_pair(text), std::chrono::steady_clock::now());
    if (auto* w = window()) w->refresh();
}

// Loads the saved anchor, so a choice made without a broadcast to this view still counts. It runs
// when the pointer enters the pin and before a wheel turn zooms, which is early enough for the
// next step to use it.
void PinView::reload_zoom_anchor() {
    const auto anchor = settings::load_settings(context().places).pin_zoom_anchor;
    if (anchor != presentation_.wheel_anchor()) presentation_.set_wheel_anchor(anchor);
}

// Besides building the elements, this brings the state up to date in a fixed order: the companions
// are queued, the window's scale is followed, a pin still shrinking to fit returns early with a
// message, and the panels are checked. Only then are the elements made, so they show what those
// steps left behind.
ui::Element PinView::render(ui::Window& window) {
    // The glow follows the framed content's rounded outline, not the window's edge.
    if (shadow_ && presentation_.finish()) set_pin_shadow_outline(*shadow_, pin_framed_outline(*this, window));
    // The shadow and the title strip follow each frame right after it is presented: a zoom step
    // resizes the shadow's edges, and drawing them first would hold back the frame.
    if (companion_watch_ && !companions_queued_) {
        // At most one update waits at a time, however many frames are drawn before it runs.
        companions_queued_ = true;
        ui::post_to_ui([weak = weak_from_this()] {
            auto view = weak.lock();
            if (!view) return;
            // Cleared before the sync, so a render that follows from it can queue the next update.
            view->companions_queued_ = false;
            if (auto* w = view->window()) view->sync_companions(*w);
        });
    }
    follow_pin_window_scale(*this, window);
    // While fitting, the message replaces the whole tree. The pointer listeners and overlays below
    // do not exist then, and the panel checks are skipped.
    if (fit_pin_to_preview(*this, window)) return render_fitting_message(window);
    check_pin_find_before_render(*this, window);
    check_pin_sensitive_before_render(*this, window);
    sync_pin_local_retry(*this, window);
    const auto self = weak_from_this();
    // Turns a handler of the view into a listener. The event type comes from Member, so an event
    // holding another type is passed over, as is one that arrives after the view has gone.
    auto listen = [self](auto member) {
        return [self, member](const ui::InputEvent& event, ui::EventContext& cx) {
            auto view = self.lock();
            if (!view) return;
            using Event = typename decltype(member)::Event;
            if (const auto* e = std::get_if<Event>(&event)) (view.get()->*member.fn)(*e, cx);
        };
    };
    // kRootId is the name later given to capture_pointer, so the root must keep it for a drag to
    // go on reaching these listeners. The content layer is the first child and the chrome follows
    // the overlays; the badge and the title editor are added after that.
    auto root = ui::div()
                    .id_as(std::string(kRootId))
                    .w(ui::Length::full())
                    .h(ui::Length::full())
                    .track_focus(focus_)
                    .overflow_hidden()
                    .cursor(pin_view_cursor(*this, window))
                    .on_hover([self](bool hovered, ui::Window& w) {
                        auto view = self.lock();
                        // When pointer_hovers answers false, nothing more is done and no new frame
                        // is asked for.
                        if (!view || !view->status().pointer_hovers(hovered)) return;
                        if (hovered) {
                            view->reload_zoom_anchor();
                        } else {
                            if (view->mode().picking()) {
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
                    .children_from(pin_find_overlays(*this, window))
                    .children_from(pin_sensitive_overlays(*this, window))
                    .children_from(pin_local_retry_overlays(*this, window))
                    .children_from(render_pin_view_chrome(*this, window));
    // The locate badge of a control request marks the pin in its middle for a moment.
    if (std::chrono::steady_clock::now() < status_.here_badge_until()) {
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
    if (presentation_.finish()) return render_pin_framed_content(*this, window);
    std::vector<ui::Element> layer;
    // The annotated image is used only when annotations are shown and a frame has been drawn;
    // otherwise the plain current image stands in.
    auto image = ui::img(annotations_.shown() && !annotated_.is_empty() ? annotated_ : shown_);
    const auto bounds = window.physical_bounds();
    const auto& frame = *current_frame();
    if (const auto box = padded_image_rect(frame.width, frame.height, bounds.width, bounds.height)) {
        // Stretching a thin image to the smallest window would distort it.
        const float scale = window.scale_factor();
        // The box is in physical pixels while the layout takes logical ones, hence the division:
        // at scale 1.5 a box 300 wide is laid out as 200.
        layer.push_back(std::move(image)
                            .absolute()
                            .left(static_cast<float>(box->x) / scale)
                            .top(static_cast<float>(box->y) / scale)
                            .w(ui::Length::px(static_cast<float>(box->width) / scale))
                            .h(ui::Length::px(static_cast<float>(box->height) / scale)));
    } else {
        layer.push_back(std::move(image).w(ui::Length::full()).h(ui::Length::full()));
    }
    return layer;
}

// Uses the same root id and focus handle as the normal tree, so the keyboard stays with the pin
// when one replaces the other. There are no pointer listeners here; the text is whatever status_
// holds.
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
                // Stops each key, also those that do nothing here, so none gets past a pin that is
                // still fitting.
                cx.stop_propagation();
                const auto* key = std::get_if<ui::KeyDownEvent>(&event);
                auto view = self.lock();
                // Names the fitting mode outright instead of asking mode_, which picks the
                // overload that knows only Esc.
                if (key && view) (void)key_in_mode(*view, cx.window(), *key, PinFitting{});
            })
        .child(ui::div()
                   .max_w(ui::Length::px(360))
                   .margin(ui::Edges::all(8))
                   .padding(ui::Edges::all(12))
                   .rounded(ui::Corners::all(6))
                   .bg(ui::rgb(palette.surface))
                   .text_color(ui::rgb(palette.text_primary))
                   .font_size(12)
                   .child(ui::text(std::string(settings::pick_ui_text_pair(status_.text())))));
}

// Turns a logical point in the window into physical screen pixels. With the window at x 100 and a
// scale of 1.5, a local x of 20 becomes 130.
std::pair<double, double> PinView::screen_point(const ui::Window& window, ui::Point local) const {
    const auto bounds = window.physical_bounds();
    const double scale = window.scale_factor();
    return {bounds.x + local.x * scale, bounds.y + local.y * scale};
}

void PinView::on_key_down(const ui::KeyDownEvent& key, ui::EventContext& cx) {
    if (handle_key(key, cx.window())) cx.stop_propagation();
}

// Sends a key handed over by a caller down the same chain as on_key_down. There is no event to
// stop here, so whether the key was taken is dropped.
void PinView::take_key(const ui::KeyDownEvent& key) {
    if (auto* w = window()) handle_key(key, *w);
}

// The first taker ends the chain, so the order is the priority: the chrome, the find query, a
// candidate's text, the find bar, the sensitive review, the recognised text, and last the mode.
// Returns whether the key was taken.
bool PinView::handle_key(const ui::KeyDownEvent& key, ui::Window& window) {
    // A key pressed while Alt is down makes it a shortcut and no longer a tap, whoever takes the
    // key afterwards.
    alt_tap_.other_input();
    if (chrome_ && chrome_->forward_key(key)) return true;
    if (defer_key_to_pin_find_query(*this, key, window)) return true;
    // The candidate's text holds the keyboard apart from the pin: the find bar's query does not
    // have it then.
    if (handle_pin_candidate_key(*this, key, window)) return true;
    if (handle_pin_find_key(*this, key, window)) return true;
    if (handle_pin_sensitive_escape(*this, key, window)) return true;
    if (pin_text_key(*this, window, key)) return true;
    return std::visit([&](const auto& mode) { return key_in_mode(*this, window, key, mode); }, mode_.state());
}

void PinView::on_modifiers(const ui::ModifiersChangedEvent& change, ui::EventContext& cx) {
    // A finished tap starts the picker and returns, so the same change of modifiers is not also
    // passed to the picker as input.
    if (alt_tap_.modifiers_changed(change.modifiers)) {
        run_pin_action(*this, PinAction::of(PinCode::PickColor), cx.window());
        return;
    }
    pin_colour_pick_modifiers(*this, cx.window(), change.modifiers);
    cx.window().refresh();
}

// Runs in the capture phase, ahead of on_mouse_down, so menus are closed and the title is
// committed before the press is given a meaning. A title whose commit is refused stays open and
// keeps a gesture from starting.
void PinView::on_press_upkeep(const ui::MouseDownEvent& press, ui::EventContext& cx) {
    ui::Window& window = cx.window();
    alt_tap_.other_input();
    if (chrome_) {
        (void)chrome_->close_menu();
        chrome_->dismiss_popup();
    }
    // A quick drag followed by a click must not read as a double-click that closes the pin.
    if (press.button == ui::MouseButton::left) click_guard_.left_press(press.click_count);
    // A press anywhere on the pin outside the open title input commits the title.
    if (press_outside_pin_title_editor(*this, press.position)) commit_pin_title(*this, window);
}

// Has to stay in the capture phase: on_mouse_up opens the menu on a right release, and closing it
// after that would take away the menu just opened.
void PinView::on_release_upkeep(const ui::MouseUpEvent&, ui::EventContext&) {
    if (chrome_) (void)chrome_->close_menu();
}

// Decides what a press means by a fixed order of tests. For the left button these are annotation,
// recognised text, dragging out with Ctrl, colour picking, the closing double-click, and last
// moving or resizing the window. Each one that takes the press returns, so a press has one
// meaning.
void PinView::on_mouse_down(const ui::MouseDownEvent& press, ui::EventContext& cx) {
    ui::Window& window = cx.window();
    if (jobs_.output()) return;
    // A press on the pin itself takes the keyboard back, also from a candidate's text.
    window.focus(focus_);
    if (press.button == ui::MouseButton::middle) {
        if (flags_.locked() || mode_.gesture() || pin_annotation_edit_in_progress(*this)) return;
        const double scale = window.scale_factor();
        // A middle press goes back to zoom 1 and keeps the point under the pointer in place. The
        // anchor is wanted in physical pixels, hence the logical position times the scale.
        auto done = set_pin_zoom(*this, window, 1.0f,
                                 {settings::PinZoomAnchor::pointer, press.position.x * scale, press.position.y * scale}, true);
        if (!done) show_status(done.error().message());
        presentation_.set_thumbnail(false);
        return;
    }
    // The right button breaks off a running gesture. The menu belongs to the release, which opens
    // it only when no gesture is left.
    if (press.button == ui::MouseButton::right) end_pin_window_gesture(*this, window);
    if (press.button != ui::MouseButton::left) return;
    // Ctrl skips both annotation and text selection, so that dragging the image out works from any
    // place on the pin.
    if (!press.modifiers.control && pin_annotation_press(*this, window, press.position, press.modifiers.shift)) {
        // Keeps the stroke coming in when the pointer leaves the window; on_mouse_up lets the
        // pointer go once the annotation has taken the release.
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
        if (mode_.picking()) {
            hide_pin_colour_magnifier(*this);
            show_status({"拖动结束后继续取色", "Color picking resumes after dragging"});
        }
        start_gesture(window, press.position, WindowGesture::Mode::drag_out);
        return;
    }
    if (mode_.picking()) {
        // A click copies the colour (a double-click too, twice); Alt and a press move the window.
        if (!press.modifiers.alt) {
            copy_pin_colour(*this, window, press.position);
            return;
        }
        hide_pin_colour_magnifier(*this);
        show_status({"移动结束后继续取色", "Color picking resumes after moving"});
        if (!flags_.locked()) start_gesture(window, press.position, WindowGesture::Mode::move);
        return;
    }
    if (press.click_count == 2) {
        if (click_guard_.ignores_double_click()) return;
        end_pin_window_gesture(*this, window);
        run_pin_action(*this, PinAction::of(PinCode::Close), window);
        return;
    }
    if (flags_.locked()) return;
    const ui::Size viewport = window.viewport_size();
    // The place of the press within the window decides how the gesture acts, and whether the
    // toolbar is shown counts as well.
    const GestureStart start = pin_gesture_start(press.position.x, press.position.y, viewport.width, viewport.height,
                                                 annotations_.toolbar_shown());
    start_gesture(window, press.position, start.mode, start.top_edge);
}

// Records where a gesture begins and switches the mode to it. The points are kept in screen pixels
// because the window itself moves or changes size under the pointer, which would shift any
// position measured inside it.
void PinView::start_gesture(ui::Window& window, ui::Point at, WindowGesture::Mode mode, bool top_edge) {
    const auto [sx, sy] = screen_point(window, at);
    WindowGesture started;
    started.mode = mode;
    started.top_edge = top_edge;
    started.start_x = std::round(sx);
    started.start_y = std::round(sy);
    started.start_rect = window.physical_bounds();
    // The distance grows with the scale and is rounded up to whole pixels: 3 at scale 1, 4 at 1.25
    // (from 3.75) and 5 at 1.5 (from 4.5).
    started.threshold = std::ceil(3.0 * window.scale_factor());
    // An open title input (its commit refused), a drawing, a fit or a close keeps the pointer.
    if (!mode_.start_gesture(started)) return;
    // Captured only after the mode has accepted the gesture, so a refused one does not hold on to
    // the pointer.
    window.capture_pointer(std::string(kRootId));
    window.refresh();
}

// Offers the move to a text drag, then to a drawing, then to the window gesture, and the first
// that takes it ends the search. Text hover and colour sampling happen only when none of them is
// running.
void PinView::on_mouse_move(const ui::MouseMoveEvent& move, ui::EventContext& cx) {
    ui::Window& window = cx.window();
    status_.pointer_moved(move.position);
    if (refresh_pin_hover_flags(*this, window, move.position)) window.refresh();
    if (update_pin_text_drag(*this, window, move.position)) {
        cx.stop_propagation();
        return;
    }
    if (pin_annotation_move(*this, window, move.position)) {
        cx.stop_propagation();
        return;
    }
    if (mode_.gesture()) {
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
    if (ocr_.text().on()) window.refresh();
    if (mode_.picking()) {
        sample_pin_colour_at(*this, window, move.position);
        window.refresh();
    }
}

void PinView::track_gesture(ui::Window& window, ui::Point at, ui::EventContext& cx) {
    const auto [sx, sy] = screen_point(window, at);
    cx.stop_propagation();
    // Callers make sure that a gesture is running. The reference points into mode_, so it must not
    // be used after end_gesture below.
    WindowGesture& gesture = *mode_.gesture();
    const auto rect = pin_gesture_rect(gesture, std::round(sx), std::round(sy));
    // Without a rectangle the gesture has nothing to apply yet, and the window stays as it is.
    if (!rect) return;
    if (gesture.mode == WindowGesture::Mode::drag_out) {
        // The drag itself follows the pointer from here; the image is written first.
        mode_.end_gesture();
        export_pin_output(*this, PinOutputKind::drag_out);
        return;
    }
    apply_gesture_rect(window, *rect);
}

// Applies the last position and clears the gesture. What is still needed from it is copied out
// first, because ending it makes the reference into mode_ invalid.
void PinView::finish_gesture(ui::Window& window, ui::Point at) {
    const auto [sx, sy] = screen_point(window, at);
    WindowGesture& gesture = *mode_.gesture();
    const bool drag_out = gesture.mode == WindowGesture::Mode::drag_out;
    const bool move = gesture.mode == WindowGesture::Mode::move;
    const auto rect = drag_out ? std::nullopt : pin_gesture_rect(gesture, std::round(sx), std::round(sy));
    const bool moved = gesture.moved;
    end_pin_window_gesture(*this, window);
    // Only a move that really shifted the window is reported, so a plain click does not disturb
    // the next double-click.
    click_guard_.gesture_ended(move && moved);
    if (rect) apply_gesture_rect(window, *rect);
    // Picking goes on where the pin now is; a pin that did not move hides the magnifier.
    if (mode_.picking()) {
        if (moved) {
            sample_pin_colour_at(*this, window, at);
        } else {
            hide_pin_colour_magnifier(*this);
        }
    }
    window.refresh();
}

void PinView::apply_gesture_rect(ui::Window& window, const platform::PhysicalRect& rect) {
    if (const WindowGesture* gesture = mode_.gesture(); gesture && gesture->mode != WindowGesture::Mode::move) {
        // The zoom follows the size; only the start size keeps exact-capture sizing.
        const PinSize frame = pin_framed_size(*this);
        // The zoom is measured along the longer side of the content. A frame of 800 by 600 drawn
        // out to a width of 400 gives 400 / 800 = 0.5 before clamping. The lower bound of 1 avoids
        // a division by zero for an empty frame.
        const bool wider = frame.width >= frame.height;
        const double side = wider ? rect.width : rect.height;
        const double content = std::max(wider ? frame.width : frame.height, 1u);
        presentation_.set_zoom(clamp_pin_zoom(frame.width, frame.height, static_cast<float>(side / content)));
        const auto& start = gesture->start_rect;
        if (rect.width != start.width || rect.height != start.height) presentation_.leave_exact();
        presentation_.set_thumbnail(false);
    }
    apply_pin_window_bounds(*this, window, rect);
}

// Left releases first drop the clicks on panels that were not armed. Then the release goes to the
// menu, the text, the drawing or the window gesture, in that order, and the first to take it
// returns.
void PinView::on_mouse_up(const ui::MouseUpEvent& release, ui::EventContext& cx) {
    ui::Window& window = cx.window();
    if (release.button == ui::MouseButton::left) {
        drop_unarmed_pin_find_click(*this, window);
        drop_unarmed_pin_sensitive_click(*this, window);
    }
    if (release.button == ui::MouseButton::right && !mode_.gesture()) {
        if (chrome_) {
            // The open menu outdates every click pending on a panel of the recognised text.
            clear_pin_find_actions(*this);
            ocr_.panels().sensitive_cell()->clear();
            auto shown = chrome_->show_menu(release.position);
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
        // Ends the capture begun when the press started the drawing.
        window.release_pointer();
        return;
    }
    if (release.button != ui::MouseButton::left || !mode_.gesture()) return;
    finish_gesture(window, release.position);
}

void PinView::on_wheel(const ui::ScrollWheelEvent& wheel, ui::EventContext& cx) {
    alt_tap_.other_input();
    // This return and the next come before stop_propagation, so an event meant for the chrome or
    // the retry popup can still travel on to it.
    if (chrome_ && chrome_->forward_wheel(wheel)) return;
    // Taken by the line retry's button or popup: the popup scrolls, the pin does not zoom.
    if (auto* retry = ocr_.panels().retry(); retry && std::exchange(retry->wheel_taken, false)) return;
    // From here on the wheel belongs to the pin, even where a running output or a lock means that
    // nothing changes.
    cx.stop_propagation();
    if (jobs_.output()) return;
    ui::Window& window = cx.window();
    if (flags_.locked()) {
        show_change_notice({"已锁定 · L 解锁", "Locked · L to unlock"});
        return;
    }
    const bool opacity_wheel = wheel.modifiers.control;
    if (!opacity_wheel) reload_zoom_anchor();
    const float notches = ui::wheel_notches(wheel);
    // Opacity and zoom collect their notches on separate channels, so a part of a turn made with
    // Ctrl is not added to the next zoom. As long as the result is 0, the event is taken without
    // effect.
    const std::int32_t steps = presentation_.wheel_steps(opacity_wheel ? kOpacityWheel : kZoomWheel, notches,
                                                         std::chrono::steady_clock::now());
    if (steps == 0) return;
    if (opacity_wheel) {
        const std::uint8_t opacity = presentation_.opacity();
        const std::uint8_t alpha = wheel.modifiers.shift ? step_opacity_fine(opacity, steps) : step_opacity_coarse(opacity, steps);
        // A step that changes nothing means the end of the range. The notice turns the alpha into
        // percent, so 128 of 255 reads as 50%.
        if (alpha == opacity) {
            const auto percent = std::lround(alpha * 100.0 / 255.0);
            show_change_notice({fmt::format("不透明度 {}% · 已到极限", percent), fmt::format("Opacity {}% · At limit", percent)});
            return;
        }
        run_pin_action(*this, PinAction::with_small(PinCode::SetOpacity, alpha), window);
        return;
    }
    // Only zooming is held back during a gesture or an annotation edit, since it would resize the
    // window under them. The opacity branch has already returned by now.
    if (mode_.gesture() || pin_annotation_edit_in_progress(*this)) return;
    const float zoom = presentation_.zoom();
    const float next = wheel.modifiers.shift ? step_zoom_fine(zoom, steps) : step_zoom_coarse(zoom, steps);
    // An unchanged zoom means its limit is reached, so the notice gives the zoom and the present
    // window size and the window is not touched.
    if (next == zoom) {
        const auto bounds = window.physical_bounds();
        const std::string label =
            pin_info_label(zoom, static_cast<std::uint32_t>(bounds.width), static_cast<std::uint32_t>(bounds.height));
        show_change_notice({label + " · 已到极限", label + " · At limit"});
        return;
    }
    auto done = set_pin_zoom(*this, window, next, wheel_zoom_anchor(*this, window, wheel.position), true);
    if (!done) {
        show_status(done.error().message());
        return;
    }
    // Reached only when the new zoom was applied; a failed one has returned above and leaves the
    // thumbnail state alone.
    presentation_.set_thumbnail(false);
    window.refresh();
}

// Goes through all windows of the application. The result of update_root is dropped, so a window
// whose root is not a pin view is passed over. The refresh leads to a render, which queues the
// companion update that redraws the title strip.
void broadcast_to_pin_views(std::uint8_t position, ui::App& app) {
    for (const auto handle : app.windows()) {
        (void)app.update_root<PinView>(handle, [position](PinView& view, ui::Window& window) {
            if (view.title().set_position(position)) window.refresh();
        });
    }
}

void broadcast_pin_zoom_anchor(ui::App& app, settings::PinZoomAnchor anchor) {
    // The global is changed first because the constructor reads it: a pin opened from now on
    // starts with the new anchor, while the loop below reaches those already open.
    if (app.has_global<PinContext>()) app.global<PinContext>().zoom_anchor = anchor;
    for (const auto handle : app.windows()) {
        (void)app.update_root<PinView>(handle, [anchor](PinView& view, ui::Window& window) {
            // Pins that already use this anchor are left out, so they do not draw a needless
            // frame.
            if (view.presentation().wheel_anchor() == anchor) return;
            view.presentation().set_wheel_anchor(anchor);
            window.refresh();
        });
    }
}

} // namespace brivanta::pin_window
