/*
 * A small tool window runs one long capture: a repeating tick copies the session's published
 * snapshot into shared panel state, and the view draws from that copy. Keys, buttons and drags
 * change the same state, which turns them into session requests, area adjustments or outputs. An
 * output is composed on a background task and then ends the capture, or brings the panel back with
 * a message if it fails. The tick holds the owning reference to the state while views and
 * callbacks hold weak ones, so closing must cancel the tick.
 */
#include "long_capture/long_capture_window.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "long_capture/editor/long_editor_window.hpp"
#include "long_capture/long_area_adjustment.hpp"
#include "long_capture/long_area_handles.hpp"
#include "long_capture/long_capture_keys.hpp"
#include "long_capture/long_border_windows.hpp"
#include "long_clip/long_document.hpp"
#include "platform/layered_window.hpp"
#include "platform/surface_window.hpp"
#include "platform/wheel_injection.hpp"
#include "settings/ui_language.hpp"
#include "ui/executor.hpp"
#include "ui/render_image.hpp"

namespace brivanta::long_capture {
namespace {

constexpr std::int32_t kPanelWidth = 280;
constexpr std::int32_t kPanelGap = 12;
// With the column's padding of 10 on both sides, a panel 280 wide leaves 260 at scale 1, enough
// for a thumbnail of this width.
constexpr std::uint32_t kPreviewWidth = 256;
constexpr std::uint32_t kPreviewHeight = 420;

enum class Output { copy, save, pin };

// Lives in a shared_ptr because background tasks and editor callbacks reach it through
// weak_from_this and may complete after the panel has closed.
struct PanelState : std::enable_shared_from_this<PanelState> {
    ui::App* app = nullptr;
    ui::WindowHandle window;
    // The area last taken over from the session; a pin receives it as its place. During a drag the
    // frame may stand elsewhere while this value stays.
    core::DesktopRect area;
    core::DesktopRect desktop;
    long_clip::LongStitchConfig stitch;
    LongAreaAdjustment adjustment;
    std::uint64_t next_gesture = 1;
    LongCaptureOutputs outputs;
    // Empty until capturing has started and again after close, so methods that can run at either
    // time test it first.
    std::optional<long_clip::LongCaptureSession> session;
    std::optional<LongBorderWindows> border;
    std::optional<LongAreaHandles> handles;
    std::shared_ptr<const image::BgraImage> preview;
    // The snapshot on display, which can lag behind the session by one tick. Code that must act on
    // the present phase asks the session instead.
    long_clip::LongSnapshot shown;
    // Takes the place of the session's status line until another message replaces it or Space
    // clears it.
    std::optional<core::BilingualText> message;
    ui::FocusHandle focus;
    ui::Task tick;
    // The handle can outlive its window, so it counts as an open editor only while the app still
    // finds that window.
    std::optional<ui::WindowHandle> editor;
    ui::Task output_task;
    // True from the start of composing until its result arrives or Escape cancels it. It blocks a
    // second output and makes Escape cancel the task instead of the capture.
    bool output_running = false;
    bool auto_scroll_on = false;
    // Records only what the user chose with Space. Pauses made for an editor leave it alone, so
    // after Space and then E, going back from the editor finds true and the capture stays paused.
    bool paused = false;

    // Callers inside callbacks hold a shared_ptr of their own, since cancelling the tick may drop
    // the owning reference while this method still runs. Parts that were never opened are skipped,
    // so a start that failed halfway can use it too.
    void close() {
        tick.cancel();
        output_task.cancel();
        if (editor && app->window(*editor)) (void)app->close_window(*editor);
        editor.reset();
        // The session ends before the frame and the handles come down.
        session.reset();
        handles.reset();
        border.reset();
        if (app->window(window)) (void)app->close_window(window);
        // The capture that started us has ended: the last window of the process quits it.
        ui::post_to_ui([app = app] {
            // Works from the copied app pointer alone, because the panel state may be gone by the
            // time this runs. A pin or another window that is still open keeps the process going.
            if (app->windows().empty()) app->quit();
        });
    }

    // Refreshes the status and the preview when the session published something new.
    void refresh() {
        // Nothing is left to read once close has dropped the session.
        if (!session) return;
        const long_clip::LongSnapshot now = session->snapshot();
        // A check of a new area goes on while the session stands still.
        if (adjustment.active()) {
            // Runs ahead of the revision test below, which would otherwise return early and leave
            // the check waiting for a new snapshot.
            apply(adjustment.advance(*session, now));
            if (ui::Window* w = app->window(window)) w->refresh();
        }
        if (now.revision == shown.revision) return;
        // The thumbnail is rebuilt only when the image size changed or none exists yet, so a
        // revision that merely changes the status text costs no scaling. If the session has no
        // document, the previous preview stays.
        if (now.width != shown.width || now.height != shown.height || !preview) {
            if (auto doc = session->document())
                preview = std::make_shared<const image::BgraImage>(
                    long_clip::long_document_thumbnail(*doc, kPreviewWidth, kPreviewHeight));
        }
        auto_scroll_on = now.auto_scroll.active;
        // Replaced only after the comparisons above, which need the old revision and size.
        shown = now;
        // Without a change in progress the frame follows the area the session captures.
        if (!adjustment.active() && now.region != area) follow_area(now.region);
        if (ui::Window* w = app->window(window)) w->refresh();
    }

    // The area the session now captures: the frame and the panel go with it.
    void follow_area(const core::DesktopRect& region) {
        // Updated first so that the next refresh sees no difference and does not move the windows
        // again.
        area = region;
        place_frame(region);
        if (ui::Window* w = app->window(window)) {
            const core::DesktopRect panel = long_panel_rect(region, desktop);
            w->set_physical_bounds({panel.x, panel.y, static_cast<std::int32_t>(panel.width),
                                    static_cast<std::int32_t>(panel.height)});
        }
    }

    void place_frame(const core::DesktopRect& at) {
        if (border) {
            // A border that fails to move is reported but does not stop the handles from moving.
            if (auto moved = border->update(at); !moved) message = moved.error().message();
        }
        if (handles) handles->place(at);
    }

    // Both parts of a step are optional: an absent status keeps the current message, and an absent
    // border leaves the frame where it is.
    void apply(const AdjustmentStep& step) {
        if (step.status) message = step.status;
        if (step.border) place_frame(*step.border);
    }

    // A drag of the move surface or of a handle, in physical screen pixels: whether it was taken.
    bool drag(long_clip::AreaHandle handle, HandleDrag phase, core::Point<std::int32_t> screen) {
        if (!session) return false;
        switch (phase) {
            // Begin alone can be refused, so its own answer is returned; move and end count as
            // taken whenever a session exists.
            case HandleDrag::begin: return begin_area_drag(screen, handle);
            case HandleDrag::move: apply(adjustment.move(*session, screen)); break;
            case HandleDrag::end:
                apply(adjustment.end(*session, screen));
                // A drag may have started on a handle window, outside the panel. Focus returns
                // here so that Escape can still cancel the check that follows the drag.
                if (ui::Window* w = app->window(window)) w->focus(focus);
                break;
        }
        if (ui::Window* w = app->window(window)) w->refresh();
        return true;
    }

    bool begin_area_drag(core::Point<std::int32_t> screen, long_clip::AreaHandle handle) {
        if (!session) return false;
        if (!border) {
            message = core::BilingualText::untranslated("选区边框尚未准备完成");
            return false;
        }
        // Every attempt uses up a gesture number, even a refused one, so no two drags of this
        // panel share one.
        apply(adjustment.begin(*session, session->snapshot(), stitch, next_gesture++, screen, handle));
        if (ui::Window* w = app->window(window)) w->refresh();
        // The adjustment reports a refusal by staying in mode none, and the caller then does not
        // capture the pointer.
        return adjustment.mode() != LongAreaAdjustment::Mode::none;
    }

    // The output round trip: the image is built away from the UI thread, the panel steps aside
    // while the output runs, and comes back when the output did not end the capture.
    void finish(Output output) {
        // A second Enter or click during composing ends here, so one output runs at a time.
        if (!session || output_running) return;
        auto doc = session->document();
        if (!doc) {
            message = core::BilingualText{"还没有可输出的长图", "There is no long image to output yet"};
            return;
        }
        output_running = true;
        // The worker gets the document and nothing of the panel. The completion holds a weak
        // pointer because the state owns this task, and a strong one would make the two keep each
        // other alive.
        output_task = app->background().spawn<core::Result<image::BgraImage>>(
            [doc = std::move(*doc)] { return long_clip::compose_long_image(doc); },
            [weak = weak_from_this(), output](core::Result<image::BgraImage> image) {
                auto self = weak.lock();
                // A result that arrives after the panel has closed is dropped, so no output runs
                // for a cancelled capture.
                if (!self || !self->app->window(self->window)) return;
                // Cleared before the result is examined, so that after a failure the user can try
                // again.
                self->output_running = false;
                if (!image) return self->back_to_capturing(image.error().message());
                // Hidden only now, not while composing, so the panel can still take Escape during
                // the build.
                if (ui::Window* w = self->app->window(self->window)) w->hide();
                const core::Result<void> done = self->run_output(output, std::move(*image));
                if (!done) return self->back_to_capturing(done.error().message());
                // Reached only on success; both failures above return to the panel with the
                // session still in place.
                self->close();
            });
    }

    // Copy and save read the image, while pin takes it over by move. An output that was not
    // supplied yields an error, which the caller handles like any failed output, so capturing goes
    // on.
    core::Result<void> run_output(Output output, image::BgraImage image) {
        switch (output) {
            case Output::copy:
                return outputs.copy ? outputs.copy(image) : core::Error::unavailable({"复制不可用", "Copying is not available"});
            case Output::save:
                return outputs.save ? outputs.save(image) : core::Error::unavailable({"保存不可用", "Saving is not available"});
            case Output::pin:
                // The pin counts as done once its window opened; its later presentation is the
                // pin's own business and never turns an open pin into a failure here.
                return outputs.pin ? outputs.pin(*app, std::move(image), area)
                                   : core::Error::unavailable({"贴图不可用", "Pinning is not available"});
        }
        // Each named output returns inside the switch; this covers only a value outside the enum.
        return core::ok();
    }

    void back_to_capturing(core::BilingualText failure) {
        message = std::move(failure);
        // Undoes the hiding done before the output ran and gives the keyboard back. If composing
        // itself failed, the panel was still visible and showing it changes nothing.
        if (ui::Window* w = app->window(window)) {
            w->show();
            w->focus(focus);
            w->refresh();
        }
    }

    // The long-image editor over the image so far, the capture paused meanwhile: an output from
    // the editor ends the capture, going back resumes it.
    void edit() {
        // A handle left from an editor whose window is gone does not block opening a new one.
        if (!session || (editor && app->window(*editor))) return;
        const auto doc = session->document();
        if (!doc) {
            message = core::BilingualText{"还没有可输出的长图", "There is no long image to output yet"};
            return;
        }
        // Requested without setting paused, so leaving the editor can tell this pause from the
        // user's own.
        session->request(long_clip::LongRequest::pause);
        step_aside(true);
        // The outputs are copied, not moved, because the panel needs them again if the user comes
        // back. The callback's weak pointer lets the editor outlive the panel.
        LongEditorWindowStart start{*doc, outputs, area, [weak = weak_from_this()](LongEditorEnd end) {
                                        if (auto self = weak.lock()) self->editor_left(end == LongEditorEnd::handed_over);
                                    }};
        auto opened = open_long_editor_window(*app, std::move(start));
        // A failed opening undoes both steps above, and resumes only if the user had not paused
        // before.
        if (!opened) {
            step_aside(false);
            if (!paused) session->request(long_clip::LongRequest::resume);
            message = opened.error().message();
            return;
        }
        editor = *opened;
    }

    // The clip editor over the image so far, built away from the UI thread, the capture paused
    // meanwhile: a hand-over from the editor ends the capture, leaving it resumes it.
    void edit_clip() {
        // Composing for the clip editor counts as a running output, so it can neither start during
        // one nor be started twice before its window exists.
        if (!session || output_running || (editor && app->window(*editor))) return;
        auto doc = session->document();
        if (!doc) {
            message = core::BilingualText{"还没有可输出的长图", "There is no long image to output yet"};
            return;
        }
        // Checked before pausing and hiding, so a missing clip editor leaves the capture
        // untouched.
        if (!outputs.clip_editor) {
            message = core::BilingualText{"剪辑编辑不可用", "The clip editor is not available"};
            return;
        }
        session->request(long_clip::LongRequest::pause);
        step_aside(true);
        output_running = true;
        // Read before the document is moved into the worker; the completion needs the direction
        // but no longer has the document.
        const bool horizontal = doc->horizontal;
        output_task = app->background().spawn<core::Result<image::BgraImage>>(
            [doc = std::move(*doc)] { return long_clip::compose_long_image(doc); },
            [weak = weak_from_this(), horizontal](core::Result<image::BgraImage> image) {
                auto self = weak.lock();
                if (!self || !self->app->window(self->window)) return;
                self->output_running = false;
                // A composing error is put into the same result type as an opening error, so both
                // take the one failure path below.
                core::Result<ui::WindowHandle> opened = image ? self->outputs.clip_editor(*self->app, std::move(*image), horizontal,
                                                                                         [weak = self->weak_from_this()](bool handed_over) {
                                                                                             if (auto me = weak.lock()) me->editor_left(handed_over);
                                                                                         })
                                                              : core::Result<ui::WindowHandle>(std::unexpected(image.error()));
                if (!opened) {
                    // Comes before the message is set, because showing the border again can write
                    // a message of its own and the opening error should be the one that remains.
                    self->editor_left(false);
                    self->message = opened.error().message();
                    return;
                }
                self->editor = *opened;
            });
    }

    // An editor ended: a hand-over ends the capture, going back resumes it.
    void editor_left(bool handed_over) {
        // Forgotten before close, which would otherwise try to close the window of the editor that
        // is reporting its end.
        editor.reset();
        if (handed_over) return close();
        // A capture that the user paused before opening the editor stays paused.
        if (session && !paused) session->request(long_clip::LongRequest::resume);
        step_aside(false);
        if (ui::Window* w = app->window(window)) {
            w->focus(focus);
            w->refresh();
        }
    }

    // The panel, the frame and its handles step aside while an editor is open, so that none of
    // them stays over the editor; they come back when capturing goes on.
    void step_aside(bool aside) {
        // The window is looked up first because the editor's callback can arrive when the panel is
        // already gone.
        if (ui::Window* w = app->window(window)) {
            if (aside) w->hide();
            else w->show();
        }
        if (border) {
            // A failure becomes the message, and the handles are still shown or hidden.
            if (auto done = border->set_shown(!aside); !done) message = done.error().message();
        }
        if (handles) handles->set_shown(!aside);
    }

    // Returns whether the key was used up, and the view stops the event on true. Swallowed keys
    // return true as well, so they do not travel on to other handlers.
    bool key(const ui::KeyDownEvent& key) {
        using long_clip::LongRequest;
        LongCaptureKeyState state;
        state.editor_open = editor && app->window(*editor);
        // Taken from the last refresh, so it may trail the session by one tick.
        state.stopping = shown.phase == long_clip::LongPhase::Stopping;
        state.task_pending = output_running;
        state.adjusting = adjustment.active();
        state.finish_allowed = session.has_value();
        state.pause_allowed = session && shown.phase != long_clip::LongPhase::Stopping && shown.phase != long_clip::LongPhase::Stopped;
        switch (long_capture_key(key.key, key.modifiers, key.is_repeat, state)) {
            case LongCaptureKey::copy:
            case LongCaptureKey::finish: finish(Output::copy); break;
            case LongCaptureKey::save: finish(Output::save); break;
            case LongCaptureKey::pause_or_resume: {
                // The session's own line says what pausing or resuming did. The session may
                // have paused itself (a failure, a confirmed new area), so its phase decides.
                message.reset();
                // Asks the session directly, not the displayed copy. If the session has just
                // failed, Space gives resume and paused becomes false, even though the user never
                // pressed pause.
                const LongRequest request = pause_or_resume_request(session->snapshot().phase);
                paused = request == LongRequest::pause;
                session->request(request);
                break;
            }
            case LongCaptureKey::cancel_task:
                // Covers both kinds of composing. For the clip editor the panel was hidden and the
                // session paused, and editor_left reverses both; for a plain output the panel is
                // already visible and only its focus and display are renewed.
                output_task.cancel();
                output_running = false;
                editor_left(false);
                break;
            // The session is present while a change is active, because begin_area_drag refuses to
            // start one without it.
            case LongCaptureKey::cancel_adjustment: apply(adjustment.cancel(*session, session->snapshot())); break;
            // Returns at once, since the window that the code below would refresh has been closed.
            case LongCaptureKey::stop: close(); return true;
            case LongCaptureKey::swallowed: return true;
            case LongCaptureKey::not_handled:
                // Reached by plain letters, which the shared key table does not know. A letter
                // unknown here too goes back unhandled.
                if (!other_key(key)) return false;
                break;
        }
        if (ui::Window* w = app->window(window)) w->refresh();
        return true;
    }

    // The panel's letters beside the keys every long capture has.
    bool other_key(const ui::KeyDownEvent& key) {
        using long_clip::LongRequest;
        const ui::Modifiers& m = key.modifiers;
        // Shift is let through, while the other modifiers and repeats are refused, so a held Z
        // undoes one step. The shared table passes letters on before it looks at the panel state,
        // so any guard has to sit in the method called here.
        if (m.control || m.alt || m.platform || m.function || key.is_repeat) return false;
        if (key.key == "s") finish(Output::save);
        else if (key.key == "p") finish(Output::pin);
        else if (key.key == "e") edit();
        else if (key.key == "x") edit_clip();
        else if (key.key == "a" && session)
            session->request(auto_scroll_on ? LongRequest::auto_scroll_off : LongRequest::auto_scroll_forward);
        else if ((key.key == "z" || key.key == "backspace") && session)
            session->request(LongRequest::undo);
        else
            return false;
        return true;
    }
};

std::string line_of(const core::BilingualText& text) { return std::string(settings::pick_ui_text_pair(text)); }

// Draws from the shared state and keeps none of its own. The weak pointer leaves ownership with
// the tick; once the state is gone the view renders an empty root.
class PanelView final : public ui::View {
public:
    explicit PanelView(std::weak_ptr<PanelState> state) : state_(std::move(state)) {}

    ui::Element render(ui::Window&) override {
        auto root = ui::div().w(ui::Length::full()).h(ui::Length::full());
        auto state = state_.lock();
        if (!state) return root;
        const long_clip::LongSnapshot& s = state->shown;
        auto column = ui::div().flex_col().gap(6).p(10).w(ui::Length::full()).h(ui::Length::full())
                          .bg(ui::rgb(0x1F2329)).text_color(ui::rgb(0xE8EAED)).font_size(12);
        auto text = [](std::string t) { return ui::div().child(ui::text(std::move(t))); };
        // A panel message hides the session's status while it is set.
        column = std::move(column).child(text(line_of(state->message.value_or(s.status))));
        column = std::move(column).child(text(std::to_string(s.width) + " × " + std::to_string(s.height)));
        if (s.note) column = std::move(column).child(text(line_of(*s.note)).text_color(ui::rgb(0xF2B84B)));
        // An empty English text stands for no auto-scroll status, and the line is then left out.
        if (!s.auto_scroll.status.en.empty()) column = std::move(column).child(text(line_of(s.auto_scroll.status)));
        column = std::move(column).child(
            text(std::string(settings::pick_ui_text("Enter 复制 · S 保存 · P 贴图 · E 调整 · X 剪辑 · A 自动滚动 · 空格 暂停 · Z 撤销 · Esc 取消",
                                                    "Enter copy · S save · P pin · E edit · X clip · A auto-scroll · Space pause · Z undo · Esc cancel")))
                .text_color(ui::rgb(0x9AA0A6)));
        column = std::move(column).child(move_surface());
        column = std::move(column).child(output_buttons());
        if (state->preview && state->preview->width > 0) {
            const auto& p = *state->preview;
            // Shown at the thumbnail's own size, without further scaling in the layout.
            column = std::move(column).child(ui::img(ui::RenderImage::create({state->preview}), 1)
                                                 .w(ui::Length::px(static_cast<float>(p.width)))
                                                 .h(ui::Length::px(static_cast<float>(p.height))));
        }
        return ui::Element(std::move(root)
                               .track_focus(state->focus)
                               .on(ui::EventType::key_down,
                                   [weak = state_](const ui::InputEvent& event, ui::EventContext& cx) {
                                       auto self = weak.lock();
                                       const auto* key = std::get_if<ui::KeyDownEvent>(&event);
                                       // Unused keys keep travelling, so handlers outside the
                                       // panel can still see them.
                                       if (self && key && self->key(*key)) cx.stop_propagation();
                                   })
                               .child(std::move(column)));
    }

    // Dragging here moves the capture area: along the scroll axis while capturing, anywhere while
    // paused (the session checks the new area when the drag ends).
    ui::Element move_surface() const {
        static constexpr const char* kId = "long-move-area";
        // Turns a position inside the window into physical screen pixels, the unit the adjustment
        // works in: scale first, round, then add the window's origin. With the window at x 1000
        // and scale 1.5, position 10.5 gives 15.75, rounded to 16, so 1016.
        const auto screen_point = [](const ui::Window& w, ui::Point at) {
            const auto bounds = w.physical_bounds();
            const float scale = w.scale_factor();
            return core::Point<std::int32_t>{bounds.x + static_cast<std::int32_t>(std::lround(at.x * scale)),
                                             bounds.y + static_cast<std::int32_t>(std::lround(at.y * scale))};
        };
        return ui::Element(
            ui::div().id_as(kId).p(6).rounded(ui::Corners::all(4)).bg(ui::rgb(0x2A3038)).hover_bg(ui::rgb(0x39414B))
                .cursor(ui::CursorKind::resize_all)
                .child(ui::text(std::string(settings::pick_ui_text("拖动此处移动选区", "Drag here to move the area"))))
                .on(ui::EventType::mouse_down,
                    [weak = state_, screen_point](const ui::InputEvent& event, ui::EventContext& cx) {
                        auto self = weak.lock();
                        const auto* down = std::get_if<ui::MouseDownEvent>(&event);
                        if (!self || !down || down->button != ui::MouseButton::left) return;
                        // The pointer is captured only for a drag that was taken, so the surface
                        // keeps receiving moves and the release after the pointer has left it.
                        if (self->drag(long_clip::AreaHandle::Move, HandleDrag::begin, screen_point(cx.window(), down->position)))
                            cx.window().capture_pointer(kId);
                        cx.stop_propagation();
                    })
                .on(ui::EventType::mouse_move,
                    [weak = state_, screen_point](const ui::InputEvent& event, ui::EventContext& cx) {
                        auto self = weak.lock();
                        const auto* moved = std::get_if<ui::MouseMoveEvent>(&event);
                        // Plain hovering also sends moves; without a drag in progress they are
                        // ignored.
                        if (!self || !moved || self->adjustment.mode() == LongAreaAdjustment::Mode::none) return;
                        self->drag(long_clip::AreaHandle::Move, HandleDrag::move, screen_point(cx.window(), moved->position));
                    })
                .on(ui::EventType::mouse_up,
                    [weak = state_, screen_point](const ui::InputEvent& event, ui::EventContext& cx) {
                        auto self = weak.lock();
                        const auto* up = std::get_if<ui::MouseUpEvent>(&event);
                        if (!self || !up || self->adjustment.mode() == LongAreaAdjustment::Mode::none) return;
                        // Released before the drag ends, so the pointer is free whatever the
                        // adjustment makes of the final position.
                        cx.window().release_pointer();
                        self->drag(long_clip::AreaHandle::Move, HandleDrag::end, screen_point(cx.window(), up->position));
                    }));
    }

    // The outputs as buttons too: crop (the editor), copy, save, pin, cancel.
    ui::Element output_buttons() const {
        struct Button {
            const char* id;
            const char* zh;
            const char* en;
            // A plain function pointer suffices because the lambdas in the table capture nothing;
            // the state is passed in at the click.
            void (*run)(PanelState&);
        };
        static constexpr Button kButtons[] = {
            {"long-crop", "裁剪：在长图调整窗中裁边、删段", "Crop: trim edges or remove parts", [](PanelState& s) { s.edit(); }},
            {"long-copy", "完成并复制 · Enter / Ctrl+C", "Finish and copy · Enter / Ctrl+C", [](PanelState& s) { s.finish(Output::copy); }},
            {"long-save", "保存 · Ctrl+S", "Save · Ctrl+S", [](PanelState& s) { s.finish(Output::save); }},
            {"long-pin", "贴到屏幕上", "Pin to the screen", [](PanelState& s) { s.finish(Output::pin); }},
            {"long-close", "取消 · Esc", "Cancel · Esc", [](PanelState& s) { s.close(); }},
        };
        auto column = ui::div().flex_col().gap(2);
        for (const Button& b : kButtons)
            column = std::move(column).child(
                ui::div().id_as(b.id).p(4).rounded(ui::Corners::all(4)).bg(ui::rgb(0x2A3038)).hover_bg(ui::rgb(0x39414B))
                    .cursor(ui::CursorKind::pointing_hand).child(ui::text(std::string(settings::pick_ui_text(b.zh, b.en))))
                    .on_click([weak = state_, run = b.run](const ui::MouseUpEvent&, ui::EventContext& cx) {
                        auto self = weak.lock();
                        if (!self) return;
                        // May close the panel, as cancel does. The locked pointer keeps the state
                        // alive through the call, and the window is looked up again before it is
                        // refreshed.
                        run(*self);
                        if (self->app->window(self->window)) cx.window().refresh();
                    }));
        return column;
    }

    std::optional<long_clip::LongSnapshot> snapshot() const {
        auto state = state_.lock();
        // No session, before the start or after close, reads as no snapshot.
        if (!state || !state->session) return std::nullopt;
        return state->session->snapshot();
    }

    std::optional<ui::WindowHandle> editor() const {
        auto state = state_.lock();
        // An editor whose window has closed reads as none, even if its handle is still stored.
        if (!state || !state->editor || !state->app->window(*state->editor)) return std::nullopt;
        return state->editor;
    }

private:
    std::weak_ptr<PanelState> state_;
};

// Gives the session its means of scrolling through real wheel and pointer input, so the session
// itself needs no platform calls for it.
long_clip::LongScrollHooks xtest_scroll_hooks() {
    long_clip::LongScrollHooks hooks;
    hooks.post_notch = [](bool reverse, bool horizontal) {
        using platform::WheelDirection;
        // Forward means right or down, and reverse turns it: reverse with horizontal gives left,
        // reverse alone gives up.
        const WheelDirection direction = horizontal ? (reverse ? WheelDirection::left : WheelDirection::right)
                                                    : (reverse ? WheelDirection::up : WheelDirection::down);
        return platform::post_wheel_notch(direction);
    };
    hooks.move_pointer_in = [](core::Point<std::int32_t> at) -> std::optional<core::Point<std::int32_t>> {
        // The old position is read before the pointer moves, since it is the value that
        // put_pointer_back later needs. If reading or moving fails, nothing is returned and there
        // is no place to go back to.
        auto home = platform::query_pointer();
        if (!home || !platform::warp_pointer(at.x, at.y)) return std::nullopt;
        return *home;
    };
    hooks.put_pointer_back = [](core::Point<std::int32_t> home) { (void)platform::warp_pointer(home.x, home.y); };
    return hooks;
}

}  // namespace

core::DesktopRect long_panel_rect(const core::DesktopRect& area, const core::DesktopRect& desktop) {
    // Computed in 64 bits so that adding a large width to a coordinate cannot overflow.
    const std::int64_t right_room = static_cast<std::int64_t>(desktop.x) + desktop.width - (area.x + static_cast<std::int64_t>(area.width));
    const std::int64_t left_room = static_cast<std::int64_t>(area.x) - desktop.x;
    const std::int32_t height = static_cast<std::int32_t>(std::min<std::uint32_t>(desktop.height, 560));
    // Right is preferred if it has 292 free or at least as much as the left. On a desktop 1920
    // wide, an area from 100 to 900 puts the panel at 912; one from 1000 to 1800 leaves only 120,
    // so it goes left to 708.
    std::int32_t x = right_room >= kPanelWidth + kPanelGap || right_room >= left_room
                         ? area.x + static_cast<std::int32_t>(area.width) + kPanelGap
                         : area.x - kPanelGap - kPanelWidth;
    // Keeps the panel on the desktop even if it then covers part of the area: an area from 150 to
    // 1750 asks for 1762 and gets 1640. The desktop must be at least as wide as the panel for
    // these limits to be in order.
    x = std::clamp(x, desktop.x, desktop.x + static_cast<std::int32_t>(desktop.width) - kPanelWidth);
    // Level with the area's top unless the panel would run off the bottom: on a desktop 1080 high,
    // a top of 900 becomes 520.
    const std::int32_t y = std::clamp(area.y, desktop.y, desktop.y + static_cast<std::int32_t>(desktop.height) - height);
    return {x, y, static_cast<std::uint32_t>(kPanelWidth), static_cast<std::uint32_t>(height)};
}

// Opens things in a fixed order: panel window, frame, session, handles, then the tick. From the
// frame on, a failure calls close, which takes down whatever is already up before the error is
// returned.
core::Result<ui::WindowHandle> open_long_capture(ui::App& app, LongCaptureStart start) {
    BRIVANTA_TRY_VOID(long_clip::validate_long_capture_area(start.config, start.area));
    // If the desktop cannot be queried, the area itself serves as the desktop, which limits the
    // panel's place and later moves to it.
    core::DesktopRect desktop = start.area;
    if (auto root = platform::virtual_desktop_rect())
        desktop = {root->x, root->y, static_cast<std::uint32_t>(root->width), static_cast<std::uint32_t>(root->height)};
    const core::DesktopRect panel = long_panel_rect(start.area, desktop);
    auto state = std::make_shared<PanelState>();
    // The app is kept by address, so it must outlive the panel.
    state->app = &app;
    state->area = start.area;
    state->desktop = desktop;
    state->stitch = start.config.stitch;
    state->outputs = std::move(start.outputs);
    ui::WindowOptions options;
    options.bounds = {panel.x, panel.y, static_cast<std::int32_t>(panel.width), static_cast<std::int32_t>(panel.height)};
    options.kind = ui::WindowKind::tool;
    options.title = std::string(settings::pick_ui_text("Lumetra · 长截图", "Lumetra · Long capture"));
    options.frameless = true;
    options.topmost = true;
    // The view gets a weak pointer, so the window does not keep the state alive.
    BRIVANTA_TRY(state->window, app.open_window(options, [weak = std::weak_ptr<PanelState>(state)](ui::Window&) {
        return std::make_shared<PanelView>(weak);
    }));
    ui::Window* window = app.window(state->window);
    if (!window) return core::Error::internal("长截图面板窗口未能打开");
    // The frame goes up before the first grab, outside the area, so it is never in a frame.
    auto border = LongBorderWindows::show(start.area, window->native_window());
    if (!border) {
        state->close();
        return border.error();
    }
    state->border = std::move(*border);
    // The capturer covers the whole desktop, so the area can move anywhere on it later.
    auto session = long_clip::LongCaptureSession::start(start.area, start.config, xtest_scroll_hooks(), nullptr, desktop);
    if (!session) {
        state->close();
        return session.error();
    }
    state->session = std::move(*session);
    // The handles stand outside the area, so they never need to be up before the first grab; they
    // open once capturing has started.
    auto handles = LongAreaHandles::open(app, start.area, [weak = std::weak_ptr<PanelState>(state)](
                                                              long_clip::AreaHandle handle, HandleDrag phase,
                                                              core::Point<std::int32_t> screen) {
        // A handle that reports after the state is gone gets false, meaning the drag was not
        // taken.
        auto self = weak.lock();
        return self && self->drag(handle, phase, screen);
    });
    if (!handles) {
        state->close();
        return handles.error();
    }
    state->handles = std::move(*handles);
    // Requested last, when the frame and handles are in place, so nothing scrolls if one of them
    // failed to open.
    if (start.auto_scroll) state->session->request(long_clip::LongRequest::auto_scroll_forward);
    window->focus(state->focus);
    // The panel owns the state: the tick keeps it alive until the panel closes.
    state->tick = ui::timer_repeat(100, [state] {
        // Handles a window that vanished without close, which cancels the tick itself. Cancelling
        // here ends the ownership by the tick, and the session, handles and frame go with the
        // window.
        if (!state->app->window(state->window)) {
            state->tick.cancel();
            state->session.reset();
            state->handles.reset();
            state->border.reset();
            return;
        }
        state->refresh();
    });
    return state->window;
}

// Two kinds of absence become one: the panel cannot be reached, or it is open but has no session.
std::optional<long_clip::LongSnapshot> long_capture_snapshot(ui::App& app, ui::WindowHandle panel) {
    auto read = app.update_root<PanelView>(panel, [](PanelView& view, ui::Window&) { return view.snapshot(); });
    if (!read) return std::nullopt;
    return *read;
}

// Gives nothing both for a panel that cannot be reached and for one without an open editor.
std::optional<ui::WindowHandle> long_capture_editor(ui::App& app, ui::WindowHandle panel) {
    auto read = app.update_root<PanelView>(panel, [](PanelView& view, ui::Window&) { return view.editor(); });
    if (!read) return std::nullopt;
    return *read;
}

}  // namespace brivanta::long_capture
