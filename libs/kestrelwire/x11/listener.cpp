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
#include <utility>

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
constexpr std::uint32_t kAnyModifier = XCB_INPUT_MODIFIER_MASK_ANY;
constexpr std::uint32_t kLockVariants[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                           XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
constexpr std::uint32_t kKeyEvents =
    XCB_INPUT_XI_EVENT_MASK_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_KEY_RELEASE;
// Motion is only counted; a grab keeps it from the raw events, so the grab takes it too.
constexpr std::uint32_t kPointerEvents = XCB_INPUT_XI_EVENT_MASK_BUTTON_PRESS |
                                         XCB_INPUT_XI_EVENT_MASK_BUTTON_RELEASE |
                                         XCB_INPUT_XI_EVENT_MASK_MOTION;

std::uint64_t saturating_increment(std::uint64_t value) {
    return value == UINT64_MAX ? value : value + 1;
}

struct XcbFree {
    void operator()(void* pointer) const { std::free(pointer); }
};
template <class T> using XcbReply = std::unique_ptr<T, XcbFree>;

struct XcbDisconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};

// X button numbers: 1 left, 2 middle, 3 right, 4-7 the wheel (up, down, left, right), 8 and 9
// the side buttons.
std::uint8_t x_button(MouseButton button) {
    constexpr std::uint8_t kButtons[] = {1, 3, 2, 8, 9};
    return kButtons[static_cast<std::size_t>(button)];
}
std::uint8_t x_button(WheelDirection direction) {
    constexpr std::uint8_t kWheelButtons[] = {4, 5, 6, 7};
    return kWheelButtons[static_cast<std::size_t>(direction)];
}

// The core modifier a key sets; 0 for any other key.
std::uint32_t modifier_of(const TriggerButton& button) {
    const auto* key = std::get_if<Key>(&button);
    if (!key) return 0;
    switch (key->code) {
    case 0xA0:
    case 0xA1:
        return XCB_MOD_MASK_SHIFT;
    case 0xA2:
    case 0xA3:
        return XCB_MOD_MASK_CONTROL;
    case 0xA4:
    case 0xA5:
        return XCB_MOD_MASK_1;
    case 0x5B:
    case 0x5C:
        return XCB_MOD_MASK_4;
    default:
        return 0;
    }
}

// A key (keycode) or a pointer button (button number) as the server names it.
struct XInput {
    bool key = false;
    std::uint8_t detail = 0;
    friend auto operator<=>(const XInput&, const XInput&) = default;
};

// One synthetic press or release; also what we expect back from the raw events when we sent it.
struct Synthetic {
    XInput input;
    bool press = false;
    friend bool operator==(const Synthetic&, const Synthetic&) = default;
};

// How an input reached us.
enum class Arrival : std::uint8_t {
    observed,    // a raw event: the focused window has the input too
    activating,  // a raw press that one of our passive grabs took: the device waits, frozen, for
                 // us to keep the press or hand it on
    grabbed,     // an event of a grab of ours that is already active
};

// Who produced an input.
enum class Source : std::uint8_t { physical, our_replay, foreign };

struct Recording {
    ChordRecorder recorder;
    std::optional<TriggerBinding> waiting;
    std::set<TriggerButton> pre_held;
};

std::string replay_failure_text(std::size_t inserted, std::size_t total) {
    return "输入补发失败（" + std::to_string(inserted) + "/" + std::to_string(total) +
           "），监听已暂停；请检查目标应用权限后重新启用";
}

class InputThread {
public:
    InputThread(std::shared_ptr<InputListener::Shared> shared, ListenerOptions options)
        : shared_(std::move(shared)), options_(options),
          matcher_(std::get<TriggerMatcher>(TriggerMatcher::create({}))) {}

    std::optional<std::string> set_up();
    void run();

private:
    // ---- events to the host ----
    void queue(ListenerEvent event) {
        if (!shared_->offer(std::move(event))) overflow_ = true;
    }
    void offer_overflow_notice() {
        if (overflow_ && shared_->offer(ListenerError{"提示队列已满，部分触发通知被丢弃"}))
            overflow_ = false;
    }

    // ---- commands ----
    bool drain_commands();  // false once the loop should end at once
    void apply(const ListenerCommand& command);
    void start_recording();
    void cancel_recording();

    // ---- X input ----
    xcb_connection_t* connection() const { return connection_.get(); }
    // Returns once the server has handled every request sent so far.
    void round_trip() const {
        XcbReply<xcb_get_input_focus_reply_t> reply(
            xcb_get_input_focus_reply(connection(), xcb_get_input_focus(connection()), nullptr));
    }
    std::optional<std::string> select_input();
    bool find_devices();
    void take_stock_of_inputs_down();
    void catch_up_with_server();
    std::size_t handle_pending_xcb_events();
    void handle_xcb_event(const xcb_generic_event_t* event);
    xcb_window_t active_window() const;
    void count_event(bool is_key);
    Source source_of(std::optional<Synthetic> input, std::uint16_t sourceid);
    void handle_raw(std::uint16_t type, const xcb_input_raw_key_press_event_t* raw);
    void handle_grabbed(std::uint16_t type, const xcb_input_key_press_event_t* event,
                        std::optional<XInput> answered);
    std::optional<InputEvent> translate(bool is_key, bool press, std::uint32_t detail) const;
    void process(const InputEvent& event, XInput input, Arrival arrival);
    void hand_on(std::vector<InputEvent> replay_events, const InputEvent& current, XInput input,
                 Arrival arrival, bool swallow);
    void refresh_keymap();
    std::optional<std::uint8_t> keycode_of(std::uint16_t vk) const;
    std::uint32_t modifier_state() const;
    void regrab();
    bool grab_passive(XInput input, std::vector<std::uint32_t>& modifiers);
    void ungrab_passive(XInput input, const std::vector<std::uint32_t>& modifiers);
    bool takes(XInput input, std::uint32_t state) const;
    void allow(bool keyboard, xcb_input_event_mode_t mode);
    void ungrab_device(bool keyboard);
    std::optional<std::vector<Synthetic>> synthetic_inputs(const InputEvent& event) const;
    bool send_synthetic(const Synthetic& input);
    void replay(const std::vector<InputEvent>& sequence);
    void replay_failed(const std::vector<InputEvent>& sequence, std::size_t inserted,
                       const std::vector<Synthetic>& sent);
    bool take_recording_grab();
    void end_recording_grab_when_done();
    ListenerStatus status() const;

    std::shared_ptr<InputListener::Shared> shared_;
    ListenerOptions options_;
    TriggerMatcher matcher_;
    std::vector<TriggerBinding> bindings_;

    std::unique_ptr<xcb_connection_t, XcbDisconnect> connection_;
    xcb_window_t root_ = XCB_NONE;
    std::uint8_t xinput_opcode_ = 0;
    xcb_atom_t active_window_atom_ = XCB_NONE;
    xcb_input_device_id_t keyboard_device_ = 0;  // the master keyboard and pointer we grab
    xcb_input_device_id_t pointer_device_ = 0;
    std::set<std::uint16_t> xtest_devices_;
    std::uint8_t min_keycode_ = 8;
    std::vector<std::uint32_t> keysyms_;  // first keysym of each keycode from min_keycode_
    // Our passive grabs on the root window, each in the listed modifier states.
    std::map<XInput, std::vector<std::uint32_t>> passive_grabs_;

    std::set<TriggerButton> down_;
    std::set<TriggerButton> swallowed_;  // down, and the press hidden and not handed back
    std::set<TriggerButton> release_swallow_;
    std::set<TriggerButton> recording_swallow_;
    std::set<TriggerButton> hidden_presses_;  // presses held back that the matcher may hand back
    std::set<TriggerButton> replayed_down_;   // inputs whose press we handed on and that are down
    std::optional<Recording> recording_;
    bool recording_grab_ = false;  // our active grab of both devices for a recording
    // A passive grab that a press activated and that we kept (the keyboard's lasts until its key
    // is released, the pointer's until every button is up).
    bool keyboard_grabbed_ = false;
    bool pointer_grabbed_ = false;
    // The press whose grab activation its raw event answered; the grab's own event of it comes
    // next.
    std::optional<XInput> answered_press_;
    std::deque<Synthetic> echoes_;
    std::size_t synthetic_count_ = 0;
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
    connection_.reset(xcb_connect(nullptr, &screen_number));
    if (xcb_connection_has_error(connection())) return "无法连接 X 服务器";
    const xcb_setup_t* setup = xcb_get_setup(connection());
    auto screens = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screen_number && screens.rem; ++i)
        xcb_screen_next(&screens);
    root_ = screens.data->root;

    const auto* xinput = xcb_get_extension_data(connection(), &xcb_input_id);
    if (!xinput || !xinput->present) return "X 服务器不支持 XInput 扩展";
    xinput_opcode_ = xinput->major_opcode;
    XcbReply<xcb_input_xi_query_version_reply_t> version(xcb_input_xi_query_version_reply(
        connection(), xcb_input_xi_query_version(connection(), 2, 2), nullptr));
    if (!version || version->major_version < 2) return "X 服务器不支持 XInput 2";
    const auto* xtest = xcb_get_extension_data(connection(), &xcb_test_id);
    if (!xtest || !xtest->present) return "X 服务器不支持 XTest 扩展";
    if (auto failure = select_input()) return failure;
    if (!find_devices()) return "X 服务器没有可用的主键盘和鼠标";
    refresh_keymap();
    take_stock_of_inputs_down();
    xcb_flush(connection());
    return std::nullopt;
}

std::optional<std::string> InputThread::select_input() {
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t mask;
    } selection{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
                XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE |
                    XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS |
                    XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE |
                    XCB_INPUT_XI_EVENT_MASK_RAW_MOTION};
    XcbReply<xcb_generic_error_t> selected(xcb_request_check(
        connection(), xcb_input_xi_select_events_checked(connection(), root_, 1, &selection.head)));
    if (selected) return "无法订阅 XInput 原始输入事件";

    const std::uint32_t root_mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection(), root_, XCB_CW_EVENT_MASK, &root_mask);
    const char* atom_name = "_NET_ACTIVE_WINDOW";
    XcbReply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
        connection(),
        xcb_intern_atom(connection(), 0, static_cast<std::uint16_t>(std::strlen(atom_name)),
                        atom_name),
        nullptr));
    if (atom) active_window_atom_ = atom->atom;
    foreground_ = active_window();
    return std::nullopt;
}

// The grabs go to the master pair our own requests act on (the client pointer and its keyboard).
// Synthetic input of any program comes from the XTEST slave devices, one pair per master,
// "Virtual core XTEST keyboard" and "Virtual core XTEST pointer" for the core pair; events carry
// the slave they came from as their source.
bool InputThread::find_devices() {
    XcbReply<xcb_input_xi_get_client_pointer_reply_t> client_pointer(
        xcb_input_xi_get_client_pointer_reply(
            connection(), xcb_input_xi_get_client_pointer(connection(), XCB_NONE), nullptr));
    XcbReply<xcb_input_xi_query_device_reply_t> devices(xcb_input_xi_query_device_reply(
        connection(), xcb_input_xi_query_device(connection(), XCB_INPUT_DEVICE_ALL), nullptr));
    if (!devices) return false;
    for (auto it = xcb_input_xi_query_device_infos_iterator(devices.get()); it.rem;
         xcb_input_xi_device_info_next(&it)) {
        const auto* info = it.data;
        const std::string name(
            xcb_input_xi_device_info_name(info),
            static_cast<std::size_t>(xcb_input_xi_device_info_name_length(info)));
        if (name.find("XTEST") != std::string::npos) xtest_devices_.insert(info->deviceid);
        const bool chosen =
            client_pointer ? info->deviceid == client_pointer->deviceid : pointer_device_ == 0;
        if (info->type == XCB_INPUT_DEVICE_TYPE_MASTER_POINTER && chosen) {
            pointer_device_ = info->deviceid;
            keyboard_device_ = info->attachment;
        }
    }
    return pointer_device_ != 0 && keyboard_device_ != 0;
}

// What is already down passes through untouched, and no chord starts while it is held.
void InputThread::take_stock_of_inputs_down() {
    XcbReply<xcb_query_keymap_reply_t> keymap(
        xcb_query_keymap_reply(connection(), xcb_query_keymap(connection()), nullptr));
    if (keymap) {
        for (unsigned code = 0; code < 256; ++code) {
            if (!(keymap->keys[code / 8] & (1u << (code % 8)))) continue;
            if (auto event = translate(true, true, code)) {
                down_.insert(event->button);
                matcher_.match(*event);
            }
        }
    }
    XcbReply<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(connection(), xcb_query_pointer(connection(), root_), nullptr));
    if (pointer) {
        constexpr std::pair<std::uint16_t, MouseButton> kMasks[] = {
            {XCB_BUTTON_MASK_1, MouseButton::left},
            {XCB_BUTTON_MASK_2, MouseButton::middle},
            {XCB_BUTTON_MASK_3, MouseButton::right}};
        for (const auto& [mask, button] : kMasks) {
            if (pointer->mask & mask) {
                down_.insert(button);
                matcher_.match(InputEvent::press(button));
            }
        }
    }
}

xcb_window_t InputThread::active_window() const {
    if (active_window_atom_ == XCB_NONE) return XCB_NONE;
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection(),
        xcb_get_property(connection(), 0, root_, active_window_atom_, XCB_ATOM_WINDOW, 0, 1),
        nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return XCB_NONE;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

void InputThread::refresh_keymap() {
    const xcb_setup_t* setup = xcb_get_setup(connection());
    min_keycode_ = setup->min_keycode;
    const auto count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
    XcbReply<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(
        connection(), xcb_get_keyboard_mapping(connection(), min_keycode_, count), nullptr));
    keysyms_.clear();
    if (!mapping) return;
    const auto* syms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const std::size_t per = mapping->keysyms_per_keycode;
    for (std::size_t i = 0; i < count; ++i)
        keysyms_.push_back(per ? syms[i * per] : 0);
}

std::optional<std::uint8_t> InputThread::keycode_of(std::uint16_t vk) const {
    const auto keysym = x11::keysym_from_virtual_key(vk);
    if (!keysym) return std::nullopt;
    for (std::size_t i = 0; i < keysyms_.size(); ++i) {
        if (keysyms_[i] == *keysym) return static_cast<std::uint8_t>(min_keycode_ + i);
    }
    return std::nullopt;
}

std::optional<InputEvent> InputThread::translate(bool is_key, bool press,
                                                 std::uint32_t detail) const {
    if (is_key) {
        if (detail < min_keycode_ || detail - min_keycode_ >= keysyms_.size()) return std::nullopt;
        const auto vk = x11::virtual_key_from_keysym(keysyms_[detail - min_keycode_]);
        if (!vk) return std::nullopt;
        const TriggerButton key = Key{*vk};
        return press ? InputEvent::press(key) : InputEvent::release(key);
    }
    const auto button = [&](MouseButton b) {
        return press ? InputEvent::press(b) : InputEvent::release(b);
    };
    switch (detail) {
    case 1:
        return button(MouseButton::left);
    case 2:
        return button(MouseButton::middle);
    case 3:
        return button(MouseButton::right);
    case 8:
        return button(MouseButton::x1);
    case 9:
        return button(MouseButton::x2);
    // Wheel notches arrive as button presses 4-7; their releases mean nothing.
    case 4:
        return press ? std::optional(InputEvent::wheel(false, 120)) : std::nullopt;
    case 5:
        return press ? std::optional(InputEvent::wheel(false, -120)) : std::nullopt;
    case 6:
        return press ? std::optional(InputEvent::wheel(true, -120)) : std::nullopt;
    case 7:
        return press ? std::optional(InputEvent::wheel(true, 120)) : std::nullopt;
    default:
        return std::nullopt;
    }
}

// The core modifier state our own view of the keys down gives.
std::uint32_t InputThread::modifier_state() const {
    std::uint32_t state = 0;
    for (const auto& button : down_)
        state |= modifier_of(button);
    return state;
}

// Passive grabs freeze the device on the press that activates them until we answer: the press
// is then either kept (the grab stays until the input is released) or handed back to the server,
// which delivers it as if we had never grabbed it. The states another program holds already are
// dropped from `modifiers`; false when there were any.
bool InputThread::grab_passive(XInput input, std::vector<std::uint32_t>& modifiers) {
    const std::uint32_t mask = input.key ? kKeyEvents : kPointerEvents;
    XcbReply<xcb_input_xi_passive_grab_device_reply_t> reply(xcb_input_xi_passive_grab_device_reply(
        connection(),
        xcb_input_xi_passive_grab_device(
            connection(), XCB_CURRENT_TIME, root_, XCB_NONE, input.detail,
            input.key ? keyboard_device_ : pointer_device_,
            static_cast<std::uint16_t>(modifiers.size()), 1,
            input.key ? XCB_INPUT_GRAB_TYPE_KEYCODE : XCB_INPUT_GRAB_TYPE_BUTTON,
            XCB_INPUT_GRAB_MODE_22_SYNC, XCB_INPUT_GRAB_MODE_22_ASYNC, 0, &mask, modifiers.data()),
        nullptr));
    if (!reply) return false;
    const auto* refused = xcb_input_xi_passive_grab_device_modifiers(reply.get());
    for (int i = 0; i < xcb_input_xi_passive_grab_device_modifiers_length(reply.get()); ++i)
        std::erase(modifiers, refused[i].modifiers);
    return reply->num_modifiers == 0;
}

void InputThread::ungrab_passive(XInput input, const std::vector<std::uint32_t>& modifiers) {
    xcb_input_xi_passive_ungrab_device(
        connection(), root_, input.detail, input.key ? keyboard_device_ : pointer_device_,
        static_cast<std::uint16_t>(modifiers.size()),
        input.key ? XCB_INPUT_GRAB_TYPE_KEYCODE : XCB_INPUT_GRAB_TYPE_BUTTON, modifiers.data());
}

// The terminal inputs of the bindings are held back by passive grabs. When every held input of a
// binding is a modifier key, the grab asks for exactly those modifiers (with the NumLock and
// CapsLock variants), so the key stays untouched otherwise; any other prefix needs every state.
void InputThread::regrab() {
    for (const auto& [input, modifiers] : passive_grabs_)
        ungrab_passive(input, modifiers);
    passive_grabs_.clear();
    for (const auto& binding : bindings_) {
        std::uint32_t mask = 0;
        for (const auto& held : binding.held) {
            const std::uint32_t bit = modifier_of(held);
            if (bit == 0) {
                mask = kAnyModifier;
                break;
            }
            mask |= bit;
        }
        std::optional<XInput> input;
        if (const auto* wheel = std::get_if<WheelDirection>(&binding.terminal)) {
            input = XInput{false, x_button(*wheel)};
        } else if (const auto* key = std::get_if<Key>(&std::get<TriggerButton>(binding.terminal))) {
            if (auto keycode = keycode_of(key->code)) input = XInput{true, *keycode};
        } else {
            input = XInput{
                false, x_button(std::get<MouseButton>(std::get<TriggerButton>(binding.terminal)))};
        }
        if (!input) continue;
        auto& modifiers = passive_grabs_[*input];
        const auto add = [&](std::uint32_t state) {
            if (std::find(modifiers.begin(), modifiers.end(), state) == modifiers.end())
                modifiers.push_back(state);
        };
        if (mask == kAnyModifier)
            add(kAnyModifier);
        else
            for (auto variant : kLockVariants)
                add(mask | variant);
    }
    bool refused = false;
    for (auto& [input, modifiers] : passive_grabs_)
        refused |= !grab_passive(input, modifiers);
    if (refused) queue(ListenerError{"部分触发键已被其它程序独占，无法拦截"});
    xcb_flush(connection());
}

// Whether one of our passive grabs takes this press in this modifier state.
bool InputThread::takes(XInput input, std::uint32_t state) const {
    const auto found = passive_grabs_.find(input);
    if (found == passive_grabs_.end()) return false;
    return std::any_of(found->second.begin(), found->second.end(), [&](std::uint32_t modifiers) {
        return modifiers == kAnyModifier ||
               (modifiers & ~std::uint32_t{XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2}) == state;
    });
}

void InputThread::allow(bool keyboard, xcb_input_event_mode_t mode) {
    xcb_input_xi_allow_events(connection(), XCB_CURRENT_TIME,
                              keyboard ? keyboard_device_ : pointer_device_, mode, 0, root_);
    xcb_flush(connection());
}

void InputThread::ungrab_device(bool keyboard) {
    xcb_input_xi_ungrab_device(connection(), XCB_CURRENT_TIME,
                               keyboard ? keyboard_device_ : pointer_device_);
    if (keyboard)
        keyboard_grabbed_ = false;
    else
        pointer_grabbed_ = false;
}

ListenerStatus InputThread::status() const {
    ListenerStatus out = counters_;
    const auto now = Clock::now();
    const auto idle =
        [&](const std::optional<Clock::time_point>& last) -> std::optional<std::uint64_t> {
        if (!last) return std::nullopt;
        return static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(now - *last).count());
    };
    out.keyboard_idle_ms = idle(keyboard_last_);
    out.mouse_idle_ms = idle(mouse_last_);
    out.down.assign(down_.begin(), down_.end());
    out.swallowed.assign(swallowed_.begin(), swallowed_.end());
    return out;
}

// While a chord is recorded, and until every input it took is released, the whole keyboard and
// pointer are ours: nothing of the recording reaches other programs. A device another program
// holds already cannot be taken, and then there is no recording.
bool InputThread::take_recording_grab() {
    if (recording_grab_) return true;
    const auto grab = [&](xcb_input_device_id_t device, std::uint32_t mask) {
        XcbReply<xcb_input_xi_grab_device_reply_t> reply(xcb_input_xi_grab_device_reply(
            connection(),
            xcb_input_xi_grab_device(connection(), root_, XCB_CURRENT_TIME, XCB_NONE, device,
                                     XCB_INPUT_GRAB_MODE_22_ASYNC, XCB_INPUT_GRAB_MODE_22_ASYNC, 0,
                                     1, &mask),
            nullptr));
        return reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    };
    if (!grab(keyboard_device_, kKeyEvents)) return false;
    if (!grab(pointer_device_, kPointerEvents)) {
        ungrab_device(true);
        xcb_flush(connection());
        return false;
    }
    // The recording's grabs replace any passive grab that was active.
    keyboard_grabbed_ = false;
    pointer_grabbed_ = false;
    recording_grab_ = true;
    return true;
}

void InputThread::end_recording_grab_when_done() {
    if (!recording_grab_ || recording_ || !recording_swallow_.empty()) return;
    recording_grab_ = false;
    ungrab_device(true);
    ungrab_device(false);
    xcb_flush(connection());
}

void InputThread::start_recording() {
    if (!recording_swallow_.empty()) {
        queue(ListenerError{"请先松开上次录制中按住的按键"});
        return;
    }
    if (!take_recording_grab()) {
        queue(ListenerError{"键盘或鼠标已被其它程序独占，无法开始录制"});
        return;
    }
    matcher_.reset();
    recording_ = Recording{{}, std::nullopt, down_};
}

void InputThread::cancel_recording() {
    if (!recording_) return;
    recording_.reset();
    matcher_.reset();
    queue(RecordingCancelled{});
    end_recording_grab_when_done();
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
        start_recording();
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

void InputThread::count_event(bool is_key) {
    auto& count = is_key ? counters_.keyboard_events : counters_.mouse_events;
    count = saturating_increment(count);
    (is_key ? keyboard_last_ : mouse_last_) = Clock::now();
}

// Synthetic input, ours and other programs', comes from the XTEST devices. Only physical input
// is matched, recorded or hidden; the rest is counted. `input` is none for motion, which we never
// send ourselves.
Source InputThread::source_of(std::optional<Synthetic> input, std::uint16_t sourceid) {
    if (!xtest_devices_.contains(sourceid)) return Source::physical;
    if (input) {
        if (auto found = std::find(echoes_.begin(), echoes_.end(), *input);
            found != echoes_.end()) {
            echoes_.erase(found);
            counters_.injected_replay = saturating_increment(counters_.injected_replay);
            return Source::our_replay;
        }
    }
    if (options_.treat_xtest_as_physical) return Source::physical;
    counters_.injected_foreign = saturating_increment(counters_.injected_foreign);
    return Source::foreign;
}

void InputThread::handle_raw(std::uint16_t type, const xcb_input_raw_key_press_event_t* raw) {
    const bool is_key = type == XCB_INPUT_RAW_KEY_PRESS || type == XCB_INPUT_RAW_KEY_RELEASE;
    // While a grab of ours holds a device the server sends us no raw events for it: one that
    // comes means the passive grab we kept has ended (with the release of its input).
    if (is_key)
        keyboard_grabbed_ = false;
    else
        pointer_grabbed_ = false;
    if (type == XCB_INPUT_RAW_MOTION) {
        count_event(false);
        (void)source_of(std::nullopt, raw->sourceid);
        return;
    }
    if (!is_key && type != XCB_INPUT_RAW_BUTTON_PRESS && type != XCB_INPUT_RAW_BUTTON_RELEASE)
        return;
    count_event(is_key);
    const bool press = type == XCB_INPUT_RAW_KEY_PRESS || type == XCB_INPUT_RAW_BUTTON_PRESS;
    const XInput input{is_key, static_cast<std::uint8_t>(raw->detail)};
    if (source_of(Synthetic{input, press}, raw->sourceid) != Source::physical) return;
    const auto event = translate(is_key, press, raw->detail);
    if (!event) return;
    // A press that one of our passive grabs takes reaches us twice: first here, then as the
    // grab's own event, which is answered from this one.
    const bool activating = press && takes(input, modifier_state());
    process(*event, input, activating ? Arrival::activating : Arrival::observed);
}

// Key, button and motion events come only from our own grabs: we select none on any window.
// `answered` is the press whose grab activation its raw event answered just before.
void InputThread::handle_grabbed(std::uint16_t type, const xcb_input_key_press_event_t* event,
                                 std::optional<XInput> answered) {
    if (type == XCB_INPUT_MOTION) {
        count_event(false);
        (void)source_of(std::nullopt, event->sourceid);
        return;
    }
    const bool is_key = type == XCB_INPUT_KEY_PRESS || type == XCB_INPUT_KEY_RELEASE;
    const bool press = type == XCB_INPUT_KEY_PRESS || type == XCB_INPUT_BUTTON_PRESS;
    const XInput input{is_key, static_cast<std::uint8_t>(event->detail)};
    if (press && answered == input) return;
    const bool active =
        recording_grab_ || (is_key ? keyboard_grabbed_ : pointer_grabbed_);
    if (press && !active) {
        // A passive grab took a press nobody answered from its raw event: synthetic input of
        // another program (left out on the raw path), or a modifier state we did not foresee.
        // Either way the server hands it on as if we had never grabbed it.
        allow(is_key, XCB_INPUT_EVENT_MODE_REPLAY_DEVICE);
        return;
    }
    count_event(is_key);
    if (source_of(Synthetic{input, press}, event->sourceid) != Source::physical) return;
    if (auto translated = translate(is_key, press, event->detail))
        process(*translated, input, Arrival::grabbed);
}

void InputThread::process(const InputEvent& event, XInput input, Arrival arrival) {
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
    const bool intercepted = arrival != Arrival::observed;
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
    if (!decided && !recording_ && event.type != InputEvent::Type::wheel &&
        recording_swallow_.contains(button)) {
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
            if (recording_->pre_held.erase(button))
                to_recorder = false;
            else if (!recording_swallow_.erase(button))
                to_recorder = false;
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
        for (auto id : outcome.fired)
            queue(Triggered{id});
        swallow = outcome.swallow;
        replay_events = std::move(outcome.replay);
    }
    if (event.type == InputEvent::Type::press) {
        // Only what a grab took is hidden: other programs have the rest already. While the
        // recording holds the devices nothing it takes is handed on.
        if (intercepted && (swallow || recording_grab_))
            swallowed_.insert(button);
        else
            swallowed_.erase(button);
        if (swallow && intercepted) hidden_presses_.insert(button);
    } else if (event.type == InputEvent::Type::release) {
        swallowed_.erase(button);
    }
    hand_on(std::move(replay_events), event, input, arrival, swallow);
    // A press held back stays a candidate for handing back only until its release.
    if (event.type == InputEvent::Type::release) hidden_presses_.erase(button);
    end_recording_grab_when_done();
}

// Hands held-back events on to the focused window, in order. Only what really came to us is
// replayed: an input the grabs did not catch has already been seen by the other program.
void InputThread::hand_on(std::vector<InputEvent> replay_events, const InputEvent& current,
                          XInput input, Arrival arrival, bool swallow) {
    std::vector<InputEvent> sequence;
    auto handed_on = replayed_down_;
    for (const auto& event : replay_events) {
        if (event.type == InputEvent::Type::press) {
            if (!hidden_presses_.erase(event.button)) continue;
            handed_on.insert(event.button);
        }
        // A release is handed on only after its press was: the other program saw the rest.
        if (event.type == InputEvent::Type::release && !handed_on.erase(event.button)) continue;
        sequence.push_back(event);
    }
    if (arrival == Arrival::activating) {
        if (!swallow && sequence.empty()) {
            // Nothing to put before it: the server delivers the press itself, unchanged.
            allow(input.key, XCB_INPUT_EVENT_MODE_REPLAY_DEVICE);
            if (current.type == InputEvent::Type::press) replayed_down_.insert(current.button);
            answered_press_ = input;
            return;
        }
        allow(input.key, XCB_INPUT_EVENT_MODE_ASYNC_DEVICE);
        if (input.key)
            keyboard_grabbed_ = true;
        else
            pointer_grabbed_ = true;
        answered_press_ = input;
    }
    if (arrival != Arrival::observed && !swallow) sequence.push_back(current);
    if (!sequence.empty()) replay(sequence);
}

// The synthetic presses and releases that replay one event; none when a key has no keycode in
// the current keymap.
std::optional<std::vector<Synthetic>> InputThread::synthetic_inputs(const InputEvent& event) const {
    if (event.type == InputEvent::Type::wheel) {
        // A wheel notch is a press and release of its button.
        const XInput wheel{false, x_button(wheel_direction(event.horizontal, event.delta))};
        return std::vector<Synthetic>{{wheel, true}, {wheel, false}};
    }
    const bool press = event.type == InputEvent::Type::press;
    if (const auto* key = std::get_if<Key>(&event.button)) {
        const auto keycode = keycode_of(key->code);
        if (!keycode) return std::nullopt;
        return std::vector<Synthetic>{{{true, *keycode}, press}};
    }
    return std::vector<Synthetic>{{{false, x_button(std::get<MouseButton>(event.button))}, press}};
}

// Sends one synthetic input and waits for the server's answer; false when it was refused.
bool InputThread::send_synthetic(const Synthetic& input) {
    if (synthetic_count_++ == options_.refused_synthetic_input) return false;
    const std::uint8_t type = input.input.key
                                  ? (input.press ? XCB_KEY_PRESS : XCB_KEY_RELEASE)
                                  : (input.press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE);
    XcbReply<xcb_generic_error_t> error(xcb_request_check(
        connection(), xcb_test_fake_input_checked(connection(), type, input.input.detail,
                                                  XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0)));
    if (error) return false;
    echoes_.push_back(input);
    // Echoes that never come back (a server that dropped them) must not hide real input forever.
    while (echoes_.size() > 64)
        echoes_.pop_front();
    return true;
}

// Replays the sequence with synthetic input, one event after the other, stopping at the first
// the server refuses. The recording's grab is never lifted for it: the focused window lost its
// focus to that grab and expects nothing until it ends.
void InputThread::replay(const std::vector<InputEvent>& sequence) {
    if (recording_grab_) return;
    // Our grabs would catch the synthetic events: let go of an active grab and, for the inputs
    // replayed, of their passive grabs until the server has taken the synthetic events.
    ungrab_device(true);
    ungrab_device(false);
    std::vector<std::vector<Synthetic>> plans;
    std::set<XInput> lifted;
    for (const auto& event : sequence) {
        auto plan = synthetic_inputs(event);
        if (!plan) break;
        for (const auto& synthetic : *plan) {
            const auto grab = passive_grabs_.find(synthetic.input);
            if (grab != passive_grabs_.end() && lifted.insert(synthetic.input).second)
                ungrab_passive(grab->first, grab->second);
        }
        plans.push_back(std::move(*plan));
    }
    std::size_t inserted = 0;
    std::vector<Synthetic> sent;
    for (const auto& plan : plans) {
        const auto refused =
            std::find_if(plan.begin(), plan.end(), [&](const Synthetic& synthetic) {
                if (!send_synthetic(synthetic)) return true;
                sent.push_back(synthetic);
                return false;
            });
        if (refused != plan.end()) break;
        const auto& event = sequence[inserted++];
        if (event.type == InputEvent::Type::press)
            replayed_down_.insert(event.button);
        else if (event.type == InputEvent::Type::release)
            replayed_down_.erase(event.button);
        if (event.type != InputEvent::Type::wheel) swallowed_.erase(event.button);
    }
    // Every synthetic input was answered, so the server has dispatched them all.
    for (const auto& input : lifted)
        (void)grab_passive(input, passive_grabs_.at(input));
    if (inserted < sequence.size()) replay_failed(sequence, inserted, sent);
    xcb_flush(connection());
}

// A replay the server refused part of: what got through and is still down is released again,
// matching stops until the host turns it back on, and the inputs whose press was not handed on
// stay hidden until released.
void InputThread::replay_failed(const std::vector<InputEvent>& sequence, std::size_t inserted,
                                const std::vector<Synthetic>& sent) {
    std::vector<XInput> stuck;
    for (const auto& synthetic : sent) {
        if (synthetic.press)
            stuck.push_back(synthetic.input);
        else
            std::erase(stuck, synthetic.input);
    }
    for (const auto& input : stuck)
        (void)send_synthetic({input, false});
    counters_.replay_failures = saturating_increment(counters_.replay_failures);
    matcher_.set_enabled(false);
    for (const auto& event : sequence) {
        if (event.type != InputEvent::Type::press || !down_.contains(event.button)) continue;
        release_swallow_.insert(event.button);
        swallowed_.insert(event.button);
    }
    queue(ListenerError{replay_failure_text(inserted, sequence.size())});
}

std::size_t InputThread::handle_pending_xcb_events() {
    std::size_t handled = 0;
    for (; XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(connection())}; ++handled)
        handle_xcb_event(event.get());
    return handled;
}

void InputThread::handle_xcb_event(const xcb_generic_event_t* event) {
    const std::uint8_t type = event->response_type & 0x7f;
    if (type == XCB_GE_GENERIC) {
        const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
        if (generic->extension != xinput_opcode_) return;
        const auto answered = std::exchange(answered_press_, std::nullopt);
        switch (generic->event_type) {
        case XCB_INPUT_RAW_KEY_PRESS:
        case XCB_INPUT_RAW_KEY_RELEASE:
        case XCB_INPUT_RAW_BUTTON_PRESS:
        case XCB_INPUT_RAW_BUTTON_RELEASE:
        case XCB_INPUT_RAW_MOTION:
            handle_raw(generic->event_type,
                       reinterpret_cast<const xcb_input_raw_key_press_event_t*>(event));
            break;
        case XCB_INPUT_KEY_PRESS:
        case XCB_INPUT_KEY_RELEASE:
        case XCB_INPUT_BUTTON_PRESS:
        case XCB_INPUT_BUTTON_RELEASE:
        case XCB_INPUT_MOTION:
            // Key, button and motion events share one layout.
            handle_grabbed(generic->event_type,
                           reinterpret_cast<const xcb_input_key_press_event_t*>(event), answered);
            break;
        default:
            break;
        }
    } else if (type == XCB_PROPERTY_NOTIFY) {
        const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (property->atom == active_window_atom_) foreground_maybe_changed_ = true;
    } else if (type == XCB_MAPPING_NOTIFY) {
        refresh_keymap();
        regrab();
    }
}

// A command acts after every input that happened before it was sent: a status counts that input,
// and bindings change only after a chord already typed has been matched. Input reaches us on our
// X connection and commands on another path, so the two can arrive out of order; a round trip
// brings in every event the server generated before it, and those are handled first. Handling
// them may release input the server held for us (a frozen device) and hand input on, so round
// trips go on until one brings nothing new: a status answer then also means other programs have
// what we handed on. The rounds are bounded so that a stream of input cannot hold a command back.
void InputThread::catch_up_with_server() {
    constexpr int kMaxRounds = 8;
    for (int round = 0; round < kMaxRounds; ++round) {
        round_trip();
        if (handle_pending_xcb_events() == 0) break;
    }
}

void InputThread::run() {
    queue(Started{});
    const int xcb_fd = xcb_get_file_descriptor(connection());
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
        if (xcb_connection_has_error(connection())) {
            queue(ListenerError{"输入消息循环失败，监听已结束"});
            break;
        }
        if (stop_deadline_ && (swallowed_.empty() || Clock::now() >= *stop_deadline_)) break;
    }
    for (const auto& [input, modifiers] : passive_grabs_)
        ungrab_passive(input, modifiers);
    ungrab_device(true);
    ungrab_device(false);
    xcb_flush(connection());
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
        // The listener being replaced must end its thread first: a running thread has no other
        // owner.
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
    if (shared->wake_fd < 0)
        return std::unexpected(std::string("无法创建输入线程：") + std::strerror(errno));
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
    shared_->events_ready.wait_for(
        lock, timeout, [&] { return !shared_->events.empty() || shared_->thread_ended; });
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
