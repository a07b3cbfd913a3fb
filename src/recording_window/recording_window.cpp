/*
 * Runs the recording bar and the windows around it: countdown, region border, markup strips,
 * preview and tip bubbles. Clicks and keys reach `WindowState::act` and `WindowState::key`, which
 * change the `RecordingControl` or a field of the shared `WindowState`. A 15 ms timer then calls
 * `update`, which ticks the control and brings each window in line with its mode. The views hold
 * weak pointers and draw from that state, while the timer's function holds the strong one that
 * keeps it alive. The quality inputs and `bar_bounds` have to be set before the first `update`,
 * because its sync steps read them. The free functions at the end reach the same state through a
 * window handle.
 */
#include "recording_window/recording_window.hpp"

#include <array>
#include <cmath>
#include <map>
#include <mutex>

#include <fmt/format.h>

#include "capture_view/main_window_pages.hpp"
#include "core/named_thread.hpp"
#include "platform/capture_exclusion.hpp"
#include "platform/layered_window.hpp"
#include "platform/pointer_catcher.hpp"
#include "platform/screen_grab.hpp"
#include "recording/recording_area.hpp"
#include "recording_window/recording_control.hpp"
#include "recording_window/recording_device_menu.hpp"
#include "recording_window/recording_markup.hpp"
#include "recording_window/recording_markup_bar.hpp"
#include "recording_window/recording_markup_editor.hpp"
#include "recording_window/recording_mix_steps.hpp"
#include "recording_window/recording_popup_view.hpp"
#include "recording_window/take_info_text.hpp"
#include "recording_window/recording_region.hpp"
#include "recording_window/recording_timer_text.hpp"
#include "recording_window/strip_windows.hpp"
#include "recording_window/recording_tooltips.hpp"
#include "recording_window/take_actions.hpp"
#include "recording_window/tip_bubble.hpp"
#include "recording_window/recording_quality_popups.hpp"
#include "settings/ui_language.hpp"
#include "toolbar/text_field.hpp"
#include "toolbar/theme.hpp"
#include "ui/executor.hpp"
#include "ui/file_dialog.hpp"
#include "ui/render_image.hpp"

namespace brivanta::recording_window {
namespace {

constexpr std::uint32_t kBarWidth = 960;
constexpr std::uint32_t kBarHeight = 44;
// The bar is placed at this distance plus the frame thickness from the region, 8 + 3 = 11, so the
// border strips have room between the two.
constexpr std::int32_t kGap = 8;
constexpr std::uint32_t kFrameThickness = 3;
constexpr int kSizeHintMs = 1800;

// Returns an owned string, so the text can be stored in window options or joined with other text
// after the call.
std::string pick(std::string_view zh, std::string_view en) { return std::string(settings::pick_ui_text(zh, en)); }

// "rec-gain-system-up", "rec-gain-mic-mute", …: which source and which step.
std::optional<std::pair<MixSource, MixStep>> mix_gain_of(std::string_view id) {
    constexpr std::string_view prefix = "rec-gain-";
    if (!id.starts_with(prefix)) return std::nullopt;
    // The id is eaten from the front: "rec-gain-mic-mute" loses the 9 characters of the prefix,
    // then the 4 of "mic-", and "mute" is left to name the step.
    id.remove_prefix(prefix.size());
    MixSource source = MixSource::system;
    if (id.starts_with("system-"))
        id.remove_prefix(7);
    else if (id.starts_with("mic-")) {
        source = MixSource::microphone;
        id.remove_prefix(4);
    } else
        return std::nullopt;
    // The rest has to match a step as a whole. Anything else gives none, and `act` goes on to test
    // the id against its later branches.
    if (id == "down") return std::pair{source, MixStep::down};
    if (id == "up") return std::pair{source, MixStep::up};
    if (id == "mute") return std::pair{source, MixStep::mute_toggle};
    return std::nullopt;
}

// The position may be negative on a desktop that reaches left of or above its origin. Width and
// height go from unsigned to signed, so they have to fit in 31 bits.
platform::PhysicalRect physical(const core::DesktopRect& r) {
    return {r.x, r.y, static_cast<std::int32_t>(r.width), static_cast<std::int32_t>(r.height)};
}

// Fractions of a second are cut off, so 61.9 s is formatted as 61 s. The time must not be
// negative, because the count is cast to an unsigned number.
std::string clock_of(std::chrono::nanoseconds time) {
    return format_elapsed_clock(static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(time).count()));
}

// The GIF conversion of the take, on a thread of its own.
struct GifJob {
    // Atomic because the conversion thread writes it while the UI thread reads it for the
    // percentage. `cancel` travels the other way: the UI sets it and the progress callback reads
    // it.
    std::atomic<float> progress{0};
    std::atomic<bool> cancel{false};
    // The conversion thread stores `result` under this lock and `poll_gif` takes it out under the
    // same one.
    std::mutex lock;
    // Empty while the conversion runs. Once set it holds either the path of the GIF or the error.
    std::optional<core::Result<std::filesystem::path>> result;
    // Declared last, so it is destroyed first, while the fields its function writes through a raw
    // pointer still exist.
    core::NamedThread thread;
};

// Declared ahead because the two views below point to it. Their `render` bodies need its members
// and therefore follow the full definition.
struct WindowState;

// Shows the seconds left before a take. It holds the state weakly, so an open countdown window
// does not keep a closed recording window's state alive.
class CountdownView final : public ui::View {
public:
    explicit CountdownView(std::weak_ptr<WindowState> state) : state_(std::move(state)) {}
    ui::Element render(ui::Window&) override;

private:
    std::weak_ptr<WindowState> state_;
};

// Shows the player's current frame over the region. It keeps no frame of its own: each render asks
// the state's player, and without a state or a player it paints plain black.
class PreviewView final : public ui::View {
public:
    explicit PreviewView(std::weak_ptr<WindowState> state) : state_(std::move(state)) {}
    ui::Element render(ui::Window&) override;

private:
    std::weak_ptr<WindowState> state_;
};

// Everything one recording window owns, used from the UI thread; the GIF and save jobs work on
// what they were handed and do not touch it. It has to be created with `make_shared`, because its
// callbacks are built from `weak_from_this`. Late callbacks have to lock that pointer and check
// `control` or `closed`, since `close_all` empties the state while others may still hold it.
struct WindowState : std::enable_shared_from_this<WindowState> {
    ui::App* app = nullptr;
    ui::WindowHandle window;
    // Set once by `open_recording_window` and emptied by `close_all`. Code that can run after
    // closing has to test it before use.
    std::optional<RecordingControl> control;
    // Shared with the frame source built in `open_recording_window`, so marks published here reach
    // the recorded frames as well as the screen.
    std::shared_ptr<RecordingMarkup> markup = std::make_shared<RecordingMarkup>();
    // May be empty; `copy_take` then reports that copying is not available.
    std::function<core::Result<void>(const std::filesystem::path&)> copy_file;
    grab::RemoteDisplayState capture_state = 0;
    ui::FocusHandle focus;
    // Its function holds a strong pointer to this state while the state holds the task, a cycle
    // that keeps both alive until `close_all` cancels it.
    ui::Task tick;
    std::optional<ui::WindowHandle> countdown_window;
    // The number the countdown window was last asked to draw.
    std::uint32_t countdown_shown = 0;
    std::optional<ui::WindowHandle> preview_window;
    std::unique_ptr<PreviewPlayer> player;
    // Serial of the last frame the preview window was refreshed for. `update` compares it with the
    // player's, so a paused preview is not drawn again on each tick.
    std::uint64_t preview_serial = 0;
    // The take's preview could not be opened: it waits for the user's retry instead of opening
    // the same file again on every tick.
    bool preview_failed = false;
    StripWindows border;
    // The colour last asked for, empty before the first border. It is stored even when showing
    // fails, so the failure is reported once per colour change and not on each tick.
    std::optional<std::uint32_t> border_colour;
    // The marks as the user sees them on the desktop. The recorder gets its own copy through
    // `markup`.
    StripWindows markup_strips;
    // Takes the pointer over the region while drawing. It is made on the first use, then shown and
    // hidden, and freed in `close_all`.
    std::unique_ptr<platform::PointerCatcher> catcher;
    bool drawing = false;
    RecordingMarkupEditor markup_editor;
    // True from the request until its answer. It stops a second dialog and a preview retry, and
    // the key rules are told about it.
    bool save_dialog_open = false;
    ui::Task saving;
    // Set from the start of a conversion until `poll_gif` has collected its result, so it can
    // still be set for a moment after the work is done.
    std::shared_ptr<GifJob> gif;
    // The GIF that belongs to the current take, whether converted just now or found again.
    // `rerecord` clears it.
    std::optional<std::filesystem::path> gif_done;
    // The `render_key` of the last drawing. It starts empty, so the first `update` refreshes the
    // bar.
    std::string shown_key;
    // The region's size, shown beside it for a moment after the window opens.
    std::optional<TipBubble> size_hint;
    ControlClock::time_point size_hint_until;
    // The control under the pointer (its bounds in the bar, logical) and the tip shown for it.
    std::optional<std::string> hover_id;
    ui::Bounds hover_bounds;
    std::optional<TipBubble> tooltip;
    // Text, place and scale of the tip as last shown. While it matches, `sync_tooltip` leaves the
    // bubble alone.
    std::string tooltip_key;
    // The status line, in a bubble below the bar (above a bar over the region).
    std::optional<TipBubble> notice;
    std::string notice_key;
    // Where each control of the bar was last seen (logical, in the window): a popup hangs from it.
    std::map<std::string, ui::Bounds, std::less<>> anchors;
    // The bar alone, as placed when the window opened; an open popup grows the window from it.
    platform::PhysicalRect bar_bounds;
    // The popup the window has been resized for. It trails `control->popup()` until the next
    // `sync_popup_room`, and the view draws this one.
    std::optional<RecordingPopup> placed_popup;
    bool placed_markup_bar = false;
    // The advanced quality popup's seven inputs, in row order; their texts are the draft's.
    std::array<std::shared_ptr<toolbar::TextField>, kQualityRows> quality_fields;
    // Set once and not cleared again; dialog and save answers that arrive later test it and drop
    // out.
    bool closed = false;

    // Needs a live `control`, so it may not be called after `close_all` has reset it.
    const core::DesktopRect& region() const { return control->region(); }
    ControlClock::time_point now() const { return ControlClock::now(); }
    // Null once the window is gone, which happens before the state itself is released, so callers
    // test the result.
    ui::Window* native() { return app->window(window); }

    void status(core::BilingualText text, StatusKind kind) { control->show_status(std::move(text), kind, now()); }

    void close_all() {
        // Closing can be reached from the Close button, from `should_close` and from the timer
        // that finds its window gone. The flag makes a later call do nothing.
        if (closed) return;
        closed = true;
        tick.cancel();
        // Has to run while `control` is alive: ending an open gesture publishes the marks, and
        // that reads the region from the control.
        set_drawing(false);
        catcher.reset();
        markup_strips.clear();
        border.clear();
        if (size_hint) destroy_tip_bubble(*size_hint), size_hint.reset();
        if (tooltip) destroy_tip_bubble(*tooltip), tooltip.reset();
        if (notice) destroy_tip_bubble(*notice), notice.reset();
        player.reset();
        // This only asks. The conversion reads the flag at its next progress callback and stops
        // there.
        if (gif) gif->cancel = true;
        for (auto* handle : {&countdown_window, &preview_window})
            if (*handle) (void)app->close_window(**handle), handle->reset();
        // Comes after the steps above that may still need the region. From here on the `control`
        // checks in the callbacks and views turn them away.
        control.reset();
        // The window may already be gone, since the timer calls this function when it finds it
        // missing.
        if (app->window(window)) (void)app->close_window(window);
        // The capture that started us has ended: the last window of the process quits it.
        ui::post_to_ui([app = app] {
            // Checked on a later UI turn and not inside this call. The lambda takes the app
            // pointer alone, so it does not depend on this state still existing.
            if (app->windows().empty()) app->quit();
        });
    }

    void request_close() {
        if (gif && !gif->result) gif->cancel = true;
        // True means the control can end at once. Otherwise the window stays open, and `update`
        // closes it when `should_close` turns true.
        if (control->request_close()) close_all();
    }

    // ---- drawing during recording

    void set_drawing(bool on) {
        // Asking for the state already in force does nothing, so callers such as `record` and
        // `close_all` may turn drawing off without checking.
        if (on == drawing) return;
        if (on && !catcher) {
            auto made = platform::PointerCatcher::create(region());
            if (!made) {
                // The return leaves `drawing` false, so the bar does not claim a markup mode in
                // which no pointer event would arrive.
                status(made.error().message(), StatusKind::notice);
                return;
            }
            catcher = std::move(*made);
        }
        if (catcher) (void)catcher->set_shown(on);
        if (!on && markup_editor.gesture_active()) {
            // Leaving in the middle of a mark ends it where it stands.
            markup_editor.finish_gesture();
            // The finished mark has to be published here, because `update` polls the catcher only
            // while drawing and no further `drag` would do it.
            publish_markup();
        }
        drawing = on;
        // The style popup belongs to drawing: without it `markup_style` gives none and the popup
        // would have nothing to edit. `control` is tested because the popup is asked of it.
        if (!on && control && control->popup() == RecordingPopup::markup_style) control->close_popup();
    }

    void publish_markup() {
        // The marks are painted once and used twice, as strips on the desktop and as input for the
        // recorder. Mark bounds count from the region's corner and strips from the desktop's: a
        // mark at x 30 in a region at x 200 gives a strip at x 230.
        auto painted = paint_marks(markup_editor.marks(), region().width, region().height);
        std::vector<ColouredStrip> strips;
        // Hiding empties the strips, which clears the screen below, while the painted marks are
        // still handed to `markup`.
        if (!markup->hidden()) {
            for (const auto& m : painted) {
                // On the screen a mark is opaque where it covers half a pixel or more; the recorder
                // paints it at its opacity with soft edges.
                ColouredStrip strip{{region().x + m.bounds.x, region().y + m.bounds.y, static_cast<std::uint32_t>(m.bounds.width),
                                     static_cast<std::uint32_t>(m.bounds.height)},
                                    m.colour & 0xFFFFFF,
                                    {}};
                for (const auto& run : covered_runs(m)) strip.shape.push_back({run.x, run.y, run.width, run.height});
                // A mark too faint or thin to cover half of any pixel has no runs and gets no
                // strip.
                if (!strip.shape.empty()) strips.push_back(std::move(strip));
            }
        }
        // Moves `painted` away, so the strips have to be built before this line.
        markup->publish(std::move(painted));
        if (ui::Window* w = native(); w && !strips.empty()) {
            (void)markup_strips.show(strips, w->native_window());
        } else {
            markup_strips.clear();
        }
    }

    void drag(const platform::CaughtPointer& event) {
        // The catcher reports desktop positions while the editor counts from the region's corner:
        // a pointer at (250, 140) over a region at (200, 100) becomes (50, 40).
        const core::Point<std::int32_t> at{event.at.x - region().x, event.at.y - region().y};
        using Kind = platform::CaughtPointer::Kind;
        // Only a left press starts a gesture, and without one other events are dropped. During a
        // gesture the release of any button ends it, and a press of another button counts as a
        // move.
        if (event.kind == Kind::press && event.left)
            markup_editor.press(at);
        else if (!markup_editor.gesture_active())
            return;
        else if (event.kind == Kind::release)
            markup_editor.release(at);
        else
            markup_editor.move(at);
        publish_markup();
    }

    // The style can be changed while drawing and not stopping, outside a gesture, and in Edit
    // only with a mark selected.
    std::optional<MarkupStyleSnapshot> markup_style() const {
        if (!drawing || !control || std::holds_alternative<Stopping>(control->mode())) return std::nullopt;
        return markup_editor.style();
    }

    MarkupBarInput markup_bar_input() const {
        MarkupBarInput in;
        in.tool = markup_editor.tool();
        in.style = markup_style();
        // Reads the placed popup and not the control's, so the button looks open exactly when the
        // popup is drawn.
        in.style_popup_open = placed_popup == RecordingPopup::markup_style;
        // The index is cast to `MarkupCommand`, so the order of `commands` has to follow the
        // values of that enumeration.
        for (std::size_t i = 0; i < in.commands.size(); ++i)
            in.commands[i] = markup_editor.command_enabled(static_cast<MarkupCommand>(i));
        return in;
    }

    void run_markup(MarkupCommand command) {
        // The editor changes its own list of marks only; without the publish that follows, screen
        // and recorder would keep the old ones.
        markup_editor.run(command);
        publish_markup();
    }

    // ---- finished take

    void open_preview(const std::filesystem::path& file) {
        // The take keeps its sound mixed in the published file, at the levels it was recorded with:
        // that one track plays as it is.
        auto player_made = PreviewPlayer::open(file, {recording::PreviewTrackSpec{std::nullopt, file}});
        if (!player_made) {
            // Set on either failure below and here. `update` opens a preview only while this is
            // false, so one broken file does not produce a notice on each tick.
            preview_failed = true;
            status(player_made.error().message(), StatusKind::notice);
            return;
        }
        player = std::move(*player_made);
        ui::WindowOptions options;
        options.bounds = physical(region());
        // Placed and stacked by itself over the region, never moved or focused by a window manager.
        options.kind = ui::WindowKind::popup;
        options.title = pick("Lumetra · 录屏预览", "Lumetra · Recording preview");
        options.frameless = true;
        options.topmost = true;
        // The keys stay with the bar, whose view is the one that handles them.
        options.focus = false;
        options.taskbar = false;
        auto opened = app->open_window(options, [weak = weak_from_this()](ui::Window&) {
            return std::make_shared<PreviewView>(weak);
        });
        if (!opened) {
            // A player without a window is dropped, so after this function `player` and
            // `preview_window` are both set or both empty.
            player.reset();
            preview_failed = true;
            status(opened.error().message(), StatusKind::notice);
            return;
        }
        preview_window = *opened;
        exclude_from_capture(*opened);
        place(*opened, options.bounds);
    }

    // Our own grabs leave the window out where a compositor runs; without one it stands outside
    // the region anyway (the preview and countdown only show while nothing is recorded).
    void exclude_from_capture(ui::WindowHandle handle) {
        // The result is ignored: a window that cannot be excluded is still shown, and no notice is
        // raised.
        if (ui::Window* w = app->window(handle)) (void)platform::set_window_capture_excluded(w->native_window(), true);
    }

    // A window over the region stands exactly where it was asked, whatever the window manager chose.
    void place(ui::WindowHandle handle, const platform::PhysicalRect& bounds) {
        if (ui::Window* w = app->window(handle)) w->set_physical_bounds(bounds);
    }

    void close_preview() {
        // Cleared so that the next take gets its own first attempt at a preview.
        preview_failed = false;
        // Goes before the window. Should the view render in between, it finds no player and paints
        // black.
        player.reset();
        if (preview_window) (void)app->close_window(*preview_window);
        preview_window.reset();
    }

    void copy_take() {
        const auto file = control->take_file();
        // Without a take the request is dropped silently; the key rules and the bar decide when
        // copying is offered.
        if (!file) return;
        const auto copied = copy_file ? copy_file(*file)
                                      : core::Result<void>(core::Error::unavailable({"复制不可用", "Copying is not available"}));
        if (!copied)
            status(copied.error().message(), StatusKind::notice);
        else
            status({"已复制录屏文件", "Recording copied"}, StatusKind::brief);
    }

    void save_take_as_dialog() {
        const auto file = control->take_file();
        // A second request while the dialog is open is ignored, whether it comes from the button
        // or from the keyboard.
        if (!file || save_dialog_open) return;
        save_dialog_open = true;
        platform::FileDialogRequest request{platform::FileDialogKind::save_file, pick("录屏另存为", "Save recording as")};
        // The path is captured by value, so the copy still refers to the take that was current
        // when the dialog opened.
        ui::ask_file_dialog(*app, request, [weak = weak_from_this(), source = *file](platform::FileDialogAnswer answer) {
            auto self = weak.lock();
            if (!self || self->closed) return;
            // Cleared before the answer is looked at, so an error, a cancelled dialog and a chosen
            // path all allow the next dialog.
            self->save_dialog_open = false;
            // The answer has three outcomes: an error, which is reported; an empty value when no
            // file was chosen, which does nothing; and a path, which starts the copy.
            if (!answer) {
                self->status(answer.error().message(), StatusKind::notice);
            } else if (*answer) {
                auto target = **answer;
                // Added only when the name has no extension: "clip" becomes "clip.mp4", while
                // "clip.mov" is kept as typed.
                if (target.extension().empty()) target.replace_extension(".mp4");
                // A take may be large: the copy runs on the background pool, the answer comes back here.
                self->saving = self->app->background().spawn<core::Result<void>>(
                    [source, target] { return save_take_as(source, target); },
                    [weak, target](core::Result<void> saved) {
                        // Checked again because the window may have closed while the copy was
                        // running. The copy itself needs only the two paths and no window.
                        auto owner = weak.lock();
                        if (!owner || owner->closed) return;
                        if (!saved)
                            owner->status(saved.error().message(), StatusKind::lasting);
                        else
                            owner->status({"已另存为 " + target.string(), "Saved as " + target.string()}, StatusKind::brief);
                    });
            }
        });
    }

    void start_gif() {
        // One button, three meanings: it cancels a running conversion, switches to a GIF already
        // made from this take, or starts a new conversion.
        const auto file = control->take_file();
        if (!file) return;
        if (gif && !gif->result) {
            gif->cancel = true;  // a second press cancels
            return;
        }
        // A GIF of this take made before, still as it was written: no second conversion.
        if (auto made = control->take_gif()) {
            gif_done = *made;
            status({"已切换到本会话的 GIF", "Switched to this session's GIF"}, StatusKind::brief);
            return;
        }
        auto job = std::make_shared<GifJob>();
        // The GIF keeps the chosen frame rate up to a limit of 15: 60 becomes 15, and 10 stays 10.
        const std::uint32_t fps = std::min<std::uint32_t>(control->options().fps, 15);
        // The function gets a raw pointer because the job owns the thread; a shared pointer here
        // would make the job keep itself alive. Cancelling goes through the job's own flag, so the
        // thread's token is left unnamed.
        job->thread = core::NamedThread("brivanta-gif-export", [job = job.get(), source = *file, fps](core::CancelToken) {
            auto made = convert_take_to_gif(source, fps, [job](float p) {
                // Called by the converter with its progress. The return value answers whether to
                // go on, so this is the point where a cancel takes effect.
                job->progress = p;
                return !job->cancel.load();
            });
            // Taken only to store the result. Holding it during the conversion would make
            // `poll_gif`, and with it the UI, wait for the whole job.
            std::lock_guard guard(job->lock);
            job->result = std::move(made);
            return core::ok();
        });
        gif = std::move(job);
    }

    void poll_gif() {
        if (!gif) return;
        // Moved out inside the inner block so that the guard is released before `gif.reset()`
        // below can destroy the mutex it holds.
        std::optional<core::Result<std::filesystem::path>> result;
        {
            std::lock_guard guard(gif->lock);
            if (!gif->result) return;
            result = std::move(gif->result);
        }
        // The result is stored as the last work of the thread, so this waits only for its function
        // to return and does not stall the UI for the conversion.
        gif->thread.join();
        gif.reset();
        // Two layers: the optional is certain to be set here, and the `Result` inside it holds the
        // path or the error.
        if (!*result) {
            status(result->error().message(), StatusKind::notice);
        } else {
            gif_done = **result;
            status({"已转换为 GIF：" + gif_done->string(), "Converted to GIF: " + gif_done->string()}, StatusKind::brief);
            // Lets the next press of the GIF button find this file through `take_gif` instead of
            // converting again.
            control->remember_take_gif(*gif_done);
        }
    }

    // ---- the bar's controls

    void act(std::string_view id) {
        // The one place where a control's id becomes an action, for the bar, the popups, the
        // markup bar and `click_recording_control`. A dimmed chip still sends its id, so
        // conditions such as `ready` or `drawing` have to be tested here.
        if (!control) return;
        RecordingControl& c = *control;
        // Asked first, because the rows of an open device menu can be told apart only with the
        // device lists at hand. A false result lets the id go on through the chain below.
        if (act_on_sound_devices(id)) {
            if (ui::Window* w = native()) w->refresh();
            return;
        }
        const bool ready = window_phase(c.mode()) == WindowPhase::ready;
        if (id == "rec-delay" && ready) c.toggle_popup(RecordingPopup::start_delay);
        else if (id == "rec-fps" && ready) c.toggle_popup(RecordingPopup::frame_rate);
        else if (id == "rec-preset" && ready) c.toggle_popup(RecordingPopup::format);
        else if (id == "rec-input" && ready) c.toggle_popup(RecordingPopup::input_display);
        else if (id == "rec-audio" && ready) c.toggle_popup(RecordingPopup::audio);
        else if (const auto choice = option_choice_of(id)) c.choose_option(*choice);
        else if (const auto candidate = quality_candidate_of(id)) c.choose_quality_candidate(*candidate);
        else if (id == "rec-quality-advanced") {
            // Opens and does not toggle: this chip replaces the popup it sits in by another one.
            if (ready && c.experimental_media()) c.open_popup(RecordingPopup::advanced_quality);
        } else if (id == "rec-quality-back") {
            // Once the bar is no longer Ready there is no candidate list to go back to, so the
            // popup closes instead.
            if (ready)
                c.open_popup(RecordingPopup::quality_candidates);
            else
                c.close_popup();
        } else if (id == "rec-quality-close") c.close_popup();
        else if (id == "rec-quality-encoding-info") {
            if (ready && c.experimental_media()) c.open_popup(RecordingPopup::encoding_info);
        } else if (id == "preview-info") {
            if (window_phase(c.mode()) == WindowPhase::finished && c.experimental_media()) c.open_popup(RecordingPopup::encoding_info);
        } else if (id == "rec-encoding-close") c.close_popup();
        else if (id == "rec-quality-enabled") c.toggle_advanced_quality();
        else if (const auto mode = quality_mode_choice_of(id)) c.set_quality_mode(*mode);
        else if (id == "rec-quality-reset") c.reset_quality_draft();
        else if (id == "ann-style") {
            // `markup_style` serves as the gate: it gives none when drawing is off, the take is
            // stopping or the editor has no style to offer.
            if (markup_style()) c.toggle_popup(RecordingPopup::markup_style);
        } else if (const auto style = markup_style_choice_of(id)) {
            if (markup_style()) markup_editor.set_style(*style);
            publish_markup();
        } else if (const auto tool = markup_tool_of(id)) {
            if (drawing) markup_editor.select_tool(*tool);
            publish_markup();
        } else if (const auto command = markup_command_of(id)) {
            if (drawing) run_markup(*command);
        } else if (id == "ann-done") set_drawing(false);
        else if (id == "audio-system") c.toggle_system_audio();
        else if (id == "audio-mic") c.toggle_microphone();
        else if (const auto gain = mix_gain_of(id)) c.step_mix_gain(gain->first, gain->second);
        else if (id == "rec-record") record();
        else if (id == "rec-pause") c.toggle_pause();
        else if (id == "rec-draw" && window_phase(c.mode()) == WindowPhase::recording) set_drawing(!drawing);
        else if (id == "rec-eye") {
            // The flag alone changes nothing on the desktop. Publishing again removes the strips
            // or puts them back.
            markup->set_hidden(!markup->hidden());
            publish_markup();
        } else if (id == "rec-close") request_close();
        else if (id == "preview-play" && player) player->toggle_playing();
        else if (id == "preview-copy") copy_take();
        else if (id == "preview-save") save_take_as_dialog();
        else if (id == "preview-gif") start_gif();
        else if (id == "preview-rerecord") rerecord();
        else if (id == "preview-retry" && preview_retry_allowed()) preview_failed = false;  // the tick opens it again
        else if (id == "preview-history") open_history();
        // `rec-close` may have run `close_all`, which destroys the control that `c` refers to.
        // Nothing from here on may use `c`, and the window has to be looked up anew.
        if (ui::Window* w = native()) {
            // A chip of the quality popups hands the keys back to the bar, away from an input.
            if (id.starts_with("rec-quality-") || id == "rec-encoding-close" || id == "preview-info") w->focus(focus);
            w->refresh();
        }
    }

    // The sound popup's device rows, device menus and input check; false for any other id.
    bool act_on_sound_devices(std::string_view id) {
        // Dereferences `control` without a test; `act` has made sure of it before calling.
        RecordingControl& c = *control;
        // The sound devices can be changed only before a take, and not for the GIF preset, which
        // carries no sound.
        const bool choosable = window_phase(c.mode()) == WindowPhase::ready && c.options().preset != Preset::gif;
        if (id == "rec-output-device" || id == "rec-input-device") {
            if (choosable)
                c.toggle_popup(id == "rec-output-device" ? RecordingPopup::output_devices : RecordingPopup::input_devices);
        } else if (id == "rec-refresh-devices") {
            c.load_devices();
        } else if (id == "rec-check-audio-input") {
            c.toggle_input_check();
        } else if (const auto& open = c.popup();
                   open == RecordingPopup::output_devices || open == RecordingPopup::input_devices) {
            // The menu that is open tells which side the row belongs to, so the choice is looked
            // up for that direction.
            const auto direction = open == RecordingPopup::output_devices ? DeviceDirection::system_output : DeviceDirection::microphone;
            auto choice = device_choice_of(id, c.device_lists(), direction);
            // Some other control was pressed while a device menu is open, so the id is left to
            // `act`.
            if (!choice) return false;
            c.choose_device(direction, std::move(*choice));
        } else {
            return false;
        }
        // True means the id was recognised, even when the popup could not open because the devices
        // are not choosable now.
        return true;
    }

    void record() {
        // Read before `press_record`, which changes the mode. Only the press that stops a take
        // ends drawing; one that starts or cancels a countdown leaves it alone.
        const bool stopping = window_phase(control->mode()) == WindowPhase::recording;
        control->press_record(now());
        if (stopping) set_drawing(false);
    }

    // Retrying while the file is being written or read elsewhere would show a half-made state.
    bool preview_retry_allowed() const {
        // Used both to dim the retry chip and to guard its press in `act`, so the two cannot
        // disagree.
        return preview_failed && !save_dialog_open && !saving.is_pending() && !gif && control->take_file().has_value();
    }

    void open_history() {
        if (auto shown = capture_view::show_main_window_page(capture_view::kHistoryPage); !shown)
            status(std::move(shown.error()).with_context({"无法打开录屏历史", "Cannot open recording history"}).message(),
                   StatusKind::lasting);
    }

    void rerecord() {
        if (gif) return;  // the conversion reads the file
        // The player reads the take's file, so it is closed before the control leaves that take.
        close_preview();
        gif_done.reset();
        control->rerecord();
        // The old marks go with the old take. The publish after it takes them off the screen and
        // out of the recorder's input too.
        markup_editor.reset();
        publish_markup();
    }

    // While drawing: Ctrl+Z undoes, Ctrl+Y redoes, Delete deletes the selected mark and
    // Shift+Delete clears them all.
    bool drawing_key(const ui::KeyDownEvent& event) {
        const auto& m = event.modifiers;
        // Other combinations return false and go on to `recording_key_action`. That includes
        // Ctrl+Shift+Z and Ctrl+Delete, which match no branch below.
        if (!drawing || m.alt || m.platform) return false;
        if (event.key == "z" && m.control && !m.shift)
            run_markup(MarkupCommand::undo);
        else if (event.key == "y" && m.control && !m.shift)
            run_markup(MarkupCommand::redo);
        else if (event.key == "delete" && !m.control)
            run_markup(m.shift ? MarkupCommand::clear : MarkupCommand::delete_selected);
        else
            return false;
        return true;
    }

    bool key(const ui::KeyDownEvent& event) {
        if (!control) return false;
        // The drawing keys come first, so while drawing they act on the marks before the general
        // rules see them.
        if (drawing_key(event)) return true;
        const auto phase = window_phase(control->mode());
        // The rules see only this snapshot, so what a key means is decided in
        // `recording_key_action` and carried out in the switch below.
        RecordingKeyState state;
        state.save_dialog_open = save_dialog_open;
        state.drawing_active = drawing;
        // False during a GIF conversion, although the phase is already finished.
        state.finished_ready = phase == WindowPhase::finished && !gif;
        state.phase = phase;
        state.popup_open = control->popup().has_value();
        state.composing = quality_composing();
        const auto& m = event.modifiers;
        const auto action = recording_key_action(
            {event.key, m.control, m.alt, m.shift, m.platform, m.function, event.is_repeat}, state);
        switch (action) {
            case RecordingKeyAction::record: record(); break;
            case RecordingKeyAction::pause: control->toggle_pause(); break;
            case RecordingKeyAction::preview_play:
                if (player) player->toggle_playing();
                break;
            case RecordingKeyAction::leave_drawing: set_drawing(false); break;
            case RecordingKeyAction::copy: copy_take(); break;
            case RecordingKeyAction::save_as: save_take_as_dialog(); break;
            case RecordingKeyAction::done:
            case RecordingKeyAction::close: request_close(); break;
            case RecordingKeyAction::close_popup: control->close_popup(); break;
            // Counts as handled: nothing happens, but the function returns true and the event is
            // not passed on. `not_handled` is the opposite and lets it travel further.
            case RecordingKeyAction::swallowed: break;
            case RecordingKeyAction::not_handled: return false;
        }
        if (ui::Window* w = native()) w->refresh();
        return true;
    }

    // ---- the per-frame update

    void sync_countdown() {
        const bool counting = std::holds_alternative<Countdown>(control->mode());
        if (counting && !countdown_window) {
            ui::Window* w = native();
            // Falls back to 1.0 when the bar's window cannot be found, so the countdown still gets
            // a size.
            const double scale = w ? w->scale_factor() : 1.0;
            ui::WindowOptions options;
            options.bounds = physical(countdown_window_rect(region(), scale));
            options.kind = ui::WindowKind::popup;
            options.title = pick("Lumetra · 倒计时", "Lumetra · Countdown");
            options.frameless = true;
            options.topmost = true;
            options.focus = false;
            options.taskbar = false;
            auto opened = app->open_window(options, [weak = weak_from_this()](ui::Window&) {
                return std::make_shared<CountdownView>(weak);
            });
            if (!opened) {
                control->press_record(now());  // back to Ready: nothing starts without its countdown
                status({"无法显示倒计时，未开始录制，请重试：" + opened.error().message().zh,
                        "Cannot show the countdown. Recording did not start; retry: " + opened.error().message().en},
                       StatusKind::notice);
                return;
            }
            countdown_window = *opened;
            exclude_from_capture(*opened);
            place(*opened, options.bounds);
        } else if (countdown_window) {
            // Drawn again only when its number changes.
            const auto number = control->countdown_number(now());
            // The first tick after opening may refresh once more, because `countdown_shown` still
            // holds the number from before.
            if (number != countdown_shown)
                if (ui::Window* cw = app->window(*countdown_window)) cw->refresh();
            countdown_shown = number;
        }
    }

    void sync_border() {
        const auto& mode = control->mode();
        // `Paused` is tested first, so it gets amber whichever phase `window_phase` assigns to it.
        // Recording is red, and the remaining modes are blue.
        const std::uint32_t colour = std::holds_alternative<Paused>(mode) ? 0xF5A623
                                     : window_phase(mode) == WindowPhase::recording ? 0xE53935
                                                                                     : 0x1E90FF;
        if (border_colour == colour) return;
        ui::Window* w = native();
        // Leaves `border_colour` as it was, so the next tick tries again.
        if (!w) return;
        if (auto shown = border.show(frame_strips(region(), kFrameThickness), colour, w->native_window()); !shown)
            status(shown.error().message(), StatusKind::notice);
        border_colour = colour;
    }

    void show_size_hint(float scale) {
        ui::Window* w = native();
        if (!w) return;
        // The hint is a convenience: if its bubble cannot be made or shown, the function returns
        // without a notice.
        auto bubble = create_tip_bubble(w->native_window(), false, capture_state);
        if (!bubble) return;
        const auto& r = region();
        BubbleContent content;
        content.text = fmt::format("{} × {}", r.width, r.height);
        content.scale = scale;
        const WorkArea work = work_area();
        const std::int32_t gap = bubble_metrics(scale).gap;
        // The bubble is measured first, and the function passed here then turns its width and
        // height into a position.
        if (auto shown = show_tip_bubble(*bubble, content,
                                         [&](std::int32_t width, std::int32_t height) {
                                             return bubble_at_point({r.x, r.y}, gap, work, width, height);
                                         });
            !shown) {
            // The bubble has not been handed to `size_hint` yet, so `close_all` would not find it
            // and it has to be destroyed here.
            destroy_tip_bubble(*bubble);
            return;
        }
        size_hint = std::move(*bubble);
        size_hint_until = now() + std::chrono::milliseconds(kSizeHintMs);
    }

    // The hint goes when its moment is over or anything but Ready begins, before it could be
    // recorded.
    void sync_size_hint(WindowPhase phase) {
        if (size_hint && (phase != WindowPhase::ready || now() >= size_hint_until)) {
            destroy_tip_bubble(*size_hint);
            size_hint.reset();
        }
    }

    void hover(std::string id, const ui::Bounds& bounds) {
        // Called again on each move within a chip, so the bounds stay right when the layout shifts
        // under the pointer.
        hover_id = std::move(id);
        hover_bounds = bounds;
    }
    void unhover(std::string_view id) {
        // Clears the hover only if it still belongs to this control. When the pointer has already
        // entered the next chip, a late leave from the old one must not remove the new tip.
        if (hover_id == id) hover_id.reset();
    }

    // The hovered control's tip, beside the bar on the side away from the region.
    void sync_tooltip(WindowPhase phase) {
        ui::Window* w = native();
        std::optional<std::string> text;
        // No tip while a popup is open, since both would take the space beside the bar.
        if (hover_id && w && !control->popup()) {
            const auto encode = recording_encode_size(region().width, region().height);
            TooltipInput in;
            in.phase = phase;
            in.paused = std::holds_alternative<Paused>(control->mode());
            in.drawing = drawing;
            in.markup_hidden = markup->hidden();
            in.delay = control->options().delay;
            // The part of the region the video leaves out. With an even encode size a region of
            // 1281 × 721 is encoded as 1280 × 720, so one column and one row are reported. The
            // encode size must not exceed the region, as the difference is unsigned.
            in.crop_right = region().width - encode.width;
            in.crop_bottom = region().height - encode.height;
            in.playing = player && player->snapshot().playing;
            in.gif_running = gif != nullptr;
            if (const auto file = control->take_file()) in.finished_file = file->string();
            if (control->experimental_media() && control->options().preset != Preset::gif &&
                control->quality_candidate() != kCurrentSettingsCandidate)
                in.quality = quality_candidate_label(control->quality_candidate());
            text = control_tooltip(*hover_id, in);
        }
        if (!text) {
            // Without this, returning to the same control would produce the same key. The bubble
            // is hidden and kept, so the next tip can use it again.
            tooltip_key.clear();
            if (tooltip) hide_tip_bubble(*tooltip);
            return;
        }
        const auto bar = bar_rect(*w);
        const float scale = w->scale_factor();
        const std::string key = fmt::format("{}|{}|{}|{}|{}", *text, bar.x, bar.y, hover_bounds.left(), scale);
        // Runs on each tick, so an unchanged tip that is still visible is left in place.
        if (key == tooltip_key && tooltip && tooltip->visible) return;
        if (!tooltip) {
            auto made = create_tip_bubble(w->native_window(), false, capture_state);
            if (!made) return;
            tooltip = std::move(*made);
        }
        BubbleContent content;
        content.text = *text;
        content.scale = scale;
        BesideToolbar at;
        // Chip bounds are logical and the bar's position is physical, so the chip's part is
        // scaled: a bar at x 100, a chip centre at 60 and a scale of 1.5 give 100 + 90 = 190.
        at.anchor_x = static_cast<float>(bar.x) + hover_bounds.center().x * scale;
        at.work = work_area();
        at.window_top = bar.y;
        at.window_bottom = bar.y + bar.height;
        at.gap = bubble_metrics(scale).gap;
        at.row_top = bar.y + static_cast<std::int32_t>(hover_bounds.top() * scale);
        at.row_bottom = bar.y + static_cast<std::int32_t>(hover_bounds.bottom() * scale);
        at.popups_above = opens_above(bar);
        // Clear of a notice on the same side.
        if (notice && notice->visible) at.clearance = at.gap + notice->height;
        // The key is stored only after success, so a tip that could not be shown is tried again on
        // the next tick.
        if (show_tip_bubble(*tooltip, content, [&](std::int32_t width, std::int32_t height) {
                return bubble_beside_toolbar(at, width, height);
            }))
            tooltip_key = key;
    }

    WorkArea work_area() const {
        // Without a known desktop a 1920 × 1080 area at the origin is assumed, the same fallback
        // `open_recording_window` uses.
        if (auto root = platform::virtual_desktop_rect()) return {root->x, root->y, root->width, root->height};
        return {0, 0, 1920, 1080};
    }

    // A bar above the region opens its bubbles upwards, so none is laid on the region.
    bool opens_above(const platform::PhysicalRect& bar) const { return bar.y + bar.height <= region().y; }

    // The room an open popup adds to the window, in physical pixels.
    std::int32_t popup_room(const ui::Window& w) const {
        // Works from the placed values, so the result matches the window's present size and not a
        // popup that is still waiting for room. Rounding up keeps a partial pixel: a popup of 101
        // with the markup bar's 44 at scale 1.5 is 217.5, so 218.
        const float markup_bar = placed_markup_bar ? 44.0f : 0.0f;
        return static_cast<std::int32_t>(
            std::ceil((recording_popup_room(placed_popup, control->experimental_media()) + markup_bar) * w.scale_factor()));
    }

    // The bar's part of the window: a popup below it (above a bar over the region) takes the rest.
    platform::PhysicalRect bar_rect(const ui::Window& w) const {
        // Undoes the growth made in `sync_popup_room`. With a room of 200 above, a window at y 300
        // and height 244 gives back the bar at y 500 and height 44.
        auto bar = w.physical_bounds();
        const std::int32_t room = popup_room(w);
        bar.height -= room;
        if (opens_above(bar_bounds)) bar.y += room;
        return bar;
    }

    // The window grows by the open popup, downwards, or upwards when the bar stands above the
    // region, so the popup never covers what is recorded.
    void sync_popup_room() {
        if (control->popup() == placed_popup && drawing == placed_markup_bar) return;
        // Both placed values have to be updated before `popup_room`, which computes the new room
        // from them.
        placed_popup = control->popup();
        placed_markup_bar = drawing;
        ui::Window* w = native();
        if (!w) return;
        // Starts from the bar alone and not from the current window, so going from one popup to
        // another does not add their rooms together.
        auto bounds = bar_bounds;
        const std::int32_t room = popup_room(*w);
        bounds.height += room;
        if (opens_above(bar_bounds)) bounds.y -= room;
        place(window, bounds);
        w->refresh();
    }

    void sync_notice() {
        // Clicked away: the status line goes with its bubble.
        if (notice && tip_bubble_dismissed(*notice)) {
            // The control has to forget the line as well, or the status read further down would
            // bring the bubble straight back.
            control->dismiss_status();
            notice_key.clear();
        }
        if (notice && notice->visible) {
            std::optional<core::Point<std::int32_t>> pointer;
            if (const auto at = platform::cursor_position()) pointer = core::Point<std::int32_t>{at->x, at->y};
            // Has to come before the status is read below, so that a line under the pointer is
            // held before it can run out in this same tick.
            if (tip_bubble_hovered(*notice, pointer)) control->hold_status(now());
        }
        ui::Window* w = native();
        const auto line = control->status(now());
        if (!line || !w) {
            notice_key.clear();
            if (notice) hide_tip_bubble(*notice);
            return;
        }
        // Below (or above) the whole window, clear of an open popup and the markup bar.
        const auto bar = w->physical_bounds();
        const float scale = w->scale_factor();
        BubbleContent content;
        content.text = settings::pick_ui_text_pair(line->text);
        content.scale = scale;
        content.max_width = bar.width;
        content.kind = line->kind == StatusKind::brief    ? BubbleKind::information
                       : line->kind == StatusKind::notice ? BubbleKind::warning
                                                          : BubbleKind::persistent;
        // Holds the window's size as well as its position: an open popup makes the window larger,
        // and the notice has to move out of its way.
        const std::string key = fmt::format("{}|{}|{}|{}|{}|{}", content.text, static_cast<int>(content.kind), bar.x, bar.y,
                                            bar.width, bar.height);
        if (key == notice_key && notice && notice->visible) return;
        if (!notice) {
            auto made = create_tip_bubble(w->native_window(), true, capture_state);
            if (!made) return;
            notice = std::move(*made);
        }
        const WorkArea work = work_area();
        // Here `bar` is the whole window, popup included. Growing upwards leaves the bottom edge
        // in place, so the answer is the same as for the bar alone.
        const bool above = opens_above(bar);
        const std::int32_t gap = bubble_metrics(scale).gap;
        if (show_tip_bubble(*notice, content, [&](std::int32_t width, std::int32_t height) {
                return bubble_below_toolbar(bar.x, bar.y, bar.height, work, above, gap, width, height);
            }))
            notice_key = key;
    }

    void make_quality_fields() {
        // Called after `make_shared` and not from a constructor, because `weak_from_this` gives an
        // empty pointer until a shared pointer owns the object.
        for (std::size_t i = 0; i < kQualityRows; ++i) {
            auto model = toolbar::TextFieldModel::plain(std::string(), quality_input_placeholder(static_cast<QualityRow>(i)));
            // Inputs start closed to typing; `sync_quality_fields` opens them by the editor's
            // mask.
            model.set_enabled(false);
            quality_fields[i] = toolbar::TextField::create(
                std::move(model), {{}, [weak = weak_from_this(), i](toolbar::TextFieldEvent) {
                                       // The state owns the field and the field owns this
                                       // callback, so a strong pointer here would keep them alive
                                       // through each other.
                                       auto self = weak.lock();
                                       if (!self || !self->control) return;
                                       // The draft is the text that counts. Each event copies the
                                       // input into it, and `sync_quality_fields` goes the other
                                       // way only when the draft has been emptied.
                                       self->control->quality_editor().draft().texts[i] = self->quality_fields[i]->model().text();
                                       if (ui::Window* w = self->native()) w->refresh();
                                   }});
        }
    }

    // Each input takes typing exactly while the editor enables its row.
    void sync_quality_fields() {
        // Bit i stands for row i: a mask of binary 101 enables rows 0 and 2. Eight bits are enough
        // for the seven rows.
        const std::uint8_t mask = control->quality_editor().row_mask();
        for (std::size_t i = 0; i < kQualityRows; ++i) {
            auto& model = quality_fields[i]->model();
            const bool enabled = (mask >> i) & 1u;
            if (model.enabled() != enabled) model.set_enabled(enabled);
            // A reset empties the draft: the inputs follow.
            if (control->quality_editor().draft().texts[i].empty() && !model.text().empty()) model.set_text(std::string());
        }
    }

    bool quality_composing() const {
        // True while an input method is still building a character in one of the fields. `key`
        // passes this on, so the key rules can tell such typing from a shortcut.
        for (const auto& field : quality_fields)
            if (field && field->model().composing()) return true;
        return false;
    }

    void update() {
        if (!control || closed) return;
        // The countdown leaves the screen one turn before the take starts, so it is never recorded.
        if (const auto* countdown = std::get_if<Countdown>(&control->mode());
            countdown && countdown_window && now() >= countdown->deadline) {
            if (ui::Window* cw = app->window(*countdown_window)) cw->hide();
            (void)app->close_window(*countdown_window);
            countdown_window.reset();
            // `control->tick` is left for the next timer turn. By then `countdown_window` is
            // empty, so this branch is passed and the take can start.
            return;
        }
        control->tick(now());
        // Follows a close request the control could not grant at once. `close_all` destroys the
        // control, so nothing below may run after it.
        if (control->should_close()) {
            close_all();
            return;
        }
        // Read after the tick, which may have changed the mode; the steps below have to agree on
        // the new phase.
        const auto phase = window_phase(control->mode());
        // Covers the ways out of a countdown other than reaching its deadline, such as cancelling
        // it.
        if (phase != WindowPhase::countdown && countdown_window) {
            (void)app->close_window(*countdown_window);
            countdown_window.reset();
        }
        // Comes first among the sync steps, because the notice and the tip are placed by the
        // window's size and the room it gave to a popup.
        sync_popup_room();
        sync_quality_fields();
        sync_countdown();
        sync_border();
        sync_size_hint(phase);
        // Before the tooltip, which reads the notice's visibility and height to keep clear of it.
        sync_notice();
        sync_tooltip(phase);
        if (phase == WindowPhase::finished && !player && !preview_window && !preview_failed) {
            if (drawing) set_drawing(false);
            // Relies on the finished phase having a take file: the optional is dereferenced
            // without a test.
            open_preview(*control->take_file());
        }
        if (phase != WindowPhase::recording && drawing) set_drawing(false);
        // The catcher collects events between ticks, and each waiting one is replayed in order as
        // part of the gesture.
        if (catcher && drawing)
            for (const auto& event : catcher->poll()) drag(event);
        poll_gif();
        if (player && preview_window) {
            const auto serial = player->snapshot().frame_serial;
            if (serial != preview_serial) {
                preview_serial = serial;
                if (ui::Window* pw = app->window(*preview_window)) pw->refresh();
            }
        }
        // The bar is drawn again only when something it shows changed.
        const std::string key = render_key();
        if (key != shown_key) {
            shown_key = key;
            if (ui::Window* w = native()) w->refresh();
        }
    }

    std::string render_key() const {
        // Holds what the bar shows and what can change without a press. A new changing label or
        // popup value has to be added here, or it stays stale until something else refreshes the
        // window.
        const auto status_line = control->status(now());
        std::string key = fmt::format("{}|{}|{}|{}|{}", control->mode().index(), control->timer_text(now()),
                                      status_line ? status_line->text.en : "", drawing, markup->hidden());
        if (const auto& popup = control->popup()) key += fmt::format("|popup{}", static_cast<int>(*popup));
        const auto bar = markup_bar_input();
        key += fmt::format("|marks{}|{}|{}{}{}{}|{}", markup_editor.count(), static_cast<int>(bar.tool), bar.style.has_value(),
                           bar.commands[0], bar.commands[1], bar.commands[2], bar.commands[3]);
        if (bar.style)
            key += fmt::format("|{}|{}|{}", bar.style->style.colour, bar.style->style.width, bar.style->style.opacity);
        if (player) {
            const auto s = player->snapshot();
            // The position counts in whole seconds, so during playback the bar is drawn about once
            // a second and not on each tick.
            key += fmt::format("|{}|{}|{}", s.playing, s.position.count() / 1'000'000'000,
                               s.audio_note ? std::string(settings::pick_ui_text_pair(*s.audio_note)) : std::string());
        }
        // Cut to a whole percent, the same way the label does it: 0.427 becomes 42, and the bar is
        // redrawn only when that number changes.
        if (gif) key += fmt::format("|gif{}", static_cast<int>(gif->progress.load() * 100));
        // The sound popup follows the device lists and every update of the input check.
        const auto& check = control->input_check();
        // The revision changes with each new reading of the input check; -1 stands for no snapshot
        // and keeps that case apart.
        const auto snapshot = check.snapshot();
        key += fmt::format("|devices{}{}|check{}{}{}{}", control->device_lists().loading(), control->device_lists().lists().has_value(),
                           snapshot ? static_cast<std::int64_t>(snapshot->revision) : -1, snapshot && snapshot->ended,
                           check.stopping(), check.start_waits());
        return key;
    }
};

// Builds one button of the bar. `enabled` changes only its opacity: the click handler calls `act`
// either way, and `act` has to decide whether the press counts.
ui::Element chip(std::weak_ptr<WindowState> weak, std::string id, std::string label, bool enabled, bool selected = false) {
    auto element = ui::div()
                       .id_as(ui::ElementId(id))
                       .flex_row()
                       .items(ui::Align::center)
                       .h(ui::Length::px(28))
                       .padding({0, 8, 0, 8})
                       .rounded(ui::Corners::all(4))
                       .font_size(12)
                       .opacity(enabled ? 1.0f : 0.4f)
                       .bg(selected ? ui::rgb(0x3A4350) : ui::rgba(0x00000000))
                       .hover_bg(ui::rgb(0x343B45))
                       .child(ui::text(std::move(label)).no_wrap());
    return std::move(element)
        .on(ui::EventType::mouse_move,
            [weak, id](const ui::InputEvent&, ui::EventContext& cx) {
                if (auto self = weak.lock()) {
                    // Bounds are known only when an event arrives, so they are recorded here and
                    // on a click, for the popup that may hang from this chip.
                    self->anchors[id] = cx.bounds();
                    self->hover(id, cx.bounds());
                }
            })
        .on_hover([weak, id](bool hovered, ui::Window&) {
            if (auto self = weak.lock(); self && !hovered) self->unhover(id);
        })
        .on_click([weak, id](const ui::MouseUpEvent&, ui::EventContext& cx) {
            if (auto self = weak.lock()) {
                // Stored before `act`, which may open the popup that needs this anchor. The locked
                // pointer also keeps the state alive if `act` closes the window.
                self->anchors[id] = cx.bounds();
                self->act(id);
            }
            cx.stop_propagation();
        });
}

// The root view of the bar's window. It draws the bar with its markup bar and popup, takes the
// keys, and is the way `state_of` gets from a window handle back to the state.
class ControlView final : public ui::View {
public:
    explicit ControlView(std::weak_ptr<WindowState> state) : state_(std::move(state)) {}
    std::shared_ptr<WindowState> state() const { return state_.lock(); }

    ui::Element render(ui::Window& window) override {
        auto root = ui::div().w(ui::Length::full()).h(ui::Length::full());
        auto state = state_.lock();
        // After `close_all` the control is gone, and an empty root is drawn until the window
        // itself disappears.
        if (!state || !state->control) return root;
        const RecordingControl& c = *state->control;
        const auto phase = window_phase(c.mode());
        auto bar = ui::div().flex_row().items(ui::Align::center).gap(2).p(4).h(ui::Length::px(36));
        if (phase == WindowPhase::finished) {
            bar = std::move(bar).children_from(finished_controls(*state));
        } else {
            bar = std::move(bar).children_from(recording_controls(*state, phase));
        }
        // The status line is the notice bubble below the bar (`sync_notice`).
        auto column = ui::div()
                          .flex_col()
                          .gap(4)
                          .w(ui::Length::full())
                          .h(ui::Length::full())
                          .bg(ui::rgb(0x1F2329))
                          .text_color(ui::rgb(0xE8EAED));
        // The popup is drawn only once the window has grown to hold it.
        // The markup bar and the popup are drawn only once the window has grown to hold them;
        // above a bar over the region they come first, in reverse order.
        std::vector<ui::Element> overlays;
        if (state->placed_markup_bar)
            overlays.push_back(render_markup_bar(state->markup_bar_input(), [weak = state_](std::string id) {
                                                     if (auto self = weak.lock()) self->act(id);
                                                 }));
        if (const auto& open = state->placed_popup) overlays.push_back(popup_view(*state, *open, window));
        // The list holds the markup bar, then the popup. Below the region the order from the top
        // is bar, markup bar, popup; above it the column is reversed and pushed to the bottom, so
        // the bar stays where it was.
        if (state->opens_above(state->bar_bounds)) {
            column = std::move(column).justify(ui::Justify::end);
            for (auto it = overlays.rbegin(); it != overlays.rend(); ++it) column = std::move(column).child(std::move(*it));
            column = std::move(column).child(std::move(bar));
        } else {
            column = std::move(column).child(std::move(bar)).children_from(std::move(overlays));
        }
        return ui::Element(std::move(root)
                               .track_focus(state->focus)
                               .on(ui::EventType::key_down,
                                   [weak = state_](const ui::InputEvent& event, ui::EventContext& cx) {
                                       auto self = weak.lock();
                                       const auto* key = std::get_if<ui::KeyDownEvent>(&event);
                                       // An unhandled key is passed on, so a focused quality input
                                       // or another handler can still receive it.
                                       if (self && key && self->key(*key)) cx.stop_propagation();
                                   })
                               .child(std::move(column)));
    }

private:
    ui::Element popup_view(const WindowState& s, RecordingPopup open, ui::Window& window) const {
        const RecordingControl& c = *s.control;
        PopupViewInput in;
        in.popup = open;
        in.phase = window_phase(c.mode());
        in.experiments = c.experimental_media();
        // This and the other pointers below refer to fields of the control and are good for this
        // render call only. The same holds for the references captured by `quality_input`.
        in.options = &c.options();
        in.quality_candidate = c.quality_candidate();
        in.encoder_policy = c.encoder_policy();
        in.quality = &c.quality_editor();
        in.region = c.region();
        // Turns physical pixels into logical ones: a bar of 1440 at scale 1.5 is 960 wide. The
        // lower limit keeps the division away from zero.
        in.bar_width = static_cast<float>(s.bar_bounds.width) / std::max(window.scale_factor(), 0.01f);
        const auto anchor_id = recording_popup_frame(open, in.experiments, in.phase).anchor;
        // A chip the pointer has not touched has no entry, for example when the popup was opened
        // through `click_recording_control`. The anchor then keeps its default.
        if (const auto found = s.anchors.find(anchor_id); found != s.anchors.end()) in.anchor = found->second;
        in.composing = s.quality_composing();
        in.mix_editable = c.mix_editable();
        in.markup_style = s.markup_style();
        in.devices = &c.device_lists();
        in.input_check = &c.input_check();
        in.check_snapshot = c.input_check().snapshot();
        in.check_idle = c.input_check_idle();
        if (const auto& report = c.encoding_report()) in.encoding_report = &*report;
        in.quality_input = [&s, &window](QualityRow row) {
            const auto i = static_cast<std::size_t>(row);
            return s.quality_fields[i]->render(window, "rec-quality-input-" + std::to_string(i), theme::palette_for(false),
                                               toolbar::TextFieldBox::Compact);
        };
        return render_recording_popup(in, [weak = state_](std::string id) {
            if (auto self = weak.lock()) self->act(id);
        });
    }

    std::vector<ui::Element> recording_controls(const WindowState& s, WindowPhase phase) const {
        const RecordingControl& c = *s.control;
        const auto& o = c.options();
        const bool ready = phase == WindowPhase::ready;
        const bool recording = phase == WindowPhase::recording;
        const bool paused = std::holds_alternative<Paused>(c.mode());
        // False while a take is being finished; record, pause and the markup chips are dimmed
        // during that time.
        const bool live = !std::holds_alternative<Stopping>(c.mode());
        std::vector<ui::Element> out;
        out.push_back(ui::div()
                          .id_as(ui::ElementId("rec-timer"))
                          .min_w(ui::Length::px(56))
                          .padding({0, 8, 0, 8})
                          .font_size(13)
                          .child(ui::text(c.timer_text(s.now())).no_wrap()));
        // The word in front is used only for a real delay. With 0 the label of the choice stands
        // alone.
        out.push_back(chip(state_, "rec-delay", (o.delay > 0 ? pick("延迟 ", "Delay ") : std::string()) + delay_choice_label(o.delay), ready));
        out.push_back(chip(state_, "rec-fps", fmt::format("{}FPS", o.fps), ready));
        out.push_back(chip(state_, "rec-preset", std::string(preset_label(o.preset)), ready));
        // Muted-looking when the take will have no sound.
        const bool sound = o.preset != Preset::gif && (o.system_audio || o.microphone);
        out.push_back(chip(state_, "rec-audio", sound ? pick("声音", "Sound") : pick("无声", "No sound"), ready, sound));
        out.push_back(chip(state_, "rec-input", pick("按键", "Keys"), ready, o.show_keys || o.show_mouse));
        const std::string record_label = phase == WindowPhase::countdown ? pick("取消倒计时 · F9", "Cancel countdown · F9")
                                         : recording                     ? pick("■ 停止 · F9", "■ Stop · F9")
                                                                         : pick("● 开始录制 · F9", "● Record · F9");
        // The same chip starts a take, cancels the countdown and stops the recording, which is why
        // it stays lit in each of those phases.
        out.push_back(chip(state_, "rec-record", record_label, live));
        out.push_back(chip(state_, "rec-pause", paused ? pick("继续 · F10", "Resume · F10") : pick("暂停 · F10", "Pause · F10"),
                           recording && live, paused));
        out.push_back(chip(state_, "rec-draw", s.drawing ? pick("收起标注 · Esc", "Close markup · Esc") : pick("标注", "Markup"),
                           recording && live, s.drawing));
        out.push_back(chip(state_, "rec-eye", s.markup->hidden() ? pick("显示标注", "Show markup") : pick("隐藏标注", "Hide markup"),
                           recording && live, s.markup->hidden()));
        // Takes up the free width and so pushes the close button to the right end.
        out.push_back(ui::div().grow(1));
        out.push_back(chip(state_, "rec-close", pick("关闭", "Close"), true));
        return out;
    }

    std::vector<ui::Element> finished_controls(const WindowState& s) const {
        std::vector<ui::Element> out;
        // One snapshot serves the time, the play button, the note and the seek bar, so they show
        // the same moment of playback.
        const auto snapshot = s.player ? std::optional(s.player->snapshot()) : std::nullopt;
        out.push_back(ui::div()
                          .id_as(ui::ElementId("preview-time"))
                          .padding({0, 8, 0, 8})
                          .font_size(12)
                          .child(ui::text(snapshot ? clock_of(snapshot->position) + " / " + clock_of(snapshot->duration)
                                          : s.preview_failed ? pick("预览不可用", "Preview unavailable")
                                                             : pick("正在打开预览…", "Opening preview…"))
                                     .no_wrap()));
        if (s.preview_failed)
            out.push_back(chip(state_, "preview-retry", pick("重试预览", "Retry preview"), s.preview_retry_allowed()));
        if (snapshot && snapshot->audio_note)
            out.push_back(ui::div()
                              .id_as(ui::ElementId("preview-audio-note"))
                              .padding({0, 8, 0, 8})
                              .font_size(11)
                              .child(ui::text(std::string(settings::pick_ui_text_pair(*snapshot->audio_note))).no_wrap()));
        out.push_back(chip(state_, "preview-play",
                           snapshot && snapshot->playing ? pick("暂停", "Pause") : pick("播放", "Play"),
                           snapshot.has_value()));
        // The seek bar: a click seeks to its fraction of the take.
        const float fraction = snapshot && snapshot->duration.count() > 0
                                   ? static_cast<float>(static_cast<double>(snapshot->position.count()) /
                                                        static_cast<double>(snapshot->duration.count()))
                                   : 0.0f;
        // The filled part is the played fraction of 140: 30 s of 120 s is 0.25, so 35. A take
        // without a length counts as 0, which avoids dividing by zero, and the clamp keeps the
        // fill within the bar.
        out.push_back(ui::div()
                          .id_as(ui::ElementId("preview-seek"))
                          .w(ui::Length::px(140))
                          .h(ui::Length::px(6))
                          .rounded(ui::Corners::all(3))
                          .bg(ui::rgb(0x3A4350))
                          .child(ui::div()
                                     .w(ui::Length::px(140 * std::clamp(fraction, 0.0f, 1.0f)))
                                     .h(ui::Length::full())
                                     .rounded(ui::Corners::all(3))
                                     .bg(ui::rgb(0x1E90FF)))
                          .on(ui::EventType::mouse_down, [weak = state_](const ui::InputEvent& event, ui::EventContext& cx) {
                              auto self = weak.lock();
                              const auto* down = std::get_if<ui::MouseDownEvent>(&event);
                              // The width is tested because the next line divides by it.
                              if (!self || !down || !self->player || cx.bounds().size.width <= 0) return;
                              // A click at x 270 on a bar that starts at 200 and is 140 wide gives
                              // 70 / 140 = 0.5, the middle of the take.
                              self->player->seek_fraction((down->position.x - cx.bounds().left()) / cx.bounds().size.width);
                              cx.stop_propagation();
                          }));
        // The keys are in each control's tip, which keeps the bar within its width.
        out.push_back(chip(state_, "preview-copy", pick("复制", "Copy"), !s.gif));
        out.push_back(chip(state_, "preview-save", pick("另存为", "Save as"), !s.gif));
        // Stays lit during a conversion, because pressing it again is how the conversion is
        // cancelled.
        out.push_back(chip(state_, "preview-gif", s.gif ? pick("取消", "Cancel") : std::string("GIF"), true, s.gif != nullptr));
        out.push_back(chip(state_, "preview-history", pick("历史", "History"), true));
        out.push_back(chip(state_, "preview-rerecord", pick("重新录制", "Record again"), !s.gif));
        // The take's format, quality and size; with experiments it opens what its encoder did.
        if (const auto* finished = std::get_if<Finished>(&s.control->mode())) {
            const bool experiments = s.control->experimental_media();
            std::string info = s.gif ? pick(fmt::format("GIF 转换 {}%", static_cast<int>(s.gif->progress.load() * 100)),
                                            fmt::format("GIF conversion {}%", static_cast<int>(s.gif->progress.load() * 100)))
                                     : take_info_text(finished->take.output, finished->take.output_bytes, s.control->options().preset);
            // The arrow appears only with experiments on, the same condition under which `act`
            // opens the encoding popup for this chip.
            if (experiments) info += " ▾";
            out.push_back(chip(state_, "preview-info", std::move(info), experiments,
                               s.control->popup() == RecordingPopup::encoding_info));
        }
        out.push_back(ui::div().grow(1));
        out.push_back(chip(state_, "rec-close", pick("完成", "Done"), true));
        return out;
    }

    std::weak_ptr<WindowState> state_;
};

ui::Element CountdownView::render(ui::Window&) {
    auto state = state_.lock();
    // Shows 1 when the state or its control is already gone, so a last drawing during closing
    // still has a number.
    const std::uint32_t n = state && state->control ? state->control->countdown_number(ControlClock::now()) : 1;
    return ui::div()
        .w(ui::Length::full())
        .h(ui::Length::full())
        .bg(ui::rgba(0x000000D9))
        .flex_col()
        .items(ui::Align::center)
        .justify(ui::Justify::center)
        .child(ui::div().font_size(48).font_weight(ui::FontWeight::semibold).text_color(ui::rgb(0xFFFFFF)).child(ui::text(std::to_string(n))))
        .child(ui::div().font_size(13).text_color(ui::rgba(0xFFFFFFE6)).child(ui::text(pick("即将开始录屏", "Recording starts soon"))));
}

ui::Element PreviewView::render(ui::Window& window) {
    auto root = ui::div().w(ui::Length::full()).h(ui::Length::full()).bg(ui::rgb(0x000000));
    auto state = state_.lock();
    if (!state || !state->player) return root;
    auto frame = state->player->frame();
    // Until the player has a frame with a width, the preview stays black instead of creating an
    // image from nothing.
    if (!frame || frame->width == 0) return root;
    // Pixel for pixel over the region: the take lacks only the column and row the encoder trimmed.
    // A take recorded smaller (a resize request) is stretched back over that same extent.
    const float scale = std::max(window.scale_factor(), 0.01f);
    // The frame counts in physical pixels and the layout in logical ones. A frame 1280 wide at
    // scale 1.25 is laid out as 1024 and so covers 1280 pixels of the region again.
    float width = static_cast<float>(frame->width), height = static_cast<float>(frame->height);
    if (state->control) {
        const auto& region = state->control->region();
        const auto source = recording_encode_size(region.width, region.height);
        // One smaller side is enough: both sides are then set to the encode size of the region, so
        // the preview covers the area that was recorded.
        if (frame->width < source.width || frame->height < source.height)
            width = static_cast<float>(source.width), height = static_cast<float>(source.height);
    }
    return std::move(root).child(ui::img(ui::RenderImage::create({frame}), 1)
                                     .w(ui::Length::px(width / scale))
                                     .h(ui::Length::px(height / scale)));
}

// Gives null when no root view can be reached for the handle, and also when the view's state has
// already been released. Callers report both as a closed window.
std::shared_ptr<WindowState> state_of(ui::App& app, ui::WindowHandle handle) {
    auto found = app.update_root<ControlView>(handle, [](ControlView& view, ui::Window&) { return view.state(); });
    return found ? *found : nullptr;
}

}  // namespace

// Checks the region, builds the state and its control, opens the bar's window and starts the
// timer. Until the timer exists the local pointer is the only lasting owner of the state, so an
// early return on an error also releases it.
core::Result<ui::WindowHandle> open_recording_window(ui::App& app, RecordingWindowStart start) {
    BRIVANTA_TRY(const auto pixels, recording::check_recording_region(start.region.width, start.region.height));
    (void)pixels;
    auto state = std::make_shared<WindowState>();
    state->app = &app;
    // The first `update` reads these fields without a null test, so they have to exist before it.
    state->make_quality_fields();
    state->copy_file = std::move(start.copy_file);
    state->capture_state = start.capture_state;
    // Uses the caller's frames if given and the live screen otherwise. Either source is joined
    // with the state's markup, so marks published while drawing reach the recording.
    auto frames = frames_with_markup(start.frames ? std::move(start.frames) : recording::live_region_frames(), state->markup);
    state->control.emplace(RecordingControlSetup{
        start.region, start.data_dir,
        [frames = std::move(frames)](recording::RecordingRequest request) {
            // The frames are passed on without being moved, so the same source is there for the
            // next session after "Record again".
            return recording::create_recording_session(std::move(request), frames);
        },
        {},
        start.experimental_media});
    core::DesktopRect desktop{0, 0, 1920, 1080};
    if (auto root = platform::virtual_desktop_rect())
        desktop = {root->x, root->y, static_cast<std::uint32_t>(root->width), static_cast<std::uint32_t>(root->height)};
    ui::WindowOptions options;
    options.bounds = physical(control_window_rect(start.region, {kBarWidth, kBarHeight}, desktop,
                                                  kGap + static_cast<std::int32_t>(kFrameThickness)));
    options.kind = ui::WindowKind::tool;
    options.title = pick("Lumetra · 录屏", "Lumetra · Recording");
    options.frameless = true;
    options.topmost = true;
    // The view gets a weak pointer, because the timer below is the owner; otherwise the view would
    // hold the state that closes its window.
    BRIVANTA_TRY(state->window, app.open_window(options, [weak = std::weak_ptr<WindowState>(state)](ui::Window&) {
        return std::make_shared<ControlView>(weak);
    }));
    ui::Window* window = app.window(state->window);
    if (!window) return core::Error::internal("录屏工具栏窗口未能打开");
    window->focus(state->focus);
    state->exclude_from_capture(state->window);
    // Has to be set before `update`, since the popup room and the side on which bubbles open are
    // worked out from it.
    state->bar_bounds = options.bounds;
    state->place(state->window, options.bounds);
    state->show_size_hint(window->scale_factor());
    // Run once directly, so the border and the bar are brought up to date without waiting for the
    // first timer turn.
    state->update();
    // The window owns the state: the tick keeps it alive until the window closes.
    state->tick = ui::timer_repeat(15, [state] {
        // The window can also be closed without `act`. The timer then notices and clears the
        // border, strips and bubbles, which are windows of their own.
        if (!state->app->window(state->window)) {
            state->close_all();
            return;
        }
        state->update();
    });
    return state->window;
}

// Copies the present state into one value and changes nothing, so it does not advance the control.
// It gives none once the window or its control is gone.
std::optional<RecordingWindowProbe> recording_window_probe(ui::App& app, ui::WindowHandle window) {
    auto s = state_of(app, window);
    if (!s || !s->control) return std::nullopt;
    const RecordingControl& c = *s->control;
    RecordingWindowProbe probe;
    probe.phase = window_phase(c.mode());
    probe.paused = std::holds_alternative<Paused>(c.mode());
    probe.stopping = std::holds_alternative<Stopping>(c.mode());
    probe.timer = c.timer_text(s->now());
    // Reports the English text, so the value does not depend on the interface language.
    if (const auto line = c.status(s->now())) probe.status = line->text.en;
    probe.frames = c.frames_captured();
    probe.take = c.take_file();
    if (s->tooltip && s->tooltip->visible) {
        probe.tooltip = s->tooltip->shown->text;
        probe.tooltip_bounds = platform::PhysicalRect{s->tooltip->x, s->tooltip->y, s->tooltip->width, s->tooltip->height};
    }
    if (s->notice && s->notice->visible)
        probe.notice_bounds = platform::PhysicalRect{s->notice->x, s->notice->y, s->notice->width, s->notice->height};
    // Given even while the notice is hidden, unlike its bounds, because the bubble's window is
    // kept for later use.
    if (s->notice) probe.notice_window = s->notice->window;
    if (s->size_hint) probe.size_hint = platform::PhysicalRect{s->size_hint->x, s->size_hint->y, s->size_hint->width, s->size_hint->height};
    if (s->countdown_window) {
        probe.countdown = c.countdown_number(s->now());
        if (ui::Window* cw = app.window(*s->countdown_window)) probe.countdown_bounds = cw->physical_bounds();
    }
    if (s->player) probe.preview = s->player->snapshot();
    if (s->preview_window)
        if (ui::Window* pw = app.window(*s->preview_window)) probe.preview_bounds = pw->physical_bounds();
    if (ui::Window* w = app.window(window)) probe.bounds = w->physical_bounds();
    probe.drawing = s->drawing;
    probe.border_shown = s->border_colour.has_value();
    probe.markup_count = s->markup_editor.count();
    probe.gif_running = s->gif != nullptr;
    probe.gif = s->gif_done;
    probe.popup = c.popup();
    probe.options = c.options();
    probe.quality_candidate = c.quality_candidate();
    probe.output_devices = device_list(c.device_lists(), DeviceDirection::system_output);
    probe.input_devices = device_list(c.device_lists(), DeviceDirection::microphone);
    probe.input_check = c.input_check().snapshot();
    probe.input_check_stopping = c.input_check().stopping();
    return probe;
}

core::Result<void> click_recording_control(ui::App& app, ui::WindowHandle window, std::string_view id) {
    auto s = state_of(app, window);
    if (!s) return core::Error::not_found({"录屏窗口已关闭", "The recording window is closed"});
    // Goes the same way as a click on the chip, with the same conditions in `act`. Success
    // therefore means that the id was delivered and not that it had an effect.
    s->act(id);
    return core::ok();
}

core::Result<void> hover_recording_control(ui::App& app, ui::WindowHandle window, std::optional<std::string_view> id) {
    auto s = state_of(app, window);
    if (!s || !s->control) return core::Error::not_found({"录屏窗口已关闭", "The recording window is closed"});
    // Empty bounds place the tip at the left end of the bar, as their centre is 0. They stay in
    // use until a real pointer move supplies others.
    if (id)
        s->hover(std::string(*id), ui::Bounds{});
    else
        s->hover_id.reset();
    // Applied at once, so the tip can be read right after this call instead of after the next
    // timer turn.
    s->update();
    return core::ok();
}

core::Result<void> show_recording_notice(ui::App& app, ui::WindowHandle window, core::BilingualText text) {
    auto s = state_of(app, window);
    if (!s || !s->control) return core::Error::not_found({"录屏窗口已关闭", "The recording window is closed"});
    // Only hands the text to the control; the bubble itself appears with the next `update`.
    s->status(std::move(text), StatusKind::notice);
    return core::ok();
}

core::Result<void> seek_recording_preview(ui::App& app, ui::WindowHandle window, float fraction) {
    auto s = state_of(app, window);
    // A player exists only while a finished take is being previewed, so its absence is reported as
    // an error and not ignored.
    if (!s || !s->player) return core::Error::not_found({"没有录屏预览", "There is no recording preview"});
    s->player->seek_fraction(fraction);
    return core::ok();
}

}  // namespace brivanta::recording_window
