/*
 * Connects the capture view to the control selection, which decides what lies under the pointer.
 * Pointer moves and wheel notches go into the selection; its queries come back out through the
 * probe link to `deliver`, which awaits each reply on a worker and applies it on return. The
 * selection in turn asks this object, as its host, whether detection is allowed, what the time is
 * and when to query again. `target` and `frame` both read the selection's current state, so a
 * reply or requery that changes it is followed by a redraw.
 */
#include "capture_window/control_hover.hpp"

#include <unistd.h>

#include "annotation/editor/editor.hpp"
#include "canvas/hover_target.hpp"
#include "ui/app.hpp"

namespace brivanta::capture_window {

namespace {

detection::ControlSelectionHost& self_host(detection::ControlSelectionHost& host) { return host; }

}  // namespace

std::vector<detection::WindowTarget> window_targets_of(const std::vector<platform::TopLevelWindow>& windows,
                                                       const core::DesktopRect& desktop) {
    std::vector<detection::WindowTarget> targets;
    const auto own = static_cast<std::uint32_t>(::getpid());
    for (const auto& window : windows) detection::read_window_target(window, desktop, own, targets);
    return targets;
}

// `setup()` runs while `selection_` is being built and reads `view_` and `desktop_`, so those must
// stay declared before it. The link's callback holds a plain `this`, which a copied or moved
// object would leave pointing at the old one.
ControlHover::ControlHover(ui::Window& window, const capture_view::CaptureView& view, core::DesktopRect desktop)
    : window_(window),
      view_(view),
      desktop_(desktop),
      link_([this](detection::SentControlQuery query, detection::ControlQueryContext context) {
          deliver(std::move(query), std::move(context));
      }),
      selection_(setup(), self_host(*this), link_),
      feedback_(window) {}

// A snapshot of the view: later changes to its windows or screens arrive here only when
// `refreshed` builds a new one.
detection::CaptureControlSetup ControlHover::setup() const {
    detection::CaptureControlSetup setup;
    setup.auto_snap = view_.switches.snap_to_controls();
    setup.desktop = desktop_;
    setup.windows = window_targets_of(view_.session.window_list(), desktop_);
    setup.screens.width = desktop_.width;
    setup.screens.height = desktop_.height;
    for (const auto& screen : view_.frozen.screens()) {
        setup.screens.screens.push_back(
            {static_cast<std::int32_t>(screen.x), static_cast<std::int32_t>(screen.y), screen.width, screen.height});
    }
    return setup;
}

void ControlHover::deliver(detection::SentControlQuery query, detection::ControlQueryContext context) {
    // The reply is awaited on a worker; the probe's own budgets bound the wait.
    auto sent = std::make_shared<detection::SentControlQuery>(std::move(query));
    // Finished tasks are dropped when the next query is sent, so the last one stays in the list
    // until then.
    std::erase_if(replies_, [](const ui::Task& task) { return !task.is_pending(); });
    replies_.push_back(window_.spawn_background<detection::ControlProbeReply>(
        [sent] { return detection::await_control_probe_reply(std::move(*sent), std::nullopt); },
        [this, context = std::move(context)](detection::ControlProbeReply reply, ui::Window&) {
            selection_.apply_control_probe_reply(reply, context);
            redraw();
        }));
}

void ControlHover::pointer_moved(core::Point<std::int32_t> pointer) {
    // The window under the pointer is updated first, so the layer query that follows works from
    // the new position.
    selection_.update_pointer_window_target(pointer);
    selection_.query_control_layers(false);
}

bool ControlHover::wheel(float notches) { return selection_.step_control_layer(notches); }

void ControlHover::activated(bool active) {
    if (active) {
        selection_.arm_control_detection();
    } else {
        selection_.disarm_control_detection();
    }
}

void ControlHover::restart_probe() { selection_.reset_control_detection(); }

// The view must already hold the new window list and screens, since `setup()` reads them now.
void ControlHover::refreshed() { selection_.reset_control_detection_for_refresh(setup()); }

std::optional<image::PixelRect> ControlHover::target() const {
    const auto rect = selection_.hover_selection_rect();
    // Checked before the casts to unsigned: an x of -1 would turn into 4294967295. A rectangle
    // that starts off the canvas is rejected whole, not clipped.
    if (!rect || rect->x < 0 || rect->y < 0 || rect->width <= 0 || rect->height <= 0) return std::nullopt;
    return image::PixelRect{static_cast<std::uint32_t>(rect->x), static_cast<std::uint32_t>(rect->y),
                            static_cast<std::uint32_t>(rect->width), static_cast<std::uint32_t>(rect->height)};
}

// Like the click target, drawn only while the view offers hover targets at all (with the snap
// setting off it offers none).
std::optional<capture_view::HoverFrame> ControlHover::frame() {
    return feedback_.frame(selection_, view_.switches.snap_to_controls(), now());
}

bool ControlHover::control_detection_allowed() const {
    const auto& v = view_;
    canvas::HoverUsableFacts facts;
    facts.busy = v.pointer_press.active() || v.jobs.saving() || v.jobs.recognising() || v.jobs.handing_over() || v.jobs.refresh() ||
                 v.popup.is_open() || v.input_holds.toolbar_dragged() || v.editing.editor().text_edit || v.session.closing();
    facts.has_selection = capture_view::selection_rect(v).has_value();
    facts.objects_selected = !annotation::editor_selection_ids(v.editing.editor()).empty();
    facts.pending_idle = annotation::editor_is_calm(v.editing.editor());
    facts.probing = v.switches.snap_to_controls();
    // Counts the listed windows before the target filters, so it can exceed the number of targets
    // in the setup.
    facts.candidates = v.session.window_list().size();
    // Before an area the tool is the Crop tool; another one chosen by its key draws rather than
    // picks what lies under the pointer.
    return canvas::hover_target_usable(facts) && v.editing.editor().tool == annotation::Tool::Crop;
}

// Narrower than the busy test above: a running save stops detection there but does not block the
// hover selection here.
bool ControlHover::hover_selection_blocked() const {
    return capture_view::selection_rect(view_).has_value() || view_.pointer_press.active();
}

std::optional<core::Rect<std::int32_t>> ControlHover::explicit_hover_target() const { return std::nullopt; }

detection::ControlInstant ControlHover::now() const { return detection::ControlClock::now(); }

void ControlHover::schedule_requery(std::chrono::nanoseconds delay) {
    // Rounded up so the timer does not ask for less than the delay: 1.2 ms becomes 2, and 200 µs
    // becomes 1 instead of 0.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(delay).count();
    requery_ = ui::timer_once(static_cast<int>(ms), [this] {
        selection_.run_deferred_requery();
        redraw();
    });
}

void ControlHover::redraw() { window_.refresh(); }

}  // namespace brivanta::capture_window
