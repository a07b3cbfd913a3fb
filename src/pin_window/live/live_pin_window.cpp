/*
 * Shows a mirror of another window as a pin and carries it from opening to its end. open_live_pin
 * checks source and selection, registers a record, then builds a LivePin and a hidden window whose
 * LiveView owns it. The views send input as events to the controller, which acts back on the
 * window through LivePin as its host. A timer and the source's change notices drive refreshes.
 * When an event ends the pin, refreshing stops, a background job stores the last frame, and the
 * pin is replaced by a static one or closed.
 */
#include "pin_window/live/live_pin_window.hpp"

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <iostream>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QSocketNotifier>

#include "grab/remote_display.hpp"
#include "pin/workspace/asset_names.hpp"
#include "pin/workspace/ids.hpp"
#include "pin/workspace/pin_control_wire.hpp"
#include "pin/workspace/pin_records.hpp"
#include "pin/workspace/workspace_queries.hpp"
#include "pin/workspace/workspace_store.hpp"
#include "pin_window/live/live_pin_controller.hpp"
#include "pin_window/live/live_pin_record.hpp"
#include "pin_window/pin_bounds.hpp"
#include "pin_window/pin_process_end.hpp"
#include "pin_window/pin_restore.hpp"
#include "pin_window/pin_sizing.hpp"
#include "pin_window/pin_startup.hpp"
#include "pin_window/pin_view.hpp"
#include "pin_window/pin_window_attributes.hpp"
#include "platform/screen_grab.hpp"
#include "platform/window_attributes.hpp"
#include "platform/window_system.hpp"
#include "settings/ui_language.hpp"
#include "toolbar/theme.hpp"
#include "ui/executor.hpp"
#include "ui/render_image.hpp"

namespace brivanta::pin_window {
namespace {

constexpr int kRefreshMs = 200;

// Raised just before a LivePin is constructed and lowered in its destructor, so a pin that is
// still storing its last frame counts as open.
std::atomic<int> g_live_pins{0};

platform::PhysicalRect physical(const DesktopRect& r) {
    return {r.x, r.y, static_cast<std::int32_t>(r.width), static_cast<std::int32_t>(r.height)};
}

class LivePin;

// The live window's view and the menu's view draw what the pin holds.
class LiveView final : public ui::View {
public:
    explicit LiveView(std::shared_ptr<LivePin> pin) : pin_(std::move(pin)) {}
    ui::Element render(ui::Window& window) override;

private:
    // The lasting strong reference to the pin: the timer, the notifier, the menu and the finishing
    // job hold weak ones, so closing the live window is what ends the pin's life.
    std::shared_ptr<LivePin> pin_;
};

class LiveMenuView final : public ui::View {
public:
    explicit LiveMenuView(std::weak_ptr<LivePin> pin) : pin_(std::move(pin)) {}
    ui::Element render(ui::Window& window) override;

private:
    // Weak, so that a menu still on screen does not keep a pin alive whose own window has gone;
    // render and the handlers lock it each time.
    std::weak_ptr<LivePin> pin_;
};

// Joins the controller, the stored record and the two windows of one live pin. The controller
// decides what an event means and calls back through the LivePinWindowHost methods; this class
// looks its windows up by handle on each call, since they may have closed in between. It must be
// held by a shared_ptr before start, because the callbacks are built from weak_from_this.
class LivePin final : public LivePinWindowHost, public std::enable_shared_from_this<LivePin> {
public:
    // `frozen` must not be null: its pixels are copied here for display. The copy reads the member
    // rather than the moved-from parameter, which works because frozen_ is declared, and so
    // initialised, before frozen_shown_.
    LivePin(ui::App& app, LivePinRequest request, DesktopRect content, std::shared_ptr<const image::BgraImage> frozen,
            std::unique_ptr<WorkspaceLivePinRecord> record)
        : app_(app),
          source_(request.source),
          content_(content),
          keep_closed_(request.keep_closed),
          frozen_(std::move(frozen)),
          frozen_shown_(ui::RenderImage::create({std::make_shared<image::BgraImage>(*frozen_)})),
          record_(std::move(record)) {}

    // The menu is gone by now (closed when the pin ended, or with the application).
    ~LivePin() override {
        // Reached after end(), which has released the lease already, and also when the window goes
        // away without a finish, where this is the place that gives the lease back.
        if (record_) record_->release();
        g_live_pins.fetch_sub(1);
    }

    // Call once, after the window exists and before it is first drawn: LiveView::render goes
    // through controller(), which dereferences the pointer set here. The controller is given
    // references to this pin and its record, so both have to outlive it.
    void start(const DesktopRect& display_rect, float zoom, ui::WindowHandle window) {
        window_ = window;
        controller_ = std::make_unique<LivePinController>(source_, content_, display_rect, zoom,
                                                          x11_live_window_system(), *this, *record_);
        start_refresh();
    }

    // ---- what the views show and send
    const LivePinController& controller() const { return *controller_; }
    // The picture to draw now. The frozen image stands in while the source is not visible or no
    // frame has been read yet. Otherwise the controller's pixels are copied into a render image
    // once after each repaint() and the same image is returned for further draws, so redrawing an
    // unchanged picture costs no copy.
    ui::RenderImage picture() {
        if (controller_->status() != LiveSourceStatus::visible || controller_->picture().pixels.empty()) {
            return frozen_shown_;
        }
        if (picture_stale_) {
            shown_ = ui::RenderImage::create({std::make_shared<image::BgraImage>(controller_->picture())});
            picture_stale_ = false;
        }
        return shown_;
    }
    bool click_through_now() const { return click_through_; }
    ui::App& app() { return app_; }

    // The way in for input from both views. An error from the controller is logged and the pin
    // lives on; an outcome other than keep starts the finish. Once that has begun events are
    // dropped, so a second click on close cannot start a second job.
    void send(const LivePinEvent& event) {
        if (finishing_) return;
        core::Result<LivePinOutcome> outcome = controller_->handle(event);
        if (!outcome) {
            std::cerr << "窗口贴图操作失败：" << outcome.error().message().zh << '\n';
            return;
        }
        if (*outcome != LivePinOutcome::keep) finish(*outcome);
    }

    // ---- LivePinWindowHost
    core::Result<void> place(const DesktopRect& window_rect) override {
        ui::Window* window = app_.window(window_);
        if (!window) return core::Error::unavailable({"窗口贴图窗口已关闭", "The live pin window is closed"});
        window->set_physical_bounds(physical(window_rect));
        return core::ok();
    }
    void repaint() override {
        // The controller repaints after each new picture: the image shown is made anew.
        picture_stale_ = true;
        if (ui::Window* window = app_.window(window_)) window->refresh();
        if (ui::Window* menu = app_.window(menu_)) menu->refresh();
    }
    std::optional<core::Point<std::int32_t>> pointer() override {
        auto at = platform::cursor_position();
        if (!at) return std::nullopt;
        return core::Point<std::int32_t>{at->x, at->y};
    }
    DesktopRect work_area_at(core::Point<std::int32_t> point) override {
        // The qualified name is needed because this method hides the free function of the same
        // name. Raising the sides to at least 1 keeps the casts from wrapping: a width of -1 would
        // otherwise become 4294967295.
        const platform::PhysicalRect work = pin_window::work_area_at(point.x, point.y);
        return {work.x, work.y, static_cast<std::uint32_t>(std::max(work.width, 1)),
                static_cast<std::uint32_t>(std::max(work.height, 1))};
    }
    // The UI framework grabs the pointer while a button is held over its window.
    void grab_pointer(bool) override {}
    core::Result<void> open_menu(const DesktopRect& rect) override {
        // At most one menu exists per pin: menu_ holds a single handle, and opening over it would
        // leave the earlier window with nothing to close it.
        close_menu();
        ui::WindowOptions options;
        options.bounds = physical(rect);
        options.kind = ui::WindowKind::popup;
        options.title = std::string(settings::pick_ui_text("窗口贴图操作", "Live pin actions"));
        options.taskbar = false;
        options.frameless = true;
        options.topmost = true;
        options.focus = true;
        std::weak_ptr<LivePin> weak = weak_from_this();
        BRIVANTA_TRY(menu_, app_.open_window(options, [weak](ui::Window&) {
                         return std::make_shared<LiveMenuView>(weak);
                     }));
        ui::Window* menu = app_.window(menu_);
        if (!menu) return core::ok();
        if (ui::Window* window = app_.window(window_)) {
            (void)platform::set_window_owner(menu->native_window(), window->native_window());
        }
        // The menu closes when it loses the focus (after it had it), as a menu does.
        menu_activation_ = menu->observe_activation([weak](bool active, ui::Window&) {
            if (active) return;
            // Handling the dismissal may close the menu and drop this very subscription, so it is
            // put off to a task instead of running inside the callback. By then the pin may be
            // gone or the menu closed in another way, hence both checks.
            ui::spawn([weak] {
                auto pin = weak.lock();
                if (!pin || !pin->menu_open()) return;
                LivePinEvent event;
                event.kind = LivePinEvent::Kind::menu_dismiss;
                pin->send(event);
            }).detach();
        });
        return core::ok();
    }
    void close_menu() override {
        // The subscription goes before the window: closing takes the focus away, and a callback
        // still in place would answer that with a dismissal of a menu already being closed.
        // Calling this with no menu open does nothing harmful, which open_menu and finish rely on.
        menu_activation_ = {};
        if (app_.window(menu_)) (void)app_.close_window(menu_);
        menu_ = {};
    }
    bool menu_open() const override { return app_.window(menu_) != nullptr; }
    bool click_through() const override { return click_through_; }
    core::Result<void> set_click_through(bool on) override {
        ui::Window* window = app_.window(window_);
        if (!window) return core::Error::unavailable({"窗口贴图窗口已关闭", "The live pin window is closed"});
        BRIVANTA_TRY_VOID(set_pin_window_click_through(window->native_window(), on));
        // Recorded only once the platform accepted the change, so the flag keeps telling what the
        // window really does; reload_record copies it into the stored record and the menu picks
        // its label by it.
        click_through_ = on;
        return core::ok();
    }
    void set_opacity(std::uint8_t opacity) override {
        if (ui::Window* window = app_.window(window_)) (void)set_pin_window_opacity(window->native_window(), opacity);
    }
    void bring_source_forward(bool restore) override { (void)platform::activate_window(source_.window, restore); }

private:
    // The first refresh at once, then every 200 ms, and whenever the source reports a change.
    void start_refresh() {
        // The timer holds the pin weakly, otherwise the pin would own a task that owns the pin and
        // neither would go. This is also called to resume after a failed conversion, since finish
        // cancels the timer.
        refresh_ = ui::timer_repeat(kRefreshMs, [weak = weak_from_this()] {
            if (auto pin = weak.lock()) pin->refresh();
        });
        refresh();
    }

    void refresh() {
        // The controller goes first because its refresh may change the reader, and watch_changes
        // afterwards has to see the descriptor of the reader now in use.
        controller_->refresh();
        reload_record();
        watch_changes();
    }

    // The source's change notices (XDamage on the mirror's connection) wake a refresh at once, so
    // the picture follows without waiting for the period; the period still follows the source's
    // place and state. The watch follows the reader the controller holds now.
    void watch_changes() {
        // While finishing, the descriptor counts as -1, so no new watch is set up. The same value
        // also stands for a reader without a descriptor, in which case only the timer finds
        // changes.
        const int descriptor = finishing_ ? -1 : controller_->change_descriptor();
        if (descriptor == watched_descriptor_) return;
        stop_watching_changes();
        watched_descriptor_ = descriptor;
        if (descriptor < 0) return;
        change_notifier_ = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read);
        QObject::connect(change_notifier_.get(), &QSocketNotifier::activated, [weak = weak_from_this()] {
            if (auto pin = weak.lock(); pin && !pin->finishing_) pin->refresh();
        });
    }

    // The notifier may be the one whose signal runs now: it goes once control is back in the loop.
    void stop_watching_changes() {
        watched_descriptor_ = -1;
        if (!change_notifier_) return;
        // Disabled at once so it sends nothing more in the meantime, then released from the
        // unique_ptr, because deleteLater makes the Qt event loop the one that deletes it.
        change_notifier_->setEnabled(false);
        change_notifier_.release()->deleteLater();
    }

    // Another process changed the workspace (it set a new refresh mark): the pin follows its
    // record's hidden flag, group and lock, and the record takes the window's click-through state.
    void reload_record() {
        // After the lease has been released the record may belong to a static pin, so it is
        // neither read nor written from here any more.
        ui::Window* window = app_.window(window_);
        if (!window || !record_->leased()) return;
        auto& windows = platform::window_system();
        const std::uint64_t mark = windows.get_window_property(window->native_window(), pin::kPinRefreshProperty)
                                       .value_or(0);
        // The workspace is loaded only for a mark not handled before, which keeps the 200 ms tick
        // cheap. Zero means the property is missing or could not be read.
        if (mark == 0 || mark == last_refresh_mark_) return;
        last_refresh_mark_ = mark;
        auto workspace = pin::open_and_load_pin_workspace(record_->root());
        if (!workspace) return;
        const pin::PinRecord* record = pin::find_pin_record(*workspace, record_->record_id());
        if (!record) return;
        // A pin is out of sight either by its own flag or because another group is current: a
        // record of group A is hidden while group B is shown, even with its flag off. The timer
        // runs on while the window is hidden, so a later mark can bring it back.
        const bool hidden = record->hidden || record->group_id != workspace->current_group;
        controller_->set_locked(record->state.locked);
        // Here the flow is reversed: lock and visibility come from the record, but click-through
        // is taken from the window and written to the record, with the lock just read passed along
        // unchanged.
        if (record->click_through != click_through_) {
            if (auto saved = record_->save_interactive(record->state.locked, click_through_); !saved) {
                // Tried again at the next tick.
                last_refresh_mark_ = 0;
                std::cerr << "窗口贴图交互状态保存失败：" << saved.error().message().zh << '\n';
            }
        }
        if (hidden && window->is_visible()) window->hide();
        if (!hidden && !window->is_visible()) window->show(false);
    }

    // Made static or closed: the final frame goes into the record on the background pool, then
    // the pin ends (a failed conversion to a static pin keeps it live, showing "unavailable").
    void finish(LivePinOutcome outcome) {
        // Set before anything else, so events caused by closing the menu or by late notices no
        // longer reach the controller. From here zoom, opacity and place stand still, and the
        // values copied below are the ones the user last saw.
        finishing_ = true;
        close_menu();
        refresh_.cancel();
        stop_watching_changes();
        // A pin kept when the program exits stays active in its record.
        preserve_ = false;
        if (ui::Window* window = app_.window(window_)) {
            const std::uint64_t mark = platform::window_system()
                                           .get_window_property(window->native_window(), pin::kPinExitPreserveProperty)
                                           .value_or(0);
            // Only a mark other than zero and all ones keeps the pin: 5 preserves it, while a
            // missing property reads as 0 and does not.
            preserve_ = mark != 0 && mark != ~std::uint64_t{0};
        }
        // The record is closed only for a close without that mark. Closing with mark 5 stores the
        // frame but leaves the record active, and making the pin static leaves it active in either
        // case.
        const LivePinFinish finish{controller_->zoom(), controller_->opacity(), controller_->locked(),
                                   controller_->display_rect(), outcome == LivePinOutcome::close && !preserve_};
        // The job runs on another thread and may outlast the pin, so everything it needs is copied
        // into locals. Naming a member inside the [=] lambda would capture `this` instead and tie
        // the job to an object that may be gone.
        auto frozen = frozen_;
        const LivePinSource source = source_;
        const DesktopRect content = content_;
        const std::filesystem::path root = record_->root();
        const std::string id = record_->record_id();
        std::weak_ptr<LivePin> weak = weak_from_this();
        finish_job_ = app_.background().spawn<core::Result<LiveFrameResult>>(
            [=] { return finish_live_pin_snapshot(x11_live_window_system(), source, content, frozen, root, id, finish,
                                                  std::cerr); },
            [weak, outcome](core::Result<LiveFrameResult> frame) {
                // If the pin has gone in the meantime its follow-up is skipped; what the job
                // stored in the record does not depend on it.
                if (auto pin = weak.lock()) pin->finished(outcome, frame);
            });
    }

    // Second half of finish, run with the job's result. A failed snapshot on the way to a static
    // pin returns to live operation; the other paths go on to end(), which releases the lease and
    // closes the window.
    void finished(LivePinOutcome outcome, const core::Result<LiveFrameResult>& frame) {
        if (!frame) {
            std::cerr << "窗口贴图静态快照保存失败：" << frame.error().message().zh << '\n';
            if (outcome == LivePinOutcome::make_static) {
                // Undoes what finish stopped: events are accepted again, and start_refresh sets up
                // the timer and, through its first refresh, the watch on the source. The flag has
                // to be cleared before that, or watch_changes would treat the descriptor as -1.
                finishing_ = false;
                controller_->mark_unavailable();
                start_refresh();
                return;
            }
        } else if (outcome == LivePinOutcome::make_static) {
            ui::App& app = app_;
            const std::string id = record_->record_id();
            // Runs only after the last frame is in the record, since the static pin is built from
            // it. Whether or not the opening succeeds, control reaches end(): a failure here is
            // logged and does not bring the live pin back, unlike a failed snapshot.
            auto handed = replace_live_pin_with_static_pin(
                *record_,
                [this] {
                    if (ui::Window* window = app_.window(window_)) window->hide();
                },
                [&app](std::string_view record_id) { return restore_workspace_pin(app, record_id); });
            if (!handed) {
                std::cerr << "转静态贴图失败：" << handed.error().message().zh << '\n';
            } else if (!frame->live) {
                tell_frozen(app, id);
            }
        } else if (!preserve_ && !keep_closed_ && record_->leased()) {
            if (auto deleted = pin::delete_pin_record(record_->root(), record_->record_id(), pin::DeleteBy::own_window);
                !deleted) {
                std::cerr << "窗口贴图操作失败：" << deleted.error().message().zh << '\n';
            }
        }
        end();
    }

    // The static pin made from the frozen fallback says so.
    static void tell_frozen(ui::App& app, const std::string& id) {
        // Restoring a stored pin returns no window handle, so the new pin is found among the
        // application's windows by the record id its lease carries.
        for (const ui::WindowHandle handle : app.windows()) {
            (void)app.update_root<PinView>(handle, [&id](PinView& view, ui::Window&) {
                if (const PinRecordLink* record = view.link().record(); record && record->lease->record_id == id) {
                    view.show_status({"已使用冻结画面，可能不是最新内容", "Frozen image; content may be outdated"});
                }
            });
        }
    }

    void end() {
        // The lease ends here rather than with the object, because the window is closed in a later
        // task and the destructor runs only when the view lets go.
        record_->release();
        // The task captures the application and a copy of the handle, nothing of this pin: closing
        // the window destroys the pin while the task is still running, and quit_after_pin_closed
        // is called after that.
        ui::App& app = app_;
        const ui::WindowHandle window = window_;
        // Closing the window drops its view and with it this pin; the process may end then.
        ui::spawn([&app, window] {
            if (app.window(window)) (void)app.close_window(window);
            quit_after_pin_closed(app);
        }).detach();
    }

    ui::App& app_;
    LivePinSource source_;
    DesktopRect content_;
    bool keep_closed_ = true;
    // Kept for the pin's whole life: it is shown while the source cannot be mirrored and shared
    // with the finishing job as the fallback for the last frame.
    std::shared_ptr<const image::BgraImage> frozen_;
    ui::RenderImage frozen_shown_;
    ui::RenderImage shown_;
    // Starts true so the first live picture is converted even if no repaint came before it.
    bool picture_stale_ = true;
    // Declared before the controller, which refers to it: members are destroyed in reverse order,
    // so the controller goes while the record still exists.
    std::unique_ptr<WorkspaceLivePinRecord> record_;
    std::unique_ptr<LivePinController> controller_;
    // Declared after the controller, whose reader owns the watched descriptor: it goes first.
    std::unique_ptr<QSocketNotifier> change_notifier_;
    // The descriptor change_notifier_ listens on, or -1 without one. The two are changed together,
    // so comparing this number is enough to tell whether the watch must be replaced.
    int watched_descriptor_ = -1;
    ui::WindowHandle window_;
    ui::WindowHandle menu_;
    ui::Subscription menu_activation_;
    ui::Task refresh_;
    ui::Task finish_job_;
    bool finishing_ = false;
    bool preserve_ = false;
    // The last workspace mark acted upon; 0 stands for none, which is why a mark of 0 is never
    // treated as news.
    std::uint64_t last_refresh_mark_ = 0;
    bool click_through_ = false;
};

// Views report positions in logical units while the controller works in physical pixels, so
// positions are scaled and rounded to the nearest pixel: x 33 at scale 1.25 is 41.25 and becomes
// 41.
LivePinEvent at(LivePinEvent::Kind kind, ui::Point position, float scale) {
    LivePinEvent event;
    event.kind = kind;
    event.x = static_cast<std::int32_t>(std::lround(position.x * scale));
    event.y = static_cast<std::int32_t>(std::lround(position.y * scale));
    return event;
}

ui::Element LiveView::render(ui::Window& window) {
    using Kind = LivePinEvent::Kind;
    const float scale = window.scale_factor();
    const auto& palette = theme::theme_palette(pin_->app());
    std::weak_ptr<LivePin> weak = pin_;
    // Wraps a translator from input to pin event. The translator answers nothing for input the pin
    // does not care about, and then nothing is sent. The lock holds the pin for the length of the
    // call, so handling an event cannot destroy it midway.
    auto send = [weak, scale](auto make) {
        return [weak, scale, make](const ui::InputEvent& input, ui::EventContext&) {
            auto pin = weak.lock();
            if (!pin) return;
            if (auto event = make(input, scale)) pin->send(*event);
        };
    };
    // The layout constants are physical pixels, so they are divided by the scale to draw at the
    // size the controller expects: 30 pixels at scale 1.5 are drawn 20 units high. The close sign
    // has no handler of its own; a press there arrives as an ordinary left_down with its position.
    const float header = static_cast<float>(kLivePinHeader) / scale;
    return ui::div()
        .w(ui::Length::full())
        .h(ui::Length::full())
        .flex_col()
        .bg(ui::rgb(palette.surface))
        .text_color(ui::rgb(palette.text_primary))
        .font_size(12)
        .on(ui::EventType::mouse_down, send([](const ui::InputEvent& input, float s) -> std::optional<LivePinEvent> {
                const auto* e = std::get_if<ui::MouseDownEvent>(&input);
                if (!e) return std::nullopt;
                // A right press is ignored; the right button counts on release, as right_up below.
                if (e->button == ui::MouseButton::left) return at(Kind::left_down, e->position, s);
                if (e->button == ui::MouseButton::middle) return at(Kind::middle_down, e->position, s);
                return std::nullopt;
            }))
        .on(ui::EventType::mouse_move, send([](const ui::InputEvent& input, float s) -> std::optional<LivePinEvent> {
                const auto* e = std::get_if<ui::MouseMoveEvent>(&input);
                return e ? std::optional(at(Kind::pointer_move, e->position, s)) : std::nullopt;
            }))
        .on(ui::EventType::mouse_up, send([](const ui::InputEvent& input, float s) -> std::optional<LivePinEvent> {
                const auto* e = std::get_if<ui::MouseUpEvent>(&input);
                if (!e) return std::nullopt;
                if (e->button == ui::MouseButton::left) return at(Kind::left_up, e->position, s);
                if (e->button == ui::MouseButton::right) return at(Kind::right_up, e->position, s);
                return std::nullopt;
            }))
        .on(ui::EventType::mouse_up_outside,
            send([](const ui::InputEvent& input, float s) -> std::optional<LivePinEvent> {
                const auto* e = std::get_if<ui::MouseUpEvent>(&input);
                // Releasing the left button outside the window would otherwise go unnoticed and a
                // drag would seem to continue, so it is reported as a lost capture instead of a
                // left_up.
                if (!e || e->button != ui::MouseButton::left) return std::nullopt;
                return at(Kind::capture_lost, e->position, s);
            }))
        .on(ui::EventType::scroll_wheel, send([](const ui::InputEvent& input, float) -> std::optional<LivePinEvent> {
                const auto* e = std::get_if<ui::ScrollWheelEvent>(&input);
                if (!e) return std::nullopt;
                // A pixel delta of 60 gives 0.5 notch, while a delta already counted in notches
                // passes unchanged. The sign is kept, so the direction survives.
                LivePinEvent event;
                event.kind = Kind::wheel;
                // Smooth-scrolling devices report pixels: 120 of them make one notch.
                event.notches = e->in_pixels ? e->delta.y / 120.0f : e->delta.y;
                event.control = e->modifiers.control;
                return event;
            }))
        .on(ui::EventType::key_down, send([](const ui::InputEvent& input, float) -> std::optional<LivePinEvent> {
                const auto* e = std::get_if<ui::KeyDownEvent>(&input);
                if (!e || e->key != "escape") return std::nullopt;
                LivePinEvent event;
                event.kind = Kind::escape;
                return event;
            }))
        .child(ui::div()
                   .w(ui::Length::full())
                   .h(ui::Length::px(header))
                   .flex_row()
                   .items(ui::Align::center)
                   .child(ui::div().grow(1).padding(ui::Edges::xy(8 / scale, 0)).child(
                       ui::text(pin_->controller().header_text())))
                   .child(ui::div()
                              .size(static_cast<float>(kLivePinCloseWidth) / scale, header)
                              .items(ui::Align::center)
                              .justify(ui::Justify::center)
                              .child(ui::text("×"))))
        .child(ui::img(pin_->picture(), 1).w(ui::Length::full()).grow(1));
}

ui::Element LiveMenuView::render(ui::Window& window) {
    auto pin = pin_.lock();
    auto menu = ui::div().w(ui::Length::full()).h(ui::Length::full()).flex_col();
    // With the pin gone there is no palette to draw with and nothing to act on, so the menu stays
    // an empty box.
    if (!pin) return menu;
    const float scale = window.scale_factor();
    const auto& palette = theme::theme_palette(pin->app());
    menu = ui::Element(std::move(menu)
                           .bg(ui::rgb(palette.surface))
                           .text_color(ui::rgb(palette.text_primary))
                           .font_size(12)
                           .on(ui::EventType::mouse_down,
                               [weak = pin_, scale](const ui::InputEvent& input, ui::EventContext&) {
                                   const auto* e = std::get_if<ui::MouseDownEvent>(&input);
                                   auto live = weak.lock();
                                   if (!e || !live || e->button != ui::MouseButton::left) return;
                                   // The rows have no handlers; the press is sent with its
                                   // physical position. Each row below is drawn
                                   // kLivePinMenuRowHeight / scale units high, which is that many
                                   // physical pixels again, so position and row agree at different
                                   // scales.
                                   live->send(at(LivePinEvent::Kind::menu_left_down, e->position, scale));
                               })
                           .on(ui::EventType::key_down, [weak = pin_](const ui::InputEvent& input, ui::EventContext&) {
                               const auto* e = std::get_if<ui::KeyDownEvent>(&input);
                               auto live = weak.lock();
                               if (!e || !live || e->key != "escape") return;
                               LivePinEvent event;
                               event.kind = LivePinEvent::Kind::menu_dismiss;
                               live->send(event);
                           }));
    // The row number is cast straight to LivePinMenuRow, so the order of that enum is the order on
    // screen, from 0 at the top to 4. A new row needs this bound raised as well.
    for (std::uint8_t row = 0; row < 5; ++row) {
        const auto label = live_pin_menu_label(static_cast<LivePinMenuRow>(row), pin->click_through_now());
        menu = ui::Element(std::move(menu).child(ui::div()
                                                     .w(ui::Length::full())
                                                     .h(ui::Length::px(kLivePinMenuRowHeight / scale))
                                                     .padding(ui::Edges::xy(10 / scale, 0))
                                                     .flex_row()
                                                     .items(ui::Align::center)
                                                     .child(ui::text(label))));
    }
    return menu;
}

}  // namespace

// Opens a live pin for a selection on another window. The steps up to the reader check only look,
// so a refusal there leaves nothing behind; registering the record is the first lasting step, and
// a window that fails to open after it takes the record back out.
core::Result<void> open_live_pin(ui::App& app, LivePinRequest request) {
    const LivePinSource& source = request.source;
    if (source.process_id == static_cast<std::int32_t>(::getpid())) {
        return core::Error::bad_input({"不能对 Lumetra 自己的窗口做实时贴图", "Cannot live-pin a Lumetra window"});
    }
    LiveWindowSystem& system = x11_live_window_system();
    const LiveSourceState state = system.query(source);
    if (state.status != LiveSourceStatus::visible) {
        return core::Error::unavailable({"源窗口当前不可用", "Source window unavailable"});
    }
    // The window itself (its composite image) as it was detected when the screen froze.
    if (state.frame_rect != source.rect) {
        return core::Error::bad_input(
            {"源窗口位置或尺寸已改变，请重新框选", "Source window moved or resized; select again"});
    }
    BRIVANTA_TRY(const DesktopRect content,
                 live_pin_content_rect(request.selection, state.client_origin, state.client_size));
    // The content rectangle is relative to the source's client area, this one to the desktop:
    // client origin (100, 80) with content at (20, 30) gives (120, 110), the size unchanged.
    const DesktopRect effective{state.client_origin.x + content.x, state.client_origin.y + content.y, content.width,
                                content.height};
    BRIVANTA_TRY(image::BgraImage cropped, crop_live_frozen_image(request.frozen, request.selection, effective));
    // The starting zoom is fitted to the work area around the selection, then clamped to the
    // limits of a live pin. The same zoom and the rectangle derived from it go to the record, the
    // window and the controller, so the three agree from the start.
    const float zoom = clamp_live_pin_zoom(
        content.width, content.height,
        fit_scale_with_margin(content.width, content.height, work_area_at(effective.x, effective.y)));
    const core::Size<std::uint32_t> shown = live_pin_display_size(content.width, content.height, zoom);
    const DesktopRect display_rect{effective.x, effective.y, shown.width, shown.height};

    // The mirrored part must be found in the source's own image before anything is made.
    BRIVANTA_TRY(std::unique_ptr<LiveWindowReader> reader, system.open_reader(source));
    BRIVANTA_TRY(const core::Size<std::uint32_t> source_size, reader->size());
    if (!live_thumbnail_source_rect(content, state, source_size.width, source_size.height)) {
        return core::Error::unavailable({"源窗口边框尺寸不一致", "Window bounds do not match"});
    }
    // This reader served only the size check and is closed before the record is made; the pin does
    // not inherit it.
    reader.reset();

    BRIVANTA_TRY(std::unique_ptr<WorkspaceLivePinRecord> record,
                 WorkspaceLivePinRecord::register_live(pin::pin_workspace_root(request.data_directory), zoom,
                                                       display_rect, cropped));
    // Record and request are both moved into the pin below, so what is needed later is copied out
    // first. `source` refers into the request and must not be used after that move either.
    const std::filesystem::path root = record->root();
    const std::string id = record->record_id();
    const std::uint64_t scope = pin::pin_workspace_scope_hash(request.data_directory);
    g_live_pins.fetch_add(1);
    auto frozen = std::make_shared<const image::BgraImage>(std::move(cropped));
    auto pin = std::make_shared<LivePin>(app, std::move(request), content, frozen, std::move(record));

    ui::WindowOptions options;
    options.bounds = physical(live_pin_window_rect(display_rect));
    options.kind = ui::WindowKind::tool;
    options.title = std::string(settings::pick_ui_text("Lumetra · 实时窗口", "Lumetra · Live window"));
    options.taskbar = false;
    options.frameless = true;
    options.topmost = true;
    options.focus = false;
    options.show = false;
    // The view takes a shared reference to the pin, and once this function has returned it is what
    // keeps the pin alive.
    auto window = app.open_window(options, [pin](ui::Window&) { return std::make_shared<LiveView>(pin); });
    if (!window) {
        // Nothing may stay behind: the record made for this pin goes with it.
        (void)pin::delete_pin_record(root, id, pin::DeleteBy::own_window);
        return window.error();
    }
    // The marks that make the live window one of the workspace's pin windows for the pins page.
    if (ui::Window* created = app.window(*window)) {
        auto& windows = platform::window_system();
        // The marks are set while the window is still hidden, so it does not appear without them.
        // Their results are dropped: a mark that cannot be set does not stop the pin from opening.
        const platform::NativeWindow native = created->native_window();
        (void)windows.set_window_property(native, kPinMarkProperty, native);
        (void)windows.set_window_property(native, pin::kPinScopeProperty, scope);
        (void)windows.set_window_property(native, pin::kPinRecordProperty, pin::fnv1a_hash_nonzero(id));
        (void)grab::set_window_capture_exclusion(native, 0);  // our own grabs never show it
    }
    // Start comes before show, so the controller exists and a first refresh has run by the time
    // the window appears; it can then open with a current picture instead of the frozen one.
    pin->start(display_rect, zoom, *window);
    if (ui::Window* shown_window = app.window(*window)) shown_window->show(false);
    return core::ok();
}

// Stays true until the last LivePin is destroyed, which is later than its window being hidden for
// the change to a static pin.
bool live_pin_window_open() { return g_live_pins.load() > 0; }

}  // namespace brivanta::pin_window
