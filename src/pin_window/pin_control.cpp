#include "pin_window/pin_control.hpp"

#include <unistd.h>

#include "core/time.hpp"
#include "pin/workspace/ids.hpp"
#include "pin/workspace/pin_control_wire.hpp"
#include "pin/workspace/workspace_queries.hpp"
#include "pin/workspace/workspace_store.hpp"
#include "pin_window/pin_startup.hpp"
#include "platform/peer_socket.hpp"
#include "platform/window_attributes.hpp"
#include "platform/window_system.hpp"

namespace brivanta::pin_window {

constexpr int kControlTickMs = 250;

struct PinControlRuntime {
    std::optional<platform::PeerListener> listener;
    std::uint64_t scope = 0;
    std::uint64_t record = 0;
    std::uint64_t generation = 0;
    std::uint64_t last_request = 0;
    std::uint64_t last_refresh = 0;
    ui::Task tick;
};

namespace {

using pin::PinControlAction;
using pin::PinControlResult;

pin::PinControlFlags flags_of(const PinView& view, platform::NativeWindow native) {
    const bool starting =
        pin_property_is_set(platform::window_system().get_window_property(native, kPinStartingProperty).value_or(0));
    return {view.locked, view.click_through,
            starting || view.output_job_running || view.image_processing_running || view.gesture.has_value(),
            view.closing};
}

void publish_heartbeat(const PinView& view, platform::NativeWindow native) {
    auto& system = platform::window_system();
    // The time goes first and comes back last, so a reader sees a state that changed meanwhile.
    (void)system.remove_window_property(native, pin::kPinTimeProperty);
    (void)system.set_window_property(native, pin::kPinStateProperty, pin::pack_pin_control_state(flags_of(view, native)));
    const std::uint64_t now = core::tick_ms();
    (void)system.set_window_property(native, pin::kPinTimeProperty, now == 0 ? 1 : now);
}

core::Result<void> apply_request(PinView& view, ui::Window& window, PinControlAction action) {
    if (!view.record) return core::Error::internal("贴图控制租约缺失");
    bool locked = view.locked;
    bool click_through = view.click_through;
    if (action == PinControlAction::unlock) locked = false;
    if (action == PinControlAction::lock) locked = true;
    if (action == PinControlAction::click_through_off) click_through = false;
    if (action == PinControlAction::click_through_on) click_through = true;
    BRIVANTA_TRY_VOID(pin::save_pin_interactive_state(view.record->lease, locked, click_through));
    if (click_through != view.click_through) {
        auto applied = platform::set_window_click_through(window.native_window(), click_through);
        if (!applied) {
            (void)pin::save_pin_interactive_state(view.record->lease, view.locked, view.click_through);
            const auto& message = applied.error().message();
            return core::Error::io({"切换穿透失败：" + message.zh, "Couldn't change click-through: " + message.en});
        }
        view.click_through = click_through;
    }
    view.locked = locked;
    if (action == PinControlAction::locate) {
        window.show(false);
        (void)platform::set_window_topmost(window.native_window(), true);
        view.show_status({"在这里", "Here"});
    }
    return core::ok();
}

PinControlResult answer(PinView& view, ui::Window& window, PinControlRuntime& runtime,
                        const pin::PinControlRequest& request) {
    const std::uint64_t now = core::tick_ms();
    if (request.scope != runtime.scope || request.record != runtime.record || request.generation != runtime.generation ||
        request.request_id <= runtime.last_request) {
        return PinControlResult::window_changed;
    }
    runtime.last_request = request.request_id;
    if (view.closing) return PinControlResult::closing;
    if (flags_of(view, window.native_window()).busy) return PinControlResult::busy;
    if (now >= request.deadline || request.deadline - now > pin::kPinRequestLimitMs) return PinControlResult::no_answer;
    auto applied = apply_request(view, window, request.action);
    if (!applied) {
        const auto& message = applied.error().message();
        view.show_status({"贴图控制失败：" + message.zh, "Pin control failed: " + message.en});
        return PinControlResult::failed;
    }
    return PinControlResult::done;
}

// Another process changed the workspace: the window follows its record's hidden flag and title.
void reload_record(PinView& view, ui::Window& window, PinControlRuntime& runtime) {
    auto& system = platform::window_system();
    const std::uint64_t refresh = system.get_window_property(window.native_window(), pin::kPinRefreshProperty).value_or(0);
    if (refresh == 0 || refresh == runtime.last_refresh || !view.record) return;
    auto workspace = pin::open_and_load_pin_workspace(view.record->lease.root);
    if (!workspace) {
        const auto& message = workspace.error().message();
        view.show_status({"工作区刷新失败：" + message.zh, "Workspace refresh failed: " + message.en});
        return;
    }
    runtime.last_refresh = refresh;
    const auto* record = pin::find_pin_record(*workspace, view.record->lease.record_id);
    if (!record) return;
    view.title = record->title;
    window.set_title(pin::pin_display_title(record->title));
    const bool visible = !record->hidden && record->group_id == workspace->current_group;
    if (visible && !window.is_visible()) window.show(false);
    if (!visible && window.is_visible()) window.hide();
}

void tick(PinView& view, ui::Window& window, PinControlRuntime& runtime) {
    if (runtime.listener) {
        for (int taken = 0; taken < 8; ++taken) {
            auto message = runtime.listener->accept_one();
            if (!message || !*message) break;
            const auto request = pin::decode_pin_control_request((*message)->bytes);
            const auto result = request ? answer(view, window, runtime, *request) : PinControlResult::window_changed;
            platform::reply_to_peer(**message, static_cast<std::uint8_t>(result));
            window.refresh();
        }
    }
    reload_record(view, window, runtime);
    publish_heartbeat(view, window.native_window());
}

} // namespace

void start_pin_control(PinView& view, ui::Window& window) {
    if (!view.record) return;
    auto runtime = std::make_shared<PinControlRuntime>();
    const auto& context = view.context();
    runtime->scope = pin::pin_workspace_scope_hash(context.data_dir);
    runtime->record = pin::fnv1a_hash_nonzero(view.record->lease.record_id);
    runtime->generation = view.record->lease.generation;
    const auto native = window.native_window();
    auto& system = platform::window_system();
    auto listener = platform::PeerListener::listen(
        pin::pin_control_socket_path(context.runtime_dir, static_cast<std::int32_t>(::getpid()), native));
    if (!listener) {
        view.show_status(listener.error().message());
    } else {
        runtime->listener = std::move(*listener);
    }
    (void)system.set_window_property(native, pin::kPinScopeProperty, runtime->scope);
    (void)system.set_window_property(native, pin::kPinRecordProperty, runtime->record);
    (void)system.set_window_property(native, pin::kPinOwnerProperty, runtime->generation);
    runtime->last_refresh = system.get_window_property(native, pin::kPinRefreshProperty).value_or(0);
    publish_heartbeat(view, native);
    std::weak_ptr<PinView> weak = view.weak_from_this();
    runtime->tick = ui::timer_repeat(kControlTickMs, [weak] {
        auto live = weak.lock();
        if (!live || !live->control) return;
        if (auto* w = live->window()) tick(*live, *w, *live->control);
    });
    view.control = std::move(runtime);
}

} // namespace brivanta::pin_window
