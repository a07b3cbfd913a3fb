#include "pin_window/pin_shadow.hpp"

#include <unistd.h>

#include <chrono>
#include <random>
#include <unordered_map>

#include "platform/layered_window.hpp"
#include "platform/window_attributes.hpp"
#include "platform/window_system.hpp"

namespace brivanta::pin_window {
namespace {

using core::Error;
using platform::NativeWindow;

constexpr std::size_t kKeptErrors = 16;
constexpr std::string_view kPinMark = "Brivanta.Pin.v1";

thread_local std::unordered_map<NativeWindow, std::weak_ptr<PinShadow>> shadow_registry;
thread_local std::shared_ptr<PinShadowUploadObserver> upload_observer;

Error shadow_error(std::string text) { return Error::internal(std::move(text)); }

std::uint64_t fresh_token() {
    std::random_device device;
    std::uint64_t token = 0;
    while (token == 0) token = (std::uint64_t{device()} << 32) ^ device();
    return token;
}

std::int64_t unix_ms_now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void record_error(PinShadow& shadow, const Error& error) {
    const std::lock_guard lock(*shadow.stats_lock);
    if (shadow.stats->errors.size() < kKeptErrors) shadow.stats->errors.push_back(error.message().zh);
}

template <class F> void with_stats(PinShadow& shadow, F&& change) {
    const std::lock_guard lock(*shadow.stats_lock);
    change(*shadow.stats);
}

std::uint64_t property_of(NativeWindow window, std::string_view name) {
    return platform::window_system().get_window_property(window, name).value_or(0);
}

struct OwnerState {
    PhysicalRect rect;
    std::uint8_t alpha = 255;
    bool visible = false;
    bool topmost = false;
};

core::Result<OwnerState> read_owner_state(const PinShadow& shadow) {
    const Error gone = shadow_error("贴图阴影原主窗口身份已失效");
    if (std::this_thread::get_id() != shadow.owner_thread) return gone;
    BRIVANTA_TRY(auto facts, platform::read_anchor_window(shadow.owner));
    if (!facts || facts->pid != shadow.owner_pid) return gone;
    auto class_name = platform::window_class_name(shadow.owner);
    if (!class_name) return shadow_error("贴图阴影窗口类名读取失败");
    if (*class_name != shadow.owner_class || property_of(shadow.owner, kPinShadowOwnerProperty) != shadow.token ||
        property_of(shadow.owner, kPinMark) != shadow.owner) {
        return gone;
    }
    if (facts->rect.width < 1 || facts->rect.height < 1) return shadow_error("贴图阴影窗口矩形无效");
    if (shadow.dpi < 48 || shadow.dpi > 768) return shadow_error("贴图阴影 DPI 超出有效范围");
    OwnerState state;
    state.rect = facts->rect;
    state.alpha = facts->opacity;
    state.visible = facts->viewable;
    BRIVANTA_TRY(state.topmost, platform::window_is_topmost(shadow.owner));
    return state;
}

// Proves that `window` is still one of this shadow's edges; its facts when it is.
core::Result<platform::LayeredWindowFacts> check_edge(const PinShadow& shadow, NativeWindow window) {
    BRIVANTA_TRY(auto facts, platform::read_layered_window(window));
    if (!facts.exists || !facts.own || facts.class_name != kPinShadowClass || facts.owner != shadow.owner ||
        std::this_thread::get_id() != shadow.owner_thread ||
        property_of(window, kPinShadowInstanceProperty) != shadow.token) {
        return shadow_error("贴图阴影原边窗口身份已失效");
    }
    auto click_through = platform::window_is_click_through(window);
    if (grab::window_capture_affinity(window) != grab::capture_exclusion_affinity(shadow.capture_state) ||
        !click_through || !*click_through) {
        return shadow_error("贴图阴影排除采集或穿透属性已改变");
    }
    return facts;
}

// After a failure: hides every edge that still proves to be ours, leaves the others alone.
void hide_proven_edges(const PinShadow& shadow) {
    for (const auto& edge : shadow.edges) {
        if (edge.window != 0 && check_edge(shadow, edge.window)) (void)platform::hide_layered_window(edge.window);
    }
}

core::Result<void> upload_edge(PinShadow& shadow, std::size_t index, const PhysicalRect& rect,
                               const ShadowContent& content, const OwnerState& owner, std::uint32_t colour) {
    PinShadowEdgeState& edge = shadow.edges[index];
    const auto bytes = static_cast<std::uint64_t>(rect.width) * static_cast<std::uint64_t>(rect.height) * 4;
    if (bytes > kPinShadowByteBudget) return Error::budget({"贴图阴影单边超出预算", "A pin shadow edge exceeds its pixel budget"});
    const std::int32_t extent = pin_shadow_extent(shadow.dpi);
    with_stats(shadow, [&](PinShadowStats& s) {
        s.live_bitmaps += 1;
        s.live_bitmap_bytes += bytes;
        s.peak_bitmap_bytes = std::max(s.peak_bitmap_bytes, s.live_bitmap_bytes);
    });
    const std::vector<std::uint8_t> pixels = render_shadow_edge(rect, content, extent, owner.alpha, colour);
    auto release_pixels = [&] {
        with_stats(shadow, [&](PinShadowStats& s) {
            s.live_bitmaps -= 1;
            s.live_bitmap_bytes -= bytes;
        });
    };
    if (auto checked = check_edge(shadow, edge.window); !checked) {
        release_pixels();
        return checked.error();
    }
    with_stats(shadow, [](PinShadowStats& s) { s.live_contexts += 1; });
    auto uploaded = platform::upload_layered_window(edge.window, rect, pixels);
    with_stats(shadow, [](PinShadowStats& s) { s.live_contexts -= 1; });
    if (!uploaded) {
        release_pixels();
        return uploaded.error();
    }
    std::uint64_t sequence = 0;
    with_stats(shadow, [&](PinShadowStats& s) {
        const std::int64_t now = unix_ms_now();
        if (s.uploads == 0) {
            s.first_upload_unix_ms = now;
            s.visible_at_first_upload = owner.visible;
        }
        s.uploads += 1;
        sequence = ++s.upload_sequence;
        s.last_upload_unix_ms = now;
    });
    if (upload_observer) {
        const PinShadowUpload upload{kShadowEdges[index], edge.window, shadow.owner,  shadow.token, rect,
                                     content.rect,        shadow.dpi,  extent,        sequence,     owner.alpha,
                                     owner.visible,       pixels};
        if (auto observed = (*upload_observer)(upload); !observed) {
            release_pixels();
            return observed.error();
        }
    }
    edge.key = shadow_part_key(content, rect, shadow.dpi, colour, owner.alpha);
    release_pixels();
    return core::ok();
}

core::Result<void> run_update(PinShadow& shadow, bool force) {
    if (shadow.released) return shadow_error("贴图阴影已释放");
    BRIVANTA_TRY(auto owner, read_owner_state(shadow));
    BRIVANTA_TRY(auto content, shadow_content(owner.rect, shadow.outline));
    BRIVANTA_TRY(auto desktop, platform::virtual_desktop_rect());
    if (desktop.width < 0 || desktop.height < 0) return shadow_error("贴图阴影虚拟桌面尺寸无效");
    if (desktop.width == 0 || desktop.height == 0) return shadow_error("贴图阴影虚拟桌面为空");
    const std::int32_t extent = pin_shadow_extent(shadow.dpi);
    BRIVANTA_TRY(auto plan, plan_shadow_edges(shadow.enabled, content, extent, desktop));
    with_stats(shadow, [&](PinShadowStats& s) { s.planned_bytes = plan.bytes; });
    const std::uint32_t colour = shadow_glow_colour(shadow.locked, shadow.active, shadow.colour);
    // Without a compositor the glow's alpha is not blended and the edges would show as a dark
    // frame: they are drawn, but stay off the screen.
    const bool wish_visible = owner.visible && owner.alpha != 0 && platform::compositing_manager_running().value_or(false);
    for (std::size_t i = 0; i < shadow.edges.size(); ++i) {
        PinShadowEdgeState& edge = shadow.edges[i];
        BRIVANTA_TRY(auto facts, check_edge(shadow, edge.window));
        edge.planned = plan.edges[i];
        if (!edge.planned) {
            if (facts.mapped) BRIVANTA_TRY_VOID(platform::hide_layered_window(edge.window));
            continue;
        }
        const PhysicalRect& rect = *edge.planned;
        const ShadowPartKey key = shadow_part_key(content, rect, shadow.dpi, colour, owner.alpha);
        const bool same_pixels = !force && edge.key && shadow_part_key_equals(*edge.key, key);
        bool restack = false;
        if (!same_pixels || facts.rect.width != rect.width || facts.rect.height != rect.height) {
            BRIVANTA_TRY_VOID(upload_edge(shadow, i, rect, content, owner, colour));
            restack = true;
        } else if (facts.rect != rect) {
            BRIVANTA_TRY_VOID(platform::move_layered_window(edge.window, rect.x, rect.y));
        }
        const bool stacked_right = edge.stacked_topmost && *edge.stacked_topmost == owner.topmost;
        if (wish_visible && (!facts.mapped || !stacked_right || restack)) {
            BRIVANTA_TRY_VOID(platform::show_layered_window_below(edge.window, shadow.owner));
            edge.stacked_topmost = owner.topmost;
        } else if (!wish_visible && facts.mapped) {
            BRIVANTA_TRY_VOID(platform::hide_layered_window(edge.window));
        }
    }
    return core::ok();
}

std::shared_ptr<PinShadow> registered_shadow(NativeWindow pin) {
    const auto found = shadow_registry.find(pin);
    return found == shadow_registry.end() ? nullptr : found->second.lock();
}

// Removes what a failed creation made: the edges made so far and the pin's owner mark.
void discard_half_built(PinShadow& shadow) {
    for (auto& edge : shadow.edges) {
        if (edge.window != 0) {
            (void)platform::destroy_layered_window(edge.window);
            grab::forget_window_capture_affinity(edge.window);
        }
        edge.window = 0;
    }
    (void)platform::window_system().remove_window_property(shadow.owner, kPinShadowOwnerProperty);
    shadow.released = true;
}

} // namespace

core::Result<std::shared_ptr<PinShadow>> create_pin_shadow(const PinShadowSetup& setup) {
    const Error not_own = shadow_error("贴图阴影必须绑定当前线程原始自有贴图");
    BRIVANTA_TRY(auto facts, platform::read_anchor_window(setup.pin));
    if (!facts || facts->pid != static_cast<std::int32_t>(::getpid()) || property_of(setup.pin, kPinMark) != setup.pin ||
        property_of(setup.pin, kPinShadowOwnerProperty) != 0) {
        return not_own;
    }
    auto shadow = std::make_shared<PinShadow>();
    shadow->owner = setup.pin;
    shadow->owner_pid = facts->pid;
    shadow->owner_thread = std::this_thread::get_id();
    shadow->owner_tid = static_cast<std::int32_t>(::gettid());
    shadow->token = fresh_token();
    shadow->enabled = setup.enabled;
    shadow->colour = setup.colour;
    shadow->dpi = setup.dpi;
    shadow->capture_state = setup.capture_state;
    auto class_name = platform::window_class_name(setup.pin);
    if (!class_name) return shadow_error("贴图阴影窗口类名读取失败");
    shadow->owner_class = *class_name;
    BRIVANTA_TRY_VOID(platform::window_system().set_window_property(setup.pin, kPinShadowOwnerProperty, shadow->token));

    auto build = [&]() -> core::Result<void> {
        for (auto& edge : shadow->edges) {
            BRIVANTA_TRY(auto window, platform::create_layered_window(kPinShadowClass, setup.pin));
            if (auto marked = platform::window_system().set_window_property(window, kPinShadowInstanceProperty, shadow->token);
                !marked) {
                (void)platform::destroy_layered_window(window);
                return marked.error();
            }
            if (shadow.use_count() != 1) {
                (void)platform::destroy_layered_window(window);
                return shadow_error("贴图阴影初始化存在额外所有者");
            }
            edge.window = window;
            with_stats(*shadow, [](PinShadowStats& s) { s.edges_created += 1; });
            // X11 keeps no exclusion from other programs' captures: the mark is for our own
            // grabs, and a mark that cannot be set ("unavailable") is no failure of the shadow.
            if (auto excluded = grab::set_window_capture_exclusion(window, setup.capture_state);
                !excluded && excluded.error().kind() != core::ErrorKind::unavailable) {
                return excluded.error();
            }
        }
        return update_pin_shadow(*shadow, false);
    };
    if (auto built = build(); !built) {
        discard_half_built(*shadow);
        return built.error();
    }
    shadow_registry[setup.pin] = shadow;
    return shadow;
}

void set_pin_shadow_outline(PinShadow& shadow, std::optional<ShadowOutline> outline) { shadow.outline = outline; }

core::Result<void> set_pin_shadow_state(PinShadow& shadow, const PinShadowState& state) {
    shadow.enabled = state.enabled;
    shadow.active = state.active;
    shadow.locked = state.locked;
    shadow.colour = state.colour;
    shadow.dpi = state.dpi;
    return update_pin_shadow(shadow, false);
}

core::Result<void> refresh_pin_shadow(PinShadow& shadow) { return update_pin_shadow(shadow, true); }

core::Result<void> update_pin_shadow(PinShadow& shadow, bool force) {
    // A nested update (an attribute change made while updating) has nothing left to do.
    if (shadow.busy) return core::ok();
    shadow.busy = true;
    auto done = run_update(shadow, force);
    if (!done) {
        hide_proven_edges(shadow);
        record_error(shadow, done.error());
    }
    shadow.busy = false;
    return done;
}

void sync_pin_shadow(NativeWindow pin) {
    if (auto shadow = registered_shadow(pin)) (void)update_pin_shadow(*shadow, false);
}

void hide_pin_shadow(NativeWindow pin) {
    if (auto shadow = registered_shadow(pin)) hide_proven_edges(*shadow);
}

void destroy_pin_shadow(PinShadow& shadow) {
    if (shadow.released) return;
    if (auto found = shadow_registry.find(shadow.owner);
        found != shadow_registry.end() && (found->second.expired() || found->second.lock().get() == &shadow)) {
        shadow_registry.erase(found);
    }
    bool clean = true;
    for (auto& edge : shadow.edges) {
        if (edge.window == 0) continue;
        // Whatever becomes of the window below, this shadow never uses its id again; its kept
        // affinity (part of the identity check) goes once the window is dealt with.
        const NativeWindow window = edge.window;
        auto facts = platform::read_layered_window(edge.window);
        if (facts && !facts->exists) {
            with_stats(shadow, [](PinShadowStats& s) { s.edges_destroyed += 1; });
            edge.window = 0;
            grab::forget_window_capture_affinity(window);
            continue;
        }
        if (check_edge(shadow, edge.window) && platform::destroy_layered_window(edge.window)) {
            with_stats(shadow, [](PinShadowStats& s) { s.edges_destroyed += 1; });
            edge.window = 0;
            grab::forget_window_capture_affinity(window);
            continue;
        }
        clean = false;
        const Error refused = shadow_error("贴图阴影原窗口释放失败，未操作身份不符的 HWND");
        hide_proven_edges(shadow);
        record_error(shadow, refused);
        edge.window = 0;  // never touched again
        grab::forget_window_capture_affinity(window);
    }
    if (read_owner_state(shadow)) {
        (void)platform::window_system().remove_window_property(shadow.owner, kPinShadowOwnerProperty);
    }
    with_stats(shadow, [&](PinShadowStats& s) { s.clean_release = clean; });
    shadow.released = true;
}

PinShadowObserverGuard::~PinShadowObserverGuard() {
    if (observer_) remove_pin_shadow_upload_observer(observer_);
}

core::Result<PinShadowObserverGuard> install_pin_shadow_upload_observer(std::shared_ptr<PinShadowUploadObserver> observer) {
    if (upload_observer) return Error::busy({"贴图阴影上传观察器已安装", "A pin shadow upload observer is installed already"});
    upload_observer = observer;
    return PinShadowObserverGuard(std::move(observer));
}

void remove_pin_shadow_upload_observer(const std::shared_ptr<PinShadowUploadObserver>& observer) {
    if (upload_observer == observer) upload_observer.reset();
}

PinShadowStats pin_shadow_stats_snapshot(const PinShadow& shadow) {
    const std::lock_guard lock(*shadow.stats_lock);
    return *shadow.stats;
}

core::Result<PinShadowDiagnostics> pin_shadow_diagnostics(const PinShadow& shadow) {
    BRIVANTA_TRY(auto owner, read_owner_state(shadow));
    BRIVANTA_TRY(auto content, shadow_content(owner.rect, shadow.outline));
    PinShadowDiagnostics report;
    report.owner = shadow.owner;
    report.owner_pid = shadow.owner_pid;
    report.owner_class = shadow.owner_class;
    report.content_rect = content.rect;
    report.dpi = shadow.dpi;
    report.extent = pin_shadow_extent(shadow.dpi);
    report.active = shadow.active;
    report.locked = shadow.locked;
    report.owner_alpha = owner.alpha;
    report.owner_visible = owner.visible;
    report.topmost = owner.topmost;
    report.stats = pin_shadow_stats_snapshot(shadow);
    for (std::size_t i = 0; i < shadow.edges.size(); ++i) {
        const PinShadowEdgeState& edge = shadow.edges[i];
        PinShadowEdgeDiagnostics row;
        row.edge = kShadowEdges[i];
        row.window = edge.window;
        row.planned = edge.planned;
        if (edge.window != 0) {
            BRIVANTA_TRY(auto facts, platform::read_layered_window(edge.window));
            row.class_name = facts.class_name;
            row.rect = facts.rect;
            row.visible = facts.mapped;
            row.token = property_of(edge.window, kPinShadowInstanceProperty);
            row.affinity = grab::window_capture_affinity(edge.window);
            row.click_through = platform::window_is_click_through(edge.window).value_or(false);
        }
        report.edges.push_back(std::move(row));
    }
    return report;
}

} // namespace brivanta::pin_window
