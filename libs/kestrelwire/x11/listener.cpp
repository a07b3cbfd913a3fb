#include "kestrelwire/x11/listener.hpp"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "kestrelwire/core/matcher.hpp"
#include "kestrelwire/x11/vk_keysym.hpp"

namespace kestrelwire {

struct InputListener::Shared {
    std::mutex mutex;
    std::condition_variable events_ready;
    std::deque<ListenerCommand> commands;
    std::deque<ListenerEvent> events;
    bool thread_ended = false;
    int wake_fd = -1;
    std::thread thread;

    ~Shared() {
        if (wake_fd >= 0) ::close(wake_fd);
    }

    // Never waits: a full queue loses the event and says so.
    bool offer(ListenerEvent event) {
        std::lock_guard lock(mutex);
        if (events.size() >= kEventQueueCapacity) return false;
        events.push_back(std::move(event));
        events_ready.notify_all();
        return true;
    }
};

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kStopGrace = std::chrono::seconds(2);
constexpr int kStopPollMs = 25;
constexpr std::uint16_t kAnyModifier = XCB_MOD_MASK_ANY;
constexpr std::uint16_t kLockVariants[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

std::uint64_t saturating_increment(std::uint64_t value) { return value == UINT64_MAX ? value : value + 1; }

struct XcbFree {
    void operator()(void* pointer) const { std::free(pointer); }
};
template <class T>
using XcbReply = std::unique_ptr<T, XcbFree>;

// One of our own synthetic events, to be recognised when its raw event comes back.
struct Echo {
    bool key;
    std::uint8_t detail;
    bool press;
    friend bool operator==(const Echo&, const Echo&) = default;
};

struct Recording {
    ChordRecorder recorder;
    std::optional<TriggerBinding> waiting;
    std::set<TriggerButton> pre_held;
};

class InputThread {
public:
    InputThread(std::shared_ptr<InputListener::Shared> shared, ListenerOptions options)
        : shared_(std::move(shared)), options_(options), matcher_(std::get<TriggerMatcher>(TriggerMatcher::create({}))) {}

    ~InputThread() {
        if (connection_) xcb_disconnect(connection_);
    }

    std::optional<std::string> set_up();
    void run();

private:
    // ---- events to the host ----
    void queue(ListenerEvent event) {
        if (!shared_->offer(std::move(event))) overflow_ = true;
    }
    void offer_overflow_notice() {
        if (overflow_ && shared_->offer(ListenerError{"提示队列已满，部分触发通知被丢弃"})) overflow_ = false;
    }

    // ---- commands ----
    bool drain_commands();  // false once the loop should end at once
    void apply(const ListenerCommand& command);
    void cancel_recording();

    // ---- X input ----
    // Returns once the server has handled every request sent so far.
    void round_trip() const {
        XcbReply<xcb_get_input_focus_reply_t> reply(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }
    void catch_up_with_server();
    void handle_pending_xcb_events();
    void handle_xcb_event(xcb_generic_event_t* event);
    xcb_window_t active_window() const;
    void handle_raw(std::uint16_t type, const xcb_input_raw_key_press_event_t* raw);
    void handle_core(std::uint8_t type, std::uint8_t detail);
    std::optional<InputEvent> translate(std::uint16_t type, std::uint32_t detail) const;
    // `via_grab`: the event came as core input of one of our grabs.
    void process(const InputEvent& event, bool is_key, std::uint8_t detail, bool via_grab);
    void refresh_keymap();
    std::optional<std::uint8_t> keycode_of(std::uint16_t vk) const;
    std::uint16_t modifier_state() const;
    void regrab();
    bool grabbed_key(std::uint8_t keycode, std::uint16_t state) const;
    bool grabbed_button(std::uint8_t button, std::uint16_t state) const;
    void replay(const std::vector<InputEvent>& events, const InputEvent& current, bool current_intercepted);
    void update_recording_grab();
    ListenerStatus status() const;

    std::shared_ptr<InputListener::Shared> shared_;
    ListenerOptions options_;
    TriggerMatcher matcher_;
    std::vector<TriggerBinding> bindings_;

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    std::uint8_t xinput_opcode_ = 0;
    xcb_atom_t active_window_atom_ = XCB_NONE;
    std::set<std::uint16_t> xtest_devices_;
    std::uint8_t min_keycode_ = 8;
    std::vector<std::uint32_t> keysyms_;  // first keysym of each keycode from min_keycode_
    std::vector<std::pair<std::uint8_t, std::uint16_t>> key_grabs_;
    std::vector<std::pair<std::uint8_t, std::uint16_t>> button_grabs_;

    std::set<TriggerButton> down_;
    std::set<TriggerButton> swallowed_;
    std::set<TriggerButton> release_swallow_;
    std::set<TriggerButton> recording_swallow_;
    std::set<TriggerButton> hidden_presses_;  // presses we really held back and may hand on
    std::set<TriggerButton> replayed_down_;   // inputs whose press we handed on and that are down
    std::optional<Recording> recording_;
    bool recording_grab_ = false;
    std::optional<std::uint8_t> keyboard_grab_key_;  // the key whose passive grab is active
    std::optional<std::uint8_t> pointer_grab_button_;
    std::optional<std::pair<bool, std::uint8_t>> skip_core_press_;
    std::deque<Echo> echoes_;
    bool overflow_ = false;
    xcb_window_t foreground_ = XCB_NONE;
    bool foreground_maybe_changed_ = false;  // the active-window property changed since we read it
    std::optional<Clock::time_point> stop_deadline_;

    std::optional<Clock::time_point> keyboard_last_;
    std::optional<Clock::time_point> mouse_last_;
    ListenerStatus counters_;
};

std::optional<std::string> InputThread::set_up() {
    int screen_number = 0;
    connection_ = xcb_connect(nullptr, &screen_number);
    if (xcb_connection_has_error(connection_)) return "无法连接 X 服务器";
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    auto screens = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screen_number && screens.rem; ++i) xcb_screen_next(&screens);
    root_ = screens.data->root;

    const auto* xinput = xcb_get_extension_data(connection_, &xcb_input_id);
    if (!xinput || !xinput->present) return "X 服务器不支持 XInput 扩展";
    xinput_opcode_ = xinput->major_opcode;
    XcbReply<xcb_input_xi_query_version_reply_t> version(
        xcb_input_xi_query_version_reply(connection_, xcb_input_xi_query_version(connection_, 2, 2), nullptr));
    if (!version || version->major_version < 2) return "X 服务器不支持 XInput 2";
    const auto* xtest = xcb_get_extension_data(connection_, &xcb_test_id);
    if (!xtest || !xtest->present) return "X 服务器不支持 XTest 扩展";

    struct {
        xcb_input_event_mask_t head;
        std::uint32_t mask;
    } selection{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
                XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE |
                    XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE};
    XcbReply<xcb_generic_error_t> selected(
        xcb_request_check(connection_, xcb_input_xi_select_events_checked(connection_, root_, 1, &selection.head)));
    if (selected) return "无法订阅 XInput 原始输入事件";

    const std::uint32_t root_mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &root_mask);
    const char* atom_name = "_NET_ACTIVE_WINDOW";
    XcbReply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(atom_name)), atom_name), nullptr));
    if (atom) active_window_atom_ = atom->atom;
    foreground_ = active_window();

    XcbReply<xcb_input_xi_query_device_reply_t> devices(xcb_input_xi_query_device_reply(
        connection_, xcb_input_xi_query_device(connection_, XCB_INPUT_DEVICE_ALL), nullptr));
    if (devices) {
        for (auto it = xcb_input_xi_query_device_infos_iterator(devices.get()); it.rem; xcb_input_xi_device_info_next(&it)) {
            const std::string name(xcb_input_xi_device_info_name(it.data),
                                   static_cast<std::size_t>(xcb_input_xi_device_info_name_length(it.data)));
            if (name.find("XTEST") != std::string::npos) xtest_devices_.insert(it.data->deviceid);
        }
    }
    refresh_keymap();

    // What is already down passes through untouched, and no chord starts while it is held.
    XcbReply<xcb_query_keymap_reply_t> keymap(xcb_query_keymap_reply(connection_, xcb_query_keymap(connection_), nullptr));
    if (keymap) {
        for (unsigned code = 0; code < 256; ++code) {
            if (!(keymap->keys[code / 8] & (1u << (code % 8)))) continue;
            if (auto event = translate(XCB_INPUT_RAW_KEY_PRESS, code)) {
                down_.insert(event->button);
                matcher_.match(*event);
            }
        }
    }
    XcbReply<xcb_query_pointer_reply_t> pointer(xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, root_), nullptr));
    if (pointer) {
        constexpr std::pair<std::uint16_t, MouseButton> kMasks[] = {
            {XCB_BUTTON_MASK_1, MouseButton::left}, {XCB_BUTTON_MASK_2, MouseButton::middle}, {XCB_BUTTON_MASK_3, MouseButton::right}};
        for (const auto& [mask, button] : kMasks) {
            if (pointer->mask & mask) {
                down_.insert(button);
                matcher_.match(InputEvent::press(button));
            }
        }
    }
    xcb_flush(connection_);
    return std::nullopt;
}

xcb_window_t InputThread::active_window() const {
    if (active_window_atom_ == XCB_NONE) return XCB_NONE;
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, root_, active_window_atom_, XCB_ATOM_WINDOW, 0, 1), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) return XCB_NONE;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

void InputThread::refresh_keymap() {
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    min_keycode_ = setup->min_keycode;
    const auto count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
    XcbReply<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(
        connection_, xcb_get_keyboard_mapping(connection_, min_keycode_, count), nullptr));
    keysyms_.clear();
    if (!mapping) return;
    const auto* syms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const std::size_t per = mapping->keysyms_per_keycode;
    for (std::size_t i = 0; i < count; ++i) keysyms_.push_back(per ? syms[i * per] : 0);
}

std::optional<std::uint8_t> InputThread::keycode_of(std::uint16_t vk) const {
    const auto keysym = x11::keysym_from_virtual_key(vk);
    if (!keysym) return std::nullopt;
    for (std::size_t i = 0; i < keysyms_.size(); ++i) {
        if (keysyms_[i] == *keysym) return static_cast<std::uint8_t>(min_keycode_ + i);
    }
    return std::nullopt;
}

std::optional<InputEvent> InputThread::translate(std::uint16_t type, std::uint32_t detail) const {
    if (type == XCB_INPUT_RAW_KEY_PRESS || type == XCB_INPUT_RAW_KEY_RELEASE) {
        if (detail < min_keycode_ || detail - min_keycode_ >= keysyms_.size()) return std::nullopt;
        const auto vk = x11::virtual_key_from_keysym(keysyms_[detail - min_keycode_]);
        if (!vk) return std::nullopt;
        const TriggerButton key = Key{*vk};
        return type == XCB_INPUT_RAW_KEY_PRESS ? InputEvent::press(key) : InputEvent::release(key);
    }
    const bool press = type == XCB_INPUT_RAW_BUTTON_PRESS;
    switch (detail) {
        case 1: return press ? InputEvent::press(MouseButton::left) : InputEvent::release(MouseButton::left);
        case 2: return press ? InputEvent::press(MouseButton::middle) : InputEvent::release(MouseButton::middle);
        case 3: return press ? InputEvent::press(MouseButton::right) : InputEvent::release(MouseButton::right);
        case 8: return press ? InputEvent::press(MouseButton::x1) : InputEvent::release(MouseButton::x1);
        case 9: return press ? InputEvent::press(MouseButton::x2) : InputEvent::release(MouseButton::x2);
        // Wheel notches arrive as button presses 4-7; their releases mean nothing.
        case 4: return press ? std::optional(InputEvent::wheel(false, 120)) : std::nullopt;
        case 5: return press ? std::optional(InputEvent::wheel(false, -120)) : std::nullopt;
        case 6: return press ? std::optional(InputEvent::wheel(true, -120)) : std::nullopt;
        case 7: return press ? std::optional(InputEvent::wheel(true, 120)) : std::nullopt;
        default: return std::nullopt;
    }
}

// The core modifier state our own view of the keys down gives.
std::uint16_t InputThread::modifier_state() const {
    std::uint16_t state = 0;
    for (const auto& button : down_) {
        const auto* key = std::get_if<Key>(&button);
        if (!key) continue;
        if (key->code == 0xA0 || key->code == 0xA1) state |= XCB_MOD_MASK_SHIFT;
        if (key->code == 0xA2 || key->code == 0xA3) state |= XCB_MOD_MASK_CONTROL;
        if (key->code == 0xA4 || key->code == 0xA5) state |= XCB_MOD_MASK_1;
        if (key->code == 0x5B || key->code == 0x5C) state |= XCB_MOD_MASK_4;
    }
    return state;
}

// The terminal inputs of the bindings are held back by passive grabs. When every held input of a
// binding is a modifier key, the grab asks for exactly those modifiers (with the NumLock and
// CapsLock variants), so the key stays untouched otherwise; any other prefix needs every state.
void InputThread::regrab() {
    xcb_ungrab_key(connection_, XCB_GRAB_ANY, root_, kAnyModifier);
    xcb_ungrab_button(connection_, XCB_BUTTON_INDEX_ANY, root_, kAnyModifier);
    key_grabs_.clear();
    button_grabs_.clear();
    std::vector<std::string> refused;
    const auto grab = [&](auto& grabs, std::uint8_t detail, std::uint16_t mask, bool key) {
        const auto add = [&](std::uint16_t modifiers) {
            if (std::find(grabs.begin(), grabs.end(), std::pair{detail, modifiers}) != grabs.end()) return;
            grabs.emplace_back(detail, modifiers);
            const auto cookie = key ? xcb_grab_key_checked(connection_, 1, root_, modifiers, detail, XCB_GRAB_MODE_ASYNC,
                                                           XCB_GRAB_MODE_ASYNC)
                                    : xcb_grab_button_checked(connection_, 0, root_,
                                                              XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE,
                                                              XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE,
                                                              XCB_NONE, detail, modifiers);
            XcbReply<xcb_generic_error_t> error(xcb_request_check(connection_, cookie));
            if (error) refused.push_back(std::to_string(detail));
        };
        if (mask == kAnyModifier) add(kAnyModifier);
        else for (auto variant : kLockVariants) add(static_cast<std::uint16_t>(mask | variant));
    };
    for (const auto& binding : bindings_) {
        std::uint16_t mask = 0;
        for (const auto& held : binding.held) {
            const auto* key = std::get_if<Key>(&held);
            const std::uint16_t bit = key ? [&] {
                switch (key->code) {
                    case 0xA0: case 0xA1: return static_cast<std::uint16_t>(XCB_MOD_MASK_SHIFT);
                    case 0xA2: case 0xA3: return static_cast<std::uint16_t>(XCB_MOD_MASK_CONTROL);
                    case 0xA4: case 0xA5: return static_cast<std::uint16_t>(XCB_MOD_MASK_1);
                    case 0x5B: case 0x5C: return static_cast<std::uint16_t>(XCB_MOD_MASK_4);
                    default: return std::uint16_t{0};
                }
            }() : std::uint16_t{0};
            if (bit == 0) {
                mask = kAnyModifier;
                break;
            }
            mask |= bit;
        }
        if (const auto* wheel = std::get_if<WheelDirection>(&binding.terminal)) {
            constexpr std::uint8_t kWheelButtons[] = {4, 5, 6, 7};
            grab(button_grabs_, kWheelButtons[static_cast<std::size_t>(*wheel)], mask, false);
            continue;
        }
        const auto& terminal = std::get<TriggerButton>(binding.terminal);
        if (const auto* key = std::get_if<Key>(&terminal)) {
            if (auto keycode = keycode_of(key->code)) grab(key_grabs_, *keycode, mask, true);
            continue;
        }
        constexpr std::uint8_t kButtons[] = {1, 3, 2, 8, 9};
        grab(button_grabs_, kButtons[static_cast<std::size_t>(std::get<MouseButton>(terminal))], mask, false);
    }
    if (!refused.empty()) queue(ListenerError{"部分触发键已被其它程序独占，无法拦截"});
    xcb_flush(connection_);
}

bool InputThread::grabbed_key(std::uint8_t keycode, std::uint16_t state) const {
    return std::any_of(key_grabs_.begin(), key_grabs_.end(), [&](const auto& grab) {
        return grab.first == keycode && (grab.second == kAnyModifier || (grab.second & ~(XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2)) == state);
    });
}

bool InputThread::grabbed_button(std::uint8_t button, std::uint16_t state) const {
    return std::any_of(button_grabs_.begin(), button_grabs_.end(), [&](const auto& grab) {
        return grab.first == button && (grab.second == kAnyModifier || (grab.second & ~(XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2)) == state);
    });
}

ListenerStatus InputThread::status() const {
    ListenerStatus out = counters_;
    const auto now = Clock::now();
    const auto idle = [&](const std::optional<Clock::time_point>& last) -> std::optional<std::uint64_t> {
        if (!last) return std::nullopt;
        return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now - *last).count());
    };
    out.keyboard_idle_ms = idle(keyboard_last_);
    out.mouse_idle_ms = idle(mouse_last_);
    out.down.assign(down_.begin(), down_.end());
    out.swallowed.assign(swallowed_.begin(), swallowed_.end());
    return out;
}

void InputThread::cancel_recording() {
    if (!recording_) return;
    recording_.reset();
    matcher_.reset();
    queue(RecordingCancelled{});
    update_recording_grab();
}

// While a chord is recorded, and until every input it took is released, the whole keyboard and
// pointer are ours: nothing of the recording reaches other programs.
void InputThread::update_recording_grab() {
    const bool want = recording_.has_value() || !recording_swallow_.empty();
    if (want == recording_grab_) return;
    recording_grab_ = want;
    if (want) {
        xcb_grab_keyboard(connection_, 0, root_, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        xcb_grab_pointer(connection_, 0, root_, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE,
                         XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME);
    } else {
        xcb_ungrab_keyboard(connection_, XCB_CURRENT_TIME);
        xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
        keyboard_grab_key_.reset();
        pointer_grab_button_.reset();
    }
    xcb_flush(connection_);
}

void InputThread::apply(const ListenerCommand& command) {
    if (const auto* set = std::get_if<SetBindings>(&command)) {
        if (recording_) {
            queue(ListenerError{"请先结束录制，再更新触发器"});
            return;
        }
        auto valid = validate_trigger_bindings(set->bindings);
        if (const auto* error = std::get_if<TriggerBindingError>(&valid)) {
            queue(ListenerError{std::string(error->display_text())});
            return;
        }
        (void)matcher_.set_bindings(set->bindings);
        bindings_ = std::get<std::vector<TriggerBinding>>(std::move(valid));
        regrab();
    } else if (std::holds_alternative<StartRecording>(command)) {
        if (!recording_swallow_.empty()) {
            queue(ListenerError{"请先松开上次录制中按住的按键"});
            return;
        }
        matcher_.reset();
        recording_ = Recording{{}, std::nullopt, down_};
        update_recording_grab();
    } else if (std::holds_alternative<CancelRecording>(command)) {
        cancel_recording();
    } else if (const auto* enabled = std::get_if<SetEnabled>(&command)) {
        cancel_recording();
        matcher_.set_enabled(enabled->enabled);
    } else if (std::holds_alternative<QueryStatus>(command)) {
        queue(status());
    }
}

bool InputThread::drain_commands() {
    std::deque<ListenerCommand> commands;
    {
        std::lock_guard lock(shared_->mutex);
        commands.swap(shared_->commands);
    }
    for (const auto& command : commands) {
        if (std::holds_alternative<Stop>(command)) {
            cancel_recording();
            matcher_.set_enabled(false);
            if (swallowed_.empty()) return false;
            stop_deadline_ = Clock::now() + kStopGrace;
            continue;
        }
        // While a stop is pending every other command is discarded.
        if (!stop_deadline_) apply(command);
    }
    return true;
}

void InputThread::handle_core(std::uint8_t type, std::uint8_t detail) {
    // Core input reaches us only through one of our grabs, and while a grab holds the device the
    // server sends us no raw events for it: these events are the input the grab took.
    const bool is_key = type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE;
    const bool press = type == XCB_KEY_PRESS || type == XCB_BUTTON_PRESS;
    // The press that activated a passive grab was already taken as a raw event.
    if (press && skip_core_press_ == std::pair{is_key, detail}) {
        skip_core_press_.reset();
        return;
    }
    auto& count = is_key ? counters_.keyboard_events : counters_.mouse_events;
    count = saturating_increment(count);
    (is_key ? keyboard_last_ : mouse_last_) = Clock::now();
    if (auto found = std::find(echoes_.begin(), echoes_.end(), Echo{is_key, detail, press}); found != echoes_.end()) {
        echoes_.erase(found);
        counters_.injected_replay = saturating_increment(counters_.injected_replay);
        return;
    }
    const std::uint16_t raw_type = is_key ? (press ? XCB_INPUT_RAW_KEY_PRESS : XCB_INPUT_RAW_KEY_RELEASE)
                                          : (press ? XCB_INPUT_RAW_BUTTON_PRESS : XCB_INPUT_RAW_BUTTON_RELEASE);
    if (auto event = translate(raw_type, detail)) process(*event, is_key, detail, true);
}

void InputThread::handle_xcb_event(xcb_generic_event_t* event) {
    const std::uint8_t type = event->response_type & 0x7f;
    if (type >= XCB_KEY_PRESS && type <= XCB_BUTTON_RELEASE) {
        handle_core(type, reinterpret_cast<const xcb_key_press_event_t*>(event)->detail);
    } else if (type == XCB_GE_GENERIC) {
        const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
        if (generic->extension != xinput_opcode_) return;
        handle_raw(generic->event_type, reinterpret_cast<const xcb_input_raw_key_press_event_t*>(event));
    } else if (type == XCB_PROPERTY_NOTIFY) {
        const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (property->atom == active_window_atom_) foreground_maybe_changed_ = true;
    } else if (type == XCB_MAPPING_NOTIFY) {
        refresh_keymap();
        regrab();
    }
}

void InputThread::handle_raw(std::uint16_t type, const xcb_input_raw_key_press_event_t* raw) {
    const bool is_key = type == XCB_INPUT_RAW_KEY_PRESS || type == XCB_INPUT_RAW_KEY_RELEASE;
    if (!is_key && type != XCB_INPUT_RAW_BUTTON_PRESS && type != XCB_INPUT_RAW_BUTTON_RELEASE) return;
    auto& count = is_key ? counters_.keyboard_events : counters_.mouse_events;
    count = saturating_increment(count);
    (is_key ? keyboard_last_ : mouse_last_) = Clock::now();
    const auto detail = static_cast<std::uint8_t>(raw->detail);
    const bool press = type == XCB_INPUT_RAW_KEY_PRESS || type == XCB_INPUT_RAW_BUTTON_PRESS;
    if (xtest_devices_.contains(raw->sourceid)) {
        const Echo echo{is_key, detail, press};
        if (auto found = std::find(echoes_.begin(), echoes_.end(), echo); found != echoes_.end()) {
            echoes_.erase(found);
            counters_.injected_replay = saturating_increment(counters_.injected_replay);
            return;
        }
        if (!options_.treat_xtest_as_physical) {
            counters_.injected_foreign = saturating_increment(counters_.injected_foreign);
            return;
        }
    }
    if (auto event = translate(type, raw->detail)) process(*event, is_key, detail, false);
}

void InputThread::process(const InputEvent& event, bool is_key, std::uint8_t detail, bool via_grab) {
    // Did this event come to us instead of the focused window?
    bool intercepted = via_grab || recording_grab_;
    const std::uint16_t state = modifier_state();
    if (!intercepted && event.type != InputEvent::Type::release) {
        if (is_key && grabbed_key(detail, state)) {
            intercepted = true;
            keyboard_grab_key_ = detail;
            skip_core_press_ = std::pair{true, detail};
        } else if (!is_key && grabbed_button(detail, state)) {
            intercepted = true;
            // A wheel notch's grab ends with its own release at once.
            if (event.type == InputEvent::Type::press) pointer_grab_button_ = detail;
            skip_core_press_ = std::pair{false, detail};
        }
    }
    const bool ends_grab = event.type == InputEvent::Type::release &&
                           ((is_key && keyboard_grab_key_ == detail) || (!is_key && pointer_grab_button_ == detail));

    // A chord begun in one window never completes in another. The property notice only says the
    // window manager wrote the property; the window itself is compared, so a rewrite of the same
    // value breaks no chord. Notices arrive in order with the input, so the window read here is
    // never older than this event.
    if (foreground_maybe_changed_) {
        foreground_maybe_changed_ = false;
        if (const auto window = active_window(); window != foreground_) {
            foreground_ = window;
            counters_.foreground_changes = saturating_increment(counters_.foreground_changes);
            matcher_.reset();
            cancel_recording();
            hidden_presses_.clear();
        }
    }
    offer_overflow_notice();

    bool swallow = false;
    bool decided = false;
    std::vector<InputEvent> replay_events;
    const TriggerButton& button = event.button;
    if (event.type == InputEvent::Type::press) {
        down_.insert(button);
        if (release_swallow_.contains(button)) swallow = decided = true;
    } else if (event.type == InputEvent::Type::release) {
        down_.erase(button);
        if (!intercepted) replayed_down_.erase(button);
        if (release_swallow_.erase(button)) {
            (void)matcher_.match(event);
            swallow = decided = true;
        }
    }
    if (!decided && !recording_ && event.type != InputEvent::Type::wheel && recording_swallow_.contains(button)) {
        if (event.type == InputEvent::Type::release) recording_swallow_.erase(button);
        swallow = decided = true;
    }
    if (!decided && recording_) {
        bool to_recorder = true;
        bool new_press = false;
        if (event.type == InputEvent::Type::press) {
            if (recording_->pre_held.contains(button)) {
                to_recorder = false;
            } else if (button == TriggerButton{Key{0x1B}}) {
                recording_swallow_.insert(button);
                cancel_recording();
                swallow = decided = true;
                to_recorder = false;
            } else {
                new_press = recording_swallow_.insert(button).second;
            }
        } else if (event.type == InputEvent::Type::release) {
            if (recording_->pre_held.erase(button)) to_recorder = false;
            else if (!recording_swallow_.erase(button)) to_recorder = false;
        }
        if (to_recorder) {
            if (!recording_->waiting) recording_->waiting = recording_->recorder.feed(event);
            if (recording_swallow_.empty() && recording_->waiting) {
                queue(Recorded{*recording_->waiting});
                recording_.reset();
            } else if (new_press || event.type == InputEvent::Type::release) {
                queue(RecordingProgress{{recording_swallow_.begin(), recording_swallow_.end()}});
            }
            swallow = decided = true;
        }
    }
    if (!decided) {
        auto outcome = matcher_.match(event);
        for (auto id : outcome.fired) queue(Triggered{id});
        swallow = outcome.swallow;
        replay_events = std::move(outcome.replay);
    }
    if (event.type == InputEvent::Type::press) {
        if (swallow) swallowed_.insert(button);
        else swallowed_.erase(button);
        if (swallow && intercepted) hidden_presses_.insert(button);
    } else if (event.type == InputEvent::Type::release) {
        swallowed_.erase(button);
    }
    if (!replay_events.empty() || (intercepted && !swallow)) replay(replay_events, event, intercepted && !swallow);
    if (ends_grab) {
        if (is_key) keyboard_grab_key_.reset();
        else pointer_grab_button_.reset();
    }
    update_recording_grab();
}

// Hands held-back events on to the focused window, in order. Only what really came to us is
// replayed: an input the grabs did not catch has already been seen by the other program.
void InputThread::replay(const std::vector<InputEvent>& events, const InputEvent& current, bool current_intercepted) {
    std::vector<InputEvent> sequence;
    for (const auto& event : events) {
        if (event.type == InputEvent::Type::press && !hidden_presses_.erase(event.button)) continue;
        // A release is handed on only after its press was: the other program saw the rest.
        if (event.type == InputEvent::Type::release && !replayed_down_.contains(event.button)) continue;
        sequence.push_back(event);
    }
    if (current_intercepted) sequence.push_back(current);
    for (const auto& event : sequence) {
        if (event.type == InputEvent::Type::press) replayed_down_.insert(event.button);
        else if (event.type == InputEvent::Type::release) replayed_down_.erase(event.button);
    }
    if (sequence.empty()) return;
    // Our grabs would catch the synthetic events too: let go of the active grab and, for the
    // inputs replayed, of their passive grabs until the server has taken the synthetic events.
    xcb_ungrab_keyboard(connection_, XCB_CURRENT_TIME);
    xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
    keyboard_grab_key_.reset();
    pointer_grab_button_.reset();
    struct Fake {
        bool key;
        std::uint8_t detail;
        bool press;
    };
    std::vector<Fake> fakes;
    for (const auto& event : sequence) {
        const bool press = event.type != InputEvent::Type::release;
        if (event.type == InputEvent::Type::wheel) {
            constexpr std::uint8_t kWheelButtons[] = {4, 5, 6, 7};
            const auto button = kWheelButtons[static_cast<std::size_t>(wheel_direction(event.horizontal, event.delta))];
            // A wheel notch is a press and release of its button.
            fakes.push_back({false, button, true});
            fakes.push_back({false, button, false});
        } else if (const auto* k = std::get_if<Key>(&event.button)) {
            if (const auto keycode = keycode_of(k->code)) fakes.push_back({true, *keycode, press});
        } else {
            constexpr std::uint8_t kButtons[] = {1, 3, 2, 8, 9};
            fakes.push_back({false, kButtons[static_cast<std::size_t>(std::get<MouseButton>(event.button))], press});
        }
        if (event.type == InputEvent::Type::release) swallowed_.erase(event.button);
    }
    std::vector<std::pair<std::uint8_t, std::uint16_t>> lifted_keys;
    std::vector<std::pair<std::uint8_t, std::uint16_t>> lifted_buttons;
    for (const auto& fake : fakes) {
        auto& grabs = fake.key ? key_grabs_ : button_grabs_;
        auto& lifted = fake.key ? lifted_keys : lifted_buttons;
        for (const auto& grab : grabs) {
            if (grab.first != fake.detail || std::find(lifted.begin(), lifted.end(), grab) != lifted.end()) continue;
            lifted.push_back(grab);
            if (fake.key) xcb_ungrab_key(connection_, grab.first, root_, grab.second);
            else xcb_ungrab_button(connection_, grab.first, root_, grab.second);
        }
    }
    for (const auto& fake : fakes) {
        const std::uint8_t type = fake.key ? (fake.press ? XCB_KEY_PRESS : XCB_KEY_RELEASE)
                                           : (fake.press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE);
        echoes_.push_back({fake.key, fake.detail, fake.press});
            xcb_test_fake_input(connection_, type, fake.detail, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }
    if (!lifted_keys.empty() || !lifted_buttons.empty()) {
        // A round trip: the server has dispatched the synthetic events before the grabs return.
        round_trip();
        for (const auto& [keycode, modifiers] : lifted_keys)
            xcb_grab_key(connection_, 1, root_, modifiers, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        for (const auto& [button, modifiers] : lifted_buttons)
            xcb_grab_button(connection_, 0, root_, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE,
                            XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, button, modifiers);
    }
    // Echoes that never come back (a server that dropped them) must not hide real input forever.
    while (echoes_.size() > 64) echoes_.pop_front();
    xcb_flush(connection_);
}

void InputThread::handle_pending_xcb_events() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        handle_xcb_event(event);
        std::free(event);
    }
}

// A command acts after every input that happened before it was sent: a status counts that input,
// and bindings change only after a chord already typed has been matched. Input reaches us on our
// X connection and commands on another path, so the two can arrive out of order; a round trip
// brings in every event the server generated before it, and those are handled first.
void InputThread::catch_up_with_server() {
    round_trip();
    handle_pending_xcb_events();
}

void InputThread::run() {
    queue(Started{});
    const int xcb_fd = xcb_get_file_descriptor(connection_);
    for (;;) {
        pollfd fds[2] = {{xcb_fd, POLLIN, 0}, {shared_->wake_fd, POLLIN, 0}};
        const int timeout = stop_deadline_ ? kStopPollMs : -1;
        if (::poll(fds, 2, timeout) < 0 && errno != EINTR) {
            queue(ListenerError{"输入消息循环失败，监听已结束"});
            break;
        }
        if (fds[1].revents & POLLIN) {
            std::uint64_t value = 0;
            (void)::read(shared_->wake_fd, &value, sizeof value);
            catch_up_with_server();
            if (!drain_commands()) break;
        }
        handle_pending_xcb_events();
        if (xcb_connection_has_error(connection_)) {
            queue(ListenerError{"输入消息循环失败，监听已结束"});
            break;
        }
        if (stop_deadline_ && (swallowed_.empty() || Clock::now() >= *stop_deadline_)) break;
    }
    xcb_ungrab_key(connection_, XCB_GRAB_ANY, root_, kAnyModifier);
    xcb_ungrab_button(connection_, XCB_BUTTON_INDEX_ANY, root_, kAnyModifier);
    xcb_ungrab_keyboard(connection_, XCB_CURRENT_TIME);
    xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
    xcb_flush(connection_);
}

// The thread's body. The promise stays unanswered when the set-up cannot finish (it ran out of
// memory): the host then learns that the thread ended before answering.
void input_thread_main(std::shared_ptr<InputListener::Shared> shared, ListenerOptions options,
                       std::promise<std::optional<std::string>> started) {
    std::optional<InputThread> thread;
    std::optional<std::string> failure;
    try {
        thread.emplace(shared, options);
        failure = thread->set_up();
    } catch (const std::exception&) {
        return;
    }
    const bool ok = !failure;
    started.set_value(std::move(failure));
    if (ok) thread->run();
}

}  // namespace

InputListener::InputListener(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
InputListener::InputListener(InputListener&&) noexcept = default;
InputListener& InputListener::operator=(InputListener&& other) noexcept {
    if (this != &other) {
        // The listener being replaced must end its thread first: a running thread has no other owner.
        stop();
        shared_ = std::move(other.shared_);
    }
    return *this;
}

InputListener::~InputListener() {
    if (shared_) stop();
}

std::expected<InputListener, std::string> InputListener::start(const ListenerOptions& options) {
    auto shared = std::make_shared<Shared>();
    shared->wake_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (shared->wake_fd < 0) return std::unexpected(std::string("无法创建输入线程：") + std::strerror(errno));
    std::promise<std::optional<std::string>> started;
    auto started_future = started.get_future();
    try {
        shared->thread = std::thread([shared, options, started = std::move(started)]() mutable {
            pthread_setname_np(pthread_self(), "kestrelwire-inp");
            input_thread_main(shared, options, std::move(started));
            std::lock_guard lock(shared->mutex);
            shared->thread_ended = true;
            shared->events_ready.notify_all();
        });
    } catch (const std::system_error& error) {
        return std::unexpected(std::string("无法创建输入线程：") + error.what());
    }
    std::optional<std::string> failure;
    try {
        failure = started_future.get();
    } catch (const std::future_error&) {
        failure = "输入线程在初始化完成前结束";
    }
    if (failure) {
        shared->thread.join();
        return std::unexpected(*failure);
    }
    return InputListener(std::move(shared));
}

std::optional<std::string> InputListener::send(ListenerCommand command) {
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->thread_ended) return std::string("输入线程已经结束");
        shared_->commands.push_back(std::move(command));
    }
    const std::uint64_t one = 1;
    if (::write(shared_->wake_fd, &one, sizeof one) < 0 && errno != EAGAIN)
        return std::string("无法唤醒输入线程：") + std::strerror(errno);
    return std::nullopt;
}

std::optional<ListenerEvent> InputListener::try_receive() {
    std::lock_guard lock(shared_->mutex);
    if (shared_->events.empty()) return std::nullopt;
    auto event = std::move(shared_->events.front());
    shared_->events.pop_front();
    return event;
}

std::optional<ListenerEvent> InputListener::receive(std::chrono::milliseconds timeout) {
    std::unique_lock lock(shared_->mutex);
    shared_->events_ready.wait_for(lock, timeout, [&] { return !shared_->events.empty() || shared_->thread_ended; });
    if (shared_->events.empty()) return std::nullopt;
    auto event = std::move(shared_->events.front());
    shared_->events.pop_front();
    return event;
}

void InputListener::stop() {
    if (!shared_) return;
    (void)send(Stop{});
    if (shared_->thread.joinable()) shared_->thread.join();
}

}  // namespace kestrelwire
